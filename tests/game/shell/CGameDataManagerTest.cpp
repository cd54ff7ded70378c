/*
 * Tests CGameDataManager through the fixture's data_ manager: player creation, bounds on the
 * global value arrays, money, rankings, equipment indices, storage, sorting and background music.
 * The fixture's carry helper gives the player an item and appends it to the list, and make builds
 * one the player does not hold. Equipment is kept as indices into the player's item list, so
 * several tests check that those indices follow the list when items are removed or sorted. The
 * last test plays and stops music on a worker thread while this thread keeps reading the playing
 * source.
 */
#include "game/gamedata/CGameDataManager.h"

#include <atomic>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include "tests/game/shell/GameDataFixture.h"

namespace {

using Fenwarrow::CGameDataManager;
using Fenwarrow::CResultInfo;
using Fenwarrow::Item::CItem;

using GameData = GameTest::GameDataFixture;

// Each value checked here comes out of the player scripts, so a change to their data changes these
// expectations.
TEST_F(GameData, CreatesThePlayerFromItsTwoScripts) {
    auto player = data_->getPlayer();
    EXPECT_EQ(player->getName(), u"旅人");
    EXPECT_EQ(player->getActorID(), 7);  // "setup" ran first, then "Actor.initialize"
    EXPECT_TRUE(player->isSetup());
    EXPECT_EQ(player->getActorDirectory(), u"Actor/Player/HERO/");
    EXPECT_EQ(player->getActorType(), Fenwarrow::Actor::CActor::kPlayer);
}

// The archive holds the player scripts but, without the fixture's modules, set-up fails, and the
// manager must then answer nullptr from every player lookup instead of reaching a missing player.
TEST(GameDataWithoutModules, FailedPlayerSetUpLeavesNoPlayer) {
    TempFolder folder;
    GameTest::TestGameContext context;
    ScriptTest::openArchive(folder, context.reader,
                            {{u"Actor/Player/HERO/setup.lua.lcd", GameTest::dataChunk("player_setup"), false},
                             {u"Actor/Player/HERO/actor.lua.lcd", GameTest::dataChunk("player_actor"), false}});
    CGameDataManager data(context);
    EXPECT_EQ(data.getPlayer(), nullptr);
    // Both of these calls go through the player, so they are checked to return nullptr when there
    // is none.
    EXPECT_EQ(data.removePlayerItem(nullptr), nullptr);
    EXPECT_EQ(data.getEquippedWeaponItem(), nullptr);
}

// For ints this pins the valid range to 0..1023: 1024 is refused while 1023 takes a write and
// reads it back. The extreme values catch a bounds check that wraps back into range.
TEST_F(GameData, GlobalIndicesOutsideTheArraysReadZeroAndWriteNothing) {
    for (int32_t index : {-1, 1024, INT32_MIN, INT32_MAX}) {
        data_->setGlobalFlag(index, true);
        data_->setGlobalInt(index, 77);
        data_->setGlobalFloat(index, 7.5f);
        EXPECT_FALSE(data_->getGlobalFlag(index)) << index;
        EXPECT_EQ(data_->getGlobalInt(index), 0) << index;
        EXPECT_EQ(data_->getGlobalFloat(index), 0.0f) << index;
    }
    // Fresh slots read 0, so the loop above wrote nothing into the first or last slot.
    EXPECT_EQ(data_->getGlobalInt(0), 0);
    EXPECT_EQ(data_->getGlobalInt(1023), 0);
    data_->setGlobalInt(1023, 5);
    data_->setGlobalFlag(15, true);
    EXPECT_EQ(data_->getGlobalInt(1023), 5);
    EXPECT_TRUE(data_->getGlobalFlag(15));
    // Category 14 and -1 both have no storage list.
    EXPECT_EQ(data_->getStorageItemList(14), nullptr);
    EXPECT_EQ(data_->getStorageItemList(-1), nullptr);
}

// Only values above 999999 are clamped; -5 is stored as it is.
TEST_F(GameData, MoneyIsCappedAboveOnly) {
    data_->setPlayerMoney(1500000);
    EXPECT_EQ(data_->getPlayerMoney(), 999999);
    data_->setPlayerMoney(-5);
    EXPECT_EQ(data_->getPlayerMoney(), -5);
}

// The empty braces zero every field, so playerName is empty unless set afterwards.
CResultInfo record(int32_t score, float time, int32_t turns, bool cleared) {
    CResultInfo info{};
    info.valid = 1;
    info.score = score;
    info.playTime = time;
    info.turnCount = turns;
    info.cleared = cleared ? 1 : 0;
    return info;
}

// byScore is a reference, so each later read sees the list as it stands after the last add.
TEST_F(GameData, RankingsKeepTheFiveBestInStableOrder) {
    const auto& byScore = data_->getRankingByScore();
    for (const CResultInfo& entry : byScore) {
        ASSERT_EQ(entry.valid, 1);  // the sample records fill every list
    }
    const int32_t fifth = byScore[4].score;
    CResultInfo equal = record(fifth, 1.0f, 1, false);
    Fenwarrow::CResultInfo::setText(equal.playerName, u"後から");
    // A score equal to the fifth does not push the earlier entry out, so ties keep their order.
    data_->addRankingRecord(equal);
    EXPECT_NE(std::u16string(byScore[4].playerName), u"後から");
    // A copy, not a reference, so the memcmp calls below compare the list before and after.
    const auto timesBefore = data_->getRankingByTime();

    // A new best shifts every entry down one place: the old first becomes second, one below the
    // new first, and the old fifth drops out.
    data_->addRankingRecord(record(byScore[0].score + 1, 1.0f, 1, false));
    EXPECT_EQ(byScore[0].score, byScore[1].score + 1);
    EXPECT_NE(byScore[4].score, fifth);
    // Not cleared: the time and turn lists stay as they were.
    EXPECT_EQ(std::memcmp(timesBefore.data(), data_->getRankingByTime().data(), sizeof(CResultInfo) * 5), 0);

    // A clear whose time was not counted (no replay recorded it) leaves them as they were too.
    data_->addRankingRecord(record(0, 0.0f, 0, true));
    EXPECT_EQ(std::memcmp(timesBefore.data(), data_->getRankingByTime().data(), sizeof(CResultInfo) * 5), 0);
    // The turn list also refuses a clear with zero turns.
    EXPECT_NE(data_->getRankingByTurns()[0].turnCount, 0);

    // Lower time and fewer turns rank higher: 0.5 and 2 both go to the top.
    data_->addRankingRecord(record(0, 0.5f, 2, true));
    EXPECT_EQ(data_->getRankingByTime()[0].playTime, 0.5f);
    EXPECT_EQ(data_->getRankingByTurns()[0].turnCount, 2);
}

// Carried in this order, the items sit at drug 0, shield 1, amulet 2, weapon 3.
TEST_F(GameData, EquipmentFollowsTheListAsItShifts) {
    auto first = carry(CItem::kDrug, u"薬");
    carry(CItem::kShield, u"盾");
    auto amulet = carry(CItem::kAmulet, u"守");
    auto weapon = carry(CItem::kWeapon, u"剣");
    auto stranger = make(CItem::kWeapon, u"他");

    // The setters return the item's index, or -1 with nothing equipped, when the category is wrong
    // or the item is not carried.
    EXPECT_EQ(data_->setEquippedWeaponItem(first.get()), -1);     // wrong category
    EXPECT_EQ(data_->setEquippedWeaponItem(stranger.get()), -1);  // not carried
    EXPECT_EQ(data_->getEquippedWeaponIndex(), -1);
    EXPECT_EQ(data_->setEquippedWeaponItem(weapon.get()), 3);
    EXPECT_EQ(data_->setEquippedAmuletItem(amulet.get()), 2);

    // Removing index 0 moves each later item down one, and the stored indices follow: weapon 3 to
    // 2, amulet 2 to 1.
    EXPECT_EQ(data_->removePlayerItem(first.get()), first);
    EXPECT_EQ(data_->getEquippedWeaponIndex(), 2);
    EXPECT_EQ(data_->getEquippedWeaponItem(), weapon);
    EXPECT_EQ(data_->getEquippedAmuletIndex(), 1);

    // Removing the equipped weapon unequips it.
    EXPECT_EQ(data_->removePlayerItem(weapon.get()), weapon);
    EXPECT_EQ(data_->getEquippedWeaponIndex(), -1);
    EXPECT_EQ(data_->getEquippedAmuletItem(), amulet);
    EXPECT_EQ(data_->removePlayerItem(stranger.get()), nullptr);

    // Passing nullptr unequips and also returns -1.
    EXPECT_EQ(data_->setEquippedAmuletItem(nullptr), -1);
    EXPECT_EQ(data_->getEquippedAmuletIndex(), -1);
    // An index past the list reads as nothing equipped.
    data_->setEquippedShieldIndex(10);
    EXPECT_EQ(data_->getEquippedShieldItem(), nullptr);
}

// Dropping moves an item from the player into the storage list of its category; taking it back
// appends it to the now empty player list at index 0.
TEST_F(GameData, ItemsMoveBetweenPlayerAndStorage) {
    auto herb = carry(CItem::kDrug, u"薬");
    data_->dropPlayerItem(herb.get());
    EXPECT_EQ(data_->getPlayer()->findItem(herb.get()), -1);
    ASSERT_EQ(data_->getStorageItemList(CItem::kDrug)->size(), 1u);

    data_->storageItemToPlayer(herb.get());
    EXPECT_EQ(data_->getStorageItemList(CItem::kDrug)->size(), 0u);
    EXPECT_EQ(data_->getPlayer()->findItem(herb.get()), 0);
    // Once the item is back with the player, storage no longer holds it.
    EXPECT_EQ(data_->removeStorageItem(herb.get()), nullptr);

    data_->setPlayerMoney(300);
    data_->setEquippedWeaponIndex(0);
    // Clearing empties the list, zeroes the money and unequips, so no index is left pointing into
    // an empty list.
    data_->clearPlayerBelongings();
    EXPECT_TRUE(data_->getPlayer()->getItemList().empty());
    EXPECT_EQ(data_->getPlayerMoney(), 0);
    EXPECT_EQ(data_->getEquippedWeaponIndex(), -1);
}

// Equipped items go first as shield, weapon, amulet; the rest are grouped with weapons before
// drugs and sorted by name within a group.
TEST_F(GameData, SortingPutsEquipmentFirstThenCategoriesByName) {
    auto drugB = carry(CItem::kDrug, u"b");
    auto weaponA = carry(CItem::kWeapon, u"a");
    auto weaponZ = carry(CItem::kWeapon, u"z");
    auto drugA = carry(CItem::kDrug, u"a");
    auto shield = carry(CItem::kShield, u"y");
    auto amulet = carry(CItem::kAmulet, u"x");
    ASSERT_GE(data_->setEquippedWeaponItem(weaponZ.get()), 0);
    ASSERT_GE(data_->setEquippedShieldItem(shield.get()), 0);
    ASSERT_GE(data_->setEquippedAmuletItem(amulet.get()), 0);

    data_->sortPlayerItems();
    const auto& list = data_->getPlayer()->getItemList();
    const std::vector<std::shared_ptr<CItem>> expected = {shield, weaponZ, amulet, weaponA, drugA, drugB};
    ASSERT_EQ(list.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(list.at(i), expected[i]) << i;
    }
    // After the sort the stored indices point at the equipped items' new places.
    EXPECT_EQ(data_->getEquippedShieldIndex(), 0);
    EXPECT_EQ(data_->getEquippedWeaponIndex(), 1);
    EXPECT_EQ(data_->getEquippedAmuletIndex(), 2);
}

// playBGM returns true only when it starts a new source; the same path without force keeps the
// playing source.
TEST_F(GameData, MusicRestartsOnlyWhenForcedOrChanged) {
    EXPECT_TRUE(data_->playBGM(u"BGM/bgm001.ogg", false));
    auto first = data_->getBGMInfo().source;
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(data_->playBGM(u"BGM/bgm001.ogg", false));
    EXPECT_EQ(data_->getBGMInfo().source, first);
    EXPECT_TRUE(data_->playBGM(u"BGM/bgm001.ogg", true));
    EXPECT_NE(data_->getBGMInfo().source, first);
    data_->stopBGM();
    EXPECT_TRUE(data_->getBGMInfo().path.empty());
    EXPECT_EQ(data_->getBGMInfo().source, nullptr);
}

}  // namespace

