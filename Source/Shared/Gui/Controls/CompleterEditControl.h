// CompleterEditControl: a single-line text field that offers completions from a list
// of texts while the user types (case-insensitive, through a QCompleter) and tells its
// listener which one the user picked. Over a multi-line field it only keeps the list.
//
// Every entry into the field from outside selects its whole text once, whatever the
// text field's select-all switch says. The completer is a Qt child of the line edit:
// when the form goes first, the control does not delete it again. GUI thread only.
#pragma once

#include "Gui/Controls/EditControl.h"
#include "Utils/KelString.h"

#include <QCompleter>
#include <QObject>
#include <QPointer>

class CompleterCallback;
class CompleterEditControl;
class QCompleter;

// Forwards the completer's choice to the control's listener.
class CompleterCallbackQObject : public QObject
{
    Q_OBJECT

public:
    CompleterCallbackQObject(QCompleter* completer, CompleterEditControl* control);

public slots:
    void activated(const QString& text);

private:
    CompleterEditControl* m_Control;
};

class CompleterEditControl : public EditControl
{
public:
    // Over the form's field. callback, listener: not owned, null allowed.
    CompleterEditControl(GuiWindow* parent, EditControlCallback* callback, CompleterCallback* listener,
                         const ControlId& id, bool unused = false);
    ~CompleterEditControl() override;

    // Keeps a copy and, over a line edit, installs a new completer in place of the last.
    void SetCompletions(const Kel::StringList& completions);
    // Case-sensitive, whole text, against the stored list.
    bool HasCompletion(const Kel::String& text) const;
    // Empty without completer.
    Kel::String GetCurrentCompletion() const;
    CompleterCallback* GetListener() const { return m_Listener; }
    // Null before SetCompletions, or once the line edit took it with it.
    QCompleter* GetCompleter() const { return m_Completer.data(); }

    void OnFocusIn() override;
    void OnFocusOut() override;

private:
    CompleterCallback* m_Listener;
    QPointer<QCompleter> m_Completer;
    QPointer<CompleterCallbackQObject> m_Bridge;
    bool m_Focused = false;
    Kel::StringList m_Completions;
};
