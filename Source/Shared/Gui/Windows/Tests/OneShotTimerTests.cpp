// One-shot timers on their own threads, firing through the application's poster.
#include "Gui/Windows/MessagePoster.h"
#include "Gui/Windows/MessagePosterImp.h"
#include "Gui/Windows/OneShotTimer.h"
#include "RecordingApplication.h"
#include "Utils/TimeServices.h"

#include <QCoreApplication>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

const int kTickMs = 20;
const int kCountdownMs = 3 * kTickMs;
// A bound for a loaded machine; the waits end as soon as the thing happens.
const int kWaitMs = 10000;
// A timer fires one to two periods after its time: a control timer started later with
// two periods more fires after it, with a period to spare.
const int kControlLeadMs = 2 * kTickMs;

// Runs an action once, on the first message to the receiver that the application
// delivers, before the receiver gets it: the message is in flight then, out of Qt's
// queue but not yet handed over. The delivery goes on when the action returns.
class InFlightHook : public QObject
{
public:
    // The receiver is only compared, never used: the action may destroy it.
    InFlightHook(const PostReceiver* receiver, std::function<void()> action) :
        m_Receiver(receiver),
        m_Action(std::move(action))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    // Once true, the delivery that ran the action is over.
    bool Ran() const { return m_Ran; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (m_Ran || event->type() != MessagePoster::GetEventType())
            return false;
        const auto* posted = dynamic_cast<const MessagePosterQEvent*>(event);
        if (posted != nullptr && posted->GetData()->GetReceiver() == m_Receiver)
        {
            m_Ran = true;
            m_Action();
        }
        return false;
    }

private:
    const PostReceiver* const m_Receiver;
    const std::function<void()> m_Action;
    bool m_Ran = false;
};

class OneShotTimers : public testing::Test
{
protected:
    // A timer that counts its firings.
    std::unique_ptr<OneShotTimer> MakeTimer(int* fired, int tickMs = kTickMs)
    {
        return std::make_unique<OneShotTimer>(tickMs, [fired] { ++*fired; });
    }

    // Serves events until a control timer, started now with more time, has fired: a
    // timer started before now with that time has fired by then, if it fires at all.
    void WaitPastACountdownOf(int countdownMs)
    {
        int fired = 0;
        auto control = MakeTimer(&fired);
        control->Start(countdownMs + kControlLeadMs);
        EXPECT_TRUE(QTest::qWaitFor([&] { return fired == 1; }, kWaitMs));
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
        WaitPastACountdownOf(kCountdownMs);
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
    WaitPastACountdownOf(kCountdownMs);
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
    InFlightHook destroy(timer.get(), [&] { timer.reset(); });
    timer->Start(kCountdownMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return destroy.Ran(); }, kWaitMs));
    EXPECT_EQ(fired, 0);
}

TEST_F(OneShotTimers, RestartedWithItsMessageInFlightItCallsTwice)
{
    int fired = 0;
    auto timer = MakeTimer(&fired);
    InFlightHook restart(timer.get(), [&] { timer->Start(kCountdownMs); });
    timer->Start(kCountdownMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired == 2; }, kWaitMs));
    EXPECT_TRUE(restart.Ran());
    WaitPastACountdownOf(kCountdownMs);
    EXPECT_EQ(fired, 2);
}
