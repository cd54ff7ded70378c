// The "Actor" module from Lua, over the game data's player and an enemy set up from its folder,
// both standing on a small real floor with the real action queue.
#include "game/scriptcommand/CActorCommand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/actor/CEnemy.h"
#include "game/actor/ConditionType.h"
#include "game/actor/CPlayer.h"
#include "game/condition/CConditionController.h"
#include "game/dungeon/CDungeon.h"
#include "game/dungeon/CMapCell.h"
#include "game/gamedata/CGameDataManager.h"
#include "game/item/CItem.h"
#include "game/item/CItemFactory.h"
#include "game/services/CScriptController.h"
#include "game/scriptcommand/CAudioCommand.h"
#include "game/scriptcommand/CDamageCalculateCommand.h"
#include "game/scriptcommand/CDungeonCommand.h"
#include "game/scriptcommand/CGameCommand.h"
#include "game/scriptcommand/CGraphicsCommand.h"
#include "game/scriptcommand/CItemCommand.h"
#include "game/scriptcommand/CMapCommand.h"
#include "game/scriptcommand/CMossbellLibCommand.h"
#include "game/services/ScriptArguments.h"
#include "tests/game/action/ActionFixture.h"
#include "tests/game/dungeon/DungeonTestServices.h"

namespace {

using Fenwarrow::ScriptModule;
using Fenwarrow::Actor::CActor;
using Fenwarrow::Actor::CEnemy;
using Fenwarrow::Dungeon::MapPoint;
using Fenwarrow::Item::CItem;
using Fenwarrow::ScriptCommand::CActorCommand;
using Fenwarrow::ScriptCommand::CDamageCalculateCommand;
using Orvex::Script::CScriptValue;

// Both points are inside the 32-wide floor. The basics probe expects the player's cell to be in
// the room and the enemy's not.
constexpr MapPoint kPlayerPoint{2, 5};
// With cells drawn at x*32+16 and y*32+32, (4,5) draws at (144,192), which basics reads back.
constexpr MapPoint kEnemyPoint{4, 5};
// The ID that ItemSetup registers with the folder "Item/Herb/".
constexpr uint32_t kHerbId = 5;

// setActor sets the ID to 3 during set-up, before the enemy joins the floor; the first test checks
// that 3 survives.
const char* const kEnemySetup = "function setActor(a) Actor.setActorID(a, 3) end function setup() end";
// The enemy answers the turn-event registration into its own name.
const char* const kEnemyActor = R"(
Actor.Validation = {}
function Actor.initialize(a) self = a end
function Actor.Event.addTurnEvent(name, turns) Actor.setName(self, name .. ":" .. turns) end
function Actor.Validation.isNear(n) return n == 0 end
)";
// Registers item kHerbId (5) under Item/Herb/, so CItem(…, kHerbId) and createItem(p, 5) find a
// setup script.
const char* const kItemSetup = R"(function setup(factory) addItemInfo(factory, 5, "Item/Herb/") end)";
const char* const kHerbSetup = "function initialize(item) end";
// An action script that writes what it was handed into its actor.
const char* const kMarkAction = R"(
Game.Action = {}
function Game.Action.initialize(a, item, flag, word)
  Actor.setActorID(a, word or 55)
  Actor.setName(a, tostring(flag))
end
function Game.Action.updateAction(dt) return false end
)";

// The probes: each returns its results joined into one text.
const char* const kProbes = R"(
local function join(...)
  local parts = {}
  for i = 1, select("#", ...) do parts[i] = tostring((select(i, ...))) end
  return table.concat(parts, ",")
end

function basics(p, e)
  Actor.setActorID(e, 7)
  Actor.setName(e, "スライム")
  Actor.setDrawOffset(e, 1.5, -2)
  Actor.setActionEventScriptFileName(e, "Script/Test/mark.lua")
  Actor.setEnableScriptTask(e, true)
  local cx, cy = Actor.getCellPoint(e)
  local dx, dy = Actor.getDrawPosition(e)
  local ox, oy = Actor.getDrawOffset(e)
  return join(Actor.getActorType(p), Actor.getActorType(e), Actor.getActorID(e), Actor.getName(e), cx, cy,
              dx, dy, ox, oy, Actor.getActionEventScriptFileName(e), Actor.getActorDirectory(e),
              Actor.getDisplayActorDirectory(e), Actor.getRoom(e) == nil, Actor.getRoom(p) ~= nil,
              Actor.doValidation(e, "isNear"), Actor.isAlive(e), Actor.Condition.getName(e),
              Actor.Condition.isCondition(e, 3), Actor.Condition.addCondition(e, 3), Actor.Condition.addCondition(e, 99))
end

function sprites(e)
  return Actor.getBasicAnimation(e), Actor.getWeaponAnimation(e), Actor.getOriginParam(e)
end

function endTurn(a) Actor.endTurn(a) end
function idOf(a) return Actor.getActorID(a) end

