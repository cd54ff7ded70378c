// The real program, headless, closed by SIGTERM (as closing its window closes it) at many
// moments of play on a floor: every close either suspends the dive (the line, status 0,
// c001.bin there and named by c000.bin) or says in one line naming c001.bin why the dive is
// over and nothing is suspended (the traveller fallen, the turn limit run out, the floor being
// left), or comes when no floor is played any more (the dive ended, or was suspended from the
// menu, before it). No close may leave the dive unsuspended, write any other line about
// c001.bin, crash, or draw a sanitizer's report.
//
// The closes:
// - random keys (RandomFloorKeys.h) on the seeded first floor with an awake slime beside the
//   start (AwakeSlimeFloor.lua), so that blows come often, closed at a random moment of them;
//   every third close instead strikes the slime again and again and comes 0 to 0.3 s of the
//   game's time after the last strike, while the slime's answer is loaded and played;
// - the stairs of the seeded first floor taken ("すすむ", DemoDiveKeys.h), and the close a few to
//   some tens of milliseconds of the game's time later, while the next floor is set up.
//
// Several programs play side by side, each in a run folder of its own. ORVEX_CLOSES sets how many
// closes each test makes (12); ORVEX_CLOSE_SEED the seed of their keys and moments (else one from
// the clock, printed), to replay a run's closes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/serialization/OxSerializer.h"
#include "engine/system/OxStringConvert.h"
#include "game/dungeon/FloorState.h"
#include "game/save/CGameSaveController.h"
#include "game/save/CGameSerializer.h"
#include "game/save/CSaveDataController.h"
#include "tests/smoke/ArchiveImage.h"
#include "tests/smoke/DemoDiveKeys.h"
#include "tests/smoke/ProgramRun.h"
#include "tests/smoke/RandomFloorKeys.h"
#include "tests/smoke/WatchedProgram.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Fenwarrow::CGameSaveController;
using SmokeTest::kDiveEnded;
using SmokeTest::kSuspended;
using SmokeTest::WatchedProgram;

// How fast the program's clock runs against real time (ORVEX_CLOCK_RATE), and where the keys
// start at that rate. A faster clock takes less of the test's time over the logo, the title and
// the walks, and a recording floor steps by the fixed frame time, so it mostly plays the same per
// keyboard read at any rate; but on a loaded machine at a clock of 8 the walk to the stairs
// below now and then ended elsewhere.
struct Pace {
    int clockRate = 1;

    // The title's first entry, "はじめから": the logo and the title's fade-in are over by then
    // (some 1,150 reads at a clock of 8, fewer at a slower clock or on a slower machine).
    int titleChoice() const { return 200 * clockRate + 100; }
    // The floor is up well before this (some 150 reads after the choice at a clock of 8).
    int onTheFloor() const { return titleChoice() + 900; }
    // A read takes this long at most.
    int64_t readUs() const { return 1'000'000 / (60 * clockRate); }
    std::string environment() const { return "ORVEX_CLOCK_RATE=" + std::to_string(clockRate); }
    std::string newGame() const { return SmokeTest::pressKey(titleChoice(), "Z"); }
};
// The debug output counts the keyboard reads every thousand: the closes are timed from these
// lines, which the program writes at the read itself.
constexpr int kReadReport = 1000;
// Random play, at a clock of 8, lasts this many reads, and the closes fall anywhere from the
// first report on the floor (loading it, mostly) to its end.
constexpr int kPlayClockRate = 8;
constexpr int kPlayReads = 4000;
constexpr int kFirstMoment = 2000;
// Blows: the decide key every 40 reads, thirteen times, from where the floor is up; the slime
// comes beside the traveller at once and answers every one. One more blow falls just before a
// report of the reads, and the close 0 to 0.3 s of the game's time after it.
constexpr int kBlows = 13;
constexpr int kBlowReads = 40;
constexpr int kLastBlowReport = 4000;
constexpr int64_t kBlowSpreadGameUs = 300'000;
// The stairs are walked to at a clock of 2, and the close comes 2 to 40 ms of the game's time
// after "すすむ" (1 to 20 ms of real time): the floor hands the next floor's set-up to its worker
// in the first frames after the choice (within some 15 ms at this clock).
constexpr int kStairsClockRate = 2;
constexpr int64_t kStairsFirstGameUs = 2'000;
constexpr int64_t kStairsSpreadGameUs = 38'000;
// Programs at a time. Each mostly sleeps between frames (some 15 % of a processor at a clock of 8).
constexpr int kSideBySide = 6;
// Waits for the program: generous, since a loaded machine or the sanitizers slow it. After a
// close the program ends within 60 s, or else ends itself at once with status 1.
constexpr auto kLimit = std::chrono::milliseconds(240s);
// The bytes of output a failure shows when the program was not closed: its last lines.
constexpr size_t kOutputTail = 6000;

