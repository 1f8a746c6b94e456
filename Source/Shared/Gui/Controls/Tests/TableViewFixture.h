// The table tests' fixture: an owner that keeps its cells in a map, counts the calls it
// gets and writes what it hears as lines of text, and a code-made table of 400 x 300
// pixels on a shown page.
#pragma once

#include "Gui/Controls/AbstractViewItem.h"
#include "Gui/Controls/GuiControlsModule.h"
#include "Gui/Controls/TableViewControl.h"
#include "Gui/Controls/TableViewControlCallback.h"
#include "Gui/Controls/TableViewDataModelQObject.h"
#include "Gui/Drawing/GuiSurface.h"
#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/Windows/GuiWindow.h"

#include <QApplication>
#include <QTableView>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace TableTests {

using Log = std::vector<std::string>;

inline std::string Narrow(const Kel::String& text)
{
    return ToQString(text).toStdString();
}

class TableOwner : public TableViewControlCallback
{
public:
    // (column id, row id) -> the cell.
    std::map<std::pair<int, int>, TableViewControlItemData> m_Cells;
    // Calls per operation: "get", "editable", "choices", "set", "compare", "draw".
    std::map<std::string, int> m_Calls;
    Log m_Log;
    bool m_AnswersData = true;
    bool m_AllowsEdits = true;
    bool m_HandlesKeys = false;
    // Owner-drawn cells are filled with it, unless m_FillsCells is false.
    GuiColor m_DrawColor = GuiColor::FromRGB(0x20C040);
    bool m_FillsCells = true;
    // When set, CompareRows answers with it instead of the base comparison.
    std::function<int(int columnId, int a, int b)> m_Compare;
    // Row ids whose cells were asked for since the last ClearCounts.
    std::vector<int> m_AskedRows;

    void SetText(int columnId, int rowId, const wchar_t* text) { m_Cells[{columnId, rowId}].m_Text = text; }
    void SetValue(int columnId, int rowId, int value) { m_Cells[{columnId, rowId}].m_Value = value; }
    void SetChecked(int columnId, int rowId, bool checked) { m_Cells[{columnId, rowId}].m_Checked = checked; }
    TableViewControlItemData& Cell(int columnId, int rowId) { return m_Cells[{columnId, rowId}]; }
    void ClearCounts()
    {
        m_Calls.clear();
        m_Log.clear();
        m_AskedRows.clear();
    }

    bool GetItemData(TableViewControl*, int columnId, int rowId, TableViewControlItemData& data) override
    {
        ++m_Calls["get"];
        m_AskedRows.push_back(rowId);
        auto found = m_Cells.find({columnId, rowId});
        if (!m_AnswersData || found == m_Cells.end())
            return false;
        data = found->second;
        return true;
    }
    bool GetEditableItemData(TableViewControl* table, int columnId, int rowId, TableViewControlItemData& data) override
    {
        ++m_Calls["editable"];
        return TableViewControlCallback::GetEditableItemData(table, columnId, rowId, data) && m_AllowsEdits;
    }
    void GetItemChoices(TableViewControl*, int, int, TableViewControlItemData&) override { ++m_Calls["choices"]; }
    void SetItemData(TableViewControl*, int columnId, int rowId, const TableViewControlItemData& data) override
    {
        ++m_Calls["set"];
        m_Cells[{columnId, rowId}] = data;
        m_Log.push_back("set " + std::to_string(columnId) + " " + std::to_string(rowId) + " '" + Narrow(data.m_Text) +
                        "' " + (data.m_Checked ? "on " : "off ") + std::to_string(data.m_Value));
    }
    void OnSelectionChanged(TableViewControl*) override { m_Log.push_back("selection"); }
    bool OnKeyDown(TableViewControl*, HotKeyCode key, int repeat) override
    {
        m_Log.push_back("key " + std::to_string(key.GetVirtualKey()) + " x" + std::to_string(repeat));
        return m_HandlesKeys;
    }
    void OnDoubleClick(TableViewControl*, int columnId, int rowId) override
    {
        m_Log.push_back("double " + std::to_string(columnId) + " " + std::to_string(rowId));
    }
    void OnClick(TableViewControl*, int columnId, int rowId, const GuiPoint& point) override
    {
        m_Log.push_back("click " + std::to_string(columnId) + " " + std::to_string(rowId) + " " +
                        std::to_string(point.m_X) + "," + std::to_string(point.m_Y));
    }
    void DrawCustomCell(TableViewControl*, int columnId, int rowId, bool selected, GuiSurface* surface,
                        const GuiRect& rect) override
    {
        ++m_Calls["draw"];
        m_Log.push_back("draw " + std::to_string(columnId) + " " + std::to_string(rowId) +
                        (selected ? " selected " : " plain ") + std::to_string(rect.m_Left) + "," +
                        std::to_string(rect.m_Top) + "," + std::to_string(rect.m_Right) + "," +
                        std::to_string(rect.m_Bottom));
        if (m_FillsCells)
            surface->FillRect(rect, m_DrawColor, false);
    }
    int CompareRows(TableViewControl* table, int columnId, int a, int b) override
    {
        ++m_Calls["compare"];
        return m_Compare ? m_Compare(columnId, a, b) : TableViewControlCallback::CompareRows(table, columnId, a, b);
    }
    void OnContextMenu(TableViewControl*, const GuiPoint& point) override
    {
        m_Log.push_back("menu " + std::to_string(point.m_X) + "," + std::to_string(point.m_Y));
    }
};