function status(a)
  local s = Actor.Status
  s.setLevel(a, 0);           local level0 = s.getLevel(a)
  s.setLevel(a, 120);         local level120 = s.getLevel(a)
  s.setMaxLife(a, 80); s.setLife(a, 12.7)
  local life = s.getLife(a)
  s.setLife(a, 0 / 0);        local lifeNaN = s.getLife(a)
  s.setMaxForce(a, 20);       local maxForce = s.getMaxForce(a)
  s.setMaxForce(a, 8); s.setForce(a, 9)
  s.setEXP(a, 3000000)
  s.setTurnCount(a, -3)
  s.setDirection(a, 6)
  s.setAttack(a, 1e9); s.setDefense(a, -5); s.setPower(a, 300)
  s.setMaxHungerPoint(a, 150); s.setHungerPoint(a, 180)
  return join(level0, level120, life, lifeNaN, maxForce, s.getForce(a), s.getEXP(a), s.getTurnCount(a),
              s.getDirection(a), s.getAttack(a), s.getDefense(a), s.getPower(a), s.getMaxLife(a),
              s.getHungerPoint(a))
end

function bits(a)
  local s = Actor.Status
  s.setCategory(a, 3, true)
  s.setCategory(a, 20, true)   -- no category value of its own
  s.setCategory(a, 0, false)
  s.setCategory(a, 33, true)   -- bit 1
  s.setStabilityState(a, -1, true)  -- bit 31
  local before = join(s.getCategory(a, 3), s.getCategory(a, 20), s.getCategory(a, 1), s.getCategory(a, 0),
                      s.getStabilityState(a, 31), s.getStabilityState(a, 63))
  s.clearCategory(a)
  return before .. "|" .. join(s.getCategory(a, 3), s.getCategory(a, 20))
end

function pinch(a, maxLife, life)
  Actor.Status.setMaxLife(a, maxLife)
  Actor.Status.setLife(a, life)
  return join(Actor.isPinch(a), Actor.isAlive(a))
end

-- Every function of the table and its sub-tables with the bad object first: each answers
-- nothing but nils.
function sweep(bad)
  local answered = {}
  local function visit(prefix, t)
    for name, f in pairs(t) do
      if type(f) == "function" then
        local results = {f(bad, 1, 2, "x")}
        for i = 1, table.maxn(results) do
          if results[i] ~= nil then answered[#answered + 1] = prefix .. name end
        end
      elseif type(f) == "table" then
        visit(prefix .. name .. ".", f)
      end
    end
  end
  visit("", Actor)
  table.sort(answered)
  return table.concat(answered, " ")
end

function items(p)
  local I = Actor.Item
  local first = I.createItem(p, 5)
  local second = I.createItem(p, 5, 0)
  local third = I.createItem(p, 5, -1)
  local beyond = I.createItem(p, 5, 9)
  local unknown = I.createItem(p, 77)
  local order = join(I.getItem(p, 0) == second, I.getItem(p, 1) == first, I.getItem(p, 2) == third)
  local out = join(I.getItem(p, -1), I.getItem(p, 3), beyond, unknown, I.getItemCount(p))
  I.deleteItem(p, "0")
  I.deleteItem(p, 0.5)
  local kept = I.getItemCount(p)
  I.deleteItem(p, 0)
  I.deleteItem(p, third)
  return order .. "|" .. out .. "|" .. join(kept, I.getItemCount(p), I.getItem(p, 0) == first)
end

function give(from, to, item) Actor.Item.toActor(from, to, item) end
function delete(a, what) Actor.Item.deleteItem(a, what) end

function equip(a, weapon, shield)
  local I = Actor.Item
  return join(I.setEquippedWeaponItem(a, weapon), I.setEquippedShieldItem(a, shield),
              I.setEquippedShieldItem(a, weapon), I.getEquippedWeaponIndex(a), I.getEquippedShieldIndex(a),
              I.getEquippedWeaponItem(a) == weapon, I.getEquippedAmuletItem(a))
end

function unequip(a) return Actor.Item.setEquippedWeaponItem(a, nil), Actor.Item.getEquippedWeaponIndex(a) end

function move(a, dx, dy) Actor.Action.doMove(a, dx, dy) end
function script(a, path) Actor.Action.pushAction(a, path) end
function throw(...) Actor.Action.doThrowItem(...) end
function talk(a, partner) Actor.talk(a, partner) end
function turnEvent(a) Actor.Event.addTurnEventScript(a, "Script/Turn/poison.lua", 4) end

-- The function at that path of the module tables, called with the object first; its results.
function answer(path, object, ...)
  local f = _G
  for name in string.gmatch(path, "[^.]+") do f = f[name] end
  return join(f(object, ...))
end

function weigh(a, category, value)
  local C = DamageCalculate.OriginParam.ActorCategoryParam
  C.setCategory(Actor.getOriginParam(a), category, value)
  return join(C.isCategory(Actor.getOriginParam(a), category))
end
)";
// An enemy that gives itself category values while it is set up, before it joins a floor: one
// in its set-up script, one in its own script's "initialize".
const char* const kWeighedSetup = R"(
function setActor(a) DamageCalculate.OriginParam.ActorCategoryParam.setCategory(Actor.getOriginParam(a), 4, 0.5) end
function setup() end
)";
// Gives category 6 the value 2 from the actor's own initialize, after the set-up script has given
// category 4 the value 0.5.
const char* const kWeighedActor = R"(
function Actor.initialize(a)
  DamageCalculate.OriginParam.ActorCategoryParam.setCategory(Actor.getOriginParam(a), 6, 2)
