// The waits, removals, arrivals and level changes, on the small floor with enemies set up
// from folders in the test archive.
#include <gtest/gtest.h>

#include "game/action/CArrivalActorAction.h"
#include "game/action/CEnemyLevelUPAction.h"
#include "game/action/CRemoveItemAction.h"
#include "game/action/CTimerAction.h"
#include "game/gamedata/CGameDataManager.h"
#include "game/services/CScriptController.h"
#include "tests/game/action/FloorFixture.h"

namespace {

using Fenwarrow::Action::CArrivalActorAction;
using Fenwarrow::Action::CEnemyLevelUPAction;
using Fenwarrow::Action::CTimerAction;
using Fenwarrow::Dungeon::MapPoint;

// The set-up script defines both entry points with empty bodies, so every folder packed below sets
// up without doing anything of its own.
const char* const kSetup = "function setActor(a) end function setup() end";
// The actor notes its arrival, so a test can see that "onArrival" reached the script.
const char* const kActor = R"(
Actor.Event = {}
function Actor.initialize(a) arrivals = 0 end
function Actor.Event.onArrival() arrivals = arrivals + 1 end
)";
// The flash of an arrival or a level change: runs three frames.
const char* const kFlash = R"(
Game.Action = {}
local frames = 0
function Game.Action.initialize(a) subject = a end
function Game.Action.updateAction(dt) frames = frames + 1 return frames < 3 end
)";

// Each test starts on the fixture's floor, with scripts for two slime variant folders and a hero
// folder packed into the test archive. Both flash scripts are added unless withFlashes is
// overridden.
class NativeActions : public ActionTest::FloorFixture {
protected:
    void SetUp() override {
        FloorFixture::SetUp();
        std::vector<std::pair<std::u16string, std::string>> scripts = {
            {u"Actor/Enemy/SLM/SLM01/setup.lua", kSetup}, {u"Actor/Enemy/SLM/SLM01/actor.lua", kActor},
            {u"Actor/Enemy/SLM/SLM02/setup.lua", kSetup}, {u"Actor/Enemy/SLM/SLM02/actor.lua", kActor},
            {u"Actor/Player/HERO/setup.lua", kSetup},     {u"Actor/Player/HERO/actor.lua", kActor},
        };
        // Virtual dispatch works here because SetUp runs after the fixture object is fully built.
        // A subclass's withFlashes therefore takes effect.
        if (withFlashes()) {
            scripts.push_back({u"Script/Lib/Game/Action/Action/ArrivalActorAction.lua", kFlash});
            scripts.push_back({u"Script/Lib/Game/Action/Action/EnemyLevelUPAction.lua", kFlash});
        }
        packScripts(scripts);
    }
    virtual bool withFlashes() const { return true; }
    // Reads the global that kActor's initialize sets to 0 and its onArrival increments. Returns -1
    // when the actor has no Lua state, so an actor without a script fails any expected count of 1.
    static int arrivals(const Fenwarrow::Actor::CActor& actor) {
        lua_State* L = actor.getScript() != nullptr ? actor.getScript()->getLuaState() : nullptr;
        if (L == nullptr) {
            return -1;
        }
        lua_getglobal(L, "arrivals");
        const int count = static_cast<int>(lua_tointeger(L, -1));
        lua_pop(L, 1);
        return count;
    }
    // The enemy is set up from its folder and joins the turn order before it is put on the map.
    // EXPECT rather than ASSERT lets the helper still return the enemy when a step fails.
    std::shared_ptr<Fenwarrow::Actor::CEnemy> setUpEnemy(const std::u16string& folder, MapPoint point) {
        auto enemy = std::make_shared<Fenwarrow::Actor::CEnemy>(context_.game);
        EXPECT_TRUE(enemy->setup(folder));
        floor_->addTurnParticipant(enemy);
        EXPECT_TRUE(floor_->putCellObject(enemy.get(), point, false));
        return enemy;
    }
};

