// GuiWidgetHandle: a copyable handle to one Qt widget that reads null as soon as the
// widget is deleted. Every handle, copies included, owns a guard of its own.
#pragma once

template <typename T>
class QPointer;
class QWidget;

class GuiWidgetHandle
{
public:
    GuiWidgetHandle();
    // Null allowed.
    explicit GuiWidgetHandle(QWidget* widget);
    GuiWidgetHandle(const GuiWidgetHandle& other);
    GuiWidgetHandle& operator=(const GuiWidgetHandle& other);
    ~GuiWidgetHandle();

    // The widget, or null when there is none or it was deleted.
    QWidget* Get() const;
    bool IsValid() const { return Get() != nullptr; }
    // Both guard the same widget (two null handles are equal).
    bool operator==(const GuiWidgetHandle& other) const { return Get() == other.Get(); }
    bool operator!=(const GuiWidgetHandle& other) const { return !(*this == other); }

private:
    QPointer<QWidget>* m_Guard;
};
