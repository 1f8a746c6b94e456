/*
 * Offers desktop services: opening a path in its default application, the user's full name, the
 * measurement system and local date and time text. Opening starts a separate program and does not
 * wait for it while a background thread can be had.
 */
#include "Platform/PlatformDesktop.h"

#include <QDateTime>
#include <QLocale>

#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace Platform {

namespace {
const char kOpenProgram[] = "xdg-open";
}

bool OpenWithDefaultApplication(const std::string& path)
{
    if (path.empty())
        return false;
    std::string program = kOpenProgram;
    std::string argument = path;
    // posix_spawnp wants writable strings and a closing null. The path is one argument and passes
    // through no shell, so spaces need no quoting.
    std::vector<char*> argv{&program[0], &argument[0], nullptr};
    pid_t child = 0;
    // Success means that the opener was started, not that it could open the path.
    if (::posix_spawnp(&child, kOpenProgram, nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    // The opener is reaped in the background so that it leaves no zombie behind.
    auto reap = [child] {
        int status = 0;
        ::waitpid(child, &status, 0);
    };
    try
    {
        std::thread(reap).detach();
    }
    catch (const std::system_error&)
    {
        // Without a thread the wait happens here, and the call blocks until the opener ends.
        reap();
    }
    return true;
}

bool GetUserFullName(std::string& name)
{
    const struct passwd* entry = ::getpwuid(::getuid());
    if (!entry || !entry->pw_gecos)
        return false;
    std::string gecos = entry->pw_gecos;
    // The full name is the part before the first comma: "Full Name,Room 12" gives "Full Name".
    // Without a comma the whole field is taken.
    gecos = gecos.substr(0, gecos.find(','));
    if (gecos.empty())
        return false;
    name = gecos;
    return true;
}

bool UsesMetricUnits()
{
    return QLocale::system().measurementSystem() == QLocale::MetricSystem;
}

// The date follows the locale's short style, while the time is in 24-hour form in any locale.
std::string FormatDateTime(int64_t seconds)
{
    const QLocale locale = QLocale::system();
    const QDateTime time = QDateTime::fromSecsSinceEpoch(seconds).toLocalTime();
    return (locale.toString(time.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
            locale.toString(time.time(), QStringLiteral("HH:mm:ss")))
        .toStdString();
}

} // namespace Platform