TEST_F(NativeActions, ATimerCountsFrameTimeDown) {
    const struct {
        float seconds;
        int frames;
    } cases[] = {{0.0f, 1}, {0.5f, 2}, {0.6f, 3}};
    context_.frameTime = 0.25f;
    for (const auto& c : cases) {
        CTimerAction timer(context_, c.seconds);
        int frames = 0;
        while (timer.isActive() && frames < 10) {
            timer.update();
            ++frames;
        }
        EXPECT_EQ(frames, c.frames) << c.seconds;
    }
}

TEST_F(NativeActions, AnArrivalIsBuiltOnTheLoaderAndPlacedWhenItStarts) {
    auto arrival = std::make_shared<CArrivalActorAction>(context_, u"Actor/Enemy/SLM/SLM01/", MapPoint{5, 5});
    // Preparing touches nothing of the floor.
    arrival->prepare();
    // After prepare alone, the actor exists but has no cell, and the turn order still holds only
    // the participant it started with.
    ASSERT_NE(arrival->getActor(), nullptr);
    EXPECT_EQ(floor_->getTurnController().getParticipantCount(), 1u);
    EXPECT_EQ(arrival->getActor()->getCell(), nullptr);

    // The point is taken: the nearest free cell east of it.
    addEnemy({5, 5});
    auto visible = std::make_shared<CArrivalActorAction>(context_, u"Actor/Enemy/SLM/SLM01/", MapPoint{5, 5});
    // The wait requires all three conditions together: the action is prepared, it has an actor,
    // and that actor has a cell.
    manager_->pushAction(visible);
    // The actor is the loader's until the manager marks the action prepared.
    ASSERT_TRUE(updateUntil(
        [&] { return visible->isPrepared() && visible->getActor() != nullptr && visible->getActor()->getCell(); }));
    const auto& actor = visible->getActor();
    // (5,5) is held by the enemy added just above, so the arrival moves one cell east.
    EXPECT_EQ(pointOf(*actor), (MapPoint{6, 5}));
    EXPECT_TRUE(floor_->getTurnController().contains(actor.get()));
    // One arrival means onArrival reached the new actor's script exactly once.
    EXPECT_EQ(arrivals(*actor), 1);
    // In sight: hidden while its flash runs, shown when the action ends.
    ASSERT_NE(visible->getInnerAction(), nullptr);
    EXPECT_FALSE(actor->isVisible());
    // Running until idle lets the three-frame flash script finish, and the action's end shows the
    // actor.
    ASSERT_TRUE(runUntilIdle());
    EXPECT_TRUE(actor->isVisible());

    // Out of sight: placed and shown at once, no flash.
    auto unseen = std::make_shared<CArrivalActorAction>(context_, u"Actor/Enemy/SLM/SLM01/", MapPoint{30, 5});
    // (30,5) is out of sight, so this arrival gets no inner flash action.
    manager_->pushAction(unseen);
    ASSERT_TRUE(runUntilIdle());
    ASSERT_NE(unseen->getActor(), nullptr);
    EXPECT_EQ(pointOf(*unseen->getActor()), (MapPoint{30, 5}));
    EXPECT_EQ(unseen->getInnerAction(), nullptr);
    EXPECT_TRUE(unseen->getActor()->isVisible());
}

TEST_F(NativeActions, NoArrivalFromAMissingFolderOrWithoutRoom) {
    auto missing = std::make_shared<CArrivalActorAction>(context_, u"Actor/Enemy/NONE/NONE01/", MapPoint{5, 5});
    manager_->pushAction(missing);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(missing->getActor(), nullptr);

    // Inside the wall column, with walls all round within three steps: nowhere to stand.
    for (auto& cell : floor_->getMap().getCells()) {
        // Walls fill columns 17 to 23, which reach three cells on either side of x = 20, so every
        // cell within three steps of (20,5) is wall.
        if (cell.x >= 17 && cell.x <= 23) {
            cell.cellType = Fenwarrow::Dungeon::kCellWall;
        }
    }
    auto walled = std::make_shared<CArrivalActorAction>(context_, u"Actor/Enemy/SLM/SLM01/", MapPoint{20, 5});
    manager_->pushAction(walled);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(walled->getActor(), nullptr);
    // A failed arrival adds nobody to the turn order.
    EXPECT_EQ(floor_->getTurnController().getParticipantCount(), 1u);
}

