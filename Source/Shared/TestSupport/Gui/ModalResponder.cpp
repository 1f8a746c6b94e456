/*
 * Turns the answers a test queues into actions on a live modal window. Type, SetText, Click and
 * Press each wrap their work in a closure and append it through Run, which returns the answer so
 * that calls chain. The closures look their control up when they are played, because the window
 * does not exist yet when the test queues them. A ModalResponder enters itself in ModalWatcher's
 * list; the watcher calls TakeAnswer, which records a DescribeModal snapshot and moves the front
 * answer out of the queue. A control that cannot be found ends in ModalWatcher::Refuse.
 */
#include "TestSupport/Gui/ModalResponder.h"

#include "TestSupport/Gui/ModalWatcher.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace TestSupport {

namespace {

const char kIdProperty[] = "KelId";

// "&Yes" as a person reads it: "Yes" ("&&" stays one "&").
QString WithoutMnemonic(const QString& text)
{
    QString result;
    for (int i = 0; i < text.size(); ++i)
    {
        // Skips the '&' and copies the character after it unexamined, so "Save && &Quit" gives
        // "Save & Quit". A single '&' at the very end has nothing after it and is kept.
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        result += text.at(i);
    }
    return result;
}

// Buttons and line edits have a "text" property too. Without this test GetStaticText would claim
// them as static texts and DescribeModal would list no buttons.
bool IsEditor(const QWidget* widget)
{
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QTextEdit*>(widget);
}

// A label's text, or the "text" property of a widget that only shows text.
bool GetStaticText(const QWidget* widget, QString& text)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget))
    {
        text = label->text();
        return true;
    }
    if (IsEditor(widget) || widget->metaObject()->indexOfProperty("text") < 0)
        return false;
    text = widget->property("text").toString();
    return true;
}

// Finds the control or fails the test and closes the window.
QWidget* FindOrRefuse(QWidget* modal, const Control& control)
{
    // On null the window has already been refused, so a step must stop there.
    QWidget* widget = control.FindIn(modal);
    if (widget == nullptr)
        ModalWatcher::Refuse(modal, "The modal window has no control with " + control.Describe());
    return widget;
}

// The application's focus widget when it lies in the window, else the window's own
// (the one that has the focus whenever the window is active, which a window of the
// offscreen platform need not be); null when neither.
QWidget* FocusIn(QWidget* modal)
{
    QWidget* focus = QApplication::focusWidget();
    // isAncestorOf is false for the widget itself, hence the separate comparison with the window.
    if (focus != nullptr && (focus == modal || modal->isAncestorOf(focus)))
        return focus;
    return modal->focusWidget();
}

void SelectAll(QWidget* field)
{
    // These types share no base with a selectAll, so each is tried in turn; a field of another
    // type keeps the selection it has.
    if (auto* line = qobject_cast<QLineEdit*>(field))
        line->selectAll();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(field))
        plain->selectAll();
    else if (auto* rich = qobject_cast<QTextEdit*>(field))
        rich->selectAll();
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(field))
        spin->selectAll();
}

} // namespace

Control Control::Id(int id)
{
    return Control(Kind::ID, id, QString());
}

Control Control::Name(const QString& objectName)
{
    // The -1 is a filler: FindIn and Describe read just the member that belongs to the kind.
    return Control(Kind::NAME, -1, objectName);
}

Control Control::Text(const QString& text)
{
    return Control(Kind::TEXT, -1, text);
}

QWidget* Control::FindIn(QWidget* root) const
{
    if (root == nullptr)
        return nullptr;
    // The root itself is not a candidate, and hidden widgets can match, since visibility is not
    // checked here.
    for (QWidget* widget : root->findChildren<QWidget*>())
    {
        switch (m_Kind)
        {
            case Kind::ID:
            {
                bool isNumber = false;
                const int id = widget->property(kIdProperty).toInt(&isNumber);
                // A widget without the property converts to 0 with isNumber false; without the
                // flag, Id(0) would match the first such widget.
                if (isNumber && id == m_Id)
                    return widget;
                break;
            }
            case Kind::NAME:
                if (widget->objectName() == m_Text)
                    return widget;
                break;
            case Kind::TEXT:
                // Only the button's side loses its mnemonic: Text("Yes") finds "&Yes", while
                // Text("&Yes") does not.
                if (auto* button = qobject_cast<QAbstractButton*>(widget);
                    button != nullptr && WithoutMnemonic(button->text()) == m_Text)
                    return widget;
                break;
        }
    }
    return nullptr;
}

std::string Control::Describe() const
{
    switch (m_Kind)
    {
        case Kind::ID: return "id " + std::to_string(m_Id);
        case Kind::NAME: return "name '" + m_Text.toStdString() + "'";
        case Kind::TEXT: return "text '" + m_Text.toStdString() + "'";
    }
    return std::string();
}

