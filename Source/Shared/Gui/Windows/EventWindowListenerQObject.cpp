/*
 * Filters the events of a window's widget, and of an item view's viewport, and turns them into
 * calls of the window's handlers. eventFilter finds the function for an event type in a table;
 * that function converts Qt's values and answers whether the event is withheld from the widget.
 * With chord clicks on, mouse events can wait in a queue until a timer or a second button releases
 * them. A handler may delete the window and this object with it, so the queue, focus, resize and
 * window-state code checks a QPointer to itself before going on.
 */
#include "Gui/Windows/EventWindowListenerQObject.h"

#include "Gui/Drawing/PaintDeviceHandle.h"
#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/Drawing/QtSurface.h"
#include "Gui/Windows/EventWindow.h"
#include "Gui/Windows/EventWindowChildQObject.h"
#include "Gui/Windows/ManagedWindow.h"
#include "Gui/Windows/MouseEventQueue.h"
#include "Gui/Windows/QGuiMimeData.h"
#include "Gui/Windows/QtWidgetUtilities.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QMainWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <cstdint>

struct EventWindowListenerQObject::HandlerRow
{
    QEvent::Type type;
    Handler handler;
};

// Searched by eventFilter; a type without a row goes to the widget untouched. Functions that serve
// several types look at the event type again to tell them apart.
const EventWindowListenerQObject::HandlerRow EventWindowListenerQObject::kHandlers[] = {
    {QEvent::MouseButtonPress, &EventWindowListenerQObject::HandleMouse},
    {QEvent::MouseButtonRelease, &EventWindowListenerQObject::HandleMouse},
    {QEvent::MouseButtonDblClick, &EventWindowListenerQObject::HandleMouse},
    {QEvent::MouseMove, &EventWindowListenerQObject::HandleMouse},
    {QEvent::KeyPress, &EventWindowListenerQObject::HandleKey},
    {QEvent::KeyRelease, &EventWindowListenerQObject::HandleKey},
    {QEvent::ShortcutOverride, &EventWindowListenerQObject::HandleShortcutOverride},
    {QEvent::FocusIn, &EventWindowListenerQObject::HandleFocus},
    {QEvent::FocusOut, &EventWindowListenerQObject::HandleFocus},
    {QEvent::Enter, &EventWindowListenerQObject::HandleEnter},
    {QEvent::Leave, &EventWindowListenerQObject::HandleLeave},
    {QEvent::Paint, &EventWindowListenerQObject::HandlePaint},
    {QEvent::Resize, &EventWindowListenerQObject::HandleResize},
    {QEvent::Close, &EventWindowListenerQObject::HandleClose},
    {QEvent::WindowActivate, &EventWindowListenerQObject::HandleActivate},
    {QEvent::WindowDeactivate, &EventWindowListenerQObject::HandleDeactivate},
    {QEvent::Wheel, &EventWindowListenerQObject::HandleWheel},
    {QEvent::DragEnter, &EventWindowListenerQObject::HandleDragEnter},
    {QEvent::DragMove, &EventWindowListenerQObject::HandleDragMove},
    {QEvent::DragLeave, &EventWindowListenerQObject::HandleDragLeave},
    {QEvent::Drop, &EventWindowListenerQObject::HandleDrop},
    {QEvent::ChildPolished, &EventWindowListenerQObject::HandleChildPolished},
    {QEvent::WindowStateChange, &EventWindowListenerQObject::HandleWindowStateChange},
    {QEvent::ToolTip, &EventWindowListenerQObject::HandleToolTip},
};

