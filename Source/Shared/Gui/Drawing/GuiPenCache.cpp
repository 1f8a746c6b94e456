/*
 * Hands out pens by colour, width and hairline flag, from a map or newly made when caching is off.
 * The map pointer is itself the switch: the constructor sets it or leaves it null, and GetPen and
 * Clear test it.
 */
#include "Gui/Drawing/GuiPenCache.h"

namespace {
const float kDefaultWidth = 1.0f;
} // namespace

GuiPenCache::GuiPenCache(bool caching)
{
    if (caching)
        m_Cache.Reset(new std::map<GuiPenDesc, GuiPen>());
}

GuiPenCache::~GuiPenCache()
{
    Clear();
}

GuiPenCache& GuiPenCache::GetShared()
{
    // Made without a map, so equal requests give pens that compare unequal.
    static GuiPenCache shared(false);
    return shared;
}

GuiPen GuiPenCache::GetPen(const GuiPenDesc& description, bool hairline)
{
    // The hairline argument decides, not the description.
    const GuiPenDesc key(description.m_Color, description.m_Width, hairline);
    std::map<GuiPenDesc, GuiPen>* cache = m_Cache.Get();
    if (!cache)
        return GuiPen(key.m_Color, key.m_Width, hairline);
    auto found = cache->find(key);
    if (found == cache->end())
        found = cache->emplace(key, GuiPen(key.m_Color, key.m_Width, hairline)).first;
    return found->second;
}

GuiPen GuiPenCache::GetPen(GuiColor color)
{
    return GetPen(GuiPenDesc(color, kDefaultWidth), false);
}

GuiPen GuiPenCache::GetPen(GuiColor color, const GuiPen& model)
{
    return GetPen(GuiPenDesc(color, model.GetWidth()), model.IsHairline());
}

GuiPen GuiPenCache::GetDefaultPen()
{
    if (!m_DefaultPen.Get())
        m_DefaultPen.Reset(new GuiPen(GuiColor::GetTransparent(), kDefaultWidth, false));
    return *m_DefaultPen.Get();
}

void GuiPenCache::Clear()
{
    // The default pen is kept.
    if (m_Cache.Get())
        m_Cache.Get()->clear();
}
