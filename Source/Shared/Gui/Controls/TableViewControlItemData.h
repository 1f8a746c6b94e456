// TableViewControlItemData: one cell's value on its way between a table view and its
// owner. A fresh record is made for every question, so a field the owner leaves alone
// keeps the initial value below. Which fields count depends on the column's type.
#pragma once

#include "Utils/KelString.h"
#include "Utils/KelStringList.h"

struct TableViewControlItemData
{
    // Text, editable text and choice columns.
    Kel::String m_Text;
    // Check-box columns.
    bool m_Checked = false;
    // Value columns.
    int m_Value = 0;
    // Editable value columns: whether the spin box takes minimum..maximum as its range
    // (otherwise Qt's), and its single step.
    bool m_HasRange = false;
    int m_Minimum = 1;
    int m_Maximum = 0;
    int m_Step = 1;
    // Choice columns: the entries of the combo box, in order.
    Kel::StringList m_Choices;
};
