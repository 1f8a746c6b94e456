/*
 * Formats dates and month names with Qt's system locale and returns them as UTF-8, or as empty
 * text when the input is out of range.
 */
#include "Platform/PlatformDateFormat.h"

#include <QDate>
#include <QLocale>
#include <QString>

namespace Platform {

std::string FormatLocaleDate(int year, int month, int day, bool longStyle)
{
    QDate date(year, month, day);
    // Rejects days the month does not have, such as 30 February.
    if (!date.isValid())
        return std::string();
    QString text = QLocale::system().toString(date, longStyle ? QLocale::LongFormat : QLocale::ShortFormat);
    return text.toUtf8().toStdString();
}

std::string LocaleMonthName(int month, bool full)
{
    const int kMonths = 12;
    if (month < 1 || month > kMonths)
        return std::string();
    QString name = QLocale::system().monthName(month, full ? QLocale::LongFormat : QLocale::ShortFormat);
    return name.toUtf8().toStdString();
}

} // namespace Platform
