#pragma once

#include <boost/thread/mutex.hpp>

// The mutex behind a TryMutex: the thread library's plain, non-recursive mutex.
class TryMutexImp : public boost::mutex
{};
