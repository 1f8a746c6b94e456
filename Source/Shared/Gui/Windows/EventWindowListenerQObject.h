// EventWindowListenerQObject: the event filter of an EventWindow's widget (and of an
// item view's viewport). It turns Qt's events into calls of the window's handlers:
// mouse buttons, positions and modifiers into the framework's values, left and right
// presses within 50 ms into chord clicks, paint events into drawing surfaces, dropped
// local files into GuiDropData, tool-tip requests into the window's texts. It also makes
// a command bridge (EventWindowChildQObject) for every child widget of the window.
//
// Events of the viewport are handled like the widget's (positions mapped into the
// widget) but never consumed, and its paint events are left alone. Events of an
// unexpected class, and keys without a hot key, are not delivered.
//
// A handler may delete the window, and with it this object; after each handler call
// the filter checks that it lives before it goes on. A handler may also switch chord
// clicks off while the queue delivers: the queue and its timer are then kept until the
// delivery returns, and every queued event is delivered once. GUI thread only.
#pragma once

#include "Utils/OwnedPtrMap.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

class EventWindow;
class EventWindowChildQObject;
class MouseEventQueue;
class QTimer;
class QWidget;

class EventWindowListenerQObject : public QObject
{
    Q_OBJECT

public:
    // How long a left or right press waits for the other button.
    static constexpr int kChordIntervalMs = 50;

    // Installs the filters on the window's widget (when it has one).
    explicit EventWindowListenerQObject(EventWindow* window);
    ~EventWindowListenerQObject() override;

    // On the window's current widget and its item-view viewport, never twice; then
    // makes the bridges of the widget's children.
    void InstallFilters();
    // From where they were installed; deletes every bridge.
    void RemoveFilters();
    // A bridge for every descendant widget of root that has none (root itself too when
    // it is not the window's widget).
    void CreateChildBridges(QWidget* root);

    void EnableChordClicks(bool on);
    bool IsChordClicksEnabled() const { return m_MouseQueue != nullptr; }

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    // The chord timer ran out: delivers what waited.
    void ProcessPotentialChordClickEvent();

private:
    using Handler = bool (EventWindowListenerQObject::*)(QWidget* watched, QEvent* event);
    struct HandlerRow;
    static const HandlerRow kHandlers[];

    bool HandleMouse(QWidget* watched, QEvent* event);
    bool HandleKey(QWidget* watched, QEvent* event);
    bool HandleShortcutOverride(QWidget* watched, QEvent* event);
    bool HandleFocus(QWidget* watched, QEvent* event);
    bool HandleEnter(QWidget* watched, QEvent* event);
    bool HandleLeave(QWidget* watched, QEvent* event);
    bool HandlePaint(QWidget* watched, QEvent* event);
    bool HandleResize(QWidget* watched, QEvent* event);
    bool HandleClose(QWidget* watched, QEvent* event);
    bool HandleActivate(QWidget* watched, QEvent* event);
    bool HandleDeactivate(QWidget* watched, QEvent* event);
    bool HandleWheel(QWidget* watched, QEvent* event);
    bool HandleDragEnter(QWidget* watched, QEvent* event);
    bool HandleDragMove(QWidget* watched, QEvent* event);
    bool HandleDragLeave(QWidget* watched, QEvent* event);
    bool HandleDrop(QWidget* watched, QEvent* event);
    bool HandleChildPolished(QWidget* watched, QEvent* event);
    bool HandleWindowStateChange(QWidget* watched, QEvent* event);
    bool HandleToolTip(QWidget* watched, QEvent* event);

    // Delivers the queue, then frees what was switched off meanwhile.
    void FlushQueue();
    // Queues and timers switched off: each goes once no flush of it runs any more.
    void ReleaseRetired();

    EventWindow* m_Window;
    std::unique_ptr<QTimer> m_ChordTimer;
    std::unique_ptr<MouseEventQueue> m_MouseQueue;
    OwnedPtrMap<QWidget*, EventWindowChildQObject> m_ChildBridges;
    std::vector<std::unique_ptr<MouseEventQueue>> m_RetiredQueues;
    std::vector<std::unique_ptr<QTimer>> m_RetiredTimers;
    // Where the filters are installed.
    QPointer<QWidget> m_FilteredWidget;
    QPointer<QWidget> m_FilteredViewport;
};
