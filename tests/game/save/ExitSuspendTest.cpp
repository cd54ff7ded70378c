// The program ends while a floor is played: the floor is stepped until it is between actions and
// suspended, however slow its steps, a resumed floor still being set up included; a dive that is
// over, or a floor that never gets into play or to rest, is said in one line naming c001.bin,
// and the wait always ends.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

#include "engine/thread/OxThreadManager.h"
#include "game/dungeon/ExitSuspend.h"
#include "platform/kernel/DebugOutput.h"
#include "tests/game/save/SuspendedFloorFixture.h"

namespace {

using Fenwarrow::Dungeon::ExitSuspendLimits;
using Fenwarrow::Dungeon::ExitSuspendOutcome;
using Fenwarrow::Dungeon::IDungeonServices;
using namespace std::chrono_literals;

class ExitSuspend : public SuspendedFloor {
protected:
    void SetUp() override {
        SuspendedFloor::SetUp();
        useStandInLayers();
        services_.suspend = [this](CDungeon& floor) {
            return saves().saveSuspendedGame(floor) ? IDungeonServices::SuspendResult::kWritten
                                                    : IDungeonServices::SuspendResult::kFailed;
        };
        Platform::Kernel::setDebugSink([this](std::u16string_view line) {
            if (line.starts_with(u"c001.bin: ")) {
                std::lock_guard<std::mutex> lock(linesLock_);
                lines_.emplace_back(line);
            }
        });
    }
    void TearDown() override {
        Platform::Kernel::setDebugSink({});
        SuspendedFloor::TearDown();
    }

    // What the program's end does with the floor, each step taking `stepTime` of real time: the
    // request to stop every thread first, as a closed window or a signal sends it, then the
    // suspend. A step runs the scene layers, which give the top one the focus, then the floor,
    // as the game's.
    ExitSuspendOutcome endProgram(std::chrono::milliseconds stepTime = 0ms, const ExitSuspendLimits& limits = {}) {
        Orvex::Thread::OxThreadManager::instance()->requestStopAll();
        return Fenwarrow::Dungeon::suspendOnExit([this] { return floor_; },
                                                 [this, stepTime] {
                                                     services_.layers.update();
                                                     frame();
                                                     std::this_thread::sleep_for(stepTime);
                                                     ++steps_;
                                                     return true;
                                                 },
                                                 limits);
    }

    // A floor in play, its player waiting for keys, suspended; then a new start resuming it.
    void suspendAndResume() {
        newFloor(false);
        ASSERT_TRUE(runUntil([this] { return floor_->isInMain(); }));
        ASSERT_TRUE(holdInPlayersTurn());
        ASSERT_TRUE(saves().saveSuspendedGame(*floor_));
        suspendId_ = world_->gameData->getGlobalInt(16);
        world_->gameData->reset();
        newFloor(true);
    }

    // The suspend save is there, named by the common save, and would be offered at a start.
    bool offered() {
        activeFloor = nullptr;
        floor_.reset();
        world_->gameData->reset();
        return saves().loadCommonData() && check();
    }

    std::vector<std::u16string> lines() {
        std::lock_guard<std::mutex> lock(linesLock_);
        return lines_;
    }

