/*
 * Wraps a QPushButton, either one supplied through the base class or one made by the two
 * constructors that take a text, which finish it in SetUp. The other methods fetch the button
 * through GetQPushButton and do nothing when it is null. Dragging spans two handlers: OnMouseDown
 * stores the press point, and OnMouseMove measures from it, so the press has to be delivered
 * before the moves.
 */
#include "Gui/Controls/GuiPushButton.h"

#include "Gui/Controls/CodeMadeWidget.h"
#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/Windows/QtWidgetUtilities.h"

#include <QApplication>
#include <QPixmap>
#include <QPushButton>
#include <cstdint>
#include <cstdlib>

namespace {

// Keeps Qt's height: the code-made button without one takes its size hint's.
const int kHintedHeight = -1;

} // namespace

GuiPushButton::GuiPushButton(GuiWindow* parent, const ControlId& id) :
    GuiControlWindow(parent, id),
    m_PressX(0),
    m_PressY(0)
{
}

GuiPushButton::GuiPushButton(GuiWindow* parent, const GuiWidgetHandle& widget, const ControlId& id) :
    GuiControlWindow(parent, widget, id),
    m_PressX(0),
    m_PressY(0)
{
}

GuiPushButton::GuiPushButton(GuiWindow* parent, const ControlId& id, const Kel::String& text, int x, int y, int width,
                             bool isDefault) :
    GuiControlWindow(parent, MakeControlWidget<QPushButton>(parent, x, y, width, kHintedHeight), id),
    m_PressX(0),
    m_PressY(0)
{
    // The hint can only be asked of an existing button, so the height is corrected after
    // construction while the width stays as requested.
    if (QPushButton* button = GetQPushButton())
        button->resize(width, button->sizeHint().height());
    SetUp(text, isDefault);
}

GuiPushButton::GuiPushButton(GuiWindow* parent, const ControlId& id, const Kel::String& text, int x, int y, int width,
                             int height, bool isDefault) :
    GuiControlWindow(parent, MakeControlWidget<QPushButton>(parent, x, y, width, height), id),
    m_PressX(0),
    m_PressY(0)
{
    SetUp(text, isDefault);
}

void GuiPushButton::SetUp(const Kel::String& text, bool isDefault)
{
    // Both callers have just made the widget; the constructors that take an existing one do not
    // come through here.
    SetOwnsWidget(true);
    QPushButton* button = GetQPushButton();
    if (button == nullptr)
        return;
    button->setText(ToQString(text));
    // Qt turns this on by itself only for buttons inside a QDialog, so it is set outright.
    button->setAutoDefault(true);
    button->setDefault(isDefault);
}

QPushButton* GuiPushButton::GetQPushButton()
{
    return qobject_cast<QPushButton*>(GetQWidget(this));
}

void GuiPushButton::SetDefault(bool isDefault)
{
    if (QPushButton* button = GetQPushButton())
        button->setDefault(isDefault);
}

void GuiPushButton::SetBitmap(const ResId& bitmap)
{
    QPushButton* button = GetQPushButton();
    if (button == nullptr)
        return;
    const QPixmap pixmap(GetQtResourcePath(bitmap, true));
    button->setIcon(QIcon(pixmap));
    // Without this Qt would fit the icon into the style's default icon size.
    button->setIconSize(pixmap.size());
}

void GuiPushButton::OnMouseDown(int button, HotKeyCode modifiers, int x, int y)
{
    GuiControlWindow::OnMouseDown(button, modifiers, x, y);
    m_PressX = x;
    m_PressY = y;
}

void GuiPushButton::OnMouseMove(int buttons, HotKeyCode modifiers, int x, int y)
{
    GuiControlWindow::OnMouseMove(buttons, modifiers, x, y);
    if ((buttons & MOUSE_LEFT) == 0 || !m_DragData)
        return;
    // Horizontal and vertical travel are added up, in 64 bits because the difference of two ints
    // may not fit in one. From a press at 10,10 to 16,15 it is 6 + 5 = 11, which starts a drag
    // when Qt's distance is 10; exactly 10 would not.
    const int64_t distance = std::llabs(int64_t(x) - m_PressX) + std::llabs(int64_t(y) - m_PressY);
    if (distance > QApplication::startDragDistance())
        DoDragDrop(m_DragData, DROP_COPY | DROP_MOVE);
}
