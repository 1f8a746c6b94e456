// The menu description a menu-resource provider returns (ModuleRegistry.h) and the menu
// layer builds menus from: a bar owns its pop-ups, a pop-up its items, an item its
// submenu. Titles and item texts are translated when they are made (their name as
// context) and have "%app" replaced; names stay untranslated. Made with new; the
// caller that receives a bar owns it.
#pragma once

#include "Utils/AnsiString.h"
#include "Utils/NonCopyable.h"
#include "Utils/TOwnedPtr.h"
#include "Utils/TOwnedPtrVector.h"

class LocalisableMenuItem;

class LocalisablePopupMenu : public NonCopyable
{
public:
    // title: the source text, translated with the name as context.
    LocalisablePopupMenu(const char* title, const char* name);
    ~LocalisablePopupMenu();

    const AnsiString& GetTitle() const { return m_Title; }
    const AnsiString& GetName() const { return m_Name; }
    // Takes ownership of the item; null is ignored.
    void AddItem(LocalisableMenuItem* item);
    size_t GetItemCount() const { return m_Items.GetCount(); }
    // Null outside the list.
    LocalisableMenuItem* GetItem(size_t index) const;

private:
    AnsiString m_Title;
    AnsiString m_Name;
    TOwnedPtrVector<LocalisableMenuItem> m_Items;
};

class LocalisableMenuItem : public NonCopyable
{
public:
    // An item; text is the source text, translated with the command name as context.
    LocalisableMenuItem(const char* text, const char* commandName, int commandId, int flags);
    // A separator: empty texts, id 0, no submenu, flags 0.
    LocalisableMenuItem();
    ~LocalisableMenuItem();

    const AnsiString& GetText() const { return m_Text; }
    const AnsiString& GetCommandName() const { return m_CommandName; }
    int GetCommandId() const { return m_CommandId; }
    bool IsSeparator() const { return m_Separator != 0; }
    int GetFlags() const { return m_Flags; }
    // Null when the item has none.
    LocalisablePopupMenu* GetSubmenu() const { return m_Submenu.Get(); }
    // Takes ownership, deleting a submenu set before.
    void SetSubmenu(LocalisablePopupMenu* submenu) { m_Submenu.Reset(submenu); }

private:
    AnsiString m_Text;
    AnsiString m_CommandName;
    int m_CommandId;
    TOwnedPtr<LocalisablePopupMenu> m_Submenu;
    int m_Separator;
    int m_Flags;
};

class LocalisableMenuBar : public NonCopyable
{
public:
    LocalisableMenuBar(const char* name, int resourceId);
    ~LocalisableMenuBar();

    const AnsiString& GetName() const { return m_Name; }
    int GetResourceId() const { return m_ResourceId; }
    // Takes ownership of the pop-up; null is ignored.
    void AddPopup(LocalisablePopupMenu* popup);
    size_t GetPopupCount() const { return m_Popups.GetCount(); }
    // Null outside the list.
    LocalisablePopupMenu* GetPopup(size_t index) const;

private:
    AnsiString m_Name;
    int m_ResourceId;
    TOwnedPtrVector<LocalisablePopupMenu> m_Popups;
};
