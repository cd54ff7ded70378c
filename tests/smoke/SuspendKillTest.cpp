// The real program, headless, killed (SIGKILL) in the middle of suspending a floor, from the menu
// or on a SIGTERM, and started again: whatever moment the kill hit, the next start either
// resumes the dive, or says on stderr which save it set aside or removed and why, or finds
// nothing the kill left behind; it never offers a dive that does not resume, nor keeps a common
// save that names a suspend whose floor is not there.
//
// The kills come in chains from a fresh run folder (the first start of a chain plays a new game,
// with no common save yet): each start judges the kill before it, then plays the floor it
// resumed or a new game's and is killed in turn. ORVEX_SUSPEND_KILLS sets how many kills (6);
// ORVEX_SUSPEND_KILL_SEED the seed of their moments (else one from the clock, printed).
//
// A new game chosen over a suspended one (the title asks first) ends the suspended run: the new
// dive's traveller is a new one, and the common save names no suspend.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/serialization/OxSerializer.h"
#include "engine/system/OxStringConvert.h"
#include "game/save/CGameSaveController.h"
#include "tests/smoke/ArchiveImage.h"
#include "tests/smoke/DemoDiveKeys.h"
#include "tests/smoke/ProgramRun.h"
#include "tests/smoke/RunFolderSaves.h"
#include "tests/smoke/WatchedProgram.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Fenwarrow::CGameSaveController;
using SmokeTest::CommonSaveReader;
using SmokeTest::kResumed;
using SmokeTest::kSuspended;
using SmokeTest::kSuspending;
using SmokeTest::kTitleUp;
using SmokeTest::Saves;
using SmokeTest::WatchedProgram;

// The program's clock runs eight times faster than real time, so that the logo, the title and
// the floor's start take less of the test's time. The logo and the title's fade-in are over
// within 1,300 keyboard reads then (the logo is a movie of its own length, the reads come 480 a
// second at most), and a slower run needs fewer reads for them.
const std::string kClockRate = "ORVEX_CLOCK_RATE=8";
// The title's choice. Its cursor rests on its first entry: "つづきから" when a floor is offered,
// else "はじめから". Chosen once more 200 reads later, in case a loaded machine played the logo
// slower: when the first choice was taken, the keys fall on the fading title or on the floor,
// where the player steps or strikes the air.
constexpr int kTitleChoice = 1700;
// The floor is up some 150 reads after its start; a suspend begins here.
constexpr int kOnTheFloor = 2600;
// Waits for the program's stages: generous, since a loaded machine or ThreadSanitizer slows it.
constexpr auto kLimit = std::chrono::milliseconds(300s);
// A suspend from the menu begins some 400 reads after kOnTheFloor; by this report of the reads
// counted (the debug output writes one every 1,000) it never will.
constexpr const char* kKeysLongOver = "Keyboard reads: 6000";

// A suspend serializes the floor (2 to 4 ms here, several times that under the sanitizers on a
// loaded machine), then writes c001.bin and c000.bin, each beside its name, pushed to the disk
// and renamed (1 to 7 ms each). The kills fall evenly over 0 to this after the first of those
// writes shows, so that they land among the writes however long the serializing took.
constexpr int64_t kKillSpreadUs = 8000;
// One kill on a SIGTERM in four is timed from the signal, 0 to this, so that some fall before
// anything is written.
constexpr int64_t kEarlySpreadUs = 2000;
// Kills judged from one fresh run folder.
constexpr int kChainKills = 3;

// The first entry: the floor offered, or else a new game.
std::string titleChoice() {
    std::string keys;
    for (const int read : {kTitleChoice, kTitleChoice + 200}) keys += SmokeTest::pressKey(read, "Z");
    return keys;
}

// "はじめから" below the floor offered, and "はい" (above "いいえ", where the question's cursor
// starts) to its question. Once more later as above: on the floor the keys step down and back
// up over empty cells and strike the air.
std::string newGameOverTheSuspend() {
    std::string keys;
    for (const int read : {kTitleChoice, kTitleChoice + 200}) {
        keys += SmokeTest::pressKey(read, "Down") + SmokeTest::pressKey(read + 40, "Z") +
                SmokeTest::pressKey(read + 80, "Up") + SmokeTest::pressKey(read + 120, "Z");
    }
    return keys;
}

uint64_t environmentNumber(const char* name, uint64_t fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::strtoull(value, nullptr, 10) : fallback;
}

