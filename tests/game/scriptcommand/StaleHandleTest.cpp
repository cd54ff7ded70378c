// Handles a script keeps after their owner is gone: an actor, an item, their sprites and their
// category-value arrays, taken while they lived (so lent to the state as in play), then passed to
// every module function that takes such an object. Each call must answer as it answers for no
// object (nil) and leave the world as it was; under AddressSanitizer none may reach freed memory.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/actor/CEnemy.h"
#include "game/actor/CPlayer.h"
#include "game/dungeon/CDungeon.h"
#include "game/dungeon/CMapCell.h"
#include "game/gamedata/CGameDataManager.h"
#include "game/item/CItem.h"
#include "game/item/CItemFactory.h"
#include "game/scriptcommand/CActorCommand.h"
#include "game/scriptcommand/CDamageCalculateCommand.h"
#include "game/scriptcommand/CDungeonCommand.h"
#include "game/scriptcommand/CGameCommand.h"
#include "game/scriptcommand/CItemCommand.h"
#include "game/scriptcommand/CMapCommand.h"
#include "game/scriptcommand/CMossbellLibCommand.h"
#include "game/services/CScriptController.h"
#include "game/services/ScriptArguments.h"
#include "tests/game/action/ActionFixture.h"
#include "tests/game/dungeon/DungeonTestServices.h"