end
)";

// Builds a real floor with the game-data player and one enemy on it, plus a separate script state
// holding the probe functions with its own Actor module. Each probe is called through that state.
class ActorModule : public ActionTest::ActionFixture {
protected:
    void SetUp() override {
        ActionFixture::SetUp();
        // Archive paths and their script text; the player, the enemy folders, the item and the
        // mark action all load from here.
        packScripts({
            {u"Actor/Player/HERO/setup.lua", "function setActor(a) end function setup() end"},
            {u"Actor/Player/HERO/actor.lua", ""},
            {u"Actor/Enemy/TEST/TEST01/setup.lua", kEnemySetup},
            {u"Actor/Enemy/TEST/TEST01/actor.lua", kEnemyActor},
            {u"Script/Item/ItemSetup.lua", kItemSetup},
            {u"Item/Herb/setup.lua", kHerbSetup},
            {u"Script/Test/mark.lua", kMarkAction},
            {u"Actor/Enemy/TEST/WEIGHED/setup.lua", kWeighedSetup},
            {u"Actor/Enemy/TEST/WEIGHED/actor.lua", kWeighedActor},
        });
        // Module factories keyed by module, so the actors' own script states can get an Actor and
        // a DamageCalculate module.
        context_.game.factories[ScriptModule::kActor] = [this] { return makeModule(); };
        context_.game.factories[ScriptModule::kDamageCalculate] = [this] { return makeDamageModule(); };
        // The item factory is initialized and registered before the game data manager is made.
        items_ = std::make_unique<Fenwarrow::Item::CItemFactory>(context_.game);
        ASSERT_TRUE(items_->initialize());
        context_.game.itemFactory = items_.get();
        data_ = std::make_unique<Fenwarrow::CGameDataManager>(context_.game);
        context_.game.gameData = data_.get();
        // The game data manager makes the player itself; the test relies on that.
        ASSERT_NE(data_->getPlayer(), nullptr);

        floorServices_ = std::make_unique<DungeonTest::TestDungeonServices>(context_.game);
        floor_ = std::make_unique<Fenwarrow::Dungeon::CDungeon>(*floorServices_);
        auto& map = floor_->getMap();
        // Every cell is made floor with a draw position derived from its coordinates, so draw
        // positions in the probes are predictable.
        map.create(32, 12, 8);
        for (auto& cell : map.getCells()) {
            cell.cellType = Fenwarrow::Dungeon::kCellFloor;
            cell.setDrawPosition(static_cast<float>(cell.x * 32 + 16), static_cast<float>(cell.y * 32 + 32));
        }
        // Clears any rooms, then adds one room and marks its cells.
        map.clearRoom();
        Fenwarrow::Dungeon::CRoom* room = map.addRoom(Fenwarrow::Dungeon::CRoom(0, 4, 3, 7));
        map.setRoomCells(room);
        // Published so the modules that reach the floor through the context find this one.
        context_.dungeon = floor_.get();

        player_ = data_->getPlayer();
        // The player is made the floor's player and a turn participant before it is placed on
        // kPlayerPoint.
        floor_->setPlayer(player_);
        floor_->addTurnParticipant(player_);
        ASSERT_TRUE(floor_->putCellObject(player_.get(), kPlayerPoint, false));
        enemy_ = std::make_shared<CEnemy>(context_.game);
        // set-up runs before the enemy is a turn participant or on a cell, which is the off-floor
        // set-up the first test checks.
        ASSERT_TRUE(enemy_->setup(u"Actor/Enemy/TEST/TEST01/"));
        floor_->addTurnParticipant(enemy_);
        ASSERT_TRUE(floor_->putCellObject(enemy_.get(), kEnemyPoint, false));

        const auto bytes = ScriptTest::textBytes(kProbes);
        // Loads the probe script into the fixture's own state, attaches a fresh Actor module, and
        // runs the main chunk so the probe functions are defined.
        ASSERT_TRUE(host_.setupState(bytes.data(), static_cast<uint32_t>(bytes.size()), 0x100000));
        ASSERT_TRUE(host_.attachCommand(makeModule()));
        ASSERT_TRUE(host_.runMain());
    }
    void TearDown() override {
        // The action queue is cleared and the script state closed before any actor or floor is
        // released.
        manager_->clear();
        host_.close();
        context_.dungeon = nullptr;
        enemy_.reset();
        player_.reset();
        // The floor was constructed with *floorServices_, so it is reset before the services.
        floor_.reset();
        floorServices_.reset();
        data_.reset();
        ActionFixture::TearDown();
    }

    std::shared_ptr<CActorCommand> makeModule() { return std::make_shared<CActorCommand>(context_.game, &context_); }
    std::shared_ptr<CDamageCalculateCommand> makeDamageModule() {
        // The lambda reads floor_ on each call, so the module sees whatever floor the fixture
        // holds at that moment.
        return std::make_shared<CDamageCalculateCommand>(context_.game, [this] { return floor_.get(); });
    }
    // The item, floor and damage modules beside the actor module, for the probes that cross them.
    void attachObjectModules() {
        // Each module is attached to the probe state so probes can call Item, Dungeon and
        // DamageCalculate.
        const auto floor = [this] { return floor_.get(); };
        ASSERT_TRUE(
            host_.attachCommand(std::make_shared<Fenwarrow::ScriptCommand::CItemCommand>(context_.game, floor)));
        ASSERT_TRUE(host_.attachCommand(std::make_shared<Fenwarrow::ScriptCommand::CDungeonCommand>(floor)));
        ASSERT_TRUE(host_.attachCommand(makeDamageModule()));
    }

