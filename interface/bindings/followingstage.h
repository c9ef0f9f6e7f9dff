#pragma once
// The second stage of an entry file's work, run on its own thread while the first stage,
// on the calling thread, writes the file it reads: the library it calls is told to follow
// its input (SetInputFollow) up to a final length, known from the start or given when the
// first stage is done.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "bindings/enginebindings_calls.h"

namespace bindings {

// Windows keeps the two stages one after the other.
#ifdef _WIN32
constexpr bool kStagesOverlap = false;
#else
constexpr bool kStagesOverlap = true;
#endif
// Below this many bytes the second thread costs more than it saves.
constexpr int64_t kOverlapFromBytes = 1024 * 1024;

class CFollowingStage {
public:
    // The stage's call into the library; it stops when the flag is raised.
    using StageCall = std::function<Outcome(const std::atomic<int>* abort)>;

    // Starts the stage. finalLength is -1 while unknown. With inputPath set, the stage waits
    // for the first stage to make that file, and never starts once stopped.
    CFollowingStage(std::string libraryPath, StageCall call, long long finalLength, std::string inputPath);
    ~CFollowingStage() { Stop(); }
    CFollowingStage(const CFollowingStage&) = delete;
    CFollowingStage& operator=(const CFollowingStage&) = delete;

    // The first stage failed or was stopped: this one stops too.
    void Stop();
    // The first stage is done and its output finalLength bytes long: waits for this stage
    // (a raised runCancel stops it). False when the library could not follow its input, so
    // the stage did not run.
    bool Finish(long long finalLength, const std::atomic<int>* runCancel);
    Outcome StageOutcome() const { return outcome_; }
    const LastCall& StageLastCall() const { return call_; }

private:
    void Run();

    const std::string libraryPath_;
    const StageCall stage_;
    const std::string inputPath_;
    long long finalLength_;  // written atomically: -1 until known
    std::atomic<int> abort_{0};
    std::atomic<bool> done_{false};
    bool followed_ = false;
    Outcome outcome_ = Outcome::Done;
    LastCall call_;
    std::thread thread_;  // last: starts once the fields above are set
};

}  // namespace bindings