// The lines of a start, up to the title, that say a save was set aside or removed and why.
std::string refusals(const std::string& output) {
    std::string lines;
    std::istringstream text(output.substr(0, output.find(kTitleUp)));
    for (std::string line; std::getline(text, line);) {
        for (const char* name : {"c001.bin: ", "c001.bin.new: ", "c000.bin.new: "}) {
            if (line.rfind(name, 0) == 0 && (line.find("cannot") != std::string::npos ||
                                             line.find("the suspended dive is lost") != std::string::npos)) {
                lines += line + "\n";
            }
        }
    }
    return lines;
}

std::string faultIn(const std::string& output) {
    for (const char* fault : {"Lua error", "runtime error:", "ThreadSanitizer", "terminate called", "cannot be resumed",
                              "cannot be suspended"}) {
        if (output.find(fault) != std::string::npos) return fault;
    }
    return {};
}

enum class Way { kMenu, kSignal };

// A kill, as it was made.
struct Kill {
    int number = 0;
    Way way = Way::kMenu;
    bool fromSignal = false;  // timed from the SIGTERM, not from the first write
    int64_t delayUs = 0;
    bool afterWrites = false;  // "Suspended ..." had come before it

    std::string describe() const {
        char delay[32];
        std::snprintf(delay, sizeof delay, "%.3f ms", static_cast<double>(delayUs) / 1000.0);
        return "kill " + std::to_string(number) + " (" + (way == Way::kMenu ? "menu" : "SIGTERM") + ", " + delay +
               (fromSignal ? " after the signal" : " after the first write") +
               (afterWrites ? ", after the writes" : "") + ")";
    }
};

class SuspendKill : public SmokeTest::RunFolderTest {
protected:
    void SetUp() override {
        SmokeTest::RunFolderTest::SetUp();
        ASSERT_EQ(SmokeTest::addToPatchArchive(runDirectory_, SmokeTest::demoFloorChunks(SEEDED_CHUNK_DIR, {"Setup"})),
                  "");
        clearSaves();
        saveReader_ = std::make_unique<CommonSaveReader>(runDirectory_ / "save-reader.bin", ORVEX_RUN_DIR);
        ASSERT_TRUE(saveReader_->ready()) << "the common save's reader cannot be set up";
    }
    void TearDown() override {
        saveReader_.reset();
        SmokeTest::RunFolderTest::TearDown();
    }

    Saves readSaves() { return SmokeTest::readSaves(runDirectory_, *saveReader_); }

    // No saves, replays or recordings: the title starts on "はじめから".
    void clearSaves() {
        for (const auto& entry : fs::directory_iterator(runDirectory_)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("c000.bin", 0) == 0 || name.rfind("c001.bin", 0) == 0) fs::remove(entry.path());
        }
        fs::remove_all(runDirectory_ / "Replay");
        fs::remove_all(runDirectory_ / "Temp");
    }

    // Starts the program with the keys; with `frame`, that frame is captured into frames<number>.
    std::unique_ptr<WatchedProgram> start(const std::string& keys, int frame = 0) {
        ++starts_;
        std::vector<std::string> environment = {"ORVEX_DEBUG_OUTPUT=1", kClockRate, "ORVEX_INPUT_KEYS=" + keys};
        if (frame > 0) {
            fs::create_directories(frames());
            environment.push_back("ORVEX_CAPTURE_FRAMES=" + std::to_string(frame));
            environment.push_back("ORVEX_CAPTURE_DIR=" + frames().string());
        }
        return std::make_unique<WatchedProgram>(FENWARROW_PROGRAM, runDirectory_, environment,
                                                runDirectory_ / ("start" + std::to_string(starts_) + ".log"));
    }

    fs::path frames() const { return runDirectory_ / ("frames" + std::to_string(starts_)); }
    fs::path frame(int number) const { return frames() / ("frame" + std::to_string(number) + ".png"); }

    std::string judge(WatchedProgram& program, const Saves& before, const Saves& atTitle, std::string& verdict);
    void killSuspend(WatchedProgram& program, Kill& kill);

    std::unique_ptr<CommonSaveReader> saveReader_;
    int starts_ = 0;
    int resumed_ = 0;
    int refused_ = 0;
    int noTrace_ = 0;
    int lost_ = 0;
};

