#pragma once

// The processor time of the calling thread: what GUI work costs the GUI thread (which
// also paints offscreen). On a busy machine the wall clock mostly measures the wait for
// a core.

#include <functional>
#include <time.h>

namespace Bench {

inline double ThreadSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The thread's processor seconds the work takes.
inline double ThreadSecondsOf(const std::function<void()>& work)
{
    const double start = ThreadSeconds();
    work();
    return ThreadSeconds() - start;
}

} // namespace Bench
