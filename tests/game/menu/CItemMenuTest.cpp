// The item lists and the entries of the chosen item, driven by keys over a real floor: which
// entries each kind of item shows, and what equip, throw, put, push, pop, pick up, use and
// name do through the player's script commands and the floor's action queue.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/action/CTakeItemAction.h"
#include "game/item/CItemFactory.h"
#include "game/item/CUnidentifiedItemInfo.h"
#include "game/layer/CSceneLayerManager.h"
#include "game/menu/CItemMenu.h"
#include "game/menu/CRenameLayer.h"
#include "game/menu/CSimpleActionItemMenu.h"
#include "tests/game/menu/MenuFixture.h"

namespace MenuTest {
namespace {

using Fenwarrow::Item::CItem;
using Fenwarrow::SceneLayer::CItemMenu;
using Labels = std::vector<std::u16string>;

// What the attach script of an equipped item was handed, how often it ran, and how many of its
// runs had the sprite module to dress the player with.
void* g_attachedPlayer = nullptr;
// Kept in globals because noteAttach is a plain function called from Lua and cannot reach the
// fixture. SetUp resets them for each test.
void* g_attachedItem = nullptr;
int g_attachRuns = 0;
int g_dressings = 0;
// Entry point for Game.noteAttach. Arguments 1 and 2 are read as userdata pointers, and argument 3
// as a boolean added to g_dressings. It returns nothing to the script.
int noteAttach(lua_State* L) {
    g_attachedPlayer = lua_touserdata(L, 1);
    g_attachedItem = lua_touserdata(L, 2);
    ++g_attachRuns;
    g_dressings += lua_toboolean(L, 3);
    return 0;
}

class ItemMenuTest : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        // Reset so that counts from an earlier test or case do not leak in.
        g_attachedPlayer = g_attachedItem = nullptr;
        g_attachRuns = g_dressings = 0;
        // In the player's turn, which the entries that act end.
        player_->setTurnState(1);
        // The Game module is replaced by a test module exposing only noteAttach, which the attach
        // script below calls.
        context_.game.factories[Fenwarrow::ScriptModule::kGame] = [] {
            return std::make_shared<GameTest::TestModule>(
                "Game", std::vector<Fenwarrow::ScriptCommand::ScriptFunction>{{"noteAttach", &noteAttach}});
        };
    }

    const std::vector<std::pair<std::u16string, std::string>>& extraScripts() const override {
        // The attach script reports its two arguments and whether MossbellLib exists. The rename
        // script keeps its target and answers true from update on its first frame and false on its
        // second (frames < 2).
        static const std::vector<std::pair<std::u16string, std::string>> kScripts = {
            {u"Script/Test/Attach.lua",
             "function attach(player, item) Game.noteAttach(player, item, MossbellLib ~= nil) end\n"},
            {u"Script/UI/Rename.lua",
             "frames = 0\n"
             "function setup(item) target = item end\n"
             "function update(dt) frames = frames + 1 return frames < 2 end\n"
             "function draw() end\n"},
        };
        return kScripts;
    }

    CItemMenu* inventory() const { return static_cast<CItemMenu*>(menu_->findMenu(u"ItemMenu")); }
    Fenwarrow::SceneLayer::CSimpleActionItemMenu* simpleMenu() const {
        return static_cast<Fenwarrow::SceneLayer::CSimpleActionItemMenu*>(menu_->findMenu(u"SimpleActionItemMenu"));
    }