// Waits for a suspend to begin, from keys or a signal.
bool suspendBegins(WatchedProgram& program) { return program.waitForAny({kSuspending, kKeysLongOver}, kLimit) == 0; }

// Ends a program killed or left behind, and says what is wrong with how it ran.
std::string endAndJudge(WatchedProgram& program) {
    program.kill();
    const SmokeTest::ProgramRun run = program.finish(kLimit);
    const std::string fault = faultIn(run.output);
    return fault.empty() ? std::string() : "\"" + fault + "\" in " + program.log().string() + "\n" + run.output;
}

// Judges the kill before a start from the saves before it and once its title was up; empty when
// the dive was kept or left no trace (the outcome in `verdict`), else what went wrong.
std::string SuspendKill::judge(WatchedProgram& program, const Saves& before, const Saves& atTitle,
                               std::string& verdict) {
    if (atTitle.named && !atTitle.suspendSave) {
        return "c000.bin names suspend " + std::to_string(atTitle.namedId) +
               " but no c001.bin is there: the dive is lost";
    }
    if (atTitle.suspendSave) {
        // Offered, it is resumed by the Z; a new game would delete it instead.
        const fs::path suspendSave = runDirectory_ / "c001.bin";
        program.waitUntil(
            [&](const std::string& output) {
                return output.find(kResumed) != std::string::npos || !fs::exists(suspendSave);
            },
            kLimit);
        if (!program.waitFor(kResumed, 10s)) return "c001.bin was there when the title came up, but it was not resumed";
        if (const Saves after = readSaves(); after.suspendSave || after.named) {
            return "after the resume: " + after.describe();
        }
        verdict = "resumed";
        ++resumed_;
        return {};
    }
    if (const std::string lines = refusals(program.output()); !lines.empty()) {
        verdict = "refused with a line: " + lines.substr(0, lines.size() - 1);
        ++refused_;
        return {};
    }
    if (!before.traces()) {
        verdict = "no trace";
        ++noTrace_;
        return {};
    }
    return "the dive is gone and the start said nothing about it";
}

// Suspends the floor in play, from the menu (its keys given at the start) or by a SIGTERM once
// frame kOnTheFloor was taken, and kills the program at the kill's moment.
void SuspendKill::killSuspend(WatchedProgram& program, Kill& kill) {
    bool killed = false;
    if (kill.way == Way::kSignal) {
        ASSERT_TRUE(program.waitForFile(frame(kOnTheFloor), kLimit))
            << "start " << starts_ << ": frame " << kOnTheFloor << " never came\n"
            << program.finish(kLimit).describe();
        program.signal(SIGTERM);
        if (kill.fromSignal) {
            std::this_thread::sleep_for(std::chrono::microseconds(kill.delayUs));
            program.kill();
            killed = true;
        }
    }
    if (!killed) {
        ASSERT_TRUE(suspendBegins(program)) << "start " << starts_ << ": no suspend began\n"
                                            << program.finish(kLimit).describe();
        // The suspend save's unfinished copy, or the save itself when the poll missed the copy.
        const fs::path pending = runDirectory_ / "c001.bin.new";
        const fs::path written = runDirectory_ / "c001.bin";
        program.waitUntil(
            [&](const std::string& output) {
                return fs::exists(pending) || fs::exists(written) || output.find(kSuspended) != std::string::npos;
            },
            kLimit);
        std::this_thread::sleep_for(std::chrono::microseconds(kill.delayUs));
        program.kill();
    }
    kill.afterWrites = program.output().find(kSuspended) != std::string::npos;
    EXPECT_EQ(endAndJudge(program), "");
}

}  // namespace

