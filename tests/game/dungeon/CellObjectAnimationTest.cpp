/*
 * Tests setupAnimation, which runs an object's setup script from its folder and then does the same
 * for each dependent object. The fixture packs four setup scripts into an archive. It swaps the
 * game module for one whose trace function appends its argument to the global calls list. Each
 * test then checks which script functions ran and in what order.
 */
#include "game/dungeon/CellObjectAnimation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/dungeon/CCellObject.h"
#include "tests/game/shell/GameTestContext.h"
#include "tests/game/shell/ScriptTestSupport.h"

namespace {

using Fenwarrow::Dungeon::CCellObject;

// It is global because trace is a plain Lua C function and cannot capture anything. SetUp empties
// it before each test.
std::vector<std::string> calls;

int trace(lua_State* L) {
    // Records the first Lua argument as text.
    calls.emplace_back(lua_tostring(L, 1));
    return 0;
}

// An object of either kind with a folder of its own and the objects that depend on it, which
// it alone holds.
class Object : public CCellObject {
public:
    Object(int32_t type, std::u16string folder) : type_(type), folder_(std::move(folder)) {}
    int32_t getCellObjectType() const override { return type_; }
    std::u16string getFolderPath() const override { return folder_; }
    // Returns a copy of the public list, so the caller's vector holds its own references even if
    // the list is cleared.
    std::vector<std::shared_ptr<CCellObject>> getDependentObjects() const override { return dependents; }
    std::vector<std::shared_ptr<CCellObject>> dependents;

private:
    int32_t type_;
    std::u16string folder_;
};

class Animation : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        ScriptTest::openArchive(
            folder_, context_.reader,
            {{u"Actor/A/setup.lua.lcd",
              ScriptTest::textBytes("function setActor(a) Game.trace('setActor') end "
                                    "function setupAnimation() Game.trace('actor look') end")},
             {u"Item/B/setup.lua.lcd",
              ScriptTest::textBytes(
                  "g_animationFileName = 'b.png' "
                  "Item.Utility = {setupBasicAnimation = function(o, f) Game.trace('item ' .. f) end}")},
             {u"Item/D/setup.lua.lcd", ScriptTest::textBytes("Item.Utility = {setupBasicAnimation = function(o, f) "
                                                             "Game.drop() Game.trace('dropped') end}")},
             {u"Item/C/setup.lua.lcd",
              ScriptTest::textBytes(
                  "g_animationFileName = function() Game.trace('called') end "
                  "Item.Utility = {setupBasicAnimation = function(o, f) Game.trace('item [' .. f .. ']') end}")}});
        context_.provideAllModules();
        // All modules are provided first and the game module's factory is replaced afterwards, so
        // the scripts see the tracing module.
        context_.factories[Fenwarrow::ScriptModule::kGame] = [] {
            return std::make_shared<GameTest::TestModule>(
                "Game", std::vector<Fenwarrow::ScriptCommand::ScriptFunction>{{"trace", &trace}});
        };
    }

    TempFolder folder_;
    GameTest::TestGameContext context_;
};

TEST_F(Animation, ActorsAndItemsBuildTheirLookThenTheirDependentsFromTheirOwnFolders) {
    Object actor(CCellObject::kActor, u"Actor/A/");
    const auto item = std::make_shared<Object>(CCellObject::kItem, u"Item/B/");
    actor.dependents = {item, std::make_shared<Object>(CCellObject::kItem, u"Item/C/")};
    // The actor runs setActor and then its own setupAnimation. B hands its file name 'b.png' to
    // setupBasicAnimation. C's global is a function, so C passes an empty name and traces "item
    // []".
    EXPECT_TRUE(Fenwarrow::Dungeon::setupAnimation(context_, actor, u""));
    // The file-name global is only read: a function there is never called.
    EXPECT_EQ(calls, (std::vector<std::string>{"setActor", "actor look", "item b.png", "item []"}));

    calls.clear();
    EXPECT_TRUE(Fenwarrow::Dungeon::setupAnimation(context_, *item, u"Actor/A/")) << "a folder given wins";
    EXPECT_EQ(calls, std::vector<std::string>{});
}

// A carried item's look script may take the other items away from their carrier (its only
// holder): the walk goes on over items that are still alive.
TEST_F(Animation, ADependentTakenAwayByAnEarlierLookScriptIsStillAliveForItsOwn) {
    // It is static because the drop lambda must convert to a lua_CFunction and cannot capture. It
    // is reset at the end so it does not point at the destroyed actor.
    static Object* carrier = nullptr;
    Object actor(CCellObject::kActor, u"Actor/A/");
    carrier = &actor;
    context_.factories[Fenwarrow::ScriptModule::kGame] = [] {
        const lua_CFunction drop = [](lua_State*) {
            carrier->dependents.clear();
            return 0;
        };
        return std::make_shared<GameTest::TestModule>(
            "Game", std::vector<Fenwarrow::ScriptCommand::ScriptFunction>{{"trace", &trace}, {"drop", drop}});
    };
    std::weak_ptr<CCellObject> last;
    {
        auto dropper = std::make_shared<Object>(CCellObject::kItem, u"Item/D/");
        auto dropped = std::make_shared<Object>(CCellObject::kItem, u"Item/B/");
        last = dropped;
        // The items are moved in inside a block, so when the walk starts, actor.dependents holds
        // the only references to them. D's script then empties that list before B is visited.
        actor.dependents = {std::move(dropper), std::move(dropped)};
    }
    EXPECT_TRUE(Fenwarrow::Dungeon::setupAnimation(context_, actor, u""));
    // "item b.png" still follows "dropped", so the walk kept B alive through its own references.
    // Once the walk returns, nothing holds B.
    EXPECT_EQ(calls, (std::vector<std::string>{"setActor", "actor look", "dropped", "item b.png"}));
    EXPECT_TRUE(last.expired()) << "the walk lets go of what it held";
    carrier = nullptr;
}

TEST_F(Animation, AMissingScriptOrModuleFails) {
    Object lost(CCellObject::kActor, u"Actor/None/");
    // A folder with no setup script fails before any script runs.
    EXPECT_FALSE(Fenwarrow::Dungeon::setupAnimation(context_, lost, u""));
    context_.factories.erase(Fenwarrow::ScriptModule::kMossbellLib);
    Object actor(CCellObject::kActor, u"Actor/A/");
    // Without that module, the actor whose script exists also fails, and no trace call is reached
    // in either case.
    EXPECT_FALSE(Fenwarrow::Dungeon::setupAnimation(context_, actor, u""));
    EXPECT_TRUE(calls.empty());
}

}  // namespace
