/*
 * Turns image files into LoadedBitmap objects, one loader object per request, kept in the owner's
 * list while it works. Start either builds the bitmap at once or hands the file to a renderer that
 * reports back through OnRendererFinished. Both ways end in OnLoaderFinished, which removes the
 * loader and passes its result and id to OnBitmapLoaded.
 */
#include "Gui/Drawing/BitmapAsynchronousLoader.h"

#include "Gui/Drawing/QtStringBridge.h"

#include <QUrl>
#include <algorithm>

using Loader = BitmapAsynchronousLoaderOwner::BitmapAsynchronousLoader;

Loader::BitmapAsynchronousLoader(BitmapAsynchronousLoaderOwner* loaderOwner, const DiskFile& file,
                                 const Kel::String& id) :
    m_LoaderOwner(loaderOwner),
    m_Id(id),
    m_File(file)
{
}

Loader::~BitmapAsynchronousLoader() = default;

void Loader::Start()
{
    if (m_File.GetExtension().EqualsNoCase(L"svg"))
    {
        m_Renderer.reset(new WebKitSVGRenderer(this));
        m_Renderer->Load(QUrl::fromLocalFile(ToQString(m_File.GetPath())));
        return;
    }
    m_LoadedBitmap.reset(new LoadedBitmap(m_File));
    // Deletes this loader: the last thing Start does.
    m_LoaderOwner->OnLoaderFinished(this);
}

void Loader::OnRendererFinished()
{
    if (m_Renderer)
        m_LoadedBitmap.reset(new LoadedBitmap(m_Renderer, m_File));
    // Deletes this loader, and the renderer that is calling may go with the result.
    m_LoaderOwner->OnLoaderFinished(this);
}

std::unique_ptr<LoadedBitmap> Loader::TakeLoadedBitmap()
{
    return std::move(m_LoadedBitmap);
}

BitmapAsynchronousLoaderOwner::BitmapAsynchronousLoaderOwner() = default;

BitmapAsynchronousLoaderOwner::~BitmapAsynchronousLoaderOwner() = default;

void BitmapAsynchronousLoaderOwner::StartLoad(const DiskFile& file, const Kel::String& id)
{
    m_Loaders.push_back(std::make_unique<BitmapAsynchronousLoader>(this, file, id));
    // May finish, and even delete this owner, before it returns.
    m_Loaders.back()->Start();
}

void BitmapAsynchronousLoaderOwner::OnLoaderFinished(BitmapAsynchronousLoader* loader)
{
    const auto found = std::find_if(
        m_Loaders.begin(), m_Loaders.end(),
        [loader](const std::unique_ptr<BitmapAsynchronousLoader>& listed) { return listed.get() == loader; });
    // A loader that is not in the list is ignored, so one load is not reported twice.
    if (found == m_Loaders.end())
        return;
    // Result and id are taken out before the erase, which destroys the loader holding them. The id
    // is copied, since GetId returns a reference into the loader.
    std::unique_ptr<LoadedBitmap> loaded = loader->TakeLoadedBitmap();
    const Kel::String id = loader->GetId();
    m_Loaders.erase(found);
    // Last statement on purpose: the callback may delete this owner, so no member may be touched
    // afterwards.
    OnBitmapLoaded(std::move(loaded), id);
}
