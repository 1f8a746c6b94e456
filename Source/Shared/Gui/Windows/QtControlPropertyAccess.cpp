/*
 * Reads and writes the value and text of Qt objects by property name. For text, both directions go
 * through one ordered list and stop at the first property that suits: GetText needs one it can
 * read, while SetText needs one that is declared, readable and writable. Combo boxes, double spin
 * boxes, menus and parentless main windows are handled specially along the way.
 */
#include "Gui/Windows/QtControlPropertyAccess.h"

#include "Gui/Drawing/QtStringBridge.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <cstring>

namespace {

// The order decides which property wins. Every QWidget has windowTitle, so it comes last; placed
// earlier, it would hide the names after it.
const char* const kTextProperties[] = {"text", "plainText", "currentText", "value", "title", "windowTitle"};
// Qt shows this placeholder in a window title as an asterisk while the window is marked modified,
// and as nothing otherwise.
const QString kModifiedMarker = QStringLiteral("[*]");

bool IsParentlessMainWindow(const QObject* object)
{
    return qobject_cast<const QMainWindow*>(object) != nullptr && object->parent() == nullptr;
}

bool Is(const char* name, const char* wanted)
{
    return std::strcmp(name, wanted) == 0;
}

} // namespace

bool QtControlPropertyAccess::ReadProperty(const QObject* object, const char* name, QVariant& out)
{
    if (object == nullptr)
        return false;
    out = object->property(name);
    return out.isValid();
}

bool QtControlPropertyAccess::HasReadWriteProperty(const QObject* object, const char* name)
{
    if (object == nullptr)
        return false;
    const QMetaObject* meta = object->metaObject();
    // The metaobject lists only declared properties, so a dynamic one that ReadProperty can read
    // does not count here.
    const int index = meta->indexOfProperty(name);
    if (index < 0)
        return false;
    const QMetaProperty property = meta->property(index);
    return property.isReadable() && property.isWritable();
}

int QtControlPropertyAccess::GetValue(const QObject* object)
{
    QVariant value;
    // A result of 0 can mean a missing property or a value that is no number, as well as a real 0.
    return ReadProperty(object, "value", value) ? value.toInt() : 0;
}

void QtControlPropertyAccess::SetValue(QObject* object, int value)
{
    if (HasReadWriteProperty(object, "value"))
        object->setProperty("value", value);
}

Kel::String QtControlPropertyAccess::GetText(const QObject* object)
{
    if (object == nullptr || qobject_cast<const QMenu*>(object) != nullptr)
        return Kel::String();
    for (const char* name : kTextProperties)
    {
        QVariant value;
        if (!ReadProperty(object, name, value))
            continue;
        QString text = value.toString();
        // SetText stores "Report" as "Report[*]" on such a window, and this gives "Report" back;
        // titles of other objects are returned unchanged.
        if (Is(name, "windowTitle") && IsParentlessMainWindow(object) && text.endsWith(kModifiedMarker))
            text.remove(kModifiedMarker);
        return FromQString(text);
    }
    return Kel::String();
}

void QtControlPropertyAccess::SetText(QObject* object, const Kel::String& text)
{
    if (object == nullptr)
        return;
    const QString qtText = ToQString(text);
    for (const char* name : kTextProperties)
    {
        if (Is(name, "currentText"))
        {
            // Combo boxes take this path whether or not Qt lets their property be written.
            if (auto* combo = qobject_cast<QComboBox*>(object))
            {
                if (combo->isEditable() && combo->lineEdit() != nullptr)
                    combo->lineEdit()->setText(qtText);
                else
                {
                    const int index = combo->findText(qtText, Qt::MatchExactly | Qt::MatchCaseSensitive);
                    // Without an exact match, case included, the selection stays as it was: "red"
                    // does not select "Red".
                    if (index >= 0)
                        combo->setCurrentIndex(index);
                }
                return;
            }
        }
        // A spin box's text is read-only in Qt, so writing passes over it and reaches "value",
        // while GetText stops at that text, prefix and suffix included.
        if (!HasReadWriteProperty(object, name))
            continue;
        if (Is(name, "value"))
        {
            // Only a double spin box reads a number from text; other values stay.
            if (auto* spin = qobject_cast<QDoubleSpinBox*>(object))
                spin->setValue(text.ToFloat());
            return;
        }
        QString written = qtText;
        if (Is(name, "windowTitle") && IsParentlessMainWindow(object) && !written.contains(kModifiedMarker))
            written += kModifiedMarker;
        object->setProperty(name, written);
        // The frame covers the whole widget again after its text changed.
        if (auto* label = qobject_cast<QLabel*>(object); label != nullptr && Is(name, "text"))
            label->setFrameRect(QRect());
        if (auto* edit = qobject_cast<QPlainTextEdit*>(object); edit != nullptr && Is(name, "plainText"))
            edit->setFrameRect(QRect());
        // One property is written at most: a label gets its text, and its window title stays
        // untouched.
        return;
    }
}
