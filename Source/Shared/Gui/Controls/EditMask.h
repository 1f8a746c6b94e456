// EditMask: what a text field accepts: a set of characters (or a regular expression),
// possibly inverted to say what is refused, an optional integer range, and the kind
// derived from them: a set of only digits (at least ten), '-' and '.' is a signed or
// unsigned integer or real number; any other set is custom; an empty one is none. A
// mask may also carry a key mapper (owned), a text checker and a character filter (both
// the application's, not owned). A value type; EditMaskValidator turns it into the
// validator of a field.
#pragma once

#include "Gui/Controls/CustomKeyMapper.h"
#include "Utils/KelString.h"

#include <memory>

class EditMaskCharFilter;
class EditMaskTextChecker;
class GuiWindow;

class EditMask
{
public:
    enum
    {
        MASK_SIGNED_INT = 0,
        MASK_UNSIGNED_INT = 1,
        MASK_SIGNED_REAL = 2,
        MASK_UNSIGNED_REAL = 3,
        MASK_CUSTOM = 4,
        MASK_NONE = 5,
    };

    // No characters: kind MASK_NONE.
    EditMask();
    // regExp: the characters are a pattern searched for in the text.
    EditMask(const Kel::String& characters, bool regExp, bool inverted);
    // The kind's characters (GetKindCharacters), no range.
    explicit EditMask(int kind);
    // The kind's characters and the range as SetRange.
    EditMask(int kind, int a, int b);
    // Copies keep their source's kind; the key mapper is copied.
    EditMask(const EditMask& other);
    EditMask& operator=(const EditMask& other);
    ~EditMask();

    // The characters a numeric kind stands for; empty for the others.
    static const Kel::String& GetKindCharacters(int kind);

    // Equal characters, range, modes, text checker and key mappers; the kind and the
    // character filter are not compared.
    bool operator==(const EditMask& other) const;
    bool operator!=(const EditMask& other) const { return !(*this == other); }

    int GetKind() const { return m_Kind; }
    const Kel::String& GetCharacters() const { return m_Characters; }
    bool IsRegExp() const { return m_RegExp; }
    bool IsInverted() const { return m_Inverted; }

    // The smaller bound is low; (0, 0) means no range.
    void SetRange(int a, int b);
    // False without range, leaving the outputs alone. Otherwise writes both (low raised
    // to 0 for the unsigned kinds) and answers whether low < high.
    bool GetRange(int* low, int* high) const;

    // An empty mapper removes the mask's. True when the mask changed.
    bool SetKeyMapper(const CustomKeyMapper& mapper);
    // True when there was one.
    bool ClearKeyMapper();
    // Null without one.
    const CustomKeyMapper* GetKeyMapper() const { return m_KeyMapper.get(); }

    // Ignored in regular-expression mode.
    void SetCharFilter(EditMaskCharFilter* filter);
    EditMaskCharFilter* GetCharFilter() const { return m_CharFilter; }
    void SetTextChecker(EditMaskTextChecker* checker) { m_TextChecker = checker; }
    EditMaskTextChecker* GetTextChecker() const { return m_TextChecker; }

    // Every character is allowed by an empty set; in regular-expression mode the
    // one-character text is checked.
    bool IsCharAllowed(int code) const;
    // Regular-expression mode: the pattern occurs somewhere in the text (case-sensitive),
    // unless inverted. Otherwise every character is allowed (the empty text too).
    bool IsTextAllowed(const Kel::String& text) const;
    // The text checker's verdict for the control's text; true without checker.
    bool PassesTextCheck(GuiWindow* control, const Kel::String& text) const;

private:
    void RecomputeKind();

    Kel::String m_Characters;
    bool m_HasRange = false;
    int m_Low = 0;
    int m_High = 0;
    bool m_RegExp = false;
    bool m_Inverted = false;
    int m_Kind = MASK_NONE;
    EditMaskTextChecker* m_TextChecker = nullptr;
    std::unique_ptr<CustomKeyMapper> m_KeyMapper;
    EditMaskCharFilter* m_CharFilter = nullptr;
};
