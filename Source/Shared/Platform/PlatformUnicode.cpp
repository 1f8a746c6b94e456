#include "Platform/PlatformUnicode.h"

#include <QString>

namespace Platform {

std::string ComposeUTF8(const std::string& text)
{
    return QString::fromStdString(text).normalized(QString::NormalizationForm_C).toStdString();
}

std::string DecomposeUTF8(const std::string& text)
{
    return QString::fromStdString(text).normalized(QString::NormalizationForm_D).toStdString();
}

} // namespace Platform