    void openInventory() {
        // The root's first entry opens the inventory.
        ASSERT_TRUE(menu_->openRoot());
        press(kDecide);
        ASSERT_EQ(menu_->getCurrent(), inventory());
    }
    // Moves down to the entry and decides.
    void choose(uint32_t index) {
        // Assumes the cursor starts at the first entry, which holds for a freshly opened list or
        // action window.
        for (uint32_t i = 0; i < index; ++i) {
            press(kDown);
        }
        press(kDecide);
    }
    // The action entries of the inventory's item at that index.
    Labels actionsOf(uint32_t index) {
        openInventory();
        choose(index);
        EXPECT_TRUE(inventory()->isActionShown());
        return labels(*inventory()->getActionWindow());
    }
    // Decides the entry with that label in the shown action window of the menu.
    void act(CItemMenu& menu, const std::u16string& label) {
        // The label's position among the shown entries sets how many downs choose presses. A
        // missing label fails here and returns from act without pressing anything.
        const Labels shown = labels(*menu.getActionWindow());
        const auto found = std::find(shown.begin(), shown.end(), label);
        ASSERT_NE(found, shown.end()) << "no entry " << testing::PrintToString(label);
        choose(static_cast<uint32_t>(found - shown.begin()));
    }
    // Stores an unidentified record under itemId with the given name in the game data, replacing
    // any earlier one.
    void unidentify(uint32_t itemId, const std::u16string& name) {
        Fenwarrow::Item::CUnidentifiedItemInfo info;
        info.itemId = itemId;
        info.unidentified = true;
        info.name = name;
        data_->getUnidentifiedItems().insertOrAssign(itemId, info);
    }
    // A holder carried under kPeekLimitedHolderId, so whether it can be looked into depends on
    // useCount. It gets push and throw scripts so those entries are offered.
    std::shared_ptr<CItem> pot(uint32_t useCount) {
        auto holder = carry(CItem::kHollow, u"壺", CItemMenu::kPeekLimitedHolderId);
        holder->getStatus().setItemHolder(true);
        holder->getStatus().setUseCount(useCount);
        holder->setPushScriptFileName(u"Script/Test/Push.lua");
        holder->setThrowScriptFileName(u"Script/Test/Throw.lua");
        return holder;
    }
};

