/*
 * Each probe action logs its prepare, start, update, end and draw calls into a shared, locked
 * journal. Each test pushes probes into a fresh manager, drives update and draw by hand, and
 * compares the taken entries with the order it expects. The manager lives inside the thread
 * fixture and is destroyed before that fixture tears down. Preparation runs on the loader thread
 * rather than the test thread, so tests that need it poll frame by frame with updateUntil instead
 * of counting frames.
 */
#include "game/action/CActionManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/thread/OxThreadManager.h"
#include "tests/engine/thread/ThreadFixture.h"

namespace {

using Fenwarrow::Action::CAction;
using Fenwarrow::Action::CActionManager;

// What the actions of one test did, in order; the loader thread writes to it too.
class Journal {
public:
    // Locked because prepare logs from the loader thread while the test thread logs starts,
    // updates and draws.
    void add(const std::string& entry) {
        std::lock_guard<std::mutex> guard(lock_);
        entries_.push_back(entry);
    }
    // Leaves the journal empty, so each comparison sees only what happened since the previous
    // take.
    std::vector<std::string> take() {
        std::lock_guard<std::mutex> guard(lock_);
        return std::exchange(entries_, {});
    }

private:
    std::mutex lock_;
    std::vector<std::string> entries_;
};

// An action that logs its life and finishes after a number of updates (0: in its start).
class ProbeAction : public CAction {
public:
    // The updates count is how many update calls the probe takes before it finishes; 0 makes start
    // finish it, before any update.
    ProbeAction(Journal& journal, std::string name, bool exclusive, int updates, bool needsPreparation = false)
        : journal_(journal),
          name_(std::move(name)),
          exclusive_(exclusive),
          updates_(updates),
          needsPreparation_(needsPreparation) {}

    bool isExclusive() const override { return exclusive_; }
    bool needsPreparation() const override { return needsPreparation_; }
    // Records its thread so a test can check it ran off the test thread. It then polls gateOpen
    // every millisecond, and the deadline stops a gate left shut from hanging the run.
    void prepare() override {
        preparedOn = std::this_thread::get_id();
        // Held until the test opens the gate, at most ten seconds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!gateOpen && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        journal_.add("prepare " + name_);
    }
    // With no updates left the probe finishes here. The log entry comes before onStart, so
    // anything onStart pushes is logged after this "start".
    void start() override {
        journal_.add("start " + name_);
        if (updates_ == 0) {
            setActive(false);
        }
        if (onStart) {
            onStart();
        }
    }
    void update() override {
        journal_.add("update " + name_);
        // With updates 2, the first update leaves 1 and stays active; the second leaves 0 and
        // finishes.
        if (--updates_ <= 0) {
            setActive(false);
        }
    }
    void end() override { journal_.add("end " + name_); }
    void draw() override { journal_.add("draw " + name_); }

    // Open by default, so only tests that close the gate make prepare wait.
    std::atomic<bool> gateOpen{true};
    // Atomic because the loader thread writes it and the test thread reads it.
    std::atomic<std::thread::id> preparedOn{};
    std::function<void()> onStart;

private:
    Journal& journal_;
    std::string name_;
    bool exclusive_;
    int updates_;
    bool needsPreparation_;
};

class ActionManager : public ThreadFixture {
protected:
    void SetUp() override {
        ThreadFixture::SetUp();
        manager_ = std::make_unique<CActionManager>();
    }
    // The manager goes first so that its use of the thread fixture ends before the fixture tears
    // down.
    void TearDown() override {
        manager_.reset();
        ThreadFixture::TearDown();
    }

    // Returns the probe so the test can still reach its gate, onStart and preparedOn after the
    // manager has it.
    std::shared_ptr<ProbeAction> push(const std::string& name, bool exclusive, int updates, bool prepare = false) {
        auto action = std::make_shared<ProbeAction>(journal_, name, exclusive, updates, prepare);
        manager_->pushAction(action);
        return action;
    }
    // Frames until the condition holds, at most ten seconds of them.
    bool updateUntil(const std::function<bool()>& condition) {
        // Each try runs one manager frame before asking, so the condition sees the state after
        // that frame.
        return eventually([&] {
            manager_->update();
            return condition();
        });
    }
    using Entries = std::vector<std::string>;

