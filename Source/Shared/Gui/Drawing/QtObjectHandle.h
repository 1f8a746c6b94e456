// The toolkit part of a drawing value: one Qt object of value type (QPen, QBrush,
// QRegion) on the heap, owned by the handle. Copying a handle copies the Qt object.
#pragma once

#include "Utils/TOwnedPtr.h"

template <typename QtObject>
class TQtObjectHandle
{
public:
    explicit TQtObjectHandle(const QtObject& object) : m_Object(new QtObject(object)) {}
    TQtObjectHandle(const TQtObjectHandle& other) : m_Object(new QtObject(*other.m_Object.Get())) {}
    TQtObjectHandle& operator=(const TQtObjectHandle& other)
    {
        m_Object.Reset(new QtObject(*other.m_Object.Get()));
        return *this;
    }

    QtObject* Get() const { return m_Object.Get(); }

private:
    TOwnedPtr<QtObject> m_Object;
};
