/*
 * Checks the value rules of CActorStatus and how a CPlayer reacts to its own events, to carried
 * items, to a failed setup and to a floor change. The status tests need no game. A table of cases
 * runs each setter on a new CActorStatus, so one case's clamp cannot change another case's start.
 * The Actor fixture builds one CPlayer over a TestGameContext for the event and inventory tests.
 */
#include "game/actor/CActor.h"

#include <cmath>

#include <gtest/gtest.h>

#include "game/actor/CPlayer.h"
#include "game/item/CItem.h"
#include "tests/game/shell/GameTestContext.h"

namespace {

using Fenwarrow::Actor::CActorStatus;
using Fenwarrow::Actor::CPlayer;
using Fenwarrow::Item::CItem;

TEST(ActorStatus, SettersClampIntoTheirRanges) {
    // Both function pointers come from captureless lambdas, and both return float, so integer
    // getters are cast to float and one exact comparison covers every case.
    struct Case {
        void (*set)(CActorStatus&);
        float (*get)(const CActorStatus&);
        float expected;
        const char* what;
    } cases[] = {
        {[](CActorStatus& s) { s.setLevel(0); }, [](const CActorStatus& s) { return float(s.getLevel()); }, 1,
         "level 0"},
        {[](CActorStatus& s) { s.setLevel(120); }, [](const CActorStatus& s) { return float(s.getLevel()); }, 99,
         "level 120"},
        {[](CActorStatus& s) {
             // The order matters here: life 80 is set first, then a max life of 50 pulls it down
             // to 50. The other order would only test the life setter.
             s.setLife(80);
             s.setMaxLife(50);
         },
         [](const CActorStatus& s) { return s.getLife(); }, 50, "max life lowers life"},
        {[](CActorStatus& s) { s.setLife(NAN); }, [](const CActorStatus& s) { return s.getLife(); }, 0, "NaN life"},
        {[](CActorStatus& s) { s.setMaxForce(20); }, [](const CActorStatus& s) { return float(s.getMaxForce()); }, 15,
         "max force 20"},
        {[](CActorStatus& s) {
             // The max is set first here, so setForce(9) is clamped against 8 rather than against
             // the default maximum.
             s.setMaxForce(8);
             s.setForce(9);
         },
         [](const CActorStatus& s) { return float(s.getForce()); }, 8, "force above max"},
        {[](CActorStatus& s) { s.setEXP(3000000); }, [](const CActorStatus& s) { return float(s.getEXP()); }, 2760000,
         "EXP"},
        {[](CActorStatus& s) { s.setTurnCount(-2); }, [](const CActorStatus& s) { return float(s.getTurnCount()); }, 0,
         "turn count"},
        {[](CActorStatus& s) { s.setMaxHungerPoint(50); }, [](const CActorStatus& s) { return s.getHungerPoint(); }, 50,
         "max hunger lowers hunger"},
        {[](CActorStatus& s) { s.setPower(400); }, [](const CActorStatus& s) { return s.getPower(); }, 299, "power"},
    };
    for (const Case& c : cases) {
        // A new status for each case keeps every other field at its default while one setter is
        // tested.
        CActorStatus fresh;
        c.set(fresh);
        EXPECT_EQ(c.get(fresh), c.expected) << c.what;
    }
}

// Names exist for indices 0 through 8, and both sides of that range, 9 and -1, give nullptr rather
// than a string.
TEST(ActorStatus, SpecialAbilityNamesAndCategoryWeights) {
    EXPECT_EQ(std::u16string(CActorStatus::getSpecialAbilityName(0)), u"目薬");
    EXPECT_EQ(std::u16string(CActorStatus::getSpecialAbilityName(8)), u"呪詛返し");
    EXPECT_EQ(CActorStatus::getSpecialAbilityName(9), nullptr);
    EXPECT_EQ(CActorStatus::getSpecialAbilityName(-1), nullptr);

    CActorStatus status;
    EXPECT_EQ(status.getCategoryWeight(0), 1.0f);
    EXPECT_EQ(status.getCategoryWeight(1), 0.0f);
    // Setting or clearing a category bit also sets that category's weight to 1 or 0, as 13 and 0
    // show.
    status.setCategory(13, true);
    status.setCategory(0, false);
    EXPECT_TRUE(status.getCategory(13));
    EXPECT_EQ(status.getCategoryWeight(13), 1.0f);
    EXPECT_EQ(status.getCategoryWeight(0), 0.0f);
    // A bit past the categories is only a bit: there is no weight to write.
    status.setCategory(14, true);
    // After both calls bit 14 reads true and bit 40 reads false, so bits are kept only up to some
    // limit above the weighted categories.
    status.setCategory(40, true);
    EXPECT_TRUE(status.getCategory(14));
    EXPECT_FALSE(status.getCategory(40));
    EXPECT_EQ(status.getCategoryWeight(14), 0.0f);
    status.clearCategory();
    EXPECT_EQ(status.getCategoryBits(), 0u);
    EXPECT_EQ(status.getCategoryWeight(13), 1.0f);  // clearing the bits keeps the weights
}

// player_ is built from context_, so context_ must stay declared first: members are constructed in
// declaration order.
class Actor : public ::testing::Test {
protected:
    GameTest::TestGameContext context_;
    CPlayer player_{context_};
};

TEST_F(Actor, PlayerBelowOnePointOfLifeEndsAtZero) {
    // Life 0.9 already counts as not alive, and the damage event then snaps it to exactly 0.
    player_.getStatus().setLife(0.9f);
    EXPECT_FALSE(player_.isAlive());
    player_.getEventHolder().onDamage();  // the actor's own listener part hears its events
    EXPECT_EQ(player_.getStatus().getLife(), 0.0f);
    player_.getStatus().setLife(1.0f);
    // At exactly 1.0 the direct onDamage call leaves life as it is, so only values below one are
    // dropped to zero.
    player_.onDamage();
    EXPECT_EQ(player_.getStatus().getLife(), 1.0f);
}

TEST_F(Actor, CarriedItemsHearTheActorsEventsUntilRemoved) {
    auto first = std::make_shared<CItem>(context_, 1);
    auto second = std::make_shared<CItem>(context_, 2);
    player_.addItem(first);
    EXPECT_FALSE(player_.insertItem(second, 2));  // past the end
    EXPECT_TRUE(player_.insertItem(second, 0));
    EXPECT_EQ(player_.findItem(second.get()), 0);
    EXPECT_EQ(player_.findItem(first.get()), 1);
    // Three listeners: the actor's own listener part plus one for each of the two carried items.
    EXPECT_EQ(player_.getEventHolder().getListeners().size(), 3u);
    // Their looks are rebuilt with the actor's, in inventory order.
    EXPECT_EQ(player_.getDependentObjects(),
              (std::vector<std::shared_ptr<Fenwarrow::Dungeon::CCellObject>>{second, first}));

    // removeItem hands back the shared pointer it held, and a second removal of the same item
    // finds nothing and gives nullptr. The listener count falls back to two.
    EXPECT_EQ(player_.removeItem(second.get()), second);
    EXPECT_EQ(player_.removeItem(second.get()), nullptr);
    EXPECT_EQ(player_.findItem(second.get()), -1);
    EXPECT_EQ(player_.getEventHolder().getListeners().size(), 2u);
}

TEST_F(Actor, SetupFailsWithoutItsScriptsOrModules) {
    TempFolder folder;
    // The archive is opened with no files, so setup finds neither scripts nor modules and must
    // leave the actor with no directory.
    ScriptTest::openArchive(folder, context_.reader, {});
    EXPECT_FALSE(player_.setup(u"Actor/Player/HERO/"));
    EXPECT_FALSE(player_.isSetup());
    EXPECT_TRUE(player_.getActorDirectory().empty());
}

TEST_F(Actor, ChangingFloorClearsStabilityAndShowsTheActor) {
    // Stability state 4 is set and the actor is hidden, so the floor-change event can be seen to
    // reset both.
    player_.getStatus().setStabilityState(4, true);
    player_.setVisible(false);
    player_.getEventHolder().onChangeFloor();
    EXPECT_FALSE(player_.getStatus().getStabilityState(4));
    EXPECT_TRUE(player_.isVisible());
    EXPECT_EQ(player_.getDrawPriority(), 8500000);
    EXPECT_EQ(player_.getActorID(), -1);
}

}  // namespace
