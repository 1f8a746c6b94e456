// ListboxCallbackQObject: the signal bridge of a list box: selection changes and item
// double clicks become calls of its ListBoxCallback (never null), with the control.
// The control owns it.
#pragma once

#include <QObject>

class GuiListBox;
class ListBoxCallback;
class QListWidget;
class QListWidgetItem;

class ListboxCallbackQObject : public QObject
{
    Q_OBJECT

public:
    ListboxCallbackQObject(GuiListBox* control, QListWidget* list, ListBoxCallback* callback);

public slots:
    virtual void itemSelectionChanged();
    virtual void itemDoubleClicked(QListWidgetItem* item);

private:
    GuiListBox* m_Control;
    ListBoxCallback* m_Callback;
};