TEST_F(NativeActions, NoArrivalOnAFullFloor) {
    // Enemies fill rows of 15 starting at x = 24: count 1 goes to (25,1) and count 15 to (24,2).
    // This continues until the floor reports it holds its maximum of actors.
    while (!floor_->isMaxActor()) {
        const auto count = static_cast<int32_t>(floor_->getTurnController().getParticipantCount());
        addEnemy({24 + count % 15, 1 + count / 15});
    }
    const std::size_t full = floor_->getTurnController().getParticipantCount();
    auto crowded = std::make_shared<CArrivalActorAction>(context_, u"Actor/Enemy/SLM/SLM01/", MapPoint{5, 8});
    manager_->pushAction(crowded);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(floor_->getTurnController().getParticipantCount(), full);
    // Besides the unchanged count, the target cell itself stays empty.
    EXPECT_EQ(floor_->getMap().getCell({5, 8})->objectCount, 0u);
}

TEST_F(NativeActions, VariantFolderOfAnEnemyKind) {
    // The kind stays and only the number changes to the two-digit level. Backslashes and a missing
    // trailing slash in the input still give a forward-slash folder ending in a slash.
    EXPECT_EQ(CEnemyLevelUPAction::getVariantFolder(u"Actor/Enemy/SLM/SLM01/", 3), u"Actor/Enemy/SLM/SLM03/");
    EXPECT_EQ(CEnemyLevelUPAction::getVariantFolder(u"Actor\\Enemy\\BAT\\BAT02", 1), u"Actor/Enemy/BAT/BAT01/");
}

TEST_F(NativeActions, ALevelChangeSwapsInTheNearestVariantInPlace) {
    // Enemies are placed before and after the one that changes level, so its turn slot lies in the
    // middle. This checks that the new actor takes that same index and is not appended.
    addEnemy({9, 9});
    auto old = setUpEnemy(u"Actor/Enemy/SLM/SLM01/", {5, 5});
    addEnemy({9, 10});
    old->getStatus().setDirection(6);
    old->setName(u"スライム");
    // The slot index is taken before the change, while the old enemy is still in the order.
    const std::size_t slot = floor_->getTurnController().indexOf(old.get());
    // Only variants 01 and 02 exist: level 3 gives the 02 variant.
    auto change = std::make_shared<CEnemyLevelUPAction>(context_, old.get(), 3);
    manager_->pushAction(change);
    ASSERT_TRUE(updateUntil(
        [&] { return change->isPrepared() && change->getNewActor() != nullptr && change->getNewActor()->getCell(); }));
    const auto& fresh = change->getNewActor();
    // The level reported is the one of the variant actually used, not the one requested.
    EXPECT_EQ(change->getLevel(), 2);
    EXPECT_EQ(fresh->getActorDirectory(), u"Actor/Enemy/SLM/SLM02/");
    EXPECT_EQ(pointOf(*fresh), (MapPoint{5, 5}));
    EXPECT_EQ(fresh->getStatus().getDirection(), 6);
    EXPECT_EQ(floor_->getTurnController().indexOf(fresh.get()), slot);
    EXPECT_FALSE(floor_->getTurnController().contains(old.get()));
    EXPECT_EQ(arrivals(*fresh), 1);
    // Exactly one sound request is recorded, with the id shown.
    EXPECT_EQ(context_.sounds, (std::vector<int32_t>{11}));
    ASSERT_GE(log().size(), 2u);
    // The second-to-last log line names the old enemy by the name set on it above, inside a colour
    // tag.
    EXPECT_EQ(log()[log().size() - 2], u"<0:COLOR>スライム</COLOR>はレベルが上がって");
    ASSERT_TRUE(runUntilIdle());
    EXPECT_TRUE(fresh->isVisible());
}

