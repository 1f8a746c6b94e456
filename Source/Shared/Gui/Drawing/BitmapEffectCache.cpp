/*
 * Stores drawn images in a map under a text key built from everything that shapes the result.
 * Lookup advances a use counter and stamps the entry it finds; Store first makes room for the
 * owner through Evict, then files the new image with the current stamp. The order of an entry's
 * owner list matters: Evict counts an entry against the front owner, while Lookup appends later
 * ones.
 */
#include "Gui/Drawing/BitmapEffectCache.h"

#include "Gui/Drawing/BitmapEffectList.h"

#include <algorithm>

namespace {

const int kAngleDecimals = 4;

bool IsCacheable(const BitmapEffectList* effects)
{
    return !effects || AreAllEffectsCacheable(*effects);
}

} // namespace

IBitmapEffectCacheOwner::~IBitmapEffectCacheOwner() = default;

IBitmapEffectCache::~IBitmapEffectCache() = default;

Kel::String BuildEffectCacheKey(const BitmapEffectList* effects, const GuiRect& sourceRect, const GuiRect& destination,
                                double angle)
{
    using Kel::String;
    String key;
    if (effects)
        key += GetEffectListKey(*effects) + L" ";
    // Just the size of the destination enters the key, so a moved drawing still hits:
    // (10,20,110,70) and (0,0,100,50) both give "DST:100x50 ". The source part is written with its
    // position, because other pixels give another image.
    key += L"DST:" + String::FromInt(destination.m_Right - destination.m_Left) + L"x" +
           String::FromInt(destination.m_Bottom - destination.m_Top) + L" ";
    key += L"SRC:" + String::FromInt(sourceRect.m_Left) + L"," + String::FromInt(sourceRect.m_Top) + L"," +
           String::FromInt(sourceRect.m_Right) + L"," + String::FromInt(sourceRect.m_Bottom) + L" ";
    // Turning 0 radians gives -0 degrees, which the key writes as 0.
    key += L"ANG:" + String::FromDouble(kAngleDecimals, true, angle == 0.0 ? 0.0 : angle);
    return key;
}

BitmapEffectCache::BitmapEffectCache() : m_UseCounter(0)
{
}

BitmapEffectCache::~BitmapEffectCache() = default;

QImage* BitmapEffectCache::Lookup(IBitmapEffectCacheOwner* owner, const BitmapEffectList* effects, GuiRect& sourceRect,
                                  const GuiRect& destination, double angle)
{
    if (!IsCacheable(effects))
        return nullptr;
    // The clock also advances for calls without owner and for misses, but not for lists that
    // bypass the cache.
    ++m_UseCounter;
    if (!owner)
        return nullptr;
    const auto found = m_Entries.find(BuildEffectCacheKey(effects, sourceRect, destination, angle));
    if (found == m_Entries.end())
        return nullptr;
    BitmapEffectCacheEntry& entry = found->second;
    // Written on a hit alone; after a miss the caller's rectangle is unchanged and can still serve
    // as the key source for Store.
    sourceRect = entry.m_SourceRect;
    const Kel::String id = owner->GetCacheOwnerId();
    if (std::find(entry.m_Owners.begin(), entry.m_Owners.end(), id) == entry.m_Owners.end())
        entry.m_Owners.push_back(id);
    entry.m_LastUse = m_UseCounter;
    return entry.m_Image.get();
}

void BitmapEffectCache::Store(IBitmapEffectCacheOwner* owner, const BitmapEffectList* effects,
                              std::unique_ptr<QImage>& image, const GuiRect& keySourceRect,
                              const GuiRect& storedSourceRect, double angle, const GuiRect& destination)
{
    if (!IsCacheable(effects) || !owner || !image)
        return;
    const Kel::String id = owner->GetCacheOwnerId();
    // Runs before the insertion, so the new entry cannot be chosen as the oldest.
    Evict(id, owner->GetCacheLimit());
    BitmapEffectCacheEntry entry;
    entry.m_Image = std::move(image);
    entry.m_SourceRect = storedSourceRect;
    entry.m_Angle = angle;
    entry.m_Owners.push_back(id);
    // Store does not advance the clock: the entry gets the stamp of the latest counted lookup.
    entry.m_LastUse = m_UseCounter;
    // Replaces an entry under the same key, whoever shares it.
    m_Entries[BuildEffectCacheKey(effects, keySourceRect, destination, angle)] = std::move(entry);
}

void BitmapEffectCache::Evict(const Kel::String& ownerId, int limit)
{
    std::vector<Kel::String> keys;
    // Entries where the owner stands further back in the list are passed over; they count against
    // their front owner.
    for (const auto& item : m_Entries)
        if (!item.second.m_Owners.empty() && item.second.m_Owners.front() == ownerId)
            keys.push_back(item.first);
    const int64_t count = static_cast<int64_t>(keys.size());
    if (count == 0 || count < limit)
        return;
    // Leaves limit - 1 entries to make room for the coming one: with limit 3 and 3 entries, one
    // pass runs (3 >= 3) and the next stops (2 >= 3 fails). With limit 0 the comparison stays
    // true, and the emptied key list ends the loop.
    for (int64_t passes = 0; count - passes >= limit && !keys.empty(); ++passes)
    {
        // The oldest; of equal ages the one later in key order (keys are in key order).
        auto oldest = keys.end();
        uint32_t oldestAge = 0;
        for (auto key = keys.begin(); key != keys.end(); ++key)
        {
            // Unsigned subtraction survives the wrap: counter 2 and last use 4294967295 give age
            // 3.
            const uint32_t age = m_UseCounter - m_Entries.at(*key).m_LastUse;
            if (oldest == keys.end() || age >= oldestAge)
            {
                oldest = key;
                oldestAge = age;
            }
        }
        const auto entry = m_Entries.find(*oldest);
        // Removing the front owner makes the next one the front, so a shared entry stays and now
        // counts against that owner. Without another owner the entry and its image go.
        entry->second.m_Owners.erase(entry->second.m_Owners.begin());
        if (entry->second.m_Owners.empty())
            m_Entries.erase(entry);
        keys.erase(oldest);
    }
}

const BitmapEffectCacheEntry* BitmapEffectCache::FindEntry(const Kel::String& key) const
{
    const auto found = m_Entries.find(key);
    return found == m_Entries.end() ? nullptr : &found->second;
}
