/*
 * Wraps one Qt widget, and the child controls found in it by id, behind calls free of Qt types.
 * The methods ask m_Imp for the widget or control anew at each call; those that use it directly do
 * nothing, or answer 0, false or an empty value, when there is none, so a window without a widget
 * is a valid state. Values, texts and named properties go through QtControlPropertyAccess instead,
 * which is handed the null as well. The helpers at the top translate attribute keys and convert
 * between dialog units and pixels.
 */
#include "Gui/Windows/GuiWindow.h"

#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/Windows/GuiWindowImp.h"
#include "Gui/Windows/GuiWindowPositioner.h"
#include "Gui/Windows/QtControlIds.h"
#include "Gui/Windows/QtControlPropertyAccess.h"
#include "Gui/Windows/QtWidgetUtilities.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QScrollBar>
#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Framework attribute keys and the Qt attribute each stands for; an inverted row
// stores and reads the negation.
struct AttributeRow
{
    int key;
    Qt::WidgetAttribute attribute;
    bool inverted;
};
// For key 0, SetAttribute with true clears WA_OpaquePaintEvent, and GetAttribute answers true
// while that Qt attribute is clear.
const AttributeRow kAttributes[] = {
    {0, Qt::WA_OpaquePaintEvent, true},
};

// Null for a key without a row, which GetAttribute answers with false and SetAttribute ignores.
const AttributeRow* FindAttribute(int key)
{
    for (const AttributeRow& row : kAttributes)
        if (row.key == key)
            return &row;
    return nullptr;
}

// One dialog unit is 2 pixels wide and 1.5 high.
float HorizontalUnitsToPixels(float units)
{
    return units * 2.0f;
}
float VerticalUnitsToPixels(float units)
{
    return units * 1.5f;
}
float HorizontalPixelsToUnits(float pixels)
{
    return pixels * 0.5f;
}
float VerticalPixelsToUnits(float pixels)
{
    return pixels / 1.5f;
}

// Half away from zero, within int.
int RoundToInt(float value)
{
    // Written as a negated comparison so that NaN, which compares false with everything, ends here
    // and never reaches lround.
    if (!(value > static_cast<float>(INT_MIN)))
        return INT_MIN;
    // INT_MAX turns into 2147483648 as a float, one more than int holds, so a value equal to it
    // must be clamped too. The next smaller float, 2147483520, fits.
    if (!(value < static_cast<float>(INT_MAX)))
        return INT_MAX;
    return static_cast<int>(std::lround(value));
}

int ClampToInt(int64_t value)
{
    // The template arguments are spelled out because the limits are int and the value is int64_t,
    // which std::min and std::max would not deduce to one type.
    return static_cast<int>(std::max<int64_t>(INT_MIN, std::min<int64_t>(INT_MAX, value)));
}

// Converts each edge and size on its own and builds the rectangle from them again.
GuiRect ScaleRect(const GuiRect& rect, float (*horizontal)(float), float (*vertical)(float))
{
    // From dialog units to pixels, (10,20)-(110,220) has width 100 and height 200 and becomes
    // (20,30)-(220,330). Since sizes are rounded apart from positions, a height of 1 becomes 2
    // wherever it starts: top 1 and bottom 2 give top 2 and bottom 4, not the 3 that converting
    // the bottom edge would give.
    const int left = RoundToInt(horizontal(static_cast<float>(rect.m_Left)));
    const int top = RoundToInt(vertical(static_cast<float>(rect.m_Top)));
    const int width = RoundToInt(horizontal(static_cast<float>(int64_t(rect.m_Right) - rect.m_Left)));
    const int height = RoundToInt(vertical(static_cast<float>(int64_t(rect.m_Bottom) - rect.m_Top)));
    return GuiRect(left, top, ClampToInt(int64_t(left) + width), ClampToInt(int64_t(top) + height));
}

} // namespace

GuiWindow::GuiWindow() : m_Imp(new GuiWindowImp()), m_Positioner(new GuiWindowPositioner(this))
{
}

GuiWindow::GuiWindow(const GuiWidgetHandle& widget) : GuiWindow()
{
    // Runs after the delegated constructor, so m_Imp already exists.
    m_Imp.Get()->SetWidget(widget.Get());
}

