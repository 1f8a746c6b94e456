// GuiPenCache: where pens are made. With caching on it keeps one pen per description,
// so equal pens share one body and one QPen; with it off every request makes a new pen.
// The shared cache (GetShared) does not cache. GUI thread only.
#pragma once

#include "Gui/Drawing/GuiPen.h"
#include "Gui/Drawing/GuiPenDesc.h"
#include "Utils/NonCopyable.h"
#include "Utils/TOwnedPtr.h"

#include <map>

class GuiPenCache : public NonCopyable
{
public:
    explicit GuiPenCache(bool caching);
    ~GuiPenCache();

    // Made once, with caching off; destroyed at exit.
    static GuiPenCache& GetShared();

    // A pen of the description's colour and width with that hairline flag (the
    // description's own flag is not used). Kept in the cache when caching is on.
    GuiPen GetPen(const GuiPenDesc& description, bool hairline);
    // Width 1, not hairline.
    GuiPen GetPen(GuiColor color);
    // The model's width and hairline flag.
    GuiPen GetPen(GuiColor color, const GuiPen& model);
    // A pen of the transparent colour, width 1, made on first request: it draws nothing.
    GuiPen GetDefaultPen();
    // Forgets every cached pen; pens handed out live on.
    void Clear();

private:
    TOwnedPtr<GuiPen> m_DefaultPen;
    TOwnedPtr<std::map<GuiPenDesc, GuiPen>> m_Cache;
};
