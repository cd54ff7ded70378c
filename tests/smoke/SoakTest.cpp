// The soak: the real program, headless, played with seeded random keys (SoakKeys.h) through
// dive after dive of the demo dungeon until a number of keyboard reads has passed. It fails on a
// crash, a hang, a sanitizer's report, an error line of the program, or resident memory that
// keeps growing. When the keys quit the program from the title, it is started again in the same
// folder and the count goes on.
//
// The demo dungeon's floors are the soak's copies (SoakFloor.lua, built into the run's patch
// archive): each has a second stairs down near its start, so that random keys get down to the
// last floor and out of the dungeon, through the story and the result to the world map, as well
// as dying or giving up; and each tells on stderr that it was set up, as the exit tells that the
// dungeon was cleared, which is how the soak counts the floors and the clears.
//
// ORVEX_SOAK_READS sets the reads (a short run by default), ORVEX_SOAK_MIN_DIVES the dives the
// run must have ended, ORVEX_SOAK_MIN_FLOORS the floors it must have entered, ORVEX_SOAK_SEED
// the keys' seed and ORVEX_SOAK_CLOCK_RATE how many times faster than real time the program's
// clock runs (ORVEX_CLOCK_RATE; 4 by default). `ninja soak_long` plays 200,000 reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/kernel/ChildProcess.h"
#include "tests/smoke/ArchiveImage.h"
#include "tests/smoke/ProgramRun.h"
#include "tests/smoke/SoakKeys.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The program reports its keyboard reads every 1000 (RecordedKeys::kReadReport): with nothing
// new for this long it hangs. A floor's set-up under AddressSanitizer on a loaded machine takes
// seconds, never a minute.
constexpr auto kHangLimit = std::chrono::seconds(90);
// Random play between a cycle's new game and its give-up, time for a few floors: with the rest of
// the cycle some 5,000 reads a dive, so 20,000 reads end at least three dives (more when the
// traveller dies or leaves the dungeon).
constexpr int kCycleReads = 3000;
// A program that ends twice in a row before its first thousand reads would be started forever.
constexpr int kMostShortRuns = 2;

// What in the program's output means a fault: the sanitizers' reports, a C++ exception that got
// out, and the program's own error lines (a script that failed, data not found, a save not
// written). Every line is looked at as it comes.
constexpr const char* kFaults[] = {
    "ERROR: AddressSanitizer",
    "ERROR: LeakSanitizer",
    "runtime error:",
    "WARNING: ThreadSanitizer",
    "terminate called",
    "Lua error",
    "lua_error",
    "Failed initialize dungeon",
    "is not in the archives",
    "cannot be loaded",
    "cannot be read",
    "cannot be attached",
    "could not be started",
    "could not be saved",
    "was not written",
    "cannot be written",
    "callback failed",
    "is not <read>:<key name>",
};

uint64_t environmentNumber(const char* name, uint64_t fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::strtoull(value, nullptr, 10) : fallback;
}

// The resident memory of a running process in KiB (VmRSS); 0 when it cannot be read.
uint64_t residentKiB(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::strtoull(line.c_str() + 6, nullptr, 10);
    }
    return 0;
}

// The number after `prefix` when the line starts with it.
std::optional<uint64_t> numberAfter(const std::string& line, const std::string& prefix) {
    if (line.rfind(prefix, 0) != 0) return std::nullopt;
    return std::strtoull(line.c_str() + prefix.size(), nullptr, 10);
}

