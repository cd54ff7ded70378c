/*
 * Tests the DamageCalculate script module against a real player built from a small archive and an
 * enemy with 50 life, both taking turns on a 3 by 3 floor. SetUp attaches the damage command and
 * the item command to one script controller, then runs kScript's main chunk so its probe functions
 * exist as globals. Each test calls a probe through call, which gives results back as text such as
 * "true", "nil" or "1". Tests then read the target's damage record with paramOf. Setters, category
 * arrays, execute and result reads, unknown objects and origins released before a rerun each get
 * their own test.
 */
#include "game/scriptcommand/CDamageCalculateCommand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/actor/CPlayer.h"
#include "game/damage/CDamageCalculator.h"
#include "game/dungeon/CDungeon.h"
#include "game/item/CItem.h"
#include "game/scriptcommand/CItemCommand.h"
#include "game/services/CScriptController.h"
#include "game/services/ScriptArguments.h"
#include "tests/game/dungeon/DungeonTestServices.h"
#include "tests/game/scriptcommand/ScriptCallSupport.h"
#include "tests/game/shell/GameTestContext.h"

namespace {

using Fenwarrow::CGameDataManager;
using Fenwarrow::Actor::CActor;
using Fenwarrow::Damage::CDamageCalculator;
using Fenwarrow::Damage::CDamageParam;
using Fenwarrow::Dungeon::CDungeon;
using Fenwarrow::Item::CItem;
using Fenwarrow::ScriptCommand::CDamageCalculateCommand;
using ScriptCall::Values;

// Both functions the player's setup script defines are empty, and the actor script beside it in
// the archive is empty too.
constexpr const char* kPlayerSetup = "function setActor(a) end function setup() end";

// The fixed probe passes the kill flag as a fourth argument when count is 4, which the setter does
// not honour. The categories probe writes slot 13, which is in range, and slots 14 and -1, which
// are not. It then asks about 13, 0, 14 and -1. The hit probe returns nine values in the order the
// tests index them.
constexpr const char* kScript = R"lua(
local D = DamageCalculate
local C = D.OriginParam.ActorCategoryParam

function fixed(actor, count)
  if count == 4 then D.setFixedDamageParam(actor, -3, true, 1) else D.setFixedDamageParam(actor, -3, true) end
end
function twoStatus(actor)
  D.setActorStatusDamageParam(actor, {key = "life", value = 5})
  D.setActorStatusDamageParam(actor, {key = "force", value = 2})
  D.setFinalDamageParam(actor, 1.5)
end
function itemStatus(actor, item) D.setItemStatusDamageParam(actor, {item = item, key = "defense", value = -1}) end
function categories(array)
  C.clearCategory(array)
  C.setCategory(array, 13, 0.5)
  C.setCategory(array, 14, 9)
  C.setCategory(array, -1, 9)
  return C.isCategory(array, 13), C.isCategory(array, 0), C.isCategory(array, 14), C.isCategory(array, -1)
end
function own() return D.getOriginParam() end
function hit(target, source)
  D.setBlowDamageParam(target)
  D.DamageParam.setLogMessage(target, true)
  D.execute(target, 1, source)
  local r = D.getDamageResult(target)
  local s = r.damageSource
  return r.isHit, r.isCritical, r.fDamage, r.iDamage, s.damageID, s.sourceType, s.strDamageName,
         s.pOriginActor == source, s.pOriginItem
end
function thrown(target, item)
  D.setFixedDamageParam(target, -4)
  D.execute(target, 2, item, "石", true)
  local s = D.getDamageResult(target).damageSource
  return s.strDamageName, s.pOriginItem == item, s.pOriginActor ~= nil
end
function cleared(target)
  D.clearDamageResult(target)
  local r = D.getDamageResult(target)
  return r.isHit, r.fDamage, r.damageSource.damageID, r.damageSource.pOriginActor
end
function ability(actor, n) return D.checkItemAbility(actor, n) end
-- Stores an attacker, an item or a status change's item in the target's record.
function store(target, how, source)
  if how == "status" then
    D.setItemStatusDamageParam(target, {item = source, key = "defense", value = -1})
  else
    D.setBlowDamageParam(target)
    D.execute(target, how == "attacker" and 1 or 2, source)
  end
end
-- Runs the record again with a source type that leaves the stored origins in place.
function rerun(target, sourceType, source)
  D.execute(target, sourceType, source)
  local r = D.getDamageResult(target)
  return r.isHit, r.damageSource.pOriginActor, r.damageSource.pOriginItem
end
function result(target) return D.getDamageResult(target) end
)lua";

