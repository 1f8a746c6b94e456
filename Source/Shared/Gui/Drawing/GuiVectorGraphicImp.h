// GuiVectorGraphicImp: the QtSvg renderer behind a GuiVectorGraphic.
#pragma once

#include "Utils/TOwnedPtr.h"

class GuiVectorGraphic;
class QString;
class QSvgRenderer;

class GuiVectorGraphicImp
{
public:
    // A renderer on the path; an empty path gives an empty renderer (not valid).
    GuiVectorGraphicImp(GuiVectorGraphic* owner, const QString& path);
    ~GuiVectorGraphicImp();
    GuiVectorGraphicImp(const GuiVectorGraphicImp&) = delete;
    GuiVectorGraphicImp& operator=(const GuiVectorGraphicImp&) = delete;

    GuiVectorGraphic* GetOwner() const { return m_Owner; }
    QSvgRenderer* GetRenderer() const { return m_Renderer.Get(); }

private:
    GuiVectorGraphic* m_Owner;
    TOwnedPtr<QSvgRenderer> m_Renderer;
};
