/*
 * Turns key presses into a stored hot key and the text that names it. event hands each press to
 * keyPressEvent, which drops it or stores it in m_HotKey and lets ShowHotKey rewrite the text;
 * SetHotKey ends in the same way.
 */
#include "Gui/Controls/KelHotKeyLineEditQWidget.h"

#include "Gui/Controls/HotKeyFilterCallback.h"
#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/Windows/GuiWindowingModule.h"
#include "Utils/ResId.h"

#include <QKeyEvent>

KelHotKeyLineEditQWidget::KelHotKeyLineEditQWidget(QWidget* parent) : QLineEdit(parent)
{
    ShowHotKey(nullptr);
}

KelHotKeyLineEditQWidget::~KelHotKeyLineEditQWidget() = default;

void KelHotKeyLineEditQWidget::SetHotKey(const HotKeyCode& key)
{
    // The copy is made before the old key is freed, so passing *GetHotKey() works; pointers
    // fetched earlier are dangling afterwards.
    m_HotKey = std::make_unique<HotKeyCode>(key);
    ShowHotKey(m_HotKey.get());
}

void KelHotKeyLineEditQWidget::SetHotKeyFilter(intptr_t context, HotKeyFilterCallback* filter)
{
    m_FilterContext = context;
    m_Filter = filter;
}

bool KelHotKeyLineEditQWidget::event(QEvent* event)
{
    // QWidget::event would use Tab and Backtab to move the focus before keyPressEvent saw them.
    if (event->type() != QEvent::KeyPress)
        return QLineEdit::event(event);
    keyPressEvent(static_cast<QKeyEvent*>(event));
    return true;
}

void KelHotKeyLineEditQWidget::keyPressEvent(QKeyEvent* event)
{
    std::unique_ptr<HotKeyCode> key(HotKeyCode::FromQKeyEvent(*event));
    if (!key || key->IsModifierKey())
        return;
    if (m_FilterContext != 0 && m_Filter != nullptr && !m_Filter->AcceptsHotKey(m_FilterContext, *key))
        return;
    m_HotKey = std::move(key);
    ShowHotKey(m_HotKey.get());
}

void KelHotKeyLineEditQWidget::ShowHotKey(const HotKeyCode* key)
{
    // A key that is not valid stays stored in m_HotKey although the field shows the text for none.
    if (key != nullptr && key->IsValid())
        setText(ToQString(key->GetText(false)));
    else
        setText(ToQString(Kel::String(ResId(GuiWindowingString::IDS_NONE_HOT_KEY_CONTROL))));
}
