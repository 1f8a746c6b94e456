/*
 * Wraps one numbered command in a QAction and reports its triggers. A trigger runs from the
 * QAction to the bridge object, which asks the manager for its callback and passes on the action,
 * its number and whether a menu shows it. WindowActionImpl holds the QAction and the bridge, so
 * the setters here reach Qt through GetQAction(). Connect() must be called before triggers are
 * reported.
 */
#include "Gui/Controls/WindowAction.h"

#include "Gui/Controls/WindowActionImpl.h"
#include "Gui/Controls/WindowActionManager.h"
#include "Gui/Controls/WindowActionManagerCallback.h"
#include "Gui/Controls/WindowQAction.h"
#include "Gui/Drawing/HotKeyCode.h"
#include "Gui/Drawing/QtStringBridge.h"

#include <QKeySequence>
#include <algorithm>

WindowActionManagerCallbackQObject::WindowActionManagerCallbackQObject(WindowAction* windowAction, QAction* action,
                                                                       WindowActionManager* manager) :
    m_WindowAction(windowAction),
    m_Action(action),
    m_Manager(manager)
{
}

void WindowActionManagerCallbackQObject::triggered()
{
    // The callback is looked up at each trigger; without a manager or callback the trigger is
    // dropped.
    if (WindowActionManagerCallback* callback = m_Manager ? m_Manager->GetCallback() : nullptr)
        callback->OnWindowAction(m_WindowAction, m_WindowAction->GetNumber(), m_WindowAction->IsShownInMenu());
}

WindowActionImpl::~WindowActionImpl()
{
    // The signal is cut before the bridge is deleted, so the action cannot call into it during
    // teardown.
    if (m_Action && m_Bridge.Get())
        QObject::disconnect(m_Action.data(), &QAction::triggered, m_Bridge.Get(),
                            &WindowActionManagerCallbackQObject::triggered);
    m_Bridge.Reset(nullptr);
    m_Action.reset();
}

void WindowActionImpl::SetBridge(WindowActionManagerCallbackQObject* bridge)
{
    m_Bridge.Reset(bridge);
    if (m_Action && bridge)
    {
        QObject::connect(m_Action.data(), &QAction::triggered, bridge, &WindowActionManagerCallbackQObject::triggered);
        // Marks the action as wired to a manager; set only when a bridge was really connected.
        m_Action->setProperty(kConnectedToWindowActionManager, true);
    }
}

WindowAction::WindowAction(int number, int commandId, const Kel::String& name, const Kel::String& extraText) :
    m_Number(number),
    m_CommandId(commandId),
    m_Name(name),
    m_ExtraText(extraText),
    m_Imp(nullptr)
{
    WindowQAction* action = new WindowQAction(ToQString(name), this);
    action->setObjectName(QString::number(commandId));
    // GetQAction() goes through m_Imp without a null check, so nothing may call it before this
    // line.
    m_Imp.Reset(new WindowActionImpl(action));
}

WindowAction::~WindowAction()
{
    // The records are bare pointers: clearing them deletes neither pop-ups nor bridges.
    m_Menus.clear();
    m_Imp.Reset(nullptr);
}

void WindowAction::Connect(WindowActionManager* manager)
{
    m_Imp.Get()->SetBridge(new WindowActionManagerCallbackQObject(this, GetQAction(), manager));
}

QAction* WindowAction::GetQAction() const
{
    return m_Imp.Get()->GetAction();
}

void WindowAction::SetEnabled(bool enabled)
{
    if (QAction* action = GetQAction())
        action->setEnabled(enabled);
}

bool WindowAction::IsEnabled() const
{
    QAction* action = GetQAction();
    return action && action->isEnabled();
}

void WindowAction::SetChecked(bool checked)
{
    if (QAction* action = GetQAction())
    {
        // This is not undone by SetChecked(false): the action then stays checkable but unchecked.
        action->setCheckable(true);
        action->setChecked(checked);
    }
}

bool WindowAction::IsChecked() const
{
    QAction* action = GetQAction();
    return action && action->isCheckable() && action->isChecked();
}

void WindowAction::ClearShortcut()
{
    if (QAction* action = GetQAction())
        action->setShortcut(QKeySequence());
}

void WindowAction::SetText(const Kel::String& text)
{
    // Kept apart from m_Name, which still holds the name given at construction.
    m_MenuText = text;
    if (QAction* action = GetQAction())
        action->setText(ToQString(text));
}

void WindowAction::AddMenu(GuiPopupMenu* popup, PopupMenuCallbackQObject* bridge)
{
    m_Menus.push_back(MenuRecord{popup, bridge});
}

void WindowAction::RemoveMenu(GuiPopupMenu* popup)
{
    auto found =
        std::find_if(m_Menus.begin(), m_Menus.end(), [popup](const MenuRecord& r) { return r.m_Popup == popup; });
    // Erases one record, so a pop-up added twice must be removed twice before IsShownInMenu() can
    // turn false.
    if (found != m_Menus.end())
        m_Menus.erase(found);
}

Kel::String WindowAction::Describe() const
{
    // Empty fields keep their tabs, so positions stay fixed: number 3 named Copy with only the
    // shortcut Ctrl+C gives 3, Copy, two empty fields and Ctrl+C.
    QAction* action = GetQAction();
    Kel::String text = Kel::String::FromInt(m_Number);
    text += L"\t";
    text += m_Name;
    text += L"\t";
    text += m_ExtraText;
    text += L"\t";
    text += m_MenuText;
    text += L"\t";
    if (action)
        text += QKeySequenceToText(action->shortcut());
    if (!action || !action->isEnabled())
        text += L"\tDisabled";
    return text;
}
