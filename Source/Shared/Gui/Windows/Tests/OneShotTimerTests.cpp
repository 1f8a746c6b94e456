// One-shot timers on their own threads, firing through the application's poster.
#include "Gui/Windows/MessagePoster.h"
#include "Gui/Windows/OneShotTimer.h"
#include "RecordingApplication.h"
#include "Utils/TimeServices.h"

#include <QTest>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

const int kTickMs = 20;
const int kCountdownMs = 3 * kTickMs;
// A bound for a loaded machine; the waits end as soon as the thing happens.
const int kWaitMs = 10000;
// Long enough for a started countdown to run out and post, while nothing is delivered.
const auto kBlockGuiThread = std::chrono::milliseconds(kCountdownMs + 8 * kTickMs);

class OneShotTimers : public testing::Test
{
protected:
    // A timer that counts its firings.
    std::unique_ptr<OneShotTimer> MakeTimer(int* fired, int tickMs = kTickMs)
    {
        return std::make_unique<OneShotTimer>(tickMs, [fired] { ++*fired; });
    }

    // Serves events until the control timer, started now, has fired: timers started at
    // the same moment had the same time to fire.
    void WaitForAControlTimer(int countdownMs)
    {
        int fired = 0;
        auto control = MakeTimer(&fired);
        control->Start(countdownMs);
        EXPECT_TRUE(QTest::qWaitFor([&] { return fired == 1; }, kWaitMs));
        QTest::qWait(3 * kTickMs);
    }

    RecordingApplication m_Application{RecordingApplication::MakeInfo(false)};
};

} // namespace

TEST_F(OneShotTimers, FiresOnceNoEarlierThanItsTimeAndARestartStartsOver)
{
    for (bool restarted : {false, true})
    {
        SCOPED_TRACE(restarted ? "restarted" : "started once");
        int fired = 0;
        auto timer = MakeTimer(&fired);
        timer->Start(kCountdownMs);
        if (restarted)
        {
            QTest::qWait(kCountdownMs / 2);
            timer->Start(kCountdownMs);
        }
        const uint64_t start = GetMillisecondClock();
        ASSERT_TRUE(QTest::qWaitFor([&] { return fired > 0; }, kWaitMs));
        EXPECT_GE(GetMillisecondClock() - start, uint64_t(kCountdownMs - kTickMs / 2));
        QTest::qWait(6 * kTickMs);
        EXPECT_EQ(fired, 1);
    }
}

TEST_F(OneShotTimers, NoTimeNoStartOrNoTickPeriodNeverFires)
{
    int fired = 0;
    auto zero = MakeTimer(&fired);
    zero->Start(0);
    auto negative = MakeTimer(&fired);
    negative->Start(-kCountdownMs);
    auto unstarted = MakeTimer(&fired);
    auto noPeriod = MakeTimer(&fired, 0);
    noPeriod->Start(kCountdownMs);
    auto negativePeriod = MakeTimer(&fired, -kTickMs);
    negativePeriod->Start(kCountdownMs);
    WaitForAControlTimer(kCountdownMs);
    EXPECT_EQ(fired, 0);
}

TEST_F(OneShotTimers, OnlyItsOwnMessageFiresIt)
{
    int fired = 0;
    auto timer = MakeTimer(&fired);
    MessagePoster* poster = m_Application.GetMessagePoster();
    poster->PostLegacyMessage(timer.get(), OneShotTimer::kFireMessageId + 1, 0, 0);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(fired, 0);
    poster->PostLegacyMessage(timer.get(), OneShotTimer::kFireMessageId, 0, 0);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(fired, 1);
    OneShotTimer withoutCallback(kTickMs, nullptr);
    poster->PostLegacyMessage(&withoutCallback, OneShotTimer::kFireMessageId, 0, 0);
    QCoreApplication::sendPostedEvents();
}

TEST_F(OneShotTimers, DestroyedWithItsMessageInFlightItNeverCalls)
{
    int fired = 0;
    auto timer = MakeTimer(&fired);
    timer->Start(kCountdownMs);
    // Nothing is delivered while this thread sleeps; the timer's thread posts meanwhile.
    std::this_thread::sleep_for(kBlockGuiThread);
    timer.reset();
    WaitForAControlTimer(kTickMs);
    EXPECT_EQ(fired, 0);
}

TEST_F(OneShotTimers, RestartedWithItsMessageInFlightItCallsTwice)
{
    int fired = 0;
    auto timer = MakeTimer(&fired);
    timer->Start(kCountdownMs);
    std::this_thread::sleep_for(kBlockGuiThread);
    timer->Start(kCountdownMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired == 2; }, kWaitMs));
    QTest::qWait(6 * kTickMs);
    EXPECT_EQ(fired, 2);
}
