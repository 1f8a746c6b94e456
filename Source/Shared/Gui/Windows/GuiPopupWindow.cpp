/*
 * Creates pop-up windows whose widgets start with empty flags and get their real ones in Attach,
 * the step shared by both constructors that take a title. Attach also hands the widget to the base
 * class as owned, so positioning comes after it.
 */
#include "Gui/Windows/GuiPopupWindow.h"

#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/Windows/QtWidgetUtilities.h"
#include "Gui/Windows/WindowStyle.h"

#include <QMainWindow>

GuiPopupWindow::GuiPopupWindow()
{
    SetWidget(GuiWidgetHandle(new QWidget(nullptr, Qt::WindowFlags())));
    SetOwnsWidget(true);
}

GuiPopupWindow::GuiPopupWindow(const Kel::String& title, int x, int y, int width, int height, unsigned style)
{
    auto* widget = new QWidget(nullptr, Qt::WindowFlags());
    widget->setAttribute(Qt::WA_QuitOnClose, false);
    Attach(widget, title, style);
    if (width > 0 && height > 0)
        GetPositioner()->SetFrameRect(x, y, width, height);
}

GuiPopupWindow::GuiPopupWindow(const Kel::String& title, GuiWindow* parent, int x, int y, int width, int height,
                               unsigned style)
{
    QWidget* parentWidget = GetQWidget(parent);
    QWidget* widget = nullptr;
    // Chooses only the widget class; the flags that follow from the style are set in Attach.
    if ((style & WINDOW_MAIN) != 0)
        widget = new QMainWindow(parentWidget, Qt::WindowFlags());
    else
        widget = new QWidget(parentWidget, Qt::WindowFlags());
    Attach(widget, title, style);
    GetPositioner()->SetFrameRect(x, y, width, height);
}

void GuiPopupWindow::Attach(QWidget* widget, const Kel::String& title, unsigned style)
{
    // Qt::Window is added whatever the style converts to, because a widget with a parent would
    // otherwise be embedded in it.
    widget->setWindowFlags(ToQtWindowFlags(static_cast<int>(style)) | Qt::Window);
    SetWidget(GuiWidgetHandle(widget));
    SetOwnsWidget(true);
    widget->setWindowTitle(ToQString(title));
}

void GuiPopupWindow::KeepOnTop()
{
    QWidget* widget = GetQWidget(this);
    // Leaving early when the flag is already set spares a visible window from being hidden and
    // shown again.
    if (widget == nullptr || widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        return;
    // Qt hides a window whose flags change: a window on show stays shown.
    const bool visible = widget->isVisible();
    widget->setWindowFlags(widget->windowFlags() | Qt::WindowStaysOnTopHint);
    if (visible)
        widget->show();
}