    std::vector<CScriptValue> call(const std::string& name, int count, const std::vector<CScriptValue>& args = {}) {
        std::vector<CScriptValue> results;
        host_.callFunction(results, name, count, args);
        // Results are reversed so that index 0 is the first value the Lua function returned; the
        // sprites test relies on this order.
        return {results.rbegin(), results.rend()};
    }
    std::string text(const std::string& name, const std::vector<CScriptValue>& args = {}) {
        const auto results = call(name, 1, args);
        // Anything other than exactly one result reads as "<no result>", so a failed call shows up
        // in the comparison.
        return results.size() == 1 ? results[0].getText() : "<no result>";
    }
    // Wraps a bare address; the const_cast is needed because CScriptValue holds a non-const void*.
    static CScriptValue object(const void* pointer) { return CScriptValue(const_cast<void*>(pointer)); }
    // Cast to CActor* first, so the handle holds the CActor address whatever the derived class's
    // layout.
    CScriptValue player() const { return object(static_cast<CActor*>(player_.get())); }
    CScriptValue enemy() const { return object(static_cast<CActor*>(enemy_.get())); }

    std::unique_ptr<Fenwarrow::Item::CItemFactory> items_;
    std::unique_ptr<Fenwarrow::CGameDataManager> data_;
    std::unique_ptr<DungeonTest::TestDungeonServices> floorServices_;
    std::unique_ptr<Fenwarrow::Dungeon::CDungeon> floor_;
    std::shared_ptr<CActor> player_;
    std::shared_ptr<CEnemy> enemy_;
    Fenwarrow::CScriptController host_{context_.game};
};

TEST_F(ActorModule, ActorFunctionsReadAndChangeTheActorsOfTheFloor) {
    // The set-up script reached the enemy before it stood on the floor: it was lent.
    EXPECT_EQ(enemy_->getActorID(), 3);
    // Reading the fields in order: actor types 1 and 3, the new ID and name, cell (4,5), draw
    // (144,192), offset (1.5,-2), the script name, and the folder twice. The enemy is in no room
    // and the player is in one. isNear(0) answers true and the enemy is alive. This fixture has no
    // condition set, so the condition name is nil and both addCondition calls fail.
    EXPECT_EQ(text("basics", {player(), enemy()}),
              "1,3,7,スライム,4,5,144,192,1.5,-2,Script/Test/mark.lua,Actor/Enemy/TEST/TEST01/,"
              "Actor/Enemy/TEST/TEST01/,true,true,true,true,nil,false,false,false");
    EXPECT_EQ(enemy_->getActorID(), 7);
    EXPECT_EQ(enemy_->getName(), u"スライム");
    EXPECT_TRUE(enemy_->getEnableScriptTask());
    enemy_->update(0.0f);
    // The cell's draw x of 144, less 16, plus the 1.5 offset, floored, gives 129.
    EXPECT_EQ(enemy_->getDrawPositionX(), std::floor(144.0f - 16.0f + 1.5f));

    // The sprites and the category values go out lent to the state, so the modules that take
    // them back (animation, damage) accept them.
    const auto handles = call("sprites", 3, {enemy()});
    ASSERT_EQ(handles.size(), 3u);
    lua_State* L = host_.getLuaState();
    EXPECT_EQ(handles[0].asPointer(), enemy_->getAnimation().get());
    EXPECT_EQ(handles[1].asPointer(), enemy_->getExtraSprite(CActor::kWeaponSprite).get());
    // The third handle is the address of the category values array, not of the status.
    EXPECT_EQ(handles[2].asPointer(), enemy_->getStatus().getCategoryValues().data());
    for (const auto& handle : handles) {
        EXPECT_TRUE(Fenwarrow::ScriptArguments::isLentObject(L, handle.asPointer()));
    }

    // endTurn returns turn state 2 to 0.
    enemy_->setTurnState(2);
    call("endTurn", 0, {enemy()});
    EXPECT_EQ(enemy_->getTurnState(), 0);
}

TEST_F(ActorModule, StatusSettersClampAndLifeReadsAsAWholeNumber) {
    // Clamps, by field: level 0 → 1 and 120 → 99; life 12.7 → 12 and NaN → 0; max force 20 → 15;
    // force 9 over max 8 → 8; EXP 3000000 → 2760000; turn count -3 → 0; direction 6 kept; attack
    // 1e9 → 999; defense -5 → 0; power 300 → 299; hunger 180 over max 150 → 150.
    EXPECT_EQ(text("status", {enemy()}), "1,99,12,0,15,8,2760000,0,6,999,0,299,80,150");
}

