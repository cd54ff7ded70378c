/*
 * Drives the Lua Item module through a real script controller and checks what it does to C++
 * items, holders, the player and a floor. SetUp writes the hero's player scripts into a test
 * archive, builds the game data, loads kScript, attaches a CItemCommand whose floor getter reads
 * floor_, and runs the main chunk so the Lua functions exist. Each test builds items with make,
 * gives them to holders as needed, calls a script function through call and compares the returned
 * values as strings. floor_ stays null unless openFloor runs, so only the removal test gives the
 * command a floor.
 */
#include "game/scriptcommand/CItemCommand.h"

#include <gtest/gtest.h>

#include "game/actor/CPlayer.h"
#include "game/dungeon/CDungeon.h"
#include "game/item/CItem.h"
#include "game/item/CItemFactory.h"
#include "game/services/CScriptController.h"
#include "tests/game/dungeon/DungeonTestServices.h"
#include "tests/game/scriptcommand/ScriptCallSupport.h"
#include "tests/game/shell/GameTestContext.h"

namespace {

using Fenwarrow::CGameDataManager;
using Fenwarrow::Actor::CActor;
using Fenwarrow::Dungeon::CDungeon;
using Fenwarrow::Item::CItem;
using Fenwarrow::ScriptCommand::CItemCommand;
using ScriptCall::Values;

// SetUp writes these into the test archive under the hero's paths before building the game data,
// then asserts that a player exists.
constexpr const char* kPlayerSetup = "function setActor(a) end function setup() end";

// Each function pairs setters with reads so one call returns a whole row of results; setters run
// in order, so later reads see earlier writes.
constexpr const char* kScript = R"lua(
function status(item)
  local S = Item.Status
  S.setUseCount(item, 15);     local a = S.getUseCount(item)
  S.setUseCount(item, -1);     local b = S.getUseCount(item)
  S.setBaseAttack(item, -150); local c = S.getBaseAttack(item)
  S.setBaseAttack(item, 5); S.setAttack(item, 200); local d = S.getAttack(item)
  S.setBaseDefense(item, 120); S.setDefense(item, -300); local e, f = S.getBaseDefense(item), S.getDefense(item)
  S.setSlotCount(item, -1);    local g = S.getSlotCount(item)
  S.setSlotCount(item, 2)
  local h = S.addAbility(item, 12)
  local i = S.addAbility(item, 12)
  S.setSlotAbility(item, 1, 7)
  S.setSlotAbility(item, 5, 9)
  local j = S.addAbility(item, 3)
  return a, b, c, d, e, f, g, h, i, S.getSlotAbility(item, 1), S.getSlotAbility(item, 5), j,
         S.checkAbility(item, 7), S.getMaxSlotCount(), S.getMaxSlotCount(item, 1, 2)
end

function flags(item)
  local S = Item.Status
  S.setPrice(item, 100) S.setUnitPrice(item, 10) S.setCurse(item, true) S.setBlessed(item, 1)
  S.setFrozen(item, 0) S.setItemHolder(item, true) S.setUseIfTaken(item, false)
  S.setAnotherOption(item, 2) S.setPoppable(item, true)
  return S.getPrice(item), S.getUnitPrice(item), S.getCurse(item), S.getBlessed(item), S.getFrozen(item),
         S.isItemHolder(item), S.getUseIfTaken(item), S.getAnotherOption(item), S.getPoppable(item)
end

function identity(item)
  Item.setName(item, "おにぎり")
  Item.setItemType(item, 8)
  Item.setItemActionScriptFileName(item, "Script/Item/Action/Eat.lua")
  Item.setItemAttachScriptFileName(item, "Script/Item/Action/Attach.lua")
  Item.setChangeFloorScriptFileName(item, "Script/Item/Action/Rot.lua")
  Item.setVisible(item, false)
  return Item.getName(item), Item.getItemType(item), Item.getItemID(item), Item.getItemAttachScriptFileName(item),
         Item.getChangeFloorScriptFileName(item), Item.getVisible(item), Item.getParent(item), #Item.getItemList(item),
         select("#", Item.getCellPoint(item)), Item.getBasicAnimation(item) ~= nil, Item.getOriginParam(item) ~= nil
end

function identification(item)
  Item.Status.setUnidentified(item, true)
  local own, kind = Item.Status.getUnidentified(item), Item.getUnidentified(item)
  Item.setTemporaryName(item, "くさい草")
  local shown = Item.getDisplayName(item, false)
  Item.identify(item)
  return own, kind, shown, Item.getUnidentified(item), Item.Status.getUnidentified(item), Item.getTemporaryName(item),
         Item.getDisplayName(item, true)
end

function push(holder, item) Item.pushItemIntoItemList(holder, item) end
function pop(holder, item) Item.popItemFromItemList(holder, item) end
function holding(holder, item)
  local list = Item.getItemList(holder)
  return #list, list[1] == item, Item.getParent(item) == holder, Item.getTotalPrice(holder)
end
function remove(item) Item.removeItem(item) end
function ids() local list = Item.Factory.getItemIDList() return #list, list[1], list[2], list[3] end
function name(item) Item.setName(item, "x") return Item.getName(item), Item.getItemID(item), Item.Status.getPrice(item) end
)lua";