    int32_t suspendId_ = 0;
    int steps_ = 0;
    std::mutex linesLock_;
    std::vector<std::u16string> lines_;
};

// A resumed floor still on its worker when the program ends, on a machine whose steps are slow:
// it is waited for, brought into play (which deletes the suspend save it came from) and
// suspended again, though far more than three seconds pass.
TEST_F(ExitSuspend, AResumedFloorStillBeingSetUpOnASlowMachineIsSuspendedAgain) {
    ASSERT_NO_FATAL_FAILURE(suspendAndResume());
    std::promise<void> release;
    floor_->postTask([held = release.get_future().share()] { held.wait(); });
    std::thread releaser([&release] {
        std::this_thread::sleep_for(1000ms);
        release.set_value();
    });

    const auto started = std::chrono::steady_clock::now();
    const ExitSuspendOutcome outcome = endProgram(250ms);
    releaser.join();

    EXPECT_EQ(outcome, ExitSuspendOutcome::kSuspended) << testing::PrintToString(lines());
    EXPECT_GT(std::chrono::steady_clock::now() - started, 3s) << "the machine was not slow: " << steps_ << " steps";
    EXPECT_TRUE(lines().empty()) << testing::PrintToString(lines());
    EXPECT_NE(world_->gameData->getGlobalInt(16), suspendId_) << "a suspend of its own";
    EXPECT_TRUE(offered());
}

// The stairs taken just as the program is asked to end: the next floor's set-up is posted to
// the floor's worker after the request to stop every thread, and the worker, which belongs to
// the floor, still sets it up; the new floor is suspended.
TEST_F(ExitSuspend, AFloorChangedAfterTheRequestToEndIsSetUpAndSuspended) {
    newFloor(false);
    ASSERT_TRUE(runUntil([this] { return floor_->isInMain(); }));
    ASSERT_TRUE(holdInPlayersTurn());
    Orvex::Thread::OxThreadManager::instance()->requestStopAll();
    // Time for a worker that took the request to leave its loop.
    std::this_thread::sleep_for(100ms);
    floor_->changeFloor(u"Dungeon/TEST/001.lua");
    frame();
    ASSERT_TRUE(floor_->isLoading());

    EXPECT_EQ(endProgram(), ExitSuspendOutcome::kSuspended) << testing::PrintToString(lines());
    EXPECT_TRUE(lines().empty()) << testing::PrintToString(lines());
    EXPECT_TRUE(offered());
}

// A dive that is over has nothing to suspend, and the end says so once; a floor the menu has
// suspended, now leaving for the title, is already kept.
TEST_F(ExitSuspend, AnEndedDiveSaysThatNothingIsSuspended) {
    const auto defeat = [this] {
        floor_->getPlayer()->getStatus().setLife(0.0f);
        return runUntil([this] { return floor_->isDefeated(); });
    };
    const auto meltdown = [this] {
        floor_->getTurnController().setTurnCount(CDungeon::kMeltdownTurn - 1);
        playerHolds = false;
        return runUntil([this] { return floor_->isInMeltdown(); });
    };
    const auto leave = [this] {
        floor_->requestExitScene(CDungeon::kSceneResult);
        return floor_->isExiting();
    };
    const auto suspendFromTheMenu = [this] { return floor_->suspendToTitle() && floor_->isExiting(); };
    const struct {
        const char* name;
        std::function<bool()> end;
        ExitSuspendOutcome outcome;
        std::u16string line;
    } cases[] = {
        {"fallen", defeat, ExitSuspendOutcome::kDiveOver,
         u"c001.bin: the traveller has fallen; the dive is over and nothing is suspended"},
        {"meltdown", meltdown, ExitSuspendOutcome::kDiveOver,
         u"c001.bin: the floor's turn limit has run out; the dive is over and nothing is suspended"},
        {"leaving", leave, ExitSuspendOutcome::kDiveOver,
         u"c001.bin: the floor is being left for scene 10; the dive is over and nothing is suspended"},
        {"suspended from the menu", suspendFromTheMenu, ExitSuspendOutcome::kAlreadySuspended, u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(folder_ / "c001.bin");
        world_->gameData->reset();
        newFloor(false);
        ASSERT_TRUE(runUntil([this] { return floor_->isInMain(); }));
        ASSERT_TRUE(holdInPlayersTurn());
        ASSERT_TRUE(c.end());
        {
            std::lock_guard<std::mutex> lock(linesLock_);
            lines_.clear();
        }
        steps_ = 0;
        EXPECT_EQ(endProgram(), c.outcome);
        EXPECT_EQ(steps_, 0);
        EXPECT_EQ(lines(), c.line.empty() ? std::vector<std::u16string>{} : std::vector<std::u16string>{c.line});
        EXPECT_EQ(std::filesystem::exists(folder_ / "c001.bin"), c.line.empty());
    }
}

// The wait always ends, with a line: a worker that never finishes by the bound in real time (a
// resumed floor then keeps its suspend save), a floor that never comes to rest by its steps.
TEST_F(ExitSuspend, AFloorThatNeverGetsIntoPlayOrToRestEndsTheWaitWithALine) {
    ASSERT_NO_FATAL_FAILURE(suspendAndResume());
    std::promise<void> release;
    floor_->postTask([held = release.get_future().share()] { held.wait(); });
    ExitSuspendLimits limits;
    limits.workerMs = 300;
    EXPECT_EQ(endProgram(0ms, limits), ExitSuspendOutcome::kNotSuspended);
    release.set_value();
    EXPECT_EQ(lines(), std::vector<std::u16string>{u"c001.bin: the floor was still being set up 300 ms after the "
                                                   u"program's end; the suspend it is resumed from stays and is "
                                                   u"offered at the next start"});
    EXPECT_TRUE(floor_->isLoading());
    EXPECT_EQ(steps_, 0) << "nothing is stepped while the worker sets the floor up";
    EXPECT_TRUE(offered()) << "the dive resumes at the next start";

    // In play, an action that never ends.
    {
        std::lock_guard<std::mutex> lock(linesLock_);
        lines_.clear();
    }
    world_->gameData->reset();
    newFloor(false);
    ASSERT_TRUE(runUntil([this] { return floor_->isInMain(); }));
    ASSERT_TRUE(holdInPlayersTurn());
    services_.actions->busy = true;
    steps_ = 0;
    EXPECT_EQ(endProgram(), ExitSuspendOutcome::kNotSuspended);
    EXPECT_EQ(steps_, 180);
    EXPECT_EQ(lines(), std::vector<std::u16string>{u"c001.bin: the floor did not come to rest between actions "
                                                   u"within 180 of its steps after the program's end; the dive is "
                                                   u"not suspended"});
}

}  // namespace