namespace {

// The floor worker changes the music during a set-up while the game thread looks at the playing
// source every frame (to pause it under a system sound). Without the record's lock the source
// pointer is copied while it is being replaced and released.
TEST_F(GameData, MusicChangedOnAWorkerWhileTheGameThreadReadsIt) {
    constexpr int kChanges = 3000;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i < kChanges; ++i) {
            // Alternating paths and forcing every third call exercise both the change path and the
            // restart path.
            data_->playBGM(i % 2 == 0 ? u"BGM/bgm001.ogg" : u"BGM/bgm002.ogg", i % 3 == 0);
            // Every seventh call also stops the music, so the reader sees a null source too.
            if (i % 7 == 0) {
                data_->stopBGM();
            }
        }
        done.store(true);
    });
    // getState is called on every non-null source read, so a source released during the read would
    // be touched.
    while (!done.load()) {
        if (const auto source = data_->getBGMSource()) {
            source->getState();
        }
    }
    worker.join();
    // Once the worker has finished, a plain play of a new path must still start and record its
    // path, showing the record was left consistent.
    data_->playBGM(u"BGM/bgm003.ogg", false);
    ASSERT_NE(data_->getBGMSource(), nullptr);
    EXPECT_EQ(data_->getBGMInfo().path, u"BGM/bgm003.ogg");
}

}  // namespace
