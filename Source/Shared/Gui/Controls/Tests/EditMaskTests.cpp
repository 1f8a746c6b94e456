/*
 * Checks EditMask first as a plain value and then at work on a real line edit. A mask is a set of
 * characters or a pattern, optionally inverted, to which a range, a key mapper, a character filter
 * and a text checker can be added. The first four tests need no window and look at kind, range,
 * equality and what is allowed. The later ones put a mask into a MaskedEditControl, type or insert
 * text and compare what the field keeps, or ask its validator directly.
 */
#include "FieldsTestForm.h"

#include "Gui/Controls/EditMaskCharFilter.h"
#include "Gui/Controls/EditMaskTextChecker.h"
#include "Gui/Controls/MaskedEditControl.h"
#include "Gui/Drawing/QtStringBridge.h"

#include <QIntValidator>
#include <QLineEdit>
#include <QLocale>
#include <climits>
#include <functional>

using namespace FieldsTests;

TEST(EditMaskTest, KindFollowsTheCharacters)
{
    // The kind depends on which characters are in the set and not on their order, so reversed
    // digits with a minus are still a signed integer. One digit missing or one letter more makes
    // the set custom. The Arabic-Indic digits count like 0 to 9. A pattern is not numeric even if
    // it lists just the digits, and an empty set or pattern gives no mask.
    struct Case
    {
        const wchar_t* characters;
        bool regExp;
        int kind;
    } cases[] = {
        {L"0123456789", false, EditMask::MASK_UNSIGNED_INT},
        {L"9876543210-", false, EditMask::MASK_SIGNED_INT},
        {L".-9876543210", false, EditMask::MASK_SIGNED_REAL},
        {L"0123456789.", false, EditMask::MASK_UNSIGNED_REAL},
        {L"012345678", false, EditMask::MASK_CUSTOM},
        {L"0123456789a", false, EditMask::MASK_CUSTOM},
        {L"\u0660\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668\u0669", false, EditMask::MASK_UNSIGNED_INT},
        {L"", false, EditMask::MASK_NONE},
        {L"0123456789", true, EditMask::MASK_CUSTOM},
        {L"", true, EditMask::MASK_NONE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(ToQString(c.characters).toStdString());
        EXPECT_EQ(EditMask(c.characters, c.regExp, false).GetKind(), c.kind);
    }
    // The casts give the list a single type, which the loop needs. A custom mask made from its
    // number alone has no characters and so becomes no mask, like the unknown numbers -1 and 99.
    for (int kind : {int(EditMask::MASK_CUSTOM), int(EditMask::MASK_NONE), -1, 99})
    {
        EXPECT_EQ(EditMask(kind).GetKind(), EditMask::MASK_NONE);
        EXPECT_TRUE(EditMask(kind).GetCharacters().IsEmpty());
    }

    EditMask mapped(EditMask::MASK_UNSIGNED_INT);
    CustomKeyMapper mapper;
    ASSERT_TRUE(mapper.AddMapping(',', '.'));
    // SetKeyMapper returns whether anything changed, so giving the same mapper again returns
    // false. An empty mapper removes the old one and brings the numeric kind back, after which
    // ClearKeyMapper finds nothing to clear.
    EXPECT_TRUE(mapped.SetKeyMapper(mapper));
    EXPECT_EQ(mapped.GetKind(), EditMask::MASK_CUSTOM) << "a mask with a mapper is never numeric";
    EXPECT_FALSE(mapped.SetKeyMapper(mapper));
    EXPECT_TRUE(mapped.SetKeyMapper(CustomKeyMapper()));
    EXPECT_EQ(mapped.GetKind(), EditMask::MASK_UNSIGNED_INT);
    EXPECT_FALSE(mapped.ClearKeyMapper());
}

TEST(EditMaskTest, Ranges)
{
    // "has" tells whether a range is stored and "usable" what GetRange returns. Ends in the wrong
    // order are swapped, 10 and -5 to -5..10, and two zeros mean no range. Unsigned kinds raise
    // negative ends to 0, so -5 and 0 become 0..0. A range of a single value is written out, yet
    // GetRange returns false for it.
    struct Case
    {
        int kind;
        int a;
        int b;
        bool has;
        bool usable;
        int low;
        int high;
    } cases[] = {
        {EditMask::MASK_SIGNED_INT, 10, -5, true, true, -5, 10},
        {EditMask::MASK_SIGNED_INT, 0, 0, false, false, 0, 0},
        {EditMask::MASK_UNSIGNED_INT, -5, 3, true, true, 0, 3},
        {EditMask::MASK_UNSIGNED_REAL, -5, 0, true, false, 0, 0},
        {EditMask::MASK_SIGNED_REAL, 3, 3, true, false, 3, 3},
        {EditMask::MASK_SIGNED_INT, INT_MIN, INT_MAX, true, true, INT_MIN, INT_MAX},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.a) + "," + std::to_string(c.b));
        // 77 is in none of the ranges, so finding it afterwards shows that GetRange left the
        // outputs alone.
        int low = 77;
        int high = 77;
        EXPECT_EQ(EditMask(c.kind, c.a, c.b).GetRange(&low, &high), c.usable);
        EXPECT_EQ(low, c.has ? c.low : 77);
        EXPECT_EQ(high, c.has ? c.high : 77);
    }
}