// This actor only overrides getActorType to report kEnemy, and it inherits CActor's constructors.
struct Enemy : CActor {
    using CActor::CActor;
    int32_t getActorType() const override { return kEnemy; }
};

class DamageModule : public ::testing::Test {
protected:
    // The archive is opened and the modules are provided before the data manager is built, and the
    // player the tests use comes from that manager.
    void SetUp() override {
        ScriptTest::openArchive(folder_, context_.reader,
                                {{u"Actor/Player/HERO/setup.lua.lcd", ScriptTest::textBytes(kPlayerSetup), false},
                                 {u"Actor/Player/HERO/actor.lua.lcd", ScriptTest::textBytes(""), false}});
        context_.provideAllModules();
        data_ = std::make_unique<CGameDataManager>(context_);
        context_.gameData = data_.get();
        player_ = data_->getPlayer().get();
        ASSERT_NE(player_, nullptr);
        // The player and the enemy join the turn order but are never put on a cell.
        ASSERT_TRUE(floor_.getMap().create(32, 3, 3));
        floor_.setPlayer(data_->getPlayer());
        floor_.addTurnParticipant(data_->getPlayer());
        enemy_ = std::make_shared<Enemy>(context_);
        // The execute test measures damage as the drop from this life of 50.
        enemy_->getStatus().setMaxLife(50.0f);
        enemy_->getStatus().setLife(50.0f);
        floor_.addTurnParticipant(enemy_);

        const auto bytes = ScriptTest::textBytes(kScript);
        // The commands must be attached before runMain, because the chunk copies DamageCalculate
        // and its category table into locals when it runs.
        ASSERT_TRUE(host_.setupState(bytes.data(), static_cast<uint32_t>(bytes.size()), 0x40000));
        ASSERT_TRUE(
            host_.attachCommand(std::make_shared<CDamageCalculateCommand>(context_, [this] { return &floor_; })));
        ASSERT_TRUE(host_.attachCommand(
            std::make_shared<Fenwarrow::ScriptCommand::CItemCommand>(context_, [this] { return &floor_; })));
        ASSERT_TRUE(host_.runMain());
    }

    // Each argument goes to the named Lua global, and each return value comes back as its text
    // form.
    Values call(const char* name, const std::vector<ScriptCall::Argument>& arguments) {
        return ScriptCall::call(host_.getLuaState(), name, arguments);
    }
    // This reads the record the command wrote, through the calculator that CDamageCalculator::of
    // gives for the actor.
    CDamageParam& paramOf(CActor& actor) { return CDamageCalculator::of(actor).getParam(); }

    TempFolder folder_;
    GameTest::TestGameContext context_;
    std::unique_ptr<CGameDataManager> data_;
    // services_ is built from context_ and floor_ from services_, so these members must stay
    // declared in this order.
    DungeonTest::TestDungeonServices services_{context_};
    CDungeon floor_{services_};
    CActor* player_ = nullptr;
    std::shared_ptr<Enemy> enemy_;
    Fenwarrow::CScriptController host_{context_};
};

// The count of 4 sends four arguments, and the kill flag then stays false. The count of 3 puts the
// flag third, and it takes.
TEST_F(DamageModule, ParameterSettersResetTheRecordAndKeepOneValue) {
    call("fixed", {enemy_.get(), 4.0});
    EXPECT_EQ(paramOf(*enemy_).kind, CDamageParam::kFixed);
    EXPECT_FLOAT_EQ(paramOf(*enemy_).fixedValue, -3.0f);
    EXPECT_FALSE(paramOf(*enemy_).fixedKill);  // the flag counts only as the third of three
    call("fixed", {enemy_.get(), 3.0});
    EXPECT_TRUE(paramOf(*enemy_).fixedKill);

    // Each status setter starts the record afresh, so the life of 5 from the first call is gone
    // after the second call sets force to 2. The final multiplier set afterwards stays at 1.5.
    call("twoStatus", {enemy_.get()});
    const CDamageParam& param = paramOf(*enemy_);
    EXPECT_EQ(param.kind, CDamageParam::kActorStatus);
    EXPECT_FLOAT_EQ(param.actorStatus.life, 0.0f);
    EXPECT_EQ(param.actorStatus.force, 2);
    EXPECT_FLOAT_EQ(param.finalMultiplier, 1.5f);

    // The item reaches Lua as a raw pointer, and the record holds that same address.
    CItem item(context_, 7);
    call("itemStatus", {enemy_.get(), static_cast<void*>(&item)});
    EXPECT_EQ(paramOf(*enemy_).itemStatus.item, &item);
    EXPECT_EQ(paramOf(*enemy_).itemStatus.defense, -1);
}

