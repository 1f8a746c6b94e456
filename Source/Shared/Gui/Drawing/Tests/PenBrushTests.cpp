/*
 * Checks that pens and brushes turn a colour, width and hairline flag into the matching Qt
 * objects, and how they share them. A pen or brush is a small handle on a reference-counted body:
 * copying raises the count, destruction lowers it, and equality means the same body. Default
 * bodies are permanent, so releasing handles does not free them. GuiPenCache hands out such
 * handles and, when caching is on, finds them by description, which relies on the ordering of
 * GuiPenDesc tested at the end.
 */
#include "Gui/Drawing/GuiBrush.h"
#include "Gui/Drawing/GuiPen.h"
#include "Gui/Drawing/GuiPenCache.h"
#include "Gui/Drawing/GuiSurface.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <memory>
#include <vector>

namespace {

const GuiColor kRed(0xFFFF0000u);
const GuiColor kBlue(0xFF0000FFu);
const float kNotANumber = std::numeric_limits<float>::quiet_NaN();

// The count includes the pen that is passed in, so a pen with no copies gives 1.
int64_t Count(const GuiPen& pen)
{
    return pen.GetData()->GetRefCount();
}

} // namespace

TEST(GuiPen, BuildsItsQPenFromTheDescription)
{
    struct Case
    {
        const char* name;
        GuiPen pen;
        // Checked apart from the style, since the two do not follow each other: the default pen is
        // null but holds a solid black QPen, while a transparent pen is null and holds Qt::NoPen.
        bool null;
        Qt::PenStyle style;
        QRgb color;
        qreal width;
    } cases[] = {
        {"default: null, yet strokes black", GuiPen(), true, Qt::SolidLine, 0xFF000000u, 1.0},
        {"opaque", GuiPen(kRed, 2.5f, false), false, Qt::SolidLine, 0xFFFF0000u, 2.5},
        {"colour only: width 1", GuiPen(kBlue), false, Qt::SolidLine, 0xFF0000FFu, 1.0},
        {"translucent", GuiPen(GuiColor(0x80112233u), 1.0f, false), false, Qt::SolidLine, 0x80112233u, 1.0},
        {"transparent: no pen, opaque black", GuiPen(GuiColor(0x00FF0000u), 2.0f, false), true, Qt::NoPen, 0xFF000000u,
         2.0},
        {"hairline: Qt's one-pixel pen", GuiPen(kRed, 3.0f, true), false, Qt::SolidLine, 0xFFFF0000u, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.pen.IsNull(), c.null);
        const QPen* pen = c.pen.GetQPen();
        ASSERT_NE(pen, nullptr);
        EXPECT_EQ(pen->style(), c.style);
        EXPECT_EQ(pen->color().rgba(), c.color);
        EXPECT_EQ(pen->brush().style(), Qt::SolidPattern);
        EXPECT_EQ(pen->widthF(), c.width);
        EXPECT_EQ(pen->capStyle(), Qt::FlatCap);
        EXPECT_EQ(pen->joinStyle(), Qt::BevelJoin);
        // The handle leads to the very same QPen, unlike a brush handle, which carries a QBrush of
        // its own.
        EXPECT_EQ(c.pen.GetHandle().GetQPen(), pen);
    }
    const GuiPen hairline(kRed, 3.0f, true);
    EXPECT_TRUE(hairline.IsHairline());
    EXPECT_EQ(hairline.GetWidth(), 3.0f) << "the description keeps its width";
    // Qt treats a pen of width 0 as cosmetic: it stays one pixel wide under every transform. The
    // description's 3.0 therefore has no effect on the stroke.
    EXPECT_TRUE(hairline.GetQPen()->isCosmetic());
}