// The parent argument is not used: the window wraps the given widget, and the id is written onto
// that widget.
GuiWindow::GuiWindow(GuiWindow*, const GuiWidgetHandle& widget, const ControlId& id) : GuiWindow(widget)
{
    SetControlId(widget.Get(), id, nullptr);
}

GuiWindow::GuiWindow(const GuiWidgetHandle& parentWidget, const ControlId& id) : GuiWindow()
{
    // When no widget with the id is found, the cast yields null and the window starts without a
    // widget; HasControl on the parent can tell beforehand.
    m_Imp.Get()->SetWidget(qobject_cast<QWidget*>(FindControl(parentWidget.Get(), id, nullptr)));
}

GuiWindow::GuiWindow(GuiWindow* parent, const ControlId& id) :
    GuiWindow(parent != nullptr ? parent->GetWidget() : GuiWidgetHandle(), id)
{
}

GuiWindow::~GuiWindow() = default;

void GuiWindow::SetWidget(const GuiWidgetHandle& widget)
{
    m_Imp.Get()->SetWidget(widget.Get());
}

int GuiWindow::GetFrameHeight()
{
    // For a top-level widget this includes title bar and borders, which GetHeight leaves out.
    QWidget* widget = m_Imp.Get()->GetWidget();
    return widget ? widget->frameGeometry().height() : 0;
}

int GuiWindow::GetFrameWidth()
{
    QWidget* widget = m_Imp.Get()->GetWidget();
    return widget ? widget->frameGeometry().width() : 0;
}

int GuiWindow::GetHeight()
{
    QWidget* widget = m_Imp.Get()->GetWidget();
    return widget ? widget->height() : 0;
}

int GuiWindow::GetWidth()
{
    QWidget* widget = m_Imp.Get()->GetWidget();
    return widget ? widget->width() : 0;
}

GuiRect GuiWindow::GetClientRect()
{
    QWidget* widget = m_Imp.Get()->GetWidget();
    // Relative to the widget itself, hence the corner at (0, 0) wherever the widget stands.
    return widget ? GuiRect(0, 0, widget->width(), widget->height()) : GuiRect();
}

int GuiWindow::GetVerticalScrollBarWidth()
{
    auto* area = qobject_cast<QAbstractScrollArea*>(m_Imp.Get()->GetWidget());
    // isVisible is also false while a parent is hidden, so an area not yet on screen answers 0.
    if (area == nullptr || !area->verticalScrollBar()->isVisible())
        return 0;
    return area->verticalScrollBar()->width();
}

int GuiWindow::GetHorizontalScrollBarHeight()
{
    auto* area = qobject_cast<QAbstractScrollArea*>(m_Imp.Get()->GetWidget());
    // Unlike the vertical bar's width, this height is given even while the bar is hidden.
    return area ? area->horizontalScrollBar()->height() : 0;
}

GuiWidgetHandle GuiWindow::GetControlWidget(const ControlId& id)
{
    return GuiWidgetHandle(m_Imp.Get()->FindControlWidget(id));
}

bool GuiWindow::HasControl(const ControlId& id)
{
    return m_Imp.Get()->FindControlWidget(id) != nullptr;
}

void GuiWindow::ShowControl(const ControlId& id, bool show)
{
    QWidget* control = m_Imp.Get()->FindControlWidget(id);
    if (control == nullptr)
        return;
    // A QDialogButtonBox lays out and shows its own buttons, so hiding one means taking it out of
    // the box; controls elsewhere are simply shown or hidden.
    auto* box = qobject_cast<QDialogButtonBox*>(control->parent());
    auto* button = qobject_cast<QAbstractButton*>(control);
    if (box == nullptr)
    {
        control->setVisible(show);
        return;
    }
    // A request to show a control inside a box changes nothing. Once taken out, a button is no
    // longer in buttons(), so hiding it a second time ends here too.
    if (show || button == nullptr || !box->buttons().contains(button))
        return;
    // Qt's removeButton leaves the button parentless: a top-level widget nobody deletes,
    // which a later show would open as a window. It stays a hidden child of the box.
    box->removeButton(button);
    button->setParent(box);
    // Hidden explicitly: a child only hidden by its new parent would come back when
    // the dialog is shown.
    button->hide();
}

