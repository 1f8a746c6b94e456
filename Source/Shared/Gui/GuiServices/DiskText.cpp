/*
 * Converts wide text to UTF-8 and back through QString, which holds characters above U+FFFF as
 * surrogate pairs, and relies on 32-bit wchar_t.
 */
#include "Gui/GuiServices/DiskText.h"

#include <QString>

namespace DiskText {

std::string ToUTF8(const Kel::String& text)
{
    static_assert(sizeof(wchar_t) == sizeof(uint), "wide characters are 32-bit code points");
    return QString::fromUcs4(reinterpret_cast<const uint*>(text.c_str()), static_cast<int>(text.GetLength()))
        .toStdString();
}

Kel::String FromUTF8(const std::string& bytes)
{
    return Kel::String(QString::fromStdString(bytes).toStdWString());
}

} // namespace DiskText
