/*
 * Tests the cache of images that effects have produced: how its keys are built, which entry an
 * owner loses at its limit, and how owners share an entry. Most tests drive it through Draw, which
 * looks up first and stores only on a miss, and then read the state back through Held. The order
 * of the draws matters, because lookups advance the use counter by which entries age.
 */
#include "Gui/Drawing/BitmapEffectCache.h"
#include "Gui/Drawing/BitmapEffectList.h"
#include "Gui/Drawing/BitmapEffects.h"

#include <QImage>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

class Owner : public IBitmapEffectCacheOwner
{
public:
    // The id is what Held prints for an entry; the limit applies to this owner alone.
    Owner(const wchar_t* id, int limit) : m_Id(id), m_Limit(limit) {}
    Kel::String GetCacheOwnerId() const override { return m_Id; }
    int GetCacheLimit() const override { return m_Limit; }

private:
    Kel::String m_Id;
    int m_Limit;
};

const GuiRect kDestination(0, 0, 100, 50);

// The drawing of source part number n: a distinct key each.
GuiRect Part(int n)
{
    // Only the left and right edges move with n: Part(3) is (3, 0, 13, 10).
    return GuiRect(n, 0, n + 10, 10);
}

// What the drawing code does: a lookup, and on a miss a store of a new image.
void Draw(BitmapEffectCache& cache, Owner& owner, int part, const BitmapEffectList* effects = nullptr)
{
    // Lookup takes this rectangle by reference and overwrites it on a hit, so it must be a
    // variable, and the store below builds the part afresh.
    GuiRect source = Part(part);
    if (cache.Lookup(&owner, effects, source, kDestination, 0))
        return;
    // The cache empties this pointer when it takes the image over; otherwise the image is freed on
    // return.
    std::unique_ptr<QImage> image(new QImage(2, 2, QImage::Format_ARGB32));
    cache.Store(&owner, effects, image, Part(part), GuiRect(0, 0, 2, 2), 0, kDestination);
}

// The parts held, and the owners of each, as text: "1:A 3:A,B".
std::string Held(const BitmapEffectCache& cache, int parts)
{
    std::string held;
    for (int n = 0; n < parts; ++n)
    {
        // Finds only entries drawn without effects, to kDestination and at angle 0. FindEntry
        // leaves the use counter alone, so looking does not disturb the ages under test.
        const BitmapEffectCacheEntry* entry = cache.FindEntry(BuildEffectCacheKey(nullptr, Part(n), kDestination, 0));
        if (!entry)
            continue;
        held += (held.empty() ? "" : " ") + std::to_string(n) + ":";
        // Copies wide characters one by one into a narrow string, which suits the plain ASCII ids
        // used here.
        for (size_t i = 0; i < entry->m_Owners.size(); ++i)
            held += (i ? "," : "") + std::string(entry->m_Owners[i].c_str(),
                                                 entry->m_Owners[i].c_str() + entry->m_Owners[i].GetLength());
    }
    return held;
}

} // namespace

