/*
 * Presents a QDockWidget and the content inside it as one managed window. Both constructors create
 * the wrapper, which supplies the dock widget, before they hand over the content. Position and
 * opacity follow one pattern: while floating they act on the dock widget, otherwise they are
 * written to m_Pending, which the first float applies and deletes. Saved geometry takes a separate
 * path through m_SavedGeometry and is used up by Show. Methods that reach through m_Wrapper need
 * it to exist, so they must not run before a constructor has set it or after the destructor has
 * reset it.
 */
#include "Gui/Windows/DockableWindow.h"

#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/Windows/FormLoader.h"
#include "Gui/Windows/GuiWindowPositioner.h"
#include "Gui/Windows/PrivateDockableWindowWrapper.h"
#include "Gui/Windows/QtWidgetUtilities.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QTabBar>
#include <QVariant>
#include <memory>

namespace {

// A dock window whose form is missing.
const int kMissingFormWidth = 400;
const int kMissingFormHeight = 200;

// The name the form is loaded under: the resource's own name if it has one, else its number as
// text, so an unnamed id 120 gives "120".
Kel::String FormName(const ResId& form)
{
    const Kel::String name = form.GetName();
    return name.IsEmpty() ? Kel::String::FromInt(form.GetId()) : name;
}

} // namespace

DockableWindow::DockableWindow(const Kel::String& name, GuiWindow* parent, DockableWindowCallback* listener, int x,
                               int y, int width, int height, int dockArea, int allowedAreas, bool nativeWindow) :
    m_Pending(new PendingFloaterAttributes()),
    m_Listener(listener)
{
    m_Wrapper.Reset(new PrivateDockableWindowWrapper(name, this, parent, x, y, width, height, dockArea, allowedAreas,
                                                     listener, nativeWindow));
    // The dock widget is the content's parent from the start, so the wrapper has to exist before
    // this line.
    auto* content = new QWidget(GetDockWidget());
    content->setObjectName(ToQString(name) + "_dock");
    SetContent(content);
}

DockableWindow::DockableWindow(const ResId& form, GuiWindow* parent, DockableWindowCallback* listener, int dockArea,
                               int allowedAreas, bool nativeWindow, const Kel::String* title) :
    m_Pending(new PendingFloaterAttributes()),
    m_Listener(listener)
{
    // The form is loaded before the wrapper exists because the dock's place and size, and its
    // title if none is passed, are read from it.
    QWidget* content = LoadForm(this, FormName(form), nullptr);
    Kel::String dockTitle = title != nullptr ? *title : Kel::String();
    QRect place(0, 0, kMissingFormWidth, kMissingFormHeight);
    if (content != nullptr)
    {
        if (title == nullptr)
            dockTitle = FromQString(content->windowTitle());
        place = content->geometry();
    }
    m_Wrapper.Reset(new PrivateDockableWindowWrapper(dockTitle, this, parent, place.x(), place.y(), place.width(),
                                                     place.height(), dockArea, allowedAreas, listener, nativeWindow));
    // With a missing form content is null, and SetContent then leaves the dock widget empty.
    SetContent(content);
}

DockableWindow::~DockableWindow()
{
    m_SavedGeometry = Kel::String();
    // From here on GetDockWidget returns null, so methods that test it do nothing, while those
    // that use m_Wrapper directly may no longer be called.
    m_Wrapper.Reset(nullptr);
    m_Pending.Reset(nullptr);
}

// Makes the content this window's own widget and puts it into the dock widget.
// QDockWidget::setWidget reparents the content, so a form loaded without the dock as its parent
// becomes its child here.
void DockableWindow::SetContent(QWidget* content)
{
    if (content == nullptr)
        return;
    SetWidget(GuiWidgetHandle(content));
    SetOwnsWidget(true);
    if (QDockWidget* dock = GetDockWidget())
        dock->setWidget(content);
}

