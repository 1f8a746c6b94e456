// CursorHandle: how event windows hand mouse cursors around: an owned copy of a Qt
// cursor, or none. A value type.
#pragma once

#include <QCursor>
#include <memory>

class CursorHandle
{
public:
    CursorHandle() = default;
    explicit CursorHandle(const QCursor& cursor) : m_Cursor(std::make_unique<QCursor>(cursor)) {}
    CursorHandle(const CursorHandle& other) { *this = other; }
    CursorHandle& operator=(const CursorHandle& other)
    {
        if (this != &other)
            m_Cursor.reset(other.m_Cursor ? new QCursor(*other.m_Cursor) : nullptr);
        return *this;
    }

    // Null when the handle holds none.
    const QCursor* GetQCursor() const { return m_Cursor.get(); }

private:
    std::unique_ptr<QCursor> m_Cursor;
};
