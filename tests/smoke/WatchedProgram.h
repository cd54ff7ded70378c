#pragma once
// The real program started headless in a run folder, its output followed as it comes (every
// 200 us), so that a test acts within a fraction of a millisecond of a line appearing: a signal
// sent at a chosen moment of a save being written.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/kernel/ChildProcess.h"
#include "tests/smoke/ProgramRun.h"

namespace SmokeTest {

class WatchedProgram {
public:
    using Clock = std::chrono::steady_clock;

    // Starts `program` in `folder` with SDL's dummy video and audio drivers and the given extra
    // environment entries ("NAME=value"), its standard output and error going to `log`.
    WatchedProgram(const std::filesystem::path& program, const std::filesystem::path& folder,
                   const std::vector<std::string>& environment, std::filesystem::path log);
    WatchedProgram(const WatchedProgram&) = delete;
    WatchedProgram& operator=(const WatchedProgram&) = delete;

    // Empty when the program started, else why not.
    const std::string& startError() const { return startError_; }

    // Waits until `reached(output)` holds; false when the program ends first or `limit` passes.
    bool waitUntil(const std::function<bool(const std::string& output)>& reached, std::chrono::milliseconds limit);
    // Waits until the output holds `text` `count` times.
    bool waitFor(const std::string& text, std::chrono::milliseconds limit, int count = 1);
    // Waits until the output holds one of the texts; which one (the first in the output), or -1.
    int waitForAny(const std::vector<std::string>& texts, std::chrono::milliseconds limit);
    // Waits until the file exists.
    bool waitForFile(const std::filesystem::path& path, std::chrono::milliseconds limit);
    // Whether the program still runs (its output followed up to now).
    bool running() { return follow(); }
    // Sends a signal to the program while it runs.
    void signal(int number);
    // Ends the program at once (SIGKILL) when it still runs.
    void kill();
    // Waits for the program to end, killing it when `limit` passes first; how it ended, with all
    // of its output.
    ProgramRun finish(std::chrono::milliseconds limit);

    // The output so far.
    const std::string& output();
    const std::filesystem::path& log() const { return log_; }

private:
    // Reads what the program wrote since the last call; false once it has ended.
    bool follow();

    Platform::Kernel::ChildProcess child_;
    std::filesystem::path log_;
    std::string startError_;
    std::string output_;
    ProgramRun end_;
    bool ended_ = false;
};

}  // namespace SmokeTest
