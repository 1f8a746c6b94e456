/*
 * Checks a typed text against a pattern, or repairs it character by character, as the mask's kind
 * decides. The work is done on code points while Qt counts UTF-16 units, so the cursor is
 * converted on the way in and back on the way out. m_LastAccepted links one repair to the next.
 */
#include "Gui/Controls/MyCustomQValidator.h"

#include "Gui/Controls/EditMaskCharFilter.h"
#include "Gui/Drawing/QtStringBridge.h"

#include <algorithm>
#include <string>

namespace {

// The number of code points in the first position UTF-16 units of the text.
int CodePointsBefore(const QString& text, int position)
{
    // An emoji takes two units but is one code point: position 3, after an emoji and a letter,
    // gives 2.
    return static_cast<int>(FromQString(text.left(std::max(position, 0))).GetLength());
}

// The UTF-16 units of the first count code points of the text.
int UnitsBefore(const Kel::String& text, int count)
{
    return ToQString(text.SubString(0, static_cast<size_t>(std::max(count, 0)))).length();
}

} // namespace

MyCustomQValidator::MyCustomQValidator(const EditMask& mask, GuiWindow* control, QObject* parent) :
    QValidator(parent),
    m_Mask(mask),
    m_Control(control)
{
}

QValidator::State MyCustomQValidator::validate(QString& text, int& position) const
{
    return m_Mask.IsRegExp() ? ValidatePattern(text) : RepairCharacters(text, position);
}

QValidator::State MyCustomQValidator::ValidatePattern(QString& text) const
{
    const Kel::String typed = FromQString(text);
    std::wstring tested(typed.c_str(), typed.GetLength());
    std::wstring shown = tested;
    if (const CustomKeyMapper* mapper = m_Mask.GetKeyMapper())
        for (size_t i = 0; i < shown.size(); ++i)
        {
            const int code = static_cast<int>(shown[i]);
            // Both lines start from the same typed code: the pattern is matched against the
            // unmapped characters, while the text checker and the field get the mapped ones.
            tested[i] = static_cast<wchar_t>(mapper->UnmapKey(code));
            shown[i] = static_cast<wchar_t>(mapper->MapKey(code));
        }
    if (!m_Mask.IsTextAllowed(Kel::String(tested)) || !m_Mask.PassesTextCheck(m_Control, Kel::String(shown)))
        return Invalid;
    text = ToQString(Kel::String(shown));
    return Acceptable;
}

QValidator::State MyCustomQValidator::RepairCharacters(QString& text, int& position) const
{
    // Spares an accepted text a second pass, so the filter does not run over its own result again.
    if (text == m_LastAccepted)
        return Acceptable;
    const CustomKeyMapper* mapper = m_Mask.GetKeyMapper();
    EditMaskCharFilter* filter = m_Mask.GetCharFilter();
    const Kel::String typed = FromQString(text);
    const int cursor = CodePointsBefore(text, position);

    std::wstring kept;
    // Where only digits are allowed, "1x2" with the cursor at 2 keeps "12"; the x at index 1 lies
    // before the cursor, which moves to 1.
    int removedBeforeCursor = 0;
    for (size_t i = 0; i < typed.GetLength(); ++i)
    {
        const int shown = mapper != nullptr ? mapper->MapKey(typed[i]) : static_cast<int>(typed[i]);
        const int key = mapper != nullptr ? mapper->UnmapKey(shown) : shown;
        // Refused only when both the mask and the filter turn it down; either one can let a
        // character in.
        const bool refused = !m_Mask.IsCharAllowed(key) && (filter == nullptr || !filter->AcceptsChar(key));
        if (!refused)
            kept += static_cast<wchar_t>(shown);
        else if (static_cast<int>(i) < cursor)
            ++removedBeforeCursor;
    }
    Kel::String result(kept);
    int newCursor = cursor - removedBeforeCursor;
    if (filter != nullptr)
    {
        const auto before = static_cast<int>(result.GetLength());
        filter->FixUpText(result);
        // The whole change in length is credited to the cursor, as if it had happened before it:
        // two characters added move it two to the right.
        newCursor += static_cast<int>(result.GetLength()) - before;
    }
    if (m_Mask.PassesTextCheck(m_Control, result))
        m_LastAccepted = ToQString(result);
    else
        result = FromQString(m_LastAccepted);
    // newCursor was worked out for the repaired text; when the checker refused that, result is the
    // earlier text and may be shorter.
    newCursor = std::min(std::max(newCursor, 0), static_cast<int>(result.GetLength()));
    text = ToQString(result);
    position = UnitsBefore(result, newCursor);
    return Acceptable;
}
