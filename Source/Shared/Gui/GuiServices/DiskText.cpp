#include "Gui/GuiServices/DiskText.h"

#include <QString>
#include <QTextCodec>

namespace DiskText {

namespace {
QString ToQString(const Kel::String& text)
{
    return QString::fromUcs4(reinterpret_cast<const uint*>(text.c_str()), static_cast<int>(text.GetLength()));
}
} // namespace

std::string ToUTF8(const Kel::String& text)
{
    return ToQString(text).toStdString();
}

Kel::String FromUTF8(const std::string& bytes)
{
    return Kel::String(QString::fromStdString(bytes).toStdWString());
}

AnsiString ToWindows1252(const Kel::String& text)
{
    QTextCodec* codec = QTextCodec::codecForName("windows-1252");
    if (!codec)
        return AnsiString();
    QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
    const QByteArray bytes = codec->fromUnicode(ToQString(text).constData(), ToQString(text).size(), &state);
    std::string out(bytes.constData(), static_cast<size_t>(bytes.size()));
    for (char& c : out)
        if (c == '\0')
            c = '?';
    return AnsiString(out);
}

bool EqualsIgnoringCase(const Kel::String& left, const Kel::String& right)
{
    return ToQString(left).compare(ToQString(right), Qt::CaseInsensitive) == 0;
}

} // namespace DiskText
