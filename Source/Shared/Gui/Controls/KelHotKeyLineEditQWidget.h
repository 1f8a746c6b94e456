// KelHotKeyLineEditQWidget: a line edit that captures a keyboard shortcut instead of
// text. Every key press (Tab, Return and Escape too) becomes the field's key and shows
// in Qt's portable text ("Ctrl+Shift+K"); modifier keys alone, keys the key table does
// not know and keys the filter refuses change nothing. No key shows the windowing
// module's string IDS_NONE_HOT_KEY_CONTROL ("None"). The form loader makes one for every
// widget of this class name. GUI thread only.
#pragma once

#include "Gui/Drawing/HotKeyCode.h"

#include <QLineEdit>
#include <cstdint>
#include <memory>

class HotKeyFilterCallback;

class KelHotKeyLineEditQWidget : public QLineEdit
{
    Q_OBJECT

public:
    explicit KelHotKeyLineEditQWidget(QWidget* parent = nullptr);
    ~KelHotKeyLineEditQWidget() override;

    // Shows the key and keeps a copy; no filter is asked.
    void SetHotKey(const HotKeyCode& key);
    // Null until a key was set or captured.
    const HotKeyCode* GetHotKey() const { return m_HotKey.get(); }
    // The filter is asked only while context is not 0; it must outlive the widget or
    // be reset.
    void SetHotKeyFilter(intptr_t context, HotKeyFilterCallback* filter);

protected:
    // Key presses go to keyPressEvent and count as handled, so that no key moves the
    // focus or closes the dialog.
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowHotKey(const HotKeyCode* key);

    std::unique_ptr<HotKeyCode> m_HotKey;
    intptr_t m_FilterContext = 0;
    HotKeyFilterCallback* m_Filter = nullptr;
};
