/*
 * Loads small test forms by resource name and checks what becomes of them: the widget classes
 * made, the texts, names and numbers kept, and the state left behind when a form is missing or
 * malformed. The later tests look up controls by number or name, with and without a cache, and
 * print an object tree. LoadTestForm gives a window holding the loaded form, and FindInForm picks
 * a widget out of it by object name. The application name, the registered classes and the hook are
 * set through free functions rather than on a window, and the name and the QFrame registration are
 * not undone here.
 */
#include "TestSupport/Gui/TestForm.h"

#include "Gui/Windows/FormWidgetClasses.h"
#include "Gui/Windows/FormWidgetFactory.h"
#include "Gui/Windows/GuiControlCache.h"
#include "Gui/Windows/KelQDialog.h"
#include "Gui/Windows/QtControlIds.h"
#include "Gui/Windows/QtObjectTree.h"
#include "Gui/Windows/QtWidgetUtilities.h"
#include "TestSupport/StandardErrorCapture.h"
#include "Utils/ResId.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>

using TestSupport::FindInForm;
using TestSupport::LoadTestForm;

namespace {

// Standard strings make gtest print readable text when a comparison fails.
std::string Utf8(const QString& text)
{
    return text.toStdString();
}

// A type of its own, so that a test can tell the hook's labels from the loader's. It has no
// Q_OBJECT and its Qt class name stays QLabel, which is why the tests use dynamic_cast on it.
class HookLabel : public QLabel
{
public:
    using QLabel::QLabel;
};

// A hook that writes down what the loader tells it and makes the labels itself.
class RecordingHook : public FormWidgetFactory
{
public:
    // Null means "not mine" and leaves the widget to the loader. The object name passed in is
    // ignored on purpose, because a test checks that the loader names the label afterwards.
    QWidget* CreateWidget(const QString& className, QWidget* parent, const QString&) override
    {
        return className == QLatin1String("QLabel") ? new HookLabel(parent) : nullptr;
    }
    void OnWidgetCreated(QWidget* widget, const QString& className) override
    {
        m_Events << "created " << Utf8(className) << " " << Utf8(widget->objectName()) << "; ";
    }
    void OnFormLoaded() override { m_Events << "loaded; "; }

    // Both notifications write to this one stream, so comparing its text checks their order as
    // well as their content.
    std::ostringstream m_Events;
};

// Stands in for QFrame once registered. Like HookLabel it can be recognised only by dynamic_cast.
class SubstituteFrame : public QFrame
{
public:
    using QFrame::QFrame;
};

} // namespace

TEST(FormLoader, OpensFormsByResourceNameAndLeavesTheWindowAloneWhenMissing)
{
    // A name gets ":/" in front unless it already starts with it. So "9941" and ":/9941" open the
    // same form, while "x:/9941" becomes ":/x:/9941", which names no resource.
    struct Case
    {
        const wchar_t* name;
        bool found;
    } cases[] = {
        {L"9941", true},
        {L":/9941", true},
        {L"x:/9941", false}, // ":/" elsewhere than at the start is prefixed again
        {L"99410", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << QString::fromWCharArray(c.name).toStdString());
        QWidget previous;
        // The window starts with a widget of its own, so a failed load can be seen to leave that
        // handle as it was.
        GuiWindow window{GuiWidgetHandle(&previous)};
        QWidget* top = LoadForm(&window, c.name, nullptr);
        EXPECT_EQ(top != nullptr, c.found);
        EXPECT_EQ(window.GetWidget().Get(), c.found ? top : &previous);
        // The loaded form is deleted by the test; for the missing names this is a null pointer and
        // does nothing.
        delete top;
    }
}

