/*
 * Holds the outcome of one load in either of two forms, a raster file or an SVG renderer, fixed at
 * construction.
 */
#include "Gui/Drawing/LoadedBitmap.h"

#include "Gui/Drawing/WebKitSVGRenderer.h"

LoadedBitmap::LoadedBitmap(const DiskFile& file) :
    m_Kind(KIND_RASTER),
    m_Status(WebKitSVGRenderer::STATUS_RENDERED),
    m_File(file)
{
}

// m_Status is declared before m_Renderer, so the status is read before the renderer is moved out
// of the caller's pointer; swapping the members would read a null pointer.
LoadedBitmap::LoadedBitmap(std::unique_ptr<WebKitSVGRenderer>& renderer, const DiskFile& file) :
    m_Kind(KIND_SVG),
    m_Status(renderer ? renderer->GetStatus() : static_cast<int>(WebKitSVGRenderer::STATUS_NO_RENDERER)),
    m_File(file),
    m_Renderer(std::move(renderer))
{
}

LoadedBitmap::~LoadedBitmap() = default;