TEST(EditMaskTest, KeyMapperAndEquality)
{
    CustomKeyMapper mapper;
    // A key cannot be mapped to itself, and a second mapping for the same key is refused, so a
    // keeps x.
    EXPECT_FALSE(mapper.AddMapping('a', 'a'));
    EXPECT_TRUE(mapper.AddMapping('a', 'x'));
    EXPECT_FALSE(mapper.AddMapping('a', 'y'));
    bool found = false;
    EXPECT_EQ(mapper.MapKey('a', &found), 'x');
    EXPECT_TRUE(found);
    // A key without a mapping comes back unchanged, and only the flag tells it from a mapped one.
    EXPECT_EQ(mapper.MapKey('x', &found), 'x');
    EXPECT_FALSE(found);
    EXPECT_EQ(mapper.UnmapKey('x', &found), 'a');
    EXPECT_TRUE(found);

    // Checker and filter are declared before the masks that get their addresses, so they outlive
    // them.
    struct Checker : EditMaskTextChecker
    {
        bool IsTextValid(GuiWindow*, const Kel::String&) override { return true; }
    } checker;
    struct Filter : EditMaskCharFilter
    {
        void FixUpText(Kel::String&) override {}
        bool AcceptsChar(int) override { return false; }
    } filter;
    const EditMask base(L"abc", false, false);
    // Equality leaves out the character filter but counts the text checker, the mapper, the range
    // and the inversion.
    struct Case
    {
        const char* change;
        std::function<void(EditMask&)> apply;
        bool equal;
    } cases[] = {
        {"nothing", [](EditMask&) {}, true},
        {"character filter", [&](EditMask& m) { m.SetCharFilter(&filter); }, true},
        {"text checker", [&](EditMask& m) { m.SetTextChecker(&checker); }, false},
        {"key mapper", [&](EditMask& m) { m.SetKeyMapper(mapper); }, false},
        {"range", [](EditMask& m) { m.SetRange(1, 2); }, false},
        {"inverted", [](EditMask& m) { m = EditMask(L"abc", false, true); }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.change);
        EditMask changed(base);
        c.apply(changed);
        EXPECT_EQ(changed == base, c.equal);
        // Assignment must carry over everything that equality compares.
        EditMask copy;
        copy = changed;
        EXPECT_TRUE(copy == changed);
    }
}