// The enemy is at level 2. Level 3 resolves to the 02 variant, as in the test above, which is the
// level it already has. Each of the three requests must end disabled, create no new actor and
// leave the enemy where it stood.
TEST_F(NativeActions, NoLevelChangeToTheSameLevelOrOutOfRange) {
    auto old = setUpEnemy(u"Actor/Enemy/SLM/SLM01/", {5, 5});
    old->getStatus().setLevel(2);
    for (int32_t level : {3, 0, 4}) {
        auto change = std::make_shared<CEnemyLevelUPAction>(context_, old.get(), level);
        manager_->pushAction(change);
        ASSERT_TRUE(runUntilIdle()) << level;
        EXPECT_FALSE(change->isEnabled()) << level;
        EXPECT_EQ(change->getNewActor(), nullptr) << level;
        EXPECT_EQ(pointOf(*old), (MapPoint{5, 5})) << level;
    }
    // None of the refused changes requests a sound.
    EXPECT_TRUE(context_.sounds.empty());
}

// The flash script may be missing or shorter than the delay before the new actor shows: the
// new actor must not stay hidden.
class NativeActionsWithoutFlashes : public NativeActions {
protected:
    // Returning false here makes SetUp skip both flash scripts.
    bool withFlashes() const override { return false; }
};

// Going from the 02 folder to level 1 uses the 01 variant, which exists. With no flash script, the
// new actor must still end up shown.
TEST_F(NativeActionsWithoutFlashes, ALevelChangeWithoutAFlashStillShowsTheNewActor) {
    auto old = setUpEnemy(u"Actor/Enemy/SLM/SLM02/", {5, 5});
    old->getStatus().setLevel(2);
    auto change = std::make_shared<CEnemyLevelUPAction>(context_, old.get(), 1);
    manager_->pushAction(change);
    ASSERT_TRUE(runUntilIdle());
    ASSERT_NE(change->getNewActor(), nullptr);
    EXPECT_EQ(pointOf(*change->getNewActor()), (MapPoint{5, 5}));
    EXPECT_TRUE(change->getNewActor()->isVisible());
}

TEST_F(NativeActions, RemovingAnItemKeepsTheRestEquipped) {
    Fenwarrow::CGameDataManager data(context_.game);
    const std::shared_ptr<Fenwarrow::Actor::CPlayer> hero = data.getPlayer();
    ASSERT_NE(hero, nullptr);
    // Each carried item is appended to the hero's list. Potion, sword, shield and ring therefore
    // take indexes 0 to 3, which the equip calls below return as 1, 2 and 3.
    auto carry = [&](int32_t type) {
        auto item = std::make_shared<Fenwarrow::Item::CItem>(context_.game, 100);
        item->setItemType(type);
        hero->addItem(item);
        return item;
    };
    auto potion = carry(Fenwarrow::Item::CItem::kDrug);
    auto sword = carry(Fenwarrow::Item::CItem::kWeapon);
    auto shield = carry(Fenwarrow::Item::CItem::kShield);
    auto ring = carry(Fenwarrow::Item::CItem::kAmulet);
    ASSERT_EQ(hero->setEquippedWeaponItem(sword.get()), 1);
    ASSERT_EQ(hero->setEquippedShieldItem(shield.get()), 2);
    ASSERT_EQ(hero->setEquippedAmuletItem(ring.get()), 3);

    // An item before them: their indexes move down with them.
    Fenwarrow::Action::CRemoveItemAction first(hero.get(), potion.get());
    // A single update finishes the removal. Dropping index 0 moves every later item down by one,
    // and the equipped slots must follow their items.
    first.update();
    EXPECT_FALSE(first.isActive());
    EXPECT_EQ(hero->findItem(potion.get()), -1);
    EXPECT_EQ(hero->getEquippedWeaponItem(), sword);
    EXPECT_EQ(hero->getEquippedShieldItem(), shield);
    EXPECT_EQ(hero->getEquippedAmuletItem(), ring);

    // The equipped weapon itself: its slot is free, not taken by the shield behind it.
    Fenwarrow::Action::CRemoveItemAction second(hero.get(), sword.get());
    // Removing the equipped weapon leaves its slot empty. The shield now sitting at the old weapon
    // index must not become the weapon.
    second.update();
    EXPECT_EQ(hero->getEquippedWeaponItem(), nullptr);
    EXPECT_EQ(hero->getEquippedShieldItem(), shield);
    EXPECT_EQ(hero->getEquippedAmuletItem(), ring);
}

}  // namespace