TEST_F(ActorModule, BitNumbersWrapAndOnlyCategoriesHoldAValue) {
    // Bit numbers wrap at 32. Category 33 sets bit 1, stability -1 sets bit 31, and asking for 63
    // reads bit 31 again. Category 20 is set and read as a bit, even though it has no value of its
    // own.
    EXPECT_EQ(text("bits", {enemy()}), "true,true,true,false,true,true|false,false");
    const auto& values = enemy_->getStatus().getCategoryValues();
    // Setting a category bit also writes 1.0 into its value; clearing it writes 0.0.
    EXPECT_EQ(values[3], 1.0f);
    EXPECT_EQ(values[1], 1.0f);
    EXPECT_EQ(values[0], 0.0f);
    // clearCategory clears the bits only.
    EXPECT_EQ(enemy_->getStatus().getCategoryBits(), 0u);
}

TEST_F(ActorModule, PinchBelowThirtyPercentAndAliveFromOnePoint) {
    struct Case {
        double maxLife;
        double life;
        const char* expected;
    };
    // Pinch means below 30% of max life: 30/100 is not a pinch, 29.9/100 is. 0.9 reads as 0, so it
    // is a pinch and not alive. 1/1 is alive.
    for (const Case& c : {Case{100, 30, "false,true"}, Case{100, 29.9, "true,true"}, Case{10, 0.9, "true,false"},
                          Case{1, 1, "false,true"}}) {
        EXPECT_EQ(text("pinch", {enemy(), CScriptValue(c.maxLife), CScriptValue(c.life)}), c.expected)
            << c.maxLife << " " << c.life;
    }
}

TEST_F(ActorModule, UnknownActorsAreNeitherReadNorChanged) {
    // Off the floor and never the player: a script has no business with it.
    auto stranger = std::make_shared<CEnemy>(context_.game);
    const auto item = std::make_shared<CItem>(context_.game, kHerbId);
    // A sprite handle is lent to the state, but it isn't an actor, so it is one of the values the
    // sweep tries.
    const void* sprite = call("sprites", 1, {enemy()}).at(0).asPointer();  // lent, but no actor
    for (const CScriptValue& bad :
         {CScriptValue(), object(stranger.get()), object(item.get()), CScriptValue::fromInteger(5), object(sprite)}) {
        // An empty text means no function of Actor or its sub-tables returned a non-nil value for
        // this object.
        EXPECT_EQ(text("sweep", {bad}), "") << bad.getText();
    }
    // The stranger still has its unset ID, level 1 and no items, and no action was queued.
    EXPECT_EQ(stranger->getActorID(), -1);
    EXPECT_EQ(stranger->getStatus().getLevel(), 1);
    EXPECT_EQ(stranger->getItemList().size(), 0u);
    EXPECT_FALSE(manager_->isBusy());

    // Lent to the state it counts while it lives; once freed, the lent pointer names nothing.
    lua_State* L = host_.getLuaState();
    stranger->setActorID(12);
    // Lending makes an off-floor actor count while the object lives.
    Fenwarrow::ScriptArguments::lendObject(L, static_cast<CActor*>(stranger.get()));
    const CScriptValue strangerArg = object(static_cast<CActor*>(stranger.get()));
    ASSERT_EQ(call("idOf", 1, {strangerArg}).size(), 1u);
    // Called twice because the first call only checks that there is one result.
    EXPECT_EQ(call("idOf", 1, {strangerArg}).at(0).asNumber(), 12.0);
    stranger.reset();
    // After the shared pointer is released, the same address yields no result.
    EXPECT_TRUE(call("idOf", 1, {strangerArg}).empty());  // nil gives no result

    // A defeated enemy taken off the floor is still the floor's, and the script that defeated
    // it reads it.
    floor_->removeActor(enemy_.get());
    ASSERT_FALSE(floor_->getTurnController().contains(enemy_.get()));
    ASSERT_EQ(call("idOf", 1, {enemy()}).size(), 1u);
}

// Every module takes actors, items and category arrays back by one rule, and gives one answer,
// nil, for an object that is none of them.
TEST_F(ActorModule, EveryModuleAnswersNilForAnObjectTheGameDoesNotKnow) {
    // Attaches the Item, Dungeon and DamageCalculate modules, so every listed path exists in the
    // state.
    attachObjectModules();
    struct Case {
        const char* path;
        std::vector<CScriptValue> more;
    };
    // An extra numeric argument for the functions that take one beyond the object.
    const CScriptValue n(3.0);
    const std::vector<Case> cases = {
        {"Actor.getActorType", {}},
        {"Actor.Item.getItemCount", {}},
        {"Item.getVisible", {}},
        {"Item.getItemID", {}},
        {"Item.getItemType", {}},
        {"Item.getName", {}},
        {"Item.getItemList", {}},
        {"Item.getTotalPrice", {}},
        {"Item.getUnidentified", {}},
        {"Item.getCellPoint", {}},
        {"Item.Status.getPrice", {}},
        {"Item.Status.getCurse", {}},
        {"Item.Status.getSlotCount", {}},
        {"Item.Status.getSlotAbility", {n}},
        {"Item.Status.addAbility", {n}},
        {"Item.Status.checkAbility", {n}},
        {"Dungeon.putItem", {n, CScriptValue(5.0), CScriptValue(true)}},
        {"Dungeon.throwItem", {n, CScriptValue(5.0)}},
        {"Dungeon.toActorFromCellObject", {}},
        {"Dungeon.CellObject.getCellObjectType", {}},
        {"Dungeon.CellObject.getDrawPosition", {}},
        {"Dungeon.isMovable", {n, CScriptValue(5.0)}},
        {"DamageCalculate.getDamageResult", {}},
        {"DamageCalculate.checkItemAbility", {n}},
        {"DamageCalculate.OriginParam.ActorCategoryParam.isCategory", {n}},
    };
    // Off the floor and lent to no state, or no game object at all.
    const auto stranger = std::make_shared<CEnemy>(context_.game);
    int notAnObject = 0;
    // The bad values are nil, an enemy neither on the floor nor lent, the address of a local int,
    // and an integer.
    for (const CScriptValue& bad : {CScriptValue(), object(static_cast<CActor*>(stranger.get())), object(&notAnObject),
                                    CScriptValue::fromInteger(5)}) {
        for (const Case& c : cases) {
            // answer walks _G along the dotted path and calls the function with the bad value
            // first, then the case's extra arguments.
            std::vector<CScriptValue> arguments{CScriptValue(std::string(c.path)), bad};
            arguments.insert(arguments.end(), c.more.begin(), c.more.end());
            EXPECT_EQ(text("answer", arguments), "nil") << c.path << " " << bad.getText();
        }
    }
}