void GuiWindow::EnableControl(const ControlId& id, bool enable)
{
    if (QWidget* control = m_Imp.Get()->FindControlWidget(id))
        control->setEnabled(enable);
}

bool GuiWindow::IsControlEnabled(const ControlId& id)
{
    QWidget* control = m_Imp.Get()->FindControlWidget(id);
    // Qt sets this attribute on the children of a disabled parent as well, so a control in a
    // disabled dialog counts as disabled.
    return control != nullptr && !control->testAttribute(Qt::WA_Disabled);
}

bool GuiWindow::IsControlVisible(const ControlId& id)
{
    QWidget* control = m_Imp.Get()->FindControlWidget(id);
    // True only when the parents are shown too: a control on a dialog that has not been opened yet
    // answers false, even if nobody hid it.
    return control != nullptr && control->testAttribute(Qt::WA_WState_Visible);
}

void GuiWindow::SetFocusToControl(const ControlId& id)
{
    if (QWidget* control = m_Imp.Get()->FindControlWidget(id))
        control->setFocus(Qt::OtherFocusReason);
}

bool GuiWindow::GetFocusedControl(ControlId& id)
{
    QWidget* focus = QApplication::focusWidget();
    int number = -1;
    // The focus widget is that of the whole application, so the id lookup also decides whether it
    // is one of this window's controls. On false the caller's id stays untouched.
    if (m_Imp.Get()->GetWidget() == nullptr || focus == nullptr ||
        !m_Imp.Get()->GetControlCache().FindIdOf(focus, number))
        return false;
    id = ControlId(number);
    return true;
}

bool GuiWindow::ControlHasFocus(const ControlId& id)
{
    QWidget* control = m_Imp.Get()->FindControlWidget(id);
    return control != nullptr && control->hasFocus();
}

int GuiWindow::GetControlValue(const ControlId& id)
{
    return QtControlPropertyAccess::GetValue(m_Imp.Get()->FindControlWidget(id));
}

void GuiWindow::SetControlValue(const ControlId& id, int value)
{
    QtControlPropertyAccess::SetValue(m_Imp.Get()->FindControlWidget(id), value);
}

Kel::String GuiWindow::GetControlText(const ControlId& id)
{
    return QtControlPropertyAccess::GetText(m_Imp.Get()->FindControlWidget(id));
}

void GuiWindow::SetControlText(const ControlId& id, const Kel::String& text)
{
    QtControlPropertyAccess::SetText(m_Imp.Get()->FindControlWidget(id), text);
}

bool GuiWindow::IsControlChecked(const ControlId& id)
{
    auto* button = qobject_cast<QAbstractButton*>(m_Imp.Get()->FindControlWidget(id));
    // The state of a tri-state box set to partly checked counts as checked here as well;
    // IsControlIndeterminate tells the two apart.
    return button != nullptr && button->isCheckable() && button->isChecked();
}

bool GuiWindow::IsControlIndeterminate(const ControlId& id)
{
    auto* check = qobject_cast<QCheckBox*>(m_Imp.Get()->FindControlWidget(id));
    return check != nullptr && check->checkState() == Qt::PartiallyChecked;
}

void GuiWindow::SetControlCheck(const ControlId& id, bool checked, bool indeterminate)
{
    QWidget* control = m_Imp.Get()->FindControlWidget(id);
    // Here the checked argument is ignored, and a control that is not a check box keeps its state.
    // Setting the partial state also makes the box tri-state in Qt, so the user can reach that
    // state by clicking.
    if (indeterminate)
    {
        if (auto* check = qobject_cast<QCheckBox*>(control))
            check->setCheckState(Qt::PartiallyChecked);
        return;
    }
    auto* button = qobject_cast<QAbstractButton*>(control);
    if (button != nullptr && button->isCheckable())
        button->setChecked(checked);
}

