// The owned-pointer idiom: an owner keeps the raw pointer beside a small polymorphic
// holder made for the object's type, and deletes, releases or replaces the object
// only through that holder. The owner's destructor then never needs the owned type
// to be complete: only the place that makes the holder does.
#pragma once

class DeleterHelperBase
{
public:
    virtual ~DeleterHelperBase() {}
    // Destroys the held object (if any); the holder is then empty.
    virtual void DeleteObject() = 0;
    // Forgets the held object without destroying it; the caller now owns it.
    virtual void ReleaseObject() = 0;
    // Destroys the held object, then holds the new one.
    virtual void ResetObject(void* object) = 0;
};

template <typename T>
class TDeleterHelper : public DeleterHelperBase
{
public:
    explicit TDeleterHelper(T* object = nullptr) : m_Held(object) {}
    ~TDeleterHelper() override { DeleteObject(); }

    TDeleterHelper(const TDeleterHelper&) = delete;
    TDeleterHelper& operator=(const TDeleterHelper&) = delete;

    void DeleteObject() override
    {
        T* held = m_Held;
        m_Held = nullptr;
        delete held;
    }
    void ReleaseObject() override { m_Held = nullptr; }
    void ResetObject(void* object) override { ResetObject(static_cast<T*>(object)); }
    void ResetObject(T* object)
    {
        DeleteObject();
        m_Held = object;
    }

    T* GetObject() const { return m_Held; }

private:
    T* m_Held;
};
