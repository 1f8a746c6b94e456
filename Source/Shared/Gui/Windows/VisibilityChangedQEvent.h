// VisibilityChangedQEvent: a dock widget's visibility change, posted so that changes
// within one turn of the event loop can be coalesced. Its type is registered with Qt
// on first use.
#pragma once

#include <QEvent>

class VisibilityChangedQEvent : public QEvent
{
public:
    explicit VisibilityChangedQEvent(bool visible) : QEvent(GetType()), m_Visible(visible) {}

    static QEvent::Type GetType();
    bool IsVisible() const { return m_Visible; }

private:
    bool m_Visible;
};
