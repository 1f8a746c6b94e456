/*
 * Holds effects in the order they were added, with one count taken per listing, and answers
 * questions about the list as a whole by asking its effects. The drawing chain and the cache key
 * both rely on that order.
 */
#include "Gui/Drawing/BitmapEffectList.h"

#include "Gui/Drawing/BitmapEffect.h"

#include <algorithm>

BitmapEffectList::~BitmapEffectList()
{
    for (BitmapEffect* effect : m_Effects)
        effect->Release();
}

void BitmapEffectList::AddEffect(BitmapEffect* effect)
{
    // Null is refused here because the destructor and the queries call through each entry
    // unchecked.
    if (!effect)
        return;
    effect->AddRef();
    m_Effects.push_back(effect);
}

namespace {

template <typename Test>
bool AnyEffect(const BitmapEffectList& list, Test test)
{
    return std::any_of(list.GetEffects().begin(), list.GetEffects().end(), test);
}

} // namespace

bool AnyEffectFlipsHorizontally(const BitmapEffectList& list)
{
    return AnyEffect(list, [](const BitmapEffect* effect) { return effect->FlipsHorizontally(); });
}

bool AnyEffectFlipsVertically(const BitmapEffectList& list)
{
    return AnyEffect(list, [](const BitmapEffect* effect) { return effect->FlipsVertically(); });
}

bool AnyEffectNeedsAlpha(const BitmapEffectList& list)
{
    return AnyEffect(list, [](const BitmapEffect* effect) { return effect->NeedsAlphaChannel(); });
}

bool AreAllEffectsCacheable(const BitmapEffectList& list)
{
    // An empty list counts as cacheable, since no effect objects.
    return !AnyEffect(list, [](const BitmapEffect* effect) { return !effect->IsCacheable(); });
}

Kel::String GetEffectListKey(const BitmapEffectList& list)
{
    Kel::String key;
    // Keys are joined in list order without a separator, so reordering effects with different keys
    // generally gives another cache entry.
    for (const BitmapEffect* effect : list.GetEffects())
        key += effect->GetCacheKey();
    return key;
}