ModalAnswer& ModalAnswer::Type(const Control& field, const QString& text)
{
    // Captured by value, because the step runs from the event loop after the caller's arguments
    // may be gone.
    return Run([field, text](QWidget* modal) {
        QWidget* widget = FindOrRefuse(modal, field);
        if (widget == nullptr)
            return;
        widget->setFocus(Qt::OtherFocusReason);
        // With the old text selected, the first key replaces it: "abc" followed by typing "x"
        // leaves "x". An empty new text sends no key, so the old text stays.
        SelectAll(widget);
        QTest::keyClicks(widget, text);
    });
}

ModalAnswer& ModalAnswer::SetText(const Control& field, const QString& text)
{
    return Run([field, text](QWidget* modal) {
        QWidget* widget = FindOrRefuse(modal, field);
        if (widget == nullptr)
            return;
        if (auto* line = qobject_cast<QLineEdit*>(widget))
        {
            line->setText(text);
            // QLineEdit::setText emits textChanged but not textEdited, so code listening for a
            // user's edit needs this signal sent by hand.
            emit line->textEdited(text);
        }
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
        {
            plain->setPlainText(text);
        }
        else
        {
            ModalWatcher::Refuse(modal, "SetText takes a line edit or a plain-text edit: " + field.Describe());
        }
    });
}

// click() runs the button's handlers before it returns, so a button that closes the window does so
// in the middle of this step.
ModalAnswer& ModalAnswer::Click(const Control& button)
{
    return Run([button](QWidget* modal) {
        auto* widget = qobject_cast<QAbstractButton*>(FindOrRefuse(modal, button));
        if (widget != nullptr)
            widget->click();
    });
}

ModalAnswer& ModalAnswer::Press(int key, Qt::KeyboardModifiers modifiers)
{
    return Run([key, modifiers](QWidget* modal) {
        // Looked up when the step is played, so a Press after a Type goes to the field that Type
        // focused, unless the focus has moved since.
        QWidget* target = FocusIn(modal);
        QTest::keyClick(target != nullptr ? target : modal, static_cast<Qt::Key>(key), modifiers);
    });
}

ModalAnswer& ModalAnswer::Run(Step step)
{
    m_Steps.push_back(std::move(step));
    return *this;
}

ModalResponder::ModalResponder()
{
    InstallModalWatcher();
    // Registration puts this responder last in a list the watcher walks from the back, so one made
    // in an inner scope is asked before the outer ones.
    ModalWatcher::Register(this);
}

ModalResponder::~ModalResponder()
{
    // The derived part is already destroyed here, and Handles is pure virtual in this class, so
    // the watcher must lose the pointer before it can ask again.
    ModalWatcher::Unregister(this);
    EXPECT_TRUE(m_Answers.empty()) << m_Answers.size() << " answer(s) that no modal window took";
}

ModalAnswer& ModalResponder::Answer()
{
    // Growing a deque at its end leaves references to its elements valid, so a test may keep
    // adding steps to an earlier answer after queueing another. The reference ends when the answer
    // is taken or forgotten.
    m_Answers.emplace_back();
    return m_Answers.back();
}

bool ModalResponder::TakeAnswer(QWidget* modal, ModalAnswer& answer)
{
    if (m_Answers.empty())
        return false;
    // Recorded before any step of this answer plays. A window that stays open and takes a second
    // answer is recorded a second time.
    m_Seen.push_back(DescribeModal(modal));
    answer = std::move(m_Answers.front());
    m_Answers.pop_front();
    return true;
}

SeenModal DescribeModal(QWidget* modal)
{
    SeenModal seen;
    seen.className = modal->metaObject()->className();
    seen.title = modal->windowTitle().toStdString();
    for (QWidget* widget : modal->findChildren<QWidget*>())
    {
        // isVisibleTo asks about visibility relative to the window, which leaves out controls
        // hidden explicitly or inside a hidden parent.
        if (!widget->isVisibleTo(modal))
            continue;
        QString text;
        if (GetStaticText(widget, text))
            seen.texts.push_back(text.toStdString());
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            seen.buttons.push_back(button->text().toStdString() + (button->isEnabled() ? "" : " (disabled)"));
    }
    // A focused widget without an object name is given by its class in angle brackets, such as
    // "<QPushButton>".
    if (const QWidget* focus = FocusIn(modal))
        seen.focus = focus->objectName().isEmpty() ? std::string("<") + focus->metaObject()->className() + ">"
                                                   : focus->objectName().toStdString();
    return seen;
}

} // namespace TestSupport
