// GUI timers ticking on this thread's event loop.
#include "Gui/Windows/GuiTimer.h"
#include "Gui/Windows/TimerCallback.h"

#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Short, so that several ticks fit into a quick test.
const int kIntervalMs = 10;
// A bound for a loaded machine; the waits end as soon as the thing happens.
const int kWaitMs = 10000;

typedef std::vector<std::string> Log;

// Writes its name into a log shared with other callbacks, so the order of calls across them can be
// compared. The log is borrowed and must outlive the callback. The timers passed in are kept as
// bare pointers, meant for comparing and not for use after the tick.
class RecordingCallback : public TimerCallback
{
public:
    RecordingCallback(const char* name, Log* log, std::function<void(GuiTimer*)> action = {}) :
        m_Name(name),
        m_Log(log),
        m_Action(std::move(action))
    {
    }
    void OnTimer(GuiTimer* timer) override
    {
        // Logged before the action runs, so an action that looks at the log already finds its own
        // entry there.
        m_Log->push_back(m_Name);
        m_Timers.push_back(timer);
        if (m_Action)
            m_Action(timer);
    }
    const std::vector<GuiTimer*>& Timers() const { return m_Timers; }

private:
    std::string m_Name;
    Log* m_Log;
    std::function<void(GuiTimer*)> m_Action;
    std::vector<GuiTimer*> m_Timers;
};

// Serves events until another timer has ticked this many more times, so a timer under
// test had the same chances to tick.
void WaitForTicksOfAnother(int ticks)
{
    Log log;
    RecordingCallback counter("counter", &log);
    GuiTimer* other = GuiTimer::Create(kIntervalMs);
    other->AddCallback(&counter);
    // EXPECT and not ASSERT: a timeout must still reach Destroy, or the timer would go on holding
    // a pointer to a callback that is gone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return int(log.size()) >= ticks; }, kWaitMs));
    GuiTimer::Destroy(other);
}

// A further tick may have been logged before a wait ended, so the tests compare only the first
// entries. The count is cut to the log's size to stay in range when the log is shorter.
Log Head(const Log& log, size_t count)
{
    return Log(log.begin(), log.begin() + static_cast<long>(std::min(count, log.size())));
}

} // namespace

TEST(GuiTimer, CallsItsCallbacksInOrderOncePerEntry)
{
    Log log;
    RecordingCallback a("A", &log);
    RecordingCallback b("B", &log);
    RecordingCallback never("never", &log);
    GuiTimer* timer = GuiTimer::Create(kIntervalMs);
    timer->AddCallback(&a);
    timer->AddCallback(&b);
    // A null callback is ignored and takes no place in the order; A, added twice, is called twice
    // per tick.
    timer->AddCallback(nullptr);
    timer->AddCallback(&a);
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.size() >= 3; }, kWaitMs));
    EXPECT_EQ(Head(log, 3), (Log{"A", "B", "A"}));
    EXPECT_EQ(a.Timers().front(), timer);

    // Removing a callback that was never added changes nothing. Removing A takes out only its
    // first entry, so A, B, A becomes B, A.
    timer->RemoveCallback(&never);
    timer->RemoveCallback(&a);
    log.clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.size() >= 2; }, kWaitMs));
    EXPECT_EQ(Head(log, 2), (Log{"B", "A"}));
    GuiTimer::Destroy(timer);
    GuiTimer::Destroy(nullptr);
}