// A fully transparent colour becomes Qt::NoBrush, and its red, green and blue are dropped:
// 0x00FFFFFF reads back as 0x00000000.
TEST(GuiBrush, BuildsItsQBrushFromTheColour)
{
    struct Case
    {
        const char* name;
        GuiBrush brush;
        bool null;
        Qt::BrushStyle style;
        QRgb color;
    } cases[] = {
        {"default", GuiBrush(), true, Qt::NoBrush, 0x00000000u},
        {"translucent red", GuiBrush(GuiColor(0x80FF0000u)), false, Qt::SolidPattern, 0x80FF0000u},
        {"transparent", GuiBrush(GuiColor(0x00FFFFFFu)), true, Qt::NoBrush, 0x00000000u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.brush.IsNull(), c.null);
        const QBrush* brush = c.brush.GetQBrush();
        ASSERT_NE(brush, nullptr);
        EXPECT_EQ(brush->style(), c.style);
        EXPECT_EQ(brush->color().rgba(), c.color);
        const GuiBrushHandle copy = c.brush.GetHandle();
        EXPECT_NE(copy.GetQBrush(), brush) << "a copy of the handle";
        EXPECT_EQ(*copy.GetQBrush(), *brush);
    }
}

TEST(GuiPen, CopiesShareOneBodyAndCount)
{
    GuiPen pen(kRed);
    EXPECT_EQ(Count(pen), 1);
    {
        const GuiPen copy = pen;
        EXPECT_TRUE(copy == pen);
        EXPECT_EQ(Count(pen), 2);
    }
    EXPECT_EQ(Count(pen), 1);

    GuiPen& self = pen;
    // Here the count is 1. An assignment that released the old body before taking the new one
    // would free the body it is about to keep.
    pen = self;
    EXPECT_EQ(Count(pen), 1) << "assigning a pen to itself keeps its body";
    EXPECT_EQ(pen.GetQPen()->color().rgba(), 0xFFFF0000u);

    GuiPen other(kBlue);
    // Drops the blue body that other held and takes a second reference to the red one, so the
    // count rises from 1 to 2.
    other = pen;
    EXPECT_TRUE(other == pen);
    EXPECT_EQ(Count(pen), 2);
    EXPECT_FALSE(GuiPen(kRed) == pen) << "equal fields, another body";

    GuiBrush brush(kRed);
    GuiBrush& sameBrush = brush;
    brush = sameBrush;
    EXPECT_EQ(brush.GetData()->GetRefCount(), 1);
    const GuiBrush brushCopy = brush;
    EXPECT_TRUE(brushCopy == brush);
    EXPECT_EQ(brush.GetData()->GetRefCount(), 2);
}

TEST(GuiPen, DefaultBodiesOutliveEveryRelease)
{
    // The temporary pen is gone at the end of this statement. The pointer stays usable only
    // because the default body is permanent.
    const GuiPenData* penBody = GuiPen().GetData();
    const GuiBrushData* brushBody = GuiBrush().GetData();
    EXPECT_TRUE(penBody->IsPermanent());
    {
        // A hundred default handles of each type are made here and released at the closing brace;
        // a body freed by its last handle would not survive this.
        std::vector<GuiPen> pens(100);
        std::vector<GuiBrush> brushes(100);
        EXPECT_EQ(GuiPen().GetData(), penBody);
    }
    EXPECT_EQ(GuiPen().GetData(), penBody);
    EXPECT_EQ(GuiPen().GetQPen()->color().rgba(), 0xFF000000u);
    EXPECT_EQ(GuiBrush().GetData(), brushBody);
    // Static values go at exit, after or before the shared cache: the permanent bodies
    // make either order safe.
    static const GuiPen staticDefault;
    static const GuiPen staticPen = GuiPenCache::GetShared().GetDefaultPen();
    static const GuiBrush staticBrush;
    EXPECT_TRUE(staticDefault.IsNull() && staticPen.IsNull() && staticBrush.IsNull());
}

