// MainWindowWithCustomTitleBar: the main-window widget of an overlapped window that
// draws its own title bar; no window flags of its own and at least 280 pixels wide.
#pragma once

#include <QMainWindow>

class MainWindowWithCustomTitleBar : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr int kMinimumWidth = 280;

    explicit MainWindowWithCustomTitleBar(QWidget* parent);
};
