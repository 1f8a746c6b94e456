/*
 * Checks a table that assigns hot keys to command ids, where one hot key may serve several
 * commands and one command may have several hot keys. The tests add entries, then read them back
 * by hot key, by id, as a full list or through a visitor that can end the walk early. Lookups
 * compare with HotKeyCode::Equals, which is not symmetric for Mac keypad keys, so it matters which
 * side is the stored one.
 */
#include "Gui/Drawing/HotKeyTable.h"
#include "Gui/Drawing/QtStringBridge.h"
#include "TestSupport/Gui/MacHotKeys.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using TestSupport::MacKey;
const uint32_t kCommandBit = TestSupport::kMacCommandBit;

// The arguments are Mac key code, character and modifier bits; the command bit reads as "Ctrl+" in
// the visitor's text.
const HotKeyCode kCommandS = MacKey(1, 'S', kCommandBit);
const HotKeyCode kCommandO = MacKey(31, 'O', kCommandBit);

// Records what it is handed and stops at the given visit.
class RecordingVisitor : public HotKeyVisitor
{
public:
    RecordingVisitor(int id, int stopAt) : m_Id(id), m_StopAt(stopAt) {}
    int GetCommandId() const override { return m_Id; }
    bool VisitHotKey(int commandId, const HotKeyCode& hotKey) override
    {
        m_Visits.push_back(std::to_string(commandId) + " " + ToQString(hotKey.GetText(false)).toStdString());
        // Returning true ends the walk. The count is at least 1 by now, so a stop value of 0 never
        // matches and lets the walk run to its end.
        return static_cast<int>(m_Visits.size()) == m_StopAt;
    }

    std::vector<std::string> m_Visits;

private:
    int m_Id;
    int m_StopAt;
};

} // namespace

TEST(HotKeyTable, KeepsDuplicatesAndRemovesOneAtATime)
{
    HotKeyTable table;
    table.AddHotKey(kCommandS, 7);
    table.AddHotKey(kCommandS, 7);
    std::vector<HotKeyCode*> all;
    table.GetAllHotKeys(all);
    EXPECT_EQ(all.size(), 2u);

    EXPECT_FALSE(table.RemoveHotKey(kCommandO, 7)) << "not assigned";
    EXPECT_FALSE(table.RemoveHotKey(kCommandS, 8)) << "other id";
    // Takes away one of the two equal entries; the lookup below still finds the other.
    EXPECT_TRUE(table.RemoveHotKey(kCommandS, 7));
    HotKeyCode first;
    EXPECT_TRUE(table.GetFirstHotKey(7, first));
    EXPECT_TRUE(first.Equals(kCommandS));
    EXPECT_TRUE(table.RemoveHotKey(kCommandS, 7));
    EXPECT_FALSE(table.GetFirstHotKey(7, first)) << "its only hot keys were removed";
    EXPECT_FALSE(table.GetFirstHotKey(99, first));
    EXPECT_EQ(table.FindCommand(kCommandS), -1);
}

TEST(HotKeyTable, FindsCommandsInAscendingOrderEachOnce)
{
    HotKeyTable table;
    // Ids go in out of order, and 10 twice for the same hot key, so that sorting and merging both
    // have something to do.
    table.AddHotKey(kCommandS, 30);
    table.AddHotKey(kCommandO, 5);
    table.AddHotKey(kCommandS, 10);
    table.AddHotKey(kCommandS, 20);
    table.AddHotKey(kCommandS, 10);

    // Several commands share the hot key, and the lowest id wins: 10 out of 30, 10, 20 and 10.
    EXPECT_EQ(table.FindCommand(kCommandS), 10);
    EXPECT_EQ(table.GetCommandsForHotKey(kCommandS), (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(table.FindCommand(MacKey(1, 'S')), -1) << "without command";
    EXPECT_TRUE(table.GetCommandsForHotKey(MacKey(2, 'D')).empty());

    std::vector<HotKeyCode*> all;
    table.GetAllHotKeys(all);
    // The full list keeps the duplicate that GetCommandsForHotKey merges: five entries were added
    // and five come back.
    ASSERT_EQ(all.size(), 5u);
    EXPECT_TRUE(all[0]->Equals(kCommandO)) << "id 5 first";

    table.Clear();
    EXPECT_EQ(table.FindCommand(kCommandO), -1);
}

TEST(HotKeyTable, StoredHotKeyDecidesTheMacRule)
{
    // A keypad key with modifiers equals the main key of its character only as the
    // argument: a stored main-keyboard shortcut is found by the keypad key, not the reverse.
    const HotKeyCode main1 = MacKey(18, '1', kCommandBit);
    const HotKeyCode keypad1 = MacKey(83, '1', kCommandBit);
    HotKeyTable table;
    table.AddHotKey(main1, 1);
    table.AddHotKey(keypad1, 2);
    // Searching for key 83 finds id 1 because the stored main key accepts a keypad key with the
    // same character and modifiers, and id 2 because it is the same key. Searching for key 18
    // finds just id 1, as the stored keypad key compares key codes, 83 against 18.
    EXPECT_EQ(table.GetCommandsForHotKey(keypad1), (std::vector<int>{1, 2}));
    EXPECT_EQ(table.GetCommandsForHotKey(main1), (std::vector<int>{1}));
}

TEST(HotKeyTable, VisitorSeesOneCommandsHotKeysUntilItStops)
{
    HotKeyTable table;
    table.AddHotKey(kCommandS, 4);
    table.AddHotKey(kCommandO, 4);
    table.AddHotKey(MacKey(122, 16), 4);
    table.AddHotKey(kCommandO, 9);

    HotKeyCode scratch;
    // Asks for command 4 and stops at its second hot key, so F1 stays unvisited and the walk
    // returns true.
    RecordingVisitor stopsAtSecond(4, 2);
    EXPECT_TRUE(table.VisitHotKeys(scratch, stopsAtSecond));
    EXPECT_EQ(stopsAtSecond.m_Visits, (std::vector<std::string>{"4 Ctrl+S", "4 Ctrl+O"}));
    EXPECT_TRUE(scratch.Equals(kCommandO)) << "the scratch holds the hot key last visited";

    RecordingVisitor neverStops(4, 0);
    EXPECT_FALSE(table.VisitHotKeys(scratch, neverStops));
    // Hot keys of one command come in the order they were added, and the entry of command 9 is
    // left out.
    EXPECT_EQ(neverStops.m_Visits, (std::vector<std::string>{"4 Ctrl+S", "4 Ctrl+O", "4 F1"}));

    // Would stop at the very first visit, so the false below shows that no visit took place.
    RecordingVisitor unknown(5, 1);
    EXPECT_FALSE(table.VisitHotKeys(scratch, unknown));
    EXPECT_TRUE(unknown.m_Visits.empty());
}