// Each case rebuilds the fixture and drops a tag at the feet so "交換" is offered. It then makes one
// carried item and compares the entries of inventory item 0, in order.
TEST_F(ItemMenuTest, EachKindOfItemShowsItsEntries) {
    struct Case {
        const char* what;
        std::function<void()> make;
        Labels expected;
    };
    const std::vector<Case> cases = {
        {"an unidentified drug with a throw script",
         [this] {
             unidentify(600, u"青い薬");
             carry(CItem::kDrug, u"毒消し", 600)->setThrowScriptFileName(u"Script/Test/Throw.lua");
         },
         {u"飲む", u"投げる", u"置く", u"交換", u"名前", u"閉じる"}},
        {"a weapon", [this] { carry(CItem::kWeapon, u"剣"); }, {u"装備", u"置く", u"交換", u"説明", u"閉じる"}},
        {"the equipped weapon",
         [this] { player_->setEquippedWeaponItem(carry(CItem::kWeapon, u"剣").get()); },
         {u"はずす", u"置く", u"交換", u"説明", u"閉じる"}},
        {"a cursed equipped weapon with a throw script",
         [this] {
             // A cursed equipped weapon offers neither "はずす" nor "投げる", even with its throw
             // script. It also offers no put or exchange, only description and close.
             auto sword = carry(CItem::kWeapon, u"剣");
             sword->getStatus().setCurse(true);
             sword->setThrowScriptFileName(u"Script/Test/Throw.lua");
             player_->setEquippedWeaponItem(sword.get());
         },
         {u"説明", u"閉じる"}},
        {"a shield while a cursed one is worn",
         [this] {
             // The cursed shield is added after the plain one, so the plain shield is item 0. It
             // offers no "装備" while the cursed one is worn.
             auto worn = makeItem(CItem::kShield, u"呪盾");
             worn->getStatus().setCurse(true);
             carry(CItem::kShield, u"盾");
             player_->addItem(worn);
             player_->setEquippedShieldItem(worn.get());
         },
         {u"置く", u"交換", u"説明", u"閉じる"}},
        {"a pot with looks left",
         [this] { pot(2); },
         {u"のぞく", u"入れる", u"投げる", u"置く", u"交換", u"説明", u"閉じる"}},
        {"a peek-limited pot with no looks left",
         [this] { pot(0); },
         {u"入れる", u"投げる", u"置く", u"交換", u"説明", u"閉じる"}},
        {"a frozen cake",
         [this] { carry(CItem::kCake, u"饅頭")->getStatus().setFrozen(true); },
         {u"置く", u"交換", u"説明", u"閉じる"}},
        {"stairs on",
         [this] { carry(CItem::kOther, u"階段")->getStatus().setAnotherOption(2); },
         {u"すすむ", u"置く", u"交換", u"説明", u"閉じる"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // TearDown then SetUp throw away the previous case's floor and inventory; gtest still
        // calls TearDown once more after the loop.
        TearDown();
        SetUp();
        // Something at the feet that can be picked up, so the exchange is offered.
        dropAt(kPlayerPoint, CItem::kTag, u"札");
        c.make();
        // A peek-limited pot with no uses left loses "のぞく". A frozen cake keeps only put, exchange
        // and description, and stairs with option 2 get "すすむ" first.
        EXPECT_EQ(actionsOf(0), c.expected);
    }
}

TEST_F(ItemMenuTest, TheItemAtTheFeetCanBePickedUpButNotEquipped) {
    auto sword = dropAt(kPlayerPoint, CItem::kWeapon, u"剣");
    openInventory();
    // An empty inventory still gets one empty page, and the feet page follows it. From the feet,
    // an item offers pick-up but not equip.
    EXPECT_EQ(inventory()->getPages().size(), 2u) << "an empty inventory is one empty page, then the feet";
    EXPECT_EQ(inventory()->getPages()[0]->getListItemCount(), 0u);
    press(kRight);
    ASSERT_EQ(inventory()->getPageIndex(), 1);
    EXPECT_EQ(inventory()->getPages()[1]->title, u"足元");
    press(kDecide);
    EXPECT_EQ(labels(*inventory()->getActionWindow()), (Labels{u"ひろう", u"説明", u"閉じる"}));
    act(*inventory(), u"ひろう");
    EXPECT_TRUE(menu_->isStackEmpty());
    // The pick-up ends the turn at once. The sword reaches the inventory, at index 0, only once
    // runUntilIdle has run the queued actions.
    EXPECT_EQ(player_->getTurnState(), 0) << "the turn ends";
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(player_->findItem(sword.get()), 0);
}

// Eleven items put ten on page one and one on page two, with a third page after them. Right from
// the last page wraps to the first, and left from the first goes to index 2.
TEST_F(ItemMenuTest, ElevenItemsMakeTwoPagesAndTheRightKeyWrapsToTheFirst) {
    for (int i = 0; i < 11; ++i) {
        carry(CItem::kDrug, u"草");
    }
    openInventory();
    ASSERT_EQ(inventory()->getPages().size(), 3u);
    EXPECT_EQ(inventory()->getPages()[0]->title, u"持ち物1");
    EXPECT_EQ(inventory()->getPages()[0]->getListItemCount(), 10u);
    EXPECT_EQ(inventory()->getPages()[1]->title, u"持ち物2");
    EXPECT_EQ(inventory()->getPages()[1]->getListItemCount(), 1u);
    pressAll({kRight, kRight, kRight});
    EXPECT_EQ(inventory()->getPageIndex(), 0);
    press(kLeft);
    EXPECT_EQ(inventory()->getPageIndex(), 2);
}

TEST_F(ItemMenuTest, EquippingRunsTheAttachScriptWaitsAndEndsTheTurn) {
    // Actor and MossbellLib get empty test modules, so the attach script runs with MossbellLib
    // defined, which noteAttach counts as a dressing.
    for (const auto& [module, name] : {std::pair{Fenwarrow::ScriptModule::kActor, "Actor"},
                                       std::pair{Fenwarrow::ScriptModule::kMossbellLib, "MossbellLib"}}) {
        // name is copied into the capture because C++17 lambdas cannot capture a structured
        // binding directly.
        context_.game.factories[module] = [name = name] {
            return std::make_shared<GameTest::TestModule>(name,
                                                          std::vector<Fenwarrow::ScriptCommand::ScriptFunction>{});
        };
    }
    auto sword = carry(CItem::kWeapon, u"剣");
    sword->setAttachScriptFileName(u"Script/Test/Attach.lua");
    openInventory();
    press(kDecide);
    act(*inventory(), u"装備");
    // Equipping sets the weapon at once and runs the attach script with the player and the sword
    // as its arguments.
    EXPECT_EQ(player_->getEquippedWeaponItem(), sword);
    EXPECT_EQ(g_attachedPlayer, player_.get());
    EXPECT_EQ(g_attachedItem, sword.get());
    // One run, which has the sprite module to dress the player with.
    EXPECT_EQ(g_attachRuns, 1);
    EXPECT_EQ(g_dressings, 1);
    EXPECT_EQ(player_->getTurnState(), 0);
    EXPECT_TRUE(manager_->isBusy()) << "the half-second wait";
    EXPECT_TRUE(menu_->isStackEmpty());
    // The menus close and the turn ends while the action manager still waits. runUntilIdle lets
    // the wait finish before the inventory opens again.
    ASSERT_TRUE(runUntilIdle());

    openInventory();
    // The equipped sword's list entry shows the Equipped marker ahead of its weapon icon.
    EXPECT_EQ(inventory()->getPages()[0]->getListItem(0)->text, u"<#Equipped:HICON><#Weapon:ICON>剣");
    press(kDecide);
    act(*inventory(), u"はずす");
    EXPECT_EQ(player_->getEquippedWeaponItem(), nullptr);
}

// Throwing the equipped weapon first unequips it and closes the menus. The throw is then recorded
// in the player's script with the sword as its one argument.
TEST_F(ItemMenuTest, ThrowingTheEquippedWeaponUnequipsItAndHandsItToThePlayersScript) {
    auto sword = carry(CItem::kWeapon, u"剣");
    sword->setThrowScriptFileName(u"Script/Test/Throw.lua");
    player_->setEquippedWeaponItem(sword.get());
    openInventory();
    press(kDecide);
    act(*inventory(), u"投げる");
    EXPECT_EQ(player_->getEquippedWeaponItem(), nullptr);
    // The number in each recorded command matches the arguments set: here only arg1.
    EXPECT_EQ(playerGlobal("commands"), "doThrowItem(1);");
    EXPECT_EQ(playerPointer("arg1"), sword.get());
    EXPECT_TRUE(menu_->isStackEmpty());
}

TEST_F(ItemMenuTest, PushingIntoAPotOffersThePlayersOtherItemsAndPoppingOffersItsContents) {
    auto holder = pot(3);
    auto herb = carry(CItem::kDrug, u"草");
    openInventory();
    press(kDecide);
    act(*inventory(), u"入れる");
    ASSERT_EQ(menu_->getCurrent(), simpleMenu());
    // The push list shows both carried items, the pot and the herb. Choosing the pot offers only
    // description and close.
    EXPECT_EQ(simpleMenu()->getItems().size(), 2u);
    press(kDecide);  // the pot itself
    EXPECT_EQ(labels(*simpleMenu()->getActionWindow()), (Labels{u"説明", u"閉じる"})) << "a pot never goes into itself";
    press(kCancel);
    // Down moves from the pot to the herb.
    press(kDown);
    press(kDecide);
    act(*simpleMenu(), u"入れる");
    // Two arguments: the pot first, then the item going into it.
    EXPECT_EQ(playerGlobal("commands"), "doPushItem(2);");
    EXPECT_EQ(playerPointer("arg1"), holder.get());
    EXPECT_EQ(playerPointer("arg2"), herb.get());
    EXPECT_TRUE(menu_->isStackEmpty());

    // The script would have moved it; the pot now holds the herb.
    player_->removeItem(herb.get());
    holder->pushItemIntoItemList(herb);
    openInventory();
    press(kDecide);
    act(*inventory(), u"のぞく");
    ASSERT_EQ(menu_->getCurrent(), simpleMenu());
    // The page title shows the pot's three uses in【】.
    EXPECT_EQ(simpleMenu()->getPages()[0]->title, u"壺【3】");
    press(kDecide);
    EXPECT_EQ(labels(*simpleMenu()->getActionWindow()), (Labels{u"取り出す", u"飲む", u"置く", u"説明", u"閉じる"}));
    act(*simpleMenu(), u"取り出す");
    // Recorded commands build up across the test, so the pop is appended after the earlier push.
    // Its arguments are again the pot and the herb.
    EXPECT_EQ(playerGlobal("commands"), "doPushItem(2);doPopItem(2);");
    EXPECT_EQ(playerPointer("arg1"), holder.get());
    EXPECT_EQ(playerPointer("arg2"), herb.get());
}

// Putting down an item that is inside a pot takes it out first. The herb loses its holder, the pot
// empties, and the herb joins the inventory at index 1, after the pot, before doPutItem names it.
TEST_F(ItemMenuTest, PuttingDownAnItemFromAPotTakesItOutFirst) {
    auto holder = pot(3);
    auto herb = makeItem(CItem::kDrug, u"草");
    holder->pushItemIntoItemList(herb);
    openInventory();
    press(kDecide);
    act(*inventory(), u"のぞく");
    press(kDecide);
    act(*simpleMenu(), u"置く");
    EXPECT_EQ(herb->getHolder(), nullptr);
    EXPECT_TRUE(holder->getItemList().empty());
    EXPECT_EQ(player_->findItem(herb.get()), 1) << "handed to the player for the script to put down";
    EXPECT_EQ(playerGlobal("commands"), "doPutItem(1);");
    EXPECT_EQ(playerPointer("arg1"), herb.get());
}

TEST_F(ItemMenuTest, ExchangingTakesUpTheItemAtTheFeetThenPutsTheChosenOneDown) {
    auto herb = carry(CItem::kDrug, u"草");
    auto tag = dropAt(kPlayerPoint, CItem::kTag, u"札");
    // Counts pick-up sounds among all the sounds the context has recorded so far.
    const auto pickUpSounds = [this] {
        return std::count(context_.sounds.begin(), context_.sounds.end(),
                          Fenwarrow::Action::CTakeItemAction::kPickUpSound);
    };
    // With stability state 6 set, the exchange only logs a message naming the tag. It records no
    // command, the tag stays on the player's cell, and no pick-up sound plays.
    player_->getStatus().setStabilityState(6, true);  // nothing can be lifted
    openInventory();
    press(kDecide);
    act(*inventory(), u"交換");
    EXPECT_EQ(floor_->getLogManager().getHistory().back(), u"札【0】は重くて拾う事が出来ない。");
    EXPECT_EQ(playerGlobal("commands"), "");
    EXPECT_EQ(tag->getCell(), player_->getCell());
    EXPECT_EQ(pickUpSounds(), 0);

    player_->getStatus().setStabilityState(6, false);
    openInventory();
    press(kDecide);
    act(*inventory(), u"交換");
    // With state 6 cleared, the exchange takes the tag in after the herb and plays the pick-up
    // sound once. It then records putting the herb down.
    EXPECT_EQ(player_->findItem(tag.get()), 1) << "taken up";
    EXPECT_EQ(pickUpSounds(), 1) << "heard as any pick-up is";
    EXPECT_EQ(tag->getCell(), nullptr);
    EXPECT_EQ(playerGlobal("commands"), "doPutItem(1);");
    EXPECT_EQ(playerPointer("arg1"), herb.get());
}

TEST_F(ItemMenuTest, TheDescriptionShowsStrengthAboutTextAndAbilitiesUntilDismissed) {
    auto sword = carry(CItem::kWeapon, u"剣");
    sword->getStatus().setAttack(7);
    sword->setAboutText(u"よく切れる剣。");
    sword->getStatus().setSlotCount(2);
    sword->getStatus().setSlotAbility(1, 10);
    openInventory();
    press(kDecide);
    act(*inventory(), u"説明");
    ASSERT_TRUE(inventory()->isInfoShown());
    EXPECT_FALSE(inventory()->isActionShown());
    // The title joins name and bonus, then the attack. The text is the about text, a blank line,
    // the category heading with nothing under it, two blank lines, then the ability heading over
    // the slot 1 ability "怪力". Cancel hides the info and leaves the inventory current.
    EXPECT_EQ(inventory()->getInfoWindow()->title, u"剣＋7 攻7");
    EXPECT_EQ(inventory()->getInfoWindow()->text, u"よく切れる剣。\n\n種族特効：\n\n\n能力：\n怪力\n");
    press(kCancel);
    EXPECT_FALSE(inventory()->isInfoShown());
    EXPECT_EQ(menu_->getCurrent(), inventory()) << "back at the list";

    // Without an ability both headings are still written, with nothing under them.
    sword->getStatus().setSlotAbility(1, 0);
    // Slot 1 was set to 0, so the ability is gone. The inventory is still open, so decide and "説明"
    // show the new text.
    press(kDecide);
    act(*inventory(), u"説明");
    EXPECT_EQ(inventory()->getInfoWindow()->text, u"よく切れる剣。\n\n種族特効：\n\n\n能力：\n");
}

// Under its heading the description names each category the item's weights favour; one without
// a name, one not favoured and the category of every actor alike are left out.
TEST_F(ItemMenuTest, TheDescriptionListsTheNamedCategoriesTheItemFavours) {
    // A local factory names categories 0, 1, 3 and 5 and is put on the context for this test only.
    Fenwarrow::Item::CItemFactory factory(context_.game);
    factory.setCategoryName(0, u"全");
    factory.setCategoryName(1, u"獣");
    factory.setCategoryName(3, u"霊");
    factory.setCategoryName(5, u"竜");
    context_.game.itemFactory = &factory;
    auto sword = carry(CItem::kWeapon, u"剣");
    sword->setAboutText(u"よく切れる剣。");
    auto& weights = sword->getCategoryWeights();
    // Categories 1 and 5 are both named and weighted, so they are listed in order. Category 2 is
    // weighted but unnamed, 3 is named but unweighted, and 0 is not listed.
    weights[1] = 1.0f;
    weights[2] = 1.5f;
    weights[5] = 0.5f;
    openInventory();
    press(kDecide);
    act(*inventory(), u"説明");
    EXPECT_EQ(inventory()->getInfoWindow()->text, u"よく切れる剣。\n\n種族特効：\n獣\n竜\n\n\n能力：\n");
    // Detached before the local factory goes out of scope, so the context keeps no dangling
    // pointer.
    context_.game.itemFactory = nullptr;
}

TEST_F(ItemMenuTest, ACardThatNeedsATargetAsksForOneAndPassesBoth) {
    auto card = carry(CItem::kCard, u"札");
    // A poppable card's "使う" opens the simple menu to choose a target. choose(1) takes the herb,
    // the second item, and doItem records both.
    card->getStatus().setPoppable(true);
    auto herb = carry(CItem::kDrug, u"草");
    openInventory();
    press(kDecide);
    act(*inventory(), u"使う");
    ASSERT_EQ(menu_->getCurrent(), simpleMenu());
    choose(1);
    act(*simpleMenu(), u"使う");
    EXPECT_EQ(playerGlobal("commands"), "doItem(2);");
    EXPECT_EQ(playerPointer("arg1"), card.get());
    EXPECT_EQ(playerPointer("arg2"), herb.get());
}

TEST_F(ItemMenuTest, ASealedMouthCannotDrinkAndTheTurnIsNotUsed) {
    auto drug = carry(CItem::kDrug, u"薬");
    // Stability state 5 seals the mouth. "飲む" only logs a message: no command is recorded, the
    // turn is kept and no wait starts. Once the state is cleared, drinking records doItem with the
    // drug.
    player_->getStatus().setStabilityState(5, true);
    openInventory();
    press(kDecide);
    act(*inventory(), u"飲む");
    EXPECT_EQ(playerGlobal("commands"), "");
    EXPECT_EQ(floor_->getLogManager().getHistory().back(), u"今は口が使えない！");
    EXPECT_NE(player_->getTurnState(), 0);
    EXPECT_FALSE(manager_->isBusy());

    player_->getStatus().setStabilityState(5, false);
    openInventory();
    press(kDecide);
    act(*inventory(), u"飲む");
    EXPECT_EQ(playerGlobal("commands"), "doItem(1);");
    EXPECT_EQ(playerPointer("arg1"), drug.get());
}

TEST_F(ItemMenuTest, NamingAnUnidentifiedDrugRunsTheRenameScriptOnItUntilItsUpdateSaysStop) {
    unidentify(600, u"青い薬");
    auto drug = carry(CItem::kDrug, u"毒消し", 600);
    Fenwarrow::SceneLayer::CSceneLayerManager& layers = services_->layers;
    openInventory();
    press(kDecide);
    act(*inventory(), u"名前");
    // "名前" closes every menu and adds a rename layer whose script runs on the drug.
    EXPECT_TRUE(menu_->isStackEmpty());
    // The first update runs frame 1, which answers true, so the layer stays.
    layers.update();
    ASSERT_EQ(layers.getLayerCount(), 1u);
    layers.update();
    EXPECT_EQ(layers.getLayerCount(), 1u) << "the second update returns false; removed at the next";
    layers.update();
    EXPECT_EQ(layers.getLayerCount(), 0u);
}

TEST_F(ItemMenuTest, TheRenameLayerHandsTheItemToTheScriptAndIsRefusedWithoutItsWindowModule) {
    auto drug = carry(CItem::kDrug, u"薬");
    auto layer = std::make_shared<Fenwarrow::SceneLayer::CRenameLayer>(context_, drug.get());
    // setup passes the item to the script's setup, which stores it as target.
    ASSERT_TRUE(layer->setup());
    lua_State* L = layer->getScript()->getLuaState();
    lua_getglobal(L, "target");
    EXPECT_EQ(lua_touserdata(L, -1), drug.get());
    lua_pop(L, 1);

    // A null item means setup is called with no argument, so target stays nil.
    auto untargeted = std::make_shared<Fenwarrow::SceneLayer::CRenameLayer>(context_, nullptr);
    ASSERT_TRUE(untargeted->setup());
    lua_getglobal(untargeted->getScript()->getLuaState(), "target");
    EXPECT_TRUE(lua_isnil(untargeted->getScript()->getLuaState(), -1)) << "setup without arguments";

    // Without the kGeneralWindow factory, the layer manager refuses the layer and the layer is not
    // alive.
    context_.game.factories.erase(Fenwarrow::ScriptModule::kGeneralWindow);
    auto refused = std::make_shared<Fenwarrow::SceneLayer::CRenameLayer>(context_, drug.get());
    EXPECT_FALSE(services_->layers.addLayer(refused));
    EXPECT_FALSE(refused->isAlive());
}

// The script's answer is read as Lua reads it: only false and nil end the layer.
TEST_F(ItemMenuTest, TheRenameLayerEndsOnlyWhenItsUpdateAnswersFalseOrNil) {
    auto drug = carry(CItem::kDrug, u"薬");
    // Each case replaces update with one that returns the answer. 0 and 'no' keep the layer alive
    // because in Lua every value except false and nil counts as true.
    const std::pair<const char*, bool> cases[] = {
        {"true", true}, {"0", true}, {"1", true}, {"'no'", true}, {"false", false}, {"nil", false},
    };
    for (const auto& [answer, alive] : cases) {
        auto layer = std::make_shared<Fenwarrow::SceneLayer::CRenameLayer>(context_, drug.get());
        ASSERT_TRUE(layer->setup());
        // Loaded after setup, so this global update replaces the one defined by the rename script.
        const std::string update = std::string("function update(dt) return ") + answer + " end";
        ASSERT_EQ(luaL_dostring(layer->getScript()->getLuaState(), update.c_str()), 0) << answer;
        layer->update();
        EXPECT_EQ(layer->isAlive(), alive) << answer;
    }
}

}  // namespace
}  // namespace MenuTest