void GuiWindow::SetControlAccessibleName(const ControlId& id, const Kel::String& name)
{
    if (QWidget* control = m_Imp.Get()->FindControlWidget(id))
        control->setAccessibleName(ToQString(name));
}

Kel::String GuiWindow::GetControlProperty(const ControlId& id, const Kel::String& name)
{
    QVariant value;
    // The temporary UTF-8 bytes live until the end of the full expression, so the pointer is valid
    // for this call only and must not be kept. A property that cannot be read gives an empty
    // string, the same as one whose value has no text form.
    if (!QtControlPropertyAccess::ReadProperty(m_Imp.Get()->FindControlWidget(id), ToQString(name).toUtf8().constData(),
                                               value))
        return Kel::String();
    return FromQString(value.toString());
}

GuiWindow* GuiWindow::GetParentWindow()
{
    // No parent is kept here, not even the one passed to a constructor; GetParentWidget asks Qt
    // for the widget's parent instead.
    return nullptr;
}

GuiWidgetHandle GuiWindow::GetParentWidget()
{
    QWidget* widget = m_Imp.Get()->GetWidget();
    return GuiWidgetHandle(widget ? widget->parentWidget() : nullptr);
}

bool GuiWindow::IsEnabled()
{
    QWidget* widget = m_Imp.Get()->GetWidget();
    return widget != nullptr && !widget->testAttribute(Qt::WA_Disabled);
}

void GuiWindow::Enable(bool enable)
{
    if (QWidget* widget = m_Imp.Get()->GetWidget())
        widget->setEnabled(enable);
}

bool GuiWindow::IsActiveWindow()
{
    QWidget* widget = m_Imp.Get()->GetWidget();
    return widget != nullptr && widget->isActiveWindow();
}

void GuiWindow::Raise()
{
    if (QWidget* widget = m_Imp.Get()->GetWidget())
        widget->raise();
}

bool GuiWindow::IsVisible()
{
    QWidget* widget = m_Imp.Get()->GetWidget();
    // Like IsControlVisible, false while a parent is hidden, even after Show was called on this
    // window.
    return widget != nullptr && widget->testAttribute(Qt::WA_WState_Visible);
}

void GuiWindow::Show()
{
    if (QWidget* widget = m_Imp.Get()->GetWidget())
        widget->show();
}

void GuiWindow::Hide()
{
    if (QWidget* widget = m_Imp.Get()->GetWidget())
        widget->hide();
}

Kel::String GuiWindow::GetText()
{
    return QtControlPropertyAccess::GetText(m_Imp.Get()->GetWidget());
}

void GuiWindow::SetText(const Kel::String& text)
{
    QtControlPropertyAccess::SetText(m_Imp.Get()->GetWidget(), text);
}

void GuiWindow::SetFocus()
{
    if (QWidget* widget = m_Imp.Get()->GetWidget())
        widget->setFocus(Qt::OtherFocusReason);
}

bool GuiWindow::HasFocus()
{
    QWidget* widget = m_Imp.Get()->GetWidget();
    return widget != nullptr && widget->hasFocus();
}

void GuiWindow::SetOpacity(uint8_t opacity)
{
    // The double divisor keeps the fraction: 255 gives 1.0 and 128 about 0.5, where an integer
    // division would turn everything below 255 into 0.
    if (QWidget* widget = m_Imp.Get()->GetWidget())
        widget->setWindowOpacity(opacity / 255.0);
}

bool GuiWindow::GetAttribute(int key)
{
    QWidget* widget = m_Imp.Get()->GetWidget();
    const AttributeRow* row = FindAttribute(key);
    if (widget == nullptr || row == nullptr)
        return false;
    // Comparing with the row's flag negates the answer for an inverted row and leaves it alone
    // otherwise; SetAttribute does the same on the way in, so a value set is read back unchanged.
    return widget->testAttribute(row->attribute) != row->inverted;
}

void GuiWindow::SetAttribute(int key, bool value)
{
    QWidget* widget = m_Imp.Get()->GetWidget();
    const AttributeRow* row = FindAttribute(key);
    if (widget != nullptr && row != nullptr)
        widget->setAttribute(row->attribute, value != row->inverted);
}