// Null both without a wrapper and when the wrapper has no dock widget, so the result is tested at
// each use rather than kept.
QDockWidget* DockableWindow::GetDockWidget() const
{
    return m_Wrapper.Get() != nullptr ? m_Wrapper.Get()->GetDockWidget() : nullptr;
}

void DockableWindow::GetDockPosition(int& x, int& y)
{
    m_Wrapper.Get()->GetPositioner()->GetPosition(x, y);
}

void DockableWindow::GetDockGlobalPosition(int& x, int& y)
{
    m_Wrapper.Get()->GetPositioner()->GetGlobalPosition(x, y);
}

GuiRect DockableWindow::GetDockFrameRect()
{
    return m_Wrapper.Get()->GetPositioner()->GetFrameRect();
}

void DockableWindow::MoveDock(int x, int y)
{
    MoveOrKeep(x, y, false);
}

void DockableWindow::MoveDockGlobal(int x, int y)
{
    MoveOrKeep(x, y, true);
}

// Only the last request made while docked survives: MoveDock(10, 20) followed by
// MoveDockGlobal(300, 200) leaves m_Global true and the point (300, 200). After the first float
// m_Pending is null, so a move made while docked again is dropped.
void DockableWindow::MoveOrKeep(int x, int y, bool global)
{
    if (IsFloating())
    {
        GuiWindowPositioner* positioner = m_Wrapper.Get()->GetPositioner();
        if (global)
            positioner->MoveGlobal(x, y);
        else
            positioner->Move(x, y);
    }
    else if (PendingFloaterAttributes* pending = m_Pending.Get())
    {
        pending->m_Global = global;
        pending->m_HasPosition = true;
        pending->m_Position = GuiPoint(x, y);
    }
}

// The size takes effect at once in both states, since it belongs to the content; only the position
// may have to wait for the first float.
void DockableWindow::SetDockGeometry(int x, int y, int width, int height)
{
    if (IsFloating())
        m_Wrapper.Get()->GetPositioner()->MoveGlobal(x, y);
    else
        MoveDock(x, y);
    SetContentFixedSize(width, height);
}

void DockableWindow::SetContentSize(int width, int height)
{
    // This window's own positioner acts on the content; the one taken from m_Wrapper for moves
    // acts on the dock widget.
    GetPositioner()->SetSize(width, height);
}

void DockableWindow::SetContentFixedSize(int width, int height)
{
    GetPositioner()->SetFixedSize(width, height);
}

void DockableWindow::SetContentSizeLimits(int minimumWidth, int maximumWidth, int minimumHeight, int maximumHeight)
{
    GetPositioner()->SetSizeLimits(minimumWidth, maximumWidth, minimumHeight, maximumHeight);
}

// Also false without a dock widget, which sends moves and opacity down the docked path.
bool DockableWindow::IsFloating() const
{
    QDockWidget* dock = GetDockWidget();
    return dock != nullptr && dock->isFloating();
}

void DockableWindow::Dock()
{
    // A true IsFloating proves that the dock widget exists, so the pointer needs no test of its
    // own.
    if (IsFloating())
        GetDockWidget()->setFloating(false);
}

// setFloating makes Qt emit topLevelChanged, on which the bridge calls
// ApplyPendingFloaterAttributes, so kept values are applied from inside this call.
void DockableWindow::Float()
{
    QDockWidget* dock = GetDockWidget();
    if (dock != nullptr && !dock->isFloating())
        dock->setFloating(true);
}

// tabifyDockWidget moves its second argument onto the first, so the other window comes to this
// one. Nothing happens when either dock widget is missing or this one's parent is not a
// QMainWindow.
void DockableWindow::TabifyWith(DockableWindow* other)
{
    QDockWidget* dock = GetDockWidget();
    QDockWidget* otherDock = other != nullptr ? other->GetDockWidget() : nullptr;
    auto* mainWindow = dock != nullptr ? qobject_cast<QMainWindow*>(dock->parentWidget()) : nullptr;
    if (otherDock != nullptr && mainWindow != nullptr)
        mainWindow->tabifyDockWidget(dock, otherDock);
}

