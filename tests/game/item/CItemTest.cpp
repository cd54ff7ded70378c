/*
 * Unit tests for the item model and its status block: clamping setters, ability slots, price,
 * holder lists, floor listing, display names, unidentified kinds, repair of loaded items and the
 * reset on a new floor. The fixture builds every CItem on one TestGameContext through make. The
 * display-name and identification tests attach a CGameDataManager to that context before the
 * checks that depend on it. All checks go through public getters, so each expected value also
 * serves as a worked example of a rule the item code keeps.
 */
#include "game/item/CItem.h"

#include <gtest/gtest.h>

#include "game/gamedata/CGameDataManager.h"
#include "tests/game/shell/GameTestContext.h"

namespace {

using Fenwarrow::Item::CItem;
using Fenwarrow::Item::CItemStatus;

// The setters clamp instead of refusing. Base strengths stay within -99..99, the use count stops
// at 10 and the slot count at 64. A fresh status is not a shop item.
TEST(ItemStatus, SettersKeepValuesInRange) {
    CItemStatus status;
    status.setBaseAttack(-200);
    EXPECT_EQ(status.getBaseAttack(), -99);
    status.setBaseAttack(5);
    // The attack bounds follow the base set just above: 5 + 99 = 104 at most and 5 - 99 = -94 at
    // least.
    status.setAttack(5 + 150);
    EXPECT_EQ(status.getAttack(), 5 + 99);
    status.setAttack(5 - 150);
    EXPECT_EQ(status.getAttack(), 5 - 99);
    status.setBaseDefense(120);
    EXPECT_EQ(status.getBaseDefense(), 99);
    status.setUseCount(12);
    EXPECT_EQ(status.getUseCount(), 10u);
    status.setSlotCount(100);
    EXPECT_EQ(status.getSlotCount(), 64u);
    EXPECT_FALSE(status.isShopItem());
}

// Two slots hold two distinct abilities. A duplicate, a write to slot 5 past the count and a third
// ability are all refused.
TEST(ItemStatus, AbilitiesLiveOnlyWithinTheSlotCount) {
    CItemStatus status;
    status.setSlotCount(2);
    EXPECT_TRUE(status.addAbility(12));
    EXPECT_FALSE(status.addAbility(12));  // already there
    status.setSlotAbility(5, 7);          // beyond the slots: ignored
    EXPECT_EQ(status.getSlotAbility(5), 0u);
    EXPECT_TRUE(status.addAbility(3));
    EXPECT_FALSE(status.addAbility(4));  // no free slot
    EXPECT_TRUE(status.checkAbility(3));
    // Ability 3 went into the second slot (index 1), so a count of 1 leaves it outside the slots
    // that checkAbility reads.
    status.setSlotCount(1);
    EXPECT_FALSE(status.checkAbility(3));
}

class Item : public ::testing::Test {
protected:
    // Makes an item with the given ID on the fixture's context and sets its type and name; every
    // other field keeps its default.
    std::shared_ptr<CItem> make(uint32_t id, int32_t type, const std::u16string& name) {
        auto item = std::make_shared<CItem>(context_, id);
        item->setItemType(type);
        item->setName(name);
        return item;
    }