TEST(GuiTimer, ACallbackThatDestroysItsTimerLetsTheTickFinish)
{
    Log log;
    GuiTimer* timer = GuiTimer::Create(kIntervalMs);
    // This callback and the next destroy the same timer in the same tick, so Destroy must tolerate
    // a second call and the timer must stay valid until the tick is over.
    RecordingCallback destroyer("destroyer", &log, [](GuiTimer* t) { GuiTimer::Destroy(t); });
    RecordingCallback again("again", &log, [](GuiTimer* t) { GuiTimer::Destroy(t); });
    RecordingCallback last("last", &log);
    timer->AddCallback(&destroyer);
    timer->AddCallback(&again);
    timer->AddCallback(&last);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log.empty(); }, kWaitMs));
    // Five ticks of another timer at the same interval give the destroyed one ample time to show a
    // second tick.
    WaitForTicksOfAnother(5);
    EXPECT_EQ(log, (Log{"destroyer", "again", "last"})) << "one tick, whole, then none";
    EXPECT_EQ(last.Timers(), std::vector<GuiTimer*>{timer}) << "the same timer, still valid in its tick";
    // The Qt object goes with the deferred deletions (the sanitizer build sees a leak else).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(GuiTimer, DestroyedBetweenTicksOrWithANegativeIntervalItNeverTicks)
{
    Log log;
    RecordingCallback a("A", &log);
    GuiTimer* destroyed = GuiTimer::Create(kIntervalMs);
    destroyed->AddCallback(&a);
    GuiTimer::Destroy(destroyed);
    GuiTimer* negative = GuiTimer::Create(-kIntervalMs);
    negative->AddCallback(&a);
    // A timer without callbacks runs alongside, to show that ticking with nothing to call does no
    // harm.
    GuiTimer* empty = GuiTimer::Create(kIntervalMs);
    WaitForTicksOfAnother(5);
    EXPECT_TRUE(log.empty());
    GuiTimer::Destroy(negative);
    GuiTimer::Destroy(empty);
}

TEST(GuiTimer, TicksDueDuringANestedLoopAreDropped)
{
    Log log;
    int nestedTicksOfAnother = 0;
    bool nested = false;
    bool reentered = false;
    RecordingCallback modal("modal", &log, [&](GuiTimer*) {
        // Stays true once set, so a single call made while the nested loop was running fails the
        // test.
        reentered = reentered || nested;
        // The first call finds only its own entry, so the size is 1 and it goes on to the nested
        // loop. Later calls find more and return at once.
        if (log.size() > 1)
            return;
        // As a modal dialog would: an event loop inside the callback.
        nested = true;
        // A separate log, so the helper timer's ticks do not count among those of the timer under
        // test.
        Log other;
        RecordingCallback counter("counter", &other);
        GuiTimer* another = GuiTimer::Create(kIntervalMs);
        another->AddCallback(&counter);
        QEventLoop loop;
        // Runs for 80 ms, about eight intervals, so the outer timer falls due repeatedly while its
        // callback is still busy. Only two ticks of the helper are asked for below, which leaves
        // room for a slow machine.
        QTimer::singleShot(kIntervalMs * 8, &loop, &QEventLoop::quit);
        loop.exec();
        nestedTicksOfAnother = int(other.size());
        GuiTimer::Destroy(another);
        nested = false;
    });
    GuiTimer* timer = GuiTimer::Create(kIntervalMs);
    timer->AddCallback(&modal);
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.size() >= 3; }, kWaitMs)) << "ticking resumes afterwards";
    EXPECT_FALSE(reentered);
    EXPECT_GE(nestedTicksOfAnother, 2) << "the nested loop served timers";
    EXPECT_EQ(Head(log, 3), (Log{"modal", "modal", "modal"}));
    GuiTimer::Destroy(timer);
}

TEST(GuiTimer, CallbacksChangedDuringATickFollowThePositions)
{
    Log log;
    GuiTimer* timer = GuiTimer::Create(kIntervalMs);
    RecordingCallback c("C", &log);
    RecordingCallback added("added", &log);
    RecordingCallback a("A", &log);
    // Without this flag B would add another entry on every tick and the expected order would not
    // settle.
    bool firstTick = true;
    // B, in the first tick only: adds a callback (called in this same tick) and removes
    // A before it, so C moves into B's place and is skipped this time.
    RecordingCallback b("B", &log, [&](GuiTimer* t) {
        if (!firstTick)
            return;
        firstTick = false;
        t->AddCallback(&added);
        t->RemoveCallback(&a);
    });
    timer->AddCallback(&a);
    timer->AddCallback(&b);
    timer->AddCallback(&c);
    // At B's turn, position 1, the list goes from A, B, C to B, C, added. The tick continues at
    // position 2, which is now "added", so the first tick logs A, B, added. The second runs the
    // new list from its start and logs B, C, added, making the six entries compared.
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.size() >= 6; }, kWaitMs));
    EXPECT_EQ(Head(log, 6), (Log{"A", "B", "added", "B", "C", "added"}));
    GuiTimer::Destroy(timer);
}