TEST_F(ActorModule, ItemsAnywhereAndLentActorsCountInEveryModule) {
    attachObjectModules();
    // An enemy's item and one inside a pot are items of the game, floor module included.
    const auto carried = std::make_shared<CItem>(context_.game, kHerbId);
    enemy_->addItem(carried);
    const auto pot = std::make_shared<CItem>(context_.game, kHerbId);
    const auto inside = std::make_shared<CItem>(context_.game, kHerbId);
    pot->pushItemIntoItemList(inside);
    // Both a carried item and one inside another item are treated as items by both the Dungeon and
    // Item modules.
    for (const CItem* item : {carried.get(), inside.get()}) {
        const CScriptValue handle = object(item);
        EXPECT_EQ(text("answer", {CScriptValue(std::string("Dungeon.CellObject.getCellObjectType")), handle}), "Item");
        const auto id = call("answer", 1, {CScriptValue(std::string("Item.getItemID")), handle});
        ASSERT_EQ(id.size(), 1u);
        EXPECT_EQ(id[0].asNumber(), 5.0);
    }

    // Put down from the enemy's hands, the item is the floor's: the enemy lets go of it and it
    // stays.
    const auto put = call("answer", 2,
                          {CScriptValue(std::string("Dungeon.putItem")), object(carried.get()), CScriptValue(3.0),
                           CScriptValue(5.0), CScriptValue(true)});
    // answer joins all the results of putItem into one text, so exactly one result comes back.
    EXPECT_EQ(put.size(), 1u);  // joined into one text
    // The enemy's list no longer holds it, but the floor still lists the item and it sits on cell
    // (3,5).
    enemy_->removeItem(carried.get());
    const auto& lying = floor_->getItems();
    EXPECT_NE(std::find(lying.begin(), lying.end(), carried), lying.end());
    EXPECT_EQ(carried->getCell(), floor_->getMap().getCell({3, 5}));

    // An actor lent to the state (its own scripts while it is set up) has its category values
    // taken by the damage module too.
    const auto lent = std::make_shared<CEnemy>(context_.game);
    // This enemy is neither set up nor on the floor; only the lend makes the damage module accept
    // it.
    Fenwarrow::ScriptArguments::lendObject(host_.getLuaState(), static_cast<CActor*>(lent.get()));
    EXPECT_EQ(text("weigh", {object(static_cast<CActor*>(lent.get())), CScriptValue(4.0), CScriptValue(0.5)}), "true");
    // weigh returned true for category 4, and the value 0.5 was written into the actor's array.
    EXPECT_EQ(lent->getStatus().getCategoryValues()[4], 0.5f);
}

TEST_F(ActorModule, CategoryValuesAnActorGivesItselfWhileSetUpStay) {
    const auto weighed = std::make_shared<CEnemy>(context_.game);
    // Both values survive set-up: category 4 from setActor and category 6 from initialize.
    ASSERT_TRUE(weighed->setup(u"Actor/Enemy/TEST/WEIGHED/"));
    EXPECT_EQ(weighed->getStatus().getCategoryValues()[4], 0.5f);
    EXPECT_EQ(weighed->getStatus().getCategoryValues()[6], 2.0f);
}

TEST_F(ActorModule, ItemsAreCreatedAtTheirPlaceAndDeletedByItemOrWholeIndex) {
    // createItem with no index appends. Index 0 inserts at the front and -1 appends, so the order
    // becomes second, first, third. Index 9 and unknown ID 77 create nothing, and indices -1 and 3
    // read nil. The deletes "0" and 0.5 remove nothing, so the count stays 3. Index 0, then the
    // third item itself, leave only the first.
    EXPECT_EQ(text("items", {player()}), "true,true,true|nil,nil,nil,nil,3|3,1,true");
}

