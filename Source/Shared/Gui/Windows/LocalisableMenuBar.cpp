/*
 * Builds the tree of bars, pop-ups and items that describes a menu. Texts pass through Localise in
 * the constructors and are stored translated, so translations must be loaded before a menu is
 * made, and a later change of language does not reach it.
 */
#include "Gui/Windows/LocalisableMenuBar.h"

#include "Gui/Windows/Translations.h"
#include "Utils/ResId.h"
#include "Utils/TextEncodings.h"

namespace {

// Through the wide form: the narrow ReplaceAppName keeps the name of its first call.
AnsiString Localise(const char* context, const char* text)
{
    Kel::String wide;
    UTF8ToString(TranslateToAnsiString(context, text), wide);
    return StringToUTF8(ReplaceAppName(wide));
}

} // namespace

// Localise takes the context first, so name comes before title here.
LocalisablePopupMenu::LocalisablePopupMenu(const char* title, const char* name) :
    m_Title(Localise(name, title)),
    m_Name(name)
{
}

LocalisablePopupMenu::~LocalisablePopupMenu() = default;

void LocalisablePopupMenu::AddItem(LocalisableMenuItem* item)
{
    if (item)
        m_Items.Append(item);
}

LocalisableMenuItem* LocalisablePopupMenu::GetItem(size_t index) const
{
    // With three items, index 2 gives the last one and index 3 gives null.
    return index < m_Items.GetCount() ? m_Items.GetAt(index) : nullptr;
}

LocalisableMenuItem::LocalisableMenuItem(const char* text, const char* commandName, int commandId, int flags) :
    m_Text(Localise(commandName, text)),
    m_CommandName(commandName),
    m_CommandId(commandId),
    m_Separator(0),
    m_Flags(flags)
{
}

// The default-made strings and submenu pointer are already empty; only the numbers need setting.
LocalisableMenuItem::LocalisableMenuItem() : m_CommandId(0), m_Separator(1), m_Flags(0)
{
}

LocalisableMenuItem::~LocalisableMenuItem() = default;

LocalisableMenuBar::LocalisableMenuBar(const char* name, int resourceId) : m_Name(name), m_ResourceId(resourceId)
{
}

LocalisableMenuBar::~LocalisableMenuBar() = default;

void LocalisableMenuBar::AddPopup(LocalisablePopupMenu* popup)
{
    if (popup)
        m_Popups.Append(popup);
}

LocalisablePopupMenu* LocalisableMenuBar::GetPopup(size_t index) const
{
    return index < m_Popups.GetCount() ? m_Popups.GetAt(index) : nullptr;
}