// Actor that reports the enemy actor type, used in the removal test as a non-player holder of an
// item.
struct Enemy : CActor {
    using CActor::CActor;
    int32_t getActorType() const override { return kEnemy; }
};

class ItemModule : public ::testing::Test {
protected:
    void SetUp() override {
        // Order of setup: archive, modules, game data (published through context_.gameData), then
        // the script state, the item command and the main chunk.
        ScriptTest::openArchive(folder_, context_.reader,
                                {{u"Actor/Player/HERO/setup.lua.lcd", ScriptTest::textBytes(kPlayerSetup), false},
                                 {u"Actor/Player/HERO/actor.lua.lcd", ScriptTest::textBytes(""), false}});
        context_.provideAllModules();
        data_ = std::make_unique<CGameDataManager>(context_);
        context_.gameData = data_.get();
        ASSERT_NE(data_->getPlayer(), nullptr);
        const auto bytes = ScriptTest::textBytes(kScript);
        ASSERT_TRUE(host_.setupState(bytes.data(), static_cast<uint32_t>(bytes.size()), 0x40000));
        // The lambda reads floor_ each time it is called, so openFloor can install a floor after
        // the command is attached; until then it yields null.
        ASSERT_TRUE(host_.attachCommand(std::make_shared<CItemCommand>(context_, [this] { return floor_.get(); })));
        // Running the main chunk defines the global functions that call looks up by name.
        ASSERT_TRUE(host_.runMain());
    }

    // Each result comes back rendered as text, nil included, which is why the expectations are
    // lists of strings.
    Values call(const char* name, const std::vector<ScriptCall::Argument>& arguments) {
        return ScriptCall::call(host_.getLuaState(), name, arguments);
    }
    // make only constructs the item and sets its type; nothing holds it until a test adds it to
    // the player, a floor or another item.
    std::shared_ptr<CItem> make(uint32_t id, int32_t type = CItem::kOther) {
        auto item = std::make_shared<CItem>(context_, id);
        item->setItemType(type);
        return item;
    }
    // Builds a 4 x 4 map of floor cells and makes the player both the floor's player and a turn
    // participant.
    void openFloor() {
        floor_ = std::make_unique<CDungeon>(services_);
        ASSERT_TRUE(floor_->getMap().create(32, 4, 4));
        for (int32_t y = 0; y < 4; ++y) {
            for (int32_t x = 0; x < 4; ++x) {
                floor_->getMap().getCell({x, y})->cellType = Fenwarrow::Dungeon::kCellFloor;
            }
        }
        floor_->setPlayer(data_->getPlayer());
        floor_->addTurnParticipant(data_->getPlayer());
    }

    // Members are built in declaration order, so context_ exists before data_, services_ and
    // host_, which receive it; floor_ starts empty.
    TempFolder folder_;
    GameTest::TestGameContext context_;
    std::unique_ptr<CGameDataManager> data_;
    DungeonTest::TestDungeonServices services_{context_};
    std::unique_ptr<CDungeon> floor_;
    Fenwarrow::CScriptController host_{context_};
};

