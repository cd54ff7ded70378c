// The real program, headless, closed by SIGTERM (as closing its window closes it) after a dive has
// ended and before its result was left: on the result screen of a dive given up, first or
// resumed, and in the story that a cleared dive's last stairs lead to. The run is recorded as
// leaving the result records it: the common save is written naming no suspend (no flag 15, no
// integer 16, no c001.bin), the traveller keeps or loses his belongings by how the run ended, a
// clear is in the ranking, and the replay, whose question nobody answered, is not kept.
//
// The first floor is the seeded one of the floor tests, with its own stairs leading out of the
// dungeon (FirstFloorExit.lua), so that a cleared dive takes one floor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/scene/ResultRecord.h"
#include "tests/smoke/ArchiveImage.h"
#include "tests/smoke/DemoDiveKeys.h"
#include "tests/smoke/ProgramRun.h"
#include "tests/smoke/RunFolderSaves.h"
#include "tests/smoke/WatchedProgram.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using SmokeTest::kDiveEnded;
using SmokeTest::kResumed;
using SmokeTest::kSuspended;
using SmokeTest::kTitleUp;
using SmokeTest::Saves;
using SmokeTest::WatchedProgram;

// The program's clock runs twice as fast as real time: the walk to the stairs then ends where
// it should even on a loaded machine, whose floor loads take more reads at a faster clock.
const std::string kClockRate = "ORVEX_CLOCK_RATE=2";
// "はじめから", or "つづきから" when a floor is offered: the logo and the title's fade-in are over
// by then.
constexpr int kTitleChoice = 500;
// The floor is up well before this.
constexpr int kOnTheFloor = 1400;
// Waits for the program's stages: generous, since a loaded machine or a sanitizer slows it.
constexpr auto kLimit = std::chrono::milliseconds(300s);

constexpr const char* kRecorded = "c000.bin: the program ended before the dive's result was left";

// On a floor from read `read`: the menu's "中断" (its fourth entry), "断念する" (the second), and
// "はい"; the result follows.
std::string giveUpFromMenu(int read) {
    SmokeTest::DemoDiveKeys keys;
    keys.wait(read - keys.read()).menu("S").menu("Down").menu("Down").menu("Down").menu("Z").menu("Down").menu("Z");
    keys.wait(100).menu("Z");
    return keys.list();
}

class RunEndClose : public SmokeTest::RunFolderTest {
protected:
    void SetUp() override {
        SmokeTest::RunFolderTest::SetUp();
        auto chunks = SmokeTest::demoFloorChunks(SEEDED_CHUNK_DIR, {"Setup"});
        chunks.emplace_back(u"Dungeon\\DEMO10\\00\\00\\001.lua.lcd", FIRST_FLOOR_EXIT_CHUNK);
        ASSERT_EQ(SmokeTest::addToPatchArchive(runDirectory_, chunks), "");
        for (const char* name : {"c000.bin", "c001.bin", "Replay", "Temp"}) fs::remove_all(runDirectory_ / name);
        saveReader_ = std::make_unique<SmokeTest::CommonSaveReader>(runDirectory_ / "save-reader.bin", ORVEX_RUN_DIR);
        ASSERT_TRUE(saveReader_->ready()) << "the common save's reader cannot be set up";
    }
    void TearDown() override {
        saveReader_.reset();
        SmokeTest::RunFolderTest::TearDown();
    }

    std::unique_ptr<WatchedProgram> start(const std::string& keys) {
        ++starts_;
        return std::make_unique<WatchedProgram>(
            FENWARROW_PROGRAM, runDirectory_,
            std::vector<std::string>{"ORVEX_DEBUG_OUTPUT=1", kClockRate,
                                     "ORVEX_INPUT_KEYS=" + SmokeTest::pressKey(kTitleChoice, "Z") + keys},
            runDirectory_ / ("start" + std::to_string(starts_) + ".log"));
    }

    // Closes the program once its output holds `stage` (and a little more has been played), and
    // checks that it ended well, recording the run, with the dive's end state on the debug output.
    void closeAt(WatchedProgram& program, const char* stage) {
        ASSERT_TRUE(program.waitFor(stage, kLimit)) << "\"" << stage << "\" never came\n"
                                                    << program.finish(kLimit).describe();
        std::this_thread::sleep_for(300ms);
        ASSERT_EQ(program.output().find(kRecorded), std::string::npos);
        program.signal(SIGTERM);
        const SmokeTest::ProgramRun run = program.finish(kLimit);
        ASSERT_TRUE(run.exited && run.exitCode == 0) << run.describe();
        EXPECT_NE(run.output.find(kRecorded), std::string::npos) << run.describe();
        EXPECT_NE(run.output.find(kDiveEnded), std::string::npos) << run.describe();
        for (const char* fault : {"Lua error", "runtime error:", "terminate called", "not suspended"}) {
            EXPECT_EQ(run.output.find(fault), std::string::npos) << fault << "\n" << run.describe();
        }
    }

