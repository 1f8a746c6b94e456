#include "Gui/Drawing/GuiDrawingApplicationImp.h"

#include "Gui/Drawing/QtSingleApplication.h"
#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/GuiServices/GuiApplicationInfo.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <algorithm>
#include <iterator>

const char GuiDrawingApplicationImp::kDummyArgument[] = "DummyStringNotActuallyUsed";

namespace {

const char kStyleName[] = "Fusion";

// Qt may rewrite the vector it is given, so it is a writable copy that lives as long as
// the process.
char** DummyArguments()
{
    static char argument[sizeof GuiDrawingApplicationImp::kDummyArgument];
    static char* arguments[] = {argument, nullptr};
    std::copy(std::begin(GuiDrawingApplicationImp::kDummyArgument), std::end(GuiDrawingApplicationImp::kDummyArgument),
              argument);
    return arguments;
}

// The program's own names, not those of its (perhaps dummy) first argument: window
// titles without one of their own, alerts and the desktop's entry go by them.
void NameApplication(const GuiApplicationInfo& info)
{
    if (!info.m_ProductName.IsEmpty())
        QCoreApplication::setApplicationName(ToQString(info.m_ProductName));
    if (!info.m_ApplicationId.IsEmpty())
        QGuiApplication::setDesktopFileName(ToQString(info.m_ApplicationId));
}

void UseFusionStyle()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    if (QApplication::style()->objectName().compare(QLatin1String(kStyleName), Qt::CaseInsensitive) != 0)
        QApplication::setStyle(QStyleFactory::create(QLatin1String(kStyleName)));
}

} // namespace

GuiDrawingApplicationImp::GuiDrawingApplicationImp(const GuiApplicationInfo& info, int argc, char** argv) :
    m_ArgumentCount(argv ? argc : 1)
{
    if (!QCoreApplication::instance())
    {
        char** arguments = argv ? argv : DummyArguments();
        if (info.m_SingleInstance)
            m_QtApplication.Reset(
                new QtSingleApplication(ToQString(info.m_ShortProductName), m_ArgumentCount, arguments));
        else
            m_QtApplication.Reset(new QApplication(m_ArgumentCount, arguments));
        NameApplication(info);
    }
    UseFusionStyle();
}
