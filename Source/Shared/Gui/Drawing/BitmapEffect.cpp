/*
 * Supplies neutral answers for an effect: it joins no table pass, changes no pixels, flips
 * nothing, needs no alpha and may be cached. A subclass overrides just what differs.
 */
#include "Gui/Drawing/BitmapEffect.h"

BitmapEffect::~BitmapEffect() = default;

bool BitmapEffect::CanCombineWith(const BitmapEffect*) const
{
    return false;
}

void BitmapEffect::ComposeColourTables(ColourTable&, ColourTable&, ColourTable&, ColourTable&) const
{
}

bool BitmapEffect::UsesLuminance() const
{
    return false;
}

bool BitmapEffect::Apply(GuiBitmap&, const GuiRect&) const
{
    return false;
}

bool BitmapEffect::NeedsAlphaChannel() const
{
    return false;
}

bool BitmapEffect::FlipsHorizontally() const
{
    return false;
}

bool BitmapEffect::FlipsVertically() const
{
    return false;
}

bool BitmapEffect::IsCacheable() const
{
    return true;
}

// Nothing may touch the effect after the call that takes the count from 1 to 0.
void BitmapEffect::Release()
{
    if (--m_RefCount == 0)
        delete this;
}

BitmapEffectHook::~BitmapEffectHook() = default;
