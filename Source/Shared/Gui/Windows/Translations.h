// Translation catalogues of the modules, and narrow translation. Catalogues are Qt
// ".qm" files in the program's resources at ":/ResourcesAuto/<language>/<name>"; the
// sources of every table are English UTF-8 (Qt 5 reads translation sources as UTF-8).
#pragma once

#include "Utils/AnsiString.h"

class QTextCodec;

// Loads the catalogue of one module for a language and installs it, replacing the one
// installed earlier under the same name (so loading twice leaves one). False without a
// QCoreApplication, for "en" in any case (the sources are English) and when the
// catalogue cannot be loaded; nothing is reported.
bool LoadTranslation(const AnsiString& name, const AnsiString& language);

// The translation of a UTF-8 source text in a context, as UTF-8; "%app" stays as it is.
AnsiString TranslateToAnsiString(const char* context, const char* sourceText);

// The codec of that name; null when the system has none.
QTextCodec* GetTextCodec(const char* name);
