/*
 * Checks that the two guards hold a mutex for exactly as long as they own it. Ownership is probed
 * from a second thread, because the holding thread can't try a non-recursive mutex itself.
 */
#include "Utils/ScopedLock.h"
#include "Utils/ScopedTryLock.h"
#include "Utils/TryMutex.h"

#include <atomic>
#include <boost/thread/exceptions.hpp>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace {

// The guard dies with the lambda, so a successful probe leaves the mutex free again, and get()
// waits until the probe has finished.
bool TryFromOtherThread(TryMutex& mutex)
{
    return std::async(std::launch::async,
                      [&mutex] {
                          ScopedTryLock guard(mutex);
                          return guard.TryLock();
                      })
        .get();
}

} // namespace

TEST(LockTests, ScopedLockMakesSecondThreadWaitUntilGuardIsDestroyed)
{
    TryMutex mutex;
    std::atomic<bool> acquired{false};
    std::promise<void> waiting;
    std::thread second;
    {
        ScopedLock guard(mutex);
        EXPECT_TRUE(guard.IsLocked());
        second = std::thread([&] {
            waiting.set_value();
            ScopedLock inner(mutex);
            acquired = true;
        });
        waiting.get_future().wait(); // the second thread is on its way to the lock
        EXPECT_FALSE(TryFromOtherThread(mutex));
        EXPECT_FALSE(acquired.load());
    }
    // Joining has to come after the guard's block: the second thread needs the mutex to finish, so
    // joining inside would deadlock.
    second.join();
    EXPECT_TRUE(acquired.load());
    EXPECT_TRUE(TryFromOtherThread(mutex));
}

TEST(LockTests, TryLockReleasesOnlyWhatItTook)
{
    TryMutex mutex;
    mutex.Lock();
    {
        ScopedTryLock failed(mutex);
        EXPECT_FALSE(failed.IsLocked());
        // tried from another thread: the mutex is not recursive and is held here
        EXPECT_FALSE(TryFromOtherThread(mutex));
    } // a failed try unlocks nothing
    EXPECT_FALSE(TryFromOtherThread(mutex));
    mutex.Unlock();

    {
        ScopedTryLock taken(mutex);
        EXPECT_TRUE(taken.TryLock());
        EXPECT_TRUE(taken.IsLocked());
        EXPECT_FALSE(TryFromOtherThread(mutex));
    }
    EXPECT_TRUE(TryFromOtherThread(mutex));
}

TEST(LockTests, SecondTryLockAfterSuccessRaisesLockError)
{
    TryMutex mutex;
    // Construction alone takes no lock, since the first TryLock would otherwise throw already. The
    // throwing second call leaves the guard owning the mutex.
    ScopedTryLock guard(mutex);
    ASSERT_TRUE(guard.TryLock());
    EXPECT_THROW(guard.TryLock(), boost::lock_error);
    EXPECT_TRUE(guard.IsLocked());
}

TEST(LockTests, TryFailsWhileAnotherGuardHoldsTheMutex)
{
    TryMutex mutex;
    ScopedLock held(mutex);
    EXPECT_FALSE(TryFromOtherThread(mutex));
}