// How the program's lines about the suspend save start.
constexpr const char* kSuspendSaveLine = "c001.bin: ";
// A close's lines naming c001.bin that say why a dive is over and nothing is suspended.
constexpr const char* kNothingSuspended = "; the dive is over and nothing is suspended";
constexpr const char* kDiveOverReasons[] = {"c001.bin: the traveller has fallen",
                                            "c001.bin: the floor's turn limit has run out",
                                            "c001.bin: the floor is being left for scene "};
constexpr const char* kFaults[] = {"ERROR: AddressSanitizer",  "ERROR: LeakSanitizer", "runtime error:",
                                   "WARNING: ThreadSanitizer", "terminate called",     "Lua error"};

uint64_t environmentNumber(const char* name, uint64_t fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::strtoull(value, nullptr, 10) : fallback;
}

std::string reportAt(int read) { return "Keyboard reads: " + std::to_string(read); }

enum class Kind { kRandomPlay, kAfterABlow, kStairs };

// A close, as it is planned: the keys, and the moment (a report of the reads, then a delay).
struct Close {
    int number = 0;
    Kind kind = Kind::kRandomPlay;
    Pace pace;
    uint32_t keySeed = 0;  // random play's keys
    std::string keys;
    int report = 0;
    int64_t delayUs = 0;

    std::string describe() const {
        static const char* const kKinds[] = {"random play", "after a blow", "after the stairs"};
        char moment[64];
        std::snprintf(moment, sizeof moment, "%.1f ms after read %d", static_cast<double>(delayUs) / 1000.0, report);
        std::string text = "close " + std::to_string(number) + " (" + kKinds[static_cast<int>(kind)];
        if (kind == Kind::kRandomPlay) text += ", keys " + std::to_string(keySeed);
        return text + ", " + moment + ")";
    }
};

// How a close went: what became of the dive, or what is wrong.
struct Verdict {
    std::string outcome;
    std::string fault;
    int32_t suspendedFloor = 0;  // the floor number c001.bin holds, when the close suspended it
};

// The suspend save and the common save of a run folder, read as the game reads them.
struct Saves {
    bool suspendSave = false;
    std::optional<uint32_t> suspendId;  // at the head of c001.bin's body, when it reads
    int32_t floorNumber = 0;            // from the floor's state record after it
    bool named = false;                 // c000.bin's suspended flag set
    int32_t namedId = 0;                // and the suspend it names

    bool whole() const { return suspendId && named && static_cast<uint32_t>(namedId) == *suspendId; }
    std::string describe() const {
        std::string text = std::string("c001.bin ") + (suspendSave ? "there" : "absent");
        if (suspendId)
            text += " (suspend id " + std::to_string(*suspendId) + ", floor " + std::to_string(floorNumber) + ")";
        return text + ", c000.bin " + (named ? "naming suspend " + std::to_string(namedId) : "naming none");
    }
};

bool readContainer(const fs::path& path, Orvex::Serialization::OxSerializer& body) {
    Fenwarrow::CSaveDataController container;
    return fs::exists(path) && container.readContainer(body, Orvex::System::widen(path.string()));
}

Saves readSaves(const fs::path& folder) {
    Saves saves;
    saves.suspendSave = fs::exists(folder / "c001.bin");
    Orvex::Serialization::OxSerializer suspend;
    uint32_t id = 0;
    Fenwarrow::Dungeon::FloorState state;
    if (readContainer(folder / "c001.bin", suspend) && suspend.read32(id) && suspend.readBlock(&state, sizeof state)) {
        saves.suspendId = id;
        saves.floorNumber = state.floorNumber;
    }
    Orvex::Serialization::OxSerializer common;
    bool flag = false;
    if (readContainer(folder / "c000.bin", common) &&
        Fenwarrow::CGameSerializer::peekGlobals(common.getBuffer(), CGameSaveController::kSuspendedFlag, flag,
                                                CGameSaveController::kSuspendIdInt, saves.namedId)) {
        saves.named = flag;
    }
    return saves;
}

