// QtControlPropertyAccess: the text and the number of any control, whatever its Qt
// class, through Qt's property system. Texts are tried in the order "text",
// "plainText", "currentText", "value", "title", "windowTitle"; the number is "value".
// Missing or unreadable properties read as the empty text or 0, and writes that find
// no suitable property do nothing. Null objects are allowed everywhere.
#pragma once

#include "Utils/KelString.h"

#include <QVariant>

class QObject;

class QtControlPropertyAccess
{
public:
    // out = the declared or dynamic property; true when it is valid.
    static bool ReadProperty(const QObject* object, const char* name, QVariant& out);
    // The class declares the property (inherited ones count, dynamic ones do not)
    // as readable and writable.
    static bool HasReadWriteProperty(const QObject* object, const char* name);

    // "value" as an int; 0 when it cannot be read.
    static int GetValue(const QObject* object);
    // Sets "value" only when the class declares it readable and writable.
    static void SetValue(QObject* object, int value);

    // Menus have no text. A parentless main window's title loses its "[*]" markers
    // when it ends with one.
    static Kel::String GetText(const QObject* object);
    // Writes the first text property the class declares read-write, except that combo
    // boxes select an item (or fill their line edit when editable), spin boxes keep
    // their value (a double spin box reads the text as its number) and a parentless
    // main window's title gets the "[*]" marker.
    static void SetText(QObject* object, const Kel::String& text);
};
