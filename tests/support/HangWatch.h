#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

// Ends the test process with a message when its scope has not ended within
// the given time: a wait that never ends fails its test at once instead of
// holding the whole run until CTest's own limit. The watch runs on a thread
// of its own, since the stuck thread handles nothing more.
class HangWatch
{
public:
    HangWatch(std::chrono::seconds limit, std::string what)
        : m_what(std::move(what))
        , m_thread([this, limit] { watch(limit); })
    {
    }
    ~HangWatch()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_ended = true;
        }
        m_endedSignal.notify_all();
        m_thread.join();
    }
    HangWatch(const HangWatch&) = delete;
    HangWatch& operator=(const HangWatch&) = delete;

private:
    void watch(std::chrono::seconds limit)
    {
        std::unique_lock lock(m_mutex);
        if (m_endedSignal.wait_for(lock, limit, [this] { return m_ended; }))
            return;
        std::fprintf(
            stderr, "FAILED: %s did not end within %lld s\n", m_what.c_str(), static_cast<long long>(limit.count()));
        std::fflush(stderr);
        std::_Exit(1);
    }

    std::string m_what;
    std::mutex m_mutex;
    std::condition_variable m_endedSignal;
    bool m_ended = false;
    std::thread m_thread;
};
