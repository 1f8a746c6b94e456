// The poster's Qt side: an object on the GUI thread that receives the posted events and
// hands each one to its callback (the poster's implementation part).
#pragma once

#include <QObject>

class QEvent;

class IMessagePosterQObjectCallback
{
public:
    virtual ~IMessagePosterQObjectCallback();
    virtual void OnPosterEvent(QEvent* event) = 0;
};

class MessagePosterEventHandlerQObject : public QObject
{
public:
    // The callback is not owned and outlives this object.
    explicit MessagePosterEventHandlerQObject(IMessagePosterQObjectCallback* callback);

    // Every event goes to the callback and counts as handled.
    bool event(QEvent* event) override;

private:
    IMessagePosterQObjectCallback* m_Callback;
};