TEST(FormLoader, MakesTheFrameworkClassesAndKeepsTheFormsNamesAndValues)
{
    // Has to come before the load, since the texts are replaced while the form is being loaded.
    SetApplicationName(L"Quorvis Panel");
    auto window = LoadTestForm(L"9941");
    auto* dialog = qobject_cast<KelQDialog*>(window->GetWidget().Get());
    ASSERT_NE(dialog, nullptr) << "a form's QDialog is made as KelQDialog";
    EXPECT_EQ(dialog->objectName(), QStringLiteral("SettingsDialog"));
    // The widget was made by the form loader and no dialog object has been attached to it.
    EXPECT_EQ(dialog->GetDialog(), nullptr);

    // "%app" is replaced wherever a text holds it, and nothing else is written back.
    EXPECT_EQ(Utf8(dialog->windowTitle()), "Settings of Quorvis Panel");
    EXPECT_EQ(Utf8(FindInForm<QLabel>(*window, "appLabel")->text()), "Welcome to Quorvis Panel");
    EXPECT_EQ(Utf8(FindInForm<QGroupBox>(*window, "optionsGroup")->title()), "Options of Quorvis Panel");
    EXPECT_EQ(Utf8(FindInForm<QPushButton>(*window, "namedButton")->text()), "Push Quorvis Panel");
    // Guards the rule that only texts holding "%app" are written back. The spin box shows its
    // value with a prefix, and setting that text again would not parse as a number and would lose
    // the 2.5; likewise the combo box must keep its current entry.
    auto* spin = FindInForm<QDoubleSpinBox>(*window, "priceSpin");
    ASSERT_NE(spin, nullptr);
    EXPECT_DOUBLE_EQ(spin->value(), 2.5) << "a prefixed value survives: its text is no number";
    EXPECT_EQ(FindInForm<QComboBox>(*window, "choiceCombo")->currentIndex(), 0);

    QMenu menu;
    menu.setTitle(QStringLiteral("File"));
    // If the empty text read from a menu were written back, the title would be wiped out.
    ReplaceAppNameInTexts(&menu);
    EXPECT_EQ(Utf8(menu.title()), "File") << "a menu reads no text and so keeps its title";
}

TEST(FormLoader, RegisteredClassesReplaceQtsOwnAndKeepTheObjectName)
{
    // The maker receives nothing but the parent, so the object name, the minimum size and the
    // number checked below must all be applied by the loader after the call. The registration
    // stays in force for forms loaded later, which still get a proper QFrame.
    RegisterFormWidgetClass(QStringLiteral("QFrame"),
                            [](QWidget* parent) -> QWidget* { return new SubstituteFrame(parent); });
    auto window = LoadTestForm(L"9943");
    auto* frame = FindInForm<QFrame>(*window, "fixedFrame");
    ASSERT_NE(frame, nullptr);
    EXPECT_NE(dynamic_cast<SubstituteFrame*>(frame), nullptr);
    EXPECT_EQ(frame->minimumSize(), QSize(240, 120)) << "the form's properties still apply";
    EXPECT_EQ(GetKelId(frame), 1100);

    // Calls the registered maker directly with no parent, so the unique_ptr is the header's only
    // owner.
    const std::unique_ptr<QWidget> header(FindFormWidgetClass(QStringLiteral("QHeaderView"))(nullptr));
    ASSERT_NE(qobject_cast<QHeaderView*>(header.get()), nullptr);
    // QHeaderView cannot be constructed without an orientation, so the maker has to choose one,
    // and it chooses vertical.
    EXPECT_EQ(static_cast<QHeaderView*>(header.get())->orientation(), Qt::Vertical);
    EXPECT_NE(FindFormWidgetClass(QStringLiteral("QTabBar")), nullptr);
    EXPECT_EQ(FindFormWidgetClass(QStringLiteral("qdialog")), nullptr) << "class names are case-sensitive";
}

TEST(FormLoader, TheHookServesOneFormWhileItLives)
{
    // The test holds the hook's only lasting reference; the last step depends on the loader not
    // keeping it alive.
    auto hook = std::make_shared<RecordingHook>();
    SetFormWidgetFactory(hook);
    GuiWindow missing;
    EXPECT_EQ(LoadForm(&missing, L"999", nullptr), nullptr);
    EXPECT_EQ(GetFormWidgetFactory(), hook) << "a missing form leaves the hook for the next";

    auto window = LoadTestForm(L"9943");
    // The page is reported before the frame inside it, and "loaded" comes once at the end.
    EXPECT_EQ(hook->m_Events.str(), "created QWidget SizedPage; created QFrame fixedFrame; loaded; ");
    EXPECT_EQ(GetFormWidgetFactory(), nullptr);

    hook->m_Events.str("");
    auto again = LoadTestForm(L"9943");
    EXPECT_EQ(hook->m_Events.str(), "") << "forgotten after one form";

    // The hook was dropped after the earlier form, so it must be set again for each form it is to
    // serve.
    SetFormWidgetFactory(hook);
    auto dialog = LoadTestForm(L"9941");
    auto* label = FindInForm<QLabel>(*dialog, "appLabel");
    EXPECT_NE(dynamic_cast<HookLabel*>(label), nullptr) << "named by the loader";
    EXPECT_EQ(hook->m_Events.str().find("created QLabel"), std::string::npos) << "its own widgets are not reported";

    SetFormWidgetFactory(hook);
    // Drops the last owner, after which the getter answers null rather than a dangling pointer.
    hook.reset();
    EXPECT_EQ(GetFormWidgetFactory(), nullptr) << "a hook whose owner let it go takes no part";
}

