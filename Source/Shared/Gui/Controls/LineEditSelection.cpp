/*
 * Converts between first-to-last pairs, both ends included, and the start and length that
 * QLineEdit works with.
 */
#include "Gui/Controls/LineEditSelection.h"

#include <QLineEdit>
#include <algorithm>
#include <cstdint>

int ClampedSelectionLength(int first, int last, int length)
{
    // 64 bits, since a last of INT_MAX would overflow in the + 1. With first 2, last 9 and length
    // 5, wanted is 8 but only 3 fit, so 3 is returned.
    const int64_t wanted = int64_t(last) - first + 1;
    return static_cast<int>(std::min<int64_t>(std::max<int64_t>(wanted, 0), int64_t(length) - first));
}

void SetLineEditSelection(QLineEdit* edit, int first, int last)
{
    if (edit == nullptr)
        return;
    const int length = edit->text().length();
    if (first >= 0 && first <= length)
        edit->setSelection(first, ClampedSelectionLength(first, last, length));
}

void GetLineEditSelection(const QLineEdit* edit, int& first, int& last)
{
    first = -1;
    last = -1;
    if (edit == nullptr || !edit->hasSelectedText())
        return;
    first = edit->selectionStart();
    last = first + edit->selectedText().length() - 1;
}
