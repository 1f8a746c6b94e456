// QMenuNoMouseWheel: a menu that, while it exists, takes every wheel event of the
// application for itself, so nothing under an open menu scrolls. It installs itself as
// the application's event filter when an application object exists.
#pragma once

#include <QMenu>

class QMenuNoMouseWheel : public QMenu
{
    Q_OBJECT

public:
    QMenuNoMouseWheel(const QString& title, QWidget* parent);
    ~QMenuNoMouseWheel() override;

    // Wheel events are handed to the menu's own wheel handler and go no further.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void RemoveApplicationFilter();

private:
    bool m_Filtering = false;
};