    GameTest::TestGameContext context_;
};

TEST_F(Item, PriceCountsBonusesBlessingAndCurse) {
    // The cases read as 100 plus 10 for each point of attack bonus and use count, so 100 + 10 × (2
    // + 3) = 150. Blessing adds 1000 (1150), and a curse halves the result: 75 alone, or 1150 / 2
    // = 575 with both.
    struct Case {
        bool blessed, cursed;
        int32_t price;
    } cases[] = {{false, false, 150}, {true, false, 1150}, {true, true, 575}, {false, true, 75}};
    for (const Case& c : cases) {
        // A new item for each case, so no flag from the previous case carries over.
        auto item = make(100, CItem::kWeapon, u"剣");
        CItemStatus& status = item->getStatus();
        status.setPrice(100);
        status.setUnitPrice(10);
        status.setAttack(2);
        status.setUseCount(3);
        status.setBlessed(c.blessed);
        status.setCurse(c.cursed);
        EXPECT_EQ(item->getPrice(), c.price) << c.blessed << c.cursed;
    }
}

// The pot's total adds its own price and its contents' prices, 10 + 20 + 40 = 70. Its dependent
// objects are its contents in the order they were pushed.
TEST_F(Item, HolderKeepsItsItemsAndTheirPrices) {
    auto pot = make(400, CItem::kHollow, u"壺");
    auto first = make(620, CItem::kDrug, u"薬");
    auto second = make(620, CItem::kDrug, u"薬");
    pot->getStatus().setPrice(10);
    first->getStatus().setPrice(20);
    second->getStatus().setPrice(40);
    pot->pushItemIntoItemList(first);
    pot->pushItemIntoItemList(second);
    EXPECT_EQ(pot->getTotalPrice(), 70);
    EXPECT_EQ(pot->getDependentObjects(),
              (std::vector<std::shared_ptr<Fenwarrow::Dungeon::CCellObject>>{first, second}));

    // removeFromHolder returns the item it detached and clears that item's holder. On an item with
    // no holder it returns nullptr, and the remaining item keeps the pot as its holder.
    EXPECT_EQ(second->removeFromHolder(), second);
    EXPECT_EQ(second->getHolder(), nullptr);
    EXPECT_EQ(second->removeFromHolder(), nullptr);
    ASSERT_EQ(pot->getItemList().size(), 1u);
    EXPECT_EQ(pot->getItemList().at(0), first);
    EXPECT_EQ(first->getHolder(), pot.get());
}

// Money that is used when taken, and the option 2 given to the stairs, keep an item off the floor
// listing. An option of 1 does not.
TEST_F(Item, FloorListingLeavesOutExitsAndItemsUsedWhenTaken) {
    auto plain = make(100, CItem::kWeapon, u"剣");
    auto money = make(500, CItem::kMoney, u"金");
    money->getStatus().setUseIfTaken(true);
    auto stairs = make(700, CItem::kOther, u"階段");
    stairs->getStatus().setAnotherOption(2);
    auto listedKind = make(1050, CItem::kOther, u"印");
    listedKind->getStatus().setAnotherOption(1);
    EXPECT_TRUE(plain->isListedOnFloor());
    EXPECT_FALSE(money->isListedOnFloor());
    EXPECT_FALSE(stairs->isListedOnFloor());
    EXPECT_TRUE(listedKind->isListedOnFloor());
}

TEST_F(Item, DisplayNameShowsBonusCountAndMarkUp) {
    Fenwarrow::CGameDataManager gameData(context_);
    // Attached before any name is built, since the name code reads unidentified records from this
    // manager.
    context_.gameData = &gameData;
    // An unidentified shield that is also cursed shows its own icon and colour 0, so being
    // unidentified wins over the curse and hides the +4. The drug shows neither its 5 nor its 2
    // uses. A frozen item gets the Other icon and colour 1.
    struct Case {
        int32_t type;
        int32_t bonus;
        uint32_t uses;
        bool ownUnidentified, cursed, frozen;
        const char16_t* plain;
        const char16_t* marked;
    } cases[] = {
        {CItem::kWeapon, 2, 0, false, false, false, u"品＋2", u"<#Weapon:ICON>品＋2"},
        {CItem::kWeapon, -3, 0, false, true, false, u"品－3", u"<#Evil:ICON><3:COLOR>品－3</COLOR>"},
        {CItem::kShield, 4, 0, true, true, false, u"品", u"<#Shield:ICON><0:COLOR>品</COLOR>"},
        {CItem::kShield, 0, 0, false, false, true, u"品", u"<#Other:ICON><1:COLOR>品</COLOR>"},
        {CItem::kTag, 0, 3, false, false, false, u"品【3】", u"<#Tag:ICON>品【3】"},
        {CItem::kDrug, 5, 2, true, false, false, u"品", u"<#Drug:ICON>品"},
    };
    for (const Case& c : cases) {
        auto item = make(100, c.type, u"品");
        CItemStatus& status = item->getStatus();
        // The bonus goes to attack only for weapons and to defense only for shields; every other
        // kind gets 0.
        status.setAttack(c.type == CItem::kWeapon ? c.bonus : 0);
        status.setDefense(c.type == CItem::kShield ? c.bonus : 0);
        status.setUseCount(c.uses);
        status.setUnidentified(c.ownUnidentified);
        status.setCurse(c.cursed);
        status.setFrozen(c.frozen);
        EXPECT_EQ(item->getDisplayName(false), c.plain) << c.type << " " << c.bonus;
        EXPECT_EQ(item->getDisplayName(true), c.marked) << c.type << " " << c.bonus;
    }
}

TEST_F(Item, UnidentifiedKindShowsTheRecordedNames) {
    Fenwarrow::CGameDataManager gameData(context_);
    auto herb = make(620, CItem::kDrug, u"薬草");
    // Without game data or a record the kind reads as identified and the calls change nothing.
    EXPECT_FALSE(herb->getUnidentified());
    // With no record and no game data the herb has no temporary name.
    EXPECT_EQ(herb->getTemporaryName(), nullptr);
    herb->setUnidentified(true);
    // Attaching the data alone does not make the earlier setUnidentified(true) take effect:
    // without a record for ID 620 the kind still reads as identified.
    context_.gameData = &gameData;
    EXPECT_FALSE(herb->getUnidentified());

    // The record for kind 620 is what marks it unidentified. The marked name then shows the
    // recorded name in colour 0 instead of the item's own name.
    gameData.getUnidentifiedItems().insertOrAssign(620, {620, true, u"青い薬", u""});
    EXPECT_TRUE(herb->getUnidentified());
    EXPECT_EQ(herb->getDisplayName(true), u"<#Drug:ICON><0:COLOR>青い薬</COLOR>");
    // A temporary name replaces the recorded one in the plain name. identify clears the
    // unidentified state, and the item's own name comes back.
    herb->setTemporaryName(u"苦い");
    EXPECT_EQ(herb->getDisplayName(false), u"苦い");
    herb->identify();
    EXPECT_FALSE(herb->getUnidentified());
    EXPECT_EQ(herb->getDisplayName(false), u"薬草");
}

// Validation forces the slot count of kinds 0 and 2 (to 2 and 4), and other IDs keep 5. Abilities
// written while five slots existed count again when the count grows: ID 2 is cut to 1 slot,
// validation raises it to 4, and ability 30 in slot 2 is seen again.
TEST_F(Item, LoadedItemsAreBroughtBackIntoRange) {
    struct Case {
        uint32_t id;
        uint32_t slots;       // before
        uint32_t slotsAfter;  // fixed for the kinds 0..3
        bool keepsPierce;     // ability 29 stays only on 803 (as its three-way 30 does not)
        bool keepsWeakPoint;  // ability 35 stays only on 808
    } cases[] = {
        {0, 5, 2, false, false},  {2, 1, 4, false, false},   {803, 5, 5, true, false},
        {808, 5, 5, false, true}, {100, 5, 5, false, false},
    };
    for (const Case& c : cases) {
        auto item = make(c.id, CItem::kWeapon, u"品");
        CItemStatus& status = item->getStatus();
        status.setSlotCount(5);
        status.setSlotAbility(0, 29);
        status.setSlotAbility(1, 35);
        status.setSlotAbility(2, 30);
        status.setSlotAbility(4, 12);
        status.setSlotCount(c.slots);
        // Weight 9 is set above zero only so the check can see validation reset it for every ID.
        item->getCategoryWeights()[9] = 0.5f;
        EXPECT_TRUE(item->validateLoadedItem()) << c.id;
        EXPECT_EQ(status.getSlotCount(), c.slotsAfter) << c.id;
        EXPECT_EQ(status.checkAbility(29), c.keepsPierce) << c.id;
        EXPECT_EQ(status.checkAbility(35), c.keepsWeakPoint) << c.id;
        // Ability 30 counts when its slot 2 lies inside the final count and the item is not 803,
        // whose validation removes it. Ability 12 in slot 4 counts only when all five slots
        // remain.
        EXPECT_EQ(status.checkAbility(30), c.slotsAfter > 2 && c.id != 803) << c.id;
        EXPECT_EQ(status.checkAbility(12), c.slotsAfter == 5) << c.id;
        EXPECT_EQ(item->getCategoryWeights()[9], 0.0f) << c.id;
    }
}

// A holder keeps the first ten items pushed, and its use count is capped at the room left. Ten
// items leave 10 - 10 = 0; four items leave 10 - 4 = 6 of the 8 asked for.
TEST_F(Item, LoadedHoldersKeepAtMostTenItemsAndRoomForTheirCount) {
    auto full = make(400, CItem::kHollow, u"壺");
    for (int i = 0; i < 12; ++i) {
        full->pushItemIntoItemList(make(620, CItem::kDrug, u"薬"));
    }
    auto first = full->getItemList().at(0);
    full->getStatus().setUseCount(5);
    EXPECT_TRUE(full->validateLoadedItem());
    EXPECT_EQ(full->getItemList().size(), 10u);
    // The front item survives, so the trim drops the items pushed last.
    EXPECT_EQ(full->getItemList().at(0), first);
    EXPECT_EQ(full->getStatus().getUseCount(), 0u);

    auto some = make(400, CItem::kHollow, u"壺");
    for (int i = 0; i < 4; ++i) {
        some->pushItemIntoItemList(make(620, CItem::kDrug, u"薬"));
    }
    some->getStatus().setUseCount(8);
    some->validateLoadedItem();
    EXPECT_EQ(some->getStatus().getUseCount(), 6u);
}

// onChangeFloor on the pot also reaches the item it holds. Both lose the frozen flag and the shop
// entry, and their shop cell returns to kInvalidPoint.
TEST_F(Item, ANewFloorThawsItemsAndEndsTheirSale) {
    auto pot = make(400, CItem::kHollow, u"壺");
    auto held = make(620, CItem::kDrug, u"薬");
    pot->pushItemIntoItemList(held);
    // Both are frozen and put on sale at entry 4 in cell (2, 3), so each reset can be seen.
    for (CItem* item : {pot.get(), held.get()}) {
        item->getStatus().setFrozen(true);
        item->setShopEntryID(4);
        item->setShopCell({2, 3});
    }
    pot->onChangeFloor();
    for (CItem* item : {pot.get(), held.get()}) {
        EXPECT_FALSE(item->getStatus().getFrozen());
        EXPECT_FALSE(item->getStatus().isShopItem());
        EXPECT_EQ(item->getShopCell(), Fenwarrow::Dungeon::kInvalidPoint);
    }
}

}  // namespace
