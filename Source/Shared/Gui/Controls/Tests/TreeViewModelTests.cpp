/*
 * Tests the tree's model shown in a plain QTreeView. The fixture's callback supplies the texts,
 * the model finds its items by id, and the view decides which rows are expanded. The tests build
 * the same small tree with Fill, change it through ids and read the result back through Qt's
 * indexes and selection.
 */
#include "Gui/Controls/TreeViewCallback.h"
#include "Gui/Controls/TreeViewDataModelQObject.h"
#include "Gui/Controls/TreeViewItem.h"
#include "Gui/Drawing/QtStringBridge.h"

#include <QApplication>
#include <QHeaderView>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <climits>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// Texts "item <id>"; id 13 has none.
class ItemTexts : public TreeViewCallback
{
public:
    void* m_SeenOwner = nullptr;
    bool GetItemText(void* owner, int id, Kel::String& text) override
    {
        m_SeenOwner = owner;
        if (id == 13)
            return false;
        text = L"item " + Kel::String::FromInt(id);
        return true;
    }
};

class TreeModelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Model = std::make_unique<TreeViewDataModelQObject>(&m_Texts, &m_Texts);
        m_View = std::make_unique<QTreeView>();
        m_View->resize(200, 80);
        m_View->setModel(m_Model.get());
        m_View->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_View.get()));
    }
    void TearDown() override
    {
        // The view goes first because it holds a pointer to the model.
        m_View.reset();
        m_Model.reset();
    }
    // The texts of the rows the view shows, top to bottom.
    std::vector<std::string> ShownRows()
    {
        std::vector<std::string> rows;
        // indexBelow steps to the next row the view has laid out, so children of a collapsed item
        // are left out.
        for (QModelIndex index = m_Model->index(0, 0); index.isValid(); index = m_View->indexBelow(index))
            rows.push_back(index.data().toString().toStdString());
        return rows;
    }
    // Top items 1, 2, 3, child 21 under 2, grandchild 211 under 21.
    void Fill()
    {
        for (int id : {1, 2, 3})
            ASSERT_TRUE(m_Model->AppendTopItem(id));
        ASSERT_TRUE(m_Model->AppendChildItem(2, 21));
        ASSERT_TRUE(m_Model->AppendChildItem(21, 211));
    }

    ItemTexts m_Texts;
    std::unique_ptr<TreeViewDataModelQObject> m_Model;
    std::unique_ptr<QTreeView> m_View;
};

} // namespace

TEST_F(TreeModelTest, ItemsShowTheirOwnersTextsUnderOneUntitledColumn)
{
    Fill();
    EXPECT_EQ(ShownRows(), std::vector<std::string>({"item 1", "item 2", "item 3"}));
    // Item 211 stays hidden afterwards, as item 2 is expanded but item 21 isn't.
    EXPECT_TRUE(m_Model->ExpandAndShowItem(2, m_View.get()));
    EXPECT_EQ(ShownRows(), std::vector<std::string>({"item 1", "item 2", "item 21", "item 3"}));
    EXPECT_EQ(m_Texts.m_SeenOwner, &m_Texts);
    EXPECT_EQ(m_Model->columnCount(), 1);
    EXPECT_FALSE(m_Model->headerData(0, Qt::Horizontal).isValid()) << "the header shows no title";
    EXPECT_FALSE(m_Model->flags(m_Model->index(0, 0)) & Qt::ItemIsEditable);

    m_Model->AppendTopItem(13);
    const QModelIndex silent = m_Model->index(3, 0);
    EXPECT_EQ(silent.data().toString(), QString()) << "an item without text shows none";
    // An ascending sort would move the empty text of item 13 to the top, so item 1 still in row 0
    // shows that sort does nothing.
    m_Model->sort(0);
    EXPECT_EQ(m_Model->index(0, 0).data().toString(), QStringLiteral("item 1")) << "no sorting";
}

TEST_F(TreeModelTest, UnknownIdsChangeNothingAndSubtreesGoWhole)
{
    Fill();
    for (int id : {99, -5, INT_MAX, INT_MIN})
    {
        SCOPED_TRACE(id);
        EXPECT_FALSE(m_Model->AppendChildItem(id, 500));
        EXPECT_EQ(m_Model->GetItem(id), nullptr);
        EXPECT_FALSE(m_Model->RemoveItem(id));
        EXPECT_FALSE(m_Model->ExpandAndShowItem(id, m_View.get()));
    }
    EXPECT_EQ(m_Model->GetItem(500), nullptr);
    // The root has the id -1, and a removal by that id is refused like one by an unknown id.
    EXPECT_FALSE(m_Model->RemoveItem(-1)) << "the root stays";

    // Items 21 and 211 go with their ancestor and their ids are forgotten, so 21 can't serve as a
    // parent afterwards.
    EXPECT_TRUE(m_Model->RemoveItem(2));
    for (int id : {2, 21, 211})
        EXPECT_EQ(m_Model->GetItem(id), nullptr) << id;
    EXPECT_EQ(ShownRows(), std::vector<std::string>({"item 1", "item 3"}));
    EXPECT_FALSE(m_Model->AppendChildItem(21, 600));

    EXPECT_TRUE(m_Model->RemoveAllItems());
    EXPECT_EQ(m_Model->rowCount(), 0);
    EXPECT_EQ(m_Model->GetItem(1), nullptr);
}

// A call replaces the selection if at least one id is found; an unknown id beside it, such as 77,
// is skipped. If none is found it returns false and leaves the two selected items alone. An empty
// list also returns false.
TEST_F(TreeModelTest, SelectingItemsReplacesTheSelection)
{
    Fill();
    QItemSelectionModel* selection = m_View->selectionModel();
    ASSERT_TRUE(m_Model->SelectItems({1}, selection, m_View.get()));
    ASSERT_TRUE(m_Model->SelectItems({3, 211, 77}, selection, m_View.get()));
    std::vector<int> selected;
    for (const QModelIndex& index : selection->selectedIndexes())
        selected.push_back(AbstractViewItemDataModelQObject::ItemOf(index)->GetId());
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, std::vector<int>({3, 211})) << "found deep in the tree; the first replaced item 1";
    EXPECT_FALSE(m_Model->SelectItems({77}, selection, m_View.get()));
    EXPECT_EQ(selection->selectedIndexes().size(), 2) << "nothing found changes nothing";
    EXPECT_FALSE(m_Model->SelectItems({}, selection, m_View.get()));
}