// The lines of `text` that start with `prefix`.
std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    }
    return lines;
}

bool isDiveOverLine(const std::string& line) {
    if (!line.ends_with(kNothingSuspended)) return false;
    return std::any_of(std::begin(kDiveOverReasons), std::end(kDiveOverReasons),
                       [&](const char* reason) { return line.rfind(reason, 0) == 0; });
}

// Judges a close from the program's whole run, its output before the signal and the saves it
// left; `signalled` is false when the program had ended before the moment came.
Verdict judge(const SmokeTest::ProgramRun& run, const std::string& before, bool signalled, const fs::path& folder) {
    Verdict verdict;
    for (const char* fault : kFaults) {
        if (run.output.find(fault) != std::string::npos) {
            verdict.fault = std::string("\"") + fault + "\" in the output";
            return verdict;
        }
    }
    if (run.timedOut || !run.exited || run.exitCode != 0) {
        const std::string end = run.describe();
        verdict.fault = "the program did not end with status 0 (" + end.substr(0, end.find(';')) + ")";
        return verdict;
    }
    if (!signalled) {
        verdict.outcome = "the program had ended by itself before the close";
        return verdict;
    }
    const std::string after = run.output.substr(std::min(before.size(), run.output.size()));
    const std::vector<std::string> lines = linesStartingWith(after, kSuspendSaveLine);
    for (const std::string& line : lines) {
        if (!isDiveOverLine(line)) {
            verdict.fault = "the close wrote \"" + line + "\"";
            return verdict;
        }
    }
    const Saves saves = readSaves(folder);
    if (after.find(kSuspended) != std::string::npos) {
        if (!saves.whole()) {
            verdict.fault = "suspended, but the saves do not hold the dive: " + saves.describe();
            return verdict;
        }
        verdict.suspendedFloor = saves.floorNumber;
        verdict.outcome = "suspended on floor " + std::to_string(saves.floorNumber);
        return verdict;
    }
    if (!lines.empty()) {
        const std::string& line = lines.front();
        const size_t from = std::strlen(kSuspendSaveLine);
        verdict.outcome =
            "the dive was over: " + line.substr(from, line.size() - from - std::strlen(kNothingSuspended));
        return verdict;
    }
    // Nothing said: only right when no floor was in play, the dive having ended or been suspended
    // from the menu before the close.
    const size_t ended = before.rfind(kDiveEnded);
    const size_t suspended = before.rfind(kSuspended);
    if (ended != std::string::npos || suspended != std::string::npos) {
        verdict.outcome = ended != std::string::npos && (suspended == std::string::npos || ended > suspended)
                              ? "off the floor: the dive had ended before the close"
                              : "off the floor: the dive had been suspended from the menu before the close";
        return verdict;
    }
    verdict.fault = "the close neither suspended the dive nor said why not (" + saves.describe() + ")";
    return verdict;
}

class CloseAnyMoment : public SmokeTest::RunFolderTest {
protected:
    // The run folder every close copies, with the chunks in its patch archive.
    void prepare(const std::vector<std::pair<std::u16string, fs::path>>& chunks) {
        ASSERT_EQ(SmokeTest::addToPatchArchive(runDirectory_, chunks), "");
        for (const char* name : {"c000.bin", "c001.bin"}) fs::remove(runDirectory_ / name);
        fs::remove_all(runDirectory_ / "Replay");
        fs::remove_all(runDirectory_ / "Temp");
    }

