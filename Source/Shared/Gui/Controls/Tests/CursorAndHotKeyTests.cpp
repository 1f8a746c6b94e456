/*
 * Checks three things against live Qt widgets: the shapes GuiCursor gives, the guard that puts a
 * cursor over the whole application, and the field that turns key presses into a stored hot key.
 * Cursor tests go from a GuiCursor to the QCursor behind it, then to the page's widget or to Qt's
 * override stack. Hot-key tests send keys with QTest straight to the field and read back its text,
 * its focus and the key it holds. The wait cursor is the special case throughout, since it reaches
 * neither a widget nor the override stack.
 */
#include "FieldsTestForm.h"

#include "Gui/Controls/CursorHandle.h"
#include "Gui/Controls/GuiCursor.h"
#include "Gui/Controls/GuiDoubleSpinBoxQWidget.h"
#include "Gui/Controls/GuiSpinBoxQWidget.h"
#include "Gui/Controls/HotKeyFilterCallback.h"
#include "Gui/Controls/KelComboBoxQWidget.h"
#include "Gui/Controls/KelHotKeyLineEditQWidget.h"
#include "Gui/Controls/WaitCursor.h"
#include "Gui/Controls/WaitCursorImp.h"
#include "Gui/Drawing/GuiBitmap.h"
#include "Gui/Drawing/GuiBitmapDataArray.h"
#include "Gui/Drawing/HotKeyCode.h"
#include "Gui/Drawing/QtStringBridge.h"

#include <QDialog>
#include <QLineEdit>
#include <QPixmap>

using namespace FieldsTests;

namespace {

// The shape a cursor would put on a widget; -1 for none.
int ShapeForWidget(const GuiCursor& cursor)
{
    // Null is a normal answer here, and -1 can stand for it because no Qt::CursorShape has that
    // value.
    const QCursor* qtCursor = cursor.GetQCursorForWidget();
    return qtCursor != nullptr ? qtCursor->shape() : -1;
}

bool HasOverrideCursor()
{
    // Qt keeps override cursors on a stack and returns null when it is empty, so this is true
    // while at least one is in force.
    return QApplication::overrideCursor() != nullptr;
}

} // namespace

TEST_F(FieldsTest, CursorShapes)
{
    // Numbers that name no shape, here 99 and -1, must fall back to the arrow and not to a null
    // cursor.
    const struct
    {
        int shape;
        Qt::CursorShape qtShape;
    } cases[] = {
        {GuiCursor::WAIT, Qt::WaitCursor},
        {GuiCursor::CROSS, Qt::CrossCursor},
        {GuiCursor::WHATS_THIS, Qt::WhatsThisCursor},
        {GuiCursor::ARROW, Qt::ArrowCursor},
        {GuiCursor::SIZE_VERTICAL, Qt::SizeVerCursor},
        {GuiCursor::SIZE_HORIZONTAL, Qt::SizeHorCursor},
        {GuiCursor::SIZE_FDIAGONAL, Qt::SizeFDiagCursor},
        {GuiCursor::SIZE_BDIAGONAL, Qt::SizeBDiagCursor},
        {GuiCursor::OPEN_HAND, Qt::OpenHandCursor},
        {99, Qt::ArrowCursor},
        {-1, Qt::ArrowCursor},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.shape);
        GuiCursor cursor(c.shape);
        ASSERT_NE(cursor.GetQCursor(), nullptr);
        EXPECT_EQ(cursor.GetQCursor()->shape(), c.qtShape);
        // GetQCursor gives the wait shape like the others, but GetQCursorForWidget gives null for
        // it. CROSS yields Qt::CrossCursor from both, WAIT yields Qt::WaitCursor and then -1.
        EXPECT_EQ(ShapeForWidget(cursor), c.qtShape == Qt::WaitCursor ? -1 : c.qtShape);
    }

    // An empty handle falls back to the arrow, while a handle that holds a QCursor keeps that
    // cursor's shape.
    EXPECT_EQ(GuiCursor(CursorHandle()).GetQCursor()->shape(), Qt::ArrowCursor);
    EXPECT_EQ(GuiCursor(CursorHandle(QCursor(Qt::IBeamCursor))).GetQCursor()->shape(), Qt::IBeamCursor);

    // 256 colours at a width of 16 make a 16 x 16 picture, so pixel (8, 8) below lies well inside
    // it.
    const GuiColorArray red(16 * 16, GuiColor(255, 0, 0));
    GuiCursor drawn(GuiBitmap(red, 16), 3, 5);
    EXPECT_EQ(drawn.GetQCursor()->shape(), Qt::BitmapCursor);
    EXPECT_EQ(drawn.GetQCursor()->hotSpot(), QPoint(3, 5));
    EXPECT_EQ(drawn.GetQCursor()->pixmap().toImage().pixel(8, 8), QColor(Qt::red).rgb());
    // A width without any colours gives no picture, and the cursor falls back to the arrow.
    EXPECT_EQ(GuiCursor(GuiBitmap(GuiColorArray(), 16), 0, 0).GetQCursor()->shape(), Qt::ArrowCursor);
}

