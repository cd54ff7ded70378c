// The item actions: which of the item's (or container's) scripts each runs, what its
// Game.Action.initialize receives, and what each does around the script's start and end.
#include <gtest/gtest.h>

#include "game/action/CItemAction.h"
#include "game/action/CPopItemAction.h"
#include "game/action/CPushItemAction.h"
#include "game/action/CPutItemAction.h"
#include "game/action/CThrowItemAction.h"
#include "game/action/CUseItemAction.h"
#include "game/dungeon/CRoom.h"
#include "game/dungeon/CShopInfo.h"
#include "game/scriptcommand/CItemCommand.h"
#include "game/services/ScriptArguments.h"
#include "tests/game/action/FloorFixture.h"

namespace {

using namespace Fenwarrow::Action;
using Fenwarrow::Dungeon::MapPoint;
using Fenwarrow::Item::CItem;

// Keeps what initialize received, counts starts and ends, and runs one frame.
const char* const kRecorder = R"(
Game.Action = {}
starts = 0
ends = 0
function Game.Action.initialize(a, b, c, d) arg1 = a arg2 = b arg3 = c arg4 = d end
function Game.Action.startAction() starts = starts + 1 end
function Game.Action.updateAction(dt) return false end
function Game.Action.endAction() ends = ends + 1 end
)";
// Used up in its start, as coins, food and drugs are: the item leaves its floor at once.
const char* const kUsedUp = R"(
Game.Action = {}
function Game.Action.initialize(actor, item) used = item end
function Game.Action.startAction() Item.removeItem(used) end
function Game.Action.updateAction(dt) return false end
function Game.Action.endAction() end
)";
// Does nothing, which is enough for the player's setup to succeed in the push test.
const char* const kPlayerSetup = "function setActor(a) end function setup() end";
// Counts doPutItem calls in puts, which the push test reads back to see whether the item was put
// back down.
const char* const kPlayerActor = R"(
Actor.Command = {}
puts = 0
function Actor.initialize(a) end
function Actor.Command.doPutItem(n, item) puts = puts + 1 end
)";

class ItemActions : public ActionTest::FloorFixture {
protected:
    // Every action kind except UsedUp gets the recording script under its own name. Item 100
    // carries use, put and throw scripts. Holder 200, the container, carries use, pop and push
    // scripts.
    void SetUp() override {
        FloorFixture::SetUp();
        std::vector<std::pair<std::u16string, std::string>> scripts = {
            {u"Actor/Player/TEST/setup.lua", kPlayerSetup},
            {u"Actor/Player/TEST/actor.lua", kPlayerActor},
            {u"Script/Item/Action/UsedUp.lua", kUsedUp},
        };
        for (const char16_t* name : {u"Use", u"Put", u"Throw", u"Pop", u"Push", u"Special"}) {
            scripts.push_back({std::u16string(u"Script/Item/Action/") + name + u".lua", kRecorder});
        }
        packScripts(scripts);
        item_ = std::make_shared<CItem>(context_.game, 100);
        item_->setActionScriptFileName(u"Script/Item/Action/Use.lua");
        item_->setPutScriptFileName(u"Script/Item/Action/Put.lua");
        item_->setThrowScriptFileName(u"Script/Item/Action/Throw.lua");
        holder_ = std::make_shared<CItem>(context_.game, 200);
        holder_->setActionScriptFileName(u"Script/Item/Action/Use.lua");
        holder_->setPopScriptFileName(u"Script/Item/Action/Pop.lua");
        holder_->setPushScriptFileName(u"Script/Item/Action/Push.lua");
    }
    // Gives the global as text, so a count of one reads as "1".
    static std::string number(const CScriptingAction& action, const char* name) { return global(action, name); }

    std::shared_ptr<CItem> item_;
    std::shared_ptr<CItem> holder_;
};