TEST(GuiPenCache, SharesOnePenPerDescriptionWhenCaching)
{
    auto cache = std::make_unique<GuiPenCache>(true);
    const GuiPen first = cache->GetPen(kRed);
    // Spells out what the colour-only call implies, width 1 and no hairline, so both calls have
    // the same key.
    const GuiPen second = cache->GetPen(GuiPenDesc(kRed, 1.0f), false);
    EXPECT_TRUE(first == second);
    EXPECT_EQ(Count(first), 3) << "two callers and the cache";
    const GuiPen hairline = cache->GetPen(GuiPenDesc(kRed, 1.0f), true);
    EXPECT_FALSE(hairline == first) << "the hairline flag is part of the key";
    EXPECT_TRUE(hairline.IsHairline());
    // The colour comes from the first argument; width and hairline flag are taken from the model
    // pen.
    const GuiPen modelled = cache->GetPen(kBlue, GuiPen(kRed, 3.0f, true));
    EXPECT_EQ(modelled.GetWidth(), 3.0f);
    EXPECT_TRUE(modelled.IsHairline());
    EXPECT_EQ(modelled.GetColor(), kBlue);

    // NaN compares unequal even to itself, so the lookup works only because the ordering of
    // descriptions handles it explicitly.
    const GuiPen odd = cache->GetPen(GuiPenDesc(kRed, kNotANumber), false);
    EXPECT_TRUE(cache->GetPen(GuiPenDesc(kRed, kNotANumber), false) == odd) << "a width that is no number is found";

    cache->Clear();
    // Clearing gives up the cache's own reference, 3 - 1 = 2, and the next request for the same
    // description gets a new body.
    EXPECT_EQ(Count(first), 2);
    EXPECT_FALSE(cache->GetPen(kRed) == first);
    cache.reset();
    EXPECT_EQ(Count(first), 2) << "pens handed out live on";
}

TEST(GuiPenCache, TheSharedCacheMakesNewPensAndADefaultThatDrawsNothing)
{
    GuiPenCache& shared = GuiPenCache::GetShared();
    EXPECT_EQ(&shared, &GuiPenCache::GetShared());
    const GuiPen first = shared.GetPen(kRed);
    const GuiPen second = shared.GetPen(kRed);
    EXPECT_FALSE(first == second);
    // A count of 1 shows that the shared cache keeps no reference to the pens it makes.
    EXPECT_EQ(Count(first), 1);

    const GuiPen none = shared.GetDefaultPen();
    EXPECT_TRUE(none.IsNull());
    EXPECT_TRUE(none.GetColor().IsTransparent());
    EXPECT_EQ(none.GetWidth(), 1.0f);
    EXPECT_EQ(none.GetQPen()->style(), Qt::NoPen);
    EXPECT_TRUE(shared.GetDefaultPen() == none) << "made once per cache";
    EXPECT_TRUE(GuiSurface::GetDefaultPen() == none);
    EXPECT_FALSE(GuiPen() == none) << "not the default body";
}

// Each row differs so that the later fields point the other way: in the first, width 9 against 1
// would reverse the order if colour did not decide. As signed 32-bit numbers 0xFF000000 would be
// negative and sort first.
TEST(GuiPenDesc, OrdersByColourWidthAndHairline)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        GuiPenDesc less;
        GuiPenDesc more;
    } cases[] = {
        {"colour first, unsigned", GuiPenDesc(GuiColor(0x00FFFFFFu), 9.0f), GuiPenDesc(GuiColor(0xFF000000u), 1.0f)},
        {"then width", GuiPenDesc(kRed, 1.0f, true), GuiPenDesc(kRed, 2.0f, false)},
        {"then hairline", GuiPenDesc(kRed, 1.0f, false), GuiPenDesc(kRed, 1.0f, true)},
        {"every number before no number", GuiPenDesc(kRed, inf, true), GuiPenDesc(kRed, kNotANumber, false)},
        {"no number, then hairline", GuiPenDesc(kRed, kNotANumber, false), GuiPenDesc(kRed, kNotANumber, true)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.less < c.more);
        EXPECT_FALSE(c.more < c.less);
    }
    // Neither is less than the other, so a map takes the two as the same key.
    EXPECT_FALSE(GuiPenDesc(kRed, kNotANumber) < GuiPenDesc(kRed, kNotANumber));

    // A map keyed by descriptions stays ordered with such widths among the others.
    std::map<GuiPenDesc, int> keys;
    for (float width : {2.0f, kNotANumber, 1.0f, kNotANumber, -inf, 2.0f})
        keys.emplace(GuiPenDesc(kRed, width), 0);
    // Of the six widths, 2.0 and NaN occur twice, which leaves four keys in the order -infinity,
    // 1, 2, NaN.
    EXPECT_EQ(keys.size(), 4u);
    EXPECT_TRUE(std::isnan(keys.rbegin()->first.m_Width));
}