TEST_F(ItemModule, StatusSettersKeepTheirRanges) {
    auto item = make(1);
    // Trace: use count 15 reads 10 and a later -1 leaves 10; base attack -150 reads -99; base 5
    // with attack 200 reads 104; base defense 120 reads 99 and defense -300 reads 0; slot count -1
    // reads 64. With two slots, ability 12 is added once and the duplicate returns false, slot 1
    // takes 7, slot 5 reads 0, and ability 3 is refused once slot 0 holds 12 and slot 1 holds 7.
    EXPECT_EQ(call("status", {item.get()}), (Values{"10", "10", "-99", "104", "99", "0", "64", "true", "false", "7",
                                                    "0", "false", "true", "64", "64"}));
    auto fresh = make(2);
    EXPECT_EQ(call("flags", {fresh.get()}), (Values{"100", "10", "true", "true", "true", "true", "false", "2", "true"}))
        << "a flag is Lua's truth: the numbers 1 and 0 both set it";
    // The item's own getPrice is not the status price of 100 the script read back; here it is (100
    // + 1000) / 2 = 550.
    EXPECT_EQ(fresh->getPrice(), (100 + 1000) / 2);
}

TEST_F(ItemModule, IdentityScriptsAndLook) {
    auto item = make(42);
    // getItemID returns the id given to make; the item has no parent and an empty list, and
    // getCellPoint returns no values at all, so select counts 0.
    EXPECT_EQ(call("identity", {item.get()}),
              (Values{"おにぎり", "8", "42", "Script/Item/Action/Attach.lua", "Script/Item/Action/Rot.lua", "false",
                      "nil", "0", "0", "true", "true"}));
    // The action script name has no getter in the script, so it is checked on the C++ item.
    EXPECT_EQ(item->getActionScriptFileName(), u"Script/Item/Action/Eat.lua");
}

TEST_F(ItemModule, KindIdentificationIsApartFromTheItemsOwnFlag) {
    // A record for kind 42 with its flag set; the item's own status flag is a separate setting.
    data_->getUnidentifiedItems().insertOrAssign(42, {42, true, u"黄色い草", u""});
    auto item = make(42, CItem::kDrug);
    item->setName(u"薬草");
    // Trace: both flags read true and the hidden name shows the temporary name; identify clears
    // the kind's flag but leaves the item's own flag true, and the revealed name is the drug icon
    // tag followed by the real name.
    EXPECT_EQ(call("identification", {item.get()}),
              (Values{"true", "true", "くさい草", "false", "true", "くさい草", "<#Drug:ICON>薬草"}));
    // A kind without a record has no temporary name.
    auto plain = make(43);
    // Kind 43 has no record, so the kind flag reads false and the hidden name is empty; with no
    // name set, the revealed name is only the icon tag.
    EXPECT_EQ(call("identification", {plain.get()}),
              (Values{"true", "false", "", "false", "true", "nil", "<#Other:ICON>"}));
}

TEST_F(ItemModule, HoldersTakeItemsFromThePlayerAndGiveThemBack) {
    auto pot = make(400, CItem::kHollow);
    pot->getStatus().setPrice(50);
    auto herb = make(10, CItem::kDrug);
    herb->getStatus().setPrice(30);
    auto player = data_->getPlayer();
    player->addItem(pot);
    player->addItem(herb);

    call("push", {pot.get(), herb.get()});
    // The pot holds one item whose parent is the pot, and the total price is 50 + 30 = 80.
    EXPECT_EQ(call("holding", {pot.get(), herb.get()}), (Values{"1", "true", "true", "80"}));
    EXPECT_EQ(player->findItem(herb.get()), -1);
    // Into itself or into an item it holds would make a loop of holders.
    call("push", {herb.get(), pot.get()});
    call("push", {pot.get(), pot.get()});
    // Both pushes are refused: the pot gains no holder and stays in player slot 0.
    EXPECT_EQ(pot->getHolder(), nullptr);
    EXPECT_EQ(player->findItem(pot.get()), 0);

    // A nil holder takes the herb out of the pot and back to the player, so the total drops to the
    // pot's own 50.
    call("pop", {nullptr, herb.get()});
    EXPECT_EQ(call("holding", {pot.get(), herb.get()}), (Values{"0", "false", "false", "50"}));
    EXPECT_GE(player->findItem(herb.get()), 0);
}