TEST(FormLoader, MalformedFormGivesNoWidgetAndSaysWhy)
{
    QWidget previous;
    GuiWindow window{GuiWidgetHandle(&previous)};
    // Must exist before the load, because the message is written to standard error during that
    // call.
    TestSupport::StandardErrorCapture capture;
    EXPECT_EQ(LoadForm(&window, L"9942", nullptr), nullptr);
    const std::string error = capture.Text();
    EXPECT_NE(error.find("Form :/9942 could not be loaded"), std::string::npos) << error;
    // Unlike a missing form, which leaves the window's old widget in place, a malformed one sets
    // the handle to null. Asking such a window for a control's text then gives an empty string.
    EXPECT_EQ(window.GetWidget().Get(), nullptr);
    EXPECT_EQ(window.GetControlText(1001), Kel::String());

    // Starting from -1 proves that the zeros are written by the call and were not there before.
    int width = -1;
    int height = -1;
    GetFormSizeHint(L"9942", &width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
}

// LoadForm accepts ":/9943" as it stands, but the size hint puts ":/" in front regardless, giving
// ":/:/9943", which is not found and yields 0 by 0.
TEST(FormLoader, SizeHintOfAFormWithoutKeepingIt)
{
    struct Case
    {
        const wchar_t* name;
        int width;
        int height;
    } cases[] = {
        {L"9943", 240, 120},
        {L":/9943", 0, 0}, // always prefixed
        {L"999", 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(QString::fromWCharArray(c.name).toStdString());
        int width = -1;
        int height = -1;
        GetFormSizeHint(c.name, &width, &height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
    // Holds only if no other top-level widget is alive at this point, so every form or window a
    // test makes must be gone by its end.
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty()) << "the form is deleted again";
}

TEST(ControlIds, FindsControlsByNumberOrNameInTheFormOnly)
{
    auto window = LoadTestForm(L"9941");
    QWidget* root = window->GetWidget().Get();
    // Two controls carry 1007, and the one met first going depth first is returned. The search
    // does not enter nested windows, so 1010 is not found from the root although a control inside
    // the form has it.
    struct Case
    {
        const char* trace;
        ControlId id;
        const char* found; // object name, or null
    } cases[] = {
        {"number", 1001, "appLabel"},
        {"duplicate number: the first depth first", 1007, "firstChoice"},
        {"inside a nested window", 1010, nullptr},
        {"name", L"namedButton", "namedButton"},
        {"a text id is found by name", L"textIdField", "textIdField"},
        {"negative numbers match nothing", -1, nullptr},
        {"unknown number", 4242, nullptr},
        {"the root is no candidate", L"SettingsDialog", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.trace);
        QObject* found = FindControl(root, c.id, nullptr);
        // Both sides use "(none)" for null, so a mismatch prints names instead of pointers.
        EXPECT_EQ(found ? Utf8(found->objectName()) : std::string("(none)"), c.found ? c.found : "(none)");
    }
    EXPECT_EQ(FindControl(nullptr, 1001, nullptr), nullptr);

    QObject* nestedDialog = root->findChild<QObject*>(QStringLiteral("nestedDialog"));
    QObject* nestedLabel = root->findChild<QObject*>(QStringLiteral("nestedLabel"));
    QObject* firstChoice = root->findChild<QObject*>(QStringLiteral("firstChoice"));
    // The check climbs from the object to the nearest window and compares that with the first
    // argument. From nestedLabel it stops at nestedDialog and so never reaches root, while a
    // window counts as inside itself. An ordinary widget such as firstChoice contains nothing in
    // this sense.
    EXPECT_TRUE(IsInsideWindow(root, firstChoice));
    EXPECT_TRUE(IsInsideWindow(root, root));
    EXPECT_FALSE(IsInsideWindow(root, nestedLabel)) << "the nested window is met first";
    EXPECT_TRUE(IsInsideWindow(nestedDialog, nestedLabel));
    EXPECT_FALSE(IsInsideWindow(firstChoice, root));
    EXPECT_FALSE(IsInsideWindow(nullptr, root));

    // A number takes precedence: appLabel has an object name too, yet its id is 1001. Controls
    // without a number are identified by their object name.
    struct IdCase
    {
        const char* object;
        ControlId id;
    } ids[] = {
        {"appLabel", 1001},
        {"textIdField", L"textIdField"},
        {"namedButton", L"namedButton"},
    };
    for (const IdCase& c : ids)
    {
        SCOPED_TRACE(c.object);
        EXPECT_EQ(GetControlResId(root->findChild<QObject*>(QString::fromLatin1(c.object))), c.id);
    }
    // An id written as text does not count as a number, so the result is the same -1 that stands
    // for no number.
    EXPECT_EQ(GetKelId(FindInForm<QLineEdit>(*window, "textIdField")), -1);
    EXPECT_EQ(GetControlResId(nullptr), ControlId(-1));
}

TEST(ControlIds, TheCacheAnswersForNumbersUntilItsWidgetGoes)
{
    auto window = LoadTestForm(L"9941");
    QWidget* root = window->GetWidget().Get();
    GuiControlCache cache;
    auto* label = FindInForm<QLabel>(*window, "appLabel");

    EXPECT_EQ(FindControl(root, 1001, &cache), label);
    // No widget carries 1001 any more, so a fresh search would find nothing; only the cache can
    // still give the label.
    label->setProperty(kKelIdProperty, 2000);
    EXPECT_EQ(FindControl(root, 1001, &cache), label) << "found again without a search";

    // The cache must notice that its widget is gone and not return the dead pointer. The number is
    // then searched for again and leads to the new label.
    delete label;
    auto* successor = new QLabel(root);
    successor->setProperty(kKelIdProperty, 1001);
    EXPECT_EQ(FindControl(root, 1001, &cache), successor) << "a deleted entry is searched for again";

    auto* button = FindInForm<QPushButton>(*window, "namedButton");
    int id = -1;
    EXPECT_EQ(FindControl(root, L"namedButton", &cache), button);
    EXPECT_FALSE(cache.FindIdOf(button, id)) << "names never fill the cache";
    // Had the name been cached, the button would still be found under its old name.
    button->setObjectName(QStringLiteral("renamed"));
    EXPECT_EQ(FindControl(root, L"namedButton", &cache), nullptr) << "nor answer from it";
}

TEST(ControlIds, MarkingControls)
{
    QWidget root;
    auto* child = new QLabel(&root);
    child->setProperty(kKelIdProperty, 5);
    GuiControlCache cache;
    // Looking the number up first puts 5 into the cache, so there is an entry for the renumbering
    // to remove.
    ASSERT_EQ(FindControl(&root, 5, &cache), child);

    SetControlId(child, 6, &cache);
    EXPECT_EQ(GetKelId(child), 6);
    EXPECT_EQ(cache.Find(5), nullptr) << "the entry under the old number goes";
    EXPECT_EQ(cache.Find(6), child);

    // A negative number leaves the mark at 6. A name goes into the object name and does not touch
    // the number, so one control can carry both.
    SetControlId(child, -3, &cache);
    EXPECT_EQ(GetKelId(child), 6) << "negative numbers mark nothing";
    SetControlId(child, L"caption", &cache);
    EXPECT_EQ(Utf8(child->objectName()), "caption");
    EXPECT_EQ(GetKelId(child), 6);
    // A null control is accepted and ignored; the test only needs the call to return.
    SetControlId(nullptr, 7, &cache);
}

TEST(ControlIds, EqualityOfNumbersAndNames)
{
    EXPECT_EQ(ControlId(3), ControlId(3));
    EXPECT_NE(ControlId(3), ControlId(4));
    EXPECT_EQ(ControlId(L"ok"), ControlId(Kel::String(L"ok")));
    EXPECT_NE(ControlId(L"ok"), ControlId(L"OK"));
    EXPECT_NE(ControlId(-1), ControlId(L"")) << "a name never equals a number";
    // Assignment has to replace the name that the target already held.
    ControlId copy(L"x");
    copy = ControlId(L"y");
    EXPECT_EQ(copy.GetName(), Kel::String(L"y"));
    EXPECT_TRUE(copy.IsNamed());
}

TEST(ObjectTree, DumpsOneLinePerObject)
{
    QWidget root;
    root.setObjectName(QStringLiteral("root"));
    root.setGeometry(0, 0, 100, 50);
    auto* label = new QLabel(QStringLiteral("Hi"), &root);
    label->setObjectName(QStringLiteral("caption"));
    label->setGeometry(5, 6, 30, 10);
    // The "[hidden]" mark therefore follows the widget's own hidden flag and not whether it can be
    // seen on screen.
    label->show(); // not hidden itself, though its window is not shown
    (new QObject(label))->setObjectName(QStringLiteral("helper"));

    // Each level of depth adds two dashes, and the root has none, so its line starts with the
    // blank. A widget's text follows its name directly before the position, as in "Hi(5,6)". A
    // plain QObject has no geometry, so its line ends after the name.
    EXPECT_EQ(std::string(DumpObjectTree(&root).c_str()), " QWidget root (0,0) [100 x 50] [hidden]\n"
                                                          "-- QLabel caption Hi(5,6) [30 x 10]\n"
                                                          "---- QObject helper\n");
    EXPECT_EQ(std::string(DumpObjectTree(nullptr).c_str()), "");
}
