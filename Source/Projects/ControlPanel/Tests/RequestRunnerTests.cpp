// The pages' request runner on its real worker threads, against a silent peer on
// loopback: order, the GUI thread's share, and a cancel that does not wait out a server
// nor ends the request after it.
#include "Projects/ControlPanel/QVControlPanelApp.h"
#include "Projects/ControlPanel/QVRequestRunner.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/QVServerVariables.h"
#include "Protocol/QuorvisManagerClient.h"
#include "TestSupport/Gui/PumpEvents.h"
#include "TestSupport/RawUdpPeer.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

QVServerAddress AddressOf(const TestSupport::RawUdpPeer& peer)
{
    return QVServerAddress(peer.Ip(), peer.Port());
}

// The panel's application object: its message poster brings each done back.
class RequestRunnerTest : public testing::Test
{
protected:
    QVControlPanelApp m_Application;
};

TEST_F(RequestRunnerTest, RunsInOrderOffTheGuiThreadAndEachDoneOnIt)
{
    TestSupport::RawUdpPeer server;
    QVRequestRunner runner;
    const std::thread::id gui = std::this_thread::get_id();
    std::vector<std::string> events;
    std::atomic<bool> workOnGui{false};
    int doneOffGui = 0;
    for (int i = 0; i < 3; ++i)
    {
        runner.Run(
            AddressOf(server),
            [&workOnGui, gui](QuorvisManagerClient&) { workOnGui = workOnGui || std::this_thread::get_id() == gui; },
            [&, i] {
                doneOffGui += std::this_thread::get_id() != gui;
                events.push_back("done " + std::to_string(i));
                // A request asked from a done runs after those already queued.
                if (i == 0)
                    runner.Run(
                        AddressOf(server), [](QuorvisManagerClient&) {}, [&] { events.push_back("later"); });
            });
    }
    EXPECT_TRUE(runner.IsBusy());
    ASSERT_TRUE(TestSupport::PumpEventsUntil([&] { return !runner.IsBusy(); }));
    EXPECT_EQ((std::vector<std::string>{"done 0", "done 1", "done 2", "later"}), events);
    EXPECT_FALSE(workOnGui);
    EXPECT_EQ(0, doneOffGui);
}

TEST_F(RequestRunnerTest, CancelEndsTheRequestAtOnceAndDropsTheQueued)
{
    // A peer that never answers: the request would wait its whole deadline.
    TestSupport::RawUdpPeer server;
    auto error = std::make_shared<Error>();
    std::atomic<bool> asked{false};
    bool secondRan = false;
    int done = 0;
    {
        QVRequestRunner runner;
        runner.Run(
            AddressOf(server),
            [error, &asked](QuorvisManagerClient& client) {
                asked = true;
                std::string value;
                *error = client.GetVariable("VERBOSITY", value);
            },
            [&done] { ++done; });
        runner.Run(
            AddressOf(server), [&secondRan](QuorvisManagerClient&) { secondRan = true; }, [&done] { ++done; });
        // The request is on the wire before it is cancelled.
        TestSupport::Datagram request;
        ASSERT_TRUE(server.ReceiveTag(QVTag::GetVariableRequest, request, TestSupport::kPumpWaitMs));
        runner.Cancel();
        EXPECT_FALSE(runner.IsBusy());
    }
    EXPECT_TRUE(asked);
    EXPECT_FALSE(secondRan);
    EXPECT_EQ(0, done);
    // Ended by the abort, not by the server's deadline.
    const Error cancelled = QuorvisClientBase::Cancelled();
    EXPECT_EQ(cancelled.GetCode(), error->GetCode());
    EXPECT_TRUE(cancelled.GetDetail() == error->GetDetail());
}

TEST_F(RequestRunnerTest, TheEndOfACancelledRequestNeverEndsTheNextOne)
{
    TestSupport::RawUdpPeer server;
    QVRequestRunner runner;
    std::atomic<bool> firstRan{false};
    int firstDone = 0;
    runner.Run(
        AddressOf(server), [&firstRan](QuorvisManagerClient&) { firstRan = true; }, [&firstDone] { ++firstDone; });
    while (!firstRan)
        std::this_thread::yield();
    // Cancel joins the worker, which has posted its end by then: the word waits, undelivered.
    runner.Cancel();
    auto error = std::make_shared<Error>();
    auto value = std::make_shared<std::string>();
    int secondDone = 0;
    runner.Run(
        AddressOf(server),
        [error, value](QuorvisManagerClient& client) { *error = client.GetVariable("VERBOSITY", *value); },
        [&secondDone] { ++secondDone; });
    // Posted after the first request's word, so delivered after it.
    bool delivered = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&delivered] { delivered = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(TestSupport::PumpEventsUntil([&] { return delivered; }));
    EXPECT_EQ(0, secondDone);
    ASSERT_TRUE(runner.IsBusy());

    // The second request ends with the server's answer, not before.
    TestSupport::Datagram request;
    ASSERT_TRUE(server.ReceiveTag(QVTag::GetVariableRequest, request, TestSupport::kPumpWaitMs));
    const std::string verbosity = std::to_string(QVVariableLimits::kMinVerbosity);
    server.Send({QVTag::VariableValue, "1", verbosity}, request.from);
    ASSERT_TRUE(TestSupport::PumpEventsUntil([&] { return !runner.IsBusy(); }));
    EXPECT_EQ(0, firstDone);
    EXPECT_EQ(1, secondDone);
    EXPECT_FALSE(error->IsError());
    EXPECT_EQ(verbosity, *value);
}

} // namespace