int DockableWindow::GetDockArea() const
{
    QDockWidget* dock = GetDockWidget();
    auto* mainWindow = dock != nullptr ? qobject_cast<QMainWindow*>(dock->parentWidget()) : nullptr;
    if (mainWindow == nullptr)
        return 0;
    // A dock widget that is not in the main window's layout gives NoDockWidgetArea; that and codes
    // the wrapper does not know come back as 0.
    const int area = mainWindow->dockWidgetArea(dock);
    return area != Qt::NoDockWidgetArea && PrivateDockableWindowWrapper::IsKnownAreaCode(area) ? area : 0;
}

DockableWindowFeatures DockableWindow::GetFeatures() const
{
    DockableWindowFeatures features;
    QDockWidget* dock = GetDockWidget();
    if (dock == nullptr)
        return features;
    const Qt::DockWidgetAreas areas = dock->allowedAreas();
    features.m_DockLeft = areas.testFlag(Qt::LeftDockWidgetArea);
    features.m_DockRight = areas.testFlag(Qt::RightDockWidgetArea);
    features.m_DockTop = areas.testFlag(Qt::TopDockWidgetArea);
    features.m_DockBottom = areas.testFlag(Qt::BottomDockWidgetArea);
    features.m_Floatable = dock->features().testFlag(QDockWidget::DockWidgetFloatable);
    features.m_Closable = dock->features().testFlag(QDockWidget::DockWidgetClosable);
    return features;
}

void DockableWindow::SetFeatures(const DockableWindowFeatures& features)
{
    QDockWidget* dock = GetDockWidget();
    if (dock == nullptr)
        return;
    // setFeatures replaces the whole set, so movable has to be put in again on each call. With
    // m_Closable true and m_Floatable false the result is movable and closable, and the user can
    // no longer float the window.
    QDockWidget::DockWidgetFeatures flags = QDockWidget::DockWidgetMovable;
    if (features.m_Closable)
        flags |= QDockWidget::DockWidgetClosable;
    if (features.m_Floatable)
        flags |= QDockWidget::DockWidgetFloatable;
    dock->setFeatures(flags);
}

Kel::String DockableWindow::GetSavedGeometry() const
{
    QDockWidget* dock = GetDockWidget();
    if (dock == nullptr)
        return Kel::String();
    // The raw geometry is binary, but Base64 is plain ASCII, so the Latin-1 conversions here and
    // in ApplySavedGeometry lose nothing.
    return FromQString(QString::fromLatin1(dock->saveGeometry().toBase64()));
}

// The text stays kept after being applied, because Show applies it once more and only then clears
// it. An empty text cancels a kept geometry without touching the widget.
void DockableWindow::SetSavedGeometry(const Kel::String& text)
{
    m_SavedGeometry = text;
    ApplySavedGeometry();
}

void DockableWindow::ApplySavedGeometry()
{
    QDockWidget* dock = GetDockWidget();
    if (dock == nullptr || m_SavedGeometry.IsEmpty())
        return;
    // restoreGeometry checks the data and leaves the widget alone when it is not a
    // saved geometry.
    dock->restoreGeometry(QByteArray::fromBase64(ToQString(m_SavedGeometry).toLatin1()));
}

// Later floats find m_Pending null and leave position and opacity as they are.
void DockableWindow::ApplyPendingFloaterAttributes()
{
    PendingFloaterAttributes* pending = m_Pending.Get();
    if (pending == nullptr)
        return;
    // A copy, since the Reset below deletes the object that pending points to.
    const PendingFloaterAttributes kept = *pending;
    // Gone first: the moves below must act on the floating widget, not be kept again.
    m_Pending.Reset(nullptr);
    if (kept.m_HasPosition)
    {
        if (kept.m_Global)
            MoveDockGlobal(kept.m_Position.m_X, kept.m_Position.m_Y);
        else
            MoveDock(kept.m_Position.m_X, kept.m_Position.m_Y);
    }
    SetOpacity(kept.m_Opacity);
}

