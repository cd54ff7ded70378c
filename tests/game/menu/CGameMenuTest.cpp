// The menu stack, the root screen with its status panel, the message history and the give-up,
// driven by keys over a real floor.
#include <gtest/gtest.h>

#include "engine/system/OxWideFormat.h"
#include "game/menu/CLogMenu.h"
#include "game/menu/CReserveMenu.h"
#include "game/menu/CRootMenu.h"
#include "game/menu/CSimpleActionItemMenu.h"
#include "game/services/CSettingDataManager.h"
#include "tests/game/menu/MenuFixture.h"

namespace MenuTest {
namespace {

using Fenwarrow::Item::CItem;
using Fenwarrow::SceneLayer::CMenuBase;

class GameMenuTest : public MenuFixture {
protected:
    // Looks up a registered menu by its name on menu_.
    CMenuBase* menu(const char16_t* name) const { return menu_->findMenu(name); }
};

TEST_F(GameMenuTest, OpensTheRootOnlyOnAnEmptyStackAndRefusesUnknownNames) {
    EXPECT_FALSE(menu_->openMenu(u"OtherMenu", false)) << "a screen opens only from another one";
    ASSERT_TRUE(menu_->openRoot());
    // The root opens only onto an empty stack, so a second call fails while the root is showing.
    EXPECT_FALSE(menu_->openRoot());
    EXPECT_FALSE(menu_->openMenu(u"NoSuchMenu", true));
    EXPECT_EQ(menu_->getCurrent(), menu(u"RootMenu"));
    EXPECT_TRUE(menu(u"RootMenu")->isOpen()) << "an unknown name changes nothing";
}

// The inventory replaces the root on the stack instead of sitting on top of it, so one cancel from
// it empties the stack and leaves nothing current.
TEST_F(GameMenuTest, ARootReplacedByTheInventoryClosesTheWholeMenuOnBack) {
    ASSERT_TRUE(menu_->openRoot());
    press(kDecide);  // "持ち物"
    EXPECT_EQ(menu_->getCurrent(), menu(u"ItemMenu"));
    EXPECT_FALSE(menu(u"RootMenu")->isOpen());
    press(kCancel);
    EXPECT_TRUE(menu_->isStackEmpty());
    EXPECT_EQ(menu_->getCurrent(), nullptr);
    EXPECT_FALSE(menu(u"ItemMenu")->isOpen());
}

TEST_F(GameMenuTest, AScreenOpenedOnTopKeepsTheRootOpenAndTheRootResumesAfterIt) {
    ASSERT_TRUE(menu_->openRoot());
    // Up from the first entry wraps to the last one. The reserve menu is pushed over the root, so
    // its cancel brings back the focused root, and a second cancel empties the stack.
    pressAll({kUp, kDecide});  // "中断", the last entry
    EXPECT_EQ(menu_->getCurrent(), menu(u"ReserveMenu"));
    EXPECT_TRUE(menu(u"RootMenu")->isOpen()) << "still drawn below";
    press(kCancel);
    EXPECT_EQ(menu_->getCurrent(), menu(u"RootMenu"));
    EXPECT_TRUE(menu(u"RootMenu")->getWindow()->focused);
    press(kCancel);
    EXPECT_TRUE(menu_->isStackEmpty());
}

// A hunger of 87.9 out of 100 shows as 87, so fullness is truncated rather than rounded. The
// format's slots are filled in order: weapon, fullness, its maximum, shield, force, its maximum,
// experience.
TEST_F(GameMenuTest, TheStatusPanelShowsEquipmentStrengthsFullnessStrengthAndExperience) {
    Fenwarrow::Actor::CActorStatus& status = player_->getStatus();
    status.setMaxHungerPoint(100.0f);
    status.setHungerPoint(87.9f);
    status.setMaxForce(8);
    status.setForce(6);
    status.setEXP(42);
    auto* root = static_cast<Fenwarrow::SceneLayer::CRootMenu*>(menu(u"RootMenu"));
    const std::u16string format =
        u"<0:POSX>武器の強さ<1:POSX>%d<2:POSX>満腹度<3:POSX>%d/%d\n"
        u"<0:POSX>防具の強さ<1:POSX>%d<2:POSX>ちから<3:POSX>%d/%d\n<2:POSX>経験値<3:POSX>%d";
    ASSERT_TRUE(menu_->openRoot());
    EXPECT_EQ(root->getStatusWindow()->text, Orvex::System::formatWide(format, 0, 87, 100, 0, 6, 8, 42))
        << "nothing equipped shows 0 for both strengths";
    // back closes the root, so the next openRoot builds the panel again with the equipment set
    // below.
    menu_->back();

    auto weapon = carry(CItem::kWeapon, u"剣");
    weapon->getStatus().setAttack(7);
    auto shield = carry(CItem::kShield, u"盾");
    shield->getStatus().setDefense(5);
    player_->setEquippedWeaponItem(weapon.get());
    player_->setEquippedShieldItem(shield.get());
    ASSERT_TRUE(menu_->openRoot());
    // The equipped weapon's attack 7 and shield's defense 5 fill the two strength slots.
    EXPECT_EQ(root->getStatusWindow()->text, Orvex::System::formatWide(format, 7, 87, 100, 5, 6, 8, 42));
}

TEST_F(GameMenuTest, TheFeetEntryOpensTheItemLyingThereAndNothingOnAnEmptyCell) {
    ASSERT_TRUE(menu_->openRoot());
    // Down from the first entry reaches "足元". On an empty cell, deciding it does nothing.
    pressAll({kDown, kDecide});  // "足元"
    EXPECT_EQ(menu_->getCurrent(), menu(u"RootMenu")) << "nothing at the feet: the root stays";

    // With an item now at the feet, the same entry, still selected, opens the simple action menu
    // on that one item, captioned and titled "足元".
    auto herb = dropAt(kPlayerPoint, CItem::kDrug, u"草");
    press(kDecide);
    auto* feet = static_cast<Fenwarrow::SceneLayer::CSimpleActionItemMenu*>(menu(u"SimpleActionItemMenu"));
    ASSERT_EQ(menu_->getCurrent(), feet);
    EXPECT_EQ(feet->getCaption(), u"足元");
    ASSERT_EQ(feet->getItems().size(), 1u);
    EXPECT_EQ(feet->getItems()[0], herb);
    EXPECT_EQ(feet->getPages().size(), 1u);
    EXPECT_EQ(feet->getPages()[0]->title, u"足元");
    press(kCancel);
    EXPECT_TRUE(menu_->isStackEmpty()) << "the feet list replaced the root";
}

// kMobblyCondition blocks the inventory and feet entries, which leave the root current, while
// "その他" still opens.
TEST_F(GameMenuTest, UnderTheMobblyConditionNeitherTheInventoryNorTheFeetOpen) {
    dropAt(kPlayerPoint, CItem::kDrug, u"草");
    conditions_.insert(Fenwarrow::SceneLayer::CRootMenu::kMobblyCondition);
    ASSERT_TRUE(menu_->openRoot());
    press(kDecide);  // "持ち物"
    EXPECT_EQ(menu_->getCurrent(), menu(u"RootMenu"));
    pressAll({kDown, kDecide});  // "足元"
    EXPECT_EQ(menu_->getCurrent(), menu(u"RootMenu"));
    pressAll({kDown, kDecide});  // "その他" still opens
    EXPECT_EQ(menu_->getCurrent(), menu(u"OtherMenu"));
}

// Lines "0" .. "n-1" in the floor's log.
void addLines(Fenwarrow::Dungeon::CDungeon& floor, int count) {
    for (int i = 0; i < count; ++i) {
        floor.getLogManager().addLogMessage(Orvex::System::formatWide(u"%d", i));
    }
}

// Builds the expected window text for log lines first..last, each followed by a newline, in the
// form addLines writes them.
std::u16string page(int first, int last) {
    std::u16string text;
    for (int i = first; i <= last; ++i) {
        text += Orvex::System::formatWide(u"%d\n", i);
    }
    return text;
}

// With 25 lines at ten a page, the history opens on 15..24. Up scrolls one line, left scrolls a
// page (14..23 to 4..13), and a second left is clamped at 0..9.
TEST_F(GameMenuTest, TheHistoryShowsTenLinesAPageAndScrollsWithinTheLog) {
    addLines(*floor_, 25);
    ASSERT_TRUE(menu_->openRoot());
    pressAll({kDown, kDown, kDecide, kDecide});  // "その他", "履歴"
    auto* log = static_cast<Fenwarrow::SceneLayer::CLogMenu*>(menu(u"LogMenu"));
    ASSERT_EQ(menu_->getCurrent(), log);
    const std::u16string& text = log->getWindow()->text;
    EXPECT_EQ(text, page(15, 24)) << "opens on the newest line";
    press(kUp);
    EXPECT_EQ(text, page(14, 23));
    press(kLeft);
    EXPECT_EQ(text, page(4, 13));
    press(kLeft);
    EXPECT_EQ(text, page(0, 9)) << "the first full page is as far up as it goes";
    press(kUp);
    // The scroll line is the last line shown, 9 for the page 0..9, and up at the top leaves it
    // there.
    EXPECT_EQ(log->getScrollLine(), 9);
    press(kRight);
    press(kRight);
    press(kDown);
    EXPECT_EQ(text, page(15, 24)) << "the newest line is as far down as it goes";
    press(kCancel);
    EXPECT_TRUE(menu_->isStackEmpty()) << "the history replaced the other menu, which replaced the root";
}

// Four lines are fewer than a page, so every scroll key leaves all four shown.
TEST_F(GameMenuTest, AShortHistoryShowsEveryLineWhateverTheScrollKeys) {
    addLines(*floor_, 4);
    ASSERT_TRUE(menu_->openRoot());
    pressAll({kDown, kDown, kDecide, kDecide});
    const std::u16string& text = menu(u"LogMenu")->getWindow()->text;
    for (uint32_t key : {kUp, kLeft, kDown, kRight, kUp}) {
        press(key);
        EXPECT_EQ(text, page(0, 3)) << "after key " << key;
    }
}

TEST_F(GameMenuTest, AnEmptyHistoryLeavesTheWindowTextAsItWas) {
    addLines(*floor_, 4);
    ASSERT_TRUE(menu_->openRoot());
    pressAll({kDown, kDown, kDecide, kDecide});
    press(kCancel);
    floor_->getLogManager().reset();  // a new floor starts with no lines
    ASSERT_TRUE(menu_->openRoot());
    pressAll({kDown, kDown, kDecide, kDecide});
    auto* log = static_cast<Fenwarrow::SceneLayer::CLogMenu*>(menu(u"LogMenu"));
    ASSERT_EQ(menu_->getCurrent(), log);
    EXPECT_EQ(log->getWindow()->text, page(0, 3));
    EXPECT_EQ(log->getScrollLine(), 0);
    press(kUp);
    EXPECT_EQ(log->getWindow()->text, page(0, 3));
}

TEST_F(GameMenuTest, GivingUpAsksFirstThenLeavesForTheResultWithNoMenuOpen) {
    // The result flags are cleared first, so the given-up flag checked at the end can only come
    // from this run.
    floor_->getServices().getSettingDataManager()->getResultSetting().flags.fill(0);
    auto* reserve = static_cast<Fenwarrow::SceneLayer::CReserveMenu*>(menu(u"ReserveMenu"));
    ASSERT_TRUE(menu_->openRoot());
    // The second entry of the reserve menu is the give-up. Deciding it asks for confirmation, and
    // cancel dismisses the question without leaving the reserve menu.
    pressAll({kUp, kDecide, kDown, kDecide});  // "中断", "断念する"
    ASSERT_TRUE(reserve->isConfirming());
    press(kCancel);
    EXPECT_FALSE(reserve->isConfirming()) << "cancel returns to the give-up entry";
    EXPECT_EQ(menu_->getCurrent(), reserve);
    // "いいえ" closes the question, leaves the reserve menu current and requests no scene.
    pressAll({kDecide, kDown, kDecide});  // "断念する", "いいえ"
    EXPECT_FALSE(reserve->isConfirming());
    EXPECT_EQ(menu_->getCurrent(), reserve);
    EXPECT_TRUE(services_->sceneChanges.empty());

    // "はい" closes every menu and sets the floor exiting. It requests scene 10 once through the
    // services and marks the result as given up.
    pressAll({kDecide, kUp, kDecide});  // "断念する", "はい"
    EXPECT_TRUE(menu_->isStackEmpty());
    EXPECT_EQ(menu_->getCurrent(), nullptr);
    EXPECT_FALSE(reserve->isOpen()) << "closed as backing out would close it";
    EXPECT_FALSE(menu(u"RootMenu")->isOpen());
    EXPECT_TRUE(floor_->isExiting());
    EXPECT_EQ(floor_->getRequestedScene(), 10);
    EXPECT_EQ(services_->sceneChanges, std::vector<int32_t>{10});
    EXPECT_EQ(floor_->getServices().getSettingDataManager()->getResultSetting().flags[Fenwarrow::kResultGaveUp], 1)
        << "the result scene shows the run as given up";
}

// "中断して終わる" asks first too; "はい" closes the menu and the floor suspends at the start of
// its next frame: written, it leaves for the title; not written, it plays on and its log says so,
// and the next menu opens afresh at the root with the player's status as it is then.
TEST_F(GameMenuTest, SuspendingAsksFirstThenLeavesForTheTitleOnceWrittenAndPlaysOnWhenNot) {
    using Result = Fenwarrow::Dungeon::IDungeonServices::SuspendResult;
    struct Case {
        Result result;
        bool leaves;
        float hunger;
    };
    // Cleared for the same reason as in the give-up test: the final check must see only this run's
    // flag.
    floor_->getServices().getSettingDataManager()->getResultSetting().flags.fill(0);
    player_->getStatus().setMaxHungerPoint(100.0f);
    auto* root = static_cast<Fenwarrow::SceneLayer::CRootMenu*>(menu(u"RootMenu"));
    auto* reserve = static_cast<Fenwarrow::SceneLayer::CReserveMenu*>(menu(u"ReserveMenu"));
    // The failed round runs first, so the written round also shows the menu reopening cleanly
    // after a failed suspend. Each round sets its own hunger, so the panel has to be rebuilt to
    // match.
    for (const Case& test : {Case{Result::kFailed, false, 90.0f}, Case{Result::kWritten, true, 80.0f}}) {
        SCOPED_TRACE(test.leaves ? "written" : "not written");
        int suspends = 0;
        // Counts calls and answers with the round's result. The lambda holds test by reference,
        // which stays valid for the loop body it runs in.
        services_->suspend = [&](Fenwarrow::Dungeon::CDungeon& floor) {
            EXPECT_EQ(&floor, floor_.get());
            ++suspends;
            return test.result;
        };
        // The second round opens the menu again after the first one's suspend failed.
        player_->getStatus().setHungerPoint(test.hunger);
        ASSERT_TRUE(menu_->openRoot());
        EXPECT_EQ(root->getWindow()->getSelectedItemIndex(), 0) << "the root opens at its first entry";
        EXPECT_EQ(root->getStatusWindow()->text, root->buildStatusText()) << "the panel shows the player as now";
        EXPECT_FALSE(reserve->isOpen());
        // "中断して終わる" is the first entry of the reserve menu, so decide picks it without moving.
        pressAll({kUp, kDecide, kDecide});  // "中断", "中断して終わる"
        ASSERT_TRUE(reserve->isConfirming());
        press(kDecide);  // "はい"
        EXPECT_TRUE(menu_->isStackEmpty());
        EXPECT_EQ(menu_->getCurrent(), nullptr);
        EXPECT_FALSE(reserve->isOpen()) << "closed as backing out would close it";
        EXPECT_FALSE(root->isOpen());
        EXPECT_EQ(suspends, 0) << "nothing is written from inside the player's turn";
        // The line count taken before the update lets the check below tell whether the update
        // added the failure message.
        const std::size_t lines = floor_->getLogManager().getHistory().size();
        // The suspend runs here, at the start of the floor's next frame, exactly once.
        floor_->update();
        EXPECT_EQ(suspends, 1);
        EXPECT_EQ(floor_->isExiting(), test.leaves);
        const auto& history = floor_->getLogManager().getHistory();
        // A failed suspend leaves "中断できませんでした。" as a new newest line and keeps the floor. For a
        // written one this does not hold, and the floor exits.
        EXPECT_EQ(history.size() > lines && history.back() == u"中断できませんでした。", !test.leaves);
    }
    // Only the written round requested a scene: 5, recorded once. The run is not marked as given
    // up.
    EXPECT_EQ(floor_->getRequestedScene(), 5);
    EXPECT_EQ(services_->sceneChanges, std::vector<int32_t>{5});
    EXPECT_EQ(floor_->getServices().getSettingDataManager()->getResultSetting().flags[Fenwarrow::kResultGaveUp], 0)
        << "a suspended run is not given up";
}

}  // namespace
}  // namespace MenuTest
