// KelComboBoxQWidget: the QComboBox the form loader makes for forms (and GuiComboBox
// makes in code), with the framework's drop-down list (KelComboBoxListViewQObject).
// Once a GuiComboBox binds it, it tells the control's callback of the list opening and
// closing and of key presses; while the list is open, keys other than navigation go to
// an editable box's line edit, and Return and Enter (press and release) are told as
// keys. The control unbinds it when it goes, so a widget that outlives its control
// calls nothing.
#pragma once

#include <QComboBox>

class ComboBoxCallback;
class GuiComboBox;
class KelComboBoxListViewQObject;

class KelComboBoxQWidget : public QComboBox
{
    Q_OBJECT

public:
    explicit KelComboBoxQWidget(QWidget* parent = nullptr);

    // Null for both unbinds it.
    void SetCallback(GuiComboBox* control, ComboBoxCallback* callback);
    KelComboBoxListViewQObject* GetListView() const;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showPopup() override;
    // Tells of the closing only when the list was visible.
    void hidePopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // OnKeyDown, when the key makes a hot key.
    void ReportKey(const QKeyEvent& event);

    ComboBoxCallback* m_Callback = nullptr;
    GuiComboBox* m_Control = nullptr;
};
