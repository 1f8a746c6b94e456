// The effect chain: runs a list of effects on a private working copy of a bitmap, the
// way the drawing code does just before drawing it.
#pragma once

#include "Gui/Drawing/GuiRect.h"

class BitmapEffectList;
class GuiBitmap;

// A new bitmap, owned by the caller, holding the source after the effects. The working
// copy is made at the target's size (target: the destination in device pixels) when the
// source is a picture, turned by angle degrees, or when the source part is larger than
// the target; the source rectangle then becomes the whole copy. Consecutive table
// effects run as one pass over the whole image. The source bitmap is not changed.
GuiBitmap* ApplyBitmapEffects(const BitmapEffectList& effects, const GuiBitmap& source, GuiRect& sourceRect,
                              const GuiRect& targetRect, double angle);