TEST(EditMaskTest, AllowedCharactersAndTexts)
{
    // The set holds three characters, the backslash, the slash and the colon. Inverted, it refuses
    // these and lets others through, and one refused character is enough to refuse a text.
    const EditMask refused(L"\\/:", false, true);
    EXPECT_FALSE(refused.IsCharAllowed(':'));
    EXPECT_TRUE(refused.IsCharAllowed('a'));
    EXPECT_TRUE(refused.IsTextAllowed(L""));
    EXPECT_FALSE(refused.IsTextAllowed(L"a/b"));
    EXPECT_TRUE(EditMask().IsCharAllowed(':')) << "an empty set allows everything";

    const EditMask pattern(L"ab", true, false);
    EXPECT_TRUE(pattern.IsTextAllowed(L"xaby")) << "a pattern without anchors is found inside longer texts";
    EXPECT_FALSE(pattern.IsTextAllowed(L"ba"));
    // Inversion turns the answer of the pattern round: "ba" does not contain "ab" and is therefore
    // allowed.
    EXPECT_TRUE(EditMask(L"ab", true, true).IsTextAllowed(L"ba"));
    EXPECT_FALSE(EditMask(L"[a-c]", true, false).IsCharAllowed('d'));
}

namespace {

struct LengthChecker : EditMaskTextChecker
{
    size_t longest;
    explicit LengthChecker(size_t n) : longest(n) {}
    // The limit itself is still valid, so a limit of 0 accepts the empty text alone.
    bool IsTextValid(GuiWindow*, const Kel::String& text) override { return text.GetLength() <= longest; }
};

// Lets '-' through and writes the rest in capitals.
struct UpperFilter : EditMaskCharFilter
{
    void FixUpText(Kel::String& text) override { text = text.ToUpper(); }
    // The filter adds to the mask's own set. With "abcABC" and "a-d" typed, a is in the set and
    // becomes A, the minus passes here, and d is in neither and is dropped.
    bool AcceptsChar(int code) override { return code == '-'; }
};

} // namespace

TEST_F(FieldsTest, ValidatorsRepairOrRefuseWhatIsTyped)
{
    LengthChecker refuseAll(0);
    LengthChecker upToThree(3);
    UpperFilter upper;
    CustomKeyMapper aToX;
    aToX.AddMapping('a', 'x');
    // The mask is taken by value, changed and returned, so that a finished mask can stand in a
    // table row.
    auto with = [](EditMask mask, const std::function<void(EditMask&)>& change) {
        change(mask);
        return mask;
    };
    // Typed text arrives key by key, inserted text in one piece. Inserting "a:b*c?" at 2 in "xy"
    // moves the cursor to 8, and dropping three characters before it takes it back to 5. With the
    // range 0 to 100, "-1500" loses the minus; 150 is kept, having no more digits than 100, and
    // the last 0 is refused. Mapped keys are tested as typed: a is in the set "az" and appears as
    // x, which is not.
    struct Case
    {
        const char* trace;
        EditMask mask;
        const char* initial;
        int cursor;
        const char* typed;
        const char* inserted;
        const char* text;
        int cursorAfter;
    } cases[] = {
        {"colon dropped, cursor kept", EditMask(L"\\/:*?\"<>|%", false, true), "abcd", 2, ":", nullptr, "abcd", 2},
        {"three refused before the cursor", EditMask(L"\\/:*?\"<>|%", false, true), "xy", 2, nullptr, "a:b*c?", "xyabc",
         5},
        {"refused after the cursor", EditMask(L"\\/:", false, true), "xy", 0, nullptr, "a:b", "abxy", 2},
        {"unsigned without range takes a minus", EditMask(EditMask::MASK_UNSIGNED_INT), "", 0, "-5", nullptr, "-5", 2},
        {"beyond the range", EditMask(EditMask::MASK_UNSIGNED_INT, 0, 100), "", 0, "-1500", nullptr, "150", 3},
        {"real without comma", EditMask(EditMask::MASK_SIGNED_REAL), "", 0, "-1,5", nullptr, "-15", 3},
        {"pattern refuses", EditMask(L"^a", true, false), "a", 0, "b", nullptr, "a", 0},
        {"pattern accepts", EditMask(L"^a", true, false), "", 0, "ab", nullptr, "ab", 2},
        {"checker refuses all",
         with(EditMask(L"abc", false, false), [&](EditMask& m) { m.SetTextChecker(&refuseAll); }), "", 0, "abc",
         nullptr, "", 0},
        {"checker keeps the last accepted",
         with(EditMask(L"abcde", false, false), [&](EditMask& m) { m.SetTextChecker(&upToThree); }), "", 0, "abcde",
         nullptr, "abc", 3},
        {"mapped keys", with(EditMask(L"az", false, false), [&](EditMask& m) { m.SetKeyMapper(aToX); }), "", 0, "abz",
         nullptr, "xz", 2},
        {"filter", with(EditMask(L"abcABC", false, false), [&](EditMask& m) { m.SetCharFilter(&upper); }), "", 0, "a-d",
         nullptr, "A-", 2},
    };
    ShowActive();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.trace);
        // Every row attaches a new control to the same field, so its start text and cursor are set
        // again below.
        MaskedEditControl edit(m_Page.get(), nullptr, kNameEditId, c.mask);
        QLineEdit* line = edit.GetQLineEdit();
        ASSERT_NE(line, nullptr);
        line->setText(QString::fromUtf8(c.initial));
        line->setCursorPosition(c.cursor);
        line->setFocus();
        // Each row fills in either the typed or the inserted text and leaves the other null.
        if (c.typed != nullptr)
            QTest::keyClicks(line, QString::fromUtf8(c.typed));
        if (c.inserted != nullptr)
            line->insert(QString::fromUtf8(c.inserted));
        EXPECT_EQ(line->text().toStdString(), c.text);
        EXPECT_EQ(line->cursorPosition(), c.cursorAfter);
    }
}