// Three arrays are tried in turn: the module's own origin array, an item's category weights and
// the player's category values. After clearing, only slot 13 holds a value, 0.5. Slots 14 and -1
// are rejected, so isCategory reads false for them, and slot 0 reads false once cleared.
TEST_F(DamageModule, CategoryNumbersOutsideTheFourteenAreIgnored) {
    for (const char* source : {"module", "item", "actor"}) {
        CItem item(context_, 7);
        // A null pointer marks the module's own array, which is fetched below by calling own.
        void* array = std::string(source) == "module" ? static_cast<void*>(nullptr)
                      : std::string(source) == "item"
                          ? static_cast<void*>(item.getCategoryWeights().data())
                          : static_cast<void*>(player_->getStatus().getCategoryValues().data());
        if (array == nullptr) {
            // own is called through the raw Lua API so its result stays a userdata pointer rather
            // than text.
            lua_getglobal(host_.getLuaState(), "own");
            lua_call(host_.getLuaState(), 0, 1);
            array = lua_touserdata(host_.getLuaState(), -1);
            lua_pop(host_.getLuaState(), 1);
        }
        ASSERT_NE(array, nullptr) << source;
        EXPECT_EQ(call("categories", {array}), (Values{"true", "false", "false", "false"})) << source;
        const float* values = static_cast<const float*>(array);
        for (int i = 0; i < 13; ++i) {
            EXPECT_EQ(values[i], 0.0f) << source << " " << i;
        }
        EXPECT_EQ(values[13], 0.5f) << source;
    }
    // Anything else is no array at all.
    float stray[14] = {};
    // A pointer to none of the known arrays gets nil from every query, and its slot 13 stays 0.
    EXPECT_EQ(call("categories", {static_cast<void*>(stray)}), (Values{"nil", "nil", "nil", "nil"}));
    EXPECT_EQ(stray[13], 0.0f);
}

// With attack 10 the player hits the enemy with a blow of source type 1. Whether it hits comes
// from the dice, so the test only checks that it agrees with the damage. For example, an integer
// damage of 7 must leave a life of 43.
TEST_F(DamageModule, ExecuteRunsTheTargetsCalculatorAndReportsItsResult) {
    player_->getStatus().setAttack(10.0f);
    const Values result = call("hit", {enemy_.get(), static_cast<void*>(player_)});
    ASSERT_EQ(result.size(), 9u);
    const bool hit = result[0] == "true";
    EXPECT_EQ(result[4], "1");  // a blow
    EXPECT_EQ(result[5], "1");  // from an actor
    EXPECT_EQ(result[6], "");   // unnamed
    EXPECT_EQ(result[7], "true");
    EXPECT_EQ(result[8], "nil");
    EXPECT_FLOAT_EQ(enemy_->getStatus().getLife(), 50.0f - std::stof(result[3]));
    EXPECT_EQ(hit, std::stof(result[3]) > 0.0f);

    // A thrown item the player carries makes the player the attacker.
    auto stone = std::make_shared<CItem>(context_, 9);
    player_->addItem(stone);
    // With source type 2 the stone becomes the origin item and keeps the name it was given.
    // Because the player carries the stone, an origin actor is set too.
    EXPECT_EQ(call("thrown", {enemy_.get(), static_cast<void*>(stone.get())}), (Values{"石", "true", "true"}));
    // After clearing, the record reads as no hit, 0 damage, damage ID 0 and no origin actor.
    EXPECT_EQ(call("cleared", {enemy_.get()}), (Values{"false", "0", "0", "nil"}));
}

