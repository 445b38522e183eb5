#pragma once
// The measuring thread of one run. It starts at once, runs Execute (the loop over the
// planned sets and both faces of every target) and, when Execute has returned, tells the
// run on the UI thread so that it is joined there. It owns nothing the window reads; what
// it needs of the window it gets through the run's synchronous steps.

#include <atomic>
#include <string>
#include <thread>

namespace rondavo {

class TMeasRun;

// The pause when the instrument gave no temperature and pressure at the end of a set
// (1-based number).
std::string SetWeatherFailedNotice(int setNumber);

// "测回取消" in a pause after the set was measured (during its checks, its wait or the
// limit check): the set is kept as discarded (1-based number). Pressed in the checks or
// the wait after the last set, it skips the limit check too, as a cancel while the set is
// measured does; in the wait it is acted on at once.
std::string FinishedSetCancelledNotice(int setNumber);

class TmeasWorker {
public:
    TmeasWorker(TMeasRun& run, unsigned serial);
    ~TmeasWorker();  // joins
    TmeasWorker(const TmeasWorker&) = delete;
    TmeasWorker& operator=(const TmeasWorker&) = delete;

    bool Ended() const { return ended_.load(); }
    void Join();
    unsigned Serial() const { return serial_; }
    std::thread::id ThreadId() const { return thread_.get_id(); }

    // The run; returns 0.
    int Execute();

private:
    void ThreadMain();
    void MeasureFace(bool faceLeft);
    // The half-set closure after a face, under its status caption: not accepted, the set
    // is measured again (RunState 4).
    void CheckClosure(const char* status);
    // The weather of the set just observed; an abandoned set is never held for it.
    void SetEnd(bool abandoned);

    TMeasRun& run_;
    const unsigned serial_;
    std::atomic<bool> ended_{false};
    std::thread thread_;  // last: starts when everything above is ready
};

}  // namespace rondavo
