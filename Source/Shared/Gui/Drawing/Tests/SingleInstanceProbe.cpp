// Another start of a single-instance program, for the tests of the application object:
//   probe <short name> send <message> <timeout ms>  prints "running=0|1 sent=0|1"
//   probe <short name> serve                         prints "running=0|1", then
//                                                    "message=<text>" per message, until killed
#include "Gui/Drawing/GuiDrawingApplication.h"
#include "Gui/Drawing/QtSingleApplication.h"
#include "Gui/Drawing/QtStringBridge.h"

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const QString shortName = QString::fromUtf8(argv[1]);
    GuiApplicationInfo info(L"Vorn", FromQString(shortName), L"Probe", L"", L"Probe", L"org.example.Probe", L"");
    GuiDrawingApplication application(info, argc, argv);
    auto* single = qobject_cast<QtSingleApplication*>(application.GetOwnQtApplication());
    if (!single)
        return 3;
    if (std::strcmp(argv[2], "send") == 0 && argc == 5)
    {
        const bool sent = single->sendMessage(QString::fromUtf8(argv[3]), std::atoi(argv[4]));
        std::printf("running=%d sent=%d\n", single->isRunning() ? 1 : 0, sent ? 1 : 0);
        return 0;
    }
    if (std::strcmp(argv[2], "serve") == 0)
    {
        QObject::connect(single, &QtSingleApplication::messageReceived, [](const QString& message) {
            std::printf("message=%s\n", message.toUtf8().constData());
            std::fflush(stdout);
        });
        std::printf("running=%d\n", single->isRunning() ? 1 : 0);
        std::fflush(stdout);
        return single->exec();
    }
    return 2;
}