    // The closes of a test (ORVEX_CLOSES) and the generator of their keys and moments, seeded
    // from ORVEX_CLOSE_SEED or the clock; the seed is printed, to replay them.
    static std::vector<Close> plannedCloses(std::mt19937_64& random) {
        const int count = static_cast<int>(environmentNumber("ORVEX_CLOSES", 12));
        const uint64_t seed = environmentNumber(
            "ORVEX_CLOSE_SEED", static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
        std::printf("%d closes, seed %llu (ORVEX_CLOSE_SEED=%llu replays them)\n", count,
                    static_cast<unsigned long long>(seed), static_cast<unsigned long long>(seed));
        random.seed(seed);
        std::vector<Close> closes(static_cast<size_t>(count));
        for (int number = 0; number < count; ++number) closes[static_cast<size_t>(number)].number = number + 1;
        return closes;
    }

    // Plays each close in a copy of the prepared folder, kSideBySide at a time, and reports every
    // fault and the count of each outcome; the verdicts in the order of the closes.
    std::vector<Verdict> play(const std::vector<Close>& closes);

private:
    // Plays the close; `shown` gets what a failure shows of the program's output.
    Verdict playOne(const Close& close, std::string& shown);
};

Verdict CloseAnyMoment::playOne(const Close& close, std::string& shown) {
    const fs::path folder = SmokeTest::copyRunFolder(runDirectory_);
    if (folder.empty()) return Verdict{{}, "the run folder cannot be copied"};
    const fs::path log = folder / "close.log";
    Verdict verdict;
    {
        WatchedProgram program(FENWARROW_PROGRAM, folder,
                               {"ORVEX_DEBUG_OUTPUT=1", close.pace.environment(), "ORVEX_INPUT_KEYS=" + close.keys},
                               log);
        bool signalled = false;
        std::string before;
        if (program.waitFor(reportAt(close.report), kLimit)) {
            std::this_thread::sleep_for(std::chrono::microseconds(close.delayUs));
            before = program.output();
            // Ended meanwhile (random keys may quit from the title), the program gets no signal.
            signalled = program.running();
            program.signal(SIGTERM);
        } else if (program.running()) {
            program.kill();
            verdict.fault = "read " + std::to_string(close.report) + " was never reported";
        }
        const SmokeTest::ProgramRun run = program.finish(kLimit);
        if (signalled) {
            shown = "its output from the close on:\n" + run.output.substr(before.size());
        } else {
            // Its last lines.
            const size_t from = run.output.size() > kOutputTail ? run.output.find('\n', run.output.size() - kOutputTail)
                                                                : std::string::npos;
            shown = "the end of its output:\n" + run.output.substr(from == std::string::npos ? 0 : from + 1);
        }
        if (verdict.fault.empty()) verdict = judge(run, before, signalled, folder);
    }
    if (std::getenv("ORVEX_SMOKE_KEEP_RUN") != nullptr) {
        std::printf("%s: run folder kept: %s\n", close.describe().c_str(), folder.c_str());
    } else {
        fs::remove_all(folder);
    }
    return verdict;
}

std::vector<Verdict> CloseAnyMoment::play(const std::vector<Close>& closes) {
    std::vector<Verdict> verdicts(closes.size());
    std::vector<std::string> faults;
    std::mutex lock;
    std::atomic<size_t> next = 0;
    std::vector<std::thread> lanes;
    for (int lane = 0; lane < kSideBySide; ++lane) {
        lanes.emplace_back([&] {
            for (size_t index = next++; index < closes.size(); index = next++) {
                const Close& close = closes[index];
                std::string shown;
                Verdict verdict = playOne(close, shown);
                const std::lock_guard<std::mutex> guard(lock);
                if (verdict.fault.empty()) {
                    std::printf("%s: %s\n", close.describe().c_str(), verdict.outcome.c_str());
                } else {
                    faults.push_back(close.describe() + ": " + verdict.fault + "\nits keys: " + close.keys + "\n" +
                                     shown);
                    std::printf("%s: FAILED: %s\n", close.describe().c_str(), verdict.fault.c_str());
                }
                std::fflush(stdout);
                verdicts[index] = std::move(verdict);
            }
        });
    }
    for (std::thread& lane : lanes) lane.join();
    for (const std::string& fault : faults) ADD_FAILURE() << fault;
    std::map<std::string, int> outcomes;
    for (const Verdict& verdict : verdicts) ++outcomes[verdict.fault.empty() ? verdict.outcome : "failed"];
    for (const auto& [outcome, times] : outcomes) std::printf("%d: %s\n", times, outcome.c_str());
    return verdicts;
}

}  // namespace

