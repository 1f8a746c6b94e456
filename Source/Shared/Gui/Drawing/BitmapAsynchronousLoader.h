// Asynchronous bitmap loading: an owner asks for image files by an id of its own and
// receives each as a LoadedBitmap. Raster files finish inside StartLoad; SVG files
// (extension "svg", any case) are rendered by a WebKitSVGRenderer and finish later, from
// the Qt event loop.
//
// Each result is handed over as the last thing the load does: the loader is gone by then,
// and the owner may delete the LoadedBitmap (and with it the renderer), start new loads,
// or delete itself from within OnBitmapLoaded. An owner destroyed with loads pending
// drops them without a call. GUI thread only.
#pragma once

#include "Gui/Drawing/LoadedBitmap.h"
#include "Gui/Drawing/WebKitSVGRenderer.h"
#include "Gui/GuiServices/DiskFile.h"
#include "Utils/KelString.h"
#include "Utils/NonCopyable.h"

#include <list>
#include <memory>

class BitmapAsynchronousLoaderOwner : public NonCopyable
{
public:
    // One pending load, owned by its owner's list from before Start until it finishes.
    class BitmapAsynchronousLoader : public WebKitSVGRendererOwner
    {
    public:
        BitmapAsynchronousLoader(BitmapAsynchronousLoaderOwner* loaderOwner, const DiskFile& file,
                                 const Kel::String& id);
        ~BitmapAsynchronousLoader() override;

        // Begins the load. A raster file's result is handed over (and this loader
        // deleted) before Start returns.
        void Start();
        void OnRendererFinished() override;

        const Kel::String& GetId() const { return m_Id; }
        // The result, handed to the caller; null until the load has finished.
        std::unique_ptr<LoadedBitmap> TakeLoadedBitmap();

    private:
        BitmapAsynchronousLoaderOwner* m_LoaderOwner;
        Kel::String m_Id;
        DiskFile m_File;
        std::unique_ptr<LoadedBitmap> m_LoadedBitmap;
        std::unique_ptr<WebKitSVGRenderer> m_Renderer;
    };

    BitmapAsynchronousLoaderOwner();
    // Drops every pending load without calling OnBitmapLoaded.
    virtual ~BitmapAsynchronousLoaderOwner();

    // Makes a loader for the file, lists it and starts it; id comes back with the result.
    void StartLoad(const DiskFile& file, const Kel::String& id);
    // Takes the finished loader out of the list, deletes it and hands its result on.
    void OnLoaderFinished(BitmapAsynchronousLoader* loader);
    size_t GetPendingLoadCount() const { return m_Loaders.size(); }

protected:
    // The result of a load: the owner may take it over (move it), else it is deleted when
    // the call returns. Null when the load made no result.
    virtual void OnBitmapLoaded(std::unique_ptr<LoadedBitmap> loaded, const Kel::String& id) = 0;

private:
    std::list<std::unique_ptr<BitmapAsynchronousLoader>> m_Loaders;
};
