/*
 * Makes and owns the QSvgRenderer for one path; the owner pointer is only stored, never deleted.
 */
#include "Gui/Drawing/GuiVectorGraphicImp.h"

#include <QString>
#include <QSvgRenderer>

GuiVectorGraphicImp::GuiVectorGraphicImp(GuiVectorGraphic* owner, const QString& path) :
    m_Owner(owner),
    m_Renderer(path.isEmpty() ? new QSvgRenderer() : new QSvgRenderer(path))
{
}

GuiVectorGraphicImp::~GuiVectorGraphicImp() = default;
