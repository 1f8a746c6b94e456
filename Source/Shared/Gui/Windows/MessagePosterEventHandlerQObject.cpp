/*
 * Passes what Qt delivers to the handler object on to the callback, which picks out the posted
 * messages.
 */
#include "Gui/Windows/MessagePosterEventHandlerQObject.h"

IMessagePosterQObjectCallback::~IMessagePosterQObjectCallback() = default;

MessagePosterEventHandlerQObject::MessagePosterEventHandlerQObject(IMessagePosterQObjectCallback* callback) :
    m_Callback(callback)
{
}

bool MessagePosterEventHandlerQObject::event(QEvent* event)
{
    m_Callback->OnPosterEvent(event);
    return true;
}
