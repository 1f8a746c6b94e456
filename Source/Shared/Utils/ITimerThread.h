#pragma once

#include "Utils/AnsiString.h"

#include <cstdint>

// A periodic timer running on a thread of its own.
class ITimerThread
{
public:
    virtual ~ITimerThread() {}
    virtual bool Start(const AnsiString& threadName) = 0;
    virtual bool Stop() = 0;
    virtual int64_t GetElapsedTime() = 0;
};
