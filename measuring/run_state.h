#pragma once
// The run-control values that the main window and the measuring thread share. RunState is
// the window's one request to the thread; the others are written by the thread or by the
// synchronous steps it runs on the UI thread while it waits, never by both at once.

#include <atomic>
#include <cstdint>

namespace rondavo {

class TmeasWorker;

// Requests carried by RunState.
inline constexpr std::int32_t RunGoOn = 0;
inline constexpr std::int32_t RunTargetAgain = 3;
inline constexpr std::int32_t RunSetAgain = 4;
inline constexpr std::int32_t RunSetCancel = 5;

struct TRunControl {
    std::atomic<std::int32_t> RunState{RunGoOn};
    TmeasWorker* MeasWorker = nullptr;  // the current run's thread, or none
    int CurrentSetIndex = 0;            // 0-based index into TaskList
    int TargetCount = 0;                // targets of the current set, the closing one included
    int CurrentTargetIndex = 0;         // 1-based
    std::uint8_t FaceLeft = 1;
    std::uint8_t PointsLearned = 0;
    std::uint8_t ClosureOn = 0;
    int ClosureTargetIndex = -1;        // 0-based record the closing direction repeats; -1 none
    int OpenSetRecord = -1;             // record of the set begun and not yet ended; -1 none
    int ClosureAccepted = 0;            // 0 measure again, 1 within, 2 accepted by the user
    int SetCountBeforeCheck = 0;
    int DirReadingCount = 0;
    int ZenReadingCount = 0;
    int DistReadingCount = 0;
    // Within-set 2C failures in a row of the set TwoCFailedSet, under the automatic handling.
    int TwoCFailedSet = -1;
    int TwoCFailures = 0;

    bool RunExists() const { return MeasWorker != nullptr; }
};

}  // namespace rondavo
