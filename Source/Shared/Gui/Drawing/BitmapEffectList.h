// BitmapEffectList: the effects a drawing call runs, in order. A counted body: it starts
// with the one reference of whoever made it (hold it in a BitmapEffectListRef), and when
// the last reference goes, every effect is released in order and the list is freed.
// GUI thread only.
#pragma once

#include "Gui/Drawing/GuiSharedBody.h"
#include "Utils/KelString.h"

#include <vector>

class BitmapEffect;

class BitmapEffectList : public TGuiSharedBody<BitmapEffectList>
{
public:
    BitmapEffectList() = default;
    ~BitmapEffectList();

    // Appends the effect and adds a reference to it; null is ignored.
    void AddEffect(BitmapEffect* effect);
    const std::vector<BitmapEffect*>& GetEffects() const { return m_Effects; }
    size_t GetCount() const { return m_Effects.size(); }

private:
    std::vector<BitmapEffect*> m_Effects;
};

using BitmapEffectListRef = TGuiSharedRef<BitmapEffectList>;

bool AnyEffectFlipsHorizontally(const BitmapEffectList& list);
bool AnyEffectFlipsVertically(const BitmapEffectList& list);
bool AnyEffectNeedsAlpha(const BitmapEffectList& list);
// True for an empty list.
bool AreAllEffectsCacheable(const BitmapEffectList& list);
// The effects' keys in list order, with no separator; empty for an empty list.
Kel::String GetEffectListKey(const BitmapEffectList& list);
