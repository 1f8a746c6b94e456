// Custom pop-up menu items: an entry that carries an application data object and a
// handler instead of a command id. The action is marked by its object name
// ("<custom>") and carries its key in the menu's custom-item map as its data.
#pragma once

class QAction;
class QString;

// The application's data of one custom item; the menu's map owns it.
class CustomPopupMenuItemData
{
public:
    virtual ~CustomPopupMenuItemData() {}
    virtual int GetKind() const = 0;
};

class CustomPopupMenuItemHandler
{
public:
    virtual ~CustomPopupMenuItemHandler() {}
    // The user chose the item carrying the data.
    virtual void OnCustomItem(CustomPopupMenuItemData* data) = 0;
};

// "<custom>".
const QString& GetCustomPopupMenuItemMarker();
// Null is no custom item.
bool IsCustomPopupMenuItem(const QAction* action);
// The item's key in its menu's map; 0 for any other action.
unsigned GetCustomPopupMenuItemKey(const QAction* action);
