/*
 * Resolves a resource id or a disk file to a path and hands it to a GuiVectorGraphicImp, whose
 * QSvgRenderer then supplies the default size and is lent out for drawing.
 */
#include "Gui/Drawing/GuiVectorGraphic.h"

#include "Gui/Drawing/GuiVectorGraphicImp.h"
#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/GuiServices/DiskObject.h"

#include <QSvgRenderer>

GuiVectorGraphic::GuiVectorGraphic(const ResId& id) : m_Imp(new GuiVectorGraphicImp(this, GetQtResourcePath(id, false)))
{
}

// A file that does not exist becomes an empty path, so a renderer is still made and GetRenderer
// has something to return.
GuiVectorGraphic::GuiVectorGraphic(const DiskObject& file) :
    m_Imp(new GuiVectorGraphicImp(this, file.Exists() ? ToQString(file.GetPath()) : QString()))
{
}

GuiVectorGraphic::~GuiVectorGraphic() = default;

GuiVectorGraphic* GuiVectorGraphic::Create(const ResId& id)
{
    return new GuiVectorGraphic(id);
}

GuiVectorGraphic* GuiVectorGraphic::Create(const DiskObject& file)
{
    return new GuiVectorGraphic(file);
}

QSvgRenderer* GuiVectorGraphic::GetRenderer() const
{
    return m_Imp.Get()->GetRenderer();
}

int GuiVectorGraphic::GetWidth() const
{
    return GetRenderer()->defaultSize().width();
}

int GuiVectorGraphic::GetHeight() const
{
    return GetRenderer()->defaultSize().height();
}
