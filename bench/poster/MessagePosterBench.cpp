// The message poster under load: threads post to many receivers while the GUI thread
// delivers. Usage: message_poster_bench. See bench/run-poster.sh.
#include "BenchOptions.h"
#include "Gui/Windows/MessagePoster.h"
#include "Gui/Windows/PostReceiver.h"

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <time.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const int kMessages = 100000;
const int kThreads = 4;
const int kReceivers = 1000;
const double kDeliveryTargetSeconds = 1.0;
// Messages in flight at once for the cost comparison, and how often each size is run
// (the best run counts, so other work on the machine weighs less).
const int kFewInFlight = 100;
const int kManyInFlight = 100000;
const int kRuns = 7;
const double kCostRatioTarget = 2.0;

double Since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The cost comparison counts this thread's processor time: on a busy machine the wall
// clock mostly measures the wait for a core.
double ThreadSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Counts what it gets and checks that each thread's messages come in their order.
class CountingReceiver : public PostReceiver
{
public:
    int OnPostedMessage(int, uint64_t thread, uint64_t sequence) override
    {
        if (thread < m_Next.size())
        {
            if (sequence != m_Next[thread])
                ++m_OutOfOrder;
            m_Next[thread] = sequence + 1;
        }
        ++m_Received;
        return 0;
    }
    void Reset(size_t threads)
    {
        m_Next.assign(threads, 0);
        m_Received = 0;
    }
    long Received() const { return m_Received; }
    long OutOfOrder() const { return m_OutOfOrder; }

private:
    std::vector<uint64_t> m_Next;
    long m_Received = 0;
    long m_OutOfOrder = 0;
};

long TotalReceived(const std::vector<std::unique_ptr<CountingReceiver>>& receivers)
{
    long total = 0;
    for (const auto& receiver : receivers)
        total += receiver->Received();
    return total;
}

// Posts `count` messages spread over the receivers and delivers them all; processor
// seconds per message.
double CostPerMessage(MessagePoster& poster, std::vector<std::unique_ptr<CountingReceiver>>& receivers, int count)
{
    for (auto& receiver : receivers)
        receiver->Reset(1);
    const double start = ThreadSeconds();
    for (int i = 0; i < count; ++i)
        poster.PostLegacyMessage(receivers[i % receivers.size()].get(), 1, 0, i / int(receivers.size()));
    QCoreApplication::sendPostedEvents();
    const double seconds = ThreadSeconds() - start;
    if (TotalReceived(receivers) != count)
        std::fprintf(stderr, "bench: %ld of %d delivered\n", TotalReceived(receivers), count);
    return seconds / count;
}

} // namespace

int main(int argc, char** argv)
{
    // No options: anything given is refused before Qt reads it.
    Bench::ReadCommandLine("message_poster_bench", argc, argv, {});
    QCoreApplication application(argc, argv);
    MessagePoster poster;
    std::vector<std::unique_ptr<CountingReceiver>> receivers;
    for (int i = 0; i < kReceivers; ++i)
        receivers.push_back(std::make_unique<CountingReceiver>());
    std::printf("machine: %u cores\n", std::thread::hardware_concurrency());

    // Delivery while the threads post.
    for (auto& receiver : receivers)
        receiver->Reset(kThreads);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            while (!go)
                std::this_thread::yield();
            for (int n = 0; n < kMessages / kThreads; ++n)
                poster.PostLegacyMessage(receivers[n % kReceivers].get(), 1, t, n / kReceivers);
        });
    const Clock::time_point start = Clock::now();
    go = true;
    while (TotalReceived(receivers) < kMessages && Since(start) < 30 * kDeliveryTargetSeconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    const double delivered = Since(start);
    for (std::thread& thread : threads)
        thread.join();
    const long received = TotalReceived(receivers);
    long outOfOrder = 0;
    for (const auto& receiver : receivers)
        outOfOrder += receiver->OutOfOrder();
    std::printf("%-52s %10ld of %d\n", "messages delivered (4 threads, 1,000 receivers)", received, kMessages);
    std::printf("%-52s %10.3f s (target within %.1f s)\n", "all delivered after", delivered, kDeliveryTargetSeconds);
    std::printf("%-52s %10ld\n", "out of order for their thread", outOfOrder);

    // Cost per message with few and with many in flight.
    double few = 1e9;
    double many = 1e9;
    for (int run = 0; run < kRuns; ++run)
    {
        double fewRun = 0;
        const int rounds = kManyInFlight / kFewInFlight;
        for (int r = 0; r < rounds; ++r)
            fewRun += CostPerMessage(poster, receivers, kFewInFlight);
        few = std::min(few, fewRun / rounds);
        many = std::min(many, CostPerMessage(poster, receivers, kManyInFlight));
    }
    std::printf("%-52s %10.0f ns\n", "processor time per message, 100 in flight", few * 1e9);
    std::printf("%-52s %10.0f ns\n", "processor time per message, 100,000 in flight", many * 1e9);
    std::printf("%-52s %10.2f (target within %.1f)\n", "ratio", many / few, kCostRatioTarget);
    const bool met = received == kMessages && delivered <= kDeliveryTargetSeconds && outOfOrder == 0 &&
                     many / few <= kCostRatioTarget;
    std::printf("targets: %s\n", met ? "met" : "missed");
    return met ? 0 : 1;
}
