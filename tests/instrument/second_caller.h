#pragma once
// A second caller of the driver that comes in each time the first caller ends one of its
// holds (TTheodoliteServer::HoldEnded), on a thread of its own, while the first caller
// waits for it: it is refused by the hold still in place, or it gets through and its
// request runs to its end before the first caller goes on. So a request comes between a
// request and the reading of its values exactly where a hold is missing, and nowhere
// else; nothing of the two runs at the same time, and no timing decides.

#include <atomic>
#include <functional>
#include <thread>
#include <utility>

#include "instrument/theodolite_server.h"

class SecondCaller {
public:
    // call: the second caller's operation; true when it got through (was not refused).
    SecondCaller(TTheodoliteServer& driver, std::function<bool()> call) : driver_(driver), call_(std::move(call))
    {
        driver_.HoldEnded = [this] { ComeIn(); };
    }
    ~SecondCaller() { driver_.HoldEnded = nullptr; }
    SecondCaller(const SecondCaller&) = delete;
    SecondCaller& operator=(const SecondCaller&) = delete;

    // From now on only where this holds (read on the first caller's thread).
    void Only(std::function<bool(const TTheodoliteServer&)> where) { where_ = std::move(where); }
    void Stop() { stopped_ = true; }

    int Refused() const { return refused_; }
    int GotThrough() const { return through_; }

private:
    void ComeIn()
    {
        // The second caller's own holds end too; it does not come in on itself.
        if (stopped_ || inside_.exchange(true)) return;
        if (!where_ || where_(driver_)) {
            bool through = false;
            std::thread second([&] { through = call_(); });
            second.join();
            ++(through ? through_ : refused_);
        }
        inside_ = false;
    }

    TTheodoliteServer& driver_;
    std::function<bool()> call_;
    std::function<bool(const TTheodoliteServer&)> where_;
    std::atomic<bool> inside_{false};
    std::atomic<bool> stopped_{false};
    std::atomic<int> refused_{0};
    std::atomic<int> through_{0};
};