TEST_F(SuspendKill, KilledSuspendsLoseNoDiveSilently) {
    const int kills = static_cast<int>(environmentNumber("ORVEX_SUSPEND_KILLS", 6));
    const uint64_t seed = environmentNumber(
        "ORVEX_SUSPEND_KILL_SEED", static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    std::printf("%d kills, seed %llu (ORVEX_SUSPEND_KILL_SEED=%llu replays their moments)\n", kills,
                static_cast<unsigned long long>(seed), static_cast<unsigned long long>(seed));
    std::mt19937_64 random(seed);
    std::vector<Kill> planned(static_cast<size_t>(kills));
    for (int number = 0; number < kills; ++number) {
        Kill& kill = planned[static_cast<size_t>(number)];
        kill.number = number + 1;
        kill.way = number % 2 == 0 ? Way::kMenu : Way::kSignal;
        kill.fromSignal = kill.way == Way::kSignal && random() % 4 == 0;
        kill.delayUs = static_cast<int64_t>(
            random() % static_cast<uint64_t>((kill.fromSignal ? kEarlySpreadUs : kKillSpreadUs) + 1));
    }
    const auto started = std::chrono::steady_clock::now();

    for (int chainStart = 0; chainStart < kills; chainStart += kChainKills) {
        clearSaves();
        const int chainEnd = std::min(kills, chainStart + kChainKills);
        std::optional<Kill> judged;
        for (int number = chainStart; number <= chainEnd;) {
            // A start that may be offered a floor resumes it; any other plays a new game. A start
            // offered none where one may have been is ended once it judged, and another plays.
            const Saves before = readSaves();
            const bool mayResume = before.suspendSave || before.pendingSuspend;
            const bool killsHere = number < chainEnd;
            Kill* kill = killsHere ? &planned[static_cast<size_t>(number)] : nullptr;
            std::string keys = titleChoice();
            if (kill != nullptr && kill->way == Way::kMenu) keys += SmokeTest::suspendFromMenu(kOnTheFloor);
            const std::unique_ptr<WatchedProgram> program =
                start(keys, kill != nullptr && kill->way == Way::kSignal ? kOnTheFloor : 0);
            ASSERT_TRUE(program->waitFor(kTitleUp, kLimit)) << "start " << starts_ << ": the title did not come up\n"
                                                            << program->finish(kLimit).describe();
            const Saves atTitle = readSaves();

            if (judged) {
                std::string verdict;
                if (const std::string fault = judge(*program, before, atTitle, verdict); !fault.empty()) {
                    ++lost_;
                    ADD_FAILURE() << judged->describe() << ": " << fault << "\nbefore the start: " << before.describe()
                                  << "\nwhen the title was up: " << atTitle.describe() << "\noutput of start "
                                  << starts_ << " (" << program->log().string() << "):\n"
                                  << program->output();
                    EXPECT_EQ(endAndJudge(*program), "");
                    break;  // a fresh chain
                }
                std::printf("%s: %s\n", judged->describe().c_str(), verdict.c_str());
                std::fflush(stdout);
                judged.reset();
            }
            if (kill == nullptr || (mayResume && !atTitle.suspendSave)) {
                EXPECT_EQ(endAndJudge(*program), "");
                if (kill == nullptr) break;
                continue;
            }
            killSuspend(*program, *kill);
            if (HasFatalFailure()) return;
            judged = *kill;
            ++number;
        }
    }

    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);
    std::printf("%d of %d kills judged in %lld s: %d resumed, %d refused with a line, %d left no trace, %d lost\n",
                resumed_ + refused_ + noTrace_ + lost_, kills, static_cast<long long>(seconds.count()), resumed_,
                refused_, noTrace_, lost_);
    EXPECT_GT(resumed_ + refused_ + lost_, 0) << "every kill landed outside the suspend's writes: nothing was tested";
}