// Pointers lists the expected arguments that are objects. A null arg3 means the third argument is
// the inner item, checked as a pointer; otherwise arg3 and arg4 are the text the script saw.
TEST_F(ItemActions, EachRunsItsItemsScriptWithItsObjects) {
    Fenwarrow::Actor::CPlayer* actor = player_.get();
    struct Case {
        std::shared_ptr<CScriptingAction> action;
        const char16_t* script;
        std::vector<const void*> pointers;  // arg1.. as pointers (null: not a pointer)
        const char* arg3;
        const char* arg4;
    };
    Case cases[] = {
        {std::make_shared<CItemAction>(context_, actor, item_.get()),
         u"Script/Item/Action/Use.lua",
         {actor, item_.get()},
         "nil",
         "nil"},
        {std::make_shared<CPutItemAction>(context_, actor, item_.get(), u"", 4, -2),
         u"Script/Item/Action/Put.lua",
         {actor, item_.get()},
         "4",
         "-2"},
        {std::make_shared<CPutItemAction>(context_, actor, item_.get(), u"Script/Item/Action/Special.lua", 0, 0),
         u"Script/Item/Action/Special.lua",
         {actor, item_.get()},
         "0",
         "0"},
        {std::make_shared<CThrowItemAction>(context_, actor, item_.get()),
         u"Script/Item/Action/Throw.lua",
         {actor, item_.get()},
         "true",
         "-1"},
        {std::make_shared<CPopItemAction>(context_, actor, holder_.get(), item_.get()),
         u"Script/Item/Action/Pop.lua",
         {actor, holder_.get(), item_.get()},
         nullptr,
         "nil"},
        {std::make_shared<CPushItemAction>(context_, actor, holder_.get(), item_.get()),
         u"Script/Item/Action/Push.lua",
         {actor, holder_.get(), item_.get()},
         nullptr,
         "nil"},
        {std::make_shared<CUseItemAction>(context_, actor, holder_.get(), item_.get()),
         u"Script/Item/Action/Use.lua",
         {actor, holder_.get(), item_.get()},
         nullptr,
         "nil"},
    };
    for (Case& c : cases) {
        const std::string what = Orvex::System::narrow(c.script);
        EXPECT_EQ(c.action->getScriptFileName(), c.script) << what;
        EXPECT_TRUE(c.action->isExclusive());
        EXPECT_TRUE(c.action->needsPreparation());
        c.action->prepare();
        ASSERT_NE(c.action->getScript(), nullptr) << what;
        EXPECT_EQ(globalPointer(*c.action, "arg1"), c.pointers[0]) << what;
        EXPECT_EQ(globalPointer(*c.action, "arg2"), c.pointers[1]) << what;
        if (c.arg3 != nullptr) {
            EXPECT_EQ(global(*c.action, "arg3"), c.arg3) << what;
        } else {
            EXPECT_EQ(globalPointer(*c.action, "arg3"), c.pointers[2]) << what;
        }
        EXPECT_EQ(global(*c.action, "arg4"), c.arg4) << what;
        // In every case the moved item, not the container, is lent to the action's Lua state.
        EXPECT_TRUE(Fenwarrow::ScriptArguments::isLentObject(c.action->getScript()->getLuaState(), item_.get()))
            << what;
    }
}

TEST_F(ItemActions, ContainerActionsNameTheirMenuEntryAndCommand) {
    const CPopItemAction pop(context_, player_.get(), holder_.get(), item_.get());
    const CPushItemAction push(context_, player_.get(), holder_.get(), item_.get());
    const CUseItemAction use(context_, player_.get(), holder_.get(), item_.get());
    EXPECT_EQ(pop.getMenuLabel(), u"取り出す");
    EXPECT_EQ(pop.getActorCommand(), "doPopItem");
    EXPECT_EQ(push.getMenuLabel(), u"入れる");
    EXPECT_EQ(push.getActorCommand(), "doPushItem");
    EXPECT_EQ(use.getMenuLabel(), u"使う");
    EXPECT_EQ(use.getActorCommand(), "doItem");
}

// The item is hidden before each run, and the use and throw actions both show it. Each script
// starts and ends once.
TEST_F(ItemActions, UsedAndThrownItemsShowWhenTheirScriptStarts) {
    for (bool thrown : {false, true}) {
        item_->setVisible(false);
        std::shared_ptr<CScriptingAction> action;
        if (thrown) {
            action = std::make_shared<CThrowItemAction>(context_, player_.get(), item_.get());
        } else {
            action = std::make_shared<CItemAction>(context_, player_.get(), item_.get());
        }
        manager_->pushAction(action);
        ASSERT_TRUE(runUntilIdle());
        EXPECT_TRUE(item_->isVisible()) << thrown;
        EXPECT_EQ(number(*action, "starts"), "1");
        EXPECT_EQ(number(*action, "ends"), "1");
    }
}

