// An owning pointer kept by value in its owner: the object beside the holder that
// deletes it. Construct (or Reset) where T is complete; destroy anywhere.
#pragma once

#include "Utils/TDeleterHelper.h"

template <typename T>
class TOwnedPtr
{
public:
    explicit TOwnedPtr(T* object = nullptr) : m_Object(object), m_Holder(new TDeleterHelper<T>(object)) {}
    ~TOwnedPtr() { delete m_Holder; }

    TOwnedPtr(const TOwnedPtr&) = delete;
    TOwnedPtr& operator=(const TOwnedPtr&) = delete;

    T* Get() const { return m_Object; }

    // Replacing the pointer with itself keeps the object; null deletes the current one.
    void Reset(T* object)
    {
        if (object == m_Object)
            return;
        m_Object = object;
        m_Holder->DeleteObject();
        m_Holder->ResetObject(object);
    }

    // Hands the object to the caller, who now owns it.
    T* Release()
    {
        m_Holder->ReleaseObject();
        T* object = m_Object;
        m_Object = nullptr;
        return object;
    }

private:
    T* m_Object;
    DeleterHelperBase* m_Holder;
};
