/*
 * Reads and changes the window-level states of a window by way of its Qt widget, which is looked
 * up afresh on each call, so no copy of a state is kept here. The queries go through HasState and
 * the changes of state mostly through ChangeState; both cope with a window that has no widget.
 */
#include "Gui/Windows/ManagedWindow.h"

#include "Gui/Windows/QtWidgetUtilities.h"

#include <QWidget>

namespace {

bool HasState(const GuiWindow* window, Qt::WindowState state)
{
    QWidget* widget = GetQWidget(window);
    return widget != nullptr && widget->windowState().testFlag(state);
}

// state := (state & ~cleared) | set.
void ChangeState(const GuiWindow* window, Qt::WindowStates cleared, Qt::WindowStates set)
{
    // Bits in neither mask survive: maximizing a full-screen window, for example, leaves its
    // full-screen bit set.
    if (QWidget* widget = GetQWidget(window))
        widget->setWindowState((widget->windowState() & ~cleared) | set);
}

} // namespace

void ManagedWindow::OnDeactivate()
{
    // The test is needed because the toggle flips: without it, a normal window would enter full
    // screen on losing activation.
    if (IsFullScreen())
        ToggleFullScreen();
}

bool ManagedWindow::IsModified()
{
    QWidget* widget = GetQWidget(this);
    return widget != nullptr && widget->isWindowModified();
}

void ManagedWindow::SetModified(bool modified)
{
    QWidget* widget = GetQWidget(this);
    if (widget == nullptr || widget->isWindowModified() == modified)
        return;
    widget->setWindowModified(modified);
    widget->update();
}

bool ManagedWindow::IsMinimized()
{
    return HasState(this, Qt::WindowMinimized);
}

bool ManagedWindow::IsMaximized()
{
    return HasState(this, Qt::WindowMaximized);
}

bool ManagedWindow::IsFullScreen()
{
    return HasState(this, Qt::WindowFullScreen);
}

void ManagedWindow::Minimize()
{
    ChangeState(this, Qt::WindowMaximized, Qt::WindowMinimized);
}

void ManagedWindow::Maximize()
{
    ChangeState(this, Qt::WindowMinimized, Qt::WindowMaximized);
}

void ManagedWindow::Restore()
{
    // The maximized bit is not touched here, but Minimize has already dropped it, so a window
    // minimized that way does not come back maximized.
    ChangeState(this, Qt::WindowMinimized, Qt::WindowActive);
}

void ManagedWindow::ToggleMaximize()
{
    // With ~0 as the cleared mask nothing survives: maximized plus full screen becomes no state at
    // all, whereas Maximize removes only the minimized bit.
    if (IsMaximized())
        ChangeState(this, Qt::WindowStates(~0), Qt::WindowNoState);
    else
        Maximize();
}

void ManagedWindow::ToggleFullScreen()
{
    QWidget* widget = GetQWidget(this);
    if (widget == nullptr)
        return;
    // The exclusive or flips this one bit, so a maximized window is still maximized after going to
    // full screen and back.
    widget->setWindowState(widget->windowState() ^ Qt::WindowFullScreen);
    const QString path = widget->windowFilePath();
    // Qt ignores a path equal to the current one, so it is emptied first to make the second call
    // take effect.
    widget->setWindowFilePath(QString());
    widget->setWindowFilePath(path);
    widget->setVisible(true);
}