TEST_F(FieldsTest, EventWindowsSetEveryCursorButTheWaitCursor)
{
    QWidget* page = m_Page->GetWidget().Get();
    m_Page->SetCursor(GuiCursor(GuiCursor::CROSS));
    EXPECT_EQ(page->cursor().shape(), Qt::CrossCursor);
    // Both ways to ask for the wait cursor must leave the cross set above in place, as neither has
    // a cursor for widgets.
    m_Page->SetCursor(WaitCursor());
    m_Page->SetCursor(GuiCursor(GuiCursor::WAIT));
    EXPECT_EQ(page->cursor().shape(), Qt::CrossCursor);

    // GetCursor hands over a new object that the caller must delete.
    std::unique_ptr<GuiCursor> read(m_Page->GetCursor());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetQCursor()->shape(), Qt::CrossCursor);

    EventWindow bare;
    EXPECT_EQ(bare.GetCursor(), nullptr) << "no widget, no cursor";
    // Nothing can be read back from a window without a widget; the call only has to return.
    bare.SetCursor(GuiCursor(GuiCursor::CROSS));
}

TEST_F(FieldsTest, OverrideCursorOnlyWhileAnImpOfAnotherCursorLives)
{
    {
        WaitCursor wait;
        EXPECT_FALSE(HasOverrideCursor()) << "a wait cursor sets none";
        // An imp made from a wait cursor sets no override, so it must also have none to take back
        // when it ends.
        WaitCursorImp fromWait(wait);
        EXPECT_FALSE(fromWait.HasOverride());
        EXPECT_FALSE(HasOverrideCursor());
    }
    {
        // The block ends the outer imp before the last check. Imps must end in reverse order,
        // because Qt takes back only the topmost override: OpenHand goes first and Cross shows
        // again.
        GuiCursor cross(GuiCursor::CROSS);
        WaitCursorImp outer(cross);
        ASSERT_TRUE(HasOverrideCursor());
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
        {
            GuiCursor hand(GuiCursor::OPEN_HAND);
            WaitCursorImp inner(hand);
            EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::OpenHandCursor);
        }
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::CrossCursor) << "the inner one restored";
    }
    EXPECT_FALSE(HasOverrideCursor());
}

namespace {

struct RecordingHotKeyFilter : HotKeyFilterCallback
{
    Log log;
    bool accepts = false;
    bool AcceptsHotKey(intptr_t context, const HotKeyCode& key) override
    {
        // Questions are logged before the answer, so refused keys appear too, as context and key:
        // "7 B".
        log.push_back(std::to_string(context) + " " + ToQString(key.GetText(false)).toStdString());
        return accepts;
    }
};

} // namespace

