/*
 * Cuts the name before setting it, because pthread_setname_np fails on one that is too long
 * instead of shortening it.
 */
#include "Platform/PlatformThreadName.h"

#include <pthread.h>
#include <string>

bool PlatformSetCurrentThreadName(const char* name)
{
    if (name == nullptr)
        return false;
    std::string cut(name);
    if (cut.size() > kPlatformThreadNameMax)
        cut.resize(kPlatformThreadNameMax);
    return ::pthread_setname_np(::pthread_self(), cut.c_str()) == 0;
}
