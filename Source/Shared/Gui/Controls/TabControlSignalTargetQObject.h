// TabControlSignalTargetQObject: receives the tab widget's currentChanged(int) and
// passes it to its TabControl. Deleting it disconnects it.
#pragma once

#include <QObject>

class TabControl;

class TabControlSignalTargetQObject : public QObject
{
    Q_OBJECT

public:
    // owner: not owned; it outlives the target.
    explicit TabControlSignalTargetQObject(TabControl* owner) : m_Owner(owner) {}

public slots:
    void tabChanged(int index);

private:
    TabControl* m_Owner;
};