TEST_F(FieldsTest, NumbersAreReadInTheCLocale)
{
    // The user's locale writes decimals with a comma; the fields still take only a point.
    struct DefaultLocale
    {
        DefaultLocale() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
        // The destructor puts the C locale back even when a failed check leaves the test early;
        // otherwise later tests would run with German number rules.
        ~DefaultLocale() { QLocale::setDefault(QLocale::c()); }
    } german;
    ShowActive();
    // The control is made after the locale has changed, so its validator is built under the German
    // default.
    MaskedEditControl real(m_Page.get(), nullptr, kNameEditId, EditMask(EditMask::MASK_UNSIGNED_REAL));
    QLineEdit* line = real.GetQLineEdit();
    line->clear();
    line->setFocus();
    QTest::keyClicks(line, QStringLiteral("1,5"));
    // Only the comma is dropped; the digits on both sides of it stay and join to 15.
    EXPECT_EQ(line->text(), QStringLiteral("15"));
    line->clear();
    QTest::keyClicks(line, QStringLiteral("1.5"));
    EXPECT_EQ(line->text(), QStringLiteral("1.5"));
}

TEST_F(FieldsTest, IntegerValidatorBounds)
{
    MaskedEditControl edit(m_Page.get(), nullptr, kNameEditId, EditMask(EditMask::MASK_SIGNED_INT));
    const QValidator* validator = edit.GetQLineEdit()->validator();
    ASSERT_NE(validator, nullptr);
    // A lone minus and an empty text are unfinished, not wrong, as more typing can complete them.
    // One above the largest int is still intermediate, whereas eleven digits are invalid, and so
    // are group separators and letters.
    struct Case
    {
        const char* text;
        QValidator::State state;
    } cases[] = {
        {"-", QValidator::Intermediate},          {"", QValidator::Intermediate},
        {"-2147483648", QValidator::Acceptable},  {"2147483647", QValidator::Acceptable},
        {"2147483648", QValidator::Intermediate}, {"99999999999", QValidator::Invalid},
        {"1,000", QValidator::Invalid},           {"12a", QValidator::Invalid},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // validate takes text and position by reference and may change them, so both need
        // variables of their own.
        QString text = QString::fromUtf8(c.text);
        int position = text.length();
        EXPECT_EQ(validator->validate(text, position), c.state);
    }
}
