// The accessibility factory Run installs, and the progress dialog's bridge.
#include "Gui/Windows/AccessibilityProvider.h"
#include "Gui/Windows/CustomQAccessibleWidget.h"
#include "Gui/Windows/ProgressDialogCallback.h"
#include "Gui/Windows/ProgressDialogCallbackQObject.h"
#include "RecordingApplication.h"
#include "Utils/DebugSettings.h"

#include <QAccessible>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The name holds letters outside ASCII so that the conversion to QString is tested as well. The
// four numbers of the rectangle are edges, not a size: 10, 20, 110, 45 must arrive in Qt as a
// width of 100 and a height of 25.
class FixedProvider : public AccessibilityProvider
{
public:
    Kel::String GetAccessibleDescription() override { return L"a staff of five lines"; }
    Kel::String GetAccessibleName() override { return L"Score \u00e9t\u00e9"; }
    GuiRect GetAccessibleRect() override { return GuiRect(10, 20, 110, 45); }
};

// Runs the application up to OnInit, where the factory is in place, and runs the checks there.
void RunWithFactoryInstalled(std::function<void()> checks)
{
    RecordingApplication application(RecordingApplication::MakeInfo(false));
    // Checked before and after Run, so that the change to active can be traced to the query made
    // by the checks.
    EXPECT_FALSE(application.IsAccessibilityActive());
    application.SetOnInit([&] {
        checks();
        // Nothing calls Quit here; the false answer is what lets Run return after the checks. A
        // failed ASSERT inside the checks leaves only their own lambda, so this line is still
        // reached.
        return false;
    });
    application.Run();
    EXPECT_TRUE(application.IsAccessibilityActive()) << "a client asked";
}

} // namespace

TEST(Accessibility, AWidgetWithAProviderIsOneLeafDescribedByIt)
{
    RunWithFactoryInstalled([] {
        // Declared before the widget and therefore destroyed after it, because the widget's
        // property holds a bare pointer to the provider.
        FixedProvider provider;
        QWidget widget;
        // The property must be set before the query, since Qt keeps the interface it has once made
        // for an object. The pointer has to be stored as void*, the type the next test contrasts
        // with others.
        widget.setProperty(AccessibilityProvider::kPropertyName, QVariant::fromValue<void*>(&provider));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&widget);
        ASSERT_NE(dynamic_cast<CustomQAccessibleWidget*>(accessible), nullptr);
        EXPECT_EQ(accessible->rect(), QRect(10, 20, 100, 25));
        EXPECT_EQ(accessible->childCount(), 0);
        EXPECT_EQ(accessible->role(), QAccessible::Window);
        // Five kinds of text draw on just two strings of the provider: Name and Value give the
        // name, the next three the description. Accelerator stands for a kind the provider has
        // nothing for and gives the empty text.
        const struct
        {
            QAccessible::Text kind;
            QString text;
        } texts[] = {
            {QAccessible::Name, QString::fromUtf8("Score \xC3\xA9t\xC3\xA9")},
            {QAccessible::Value, QString::fromUtf8("Score \xC3\xA9t\xC3\xA9")},
            {QAccessible::Description, QStringLiteral("a staff of five lines")},
            {QAccessible::Help, QStringLiteral("a staff of five lines")},
            {QAccessible::UserText, QStringLiteral("a staff of five lines")},
            {QAccessible::Accelerator, QString()},
        };
        for (const auto& t : texts)
        {
            SCOPED_TRACE(t.kind);
            EXPECT_EQ(accessible->text(t.kind), t.text);
        }
        QAccessibleActionInterface* actions = accessible->actionInterface();
        ASSERT_NE(actions, nullptr);
        EXPECT_EQ(actions->localizedActionName(QAccessibleActionInterface::pressAction()),
                  QStringLiteral("ActionText"));
        // An arbitrary action name gets the same answer as the press action.
        EXPECT_EQ(actions->localizedActionDescription(QStringLiteral("any")), QStringLiteral("ActionText"));
    });
}

TEST(Accessibility, APropertyThatHoldsNoPointerLeavesQtsOwnInterface)
{
    RunWithFactoryInstalled([] {
        // The number and the text look like an address but must not be taken for one: using 0x1234
        // as a provider would crash. A null pointer has the right type and must still be refused.
        const struct
        {
            const char* name;
            QVariant value;
        } cases[] = {
            {"none", QVariant()},
            {"a number", QVariant(qulonglong(0x1234))},
            {"a text", QVariant(QStringLiteral("0x1234"))},
            {"a null pointer", QVariant::fromValue<void*>(nullptr)},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.name);
            QPushButton button(QStringLiteral("Play"));
            // For "none" the property is never set at all.
            if (c.value.isValid())
                button.setProperty(AccessibilityProvider::kPropertyName, c.value);
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&button);
            ASSERT_NE(accessible, nullptr);
            EXPECT_EQ(dynamic_cast<CustomQAccessibleWidget*>(accessible), nullptr);
            // The button's own caption shows that the interface of Qt is answering.
            EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Play"));
        }
    });
}

TEST(Accessibility, TheDiagnosticOptionMarksItActiveFromTheStart)
{
    // Set before the application is built, because the state is read without Run and without any
    // query.
    GetDebugSettings().SetOptionValue(L"DiagnoseAccessibility", true);
    RecordingApplication application(RecordingApplication::MakeInfo(false));
    EXPECT_TRUE(application.IsAccessibilityActive());
}

TEST(ProgressDialogCallbackQObject, CancelReachesTheListenerOnceWithTheDialogReset)
{
    RecordingApplication application(RecordingApplication::MakeInfo(false));
    struct Listener : ProgressDialogCallback
    {
        // A counter instead of a flag, so that a second notification for the same click would fail
        // the test.
        void OnCancelled() override { ++cancelled; }
        int cancelled = 0;
    } listener;
    QProgressDialog dialog(QStringLiteral("Working"), QStringLiteral("Cancel"), 0, 10);
    // A duration of 0 removes the wait before the dialog shows itself, which gives the final check
    // for a hidden dialog something to prove.
    dialog.setMinimumDuration(0);
    dialog.setValue(3);
    ProgressDialogCallbackQObject bridge(&listener, &dialog);
    // The same click also reaches this bridge, which must cope with having no listener. Both
    // bridges are declared after the dialog and so are destroyed before it.
    ProgressDialogCallbackQObject withoutListener(nullptr, &dialog);
    QPushButton* cancel = dialog.findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(listener.cancelled, 1);
    EXPECT_TRUE(dialog.wasCanceled());
    EXPECT_FALSE(dialog.isVisible());
}
