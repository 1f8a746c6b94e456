// Putting bitmaps and vector drawings on a QPainter: what the Qt surface's bitmap and
// vector-graphic operations come down to.
#pragma once

#include "Gui/Drawing/GuiRect.h"

#include <cstdint>

class BitmapEffectList;
class GuiBitmap;
class GuiVectorGraphic;
class IBitmapEffectCacheOwner;
class QPainter;

// Draws the source part of the bitmap (its pixels, right and bottom exclusive) into the
// destination (the painter's logical coordinates, likewise), turned by angle radians
// (positive anticlockwise on the screen) about the destination's centre (integer halves,
// truncated toward zero), through the effects when given. Opacity 255 keeps the painter's
// opacity; any other value draws at opacity / 255.
//
// A cache owner enables the bitmap's effect cache (never on a printer); a picture bitmap
// drawn through the cache without effects is rastered at device resolution once and then
// drawn from the cache. Without cache or effects a picture is replayed as vectors,
// clipped to the destination within the caller's own clip.
//
// The painter's transform, opacity and clip are as before afterwards. True when
// something was drawn; false for a null or inactive painter or an empty bitmap.
bool DrawBitmapOnPainter(QPainter* painter, const GuiBitmap& bitmap, int left, int top, int right, int bottom,
                         double angle, int sourceLeft, int sourceTop, int sourceRight, int sourceBottom,
                         const BitmapEffectList* effects, uint8_t opacity, IBitmapEffectCacheOwner* cacheOwner);

// Renders the whole drawing into the rectangle. False, drawing nothing, without painter
// or for a graphic whose renderer is not valid.
bool DrawVectorGraphicOnPainter(QPainter* painter, const GuiVectorGraphic& graphic, const GuiRect& rect);
