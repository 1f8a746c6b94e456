// The controls of a form and their ids: a control carries its number in the integer
// dynamic property "KelId" (0 or more); a control without one is known by its object
// name. Searches cover the descendant widgets of a root, depth first in Qt's child
// order, and never enter a nested window (a widget with the window flag).
#pragma once

#include "Gui/Windows/ControlId.h"

class GuiControlCache;
class QObject;
class QWidget;

// The name of the control-id property.
extern const char* const kKelIdProperty;

// The "KelId" number; -1 when the property is missing or is no number within int.
int GetKelId(const QObject* object);
// The object's id: its "KelId" when 0 or more, else its object name. A null object
// gives the numeric id -1.
ControlId GetControlResId(const QObject* object);
// A named id becomes the object name; a number of 0 or more becomes "KelId" and, with
// a cache, replaces the entry under the object's previous number. A negative number
// changes nothing. Nothing for a null object.
void SetControlId(QObject* object, const ControlId& id, GuiControlCache* cache);
// The first descendant widget of root (root itself excluded) with the name, or with the
// number in "KelId". With a cache, numbers are read from it first (a live entry is the
// answer) and a match is stored there; names never use the cache. A negative number
// matches nothing. Null when nothing matches or root is null.
QObject* FindControl(QWidget* root, const ControlId& id, GuiControlCache* cache);