// The floor held the item's last reference, and the script drops it before the action shows the
// item: the action keeps the item until it is itself dropped.
TEST_F(ItemActions, AnItemItsOwnScriptRemovesLivesUntilItsActionIsDropped) {
    for (bool thrown : {false, true}) {
        // The floor holds the item, and dropping the test's reference leaves the floor's reference
        // as the only one outside the action.
        auto used = std::make_shared<CItem>(context_.game, 300);
        floor_->addFloorItem(used);
        ASSERT_TRUE(floor_->putCellObject(used.get(), {6, 6}, false));
        used->setVisible(false);
        std::shared_ptr<CScriptingAction> action;
        if (thrown) {
            used->setThrowScriptFileName(u"Script/Item/Action/UsedUp.lua");
            action = std::make_shared<CThrowItemAction>(context_, player_.get(), used.get());
        } else {
            used->setActionScriptFileName(u"Script/Item/Action/UsedUp.lua");
            action = std::make_shared<CItemAction>(context_, player_.get(), used.get());
        }
        const std::weak_ptr<CItem> watched = used;
        used.reset();
        // The item module is remade against this floor, so the script's Item.removeItem takes the
        // item off it.
        context_.game.factories[Fenwarrow::ScriptModule::kItem] = [this] {
            return std::make_shared<Fenwarrow::ScriptCommand::CItemCommand>(context_.game,
                                                                            [this] { return floor_.get(); });
        };
        manager_->pushAction(action);
        ASSERT_TRUE(runUntilIdle());
        // The item has left the floor yet is still alive and shown, because the action holds it.
        ASSERT_FALSE(watched.expired()) << thrown;
        EXPECT_TRUE(watched.lock()->isVisible()) << thrown;
        EXPECT_TRUE(floor_->getItems().empty()) << thrown;
        // Dropping the action frees the item.
        action.reset();
        EXPECT_TRUE(watched.expired()) << thrown;
    }
}

TEST_F(ItemActions, ShopGoodsPutDownRecordTheirCell) {
    floor_->addFloorItem(item_);
    ASSERT_TRUE(floor_->putCellObject(item_.get(), {7, 3}, false));
    // An entry ID marks the item as shop goods; putting it down records the cell it lies on.
    item_->setShopEntryID(5);
    auto put = std::make_shared<CPutItemAction>(context_, player_.get(), item_.get(), u"", 0, 0);
    manager_->pushAction(put);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(item_->getShopCell(), (MapPoint{7, 3}));
}

// Goods put down elsewhere in the shop take their entry along (every entry of their ID);
// other entries, and items that are no shop goods, move nothing.
TEST_F(ItemActions, ShopGoodsPutDownInTheShopMoveTheirEntry) {
    Fenwarrow::Dungeon::CMap& map = floor_->getMap();
    // Room 0 gets a shop, and assigning room cells makes it the floor's current shop.
    map.getRoom(0)->shop = std::make_shared<Fenwarrow::Dungeon::CShopInfo>(*floor_);
    map.assignRoomCells();
    Fenwarrow::Dungeon::CShopInfo* shop = floor_->getCurrentShopInfo();
    floor_->addFloorItem(item_);
    ASSERT_TRUE(floor_->putCellObject(item_.get(), {7, 3}, false));
    shop->addItem(item_.get());
    // Other is shop goods at (8,3); plain lies at (9,3) and is not.
    auto other = addItem({8, 3});
    shop->addItem(other.get());
    auto plain = addItem({9, 3});
    const auto cells = [shop] {
        std::vector<MapPoint> out;
        for (const auto& entry : shop->getEntries()) {
            out.push_back({entry.x, entry.y});
        }
        return out;
    };
    ASSERT_EQ(cells(), (std::vector<MapPoint>{{7, 3}, {8, 3}}));

    // The put script has laid the item on its new cell when the action ends.
    for (const auto& [put, to] : {std::pair{item_, MapPoint{11, 6}}, std::pair{plain, MapPoint{12, 6}}}) {
        ASSERT_TRUE(floor_->putCellObject(put.get(), to, false));
        manager_->pushAction(std::make_shared<CPutItemAction>(context_, player_.get(), put.get(), u"", 0, 0));
        ASSERT_TRUE(runUntilIdle());
    }
    // Only item_'s entry follows it to (11,6); other's entry stays, and plain adds nothing.
    EXPECT_EQ(cells(), (std::vector<MapPoint>{{11, 6}, {8, 3}}));
    EXPECT_EQ(item_->getShopCell(), (MapPoint{11, 6}));
}