// Each call below gets a nil result and changes nothing: an enemy not lent to the script state, a
// plain int, or null. The enemy does not even get a calculator slot.
TEST_F(DamageModule, ObjectsThatAreNoActorOfTheGameDoNothing) {
    Enemy stranger(context_);
    int notAnActor = 0;
    for (void* object : {static_cast<void*>(&stranger), static_cast<void*>(&notAnActor), static_cast<void*>(nullptr)}) {
        call("fixed", {object, 3.0});
        EXPECT_EQ(call("result", {object}), (Values{"nil"}));
        EXPECT_EQ(call("ability", {object, 33.0}), (Values{"nil"}));
    }
    EXPECT_EQ(stranger.getDamageCalculatorSlot(), nullptr);
    // Lent to this state, a live actor is accepted; a lent object that is no actor is not.
    Fenwarrow::ScriptArguments::lendObject(host_.getLuaState(), &stranger);
    Fenwarrow::ScriptArguments::lendObject(host_.getLuaState(), &notAnActor);
    call("fixed", {static_cast<void*>(&notAnActor), 3.0});
    call("fixed", {static_cast<void*>(&stranger), 3.0});
    ASSERT_NE(stranger.getDamageCalculatorSlot(), nullptr);
    EXPECT_TRUE(stranger.getDamageCalculatorSlot()->getParam().fixedKill);
}

// The record keeps the origins earlier calls stored; a script may remove them before it runs the
// calculation (again). One that is gone by then reads as none and is never reached.
TEST_F(DamageModule, OriginsGoneBeforeTheRunReadAsNone) {
    // rerunType is the source type passed to execute on the second run. fromPlayer passes the
    // player as that run's source instead of nil.
    struct Case {
        const char* stored;
        double rerunType;
        bool fromPlayer;
        Values expected;  // origin actor, origin item, and for a status change whether it took
    };
    const Case cases[] = {
        // Run again as from an item (none): the attacker of the first run stays in the record.
        {"attacker", 2.0, false, {"nil", "nil"}},
        // Run again as from the player: the item of the first run stays in the record.
        {"item", 1.0, true, {"object", "nil"}},
        // The item a status change names, removed before the change is run: nothing changes.
        {"status", 0.0, false, {"nil", "nil", "false"}},
    };
    player_->getStatus().setAttack(10.0f);
    for (const Case& c : cases) {
        const bool byAttacker = std::string(c.stored) == "attacker";
        std::shared_ptr<CActor> attacker = std::make_shared<Enemy>(context_);
        attacker->getStatus().setAttack(10.0f);
        auto item = std::make_shared<CItem>(context_, 7);
        // Known to the script, as an actor's own scripts know it.
        Fenwarrow::ScriptArguments::lendObject(host_.getLuaState(), attacker.get());
        void* source = byAttacker ? static_cast<void*>(attacker.get()) : static_cast<void*>(item.get());
        ASSERT_TRUE(call("store", {enemy_.get(), std::string(c.stored), source}).empty()) << c.stored;
        // The test drops its references before the rerun, so the record must treat both origins as
        // gone.
        attacker.reset();
        item.reset();
        Values result =
            call("rerun", {enemy_.get(), c.rerunType, c.fromPlayer ? static_cast<void*>(player_) : nullptr});
        ASSERT_EQ(result.size(), 3u) << c.stored;
        // For a blow, the first value is the random hit and is dropped. For a status change,
        // rotating moves the hit flag to the end, to be compared with "false".
        if (c.expected.size() == 2) {
            result.erase(result.begin());  // a blow's hit is the dice's
        } else {
            std::rotate(result.begin(), result.begin() + 1, result.end());
        }
        EXPECT_EQ(result, c.expected) << c.stored;
        const CDamageParam& param = paramOf(*enemy_);
        // The rerun's own source is the only origin actor left, and the record keeps no item from
        // the first step.
        EXPECT_EQ(param.originActor, c.fromPlayer ? player_ : nullptr) << c.stored;
        EXPECT_EQ(param.originItem, nullptr) << c.stored;
        EXPECT_EQ(param.itemStatus.item, nullptr) << c.stored;
    }
}

}  // namespace
