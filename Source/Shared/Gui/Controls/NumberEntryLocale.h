// The locale numeric fields read typed numbers in.
#pragma once

#include <QLocale>

// The C locale, whatever the user's, and without group separators: "1,000" would read
// as no number at all.
inline QLocale NumberEntryLocale()
{
    QLocale locale = QLocale::c();
    locale.setNumberOptions(QLocale::RejectGroupSeparator | QLocale::OmitGroupSeparator);
    return locale;
}
