/*
 * Writes a rectangle as text and reads it back purely by position. ParseRectText skips as many
 * characters as FormatRectText puts around the numbers, so the two must change together. One
 * RectTextReader carries the position and a lasting failure flag through the four reads, so edges
 * read before a failure keep their values.
 */
#include "Gui/Windows/GuiRectText.h"

#include <climits>
#include <cstdint>
#include <cwctype>

namespace {

// Reads the text the way the rectangle was written: fixed skips between numbers.
class RectTextReader
{
public:
    explicit RectTextReader(const Kel::String& text) : m_Text(text) {}

    // Stops at the end of the text, so after a text that is too short the next ReadInt finds no
    // digits and fails.
    void Skip(size_t count) { m_Position = std::min(m_Position + count, m_Text.GetLength()); }

    // The next number (blanks before it allowed); 0 once any number failed.
    int32_t ReadInt()
    {
        if (m_Failed)
            return 0;
        while (m_Position < m_Text.GetLength() && std::iswspace(static_cast<wint_t>(m_Text[m_Position])))
            ++m_Position;
        bool negative = false;
        if (m_Position < m_Text.GetLength() && (m_Text[m_Position] == L'-' || m_Text[m_Position] == L'+'))
            negative = m_Text[m_Position++] == L'-';
        int64_t value = 0;
        size_t digits = 0;
        for (; m_Position < m_Text.GetLength() && m_Text[m_Position] >= L'0' && m_Text[m_Position] <= L'9';
             ++m_Position, ++digits)
        {
            value = value * 10 + (m_Text[m_Position] - L'0');
            // Leaving here keeps a long run of digits from overflowing the int64. The magnitude
            // 2147483648 itself passes, because with a minus sign it is INT_MIN.
            if (value > int64_t(INT_MAX) + 1)
                break;
        }
        const int64_t signedValue = negative ? -value : value;
        if (digits == 0 || signedValue < INT_MIN || signedValue > INT_MAX)
        {
            m_Failed = true;
            return 0;
        }
        return static_cast<int32_t>(signedValue);
    }

private:
    // Held by reference: the text must outlive the reader.
    const Kel::String& m_Text;
    size_t m_Position = 0;
    bool m_Failed = false;
};

} // namespace

Kel::String FormatRectText(const GuiRect& rect)
{
    return L"[(" + Kel::String::FromInt(rect.m_Left) + L"," + Kel::String::FromInt(rect.m_Top) + L")-(" +
           Kel::String::FromInt(rect.m_Right) + L"," + Kel::String::FromInt(rect.m_Bottom) + L")]";
}

GuiRect ParseRectText(const Kel::String& text)
{
    RectTextReader reader(text);
    GuiRect rect;
    reader.Skip(2);
    rect.m_Left = reader.ReadInt();
    reader.Skip(1);
    rect.m_Top = reader.ReadInt();
    reader.Skip(3);
    rect.m_Right = reader.ReadInt();
    reader.Skip(1);
    rect.m_Bottom = reader.ReadInt();
    return rect;
}
