// LoadedBitmap: the result of one asynchronous load (BitmapAsynchronousLoader.h), from
// which a GuiBitmap is made: a raster file to be read, or an SVG file's renderer with
// its status and picture.
#pragma once

#include "Gui/GuiServices/DiskFile.h"

#include <memory>

class WebKitSVGRenderer;

class LoadedBitmap
{
public:
    enum Kind
    {
        KIND_RASTER = 0,
        KIND_SVG = 1,
    };

    // A raster file: status 0, no renderer.
    explicit LoadedBitmap(const DiskFile& file);
    // An SVG file: takes the renderer over (the caller's pointer becomes null); the
    // status is the renderer's, or 4 without one.
    LoadedBitmap(std::unique_ptr<WebKitSVGRenderer>& renderer, const DiskFile& file);
    ~LoadedBitmap();
    LoadedBitmap(const LoadedBitmap&) = delete;
    LoadedBitmap& operator=(const LoadedBitmap&) = delete;

    int GetKind() const { return m_Kind; }
    int GetStatus() const { return m_Status; }
    const DiskFile& GetFile() const { return m_File; }
    // Null for a raster file or a load without renderer.
    WebKitSVGRenderer* GetRenderer() const { return m_Renderer.get(); }

private:
    int m_Kind;
    int m_Status;
    DiskFile m_File;
    std::unique_ptr<WebKitSVGRenderer> m_Renderer;
};