TEST_F(ItemModule, PushingAnEquippedItemUnequipsItFirst) {
    auto pot = make(400, CItem::kHollow);
    auto sword = make(200, CItem::kWeapon);
    auto player = data_->getPlayer();
    player->addItem(pot);
    player->addItem(sword);
    ASSERT_GE(data_->setEquippedWeaponItem(sword.get()), 0);
    // The sword is equipped before the push; afterwards no weapon is equipped and the pot holds
    // the sword.
    call("push", {pot.get(), sword.get()});
    EXPECT_EQ(data_->getEquippedWeaponItem(), nullptr);
    EXPECT_EQ(sword->getHolder(), pot.get());
}

TEST_F(ItemModule, RemovingAnItemTakesItFromWhoeverHasIt) {
    // Four holders: an enemy on the floor, the floor with an item put on cell (1,1), a pot outside
    // any inventory, and the player with an equipped sword behind a shield.
    openFloor();
    auto player = data_->getPlayer();
    auto enemy = std::make_shared<Enemy>(context_);
    floor_->addTurnParticipant(enemy);
    auto stolen = make(10);
    enemy->addItem(stolen);
    auto lying = make(10);
    floor_->addFloorItem(lying);
    ASSERT_TRUE(floor_->putCellObject(lying.get(), {1, 1}, false));
    auto pot = make(400, CItem::kHollow);
    auto inside = make(10);
    pot->pushItemIntoItemList(inside);
    auto shield = make(300, CItem::kShield);
    auto sword = make(200, CItem::kWeapon);
    player->addItem(shield);
    player->addItem(sword);
    ASSERT_GE(data_->setEquippedWeaponItem(sword.get()), 0);

    // Only the item is passed; removeItem finds its owner itself.
    call("remove", {stolen.get()});
    EXPECT_EQ(enemy->findItem(stolen.get()), -1);
    EXPECT_EQ(floor_->getItems().size(), 1u);  // not from the floor
    call("remove", {lying.get()});
    EXPECT_TRUE(floor_->getItems().empty());
    // Leaving the floor also detaches the item from its cell.
    EXPECT_EQ(lying->getCell(), nullptr);
    call("remove", {inside.get()});
    EXPECT_EQ(pot->getItemList().size(), 0u);
    // The player's equipment stays right when an item before it leaves.
    call("remove", {shield.get()});
    EXPECT_EQ(player->findItem(shield.get()), -1);
    EXPECT_EQ(data_->getEquippedWeaponItem(), sword);
}

TEST_F(ItemModule, ObjectsThatAreNoLiveItemReadAsNone) {
    auto item = make(5);
    // stale still points at the freed item; with a pointer to an int and null it covers a freed
    // item, a foreign object and no object, and name returns three nils for each.
    void* stale = item.get();
    item.reset();
    int notAnItem = 0;
    for (void* object : {stale, static_cast<void*>(&notAnItem), static_cast<void*>(nullptr)}) {
        EXPECT_EQ(call("name", {object}), (Values{"nil", "nil", "nil"}));
    }
}

TEST_F(ItemModule, FactoryListsEveryRegisteredKindInOrder) {
    // With no factory in the context the list is empty and its first three entries are nil.
    EXPECT_EQ(call("ids", {}), (Values{"0", "nil", "nil", "nil"}));
    Fenwarrow::Item::CItemFactory factory(context_);
    for (uint32_t id : {30u, 2u, 17u}) {
        factory.addItemInfo(id, u"Item/Other/X/");
    }
    // context_ keeps a pointer to this local factory, which lasts only until the test ends.
    context_.itemFactory = &factory;
    // Ids registered as 30, 2, 17 come back ascending.
    EXPECT_EQ(call("ids", {}), (Values{"3", "2", "17", "30"}));
}

}  // namespace