TEST_F(FieldsTest, HotKeyFieldCapturesKeys)
{
    auto* field = Find<KelHotKeyLineEditQWidget>(kShortcutEditId);
    ASSERT_NE(field, nullptr) << "the form loader makes the framework's class";
    EXPECT_EQ(field->text(), "None");
    EXPECT_EQ(field->GetHotKey(), nullptr);

    ShowActive();
    field->setFocus();
    // The rows share one field and depend on their order. A key that is not captured leaves the
    // text of the row before: after Tab, Shift alone still shows "Tab".
    const struct
    {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* shown;
    } cases[] = {
        {"Tab is kept", Qt::Key_Tab, Qt::NoModifier, "Tab"},
        {"Shift alone changes nothing", Qt::Key_Shift, Qt::NoModifier, "Tab"},
        {"letter with Ctrl and Shift", Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+K"},
        {"Caps Lock is no key", Qt::Key_CapsLock, Qt::NoModifier, "Ctrl+Shift+K"},
        {"Return", Qt::Key_Return, Qt::NoModifier, "Return"},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, "Esc"},
        {"function key", Qt::Key_F5, Qt::AltModifier, "Alt+F5"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        QTest::keyClick(field, c.key, c.modifiers);
        EXPECT_EQ(field->text().toStdString(), c.shown);
        // Tab would normally move the focus on, so the focus is checked after every key.
        EXPECT_TRUE(field->hasFocus());
    }
    ASSERT_NE(field->GetHotKey(), nullptr);
    EXPECT_EQ(ToQString(field->GetHotKey()->GetText(false)), "Alt+F5");
}

TEST_F(FieldsTest, HotKeyFilterIsAskedOnlyWithAContext)
{
    auto* field = Find<KelHotKeyLineEditQWidget>(kShortcutEditId);
    ASSERT_NE(field, nullptr);
    RecordingHotKeyFilter filter;
    // Context 0 switches the question off even though a filter is set, so A is taken at once.
    field->SetHotKeyFilter(0, &filter);
    QTest::keyClick(field, Qt::Key_A);
    EXPECT_EQ(field->text(), "A");
    EXPECT_TRUE(filter.log.empty());

    field->SetHotKeyFilter(7, &filter);
    QTest::keyClick(field, Qt::Key_B);
    EXPECT_EQ(field->text(), "A") << "refused";
    filter.accepts = true;
    QTest::keyClick(field, Qt::Key_C);
    EXPECT_EQ(field->text(), "C");
    EXPECT_EQ(filter.log, (Log{"7 B", "7 C"}));

    // The program's key is shown without asking.
    filter.accepts = false;
    // The field is given the key it returned itself, C, and then an empty key, which shows as
    // "None". The log stays at the two entries made by typing.
    field->SetHotKey(*field->GetHotKey());
    HotKeyCode none;
    field->SetHotKey(none);
    EXPECT_EQ(field->text(), "None");
    EXPECT_EQ(filter.log.size(), 2u);
}

TEST_F(FieldsTest, HotKeyFieldKeepsEscapeFromItsDialog)
{
    QDialog dialog;
    auto* field = new KelHotKeyLineEditQWidget(&dialog);
    // A second field gives Shift+Tab somewhere to go; without it the focus check below would prove
    // nothing.
    auto* other = new QLineEdit(&dialog);
    other->move(0, 40);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    field->setFocus();
    // A QDialog closes on an Escape that reaches it, so a dialog still visible shows that the
    // field consumed the key.
    QTest::keyClick(field, Qt::Key_Escape);
    QTest::keyClick(field, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(field->text(), "Shift+Tab");
}

TEST_F(FieldsTest, FormLoaderMakesTheFrameworksClasses)
{
    EXPECT_NE(Find<KelComboBoxQWidget>(kChoiceBoxId), nullptr);
    EXPECT_NE(Find<KelComboBoxQWidget>(kEntryBoxId), nullptr);
    EXPECT_NE(Find<GuiSpinBoxQWidget>(kCountSpinId), nullptr);
    EXPECT_NE(Find<GuiDoubleSpinBoxQWidget>(kFactorSpinId), nullptr);
    EXPECT_NE(Find<KelHotKeyLineEditQWidget>(kShortcutEditId), nullptr);
}
