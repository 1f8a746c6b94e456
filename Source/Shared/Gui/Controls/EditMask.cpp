/*
 * Decides which characters and texts a field accepts and classifies the rule as a numeric, custom
 * or empty kind. The kind is derived state: the constructors that build a mask, and the changes to
 * the key mapper or character filter, finish with RecomputeKind, and a new setter that affects it
 * must do the same. Range bounds are stored as given and only adjusted to the kind when GetRange
 * reads them. IsCharAllowed and IsTextAllowed call each other, but each does so in the opposite
 * mode, so the calls end.
 */
#include "Gui/Controls/EditMask.h"

#include "Gui/Controls/EditMaskTextChecker.h"
#include "Utils/RegExp.h"
#include "Utils/StringConversions.h"

#include <algorithm>

namespace {

// A set needs this many digits to be numeric: nine digits alone are a custom set.
const int kDigitsOfNumericSet = 10;

} // namespace

EditMask::EditMask()
{
    RecomputeKind();
}

EditMask::EditMask(const Kel::String& characters, bool regExp, bool inverted) :
    m_Characters(characters),
    m_RegExp(regExp),
    m_Inverted(inverted)
{
    RecomputeKind();
}

EditMask::EditMask(int kind) : m_Characters(GetKindCharacters(kind))
{
    RecomputeKind();
}

EditMask::EditMask(int kind, int a, int b) : m_Characters(GetKindCharacters(kind))
{
    SetRange(a, b);
    RecomputeKind();
}

EditMask::EditMask(const EditMask& other)
{
    *this = other;
}

EditMask& EditMask::operator=(const EditMask& other)
{
    if (this == &other)
        return *this;
    m_Characters = other.m_Characters;
    m_HasRange = other.m_HasRange;
    m_Low = other.m_Low;
    m_High = other.m_High;
    m_RegExp = other.m_RegExp;
    m_Inverted = other.m_Inverted;
    m_Kind = other.m_Kind;
    m_TextChecker = other.m_TextChecker;
    // The mapper is owned and therefore cloned, so changing one mask's mapper cannot affect the
    // other. The text checker and the filter are plain pointers that both masks then share.
    m_KeyMapper.reset(other.m_KeyMapper ? new CustomKeyMapper(*other.m_KeyMapper) : nullptr);
    m_CharFilter = other.m_CharFilter;
    return *this;
}

EditMask::~EditMask() = default;

const Kel::String& EditMask::GetKindCharacters(int kind)
{
    static const Kel::String kinds[] = {L"0123456789-", L"0123456789", L"0123456789-.", L"0123456789."};
    // The array is indexed by the enum value, so its order must follow MASK_SIGNED_INT to
    // MASK_UNSIGNED_REAL (0 to 3). The check keeps MASK_CUSTOM, MASK_NONE and stray values out of
    // it.
    if (kind < MASK_SIGNED_INT || kind > MASK_UNSIGNED_REAL)
        return Kel::String::GetEmptyString();
    return kinds[kind];
}

bool EditMask::operator==(const EditMask& other) const
{
    // Mappers are compared by content, not by pointer, because each copy of a mask holds its own
    // clone.
    const bool sameMappers = (!m_KeyMapper && !other.m_KeyMapper) ||
                             (m_KeyMapper && other.m_KeyMapper && *m_KeyMapper == *other.m_KeyMapper);
    return m_Characters == other.m_Characters && m_HasRange == other.m_HasRange && m_Low == other.m_Low &&
           m_High == other.m_High && m_RegExp == other.m_RegExp && m_Inverted == other.m_Inverted &&
           m_TextChecker == other.m_TextChecker && sameMappers;
}

void EditMask::SetRange(int a, int b)
{
    // The order of the arguments does not matter: (10, -5) is stored as -5 to 10.
    m_Low = std::min(a, b);
    m_High = std::max(a, b);
    m_HasRange = a != 0 || b != 0;
}

bool EditMask::GetRange(int* low, int* high) const
{
    if (!m_HasRange)
        return false;
    int from = m_Low;
    // Only the answer is raised, while m_Low keeps its value. For an unsigned kind -5 to 10 reads
    // as 0 to 10, and -5 to -1 becomes 0 to -1, which the last line answers with false.
    if (from < 0 && (m_Kind == MASK_UNSIGNED_INT || m_Kind == MASK_UNSIGNED_REAL))
        from = 0;
    if (low != nullptr)
        *low = from;
    if (high != nullptr)
        *high = m_High;
    return from < m_High;
}

bool EditMask::SetKeyMapper(const CustomKeyMapper& mapper)
{
    if (mapper.IsEmpty())
        return ClearKeyMapper();
    if (m_KeyMapper && *m_KeyMapper == mapper)
        return false;
    m_KeyMapper.reset(new CustomKeyMapper(mapper));
    // Having a mapper rules out the numeric kinds, so ten digits with a mapper become MASK_CUSTOM;
    // ClearKeyMapper makes them numeric again.
    RecomputeKind();
    return true;
}

bool EditMask::ClearKeyMapper()
{
    if (!m_KeyMapper)
        return false;
    m_KeyMapper.reset();
    RecomputeKind();
    return true;
}

void EditMask::SetCharFilter(EditMaskCharFilter* filter)
{
    if (filter == m_CharFilter || m_RegExp)
        return;
    m_CharFilter = filter;
    RecomputeKind();
}

bool EditMask::IsCharAllowed(int code) const
{
    // Comes before the pattern test, so an empty pattern also lets each character through here.
    if (m_Characters.IsEmpty())
        return true;
    const auto character = static_cast<wchar_t>(code);
    if (m_RegExp)
        return IsTextAllowed(Kel::String(character, 1));
    // The comparison flips the result for an inverted mask: with "abc" inverted, 'a' is found,
    // true != true is false, and it is refused.
    return (m_Characters.Find(character) >= 0) != m_Inverted;
}

bool EditMask::IsTextAllowed(const Kel::String& text) const
{
    if (m_RegExp)
        return ContainsPattern(m_Characters, text) != m_Inverted;
    for (size_t i = 0; i < text.GetLength(); ++i)
        if (!IsCharAllowed(text[i]))
            return false;
    return true;
}

bool EditMask::PassesTextCheck(GuiWindow* control, const Kel::String& text) const
{
    return m_TextChecker == nullptr || m_TextChecker->IsTextValid(control, text);
}

// A pattern, a filter or a mapper each needs the custom validator, so the numeric test is skipped
// for them. The text checker has no influence on the kind.
void EditMask::RecomputeKind()
{
    if (!m_RegExp && m_CharFilter == nullptr && !m_KeyMapper)
    {
        bool minus = false;
        bool point = false;
        bool numeric = true;
        int digits = 0;
        for (size_t i = 0; i < m_Characters.GetLength() && numeric; ++i)
        {
            const wchar_t c = m_Characters[i];
            if (c == L'-')
                minus = true;
            else if (c == L'.')
                point = true;
            else if (IsDigit(c))
                ++digits;
            else
                numeric = false;
        }
        if (numeric && digits >= kDigitsOfNumericSet)
        {
            static const int kinds[2][2] = {{MASK_UNSIGNED_INT, MASK_UNSIGNED_REAL},
                                            {MASK_SIGNED_INT, MASK_SIGNED_REAL}};
            // The flags serve as indices: "0123456789-" has a minus and no point, so kinds[1][0]
            // gives MASK_SIGNED_INT.
            m_Kind = kinds[minus][point];
            return;
        }
    }
    m_Kind = m_Characters.IsEmpty() ? MASK_NONE : MASK_CUSTOM;
}