    Journal journal_;
    std::unique_ptr<CActionManager> manager_;
};

// On an empty queue, a frame and a draw call nothing and leave the manager neither busy nor
// blocking.
TEST_F(ActionManager, AnEmptyQueueDoesNothing) {
    manager_->update();
    manager_->draw();
    EXPECT_FALSE(manager_->isBusy());
    EXPECT_FALSE(manager_->isBlocking());
    EXPECT_TRUE(journal_.take().empty());
}

// One frame starts both in queue order, then updates each in turn. With one update, a ends in that
// same frame, so the draw after it reaches only b.
TEST_F(ActionManager, NonExclusiveActionsRunSideBySideAndEndWhenFinished) {
    push("a", false, 1);
    push("b", false, 2);
    EXPECT_TRUE(manager_->isBusy());
    EXPECT_FALSE(manager_->isBlocking());
    manager_->update();
    EXPECT_EQ(journal_.take(), (Entries{"start a", "start b", "update a", "end a", "update b"}));
    manager_->draw();
    EXPECT_EQ(journal_.take(), (Entries{"draw b"}));
    manager_->update();
    EXPECT_EQ(journal_.take(), (Entries{"update b", "end b"}));
    EXPECT_FALSE(manager_->isBusy());
}

// The first frame starts walk and uses one of its two updates. The exclusive attack then makes the
// queue blocking even though walk is still running.
TEST_F(ActionManager, AnExclusiveActionWaitsForTheRunningOnesAndHoldsBackWhatFollows) {
    push("walk", false, 2);
    manager_->update();
    push("attack", true, 1);
    push("late", false, 1);
    EXPECT_TRUE(manager_->isBlocking());
    journal_.take();
    manager_->update();
    // The step still runs: the attack and the step queued behind it wait.
    EXPECT_EQ(journal_.take(), (Entries{"update walk", "end walk"}));
    // Attack starts only in the frame after walk ended. Late is not exclusive, yet it waits a
    // further frame behind attack.
    manager_->update();
    EXPECT_EQ(journal_.take(), (Entries{"start attack", "update attack", "end attack"}));
    EXPECT_FALSE(manager_->isBlocking());
    manager_->update();
    EXPECT_EQ(journal_.take(), (Entries{"start late", "update late", "end late"}));
    EXPECT_FALSE(manager_->isBusy());
}

// An exclusive action that finishes in its start is ended in the same frame, and the next
// exclusive one starts, updates and ends in that frame too.
TEST_F(ActionManager, AnExclusiveActionFinishedInItsStartEndsAtOnceAndTheNextStarts) {
    push("instant", true, 0);
    push("next", true, 1);
    manager_->update();
    EXPECT_EQ(journal_.take(), (Entries{"start instant", "end instant", "start next", "update next", "end next"}));
}

// After two frames walk is still running, so even after 20 ms the scripted step is unprepared.
TEST_F(ActionManager, PreparationRunsOnTheLoaderOnlyWhileNothingRuns) {
    auto walk = push("walk", false, 3);
    auto scripted = push("scripted", true, 1, true);
    auto behind = push("behind", false, 1);
    // Blocking before it is prepared; the prepared step behind it does not overtake it.
    EXPECT_TRUE(manager_->isBlocking());
    manager_->update();
    manager_->update();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(scripted->isPrepared());
    ASSERT_TRUE(updateUntil([&] { return !manager_->isBusy(); }));
    // The thread check only holds if preparation ran on the loader.
    EXPECT_NE(scripted->preparedOn.load(), std::this_thread::get_id());
    const Entries entries = journal_.take();
    // Only the tail and the first entry are compared; walk's own entries come before the
    // preparation.
    const Entries expectedTail = {"prepare scripted", "start scripted", "update scripted", "end scripted",
                                  "start behind",     "update behind",  "end behind"};
    ASSERT_GE(entries.size(), expectedTail.size());
    EXPECT_EQ(Entries(entries.end() - static_cast<std::ptrdiff_t>(expectedTail.size()), entries.end()), expectedTail);
    EXPECT_EQ(entries.front(), "start walk");
}

// At the program's end every thread is asked to stop, and the floor then plays on to the
// player's turn to be suspended: an enemy's blow pushed after the request still loads and runs.
TEST_F(ActionManager, TheLoaderStillPreparesAfterTheProgramsEndIsAsked) {
    // Asking every thread to stop comes before the push, so the preparation below happens after
    // the request.
    Orvex::Thread::OxThreadManager::instance()->requestStopAll();
    auto blow = push("blow", true, 1, true);
    ASSERT_TRUE(updateUntil([&] { return !manager_->isBusy(); }));
    EXPECT_EQ(journal_.take(), (Entries{"prepare blow", "start blow", "update blow", "end blow"}));
}

TEST_F(ActionManager, AnActionMayPushFromItsStart) {
    auto first = push("first", true, 1);
    // Set before the first frame, so it is in place when first starts; the pushed action queues
    // behind first and runs once first has ended.
    first->onStart = [this] { push("pushed", true, 1); };
    ASSERT_TRUE(updateUntil([&] { return !manager_->isBusy(); }));
    EXPECT_EQ(journal_.take(),
              (Entries{"start first", "update first", "end first", "start pushed", "update pushed", "end pushed"}));
}

// Running is active and waiting is queued. Loading cannot be prepared while running runs, and its
// gate is shut in case the loader reaches it.
TEST_F(ActionManager, ClearDropsEveryActionWithoutEndingIt) {
    push("running", false, 5);
    manager_->update();
    push("waiting", true, 1);
    auto loading = push("loading", true, 1, true);
    loading->gateOpen = false;
    manager_->clear();
    EXPECT_FALSE(manager_->isBusy());
    // Nothing from after clear reaches the journal: no end for running and no later update. The
    // gate is then reopened so no preparation stays held.
    manager_->update();
    loading->gateOpen = true;
    EXPECT_EQ(journal_.take(), (Entries{"start running", "update running"}));
}

// An action that sets the floor up again in its update.
class ClearingAction : public CAction {
public:
    // A non-exclusive action whose update empties the manager it is given.
    explicit ClearingAction(CActionManager& manager) : manager_(manager) {}
    bool isExclusive() const override { return false; }
    void update() override { manager_.clear(); }

private:
    CActionManager& manager_;
};

TEST_F(ActionManager, ClearFromAnUpdateStopsThatFramesWalk) {
    push("before", false, 3);
    manager_->pushAction(std::make_shared<ClearingAction>(*manager_));
    push("after", false, 3);
    manager_->update();
    // All three start in queue order; the clearing action logs nothing. Before is updated, the
    // clearing update empties the queue, and after is never updated. There is no end entry,
    // because clear ends nothing.
    EXPECT_EQ(journal_.take(), (Entries{"start before", "start after", "update before"}));
    EXPECT_FALSE(manager_->isBusy());
}

// The floor worker clears the queue while the loader finishes preparations: both sides hold
// the manager's lock, so neither sees the lists half changed.
TEST_F(ActionManager, ClearingWhileTheLoaderPreparesIsSafe) {
    // Two hundred rounds of push and frame, with clear on every third round (0, 3, 6, …), so
    // clearing meets preparations at varying points.
    for (int round = 0; round < 200; ++round) {
        push("p" + std::to_string(round), true, 1, true);
        manager_->update();
        if (round % 3 == 0) {
            manager_->clear();
        }
        // Compares bools: false ≤ true, so this fails only if the manager is blocking while not
        // busy.
        EXPECT_LE(manager_->isBlocking(), manager_->isBusy());
    }
    manager_->clear();
    EXPECT_FALSE(manager_->isBusy());
}

// The gate is shut, so a preparation the loader begins waits until the opener thread opens it 30
// ms later; reset has to outlast that wait for the journal check to hold.
TEST_F(ActionManager, DestructionWaitsForAPreparationInProgress) {
    auto slow = push("slow", true, 1, true);
    slow->gateOpen = false;
    manager_->update();
    std::thread opener([slow] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        slow->gateOpen = true;
    });
    manager_.reset();
    opener.join();
    // Either the loader had begun (and finished) the preparation or it never started it.
    const Entries entries = journal_.take();
    EXPECT_TRUE(entries.empty() || entries == Entries{"prepare slow"});
}

}  // namespace
