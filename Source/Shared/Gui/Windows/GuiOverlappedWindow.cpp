/*
 * Builds the widget of a main window, either from a form or, through CreateWidget, from style
 * bits. Both constructors that take a title end in CreateWidget, which picks the widget class,
 * hands the widget to the base class as owned and only then sets title and frame. The remaining
 * methods fetch that widget again and do nothing, or answer null, when it is missing or of the
 * wrong type.
 */
#include "Gui/Windows/GuiOverlappedWindow.h"

#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/GuiServices/DiskObject.h"
#include "Gui/Windows/FormLoader.h"
#include "Gui/Windows/GuiStatusbar.h"
#include "Gui/Windows/MainWindowWithCustomTitleBar.h"
#include "Gui/Windows/QtWidgetUtilities.h"
#include "Gui/Windows/WindowStyle.h"

#include <QMainWindow>
#include <QMenuBar>

GuiOverlappedWindow::GuiOverlappedWindow() : m_UserValue(0), m_Statusbar(nullptr)
{
}

GuiOverlappedWindow::GuiOverlappedWindow(const ResId& form, GuiWindow* parent) : GuiOverlappedWindow()
{
    const Kel::String name = form.GetName().IsEmpty() ? Kel::String::FromInt(form.GetId()) : form.GetName();
    LoadForm(this, name, parent);
    SetOwnsWidget(true);
}

GuiOverlappedWindow::GuiOverlappedWindow(const Kel::String& title, const GuiWidgetHandle& parent, int x, int y,
                                         int width, int height, unsigned style) :
    GuiOverlappedWindow()
{
    CreateWidget(title, parent.Get(), x, y, width, height, style);
}

GuiOverlappedWindow::GuiOverlappedWindow(const Kel::String& title, GuiWindow* parent, int x, int y, int width,
                                         int height, unsigned style) :
    GuiOverlappedWindow()
{
    CreateWidget(title, GetQWidget(parent), x, y, width, height, style);
}

// Defined here because the header only forward-declares GuiStatusbar, and deleting the owned
// status bar needs the full type.
GuiOverlappedWindow::~GuiOverlappedWindow() = default;

void GuiOverlappedWindow::CreateWidget(const Kel::String& title, QWidget* parent, int x, int y, int width, int height,
                                       unsigned style)
{
    QWidget* widget = nullptr;
    // The combination is tested first, since the plain WINDOW_MAIN test would also match it.
    // WINDOW_CUSTOM_TITLE_BAR without WINDOW_MAIN does not select the custom class.
    if ((style & WINDOW_MAIN) != 0 && (style & WINDOW_CUSTOM_TITLE_BAR) != 0)
        widget = new MainWindowWithCustomTitleBar(parent);
    else if ((style & WINDOW_MAIN) != 0)
        widget = new QMainWindow(parent, Qt::Window);
    else if ((style & WINDOW_MAIN_CHILD) != 0)
    {
        widget = new QMainWindow(parent);
        // A QMainWindow is made a window whatever flags it is given.
        widget->setWindowFlags(Qt::Widget);
    }
    else
        widget = new QWidget(parent, ToQtWindowFlags(static_cast<int>(style)));
    // The widget has to be attached before GetPositioner is used below, because the positioner
    // moves this window's widget.
    SetWidget(GuiWidgetHandle(widget));
    SetOwnsWidget(true);
    widget->setWindowTitle(ToQString(title));
    GetPositioner()->SetFrameRect(x, y, width, height);
}

void GuiOverlappedWindow::GetSizeHints(int& minWidth, int& minHeight, int& maxWidth, int& maxHeight,
                                       int& preferredWidth, int& preferredHeight)
{
    minWidth = minHeight = maxWidth = maxHeight = preferredWidth = preferredHeight = 0;
}

QMenuBar* GuiOverlappedWindow::GetMenuBar()
{
    auto* mainWindow = qobject_cast<QMainWindow*>(GetQWidget(this));
    if (mainWindow == nullptr)
        return nullptr;
    QMenuBar* bar = mainWindow->menuBar();
    bar->setParent(mainWindow);
    return bar;
}

// Qt builds the title from the path only while no window title is set; a title given to the
// constructor takes precedence.
void GuiOverlappedWindow::SetWindowFilePath(const DiskObject& object)
{
    if (QWidget* widget = GetQWidget(this))
        widget->setWindowFilePath(ToQString(object.GetPath()));
}