TEST(BitmapEffectCache, KeysNameEffectsSizeSourceAndAngle)
{
    // The destination enters the key by size only: (30, 40, 130, 90) gives 100x50. Angles keep six
    // significant digits, and -0.0 is written as 0. A null list adds nothing, while an empty list
    // still adds the separating space, so the two have different keys.
    BitmapEffectListRef forceRaster(new BitmapEffectList());
    forceRaster->AddEffect(new ForceRasterEffect());
    const BitmapEffectList empty;
    struct Case
    {
        const BitmapEffectList* effects;
        GuiRect destination;
        double angle;
        const wchar_t* key;
    } cases[] = {
        {forceRaster.Get(), GuiRect(0, 0, 100, 50), 0, L"FR: DST:100x50 SRC:0,0,200,100 ANG:0"},
        {nullptr, GuiRect(30, 40, 130, 90), 12.5, L"DST:100x50 SRC:0,0,200,100 ANG:12.5"},
        {&empty, GuiRect(0, 0, 100, 50), 90, L" DST:100x50 SRC:0,0,200,100 ANG:90"},
        {nullptr, GuiRect(0, 0, 100, 50), -33.33333, L"DST:100x50 SRC:0,0,200,100 ANG:-33.3333"},
        {nullptr, GuiRect(0, 0, 100, 50), -0.0, L"DST:100x50 SRC:0,0,200,100 ANG:0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildEffectCacheKey(c.effects, GuiRect(0, 0, 200, 100), c.destination, c.angle), Kel::String(c.key));
}

TEST(BitmapEffectCache, AnOwnerOverItsLimitLosesItsLeastRecentlyUsedEntry)
{
    // With a limit of 2, drawing 0, 1, 0, 2 hits on the second 0, which leaves 1 as the oldest
    // entry when 2 arrives.
    struct Case
    {
        const char* name;
        std::vector<int> drawings;
        const char* held;
    } cases[] = {
        {"the third drawing drops the first", {0, 1, 2}, "1:A 2:A"},
        {"a hit on the first keeps it", {0, 1, 0, 2}, "0:A 2:A"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BitmapEffectCache cache;
        Owner owner(L"A", 2);
        for (int part : c.drawings)
            Draw(cache, owner, part);
        EXPECT_EQ(Held(cache, 4), c.held);
    }
}

TEST(BitmapEffectCache, OfEqualAgesTheLaterKeyIsEvicted)
{
    // Stores with no lookup between them share their last use, whatever their order.
    for (const std::vector<int>& order : {std::vector<int>{0, 1}, std::vector<int>{1, 0}})
    {
        BitmapEffectCache cache;
        Owner owner(L"A", 2);
        for (int part : order)
        {
            // Bare stores, unlike Draw, leave the counter at 0, which is what makes the two ages
            // equal.
            std::unique_ptr<QImage> image(new QImage(2, 2, QImage::Format_ARGB32));
            cache.Store(&owner, nullptr, image, Part(part), Part(part), 0, kDestination);
        }
        const auto entry = [&](int part) {
            return cache.FindEntry(BuildEffectCacheKey(nullptr, Part(part), kDestination, 0));
        };
        EXPECT_EQ(entry(0)->m_LastUse, entry(1)->m_LastUse);
        EXPECT_EQ(cache.GetUseCounter(), 0u);
        // Room is needed for part 2, so one of the tied entries must go. The key with SRC:1 sorts
        // after the one with SRC:0, so part 1 is dropped in both store orders.
        Draw(cache, owner, 2);
        EXPECT_EQ(Held(cache, 4), "0:A 2:A");
    }
}

TEST(BitmapEffectCache, EntriesFoundByOthersOutliveTheirFirstOwner)
{
    BitmapEffectCache cache;
    Owner a(L"A", 1);
    Owner b(L"B", 1);
    Draw(cache, a, 0);
    // A hit by a second owner: the entry stays as it is and B joins its owners.
    Draw(cache, b, 0);
    EXPECT_EQ(Held(cache, 4), "0:A,B");
    Draw(cache, a, 1);
    EXPECT_EQ(Held(cache, 4), "0:B 1:A") << "A's eviction leaves the entry to B";
    // B was the last owner of part 0, so its move to part 2 removes that entry altogether.
    Draw(cache, b, 2);
    EXPECT_EQ(Held(cache, 4), "1:A 2:B");

    GuiRect source = Part(1);
    // This hit makes B an owner of part 1 beside A, so the store below meets a shared entry.
    QImage* found = cache.Lookup(&b, nullptr, source, kDestination, 0);
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(source == GuiRect(0, 0, 2, 2)) << "a hit hands back the stored source part";
    std::unique_ptr<QImage> replacement(new QImage(3, 3, QImage::Format_ARGB32));
    // Taken before the store, which empties the pointer.
    const QImage* replacementAddress = replacement.get();
    cache.Store(&b, nullptr, replacement, Part(1), GuiRect(0, 0, 3, 3), 0, kDestination);
    EXPECT_EQ(replacement, nullptr) << "taken over";
    EXPECT_EQ(Held(cache, 4), "1:B") << "a store under a shared key replaces the entry; B's limit dropped 2";
    EXPECT_EQ(cache.FindEntry(BuildEffectCacheKey(nullptr, Part(1), kDestination, 0))->m_Image.get(),
              replacementAddress);
}

TEST(BitmapEffectCache, LimitsOfOneOrLessKeepOnlyTheNewest)
{
    // Zero and negative limits act like 1: parts 0 and 1 are dropped in turn and 2 stays. B's part
    // 3 is untouched, since each owner's limit counts its own entries.
    for (int limit : {1, 0, -3})
    {
        SCOPED_TRACE(limit);
        BitmapEffectCache cache;
        Owner owner(L"A", limit);
        Owner other(L"B", 5);
        Draw(cache, other, 3);
        for (int part = 0; part < 3; ++part)
            Draw(cache, owner, part);
        EXPECT_EQ(Held(cache, 4), "2:A 3:B");
    }
}

TEST(BitmapEffectCache, ListsWithAHookBypassTheCache)
{
    BitmapEffectListRef hooked(new BitmapEffectList());
    // The hook may be null because the effect is never applied here; its presence in the list is
    // enough.
    hooked->AddEffect(new HookEffect(nullptr));
    BitmapEffectCache cache;
    Owner owner(L"A", 5);
    GuiRect source = Part(0);
    EXPECT_EQ(cache.Lookup(&owner, hooked.Get(), source, kDestination, 0), nullptr);
    EXPECT_EQ(cache.GetUseCounter(), 0u) << "the clock stays";
    std::unique_ptr<QImage> image(new QImage(2, 2, QImage::Format_ARGB32));
    cache.Store(&owner, hooked.Get(), image, Part(0), Part(0), 0, kDestination);
    EXPECT_NE(image, nullptr) << "the caller keeps its image";
    EXPECT_EQ(cache.GetEntryCount(), 0u);

    // The refused store above left the image with the caller, so it can be offered again.
    cache.Store(nullptr, nullptr, image, Part(0), Part(0), 0, kDestination);
    EXPECT_NE(image, nullptr) << "no owner, no entry";
    // A miss too, but the counter moves to 1, unlike the lookup with a hook, which returned before
    // counting.
    EXPECT_EQ(cache.Lookup(nullptr, nullptr, source, kDestination, 0), nullptr);
    EXPECT_EQ(cache.GetUseCounter(), 1u) << "a lookup without owner still counts";
}
