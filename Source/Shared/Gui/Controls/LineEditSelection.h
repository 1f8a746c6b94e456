// Selections of a QLineEdit as the controls name them: characters first to last, both
// included. Null line edits are allowed.
#pragma once

class QLineEdit;

// A first outside the text selects nothing; a last past the end stops at the end, and
// a last before first leaves the cursor at first with nothing selected.
void SetLineEditSelection(QLineEdit* edit, int first, int last);
// (-1, -1) when nothing is selected.
void GetLineEditSelection(const QLineEdit* edit, int& first, int& last);
// How many characters from first to last fit in a text of that length from first on
// (0 when last is before first); first must lie within the text.
int ClampedSelectionLength(int first, int last, int length);
