// The string bridge: every text that passes between the framework (Kel::String, one
// code point per character) and Qt (QString, UTF-16) in the GUI goes through here.
// Texts are read up to their first NUL character. Code points that are no Unicode
// scalar value (surrogates, negative or above U+10FFFF) become U+FFFD, as do lone
// surrogates of a QString, so neither side ever receives broken UTF-16 or UCS-4.
#pragma once

#include "Utils/KelString.h"

#include <QChar>
#include <QString>
#include <QStringList>

class ResId;
namespace Kel {
class StringList;
}

QString ToQString(const Kel::String& text);
Kel::String FromQString(const QString& text);
// The low 16 bits of the code, as they are.
QChar ToQChar(wchar_t code);
// The code point of a one-character text: a lone surrogate gives U+FFFD.
wchar_t FromQChar(QChar c);
// Code point by code point, both read as FromQString reads them.
bool IsEqualToQString(const Kel::String& text, const QString& qtText);
// Each replaces the output's content with the converted elements, in order.
void ToQStringList(const Kel::StringList& list, QStringList& out);
void FromQStringList(const QStringList& list, Kel::StringList& out);

// ":/" followed by the resource's name, or its decimal id when it has no name; with
// inBitmapsFolder, ":/bitmaps/" followed by it.
QString GetQtResourcePath(const ResId& id, bool inBitmapsFolder);