uint64_t median(std::vector<uint64_t> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The demo dungeon's floors, 1 to 3.
constexpr std::size_t kDemoFloors = 3;

// What the soak counted over all of the program's starts.
struct SoakFigures {
    uint64_t reads = 0;
    uint64_t floors = 0;  // set up, each time one was entered (also back up the stairs)
    std::array<uint64_t, kDemoFloors + 1> floorsNumbered{};  // by floor number; 0: any other
    uint64_t dives = 0;
    uint64_t clears = 0;
    uint64_t starts = 0;
    uint64_t peakKiB = 0;
};

// One start of the program: its output read line by line as it grows, and its memory sampled
// at every reads report and every dive's end.
class SoakRun {
public:
    SoakRun(const fs::path& folder, int start) : log_(folder / ("soak-output-" + std::to_string(start) + ".log")) {}

    const fs::path& log() const { return log_; }
    uint64_t reads() const { return reads_; }
    const std::vector<uint64_t>& samples() const { return samplesKiB_; }
    const std::string& fault() const { return fault_; }

    // Reads the output written since the last call. Counts reads and dives into `figures`.
    // False, with fault() saying where, at a line that means a fault.
    bool follow(int pid, SoakFigures& figures) {
        std::ifstream file(log_);
        file.seekg(static_cast<std::streamoff>(offset_));
        std::string line;
        while (fault_.empty() && std::getline(file, line)) {
            if (file.eof()) break;  // a line still being written: read it whole next time
            offset_ += line.size() + 1;
            ++lineNumber_;
            onLine(line, pid, figures);
        }
        return fault_.empty();
    }

private:
    void onLine(const std::string& line, int pid, SoakFigures& figures) {
        for (const char* fault : kFaults) {
            if (line.find(fault) != std::string::npos) {
                fault_ = log_.string() + ":" + std::to_string(lineNumber_) + ": " + line;
                return;
            }
        }
        if (const auto reads = numberAfter(line, "Keyboard reads: ")) {
            figures.reads += *reads - reads_;
            reads_ = *reads;
            sample(pid, figures);
        } else if (const auto floor = numberAfter(line, "Soak: floor ")) {
            ++figures.floors;
            ++figures.floorsNumbered[*floor <= kDemoFloors ? *floor : 0];
            sample(pid, figures);
        } else if (line.rfind("Soak: the demo dungeon cleared", 0) == 0) {
            ++figures.clears;
        } else if (numberAfter(line, "Dive ended: floor ")) {
            ++figures.dives;
            sample(pid, figures);
        }
    }

    void sample(int pid, SoakFigures& figures) {
        if (const uint64_t kib = residentKiB(pid); kib > 0) {
            samplesKiB_.push_back(kib);
            figures.peakKiB = std::max(figures.peakKiB, kib);
        }
    }

    fs::path log_;
    std::size_t offset_ = 0;
    uint64_t lineNumber_ = 0;
    uint64_t reads_ = 0;
    std::vector<uint64_t> samplesKiB_;
    std::string fault_;
};

// Under AddressSanitizer freed memory is held back in a quarantine that fills up to its limit
// (256 MiB by default) before anything is reused: resident memory grows by up to that much, at
// a pace set by how much the game frees, and then levels off.
#if defined(__SANITIZE_ADDRESS__)
constexpr uint64_t kQuarantineKiB = 256 * 1024;
#else
constexpr uint64_t kQuarantineKiB = 0;
#endif

// Whether the resident memory of one start kept growing (memory nothing points to any more is
// LeakSanitizer's to report; this catches what is kept and grows, a cache or a list of every
// floor). The first third of the samples is left out: the program loads its data then. The
// median of the last third is compared with that of the middle third: a leak of every dive or
// floor raises the last well past the middle in a long run, while a level plateau leaves them
// even. The margin (a fifth, and 48 MiB) covers a floor larger than the rest and the
// allocator's slack; under AddressSanitizer the quarantine's filling is allowed on top.
std::string memoryGrowth(const std::vector<uint64_t>& samplesKiB) {
    constexpr std::size_t kFewest = 9;
    if (samplesKiB.size() < kFewest) return {};
    const std::size_t third = samplesKiB.size() / 3;
    const uint64_t middle = median({samplesKiB.begin() + third, samplesKiB.begin() + 2 * third});
    const uint64_t last = median({samplesKiB.end() - third, samplesKiB.end()});
    if (last <= middle + std::max<uint64_t>(middle / 5, 48 * 1024) + kQuarantineKiB) return {};
    return "resident memory grew from a median of " + std::to_string(middle / 1024) + " MiB in the middle third to " +
           std::to_string(last / 1024) + " MiB in the last third of " + std::to_string(samplesKiB.size()) + " samples";
}

class SoakTest : public SmokeTest::RunFolderTest {};

// Plays dives until the reads are done; every start of the program must end as the soak ended
// it (SIGTERM once the reads were counted) or through the title's quit, with nothing in its
// output that means a fault and with memory that levels off.
TEST_F(SoakTest, RandomKeysPlayDiveAfterDiveWithoutAFault) {
    const uint64_t frames = environmentNumber("ORVEX_SOAK_READS", 6000);
    const uint64_t minDives = environmentNumber("ORVEX_SOAK_MIN_DIVES", 0);
    const uint64_t minFloors = environmentNumber("ORVEX_SOAK_MIN_FLOORS", 0);
    const uint64_t seed = environmentNumber("ORVEX_SOAK_SEED", 20261212);
    const uint64_t clockRate = environmentNumber("ORVEX_SOAK_CLOCK_RATE", 4);
    // A first run: the title starts on "はじめから".
    fs::remove(runDirectory_ / "c000.bin");
    // The soak's floors and exit join the patch archive, whose entries win.
    std::vector<std::pair<std::u16string, fs::path>> chunks;
    for (const char* floor : {"001", "002", "003"}) {
        const std::string name(floor);
        chunks.emplace_back(u"Dungeon\\DEMO10\\00\\00\\" + std::u16string(name.begin(), name.end()) + u".lua.lcd",
                            fs::path(SOAK_CHUNK_DIR) / "Dungeon" / "DEMO10" / "00" / "00" / (name + ".lcd"));
    }
    chunks.emplace_back(u"Script\\Item\\Action\\ExitDEMO10.lua.lcd",
                        fs::path(SOAK_CHUNK_DIR) / "Script" / "Item" / "Action" / "ExitDEMO10.lcd");
    ASSERT_EQ(SmokeTest::addToPatchArchive(runDirectory_, chunks), "");

    SoakFigures figures;
    int shortRuns = 0;
    const auto started = Clock::now();
    while (figures.reads < frames) {
        const int start = static_cast<int>(++figures.starts);
        // Keys to a little past the reads still to come, so the last report comes.
        const int lastRead = static_cast<int>(frames - figures.reads) + 2000;
        const fs::path keys = runDirectory_ / ("soak-keys-" + std::to_string(start) + ".txt");
        std::ofstream(keys) << SmokeTest::SoakKeys(static_cast<uint32_t>(seed + start), lastRead, kCycleReads).list();

        SoakRun run(runDirectory_, start);
        Platform::Kernel::ChildOptions options;
        options.workingDirectory = runDirectory_;
        options.environment = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "ORVEX_DEBUG_OUTPUT=1",
                               "ORVEX_INPUT_KEYS_FILE=" + keys.string(),
                               "ORVEX_CLOCK_RATE=" + std::to_string(clockRate)};
        options.output = options.errors = Platform::Kernel::ChildOutput::kFile;
        options.outputFile = run.log();
        Platform::Kernel::ChildProcess child;
        ASSERT_TRUE(child.start(FENWARROW_PROGRAM, options)) << child.error();
        const int pid = child.pid();

        bool ended = false;  // the soak sent SIGTERM: the reads are done
        uint64_t lastReads = 0;
        auto lastProgress = Clock::now();
        std::optional<Platform::Kernel::ChildEnd> end;
        while (!(end = child.waitUntil(Clock::now() + std::chrono::milliseconds(200)))) {
            if (!run.follow(pid, figures)) {
                child.kill();
                std::fprintf(stderr, "%s\n", run.fault().c_str());
                FAIL() << "a fault in the program's output (start " << start << ", seed " << seed + start << "):\n"
                       << run.fault();
            }
            if (run.reads() != lastReads) {
                lastReads = run.reads();
                lastProgress = Clock::now();
            }
            if (Clock::now() - lastProgress > kHangLimit) {
                child.kill();
                std::fprintf(stderr, "%s: no keyboard read counted for %lld s after read %llu: a hang\n",
                             run.log().c_str(), static_cast<long long>(kHangLimit.count()),
                             static_cast<unsigned long long>(run.reads()));
                FAIL() << "the program hung (start " << start << ", after read " << run.reads() << "); see "
                       << run.log();
            }
            if (!ended && figures.reads >= frames) {
                child.signal(SIGTERM);
                ended = true;
                lastProgress = Clock::now();  // the end, too, must come within the limit
            }
        }
        // The last lines: a sanitizer writes its report as the program ends.
        if (!run.follow(-1, figures)) {
            std::fprintf(stderr, "%s\n", run.fault().c_str());
            FAIL() << "a fault in the program's output (start " << start << ", seed " << seed + start << "):\n"
                   << run.fault();
        }
        if (!end->exited || end->exitCode != 0) {
            std::fprintf(stderr, "%s: the program ended with %s %d after read %llu\n", run.log().c_str(),
                         end->exited ? "exit status" : "signal", end->exited ? end->exitCode : end->signal,
                         static_cast<unsigned long long>(run.reads()));
            FAIL() << "the program crashed (start " << start << "); see " << run.log();
        }
        if (const std::string growth = memoryGrowth(run.samples()); !growth.empty()) {
            std::fprintf(stderr, "%s: %s\n", run.log().c_str(), growth.c_str());
            ADD_FAILURE() << growth << " (start " << start << ")";
        }
        // Ended before the reads were done: the keys quit from the title.
        shortRuns = run.reads() < 1000 ? shortRuns + 1 : 0;
        if (!ended && shortRuns >= kMostShortRuns) {
            std::fprintf(stderr, "%s: the program ended on its own %d times in a row before 1000 reads\n",
                         run.log().c_str(), shortRuns);
            FAIL() << "the program keeps ending before it plays; see " << run.log();
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    const auto count = [](uint64_t value) { return static_cast<unsigned long long>(value); };
    std::printf(
        "soak: %llu reads, %llu floors entered (first %llu, second %llu, third %llu), %llu dives, %llu cleared, "
        "%llu program starts, peak resident memory %llu MiB, %.0f s (seed %llu, clock rate %llu)\n",
        count(figures.reads), count(figures.floors), count(figures.floorsNumbered[1]), count(figures.floorsNumbered[2]),
        count(figures.floorsNumbered[3]), count(figures.dives), count(figures.clears), count(figures.starts),
        count(figures.peakKiB / 1024), seconds, count(seed), count(clockRate));
    if (figures.dives < minDives) {
        std::fprintf(stderr, "%s: %llu dives ended in %llu reads, fewer than the %llu asked for\n",
                     runDirectory_.c_str(), static_cast<unsigned long long>(figures.dives),
                     static_cast<unsigned long long>(figures.reads), static_cast<unsigned long long>(minDives));
    }
    EXPECT_GE(figures.dives, minDives) << "ORVEX_SOAK_MIN_DIVES";
    if (figures.floors < minFloors) {
        std::fprintf(stderr, "%s: %llu floors entered in %llu reads, fewer than the %llu asked for\n",
                     runDirectory_.c_str(), count(figures.floors), count(figures.reads), count(minFloors));
    }
    EXPECT_GE(figures.floors, minFloors) << "ORVEX_SOAK_MIN_FLOORS";
}

}  // namespace
