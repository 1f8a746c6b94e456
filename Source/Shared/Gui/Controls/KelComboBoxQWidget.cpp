#include "Gui/Controls/KelComboBoxQWidget.h"

#include "Gui/Controls/ComboBoxCallback.h"
#include "Gui/Controls/KelComboBoxListViewQObject.h"
#include "Gui/Drawing/HotKeyCode.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSet>
#include <memory>

namespace {

// Keys the open list keeps for itself; any other goes to the line edit.
bool IsListNavigationKey(int key)
{
    static const QSet<int> keys = {Qt::Key_Up,       Qt::Key_Down,   Qt::Key_Escape, Qt::Key_Tab,
                                   Qt::Key_Backtab,  Qt::Key_Home,   Qt::Key_End,    Qt::Key_PageUp,
                                   Qt::Key_PageDown, Qt::Key_Return, Qt::Key_Enter};
    return keys.contains(key);
}

} // namespace

KelComboBoxQWidget::KelComboBoxQWidget(QWidget* parent) : QComboBox(parent)
{
    ensurePolished();
    setView(new KelComboBoxListViewQObject(this));
    view()->installEventFilter(this);
}

void KelComboBoxQWidget::SetCallback(GuiComboBox* control, ComboBoxCallback* callback)
{
    m_Control = control;
    m_Callback = callback;
}

KelComboBoxListViewQObject* KelComboBoxQWidget::GetListView() const
{
    return qobject_cast<KelComboBoxListViewQObject*>(view());
}

bool KelComboBoxQWidget::eventFilter(QObject* watched, QEvent* event)
{
    const bool isKey = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    if (watched == view() && isKey && lineEdit() != nullptr)
    {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!IsListNavigationKey(key->key()))
            // Straight to the line edit, past its filters and without propagation.
            static_cast<QObject*>(lineEdit())->event(event);
        else if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            // Only told: by the time the press arrives Qt has closed the list and chosen
            // the item, and the box's own handling would choose it a second time.
            ReportKey(*key);
        // The view handles the key as well.
        return false;
    }
    return QComboBox::eventFilter(watched, event);
}

void KelComboBoxQWidget::showPopup()
{
    QComboBox::showPopup();
    if (m_Callback != nullptr && m_Control != nullptr)
        m_Callback->OnDropDownOpened(m_Control);
}

void KelComboBoxQWidget::hidePopup()
{
    const bool wasVisible = view() != nullptr && view()->isVisible();
    QComboBox::hidePopup();
    if (wasVisible && m_Callback != nullptr && m_Control != nullptr)
        m_Callback->OnDropDownClosed(m_Control);
}

void KelComboBoxQWidget::keyPressEvent(QKeyEvent* event)
{
    ReportKey(*event);
    QComboBox::keyPressEvent(event);
}

void KelComboBoxQWidget::ReportKey(const QKeyEvent& event)
{
    if (m_Callback == nullptr || m_Control == nullptr)
        return;
    std::unique_ptr<HotKeyCode> key(HotKeyCode::FromQKeyEvent(event));
    if (key)
        m_Callback->OnKeyDown(m_Control, *key);
}
