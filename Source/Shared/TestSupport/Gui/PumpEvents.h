// Running the event loop from a test until what it waits for shows: timers fire,
// posted events arrive, and objects deleted later go, also inside a loop of the code
// under test (a modal window's, the panel's own). GUI thread only, with a Qt
// application made.
#pragma once

#include "TestSupport/WaitUntil.h"

namespace TestSupport {

// Long enough for a loaded machine, scaled for the build (a large table's slices take
// the sanitizer build past 10 s on a machine many times over-committed); every wait
// ends as soon as its condition holds.
constexpr int kPumpWaitMs = ScaledForBuild(10000);

// One pass: the events waiting now, then the deletions waiting.
void PumpEvents();

// True as soon as done() holds after a pass; false when timeoutMs passed first.
template <typename Condition>
bool PumpEventsUntil(Condition done, int timeoutMs = kPumpWaitMs)
{
    return WaitUntil(
        [&] {
            PumpEvents();
            return done();
        },
        timeoutMs);
}

} // namespace TestSupport