// Suspended from the menu and resumed; a few steps on, ended by a signal, which suspends the
// floor again; resumed again. Cheap enough for a ThreadSanitizer build: every wait is for a line
// of the program's output or a frame it captured, none for a count of frames.
TEST_F(SuspendKill, ADiveSuspendedFromTheMenuAndBySignalResumesAndPlaysOn) {
    const auto expectCleanEnd = [](WatchedProgram& program, const char* what) {
        const SmokeTest::ProgramRun run = program.finish(kLimit);
        EXPECT_TRUE(run.exited && run.exitCode == 0) << what << ": " << run.describe();
        EXPECT_EQ(faultIn(run.output), "") << what << ": " << run.describe();
    };
    // c001.bin there, named by c000.bin.
    const auto expectSuspended = [this](const char* what) {
        const Saves saves = readSaves();
        EXPECT_TRUE(saves.suspendId && saves.named && static_cast<uint32_t>(saves.namedId) == *saves.suspendId)
            << what << ": " << saves.describe();
    };

    const std::unique_ptr<WatchedProgram> menu = start(titleChoice() + SmokeTest::suspendFromMenu(kOnTheFloor));
    ASSERT_TRUE(suspendBegins(*menu) && menu->waitFor(kSuspended, kLimit)) << menu->finish(kLimit).describe();
    ASSERT_TRUE(menu->waitFor(kTitleUp, kLimit, 2)) << "the title did not come back\n"
                                                    << menu->finish(kLimit).describe();
    menu->signal(SIGTERM);
    expectCleanEnd(*menu, "suspended from the menu");
    expectSuspended("suspended from the menu");

    // Resumed; left, right, right, left, a turn each, then the program is ended as a closed window
    // ends it.
    SmokeTest::DemoDiveKeys steps;
    steps.wait(kOnTheFloor - steps.read()).step("Left").step("Right").step("Right").step("Left");
    const int stepped = steps.read() + 100;
    const std::unique_ptr<WatchedProgram> played = start(titleChoice() + steps.list(), stepped);
    ASSERT_TRUE(played->waitFor(kResumed, kLimit)) << played->finish(kLimit).describe();
    const Saves resumed = readSaves();
    EXPECT_FALSE(resumed.suspendSave || resumed.named) << "a resumed floor's saves: " << resumed.describe();
    EXPECT_EQ(resumed.savedScene, 7) << "the common save of a resume records the dungeon scene";
    ASSERT_TRUE(played->waitForFile(frame(stepped), kLimit)) << played->finish(kLimit).describe();
    played->signal(SIGTERM);
    ASSERT_TRUE(played->waitFor(kSuspended, kLimit)) << played->finish(kLimit).describe();
    expectCleanEnd(*played, "resumed, played on and ended by a signal");
    expectSuspended("ended by a signal");

    const std::unique_ptr<WatchedProgram> again = start(titleChoice());
    ASSERT_TRUE(again->waitFor(kResumed, kLimit)) << again->finish(kLimit).describe();
    again->signal(SIGTERM);
    expectCleanEnd(*again, "resumed again");
}

// A dive whose traveller picked up the sword beside the start is suspended from the menu. The
// next start chooses "はじめから" below "つづきから" and answers "はい" to the title's question:
// before the new dive's floor is up, the suspend save is gone and the common save names no
// suspend and holds a new traveller; the new dive's traveller, written by a suspend on SIGTERM,
// is that new one too: level 1, no money, nothing carried.
TEST_F(SuspendKill, ANewGameOverASuspendEndsTheSuspendedRun) {
    SmokeTest::DemoDiveKeys pickUp;
    pickUp.wait(kOnTheFloor - pickUp.read()).step("Left").wait(100);
    const std::unique_ptr<WatchedProgram> suspended =
        start(titleChoice() + pickUp.list() + SmokeTest::suspendFromMenu(pickUp.read()));
    ASSERT_TRUE(suspended->waitFor(kSuspended, kLimit) && suspended->waitFor(kTitleUp, kLimit, 2))
        << suspended->finish(kLimit).describe();
    suspended->signal(SIGTERM);
    const SmokeTest::ProgramRun first = suspended->finish(kLimit);
    ASSERT_TRUE(first.exited && first.exitCode == 0) << first.describe();
    const Saves before = readSaves();
    ASSERT_TRUE(before.suspendSave && before.named && before.traveller && before.traveller->items == 1)
        << "the suspended dive, its sword carried: " << before.describe();

    const std::unique_ptr<WatchedProgram> anew = start(newGameOverTheSuspend(), kOnTheFloor);
    ASSERT_TRUE(anew->waitForFile(frame(kOnTheFloor), kLimit)) << anew->finish(kLimit).describe();
    const Saves started = readSaves();
    EXPECT_FALSE(started.suspendSave || started.suspendedFlag || started.namedId != 0) << started.describe();
    ASSERT_TRUE(started.traveller) << started.describe();
    EXPECT_EQ(started.traveller->describe(), "level 1, money 0, 0 items") << started.describe();
    EXPECT_EQ(anew->output().find(kResumed), std::string::npos) << "the suspended dive was resumed";

    anew->signal(SIGTERM);
    ASSERT_TRUE(anew->waitFor(kSuspended, kLimit)) << anew->finish(kLimit).describe();
    const SmokeTest::ProgramRun second = anew->finish(kLimit);
    EXPECT_TRUE(second.exited && second.exitCode == 0) << second.describe();
    EXPECT_EQ(faultIn(second.output), "") << second.describe();
    const Saves played = readSaves();
    ASSERT_TRUE(played.traveller) << played.describe();
    EXPECT_EQ(played.traveller->describe(), "level 1, money 0, 0 items") << "the new dive's traveller";
}