void DockableWindow::BringTabToFront()
{
    QDockWidget* dock = GetDockWidget();
    auto* mainWindow = dock != nullptr ? qobject_cast<QMainWindow*>(dock->parentWidget()) : nullptr;
    if (mainWindow == nullptr)
        return;
    // Qt keeps each tabbed dock widget's address as its tab's data.
    const quintptr address = reinterpret_cast<quintptr>(dock);
    // The search covers the tab bars inside window contents too. Tab data that does not convert
    // gives 0, which is never a dock widget's address, and a dock widget that is not tabbed finds
    // no match, so nothing changes.
    for (QTabBar* bar : mainWindow->findChildren<QTabBar*>())
    {
        for (int i = 0; i < bar->count(); ++i)
        {
            if (bar->tabData(i).value<quintptr>() == address)
            {
                bar->setCurrentIndex(i);
                return;
            }
        }
    }
}

int DockableWindow::GetFrameHeight()
{
    return m_Wrapper.Get()->GetFrameHeight();
}

int DockableWindow::GetFrameWidth()
{
    return m_Wrapper.Get()->GetFrameWidth();
}

int DockableWindow::GetHeight()
{
    return m_Wrapper.Get()->GetHeight();
}

int DockableWindow::GetWidth()
{
    return m_Wrapper.Get()->GetWidth();
}

bool DockableWindow::IsEnabled()
{
    return m_Wrapper.Get()->IsEnabled();
}

void DockableWindow::Enable(bool enable)
{
    m_Wrapper.Get()->Enable(enable);
}

bool DockableWindow::IsActiveWindow()
{
    return m_Wrapper.Get()->IsActiveWindow();
}

bool DockableWindow::Reserved33()
{
    return m_Wrapper.Get()->Reserved33();
}

void DockableWindow::Raise()
{
    m_Wrapper.Get()->Raise();
}

bool DockableWindow::IsVisible()
{
    return m_Wrapper.Get()->IsVisible();
}

// The tab comes forward after the wrapper has shown the dock widget, and a kept geometry is
// applied last. Clearing it afterwards makes it count for one Show only, so a later Hide and Show
// does not undo where the user has moved the window since.
void DockableWindow::Show()
{
    m_Wrapper.Get()->Show();
    BringTabToFront();
    if (!m_SavedGeometry.IsEmpty())
    {
        ApplySavedGeometry();
        m_SavedGeometry = Kel::String();
    }
}

void DockableWindow::Hide()
{
    m_Wrapper.Get()->Hide();
}

Kel::String DockableWindow::GetText()
{
    return m_Wrapper.Get()->GetText();
}

void DockableWindow::SetText(const Kel::String& text)
{
    m_Wrapper.Get()->SetText(text);
}

void DockableWindow::SetFocus()
{
    m_Wrapper.Get()->SetFocus();
}

bool DockableWindow::HasFocus()
{
    return m_Wrapper.Get()->HasFocus();
}

// As with moves, only the last value asked for while docked is kept, and once the first float has
// used up m_Pending a docked call changes nothing.
void DockableWindow::SetOpacity(uint8_t opacity)
{
    if (IsFloating())
        m_Wrapper.Get()->SetOpacity(opacity);
    else if (PendingFloaterAttributes* pending = m_Pending.Get())
        pending->m_Opacity = opacity;
}

int DockableWindow::GetTitleBarHeight()
{
    return m_Wrapper.Get()->GetTitleBarHeight();
}

int DockableWindow::GetFrameBorderWidth()
{
    return m_Wrapper.Get()->GetFrameBorderWidth();
}