// Random keys on the first floor with the awake slime, closed anywhere in them; every third close
// strikes the slime instead and is closed just after the last blow.
TEST_F(CloseAnyMoment, RandomPlayAndBlowsOnAFloorAreSuspendedOrSayWhyNot) {
    prepare(SmokeTest::demoFloorChunks(SEEDED_CHUNK_DIR, {"Setup", "001"}));
    if (HasFatalFailure()) return;
    std::mt19937_64 random;
    std::vector<Close> closes = plannedCloses(random);
    const Pace pace{kPlayClockRate};
    std::string blows = pace.newGame();
    for (int blow = 0; blow < kBlows; ++blow) blows += SmokeTest::pressKey(pace.onTheFloor() + blow * kBlowReads, "Z");
    blows += SmokeTest::pressKey(kLastBlowReport - 5, "Z");
    for (Close& close : closes) {
        close.pace = pace;
        if (close.number % 3 == 0) {
            close.kind = Kind::kAfterABlow;
            close.keys = blows;
            close.report = kLastBlowReport;
            close.delayUs =
                static_cast<int64_t>(random() % static_cast<uint64_t>(kBlowSpreadGameUs + 1)) / pace.clockRate;
            continue;
        }
        close.keySeed = static_cast<uint32_t>(random());
        SmokeTest::RandomFloorKeys keys(close.keySeed, pace.onTheFloor());
        while (keys.read() < pace.onTheFloor() + kPlayReads) keys.playAtRandom();
        close.keys = pace.newGame() + keys.list();
        const int moment =
            kFirstMoment +
            static_cast<int>(random() % static_cast<uint64_t>(pace.onTheFloor() + kPlayReads - kFirstMoment));
        close.report = moment / kReadReport * kReadReport;
        close.delayUs = (moment - close.report) * pace.readUs();
    }

    const std::vector<Verdict> verdicts = play(closes);
    int suspended = 0;
    for (size_t index = 0; index < closes.size(); ++index) {
        const Verdict& verdict = verdicts[index];
        if (verdict.suspendedFloor > 0 && closes[index].kind == Kind::kRandomPlay) ++suspended;
        // The blows' keys play the same every time: the traveller stands and the slime answers.
        if (closes[index].kind == Kind::kAfterABlow && verdict.fault.empty()) {
            EXPECT_EQ(verdict.suspendedFloor, 1) << closes[index].describe() << ": " << verdict.outcome;
        }
    }
    EXPECT_GT(suspended, 0) << "no close of random play suspended the dive: they came where nothing was tested";
}

// The stairs of the first floor taken, "すすむ" chosen at a report of the reads, and the close a
// few to some tens of milliseconds later: the dive is suspended on the next floor, which the
// floor's worker sets up after the program was asked to end; or on the first floor, when the
// close was taken in the frame that read the key, before the menu acted on it.
TEST_F(CloseAnyMoment, TheStairsTakenJustBeforeTheCloseAreSuspended) {
    prepare(SmokeTest::demoFloorChunks(SEEDED_CHUNK_DIR, {"Setup", "002"}));
    if (HasFatalFailure()) return;
    std::mt19937_64 random;
    std::vector<Close> closes = plannedCloses(random);
    const Pace pace{kStairsClockRate};
    SmokeTest::DemoDiveKeys stairs;
    stairs.wait(pace.onTheFloor() - stairs.read());
    SmokeTest::toTheFirstStairs(stairs);
    const int report = (stairs.read() + kReadReport - 1) / kReadReport * kReadReport;
    stairs.wait(report - stairs.read()).menu("Z");
    for (Close& close : closes) {
        close.kind = Kind::kStairs;
        close.pace = pace;
        close.keys = pace.newGame() + stairs.list();
        close.report = report;
        close.delayUs =
            (kStairsFirstGameUs + static_cast<int64_t>(random() % static_cast<uint64_t>(kStairsSpreadGameUs + 1))) /
            pace.clockRate;
    }

    const std::vector<Verdict> verdicts = play(closes);
    int onTheNextFloor = 0;
    for (size_t index = 0; index < closes.size(); ++index) {
        const Verdict& verdict = verdicts[index];
        if (!verdict.fault.empty()) continue;
        EXPECT_TRUE(verdict.suspendedFloor == 1 || verdict.suspendedFloor == 2)
            << closes[index].describe() << ": " << verdict.outcome;
        if (verdict.suspendedFloor == 2) ++onTheNextFloor;
    }
    EXPECT_GT(onTheNextFloor, 0) << "no close came after the descent had begun: the stairs were not reached";
}
