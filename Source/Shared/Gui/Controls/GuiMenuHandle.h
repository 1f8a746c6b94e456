// GuiMenuHandle: a copyable handle to one QMenu that reads null as soon as the menu is
// deleted. Every handle, copies included, owns a guard of its own.
#pragma once

template <typename T>
class QPointer;
class QMenu;

class GuiMenuHandle
{
public:
    GuiMenuHandle();
    // Null allowed.
    explicit GuiMenuHandle(QMenu* menu);
    GuiMenuHandle(const GuiMenuHandle& other);
    GuiMenuHandle& operator=(const GuiMenuHandle& other);
    ~GuiMenuHandle();

    // The menu, or null when there is none or it was deleted.
    QMenu* Get() const;
    bool IsValid() const { return Get() != nullptr; }

private:
    QPointer<QMenu>* m_Guard;
};

// An action handed to a caller, who owns the handle (not the action, which is not
// guarded). Two handles are equal when they hold the same action.
class QAction;

class QActionHandle
{
public:
    explicit QActionHandle(QAction* action) : m_Action(action) {}

    QAction* Get() const { return m_Action; }
    bool operator==(const QActionHandle& other) const { return m_Action == other.m_Action; }

private:
    QAction* m_Action;
};