TEST_F(ActorModule, EquipmentIsThePlayersAndStaysOnItsItemsWhenTheListChanges) {
    const auto weapon = std::make_shared<CItem>(context_.game, kHerbId);
    weapon->setItemType(CItem::kWeapon);
    const auto shield = std::make_shared<CItem>(context_.game, kHerbId);
    shield->setItemType(CItem::kShield);
    const auto herb = std::make_shared<CItem>(context_.game, kHerbId);
    // The list is herb 0, weapon 1, shield 2.
    for (const auto& item : {herb, weapon, shield}) {
        player_->addItem(item);
    }
    const CScriptValue weaponArg = object(weapon.get());
    const CScriptValue shieldArg = object(shield.get());
    // The setters return the index they equip. Putting the weapon in the shield slot is refused
    // with -1, the earlier choices stay, and the amulet slot is empty. The enemy's calls all fail.
    EXPECT_EQ(text("equip", {player(), weaponArg, shieldArg}), "1,2,-1,1,2,true,nil");
    // The enemy wears nothing.
    EXPECT_EQ(text("equip", {enemy(), weaponArg, shieldArg}), "-1,-1,-1,-1,-1,false,nil");

    // Dropping the herb in front of them moves both down one place; they stay worn.
    call("delete", 0, {player(), object(herb.get())});
    EXPECT_EQ(player_->getEquippedWeaponItem(), weapon);
    EXPECT_EQ(player_->getEquippedShieldItem(), shield);
    EXPECT_EQ(player_->getEquippedShieldIndex(), 1);

    // Giving the worn weapon away empties its slot instead of leaving it on the shield.
    call("give", 0, {player(), enemy(), weaponArg});
    // Handing the worn weapon over clears the weapon slot and leaves the shield untouched.
    EXPECT_EQ(player_->getEquippedWeaponIndex(), -1);
    EXPECT_EQ(player_->getEquippedShieldItem(), shield);
    ASSERT_EQ(enemy_->getItemList().size(), 1u);
    EXPECT_EQ(enemy_->getItemList().at(0), weapon);

    const auto results = call("unequip", 2, {player()});
    ASSERT_EQ(results.size(), 2u);
    // Equipping nil returns -1 first and clears only the weapon slot.
    EXPECT_EQ(results[0].asNumber(), -1.0);
    EXPECT_EQ(player_->getEquippedShieldItem(), shield);
}

TEST_F(ActorModule, ActionsGoToTheFloorsQueueWithWhatTheScriptGave) {
    // The move goes through the floor's action queue; (4,5) plus (1,1) gives (5,6).
    call("move", 0, {enemy(), CScriptValue::fromInteger(1), CScriptValue::fromInteger(1)});
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(enemy_->getCell()->getPoint(), (MapPoint{5, 6}));

    const auto item = std::make_shared<CItem>(context_.game, kHerbId);
    item->setThrowScriptFileName(u"Script/Test/mark.lua");
    // A third argument alone is no throw option: the throw takes true and -1.
    call("throw", 0, {enemy(), object(item.get()), CScriptValue(false)});
    ASSERT_TRUE(runUntilIdle());
    // The mark action writes word or 55 into the ID and the flag into the name: -1 and "true" are
    // the defaults the throw passed.
    EXPECT_EQ(enemy_->getActorID(), -1);
    EXPECT_EQ(enemy_->getName(), u"true");
    call("throw", 0, {enemy(), object(item.get()), CScriptValue(false), CScriptValue::fromInteger(9)});
    ASSERT_TRUE(runUntilIdle());
    // With both options given, the throw passes false and 9 on to the action.
    EXPECT_EQ(enemy_->getActorID(), 9);
    EXPECT_EQ(enemy_->getName(), u"false");

    call("script", 0, {player(), CScriptValue("Script/Test/mark.lua")});
    ASSERT_TRUE(runUntilIdle());
    // pushAction passes no word, so the mark action falls back to 55.
    EXPECT_EQ(player_->getActorID(), 55);

    // Talking runs the partner's action-event script with the partner.
    enemy_->setActionEventScriptFileName(u"Script/Test/mark.lua");
    call("talk", 0, {player(), enemy()});
    ASSERT_TRUE(runUntilIdle());
    // The action ran on the enemy: its ID became 55.
    EXPECT_EQ(enemy_->getActorID(), 55);
}

TEST_F(ActorModule, TurnEventsAreRegisteredThroughTheActorsOwnScript) {
    call("turnEvent", 0, {enemy()});
    // kEnemyActor's addTurnEvent writes name:turns into the actor's name, proving the registration
    // reached the enemy's own script.
    EXPECT_EQ(enemy_->getName(), u"Script/Turn/poison.lua:4");
}