namespace {

using Fenwarrow::Actor::CActor;
using Fenwarrow::Actor::CEnemy;
using Fenwarrow::Dungeon::MapPoint;
using Orvex::Script::CScriptValue;

// Both the fixture's herb and the doomed item are made by this ID, so it has to match the 5 that
// kItemSetup registers with the factory.
constexpr uint32_t kHerbId = 5;

// Both hooks have empty bodies, so setting up an enemy from the TEST01 folder runs no script code
// of its own.
const char* const kEnemySetup = "function setActor(a) end function setup() end";
// Registers ID 5 against the Item/Herb/ folder, whose packed setup.lua defines only an empty
// initialize.
const char* const kItemSetup = R"(function setup(factory) addItemInfo(factory, 5, "Item/Herb/") end)";

// Argument letters of a sweep row: A an actor, I an item, C a cell object (actor or item), S a
// sprite, O a category-value array, T an item-status table naming an item; n, s, b, 1 and 2 a
// number, a text, a flag and the numbers 1 and 2. The stale handles of a letter go in its place
// one at a time, with live objects in the other object places.
const char* const kSweep = R"lua(
live, stale = {}, {}
local fillers = {n = 1, s = "x", b = true, ["1"] = 1, ["2"] = 2}

-- Takes the handles as scripts take them: from the modules, lent to this state.
function take(player, enemy, herb, doomed, doomedItem)
  live = {A = player, I = herb, C = enemy, S = Actor.getBasicAnimation(enemy), O = Actor.getOriginParam(enemy)}
  live.T = live.I
  stale = {
    A = {actor = doomed},
    I = {item = doomedItem},
    C = {actor = doomed, item = doomedItem},
    S = {body = Actor.getBasicAnimation(doomed), condition = Actor.getConditionAnimation(doomed),
         weapon = Actor.getWeaponAnimation(doomed), shield = Actor.getShieldAnimation(doomed),
         look = Item.getBasicAnimation(doomedItem)},
    O = {actor = Actor.getOriginParam(doomed), item = Item.getOriginParam(doomedItem)},
  }
  stale.T = stale.I
  local count = 0
  for _, handles in pairs(stale) do for _ in pairs(handles) do count = count + 1 end end
  return count
end

-- Every value by what it shows; a table or other object by its type alone.
local function show(...)
  local parts = {}
  for i = 1, select("#", ...) do
    local v = select(i, ...)
    local t = type(v)
    parts[i] = (t == "table" or t == "function" or t == "userdata") and t or tostring(v)
  end
  return table.concat(parts, ",")
end

local function at(path)
  local f = _G
  for name in string.gmatch(path, "[^.]+") do f = f[name] end
  return f
end

-- The functions of a row: the one named, or every function of the table and its sub-tables.
local function functionsOf(path)
  local found = {}
  local function visit(prefix, t)
    local names = {}
    for name in pairs(t) do names[#names + 1] = name end
    table.sort(names)
    for _, name in ipairs(names) do
      if type(t[name]) == "function" then found[#found + 1] = prefix .. name
      elseif type(t[name]) == "table" then visit(prefix .. name .. ".", t[name]) end
    end
  end
  local f = at(path)
  if type(f) == "function" then return {path} end
  visit(path .. ".", f)
  return found
end

local function argumentsFor(template, place, handle)
  local args = {}
  for i = 1, #template do
    local letter = string.sub(template, i, i)
    local value
    if i == place then value = handle elseif live[letter] ~= nil then value = live[letter] else value = fillers[letter] end
    if letter == "T" then value = {item = value, key = "defense", value = -1} end
    args[i] = value
  end
  return args
end

-- Each row {path, template}; the functions in `skip` are left out. A call with a stale handle
-- answers nil (or nothing) or as the same call with nil in its place answers, and changes the
-- world not at all or as that call does. The calls made, and every other answer, one a line.
function sweep(rows, skip)
  local failures, calls = {}, 0
  local function fail(text) failures[#failures + 1] = text end
  for _, row in ipairs(rows) do
    local template = row[2]
    for _, name in ipairs(functionsOf(row[1])) do
      for place = 1, skip[name] and 0 or #template do
        local letter = string.sub(template, place, place)
        local names = {}
        for label in pairs(stale[letter] or {}) do names[#names + 1] = label end
        table.sort(names)
        for _, label in ipairs(names) do
          local what = name .. " #" .. place .. " " .. label
          local before = world()
          local withStale = show(pcall(at(name), unpack(argumentsFor(template, place, stale[letter][label]), 1, #template)))
          local afterStale = world()
          local withNil = show(pcall(at(name), unpack(argumentsFor(template, place, nil), 1, #template)))
          local afterNil = world()
          calls = calls + 1
          if string.sub(withStale, 1, 4) ~= "true" then
            fail(what .. " raised " .. withStale)
          elseif withStale ~= withNil and string.gsub(withStale, ",nil", "") ~= "true" then
            fail(what .. " answered " .. withStale .. " where nil gets " .. withNil)
          end
          if afterStale ~= before and afterStale ~= afterNil then
            fail(what .. " changed the world: " .. before .. " -> " .. afterStale)
          end
        end
      end
    end
  end
  return calls, table.concat(failures, "\n")
end
)lua";

// path is looked up in the Lua globals by its dotted parts, as a module table or one function.
// letters is a template read with kSweep's letter key. Its length sets how many arguments each
// call gets, and every position in it is swept.
struct Row {
    const char* path;
    const char* letters;
};

// Every module function that takes an actor, an item, a sprite or a category-value array. A
// table's row covers all its functions with the object first; the rows after it name the
// functions that take one in another place, or a second one.
const std::vector<Row> kRows = {
    {"Actor", "Annnns"},
    {"Actor.talk", "AA"},
    {"Actor.Item.toActor", "AAI"},
    {"Actor.Item.deleteItem", "AI"},
    {"Actor.Item.attachItem", "AIb"},
    {"Actor.Item.detachEquippedItem", "AIb"},
    {"Actor.Item.setEquippedWeaponItem", "AI"},
    {"Actor.Item.setEquippedShieldItem", "AI"},
    {"Actor.Item.setEquippedAmuletItem", "AI"},
    {"Actor.Action.doItem", "AI"},
    {"Actor.Action.doPutItem", "AInn"},
    {"Actor.Action.doThrowItem", "AIbn"},
    {"Actor.Action.doPushItem", "AII"},
    {"Actor.Action.doPopItem", "AII"},
    {"Actor.Action.doUseItem", "AII"},
    {"Actor.Action.doRemoveItem", "AI"},
    {"Actor.Action.doTakeItem", "AI"},
    {"Item", "Innnns"},
    {"Item.pushItemIntoItemList", "II"},
    {"Item.popItemFromItemList", "II"},
    {"MossbellLib", "Snnnnnn"},
    {"DamageCalculate", "Annns"},
    {"DamageCalculate.execute", "A1A"},
    {"DamageCalculate.execute", "A2I"},
    {"DamageCalculate.setItemStatusDamageParam", "AT"},
    {"DamageCalculate.OriginParam", "Onn"},
    {"Dungeon.toCellObjectFromActor", "A"},
    {"Dungeon.toActorFromCellObject", "C"},
    {"Dungeon.getShootableActor", "A"},
    {"Dungeon.getShootableItem", "A"},
    {"Dungeon.removeActor", "A"},
    {"Dungeon.deleteCellObject", "C"},
    {"Dungeon.putItem", "Innb"},
    {"Dungeon.throwItem", "Inn"},
    {"Dungeon.putCellObject", "Cnnb"},
    {"Dungeon.isMovableCellType", "Ann"},
    {"Dungeon.isMovable", "Annb"},
    {"Dungeon.checkActorInSight", "AAb"},
    {"Dungeon.track", "A"},
    {"Dungeon.getRoomFromActor", "A"},
    {"Dungeon.enemyLevelUP", "An"},
    {"Dungeon.setTrapIdentifiable", "Ab"},
    {"Dungeon.setFloorIdentifiable", "Ab"},
    {"Dungeon.toPlayerItem", "I"},
    {"Dungeon.checkCellObjectInActorSight", "AC"},
    {"Dungeon.checkPointInActorSight", "nnA"},
    {"Dungeon.CellObject", "Cb"},
    {"Dungeon.Shop.addItem", "I"},
    {"Dungeon.Shop.removeItem", "I"},
    {"Dungeon.Shop.getItemCellPoint", "I"},
    {"Game.Data.getPlayerItemIndex", "I"},
    {"Game.Data.isPlayerItem", "I"},
    {"Game.Data.removePlayerItem", "I"},
    {"Game.Data.removeStorageItem", "I"},
    {"Game.Data.playerItemToStorage", "I"},
    {"Game.Data.storageItemToPlayer", "I"},
    {"Game.Data.detachEquippedItem", "I"},
    {"Game.Data.setEquippedWeaponItem", "I"},
    {"Game.Data.setEquippedShieldItem", "I"},
    {"Game.Data.setEquippedAmuletItem", "I"},
    {"Map.Renderer.setFocusActor", "A"},
};
// Not given an object at all: each call makes a new one.
const std::vector<const char*> kSkipped = {"MossbellLib.newObject"};

// Builds a small live game: an item factory, the game data with its player, and a one-room floor.
// On it stand the player at (2,2), a live enemy at (4,2) and a herb the player carries. It then
// loads kSweep into a script state with the seven modules attached and exposes the native world
// snapshot to that state.
class StaleHandles : public ActionTest::ActionFixture {
protected:
    // Steps run in dependency order. The scripts are packed before anything loads them, and
    // context_.game gets the factory and game data before the modules are built from it. The floor
    // is placed in context_ before the actors are put on it.
    void SetUp() override {
        ActionFixture::SetUp();
        packScripts({
            {u"Actor/Player/HERO/setup.lua", "function setActor(a) end function setup() end"},
            {u"Actor/Player/HERO/actor.lua", ""},
            {u"Actor/Enemy/TEST/TEST01/setup.lua", kEnemySetup},
            {u"Actor/Enemy/TEST/TEST01/actor.lua", ""},
            {u"Script/Item/ItemSetup.lua", kItemSetup},
            {u"Item/Herb/setup.lua", "function initialize(item) end"},
        });
        items_ = std::make_unique<Fenwarrow::Item::CItemFactory>(context_.game);
        ASSERT_TRUE(items_->initialize());
        context_.game.itemFactory = items_.get();
        data_ = std::make_unique<Fenwarrow::CGameDataManager>(context_.game);
        context_.game.gameData = data_.get();
        player_ = data_->getPlayer();
        ASSERT_NE(player_, nullptr);

        floorServices_ = std::make_unique<DungeonTest::TestDungeonServices>(context_.game);
        floor_ = std::make_unique<Fenwarrow::Dungeon::CDungeon>(*floorServices_);
        auto& map = floor_->getMap();
        // After every cell is made floor, any old room is cleared and a single room is registered,
        // so the floor has exactly one room.
        ASSERT_TRUE(map.create(32, 12, 8));
        for (auto& cell : map.getCells()) {
            cell.cellType = Fenwarrow::Dungeon::kCellFloor;
        }
        map.clearRoom();
        map.setRoomCells(map.addRoom(Fenwarrow::Dungeon::CRoom(0, 0, 11, 7)));
        context_.dungeon = floor_.get();
        // The player is set, queued as a turn participant and placed. world reads the participant
        // count and the player's cell, so both are part of every snapshot.
        floor_->setPlayer(player_);
        floor_->addTurnParticipant(player_);
        ASSERT_TRUE(floor_->putCellObject(player_.get(), {2, 2}, false));
        // The live enemy is the owner of the live S and O handles that take builds from
        // Actor.getBasicAnimation and Actor.getOriginParam.
        enemy_ = enemyAt({4, 2});
        herb_ = items_->createItem(kHerbId);
        ASSERT_NE(herb_, nullptr);
        // The player carries the herb, so world shows the herb as held and counts it in the
        // player's item list.
        player_->addItem(herb_);

        const auto bytes = ScriptTest::textBytes(kSweep);
        // Loading the chunk only compiles it. The globals live, stale, take and sweep exist only
        // after runMain below.
        ASSERT_TRUE(host_.setupState(bytes.data(), static_cast<uint32_t>(bytes.size()), 0x100000));
        using namespace Fenwarrow::ScriptCommand;
        // The lambda reads floor_ each time it is called. It hands the modules whatever floor the
        // fixture holds at that moment, which is null once TearDown resets it.
        const auto floor = [this] { return floor_.get(); };
        for (const auto& module : std::vector<std::shared_ptr<Fenwarrow::IScriptCommand>>{
                 std::make_shared<CActorCommand>(context_.game, &context_),
                 std::make_shared<CItemCommand>(context_.game, floor),
                 std::make_shared<CMossbellLibCommand>(nullptr, context_.game.reader),
                 std::make_shared<CDamageCalculateCommand>(context_.game, floor),
                 std::make_shared<CDungeonCommand>(floor),
                 std::make_shared<CMapCommand>(CMapCommand::Services{floor, &context_.game.reader, nullptr}),
                 std::make_shared<CGameCommand>(context_.game),
             }) {
            ASSERT_TRUE(host_.attachCommand(module));
        }
        // runMain must succeed before world is added, because the chunk's definitions and this
        // global share the state's global table.
        ASSERT_TRUE(host_.runMain());
        lua_State* L = host_.getLuaState();
        // The fixture's address rides along as an upvalue so the static C function can reach its
        // members. The closure is only valid while the fixture lives, which TearDown ensures by
        // closing host_ before it resets any member.
        lua_pushlightuserdata(L, this);
        lua_pushcclosure(L, &StaleHandles::world, 1);
        lua_setglobal(L, "world");
    }
    // The order matters. The action manager is cleared and the script state closed first, so
    // neither can touch the objects freed after. The floor goes before floorServices_ because
    // CDungeon was built from a reference to those services.
    void TearDown() override {
        manager_->clear();
        host_.close();
        context_.dungeon = nullptr;
        herb_.reset();
        enemy_.reset();
        player_.reset();
        floor_.reset();
        floorServices_.reset();
        data_.reset();
        ActionFixture::TearDown();
    }

    // Uses EXPECT rather than ASSERT because gtest's fatal asserts can only be used in functions
    // returning void. A failed setup or placement is still recorded, and the enemy is returned
    // either way.
    std::shared_ptr<CEnemy> enemyAt(MapPoint point) {
        auto enemy = std::make_shared<CEnemy>(context_.game);
        EXPECT_TRUE(enemy->setup(u"Actor/Enemy/TEST/TEST01/"));
        floor_->addTurnParticipant(enemy);
        EXPECT_TRUE(floor_->putCellObject(enemy.get(), point, false));
        return enemy;
    }

    // Returns the results in the reverse of the order callFunction filled them.
    std::vector<CScriptValue> call(const std::string& name, int count, const std::vector<CScriptValue>& args = {}) {
        std::vector<CScriptValue> results;
        host_.callFunction(results, name, count, args);
        return {results.rbegin(), results.rend()};
    }

    // What a stale handle could change, read natively: the live actors, the live item, the
    // enemy's sprite and category values, the floor, the queue, the player's equipment and the
    // view's focus.
    static int world(lua_State* L) {
        const auto* self = static_cast<const StaleHandles*>(lua_touserdata(L, lua_upvalueindex(1)));
        std::ostringstream out;
        for (const CActor* actor :
             {static_cast<const CActor*>(self->player_.get()), static_cast<const CActor*>(self->enemy_.get())}) {
            const auto& status = actor->getStatus();
            const auto* cell = actor->getCell();
            out << status.getLife() << '/' << status.getLevel() << '/' << status.getHungerPoint() << '/'
                << status.getCategoryBits() << '/' << status.getCategoryValues()[0] << '/' << actor->getActorID() << '/'
                << actor->getItemList().size() << '/' << actor->isVisible() << '/'
                << (cell != nullptr ? cell->x * 100 + cell->y : -1) << ' ';
        }
        // The herb's defense is in the snapshot, so a stale item-status table that sets defense to
        // -1 on the live herb would show up here.
        const auto& herb = *self->herb_;
        out << herb.getStatus().getDefense() << '/' << herb.getStatus().getAttack() << '/' << herb.isVisible() << '/'
            << (herb.getHolder() != nullptr) << '/' << (herb.getCell() != nullptr) << ' ';
        // The sprite is the live enemy's, so a stale sprite handle that reached a live sprite
        // would change these counts or its state.
        auto& sprite = *self->enemy_->getAnimation();
        out << sprite.getAnimationDataList().size() << '/' << sprite.getChipList().size() << '/'
            << sprite.getTextureCount() << '/' << sprite.getFPS() << '/' << sprite.getState() << ' ';
        // The focus test is a yes/no for the player being the renderer's focus actor.
        // Map.Renderer.setFocusActor is the row that could change it.
        out << self->floor_->getItems().size() << '/' << self->floor_->getTurnController().getParticipantCount() << '/'
            << self->manager_->isBusy() << '/' << self->player_->getEquippedWeaponIndex() << '/'
            << (self->floor_->getMapRenderer().getFocusActor() == self->player_.get());
        lua_pushstring(L, out.str().c_str());
        return 1;
    }

    std::unique_ptr<Fenwarrow::Item::CItemFactory> items_;
    std::unique_ptr<Fenwarrow::CGameDataManager> data_;
    std::unique_ptr<DungeonTest::TestDungeonServices> floorServices_;
    std::unique_ptr<Fenwarrow::Dungeon::CDungeon> floor_;
    std::shared_ptr<CActor> player_;
    std::shared_ptr<CEnemy> enemy_;
    std::shared_ptr<Fenwarrow::Item::CItem> herb_;
    // Built from the base fixture's context_, which exists before any member of this class is
    // initialized. host_ is the last member here, so it is destroyed first, although TearDown has
    // already closed it.
    Fenwarrow::CScriptController host_{context_.game};
};

TEST_F(StaleHandles, EveryFunctionTakesAHandleWhoseOwnerIsGoneAsNoObject) {
    // An enemy and an item in play, known to the script as its own scripts know them.
    std::shared_ptr<CEnemy> doomed = enemyAt({6, 2});
    auto doomedItem = items_->createItem(kHerbId);
    ASSERT_NE(doomedItem, nullptr);
    player_->addItem(doomedItem);
    lua_State* L = host_.getLuaState();
    // Lending the actor and the item to the state first makes the handles take receives the same
    // kind that scripts hold for objects in play.
    Fenwarrow::ScriptArguments::lendObject(L, static_cast<CActor*>(doomed.get()));
    Fenwarrow::ScriptArguments::lendObject(L, doomedItem.get());
    // Actor pointers go through CActor* before void*. The modules read an actor handle as a
    // CActor, and the cast gives the base-class address even if it is not at the start of a
    // CEnemy.
    const auto taken = call("take", 1,
                            {CScriptValue(static_cast<void*>(player_.get())),
                             CScriptValue(static_cast<void*>(static_cast<CActor*>(enemy_.get()))),
                             CScriptValue(static_cast<void*>(herb_.get())),
                             CScriptValue(static_cast<void*>(static_cast<CActor*>(doomed.get()))),
                             CScriptValue(static_cast<void*>(doomedItem.get()))});
    ASSERT_EQ(taken.size(), 1u);
    // Counts the labels across stale: A 1, I 1, C 2, S 5, O 2 and T 1 (T is I's table again),
    // which is 12. pairs skips nil values, so any getter that returned nil for a live object
    // brings the total below 12.
    ASSERT_EQ(taken[0].asNumber(), 12.0) << "every handle was given out";

    // Gone: the enemy off the floor and freed, the item dropped by its carrier and freed.
    const std::weak_ptr<CEnemy> actorGone = doomed;
    const std::weak_ptr<Fenwarrow::Item::CItem> itemGone = doomedItem;
    floor_->removeActor(doomed.get());
    // update runs between removeActor and the reset of the test's own reference, so the floor lets
    // go of the enemy before the last owner disappears.
    floor_->update();
    doomed.reset();
    player_->removeItem(doomedItem.get());
    doomedItem.reset();
    ASSERT_TRUE(actorGone.expired());
    ASSERT_TRUE(itemGone.expired());

    // Builds rows as a 1-based array of {path, letters} pairs. Each inner table is filled at stack
    // index -2 relative to its value, then stored into the outer table under i+1.
    lua_newtable(L);
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        lua_newtable(L);
        lua_pushstring(L, kRows[i].path);
        lua_rawseti(L, -2, 1);
        lua_pushstring(L, kRows[i].letters);
        lua_rawseti(L, -2, 2);
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    lua_setglobal(L, "rows");
    // skipped is a set of names mapped to true. sweep turns a true entry into zero places, so such
    // a function is never called or counted.
    lua_newtable(L);
    for (const char* name : kSkipped) {
        lua_pushboolean(L, 1);
        lua_setfield(L, -2, name);
    }
    lua_setglobal(L, "skipped");
    // luaL_dostring returns nonzero on a load or runtime error and leaves the message on the
    // stack. That message is streamed into the failure.
    ASSERT_EQ(luaL_dostring(L, "calls, failures = sweep(rows, skipped)"), 0) << lua_tostring(L, -1);
    lua_getglobal(L, "calls");
    const auto calls = lua_tointeger(L, -1);
    lua_getglobal(L, "failures");
    // failures comes back as an empty string when every call passed. The null check keeps a
    // missing global from reaching the std::string constructor.
    const std::string failures = lua_tostring(L, -1) != nullptr ? lua_tostring(L, -1) : "";
    lua_pop(L, 2);
    EXPECT_EQ(failures, "");
    // Every module function that takes one of the objects, with each stale handle of its kind.
    EXPECT_GT(calls, 400);
    // No action may be left running by any stale call.
    EXPECT_FALSE(manager_->isBusy());
}

}  // namespace
