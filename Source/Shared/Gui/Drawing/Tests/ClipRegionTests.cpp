/*
 * Pins down how a clip region behaves as a half-open rectangle: its left and top edges belong to
 * it, its right and bottom edges do not. A table of cases checks bounds and containment, then a
 * second test follows the reference count of the body that copies share, including the one common
 * body behind empty regions. The last test covers the conversion between GuiRect and QRect, whose
 * corners are inclusive, up to the limits of 32-bit integers.
 */
#include "Gui/Drawing/GuiClipRegion.h"

#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <vector>

namespace {

const int32_t kMin = std::numeric_limits<int32_t>::min();
const int32_t kMax = std::numeric_limits<int32_t>::max();
// Serves twice: as the bounds an empty region reports, and as the widest rectangle in the
// conversion test.
const GuiRect kEverything(kMin, kMin, kMax, kMax);

} // namespace

TEST(GuiClipRegion, CoversExactlyItsHalfOpenRectangle)
{
    struct Case
    {
        const char* name;
        GuiClipRegion region;
        bool empty;
        // Empty regions report kEverything here, so bounds alone cannot tell an empty region from
        // an unlimited one; IsEmpty() has to be asked.
        GuiRect bounds;
        std::vector<GuiRect> inside;
        // A rectangle sticking out by one unit fails, and so does the zero-width (12, 22, 12, 30),
        // although its edges lie within the region.
        std::vector<GuiRect> outside;
    } cases[] = {
        {"rectangle",
         GuiClipRegion(10, 20, 30, 40),
         false,
         GuiRect(10, 20, 30, 40),
         {GuiRect(10, 20, 30, 40), GuiRect(29, 39, 30, 40)},
         {GuiRect(10, 20, 31, 40), GuiRect(9, 20, 30, 40), GuiRect(10, 20, 30, 41), GuiRect(12, 22, 12, 30)}},
        {"zero width", GuiClipRegion(10, 20, 10, 40), true, kEverything, {}, {GuiRect(10, 20, 11, 21)}},
        {"reversed", GuiClipRegion(30, 40, 10, 20), true, kEverything, {}, {GuiRect(10, 20, 30, 40)}},
        {"default", GuiClipRegion(), true, kEverything, {}, {GuiRect(0, 0, 1, 1)}},
        {"column",
         *std::unique_ptr<GuiClipRegion>(GuiClipRegion::CreateColumn(5, 15)),
         false,
         GuiRect(5, GuiClipRegion::kColumnTop, 15, GuiClipRegion::kColumnBottom),
         {GuiRect(5, 0, 15, 1000), GuiRect(5, -500000000, 15, 500000000)},
         {GuiRect(4, 0, 15, 1), GuiRect(5, 0, 16, 1)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.region.IsEmpty(), c.empty);
        EXPECT_TRUE(c.region.GetBounds() == c.bounds);
        // Even an empty region has to supply a QRegion.
        ASSERT_NE(c.region.GetQRegion(), nullptr);
        for (const GuiRect& rect : c.inside)
            EXPECT_TRUE(c.region.Contains(rect)) << rect.m_Left << " " << rect.m_Top;
        for (const GuiRect& rect : c.outside)
            EXPECT_FALSE(c.region.Contains(rect)) << rect.m_Left << " " << rect.m_Top;
    }
    int left = 0, top = 0, right = 0, bottom = 0;
    GuiClipRegion(1, 2, 3, 4).GetRect(left, top, right, bottom);
    EXPECT_EQ(std::vector<int>({left, top, right, bottom}), std::vector<int>({1, 2, 3, 4}));
}

TEST(GuiClipRegion, CopiesShareTheBodyAndTheEmptyBodyIsNeverFreed)
{
    auto first = std::make_unique<GuiClipRegion>(10, 20, 30, 40);
    GuiClipRegion copy = *first;
    EXPECT_EQ(copy.GetData(), first->GetData());
    EXPECT_EQ(copy.GetData()->GetRefCount(), 2);
    first.reset();
    EXPECT_EQ(copy.GetData()->GetRefCount(), 1);
    EXPECT_TRUE(copy.Contains(GuiRect(10, 20, 30, 40))) << "the copy's region lives on";

    GuiClipRegion& self = copy;
    // The count is 1 here, so an assignment that released the old body before taking the new one
    // would destroy the region it is about to keep.
    copy = self;
    EXPECT_TRUE(copy.Contains(GuiRect(10, 20, 30, 40)));

    const ClipRegionData* empty = GuiClipRegion().GetData();
    EXPECT_EQ(empty, ClipRegionData::GetEmpty());
    {
        // A hundred references to the empty body come and go while copy still holds one; the body
        // must still be there afterwards.
        std::vector<GuiClipRegion> regions(100);
        copy = regions.front();
    }
    copy = GuiClipRegion(1, 1, 2, 2);
    EXPECT_EQ(GuiClipRegion().GetData(), empty);
    EXPECT_TRUE(GuiClipRegion().IsEmpty());
    // Destroyed after the tests have run, so releasing the empty body must still work during
    // static destruction.
    static const GuiClipRegion releasedAtExit;
    EXPECT_TRUE(releasedAtExit.IsEmpty());
}

TEST(GuiRect, ConvertsToAndFromQtRectanglesWithoutOverflow)
{
    struct Case
    {
        const char* name;
        // QRect's second corner is its last pixel: (9, 4) becomes the exclusive edges 10 and 5,
        // and a corner one before the first means empty.
        QRect qt;
        GuiRect framework;
    } cases[] = {
        {"ten by five", QRect(QPoint(0, 0), QPoint(9, 4)), GuiRect(0, 0, 10, 5)},
        {"one pixel", QRect(-3, -3, 1, 1), GuiRect(-3, -3, -2, -2)},
        {"empty", QRect(QPoint(5, 5), QPoint(4, 4)), GuiRect(5, 5, 5, 5)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(FromQRect(c.qt) == c.framework);
        EXPECT_EQ(ToQRect(c.framework), c.qt);
    }
    // At the limits an edge stays there instead of wrapping to the other end.
    EXPECT_TRUE(FromQRect(QRect(QPoint(kMin, kMin), QPoint(kMax, kMax))) == kEverything);
    // Right minus 1 would wrap to kMax here. It stays at kMin instead, which makes this empty
    // rectangle one pixel in Qt.
    const QRect lowest = ToQRect(GuiRect(kMin, kMin, kMin, kMin));
    EXPECT_EQ(lowest.topLeft(), QPoint(kMin, kMin));
    EXPECT_EQ(lowest.bottomRight(), QPoint(kMin, kMin));
    EXPECT_EQ(ToQRect(kEverything).bottomRight(), QPoint(kMax - 1, kMax - 1));
}
