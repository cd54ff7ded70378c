/*
 * Runs the program as a child process whose output and errors go to a log file, and polls that
 * file so the output builds up in memory while the program runs. follow is the one place that both
 * notices the child's end and appends new log bytes. Every wait, running, output and finish go
 * through it, so output_ only grows and ended_ stays set once set. The waits call follow in a loop
 * with a short sleep until a test on the output holds, the program ends or a deadline passes.
 * finish then drains the log and reports how the program ended.
 */
#include "tests/smoke/WatchedProgram.h"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace SmokeTest {

namespace fs = std::filesystem;

namespace {

// The sleep between polls in the waits, and while draining a killed child.
constexpr auto kPoll = std::chrono::microseconds(200);

}  // namespace

WatchedProgram::WatchedProgram(const fs::path& program, const fs::path& folder,
                               const std::vector<std::string>& environment, fs::path log)
    : log_(std::move(log)) {
    Platform::Kernel::ChildOptions options;
    options.workingDirectory = folder;
    options.environment = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
    options.environment.insert(options.environment.end(), environment.begin(), environment.end());
    options.output = options.errors = Platform::Kernel::ChildOutput::kFile;
    options.outputFile = log_;
    // On failure the object stands as a program that already exited with status 127, so follow
    // never waits on the child and finish returns at once with startError_ as its output.
    if (!child_.start(program, options)) {
        startError_ = program.string() + " cannot be started: " + child_.error();
        ended_ = true;
        end_.exited = true;
        end_.exitCode = 127;
    }
}

bool WatchedProgram::follow() {
    if (!ended_) {
        // The end is checked before the log is read, so the read that follows an end takes in
        // everything the program wrote before it exited.
        if (const std::optional<Platform::Kernel::ChildEnd> end = child_.waitUntil(Clock::now())) {
            ended_ = true;
            end_.exited = end->exited;
            end_.exitCode = end->exitCode;
            end_.signal = end->signal;
        }
    }
    std::error_code error;
    const uintmax_t size = fs::file_size(log_, error);
    if (!error && size > output_.size()) {
        std::ifstream file(log_, std::ios::binary);
        file.seekg(static_cast<std::streamoff>(output_.size()));
        std::string more(size - output_.size(), '\0');
        file.read(more.data(), static_cast<std::streamsize>(more.size()));
        // Fewer bytes than the size may arrive; only those read are kept, and since output_.size()
        // is the next offset, the rest is read on a later call.
        more.resize(static_cast<size_t>(file.gcount()));
        output_ += more;
    }
    return !ended_;
}

bool WatchedProgram::waitUntil(const std::function<bool(const std::string&)>& reached,
                               std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
        const bool running = follow();
        // Checked after follow even once the program has ended, so a line written just before exit
        // still counts.
        if (reached(output_)) return true;
        if (!running || Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kPoll);
    }
}

bool WatchedProgram::waitFor(const std::string& text, std::chrono::milliseconds limit, int count) {
    // Each poll searches only what came since the last one.
    int found = 0;
    size_t from = 0;
    return waitUntil(
        [&](const std::string& output) {
            for (size_t at = output.find(text, from); found < count && at != std::string::npos;
                 at = output.find(text, from)) {
                ++found;
                from = at + text.size();
            }
            // Keeps the last text.size()-1 characters searchable, so a match cut by the end of
            // this poll is found whole on the next; a text of 5 and an output of 100 start the
            // next search at 96.
            if (found < count && output.size() >= text.size()) from = std::max(from, output.size() - text.size() + 1);
            return found >= count;
        },
        limit);
}

int WatchedProgram::waitForAny(const std::vector<std::string>& texts, std::chrono::milliseconds limit) {
    size_t longest = 0;
    for (const std::string& text : texts) longest = std::max(longest, text.size());
    size_t from = 0;
    int found = -1;
    waitUntil(
        [&](const std::string& output) {
            size_t first = std::string::npos;
            for (size_t i = 0; i < texts.size(); ++i) {
                const size_t at = output.find(texts[i], from);
                // An absent text gives npos, which never beats first; among several texts found,
                // the earliest position wins.
                if (at < first) {
                    first = at;
                    found = static_cast<int>(i);
                }
            }
            if (found < 0 && output.size() >= longest) from = std::max(from, output.size() - longest + 1);
            return found >= 0;
        },
        limit);
    return found;
}

bool WatchedProgram::waitForFile(const fs::path& path, std::chrono::milliseconds limit) {
    return waitUntil([&](const std::string&) { return fs::exists(path); }, limit);
}

void WatchedProgram::signal(int number) {
    if (!ended_) child_.signal(number);
}

void WatchedProgram::kill() {
    if (!ended_) child_.signal(SIGKILL);
}

ProgramRun WatchedProgram::finish(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (follow()) {
        if (Clock::now() >= deadline) {
            // Marked as timed out and killed, then drained until follow sees the end, so the
            // returned output is complete.
            end_.timedOut = true;
            kill();
            while (follow()) std::this_thread::sleep_for(kPoll);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ProgramRun run = end_;
    run.output = output_;
    if (!startError_.empty()) run.output = startError_;
    return run;
}

const std::string& WatchedProgram::output() {
    follow();
    return output_;
}

}  // namespace SmokeTest
