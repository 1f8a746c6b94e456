// The sharing behind pens, brushes and clip regions: a value (TGuiSharedRef) points to a
// reference-counted body (TGuiSharedBody). Counts are plain integers: these values
// belong to the GUI thread. Each family has one permanent body (its default or empty
// body) that no release ever frees, so values held in static objects can be released at
// exit in any order.
#pragma once

#include <cstdint>

template <typename Body>
class TGuiSharedBody
{
public:
    TGuiSharedBody(const TGuiSharedBody&) = delete;
    TGuiSharedBody& operator=(const TGuiSharedBody&) = delete;

    void AddRef() { ++m_RefCount; }
    // Frees the body when the last reference goes, unless it is permanent.
    void Release()
    {
        if (--m_RefCount == 0 && !m_Permanent)
            delete static_cast<Body*>(this);
    }
    // The number of values referring to the body; 1 when it is made.
    int64_t GetRefCount() const { return m_RefCount; }
    bool IsPermanent() const { return m_Permanent; }

protected:
    explicit TGuiSharedBody(bool permanent = false) : m_Permanent(permanent) {}
    ~TGuiSharedBody() = default;

private:
    int64_t m_RefCount = 1;
    bool m_Permanent;
};

// One counted reference to a body. Takes over the reference a new body starts with.
template <typename Body>
class TGuiSharedRef
{
public:
    explicit TGuiSharedRef(Body* adopted) : m_Body(adopted) {}
    TGuiSharedRef(const TGuiSharedRef& other) : m_Body(other.m_Body) { m_Body->AddRef(); }
    // The new body gains its reference before the old one is released, so assigning a
    // value to itself is safe.
    TGuiSharedRef& operator=(const TGuiSharedRef& other)
    {
        other.m_Body->AddRef();
        m_Body->Release();
        m_Body = other.m_Body;
        return *this;
    }
    ~TGuiSharedRef() { m_Body->Release(); }

    Body* Get() const { return m_Body; }
    Body* operator->() const { return m_Body; }

    // A new reference to a body that lives on (a permanent one).
    static TGuiSharedRef Share(Body* body)
    {
        body->AddRef();
        return TGuiSharedRef(body);
    }

private:
    Body* m_Body;
};