// In a shop room smaller than the floor, goods put down outside the room have left the shop:
// their entry keeps the cell and price the shop offered them at, and they are owed in full.
TEST_F(ItemActions, ShopGoodsPutDownOutsideTheShopKeepTheirEntry) {
    Fenwarrow::Dungeon::CMap& map = floor_->getMap();
    map.clearRoom();
    // A room smaller than the floor, so (15,6) lies outside it, as the isInShopRoom check
    // confirms.
    Fenwarrow::Dungeon::CRoom* room = map.addRoom(Fenwarrow::Dungeon::CRoom(1, 1, 10, 8));
    room->shop = std::make_shared<Fenwarrow::Dungeon::CShopInfo>(*floor_);
    ASSERT_TRUE(map.assignRoomCells());
    Fenwarrow::Dungeon::CShopInfo* shop = floor_->getCurrentShopInfo();
    ASSERT_EQ(shop, room->shop.get());
    item_->getStatus().setPrice(120);
    floor_->addFloorItem(item_);
    ASSERT_TRUE(floor_->putCellObject(item_.get(), {7, 3}, false));
    shop->addItem(item_.get());
    // Adding to the shop gave the item an entry ID, which must survive the item leaving the room.
    const int32_t id = item_->getShopEntryID();
    ASSERT_NE(id, -1);

    // The put script has laid the item outside the room when the action ends.
    ASSERT_TRUE(floor_->putCellObject(item_.get(), {15, 6}, false));
    ASSERT_FALSE(floor_->isInShopRoom(item_.get()));
    manager_->pushAction(std::make_shared<CPutItemAction>(context_, player_.get(), item_.get(), u"", 0, 0));
    ASSERT_TRUE(runUntilIdle());
    ASSERT_EQ(shop->getEntries().size(), 1u);
    const Fenwarrow::Dungeon::ShopEntry& entry = shop->getEntries().front();
    EXPECT_EQ(entry.entryId, id);
    EXPECT_EQ((MapPoint{entry.x, entry.y}), (MapPoint{7, 3}));
    EXPECT_EQ(entry.price, 120);
    EXPECT_EQ(item_->getShopEntryID(), id);
    // The entry keeps its first cell and price, and its full price is owed.
    EXPECT_EQ(shop->getTotalSellPrice(), 120);
}

TEST_F(ItemActions, PushingAFloorItemPicksItUpFirstAndPutsItBackIfItStayedInThePack) {
    ASSERT_TRUE(player_->setup(u"Actor/Player/TEST/"));
    floor_->addFloorItem(item_);
    ASSERT_TRUE(floor_->putCellObject(item_.get(), {3, 5}, false));

    // Too heavy: nothing starts, nothing goes back down.
    player_->getStatus().setStabilityState(6, true);
    auto heavy = std::make_shared<CPushItemAction>(context_, player_.get(), holder_.get(), item_.get());
    manager_->pushAction(heavy);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_TRUE(heavy->wasTaken());
    EXPECT_FALSE(heavy->isKept());
    EXPECT_EQ(number(*heavy, "starts"), "0");
    EXPECT_EQ(log().back(), item_->getDisplayName(true) + u"は重くて拾う事が出来ない。");
    EXPECT_EQ(pointOf(*item_), (MapPoint{3, 5}));

    // Lifted, but the container script left it in the pack: it goes back down.
    player_->getStatus().setStabilityState(6, false);
    auto pushed = std::make_shared<CPushItemAction>(context_, player_.get(), holder_.get(), item_.get());
    manager_->pushAction(pushed);
    ASSERT_TRUE(runUntilIdle());
    // Lifted and kept this time, the script started once.
    EXPECT_TRUE(pushed->isKept());
    EXPECT_EQ(number(*pushed, "starts"), "1");
    EXPECT_EQ(player_->findItem(item_.get()), 0);
    // Puts is 1, so the actor's doPutItem ran once to put the item back down. The pop leaves the
    // Lua stack as it was.
    lua_State* L = player_->getScript()->getLuaState();
    lua_getglobal(L, "puts");
    EXPECT_EQ(lua_tointeger(L, -1), 1);
    lua_pop(L, 1);
}

}  // namespace
