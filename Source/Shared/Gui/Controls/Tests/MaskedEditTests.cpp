/*
 * Tests how the mask text in a form property becomes a validator on a line edit, from parsing to
 * typing. The parser is checked alone through a recording masker, then through single controls
 * that read the property when they are made, and finally through the run that masks the fields a
 * dialog left unbound. A control that uses a property marks it as wrapped, and the run relies on
 * that mark to pass the field over and then removes the property. The remaining tests cover mask
 * changes, clamping and fields whose page is gone.
 */
#include "FieldsTestForm.h"

#include "Gui/Controls/EditControl.h"
#include "Gui/Controls/IQtEditControlResourceMasker.h"
#include "Gui/Controls/MaskedEditControl.h"
#include "Gui/Controls/MaskedResourceEditControlList.h"
#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/Windows/FormMasker.h"

#include <QDoubleValidator>
#include <QIntValidator>
#include <QLineEdit>
#include <climits>

using namespace FieldsTests;

namespace {

// Writes what the parser hands over: "kind 1 range 0..100", "kind - range -".
class RecordingMasker : public IQtEditControlResourceMasker
{
public:
    // Stays like this when the parser finds nothing usable, which tells "no call" from a call with
    // neither part.
    std::string m_Result = "not called";

    // Kind and range arrive independently, and a dash stands for the absent one. The bounds are
    // wider than int, as the case of five thousand million shows.
    void MaskControl(QObject*, const ControlId&, std::optional<int> kind,
                     std::optional<ResourceMaskRange> range) override
    {
        m_Result = "kind " + (kind ? std::to_string(*kind) : std::string("-")) + " range " +
                   (range ? std::to_string(range->m_Low) + ".." + std::to_string(range->m_High) : std::string("-"));
    }
};

// Tells a property that was removed or never set from one that holds an empty text.
std::string MaskProperty(QLineEdit* edit)
{
    const QVariant value = edit->property(kMaskProperty);
    return value.isValid() ? value.toString().toStdString() : "(none)";
}

// "int 0..100", "real -", "none": the field's validator as the masks make them.
std::string ValidatorOf(QLineEdit* edit)
{
    // qobject_cast answers null for a null validator, so a free field falls through both tests to
    // "none". Any other validator class reads as "custom".
    const QValidator* validator = edit->validator();
    if (auto* integer = qobject_cast<const QIntValidator*>(validator))
        return "int " + std::to_string(integer->bottom()) + ".." + std::to_string(integer->top());
    if (auto* real = qobject_cast<const QDoubleValidator*>(validator))
        return "real " + std::to_string(int(real->bottom())) + ".." + std::to_string(int(real->top()));
    return validator != nullptr ? "custom" : "none";
}

// The bounds of a QIntValidator that was given none, so it stands for an integer mask without a
// range.
const std::string kFullInt = "int " + std::to_string(INT_MIN) + ".." + std::to_string(INT_MAX);

} // namespace

