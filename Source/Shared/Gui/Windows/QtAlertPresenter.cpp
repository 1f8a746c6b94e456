/*
 * Replaces the platform's alert presenter while the object lives. Each request first checks the
 * thread: on the GUI thread it runs a MacAlertQWidget, passing it the active window, and otherwise
 * it goes to the presenter saved at construction.
 */
#include "Gui/Windows/QtAlertPresenter.h"

#include "Gui/Windows/MacAlertQWidget.h"

#include <QApplication>
#include <QThread>

namespace {

bool OnGuiThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    // With no application, or one without widgets, the cast gives null, and the && then keeps
    // thread() from being called on a null pointer.
    return qobject_cast<const QApplication*>(application) != nullptr &&
           QThread::currentThread() == application->thread();
}

} // namespace

QtAlertPresenter::QtAlertPresenter() : m_Previous(Platform::SetAlertPresenter(this))
{
}

QtAlertPresenter::~QtAlertPresenter()
{
    // Presenters whose lifetimes overlap have to be destroyed in reverse order of construction, or
    // this would put back one that is gone.
    Platform::SetAlertPresenter(m_Previous);
}

void QtAlertPresenter::ShowMessage(const std::string& title, const std::string& text)
{
    if (!OnGuiThread())
    {
        m_Previous->ShowMessage(title, text);
        return;
    }
    MacAlertQWidget alert(QString::fromStdString(title), QString::fromStdString(text), QDialogButtonBox::Ok,
                          QApplication::activeWindow());
    alert.Run();
}

Platform::AssertionAnswer QtAlertPresenter::AskAssertion(const std::string& title, const std::string& text)
{
    if (!OnGuiThread())
        return m_Previous->AskAssertion(title, text);
    MacAlertQWidget alert(QString::fromStdString(title), QString::fromStdString(text),
                          QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel,
                          QApplication::activeWindow());
    alert.SetButtonText(QDialogButtonBox::Yes, QStringLiteral("Suppress"));
    alert.SetButtonText(QDialogButtonBox::No, QStringLiteral("Debug"));
    alert.SetButtonText(QDialogButtonBox::Cancel, QStringLiteral("Continue"));
    // The answer is chosen by button, not by label, and any result other than Yes or No counts as
    // CONTINUE.
    switch (alert.Run())
    {
        case QDialogButtonBox::Yes: return Platform::AssertionAnswer::SUPPRESS;
        case QDialogButtonBox::No: return Platform::AssertionAnswer::DEBUG;
        default: return Platform::AssertionAnswer::CONTINUE;
    }
}
