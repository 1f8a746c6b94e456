/*
 * Answers questions about the running system from uname, asked anew on each call and falling back
 * to false or an empty text when it fails.
 */
#include "Platform/PlatformSystemInfo.h"

#include <cstring>
#include <sys/utsname.h>

namespace Platform {

namespace {

const char* const k64BitMachines[] = {
    "x86_64", "aarch64", "arm64", "ppc64", "ppc64le", "s390x", "riscv64", "mips64", "loongarch64", "sparc64",
};

} // namespace

bool Is64BitCapable()
{
    struct utsname name;
    if (::uname(&name) != 0)
        return false;
    // The whole name must match, so "i686" gives false, and so does any machine name not in the
    // table.
    for (const char* machine : k64BitMachines)
        if (std::strcmp(name.machine, machine) == 0)
            return true;
    return false;
}

std::string GetKernelRelease()
{
    struct utsname name;
    if (::uname(&name) != 0)
        return std::string();
    return name.release;
}

int GetDesktopSystemVersionValue()
{
    return 0;
}

} // namespace Platform