TEST(ResourceMaskTest, PropertyTexts)
{
    // Words are found without regard to case and inside longer words: "floating integrals" gives 2
    // and 1, together kind 3. A range needs exactly two whole numbers, so "integral 5" and
    // "integral 1, 2, 3" keep only their kind. Numbers too large to hold drop the range in the
    // same way. A sign word alone, or a malformed pair such as "1,2x", applies nothing.
    struct Case
    {
        const char* property;
        bool applied;
        const char* result;
    } cases[] = {
        {"  Integral 0,100 ", true, "kind 1 range 0..100"},
        {"float -10, 10", true, "kind 2 range -10..10"},
        {"FLOAT SIGNED", true, "kind 2 range -"},
        {"integral unsigned", true, "kind 1 range -"},
        {"integral 5", true, "kind 1 range -"},
        {"5,10", true, "kind - range 5..10"},
        {"integral 1, 2, 3", true, "kind 1 range -"},
        {"float -1,1", true, "kind 2 range -1..1"},
        {"signed unsigned integral", true, "kind 1 range -"},
        {"floating integrals", true, "kind 3 range -"},
        {"integral 3,4 <wrapped>", true, "kind 1 range 3..4"},
        {"-5000000000,5000000000", true, "kind - range -5000000000..5000000000"},
        {"signed", false, "not called"},
        {"unsigned", false, "not called"},
        {"nonsense", false, "not called"},
        {"", false, "not called"},
        {",,,,,,,,,,", false, "not called"},
        {"integral 0,999999999999999999999999999999", true, "kind 1 range -"},
        {"1,2x", false, "not called"},
        {"+1,2", false, "not called"},
        {"- 1,2", false, "not called"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.property);
        // A new field and masker for each case, so no property or result carries over.
        QLineEdit edit;
        edit.setProperty(kMaskProperty, QString::fromUtf8(c.property));
        RecordingMasker masker;
        // The answer must agree with the record: true exactly where MaskControl was called.
        EXPECT_EQ(masker.ParseAndApplyMask(&edit, ReadMaskProperty(&edit)), c.applied);
        EXPECT_EQ(masker.m_Result, c.result);
    }
    QLineEdit unset;
    EXPECT_TRUE(ReadMaskProperty(&unset).IsEmpty());
    unset.setProperty(kMaskProperty, 42);
    EXPECT_EQ(ToQString(ReadMaskProperty(&unset)), QStringLiteral("42")) << "a property of any type is read as text";
}

TEST_F(FieldsTest, EditControlsApplyTheFormProperty)
{
    // What the control takes from the property depends on its own mask. A plain control or a
    // custom mask gives up the range, so "integral 0,50" leaves full int bounds, while a numeric
    // mask takes 0..50 as well. A range without a kind does not displace a custom mask.
    struct Case
    {
        const char* trace;
        int id;
        int kind;              // of the control's mask; -1: a plain edit control
        const char* validator; // what the field then holds
        int maskKind;          // the control's mask afterwards
        bool ranged;
    } cases[] = {
        {"plain control takes the kind only", kWrappedEditId, -1, nullptr, -1, false},
        {"custom keeps its mask", kRangeOnlyEditId, EditMask::MASK_CUSTOM, "custom", EditMask::MASK_CUSTOM, false},
        {"custom takes the kind, not the range", kKindAndRangeEditId, EditMask::MASK_CUSTOM, nullptr,
         EditMask::MASK_UNSIGNED_INT, false},
        {"numeric takes kind and range", kKindAndRangeEditId, EditMask::MASK_SIGNED_INT, "int 0..50",
         EditMask::MASK_UNSIGNED_INT, true},
        {"meaningless property", kMeaninglessEditId, EditMask::MASK_SIGNED_REAL, "real", EditMask::MASK_SIGNED_REAL,
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.trace);
        // Loads a new page for each case, because binding a control changes the property and the
        // validator of the field. The control of the previous case has already been destroyed with
        // its loop body.
        SetUp();
        QLineEdit* line = Find<QLineEdit>(c.id);
        // Read before the control is made, since its constructor is what marks the property.
        const std::string before = MaskProperty(line);
        std::unique_ptr<EditControl> edit;
        if (c.kind < 0)
            edit = std::make_unique<EditControl>(m_Page.get(), nullptr, c.id);
        else
        {
            const EditMask mask = c.kind == EditMask::MASK_CUSTOM ? EditMask(L"xyz", false, false) : EditMask(c.kind);
            auto masked = std::make_unique<MaskedEditControl>(m_Page.get(), nullptr, c.id, mask);
            // Checked here because the pointer it moves to is of the base class EditControl.
            EXPECT_EQ(masked->GetMask().GetKind(), c.maskKind);
            EXPECT_EQ(masked->GetMask().GetRange(nullptr, nullptr), c.ranged);
            edit = std::move(masked);
        }
        const std::string validator = ValidatorOf(line);
        // Null stands for the full int bounds. The other expectations are prefixes, so "real"
        // matches whatever the bounds are.
        if (c.validator == nullptr)
            EXPECT_EQ(validator, kFullInt);
        else
            EXPECT_EQ(validator.substr(0, strlen(c.validator)), c.validator);
        // A property without a usable mask is left unmarked. The mark itself does no harm to
        // parsing, as the "integral 3,4 <wrapped>" case above shows.
        const bool meaningful = c.id != kMeaninglessEditId;
        EXPECT_EQ(MaskProperty(line), meaningful ? before + " <wrapped>" : before);
    }
}