namespace {

struct ButtonRow
{
    Qt::MouseButton qtButton;
    int button;
};
const ButtonRow kButtons[] = {
    {Qt::LeftButton, EventWindow::MOUSE_LEFT},     {Qt::RightButton, EventWindow::MOUSE_RIGHT},
    {Qt::MiddleButton, EventWindow::MOUSE_MIDDLE}, {Qt::ExtraButton1, EventWindow::MOUSE_EXTRA1},
    {Qt::ExtraButton2, EventWindow::MOUSE_EXTRA2},
};

// Adds up the bits of all buttons in the set: left and right together give 1 | 4 = 5. Buttons
// without a row add nothing, so the result can be 0.
int ButtonsOf(Qt::MouseButtons buttons)
{
    int result = 0;
    for (const ButtonRow& row : kButtons)
        if (buttons.testFlag(row.qtButton))
            result |= row.button;
    return result;
}

struct KindRow
{
    QEvent::Type type;
    int kind;
};
const KindRow kMouseKinds[] = {
    {QEvent::MouseButtonPress, QueuedMouseEvent::PRESS},
    {QEvent::MouseButtonRelease, QueuedMouseEvent::RELEASE},
    {QEvent::MouseButtonDblClick, QueuedMouseEvent::DOUBLE_CLICK},
    {QEvent::MouseMove, QueuedMouseEvent::MOVE},
};

// The four types that kHandlers sends to HandleMouse all have a row, so the fallback is not
// reached from there.
int MouseKindOf(QEvent::Type type)
{
    for (const KindRow& row : kMouseKinds)
        if (row.type == type)
            return row.kind;
    return QueuedMouseEvent::MOVE;
}

const Qt::Key kModifierQtKeys[] = {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Meta, Qt::Key_Alt, Qt::Key_AltGr};

bool IsModifierQtKey(int key)
{
    return std::find(std::begin(kModifierQtKeys), std::end(kModifierQtKeys), key) != std::end(kModifierQtKeys);
}

// FromModifiers hands over a heap object or null; null becomes a default HotKeyCode.
HotKeyCode ModifiersOf(Qt::KeyboardModifiers modifiers)
{
    std::unique_ptr<HotKeyCode> code(HotKeyCode::FromModifiers(modifiers));
    return code ? *code : HotKeyCode();
}

// An item view receives its mouse events on its viewport, a separate widget, so that one needs a
// filter of its own. Null for other widgets.
QWidget* ViewportOf(QWidget* widget)
{
    auto* view = qobject_cast<QAbstractItemView*>(widget);
    return view != nullptr ? view->viewport() : nullptr;
}

GuiPoint ToGuiPoint(const QPoint& point)
{
    return GuiPoint(point.x(), point.y());
}

// The data of a drag: the framework's own when it started the drag, else the local
// files among the URLs, in their order.
GuiDropDataPtr DropDataOf(const QMimeData* mime)
{
    // Our own data object is passed on as it is; one without data falls through to the URLs.
    if (auto* own = qobject_cast<const QGuiMimeData*>(mime))
        if (own->GetDropData())
            return own->GetDropData();
    auto data = std::make_shared<GuiDropData>();
    // Handlers get an empty data object here, not a null pointer.
    if (mime == nullptr || !mime->hasUrls())
        return data;
    for (QUrl url : mime->urls())
    {
        if (url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
            continue;
        // The spelling is made uniform because toLocalFile answers empty for a scheme it does not
        // take for a local file. The loop variable is a copy, so the list of the drag stays
        // unchanged.
        url.setScheme(QStringLiteral("file"));
        data->AddFile(FromQString(QDir::toNativeSeparators(url.toLocalFile())));
    }
    return data;
}

} // namespace

EventWindowListenerQObject::EventWindowListenerQObject(EventWindow* window) : m_Window(window)
{
    InstallFilters();
}

EventWindowListenerQObject::~EventWindowListenerQObject()
{
    RemoveFilters();
}

void EventWindowListenerQObject::InstallFilters()
{
    QWidget* widget = GetQWidget(m_Window);
    if (widget == nullptr)
        return;
    // Also drops the bridges, so a call after a change of widget leaves no filter on the old one
    // and starts with an empty set of bridges.
    RemoveFilters();
    widget->installEventFilter(this);
    m_FilteredWidget = widget;
    if (QWidget* viewport = ViewportOf(widget))
    {
        viewport->installEventFilter(this);
        m_FilteredViewport = viewport;
    }
    CreateChildBridges(widget);
}

// Works on the remembered widgets instead of asking the window, which may already hold another
// widget by now.
void EventWindowListenerQObject::RemoveFilters()
{
    if (m_FilteredWidget)
        m_FilteredWidget->removeEventFilter(this);
    if (m_FilteredViewport)
        m_FilteredViewport->removeEventFilter(this);
    m_FilteredWidget = nullptr;
    m_FilteredViewport = nullptr;
    m_ChildBridges.Clear();
}

void EventWindowListenerQObject::CreateChildBridges(QWidget* root)
{
    QObjectList widgets;
    CollectChildWidgets(root, widgets);
    // The window's own widget gets no bridge, but a child that joined later is the root of its own
    // call and needs one like its descendants.
    if (root != GetQWidget(m_Window))
        widgets.append(root);
    for (QObject* object : widgets)
    {
        auto* child = static_cast<QWidget*>(object);
        // A child with a live bridge keeps it: a second bridge would report each click twice. This
        // makes repeated calls for the same widgets harmless.
        EventWindowChildQObject* bridge = m_ChildBridges.Find(child);
        // A bridge whose child is gone belongs to a widget deleted before this one
        // took its address.
        if (bridge != nullptr && bridge->GetChild() == child)
            continue;
        m_ChildBridges.Set(child, new EventWindowChildQObject(child, m_Window));
    }
}

void EventWindowListenerQObject::EnableChordClicks(bool on)
{
    if (on)
    {
        // The timer and the queue are made and retired together; HandleMouse relies on a timer
        // being there whenever there is a queue.
        if (m_ChordTimer && m_MouseQueue)
            return;
        m_MouseQueue.reset(new MouseEventQueue(m_Window));
        m_ChordTimer.reset(new QTimer());
        connect(m_ChordTimer.get(), &QTimer::timeout, this,
                &EventWindowListenerQObject::ProcessPotentialChordClickEvent);
        m_ChordTimer->setInterval(kChordIntervalMs);
        // Each wait is started by a press in HandleMouse, so the timer must not repeat by itself.
        m_ChordTimer->setSingleShot(true);
        return;
    }
    if (m_ChordTimer)
    {
        m_ChordTimer->stop();
        m_RetiredTimers.push_back(std::move(m_ChordTimer));
    }
    // A handler called from this queue's Flush may be what switches chord clicks off. The queue
    // must outlive that Flush, so it is set aside here and destroyed only once it is idle.
    if (m_MouseQueue)
        m_RetiredQueues.push_back(std::move(m_MouseQueue));
    ReleaseRetired();
}

// No second button came in time: the events held back so far are delivered now.
void EventWindowListenerQObject::ProcessPotentialChordClickEvent()
{
    FlushQueue();
}

void EventWindowListenerQObject::FlushQueue()
{
    if (!m_MouseQueue)
        return;
    QPointer<EventWindowListenerQObject> self(this);
    // Kept by pointer: a handler may move the queue to the retired ones meanwhile.
    MouseEventQueue* queue = m_MouseQueue.get();
    queue->Flush();
    // The flush may have deleted this object. If not, a queue retired during the flush is idle now
    // and can go.
    if (self)
        ReleaseRetired();
}

// Delivers what retired queues still hold and destroys them, one per round. Queues in the middle
// of a Flush stay for a later call, such as the one FlushQueue makes when its flush has returned.
void EventWindowListenerQObject::ReleaseRetired()
{
    QPointer<EventWindowListenerQObject> self(this);
    m_RetiredTimers.clear();
    for (;;)
    {
        // Searched afresh each round, because the handlers run by Flush may add or remove retired
        // queues and so invalidate an iterator.
        auto idle = std::find_if(m_RetiredQueues.begin(), m_RetiredQueues.end(),
                                 [](const std::unique_ptr<MouseEventQueue>& queue) { return !queue->IsFlushing(); });
        if (idle == m_RetiredQueues.end())
            return;
        MouseEventQueue* queue = idle->get();
        // Delivered while still ours: a handler deleting the window takes the queue along.
        queue->Flush();
        if (!self)
            return;
        auto found =
            std::find_if(m_RetiredQueues.begin(), m_RetiredQueues.end(),
                         [queue](const std::unique_ptr<MouseEventQueue>& held) { return held.get() == queue; });
        // A nested call has already released this queue, so the pointer is no longer used.
        if (found == m_RetiredQueues.end())
            continue;
        // Taken out before the erase, so the queue is destroyed at the end of the round, when the
        // list is consistent again.
        std::unique_ptr<MouseEventQueue> done = std::move(*found);
        m_RetiredQueues.erase(found);
    }
}

bool EventWindowListenerQObject::eventFilter(QObject* watched, QEvent* event)
{
    QWidget* widget = GetQWidget(m_Window);
    if (widget == nullptr)
        return false;
    QWidget* viewport = ViewportOf(widget);
    const bool onViewport = viewport != nullptr && watched == viewport;
    // Events of an object that is neither the current widget nor its viewport pass through
    // untouched.
    if (watched != widget && !onViewport)
        return false;
    // The viewport's painting belongs to the item view; OnPaint is called only for the widget
    // itself.
    if (onViewport && event->type() == QEvent::Paint)
        return false;
    for (const HandlerRow& row : kHandlers)
        if (row.type == event->type())
        {
            const bool result = (this->*row.handler)(static_cast<QWidget*>(watched), event);
            // The view must see the events of its viewport to select and scroll, so a handler can
            // observe them there but not withhold them.
            return onViewport ? false : result;
        }
    return false;
}

// Normalises the button, modifiers and position, then either delivers the event at once or queues
// it while a chord is still possible.
bool EventWindowListenerQObject::HandleMouse(QWidget* watched, QEvent* event)
{
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
    QWidget* widget = GetQWidget(m_Window);
    if (mouse == nullptr || widget == nullptr)
        return false;
    int kind = MouseKindOf(event->type());
    HotKeyCode modifiers = ModifiersOf(mouse->modifiers());
    // On a release buttons() no longer contains the released button, so button() is asked. The
    // other kinds report all buttons held: pressing left while right is down gives 5, a move
    // without buttons 0.
    int button = kind == QueuedMouseEvent::RELEASE ? ButtonsOf(mouse->button()) : ButtonsOf(mouse->buttons());
    // Double clicks exist for the left button alone; a right one (4), or a left one with right
    // held (5), counts as another press.
    if (kind == QueuedMouseEvent::DOUBLE_CLICK && button != EventWindow::MOUSE_LEFT)
        kind = QueuedMouseEvent::PRESS;
    // A Control-click of the Mac keyboard is a right click.
    if (button == EventWindow::MOUSE_LEFT && mouse->modifiers() == Qt::MetaModifier)
    {
        // Only when Meta is the sole modifier: with Shift as well the click stays a left one. The
        // modifier is used up by the change, so the handler sees a plain right click.
        button = EventWindow::MOUSE_RIGHT;
        modifiers = ModifiersOf(Qt::NoModifier);
    }
    QPoint position = mouse->pos();
    // The viewport has its own origin. With the viewport at (20, 30) in the view, (5, 5) becomes
    // (25, 35), the system the limit rectangle and the handlers use.
    if (watched != widget)
        position = watched->mapTo(widget, position);
    if (m_Window->IsMouseLimitEnabled())
    {
        const GuiRect& limit = m_Window->GetMouseLimitRect();
        // With a left limit of 10 and a right one of 100, 150 becomes 100 and 3 becomes 10. If the
        // limits are reversed, the left and top ones win.
        position.setX(std::max(std::min(position.x(), limit.m_Right), limit.m_Left));
        position.setY(std::max(std::min(position.y(), limit.m_Bottom), limit.m_Top));
    }
    auto queued = std::make_unique<QueuedMouseEvent>(kind, button, modifiers, position.x(), position.y());

    // Only a press with exactly one of the two buttons down can begin a chord.
    const bool singlePress =
        kind == QueuedMouseEvent::PRESS && (button == EventWindow::MOUSE_LEFT || button == EventWindow::MOUSE_RIGHT);
    // Once a wait has begun every mouse event is queued, moves and releases too, so that the
    // handlers get them in their order.
    if (!m_MouseQueue || (!m_ChordTimer->isActive() && !singlePress))
    {
        // The handler may have deleted this object, so only the event and the local result are
        // used afterwards.
        const bool consumed = queued->DeliverTo(m_Window);
        if (consumed)
            event->accept();
        return consumed;
    }
    // Asked before Push, which takes the event over.
    const bool chordPress = queued->IsPressOf(QueuedMouseEvent::kChordButtons);
    // The first press starts the wait; later events join it without prolonging it.
    if (!m_ChordTimer->isActive())
        m_ChordTimer->start();
    m_MouseQueue->Push(std::move(queued));
    // The chord is complete, so there is nothing left to wait for: with presses at 0 and 30 ms the
    // queue is delivered at 30, not when the timer would end.
    if (chordPress && m_ChordTimer->isActive())
    {
        m_ChordTimer->stop();
        FlushQueue();
    }
    // The window's answer comes too late for a queued event, so the widget gets it in any case.
    return false;
}

bool EventWindowListenerQObject::HandleKey(QWidget*, QEvent* event)
{
    auto* key = dynamic_cast<QKeyEvent*>(event);
    if (key == nullptr)
        return false;
    std::unique_ptr<HotKeyCode> code(HotKeyCode::FromQKeyEvent(*key));
    if (IsModifierQtKey(key->key()))
    {
        // Modifier keys are reported here alone, without OnKeyDown or OnKeyUp, and still reach the
        // widget.
        if (code)
            m_Window->OnModifierKeys(*code);
        return false;
    }
    if (!code)
        return false;
    if (event->type() == QEvent::KeyPress)
        return m_Window->OnKeyDown(*code, 1, m_Window, key->isAutoRepeat());
    return m_Window->OnKeyUp(*code, m_Window, key->isAutoRepeat());
}

bool EventWindowListenerQObject::HandleShortcutOverride(QWidget*, QEvent* event)
{
    auto* key = dynamic_cast<QKeyEvent*>(event);
    if (key == nullptr)
        return false;
    std::unique_ptr<HotKeyCode> code(HotKeyCode::FromQKeyEvent(*key));
    if (!code || m_Window->AllowShortcut(*code))
        return false;
    // Qt asks with this event before it tries its shortcuts. Accepting it makes the key arrive as
    // an ordinary press, which HandleKey then passes to OnKeyDown.
    event->accept();
    return true;
}

bool EventWindowListenerQObject::HandleFocus(QWidget*, QEvent* event)
{
    const bool in = event->type() == QEvent::FocusIn;
    QPointer<EventWindowListenerQObject> self(this);
    EventWindow* window = m_Window;
    if (in)
        window->OnFocusIn();
    else
        window->OnFocusOut();
    // This object goes with its window, so a null pointer means that the window must not be used
    // and the parent is not told.
    if (!self)
        return false;
    auto* parent = dynamic_cast<EventWindow*>(window->GetParentWindow());
    if (parent != nullptr && in)
        parent->OnChildFocusIn(window);
    else if (parent != nullptr)
        parent->OnChildFocusOut(window);
    return false;
}

bool EventWindowListenerQObject::HandleEnter(QWidget*, QEvent*)
{
    m_Window->OnMouseEnter();
    return false;
}

bool EventWindowListenerQObject::HandleLeave(QWidget*, QEvent*)
{
    m_Window->OnMouseLeave();
    return false;
}

bool EventWindowListenerQObject::HandlePaint(QWidget* watched, QEvent* event)
{
    auto* paint = dynamic_cast<QPaintEvent*>(event);
    if (paint == nullptr)
        return false;
    // Gone before the widget's own painting may begin: one painter at a time.
    std::unique_ptr<QtSurface> surface(QtSurface::Create(PaintDeviceHandle(watched)));
    const QRect area = paint->rect();
    // QRect's right is left + width - 1: a width of 0 at x 5 gives right 4 and counts as empty, a
    // width of 1 gives 5 and does not. An empty area is not set on the surface.
    if (area.left() <= area.right() && area.top() <= area.bottom())
        surface->SetUpdateRect(FromQRect(area));
    return m_Window->OnPaint(surface.get());
}

bool EventWindowListenerQObject::HandleResize(QWidget*, QEvent* event)
{
    auto* resize = dynamic_cast<QResizeEvent*>(event);
    if (resize == nullptr)
        return false;
    const QSize size = resize->size();
    QPointer<EventWindowListenerQObject> self(this);
    m_Window->OnResizeRect(GuiRect(0, 0, size.width(), size.height()));
    // OnResizeRect may have deleted the window; the size was copied beforehand.
    if (self)
        m_Window->OnSize(size.width(), size.height());
    return false;
}

bool EventWindowListenerQObject::HandleClose(QWidget*, QEvent* event)
{
    if (m_Window->OnClose())
        return false;
    // Both steps are needed: a close event starts out accepted, so withholding it from the widget
    // would not by itself keep the window open.
    event->ignore();
    return true;
}

bool EventWindowListenerQObject::HandleActivate(QWidget*, QEvent*)
{
    if (auto* managed = dynamic_cast<ManagedWindow*>(m_Window))
        managed->OnActivate();
    return false;
}

bool EventWindowListenerQObject::HandleDeactivate(QWidget*, QEvent*)
{
    if (auto* managed = dynamic_cast<ManagedWindow*>(m_Window))
        managed->OnDeactivate();
    return false;
}

bool EventWindowListenerQObject::HandleWheel(QWidget*, QEvent* event)
{
    auto* wheel = dynamic_cast<QWheelEvent*>(event);
    if (wheel == nullptr)
        return false;
    const QPoint angle = wheel->angleDelta();
    // The vertical axis wins when both have moved; the horizontal part is then dropped. An angle
    // of 120 gives 100, and -15 gives -1500 / 120 = -12 after truncation.
    const bool vertical = angle.y() != 0;
    // In 64 bits: a delta near the limits of int must not overflow on the way.
    const int delta = static_cast<int>(int64_t(vertical ? angle.y() : angle.x()) * 100 / 120);
    const QPoint global = wheel->globalPosition().toPoint();
    m_Window->OnMouseWheel(ModifiersOf(wheel->modifiers()), delta, global.x(), global.y(), vertical);
    return false;
}

bool EventWindowListenerQObject::HandleDragEnter(QWidget*, QEvent* event)
{
    auto* drag = dynamic_cast<QDragEnterEvent*>(event);
    if (drag == nullptr)
        return false;
    if (!m_Window->OnDragEnter(DropDataOf(drag->mimeData()), ToGuiPoint(drag->pos())))
        return false;
    // A refused drag was left to the widget above. An accepted one takes the action the source
    // proposes and is withheld, so that the widget cannot refuse it again.
    drag->setDropAction(drag->proposedAction());
    drag->accept();
    return true;
}

bool EventWindowListenerQObject::HandleDragMove(QWidget*, QEvent* event)
{
    auto* drag = dynamic_cast<QDragMoveEvent*>(event);
    if (drag == nullptr)
        return false;
    // The answer only decides whether the widget sees the event; the event's own accepted state is
    // not changed here.
    return m_Window->OnDragMove(DropDataOf(drag->mimeData()), ToGuiPoint(drag->pos()));
}

bool EventWindowListenerQObject::HandleDragLeave(QWidget*, QEvent* event)
{
    if (dynamic_cast<QDragLeaveEvent*>(event) == nullptr)
        return false;
    return m_Window->OnDragLeave();
}

bool EventWindowListenerQObject::HandleDrop(QWidget*, QEvent* event)
{
    auto* drop = dynamic_cast<QDropEvent*>(event);
    QWidget* widget = GetQWidget(m_Window);
    // The window's widget is asked even when the drop arrived on the viewport.
    if (drop == nullptr || widget == nullptr || !widget->acceptDrops())
        return false;
    return m_Window->OnDrop(DropDataOf(drop->mimeData()), ToGuiPoint(drop->pos()));
}

// Gives bridges to children added after the filters were installed. Qt sends this event once the
// child is polished; when a child is merely added it may still be under construction and its class
// not yet known.
bool EventWindowListenerQObject::HandleChildPolished(QWidget*, QEvent* event)
{
    auto* childEvent = dynamic_cast<QChildEvent*>(event);
    QWidget* widget = GetQWidget(m_Window);
    if (childEvent == nullptr || widget == nullptr)
        return false;
    auto* child = qobject_cast<QWidget*>(childEvent->child());
    // A child that is a window of its own, such as a dialog, does not report to this one.
    if (child != nullptr && !child->isWindow() && IsInsideWindow(widget, child))
        CreateChildBridges(child);
    return false;
}

bool EventWindowListenerQObject::HandleWindowStateChange(QWidget* watched, QEvent* event)
{
    auto* managed = dynamic_cast<ManagedWindow*>(m_Window);
    auto* change = dynamic_cast<QWindowStateChangeEvent*>(event);
    if (managed == nullptr || change == nullptr)
        return false;
    QPointer<EventWindowListenerQObject> self(this);
    // Guarded apart from this object, since a handler may delete the widget while the window lives
    // on.
    QPointer<QWidget> widget = GetQWidget(m_Window);
    const Qt::WindowStates before = change->oldState();
    // Activation is reported when the window was minimized or inactive before and is active now.
    if ((before.testFlag(Qt::WindowMinimized) || !before.testFlag(Qt::WindowActive)) && managed->IsActiveWindow())
    {
        managed->OnActivate();
        if (!self)
            return false;
        auto* mainWindow = qobject_cast<QMainWindow*>(watched);
        if (mainWindow != nullptr && mainWindow->parent() == nullptr && QApplication::activeWindow() != mainWindow)
            QApplication::setActiveWindow(mainWindow);
    }
    if (!widget)
        return false;
    const bool fullScreenNow = widget->windowState().testFlag(Qt::WindowFullScreen);
    // Only a real change is reported: maximizing a normal window leaves both sides false.
    if (fullScreenNow != before.testFlag(Qt::WindowFullScreen))
    {
        managed->OnFullScreenChanged(fullScreenNow);
        if (!self || !widget)
            return false;
    }
    // Tested on the present state alone, so every state change that finds the widget minimized is
    // reported.
    if (widget->isMinimized())
        managed->OnMinimized();
    return false;
}

bool EventWindowListenerQObject::HandleToolTip(QWidget* watched, QEvent* event)
{
    auto* help = dynamic_cast<QHelpEvent*>(event);
    if (help == nullptr)
        return false;
    const int mode = static_cast<ToolTipCallback*>(m_Window)->GetToolTipMode();
    // The widget shows its own tool-tip text.
    if (mode == ToolTipCallback::TOOLTIP_STATIC)
        return false;
    if (mode != ToolTipCallback::TOOLTIP_DYNAMIC)
    {
        event->ignore();
        return false;
    }
    // GetToolTipText can be overridden and might delete the widget; the pointer is then null,
    // which showText accepts.
    QPointer<QWidget> source = watched;
    const Kel::String text = static_cast<ToolTipCallback*>(m_Window)->GetToolTipText(ToGuiPoint(help->pos()));
    if (text.IsEmpty())
    {
        event->ignore();
        // An empty text hides a tip that is still showing from another point.
        QToolTip::showText(help->globalPos(), QString());
        return false;
    }
    // Names from the network: shown as they are, never read as rich text.
    QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(ToQString(text), Qt::WhiteSpaceNoWrap),
                       source.data());
    return false;
}