void GuiWindow::Activate()
{
    QWidget* widget = m_Imp.Get()->GetWidget();
    if (widget == nullptr)
        return;
    // Minimizing and activating concern the top-level window, which may be an ancestor of this
    // widget. Only the minimized flag is cleared, so a maximized window comes back maximized.
    QWidget* window = widget->window();
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->activateWindow();
}

bool GuiWindow::GetBoolProperty(const Kel::String& name)
{
    QVariant value;
    // The value is looked at only after a successful read, so an unreadable property answers
    // false.
    return QtControlPropertyAccess::ReadProperty(m_Imp.Get()->GetWidget(), ToQString(name).toUtf8().constData(),
                                                 value) &&
           value.toBool();
}

Kel::String GuiWindow::GetProperty(const Kel::String& name)
{
    QVariant value;
    if (!QtControlPropertyAccess::ReadProperty(m_Imp.Get()->GetWidget(), ToQString(name).toUtf8().constData(), value))
        return Kel::String();
    return FromQString(value.toString());
}

GuiRect GuiWindow::DialogUnitsToPixels(const GuiRect& rect)
{
    // The factors do not depend on the widget; the check only makes a window without one answer
    // zeros.
    if (m_Imp.Get()->GetWidget() == nullptr)
        return GuiRect();
    return ScaleRect(rect, HorizontalUnitsToPixels, VerticalUnitsToPixels);
}

GuiRect GuiWindow::PixelsToDialogUnits(const GuiRect& rect)
{
    if (m_Imp.Get()->GetWidget() == nullptr)
        return GuiRect();
    // Undoes DialogUnitsToPixels only up to rounding: a height of 3 units becomes 5 pixels (4.5
    // rounded up) and returns as 3, but a height of 2 pixels comes back as 1 unit and becomes 2
    // pixels again, while 1 pixel becomes 1 unit and then 2 pixels.
    return ScaleRect(rect, HorizontalPixelsToUnits, VerticalPixelsToUnits);
}

int GuiWindow::GetTitleBarHeight()
{
    return GetStyleTitleBarHeight(m_Imp.Get()->GetWidget());
}

int GuiWindow::GetFrameBorderWidth()
{
    return GetStyleFrameWidth(m_Imp.Get()->GetWidget());
}

void GuiWindow::InvalidateRect(const GuiRect& rect, bool immediate)
{
    QWidget* widget = m_Imp.Get()->GetWidget();
    if (widget == nullptr)
        return;
    // repaint draws before it returns, so it must not be called from the widget's own painting,
    // where it could recurse; update only schedules the area, and Qt merges several such requests
    // into one paint.
    if (immediate)
        widget->repaint(ToQRect(rect));
    else
        widget->update(ToQRect(rect));
}

void GuiWindow::Invalidate(bool immediate)
{
    QWidget* widget = m_Imp.Get()->GetWidget();
    if (widget == nullptr)
        return;
    if (immediate)
        widget->repaint();
    else
        widget->update();
}

GuiWindow* GuiWindow::GetDialogParent()
{
    return this;
}

GuiWidgetHandle GuiWindow::GetWidget() const
{
    // Each call makes a new handle with its own guard, so one kept by the caller turns null when
    // the widget is deleted.
    return GuiWidgetHandle(m_Imp.Get()->GetWidget());
}

void GuiWindow::SetOwnsWidget(bool owns)
{
    m_Imp.Get()->SetOwnsWidget(owns);
}

ControlId GuiWindow::GetResId() const
{
    return GetControlResId(m_Imp.Get()->GetWidget());
}

void GuiWindow::SetGroupLeader(bool leader)
{
    // Qt blocks only the windows in the same group when a modal dialog opens, so this flag limits
    // how far such a dialog reaches.
    if (QWidget* widget = m_Imp.Get()->GetWidget())
        widget->setAttribute(Qt::WA_GroupLeader, leader);
}

bool GuiWindow::IsGroupLeader() const
{
    QWidget* widget = m_Imp.Get()->GetWidget();
    return widget != nullptr && widget->testAttribute(Qt::WA_GroupLeader);
}
