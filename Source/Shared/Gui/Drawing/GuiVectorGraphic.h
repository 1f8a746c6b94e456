// GuiVectorGraphic: an SVG drawing from the program's Qt resources or from a file, drawn
// at any size by a surface (GuiSurface::DrawVectorGraphic, DrawVectorGraphicInRect). A
// missing or malformed drawing gives a renderer that is not valid, which draws nothing.
// QtSvg runs no script and fetches nothing over the network. GUI thread only.
#pragma once

#include "Utils/TOwnedPtr.h"

class DiskObject;
class GuiVectorGraphicImp;
class QSvgRenderer;
class ResId;

class GuiVectorGraphic
{
public:
    // The resource ":/" + the id's name (its decimal id when it has none); never the
    // bitmaps folder.
    explicit GuiVectorGraphic(const ResId& id);
    // The file, when it exists.
    explicit GuiVectorGraphic(const DiskObject& file);
    ~GuiVectorGraphic();
    GuiVectorGraphic(const GuiVectorGraphic&) = delete;
    GuiVectorGraphic& operator=(const GuiVectorGraphic&) = delete;

    // New graphics, owned by the caller.
    static GuiVectorGraphic* Create(const ResId& id);
    static GuiVectorGraphic* Create(const DiskObject& file);

    // Never null; owned by the graphic.
    QSvgRenderer* GetRenderer() const;
    // The drawing's default size as QtSvg reads it (90 to the inch); -1 for a renderer
    // that is not valid.
    int GetWidth() const;
    int GetHeight() const;

private:
    TOwnedPtr<GuiVectorGraphicImp> m_Imp;
};
