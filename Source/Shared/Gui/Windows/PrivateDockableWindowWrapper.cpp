/*
 * Creates the dock widget for an owning DockableWindow, sets it up while hidden, hands it to the
 * window base as its widget, docks it if the parent is a main window, and places it. Area codes
 * are checked against a table, so one outside it falls back to the left area. Close and key events
 * go to the owner, whose answer is returned.
 */
#include "Gui/Windows/PrivateDockableWindowWrapper.h"

#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/Windows/DockableWindow.h"
#include "Gui/Windows/DockableWindowCallbackQObject.h"
#include "Gui/Windows/GuiWindowPositioner.h"
#include "Gui/Windows/MyQDockWidget.h"
#include "Gui/Windows/QtWidgetUtilities.h"

#include <QMainWindow>

namespace {

const int kKnownAreaCodes[] = {
    Qt::NoDockWidgetArea,
    Qt::LeftDockWidgetArea,
    Qt::RightDockWidgetArea,
    Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea,
    Qt::TopDockWidgetArea,
    Qt::BottomDockWidgetArea,
    Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea,
    Qt::AllDockWidgetAreas,
};

} // namespace

bool PrivateDockableWindowWrapper::IsKnownAreaCode(int code)
{
    // A combination outside the table is refused even when its single bits are valid: 5, left with
    // top, gives false.
    for (int known : kKnownAreaCodes)
    {
        if (known == code)
            return true;
    }
    return false;
}

PrivateDockableWindowWrapper::PrivateDockableWindowWrapper(const Kel::String& title, DockableWindow* owner,
                                                           GuiWindow* parent, int x, int y, int width, int height,
                                                           int dockArea, int allowedAreas,
                                                           DockableWindowCallback* listener, bool nativeWindow) :
    m_Owner(owner)
{
    QWidget* parentWidget = parent != nullptr ? GetQWidget(parent) : nullptr;
    auto* dock = new MyQDockWidget(owner, listener, parentWidget);
    if (nativeWindow)
        dock->setAttribute(Qt::WA_NativeWindow);
    // Hidden until shown explicitly, even once its main window is shown.
    dock->hide();
    dock->setAttribute(Qt::WA_ShowWithoutActivating);
    dock->setWindowTitle(ToQString(title));
    // QMainWindow's saveState and restoreState identify a dock widget by its object name, which
    // here is the title.
    dock->setObjectName(ToQString(title));
    // Qt 5 asks no widget whether it takes the keyboard focus: the policy refuses it.
    dock->setFocusPolicy(Qt::NoFocus);
    SetWidget(GuiWidgetHandle(dock));
    SetOwnsWidget(true);

    // A null parent widget also fails this cast, so the area settings are skipped.
    if (auto* mainWindow = qobject_cast<QMainWindow*>(parentWidget))
    {
        // Qt docks only in the single areas and refuses the combined ones.
        if (dockArea != Qt::NoDockWidgetArea)
        {
            // Code 5 is unknown and docks left, while 3 is known but no single area, so the widget
            // is not added to the main window.
            const int area = IsKnownAreaCode(dockArea) ? dockArea : int(Qt::LeftDockWidgetArea);
            if (area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea || area == Qt::TopDockWidgetArea ||
                area == Qt::BottomDockWidgetArea)
                mainWindow->addDockWidget(Qt::DockWidgetArea(area), dock);
        }
        const int allowed = IsKnownAreaCode(allowedAreas) ? allowedAreas : int(Qt::LeftDockWidgetArea);
        dock->setAllowedAreas(Qt::DockWidgetAreas(allowed));
        if (allowed == Qt::NoDockWidgetArea)
            dock->setFloating(true);
    }
    GetPositioner()->SetFrameRect(x, y, width, height);
    m_Bridge.Reset(new DockableWindowCallbackQObject(dock, listener, owner));
}

PrivateDockableWindowWrapper::~PrivateDockableWindowWrapper()
{
    // The bridge was built on the dock widget, so it goes before that widget is deleted.
    m_Bridge.Reset(nullptr);
    // The dock widget names its owner: it goes with it rather than stay behind in the
    // main window.
    delete GetDockWidget();
}

QDockWidget* PrivateDockableWindowWrapper::GetDockWidget() const
{
    // A widget that is already gone gives null, and deleting null in the destructor does nothing.
    return qobject_cast<QDockWidget*>(GetWidget().Get());
}

bool PrivateDockableWindowWrapper::OnClose()
{
    return m_Owner->OnClose();
}

bool PrivateDockableWindowWrapper::OnKeyDown(HotKeyCode key, int repeatCount, IKeyboardEventReceiver*, bool autoRepeat)
{
    // The owner is named as the receiver in place of the one passed in.
    return m_Owner->OnKeyDown(key, repeatCount, m_Owner, autoRepeat);
}

bool PrivateDockableWindowWrapper::OnKeyUp(HotKeyCode key, IKeyboardEventReceiver*, bool autoRepeat)
{
    return m_Owner->OnKeyUp(key, m_Owner, autoRepeat);
}
