/*
 * Gives Qt objects control ids, kept as a number property or as the object name, and finds widgets
 * by them. GetControlResId prefers the number to the name. SetControlId and FindControl both fill
 * an optional cache of numbers, and FindControl walks the child widgets only when that cache has
 * no answer.
 */
#include "Gui/Windows/QtControlIds.h"

#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/Windows/GuiControlCache.h"
#include "Gui/Windows/QtWidgetUtilities.h"

#include <QVariant>
#include <QWidget>
#include <climits>

const char* const kKelIdProperty = "KelId";

int GetKelId(const QObject* object)
{
    if (object == nullptr)
        return -1;
    bool ok = false;
    const qlonglong id = object->property(kKelIdProperty).toLongLong(&ok);
    // A missing property fails the conversion. The range check comes before the narrowing cast, so
    // 3000000000 gives -1 rather than a wrapped number.
    if (!ok || id < INT_MIN || id > INT_MAX)
        return -1;
    return static_cast<int>(id);
}

ControlId GetControlResId(const QObject* object)
{
    if (object == nullptr)
        return ControlId(-1);
    const int id = GetKelId(object);
    if (id >= 0)
        return ControlId(id);
    return ControlId(FromQString(object->objectName()));
}

void SetControlId(QObject* object, const ControlId& id, GuiControlCache* cache)
{
    if (object == nullptr)
        return;
    if (id.IsNamed())
    {
        object->setObjectName(ToQString(id.GetName()));
        // The number property is left as it is, so a control that has one is still reported by
        // number.
        return;
    }
    if (id.GetId() < 0)
        return;
    if (cache != nullptr)
    {
        // Renumbering a control from 5 to 9 drops entry 5, so the cache no longer gives this
        // control for 5.
        const int previous = GetKelId(object);
        if (previous >= 0)
            cache->Remove(previous);
    }
    object->setProperty(kKelIdProperty, id.GetId());
    if (cache != nullptr)
        cache->Set(id.GetId(), object);
}

QObject* FindControl(QWidget* root, const ControlId& id, GuiControlCache* cache)
{
    if (root == nullptr)
        return nullptr;
    const bool named = id.IsNamed();
    // A negative number would otherwise match any control whose "KelId" is missing.
    if (!named && id.GetId() < 0)
        return nullptr;
    if (!named && cache != nullptr)
        if (QObject* cached = cache->Find(id.GetId()))
            return cached;

    QObjectList candidates;
    CollectChildWidgets(root, candidates);
    const QString name = named ? ToQString(id.GetName()) : QString();
    for (QObject* candidate : candidates)
    {
        const bool matches = named ? candidate->objectName() == name : GetKelId(candidate) == id.GetId();
        if (!matches)
            continue;
        // The next search for this number can then skip the walk.
        if (!named && cache != nullptr)
            cache->Set(id.GetId(), candidate);
        return candidate;
    }
    return nullptr;
}