TEST_F(FieldsTest, DialogMaskerMasksWhatTheDialogDidNotWrap)
{
    // As a dialog's own initialisation would: one field bound by its code.
    EditControl wrapped(m_Page.get(), nullptr, kWrappedEditId);
    QLineEdit* extra = new QLineEdit(m_Page->GetWidget().Get());
    // Added after the form was loaded, which makes it the last masked field, at index 3.
    extra->setProperty(kMaskProperty, QStringLiteral("integral -5000000000,5000000000"));

    // The list owns the controls of the masked fields, so it has to live until the typing below is
    // done.
    std::unique_ptr<IFormMaskList> masked(MaskFormEditControls(m_Page.get()));
    auto* list = dynamic_cast<MaskedResourceEditControlList*>(masked.get());
    ASSERT_NE(list, nullptr);
    // Three of the form's fields and the extra one. The wrapped field already has a control and
    // "nonsense" yields no mask, so neither is counted.
    EXPECT_EQ(list->GetCount(), 4);
    struct Case
    {
        int id;
        std::string validator;
    } cases[] = {
        {kPercentEditId, "int 0..100"},     {kWrappedEditId, kFullInt},   {kRangeOnlyEditId, "int 0..50"},
        {kKindAndRangeEditId, "int 0..50"}, {kMeaninglessEditId, "none"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(ValidatorOf(Find<QLineEdit>(c.id)), c.validator);
        // The run removes the property even where it made no control, which is why a second run
        // has nothing to do.
        EXPECT_EQ(MaskProperty(Find<QLineEdit>(c.id)), "(none)");
    }
    EXPECT_EQ(ValidatorOf(extra), kFullInt) << "bounds beyond int are clamped, the mask signed";
    EXPECT_EQ(list->GetAt(3)->GetMask().GetKind(), EditMask::MASK_SIGNED_INT);
    EXPECT_EQ(list->GetAt(4), nullptr);

    ShowActive();
    QLineEdit* percent = Find<QLineEdit>(kPercentEditId);
    percent->setFocus();
    // The 7 is accepted and the x refused, so the text changes once and the page logs a single
    // line.
    QTest::keyClicks(percent, QStringLiteral("7x"));
    EXPECT_EQ(percent->text(), QStringLiteral("7"));
    EXPECT_EQ(m_Page->log, Log{"text"}) << "the dialog hears its masked fields";

    EXPECT_EQ(MaskFormEditControls(m_Page.get()), nullptr) << "a second run finds nothing left to mask";
    // With no masker installed the answer is null as well. This changes state beyond the page, so
    // it comes last.
    SetFormMasker(nullptr);
    EXPECT_EQ(MaskFormEditControls(m_Page.get()), nullptr);
}

TEST_F(FieldsTest, FormGoesBeforeItsMaskedFields)
{
    std::unique_ptr<IFormMaskList> masked(MaskFormEditControls(m_Page.get()));
    ASSERT_NE(masked, nullptr);
    auto* list = static_cast<MaskedResourceEditControlList*>(masked.get());
    // The list and its controls survive the page and must notice that their line edits are gone.
    m_Page.reset();
    EXPECT_EQ(list->GetAt(0)->GetQLineEdit(), nullptr);
    list->GetAt(0)->ClampNumericText();
    EXPECT_FALSE(list->GetAt(0)->SetMask(EditMask(EditMask::MASK_UNSIGNED_INT)));
}

TEST_F(FieldsTest, MaskChangesAndLengths)
{
    MaskedEditControl edit(m_Page.get(), nullptr, kNameEditId, EditMask(EditMask::MASK_UNSIGNED_INT, 1, 10));
    QLineEdit* line = edit.GetQLineEdit();
    const QValidator* installed = line->validator();
    // The bounds are put in order, so 10..1 equals 1..10 and the installed validator stays the
    // same object.
    EXPECT_FALSE(edit.SetMask(EditMask(EditMask::MASK_UNSIGNED_INT, 10, 1)));
    EXPECT_EQ(line->validator(), installed) << "an equal mask installs nothing";
    EXPECT_TRUE(edit.SetMask(EditMask(EditMask::MASK_SIGNED_REAL)));
    EXPECT_EQ(ValidatorOf(line).substr(0, 4), "real");
    // False does not mean that nothing happened: here the old validator is removed and no new one
    // takes its place.
    EXPECT_FALSE(edit.SetMask(EditMask()));
    EXPECT_EQ(line->validator(), nullptr) << "a mask of no kind leaves the field free";

    // A negative length is raised to 0, so -3 and 0 both end as 0, and 5 passes unchanged.
    for (int length : {-3, 0, 5})
    {
        edit.SetMaxLength(length);
        EXPECT_EQ(line->maxLength(), std::max(length, 0));
    }
}

TEST_F(FieldsTest, ClampingNumericText)
{
    RecordingEditCallback callback;
    MaskedEditControl edit(m_Page.get(), &callback, kNameEditId, EditMask(EditMask::MASK_SIGNED_REAL, 1, 10));
    // Numbers outside 1..10 move to the nearer bound, and infinity counts as above it. Text that
    // is no number, including an empty one and "nan", ends at the lower bound. "5.5" is in range
    // and keeps its text.
    struct Case
    {
        const char* text;
        const char* clamped;
    } cases[] = {
        {"0", "1"}, {"12", "10"}, {"abc", "1"}, {"5.5", "5.5"}, {"", "1"}, {"nan", "1"}, {"inf", "10"}, {"-3", "1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // setText bypasses the validator, which is how texts that could not be typed get into the
        // field.
        edit.GetQLineEdit()->setText(QString::fromUtf8(c.text));
        edit.ClampNumericText();
        EXPECT_EQ(edit.GetQLineEdit()->text().toStdString(), c.clamped);
    }
    EXPECT_TRUE(callback.log.empty());

    // This id belongs to a multi-line field, so there is no line edit to clamp and the call must
    // do nothing.
    MaskedEditControl free(m_Page.get(), nullptr, kNotesEditId, EditMask(EditMask::MASK_SIGNED_REAL, 1, 10));
    free.ClampNumericText();
    MaskedEditControl unranged(m_Page.get(), nullptr, kNameEditId, EditMask(EditMask::MASK_SIGNED_REAL));
    unranged.GetQLineEdit()->setText(QStringLiteral("99"));
    unranged.ClampNumericText();
    EXPECT_EQ(unranged.GetQLineEdit()->text(), QStringLiteral("99"));
}

TEST_F(FieldsTest, FileNameFieldDropsPathCharacters)
{
    ShowActive();
    std::unique_ptr<MaskedEditControl> edit(CreateFileNameEditControl(m_Page.get(), nullptr, kNameEditId));
    QLineEdit* line = edit->GetQLineEdit();
    // The form fills this field with "abcdef", which would otherwise remain in front of the typed
    // text.
    line->clear();
    line->setFocus();
    // Typed key by key, because validators act on input and not on setText. Each refused character
    // is skipped without stopping the rest, while the space and the dot are kept.
    QTest::keyClicks(line, QStringLiteral("a/b\\c:d*e?f\"g<h>i|j%k l.txt"));
    EXPECT_EQ(line->text(), QStringLiteral("abcdefghijk l.txt"));
}