    // What a folder of the run holds.
    std::size_t count(const char* folder) const {
        const fs::path path = runDirectory_ / folder;
        return fs::is_directory(path)
                   ? static_cast<std::size_t>(std::distance(fs::directory_iterator(path), fs::directory_iterator()))
                   : 0;
    }

    // The common save names no suspend and holds `traveller`; the replay of the run is not kept:
    // no chunk of it is left, and "Replay/" holds the `replays` it held before.
    void expectRecorded(const std::string& traveller, std::size_t replays) {
        const Saves saves = SmokeTest::readSaves(runDirectory_, *saveReader_);
        ASSERT_TRUE(saves.commonSave && saves.commonFault.empty() && saves.traveller) << saves.describe();
        EXPECT_FALSE(saves.suspendSave || saves.suspendedFlag || saves.namedId != 0) << saves.describe();
        EXPECT_EQ(saves.traveller->describe(), traveller) << saves.describe();
        EXPECT_EQ(count("Temp"), 0u) << "chunks of the replay nobody answered for are kept";
        EXPECT_EQ(count("Replay"), replays) << "the replay nobody answered for is kept";
    }

    std::unique_ptr<SmokeTest::CommonSaveReader> saveReader_;
    int starts_ = 0;
};

}  // namespace

// A first dive given up, and a suspended dive resumed and given up, each closed on its result
// screen: a first dive used to leave no common save at all, and a resumed one a common save that
// still marked the suspend it came from.
TEST_F(RunEndClose, ADiveGivenUpAndClosedOnItsResultIsRecorded) {
    {
        SCOPED_TRACE("a first dive");
        const std::unique_ptr<WatchedProgram> first = start(giveUpFromMenu(kOnTheFloor));
        ASSERT_NO_FATAL_FAILURE(closeAt(*first, kDiveEnded));
        expectRecorded("level 1, money 0, 0 items", 0);
    }
    {
        SCOPED_TRACE("a resumed dive");
        const std::unique_ptr<WatchedProgram> suspended = start(SmokeTest::suspendFromMenu(kOnTheFloor));
        ASSERT_TRUE(suspended->waitFor(kSuspended, kLimit) && suspended->waitFor(kTitleUp, kLimit, 2))
            << suspended->finish(kLimit).describe();
        suspended->signal(SIGTERM);
        ASSERT_TRUE(suspended->finish(kLimit).exited);
        ASSERT_TRUE(SmokeTest::readSaves(runDirectory_, *saveReader_).named) << "the dive was not suspended";
        // The recording of the suspended run, kept as a replay of its own.
        const std::size_t replays = count("Replay");

        const std::unique_ptr<WatchedProgram> resumed = start(giveUpFromMenu(kOnTheFloor));
        ASSERT_TRUE(resumed->waitFor(kResumed, kLimit)) << resumed->finish(kLimit).describe();
        ASSERT_NO_FATAL_FAILURE(closeAt(*resumed, kDiveEnded));
        expectRecorded("level 1, money 0, 0 items", replays);
    }
}

// The sword beside the start picked up, the first floor's stairs taken out of the dungeon, and the
// program closed in the story that follows, before the result: the clear is in the ranking, and
// the traveller keeps what he carried.
TEST_F(RunEndClose, ADiveClearedAndClosedInItsStoryIsInTheRanking) {
    SmokeTest::DemoDiveKeys keys;
    keys.wait(kOnTheFloor - keys.read());
    SmokeTest::toTheFirstStairs(keys).menu("Z");
    const std::unique_ptr<WatchedProgram> program = start(keys.list());
    // The story comes once the floor is left: the last read of the keys is long past by the time
    // the debug output counts a thousand reads more.
    const std::string storyUp = "Keyboard reads: " + std::to_string((keys.read() / 1000 + 2) * 1000);
    ASSERT_NO_FATAL_FAILURE(closeAt(*program, storyUp.c_str()));
    EXPECT_EQ(program->output().find(kDiveEnded), program->output().find(kDiveEnded, program->output().find(storyUp)))
        << "the result came before the close";
    expectRecorded("level 1, money 0, 1 items", 0);
    const Saves saves = SmokeTest::readSaves(runDirectory_, *saveReader_);
    EXPECT_TRUE(std::any_of(saves.ranking.begin(), saves.ranking.end(), [](const Fenwarrow::CResultInfo& record) {
        return record.flags[Fenwarrow::Scene::kRecordR30Cleared] != 0;
    })) << "the clear is not in the ranking by score";
}
