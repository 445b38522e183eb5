#pragma once
// A deadline for a step that must never wait, so that a regression fails the test instead of
// hanging the run. At the deadline the guard notes that it fired and calls release until the
// step is over (FreePipeReader frees a reader waiting for a pipe's writer); when there is no
// release, or the step is still not over after a second deadline, the test program ends with
// a message naming the step, since nothing can free a thread that waits in the kernel.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

class HangGuard {
public:
    HangGuard(std::string step, std::chrono::milliseconds limit, std::function<bool()> release = {})
        : step_(std::move(step)), limit_(limit), release_(std::move(release)), watch_([this] { Watch(); })
    {
    }
    ~HangGuard()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            over_ = true;
        }
        wake_.notify_all();
        watch_.join();
    }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

    // True when the step outlasted the deadline.
    bool Fired() const
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return fired_;
    }

private:
    void Watch()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (wake_.wait_for(lock, limit_, [this] { return over_; })) return;
        fired_ = true;
        const auto end = std::chrono::steady_clock::now() + limit_;
        while (!over_) {
            if (!release_ || std::chrono::steady_clock::now() > end) {
                std::fprintf(stderr, "%s waited past its deadline; ending the test program\n", step_.c_str());
                std::fflush(stderr);
                std::_Exit(1);
            }
            lock.unlock();
            release_();
            lock.lock();
            wake_.wait_for(lock, std::chrono::milliseconds(20), [this] { return over_; });
        }
    }

    std::string step_;
    std::chrono::milliseconds limit_;
    std::function<bool()> release_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool over_ = false;
    bool fired_ = false;
    std::thread watch_;  // last: it uses everything above
};

// Opens the pipe's writing end and closes it again: a reader waiting in its open goes on and
// reads the end of the data. False while no reader has the pipe open.
inline bool FreePipeReader(const std::string& pipe)
{
    const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}