// The sample player's set-up with every module its two script states attach, each made as the
// game manager makes it (no floor, renderer or render queue at start-up).
TEST(ActorModuleSample, ThePlayersSetupFromTheSampleContentReachesThePlayer) {
    // Reads a file of the sample player's folder from the content directory.
    const auto source = [](const char* file) {
        return ScriptTest::readBytes(std::string(FENWARROW_CONTENT_DIR) + "/Actor/Player/HERO/" + file);
    };
    TempFolder folder;
    GameTest::TestGameContext context;
    const auto library = [](const char* file) {
        return ScriptTest::readBytes(std::string(FENWARROW_CONTENT_DIR) + "/Script/Lib/" + file);
    };
    // Packs the sample sources into a temporary archive under ".lcd" names.
    ScriptTest::openArchive(folder, context.reader,
                            {{u"Actor/Player/HERO/setup.lua.lcd", source("setup.lua"), false},
                             {u"Actor/Player/HERO/actor.lua.lcd", source("actor.lua"), false},
                             {u"Script/Lib/ActorLook.lua.lcd", library("ActorLook.lua"), false},
                             {u"Script/Lib/ConditionLook.lua.lcd", library("ConditionLook.lua"), false},
                             {u"Script/Lib/ShopWatch.lua.lcd", library("ShopWatch.lua"), false}});
    using namespace Fenwarrow::ScriptCommand;
    // Every module that asks for a floor gets nullptr, as at start-up.
    const auto noFloor = [] { return static_cast<Fenwarrow::Dungeon::CDungeon*>(nullptr); };
    context.factories = {
        {ScriptModule::kActor, [&] { return std::make_shared<CActorCommand>(context); }},
        {ScriptModule::kMossbellLib, [&] { return std::make_shared<CMossbellLibCommand>(nullptr, context.reader); }},
        {ScriptModule::kMap,
         [&] {
             return std::make_shared<CMapCommand>(CMapCommand::Services{noFloor, &context.reader, nullptr});
         }},
        {ScriptModule::kDungeon, [&] { return std::make_shared<CDungeonCommand>(noFloor); }},
        {ScriptModule::kGame, [&] { return std::make_shared<CGameCommand>(context); }},
        {ScriptModule::kItem, [&] { return std::make_shared<CItemCommand>(context); }},
        {ScriptModule::kDamageCalculate, [&] { return std::make_shared<CDamageCalculateCommand>(context); }},
        {ScriptModule::kGraphics, [&] { return std::make_shared<CGraphicsCommand>(nullptr, context.reader, nullptr); }},
        {ScriptModule::kAudio,
         [&] { return std::make_shared<CAudioCommand>(context.audioDevice, context.reader, context.reader, nullptr); }},
    };
    // Making the data manager sets up the player from the packed scripts; context.gameData is only
    // set afterwards.
    Fenwarrow::CGameDataManager data(context);
    context.gameData = &data;
    const auto& player = data.getPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->getName(), u"旅人");
    EXPECT_EQ(player->getActorID(), 1);
    const auto& status = player->getStatus();
    EXPECT_EQ(status.getMaxLife(), 15.0f);
    EXPECT_EQ(status.getLife(), 15.0f);
    EXPECT_EQ(status.getMaxForce(), 8);
    EXPECT_EQ(status.getForce(), 8);
    EXPECT_EQ(status.getAttack(), 6.0f);
    EXPECT_EQ(status.getDefense(), 0.0f);
    EXPECT_EQ(status.getDirection(), 4);
    // Its body walks and its condition sprite holds the marks the conditions show.
    const auto hasRange = [](const Orvex::MossbellLib::OxMADObject& sprite, const std::u16string& name) {
        // Looks through the sprite's play ranges for one with the given name.
        for (const auto& range : const_cast<Orvex::MossbellLib::OxMADObject&>(sprite).getPlayRangeList()) {
            if (range->name == name) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(hasRange(*player->getAnimation(), u"Walk_4"));
    EXPECT_TRUE(hasRange(*player->getAnimation(), u"Sleep"));
    for (const char16_t* mark : {u"Confusion", u"Drunken", u"Blind", u"Trip", u"Unhinged"}) {
        EXPECT_TRUE(hasRange(*player->getExtraSprite(CActor::kEffectSprite), mark));
    }
}

}  // namespace

namespace {

// The same floor whose actors carry the real condition set.
class ActorModuleWithConditions : public ActorModule {
protected:
    void SetUp() override {
        // Set before the base SetUp, because that is where the player and the enemy are made; this
        // way both get a condition controller.
        context_.game.makeConditions = [](CActor& actor) {
            return std::make_unique<Fenwarrow::Actor::Condition::CConditionController>(actor);
        };
        ActorModule::SetUp();
        // Adds the looks probe to the already-running state; luaL_dostring returns 0 on success.
        ASSERT_EQ(
            luaL_dostring(
                host_.getLuaState(),
                "function looks(a) return Actor.getDisplayActorDirectory(a) .. ',' .. tostring(Actor.isPinch(a)) end"),
            0);
    }
};

// Debility keeps an actor in a pinch at any life; while the player hallucinates, every other
// actor is drawn from the Mobbly's folder, the player from its own.
TEST_F(ActorModuleWithConditions, HallucinationAndDebilityShowInTheActorsLooks) {
    EXPECT_EQ(text("looks", {enemy()}), "Actor/Enemy/TEST/TEST01/,false");
    // Debility puts the enemy in a pinch at full life.
    ASSERT_TRUE(enemy_->getConditions()->addCondition(Fenwarrow::Actor::kConditionDebility));
    ASSERT_TRUE(player_->getConditions()->addCondition(Fenwarrow::Actor::kConditionTrip));
    // While the player has Trip, the enemy reads another folder, and the player still reads its
    // own.
    EXPECT_EQ(text("looks", {enemy()}), "Actor/Enemy/MOBB/MOBB01/,true");
    EXPECT_EQ(text("looks", {player()}), "Actor/Player/HERO/,false");
}

}  // namespace