// Column ids of the tables the tests make.
enum
{
    kNameColumn = 10,
    kCountColumn = 11,
    kFlagColumn = 12,
};

class TableTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterGuiControls();
        m_PageWidget = std::make_unique<QWidget>();
        m_PageWidget->resize(kPageWidth, kPageHeight);
        m_Page = std::make_unique<GuiWindow>(GuiWidgetHandle(m_PageWidget.get()));
        m_Table = std::make_unique<TableViewControl>(m_Page.get(), &m_Owner, 100, 0, 0, kPageWidth, kPageHeight);
        m_PageWidget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_PageWidget.get()));
    }
    void TearDown() override
    {
        m_Table.reset();
        m_Page.reset();
        m_PageWidget.reset();
    }

    QTableView* View() { return m_Table->GetQTableView(); }
    TableViewDataModelQObject* Model() { return m_Table->GetModel(); }
    // Delivers the deferred refresh and paints what is due.
    static void Settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    // A text column (kNameColumn) holding "name <id>" for rows 0..count-1, appended in order.
    void FillNames(int count)
    {
        if (m_Table->GetColumnCount() == 0)
            m_Table->AppendColumn(TABLE_COLUMN_TEXT, L"Name", kNameColumn, 0, TABLE_ALIGN_LEFT);
        for (int id = 0; id < count; ++id)
        {
            m_Owner.SetText(kNameColumn, id, (L"name " + Kel::String::FromInt(id)).c_str());
            m_Table->AppendRow(id, false);
        }
        Settle();
    }
    std::vector<int> ViewOrder()
    {
        std::vector<int> ids;
        m_Table->GetRowIdsInViewOrder(ids);
        return ids;
    }
    // The ids of the model's rows in the order they were added.
    std::vector<int> ModelOrder()
    {
        std::vector<int> ids;
        AbstractViewItem* root = Model()->GetRootItem();
        for (int i = 0; i < root->GetChildCount(); ++i)
            ids.push_back(root->GetChild(i)->GetId());
        return ids;
    }
    // The top-left corner of a cell in the viewport.
    QPoint CellCorner(int row, int column)
    {
        return QPoint(View()->columnViewportPosition(column), View()->rowViewportPosition(row));
    }

    static constexpr int kPageWidth = 400;
    static constexpr int kPageHeight = 300;

    TableOwner m_Owner;
    std::unique_ptr<QWidget> m_PageWidget;
    std::unique_ptr<GuiWindow> m_Page;
    std::unique_ptr<TableViewControl> m_Table;
};

} // namespace TableTests
