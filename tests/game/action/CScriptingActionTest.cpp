/*
 * Drives the action that runs a packed Lua script's Game.Action functions, passing the address of
 * marker_ as its parameter. Tests either push it through the fixture's manager or call prepare,
 * start and update on it directly. The counting script appends each callback to the global log and
 * keeps going while frames is below 3, so the log shows how many updates ran. The other packed
 * scripts cover an update returning nothing and a script without a Game.Action table. The
 * fixture's global and globalPointer helpers read the script's globals back for the checks.
 */
#include "game/action/CScriptingAction.h"

#include <gtest/gtest.h>

#include "game/services/ScriptArguments.h"
#include "tests/game/action/ActionFixture.h"

namespace {

using Fenwarrow::ScriptModule;
using Fenwarrow::Action::CScriptingAction;

// Counts its frames and keeps going for three of them.
const char* const kCountingScript = R"(
Game.Action = {}
log = ""
local frames = 0
function Game.Action.initialize(p) param = p log = log .. "init;" end
function Game.Action.startAction() log = log .. "start;" end
function Game.Action.updateAction(dt)
  frames = frames + 1
  lastDt = dt
  log = log .. "update;"
  return frames < 3
end
function Game.Action.endAction() log = log .. "end;" end
function Game.Action.drawAction() log = log .. "draw;" end
)";

class ScriptingAction : public ActionTest::ActionFixture {
protected:
    void SetUp() override {
        ActionFixture::SetUp();
        packScripts({{u"Script/Test/count", kCountingScript},
                     {u"Script/Test/silent", "Game.Action = {} function Game.Action.updateAction(dt) end"},
                     {u"Script/Test/bare", "x = 1"}});
    }
    std::shared_ptr<CScriptingAction> make(const std::u16string& path) {
        return std::make_shared<CScriptingAction>(context_, path, &marker_);
    }

    // Only its address matters: it is passed as the parameter and compared against what the script
    // received.
    int marker_ = 0;
};

TEST_F(ScriptingAction, TheScriptRunsItsLifeInItsOwnStateWithTheActionModules) {
    // Read by the action as its frame's dt, which comes back from the script as "0.25" in lastDt.
    context_.frameTime = 0.25f;
    auto action = make(u"Script/Test/count");
    manager_->pushAction(action);
    // Blocking as soon as it is pushed, before any frame and before its preparation.
    EXPECT_TRUE(manager_->isBlocking());
    // Until it has started (and so runs): the state is the game thread's once prepared.
    ASSERT_TRUE(updateUntil(
        [&] { return action->isPrepared() && global(*action, "log").find("start;") != std::string::npos; }));
    // The modules the game was asked to create for the state, in the order expected.
    EXPECT_EQ(context_.game.created,
              (std::vector<ScriptModule>{ScriptModule::kGraphics, ScriptModule::kMossbellLib, ScriptModule::kActor,
                                         ScriptModule::kDungeon, ScriptModule::kAudio, ScriptModule::kGame,
                                         ScriptModule::kItem, ScriptModule::kMap, ScriptModule::kDamageCalculate}));
    EXPECT_EQ(globalPointer(*action, "param"), &marker_);
    // Handed to the script, so the modules take it back from this state.
    EXPECT_TRUE(Fenwarrow::ScriptArguments::isLentObject(action->getScript()->getLuaState(), &marker_));
    manager_->draw();
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(global(*action, "lastDt"), "0.25");
    // Three frames while updateAction says true, then the end; the draw came while it ran.
    std::string log = global(*action, "log");
    EXPECT_NE(log.find("draw;"), std::string::npos) << log;
    // Draws are stripped because where the single draw lands among the updates depends on how many
    // frames had run before it.
    for (auto at = log.find("draw;"); at != std::string::npos; at = log.find("draw;")) {
        log.erase(at, 5);
    }
    EXPECT_EQ(log, "init;start;update;update;update;end;");
}

// Every case, whether the update returns nothing, the table is missing or the script does not
// exist, still prepares, and one frame after that leaves the action inactive and the manager idle.
TEST_F(ScriptingAction, AnActionWithoutAScriptOrAnUpdateEndsAfterOneFrame) {
    struct Case {
        const char16_t* path;
        const char* what;
    } cases[] = {
        {u"Script/Test/silent", "updateAction returns nothing"},
        {u"Script/Test/bare", "no Game.Action table"},
        {u"Script/Test/missing", "no such script"},
    };
    for (const Case& c : cases) {
        auto action = make(c.path);
        manager_->pushAction(action);
        ASSERT_TRUE(updateUntil([&] { return action->isPrepared(); })) << c.what;
        manager_->update();
        EXPECT_FALSE(action->isActive()) << c.what;
        EXPECT_FALSE(manager_->isBusy()) << c.what;
    }
}

// The update's result is read as Lua reads a condition: only false and nil end the action.
TEST_F(ScriptingAction, OnlyFalseOrNilFromTheUpdateEndsTheAction) {
    struct Case {
        const char* result;
        bool keepsRunning;
    } cases[] = {
        {"true", true}, {"0", true}, {"1", true}, {"'0'", true}, {"false", false}, {"nil", false},
    };
    for (const Case& c : cases) {
        const std::u16string path = u"Script/Test/returns";
        // The same path is re-packed for each case, so each new action reads that case's script
        // body.
        packScripts({{path, std::string("Game.Action = {} function Game.Action.updateAction(dt) return ") + c.result +
                                " end"}});
        auto action = make(path);
        // Driven directly, without the manager, so start and update run on the test thread right
        // after prepare.
        action->prepare();
        ASSERT_NE(action->getScript(), nullptr) << c.result;
        action->start();
        action->update();
        EXPECT_EQ(action->isActive(), c.keepsRunning) << c.result;
    }
}

TEST_F(ScriptingAction, AModuleTheGameCannotMakeLeavesTheActionWithoutAState) {
    // With the factory for the last listed module gone, prepare leaves no state, and the first
    // update ends the action.
    context_.game.factories.erase(ScriptModule::kDamageCalculate);
    auto action = make(u"Script/Test/count");
    action->prepare();
    EXPECT_EQ(action->getScript(), nullptr);
    action->start();
    action->update();
    EXPECT_FALSE(action->isActive());
}

}  // namespace
