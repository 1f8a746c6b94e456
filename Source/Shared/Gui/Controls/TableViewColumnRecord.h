// The columns of a table view: what the owner declared for each (TableViewControl keeps
// them in display order, position 0 the leftmost). Records are copied by value; the
// title is shared. Every callback names a column by its id, never by its position.
#pragma once

#include "Utils/KelString.h"

#include <vector>

// What a column's cells show, whether and how they are edited, and how rows compare
// by default (TableViewControlCallback::CompareRows). Any other type shows nothing,
// is never edited and compares equal (an int underneath, so any value is one).
enum TableViewColumnType : int
{
    TABLE_COLUMN_TEXT = 0,           // the text; not editable
    TABLE_COLUMN_EDITABLE_TEXT = 1,  // the text; a line edit
    TABLE_COLUMN_CHECK_BOX = 2,      // a check box of the checked flag; a click toggles it
    TABLE_COLUMN_CHOICE = 3,         // the text; a combo box of the choices
    TABLE_COLUMN_EDITABLE_VALUE = 4, // the value in decimal; a spin box
    TABLE_COLUMN_VALUE = 5,          // the value in decimal; not editable
    TABLE_COLUMN_CUSTOM = 6,         // drawn by the owner (DrawCustomCell)
};

// Alignment of a column's header text (cells are not affected); any other value is left.
enum TableViewColumnAlignment : int
{
    TABLE_ALIGN_LEFT = 0,
    TABLE_ALIGN_CENTER = 1,
    TABLE_ALIGN_RIGHT = 2,
};

struct TableViewColumnRecord
{
    TableViewColumnType m_Type = TABLE_COLUMN_TEXT;
    Kel::String m_Title;
    int m_ColumnId = 0;
    // Pixels, applied to the view once, when the column is first shown; 0 or less
    // leaves Qt's width.
    int m_Width = 0;
    TableViewColumnAlignment m_Alignment = TABLE_ALIGN_LEFT;
};

using TableViewColumnList = std::vector<TableViewColumnRecord>;

// One entry of TableViewControl::AddColumns: the title is the text of the string
// resource with that id; the last two fields are not read.
struct TableViewColumnDescription
{
    int m_ColumnId;
    int m_TitleStringId;
    int m_Width;
    TableViewColumnType m_Type;
    int m_Unused1;
    int m_Unused2;
};
