// The common save through real objects: every field round-trips, a file that cannot be read is
// set aside and never written over, and bad records fail the whole load.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>

#include "engine/system/OxOrvexManager.h"
#include "engine/thread/OxThreadManager.h"
#include "game/condition/CConditionController.h"
#include "game/save/CGameSaveController.h"
#include "game/save/CGameSerializer.h"
#include "game/save/CSaveDataController.h"
#include "game/save/oldcondition/CConditionController.h"
#include "game/scriptcommand/CActorCommand.h"
#include "game/scriptcommand/CMossbellLibCommand.h"
#include "game/services/SettingRecords.h"
#include "tests/engine/io/TempFolder.h"
#include "tests/game/save/SaveTestWorld.h"
#include "tools/savetool/SaveInspection.h"

namespace {

using Fenwarrow::CGameDataManager;
using Fenwarrow::CGameSaveController;
using Fenwarrow::CSaveDataController;
using Fenwarrow::Item::CItem;
using SaveTest::OxSerializer;

// Scene number handed to every controller and serializer here; a load checks it through the saved
// scene integer in the global table.
constexpr int32_t kSceneId = 7;
// Where the player's record starts in a body with an empty identification table.
constexpr std::size_t kPlayerOffset = 1024 + 4 * 1024 + 4 * 1024 + 3 * 5 * 2404 + 4 + 12 + 4;
// Where the four money bytes start in a body from savedBody(). The ranking part is 3 * 5 = 15
// records of 2404 bytes ending here: the "rankings cut" case expects record 14 to start at
// kMoneyOffset - 2404 = 45276 - 2404 = 42872. The identification count follows at kMoneyOffset +
// 16, so with no entries the player starts at + 20.
constexpr std::size_t kMoneyOffset = 1024 + 4 * 1024 + 4 * 1024 + 3 * 5 * 2404;

// Each test gets a fresh temporary folder and world. root_ is declared first so it is built before
// the world, and TearDown takes both down before the thread manager is released.
class CommonSave : public ::testing::Test {
protected:
    // A new controller per call, so anything a later call sees must come from the files and the
    // world, not from an earlier controller. Tests that read the load error or set-aside path keep
    // one instance.
    CGameSaveController controller() { return CGameSaveController(world_.context, world_.settings, kSceneId); }
    // The game data the world owns. d.reset() replaces its player, so take references again after
    // a reset.
    CGameDataManager& data() { return *world_.gameData; }

    // Writes the serializer's bytes as a current-format "c000.bin".
    void writeBody(const std::vector<uint8_t>& body) {
        // The body goes in as one raw block, exactly as savedBody() returned it or as a case
        // damaged it.
        OxSerializer data;
        data.writeBlock(body.data(), body.size());
        CSaveDataController container;
        // The header has to be prepared before writeContainer, which wraps the body in the 16-byte
        // current-format header the load checks.
        container.prepareHeader();
        ASSERT_TRUE(container.writeContainer(data, u"c000.bin"));
    }
    // Serializes the live game data with no container around it, so the offset constants apply to
    // the result directly.
    std::vector<uint8_t> savedBody() {
        OxSerializer data;
        EXPECT_TRUE(Fenwarrow::CGameSerializer(world_.context, world_.settings, kSceneId).serialize(data));
        return data.getBuffer();
    }

    // Members are destroyed only after TearDown returns, so the world and root manager are reset
    // here by hand. That puts them out of the way before the thread manager is released, world
    // first, in the reverse of their construction.
    void TearDown() override {
        worldHolder_.reset();
        root_.reset();
        Orvex::Thread::OxThreadManager::release();
    }

    std::unique_ptr<Orvex::OxOrvexManager> root_ = std::make_unique<Orvex::OxOrvexManager>();
    TempFolder folder_;
    std::unique_ptr<SaveTest::World> worldHolder_ = std::make_unique<SaveTest::World>(folder_);
    SaveTest::World& world_ = *worldHolder_;
};

// Sets at least one value in every saved part, saves, resets both the game data and the settings,
// and loads. Every value must then come back from the file, not from memory.
TEST_F(CommonSave, EveryFieldComesBackAfterAReset) {
    CGameDataManager& d = data();
    // Flags 0 and 1023 are set as the first and last indexes in play here; flag 1, left clear,
    // must come back clear.
    d.setGlobalFlag(0, true);
    d.setGlobalFlag(1023, true);
    d.setGlobalInt(5, -77);
    d.setGlobalInt(1023, 123456);
    d.setGlobalFloat(9, 2.5f);
    Fenwarrow::CResultInfo record{};
    record.valid = 1;
    record.score = 999999;
    Fenwarrow::CResultInfo::setText(record.playerName, u"ふぇん");
    d.addRankingRecord(record);
    d.setPlayerMoney(4321);
    // Inserted out of key order (2, then 1) with one entry identified and one empty temporary
    // name; both must survive, so the count is 2.
    d.getUnidentifiedItems().insertOrAssign(2, {2, true, u"謎の壺", u"たぶん水"});
    d.getUnidentifiedItems().insertOrAssign(1, {1, false, u"A", u""});

    auto& player = *d.getPlayer();
    player.getStatus().setLevel(12);
    player.getStatus().setMaxLife(150.0f);
    player.getStatus().setLife(77.5f);
    player.getStatus().setCategory(3, true);
    player.getStatus().setStabilityState(4, true);
    player.setName(u"勇者");
    player.setVisible(false);
    player.setAnimationSpeed(1.5f);
    player.setTurnState(2);
    player.setActionsLeft(3);
    player.setJoinedThisRound(true);
    player.setMotionLock(1);
    player.restoreMotionRecord(u"Walk", true, true, false);
    player.getAnimation()->setFPS(24.0f);
    SaveTest::setMemo(player, 4242);
    // Each world_.item(n) is a new item of kind n, so the sword and the trap below are separate
    // objects of the same kind.
    auto sword = world_.item(1);
    sword->getStatus().setBaseAttack(3);
    sword->getStatus().setAttack(7);
    sword->getStatus().setSlotCount(4);
    sword->getStatus().addAbility(9);
    sword->getCategoryWeights()[5] = 0.25f;
    sword->setName(u"剣");
    player.addItem(sword);
    auto pot = world_.item(2);
    pot->pushItemIntoItemList(world_.item(1060));
    pot->getItemList().at(0)->getStatus().setUseIfTaken(true);  // listed anyway: kind 1060
    player.addItem(pot);
    auto trap = world_.item(1);
    trap->getStatus().setUseIfTaken(true);  // not listed: not saved
    player.addItem(trap);
    // Index 0 points at the sword. After loading, the equipped item must be the new sword object,
    // so the index is resolved again against the loaded list.
    d.setEquippedWeaponIndex(0);
    // Storage lists 0 and 13 are used as the lowest and highest lists this test fills.
    d.getStorageItemList(0)->push_back(world_.item(1));
    d.getStorageItemList(13)->push_back(world_.item(2));
    Fenwarrow::setSettingText(world_.settings.getWorldMapSetting().nextDungeonScriptPath, u"Dungeon/X/001.lua");
    world_.settings.getResultSetting().lastFloorNumber = 9;

    // The values to compare against are captured only after the save, so anything the save itself
    // writes into the settings is part of the expected state.
    ASSERT_TRUE(controller().saveCommonData());
    const auto settingsBefore = world_.settings.getWorldMapSetting();
    const auto resultBefore = world_.settings.getResultSetting();
    // Resetting data and settings between save and load means every later check can pass only if
    // the file carried the value.
    d.reset();
    world_.settings.resetSceneSettings();
    world_.settings.resetResultSetting();
    ASSERT_TRUE(controller().loadCommonData());

    EXPECT_TRUE(d.getGlobalFlag(0));
    EXPECT_TRUE(d.getGlobalFlag(1023));
    EXPECT_FALSE(d.getGlobalFlag(1));
    EXPECT_EQ(d.getGlobalInt(5), -77);
    EXPECT_EQ(d.getGlobalInt(1023), 123456);
    // Not set by the test: the save stores kSceneId in this global integer.
    EXPECT_EQ(d.getGlobalInt(Fenwarrow::CGameSerializer::kSavedSceneInt), kSceneId);
    EXPECT_EQ(d.getGlobalFloat(9), 2.5f);
    EXPECT_EQ(d.getRankingByScore()[0].score, 999999);
    EXPECT_EQ(std::u16string(d.getRankingByScore()[0].playerName), u"ふぇん");
    EXPECT_EQ(d.getPlayerMoney(), 4321);
    ASSERT_NE(d.findUnidentifiedItemInfo(2), nullptr);
    EXPECT_TRUE(d.findUnidentifiedItemInfo(2)->unidentified);
    EXPECT_EQ(d.findUnidentifiedItemInfo(2)->name, u"謎の壺");
    EXPECT_EQ(d.findUnidentifiedItemInfo(2)->temporaryName, u"たぶん水");
    EXPECT_EQ(d.getUnidentifiedItems().count(), 2);

    const auto& back = *d.getPlayer();
    // The loaded player is a new object, so the checks below read the file's values, not the old
    // instance.
    EXPECT_NE(&back, &player);
    EXPECT_EQ(back.getStatus().getLevel(), 12);
    EXPECT_EQ(back.getStatus().getMaxLife(), 150.0f);
    EXPECT_EQ(back.getStatus().getLife(), 77.5f);
    EXPECT_EQ(back.getStatus().getCategoryBits(), 1u << 3);
    EXPECT_EQ(back.getStatus().getStabilityBits(), 1u << 4);
    EXPECT_EQ(back.getName(), u"勇者");
    EXPECT_FALSE(back.isVisible());
    EXPECT_EQ(back.getAnimationSpeed(), 1.5f);
    EXPECT_EQ(back.getTurnState(), 2);
    // getActionsLeft is called through the CTurn base on a non-const reference, hence the
    // const_cast.
    EXPECT_EQ(const_cast<Fenwarrow::Actor::CPlayer&>(back).Fenwarrow::Dungeon::CTurn::getActionsLeft(), 3);
    EXPECT_TRUE(back.getJoinedThisRound());
    EXPECT_EQ(back.getMotionLock(), 1);
    EXPECT_EQ(back.getMotionName(), u"Walk");
    EXPECT_TRUE(back.getMotionKeepIfPlaying());
    EXPECT_TRUE(back.getMotionWithDirection());
    EXPECT_FALSE(back.getMotionLoop());
    EXPECT_EQ(back.getAnimation()->getFPS(), 24.0f);
    EXPECT_EQ(SaveTest::memoOf(back), 4242);
    // Two items, not three: the sword and the pot. The trap, marked to be used when taken, is
    // dropped, while the kind 1060 item inside the pot is kept despite the same mark.
    ASSERT_EQ(back.getItemList().size(), 2u);
    const auto& sword2 = *back.getItemList().at(0);
    EXPECT_EQ(sword2.getName(), u"剣");
    EXPECT_EQ(sword2.getStatus().getAttack(), 7);
    EXPECT_EQ(sword2.getStatus().getBaseAttack(), 3);
    EXPECT_TRUE(sword2.getStatus().checkAbility(9));
    EXPECT_EQ(const_cast<CItem&>(sword2).getCategoryWeights()[5], 0.25f);
    const auto& pot2 = *back.getItemList().at(1);
    ASSERT_EQ(pot2.getItemList().size(), 1u);
    EXPECT_EQ(pot2.getItemList().at(0)->getItemID(), 1060u);
    // The inner item's holder must point at the loaded pot, so holder links are rebuilt on load
    // and not copied from the old objects.
    EXPECT_EQ(pot2.getItemList().at(0)->getHolder(), &pot2);
    EXPECT_EQ(d.getEquippedWeaponItem().get(), &sword2);
    EXPECT_EQ(d.getStorageItemList(0)->size(), 1u);
    EXPECT_EQ(d.getStorageItemList(13)->size(), 1u);
    EXPECT_EQ(d.getStorageItemList(13)->at(0)->getItemID(), 2u);
    EXPECT_EQ(world_.settings.getWorldMapSetting(), settingsBefore);
    EXPECT_EQ(world_.settings.getResultSetting(), resultBefore);
}

// Money written straight into a saved body. Both 1000000, one past 999999, and 0xFFFFFFFF, which
// would read as -1 if taken as signed, must load as 999999.
TEST_F(CommonSave, MoneyAboveTheLimitIsLoadedAsTheLimit) {
    std::vector<uint8_t> body = savedBody();
    for (const uint32_t stored : {1000000u, 0xFFFFFFFFu}) {
        // Patches only the four money bytes and keeps the rest of the good body, so money is the
        // only thing that can change the outcome.
        std::memcpy(&body[kMoneyOffset], &stored, 4);
        writeBody(body);
        ASSERT_TRUE(controller().loadCommonData()) << stored;
        EXPECT_EQ(data().getPlayerMoney(), 999999);
    }
}

// A damaged save is set aside, under a name no later failure takes, and the game data is as
// without a save; neither a load nor the next save destroys it.
TEST_F(CommonSave, AnUnreadableSaveIsSetAsideAndTheDataReset) {
    // One good body; every case starts from a copy of it, so exactly one damage differs between
    // cases.
    const std::vector<uint8_t> good = savedBody();
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        // Container cases alter the written file, header included. Body cases alter the body
        // before it is wrapped, so the header stays valid.
        bool container;      // damage the file, not the body
        std::string reason;  // the check that refuses it, as the error line names it
    };
    // Only the first case expects the full reason with the byte position; the rest match a leading
    // part of the error line.
    const std::string player = " (body byte " + std::to_string(kPlayerOffset) + ")";
    const std::vector<Case> cases = {
        {"actor type 0", [](auto& b) { b[kPlayerOffset + 38] = 0; }, false,
         "the player's record cannot be read (its actor, items or script data)" + player},
        {"actor type 4", [](auto& b) { b[kPlayerOffset + 38] = 4; }, false, "the player's record"},
        {"short body", [](auto& b) { b.erase(b.end() - std::min<std::ptrdiff_t>(10, std::ssize(b)), b.end()); }, false,
         "the scene settings end early"},
        {"globals cut", [](auto& b) { b.resize(100); }, false,
         "the global flags, integers and reals end early (body byte 0)"},
        {"rankings cut", [](auto& b) { b.resize(kMoneyOffset - 100); }, false,
         "ranking record 14 ends early (body byte " + std::to_string(kMoneyOffset - 2404) + ")"},
        {"identification table too long", [](auto& b) { std::fill_n(b.begin() + kMoneyOffset + 16, 4, uint8_t{0xFF}); },
         false, "the identification table counts more entries than the body holds"},
        {"broken word pair", [](auto& f) { f[20] ^= 1; }, true, "the word pair at body byte 4 does not check"},
        {"unknown version", [](auto& f) { f[4] = 2 ^ 0xB5; }, true, "the header's version byte reads 2"},
        {"empty file", [](auto& f) { f.clear(); }, true, "the file is shorter than its 16-byte header (0 bytes)"},
    };
    // The set-aside name for each case: the first takes "c000.bin.bad", later ones
    // "c000.bin.bad1", "c000.bin.bad2" and so on, because earlier set-aside files stay in the
    // folder and must not be taken again.
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A good file is written even for container cases, which then read it back and damage it
        // in place.
        writeBody(good);
        if (c.container) {
            std::vector<uint8_t> file = folder_.readFile("c000.bin");
            c.damage(file);
            folder_.writeFile("c000.bin", file);
        } else {
            std::vector<uint8_t> body = good;
            c.damage(body);
            writeBody(body);
        }
        // Exact bytes of the damaged file, to prove the set-aside copy holds them unchanged.
        const std::vector<uint8_t> damaged = folder_.readFile("c000.bin");
        // Values a reset would clear, so the checks below show the failed load left the data as
        // with no save.
        data().setPlayerMoney(55);
        data().setGlobalFlag(3, true);
        auto save = controller();
        EXPECT_FALSE(save.loadCommonData());
        EXPECT_NE(save.getLoadError().find(c.reason), std::string::npos) << save.getLoadError();
        // Index 1 maps to "c000.bin.bad1", because "c000.bin.bad" is still there from case 0.
        const std::string aside = index == 0 ? "c000.bin.bad" : "c000.bin.bad" + std::to_string(index);
        EXPECT_EQ(save.getSetAsidePath(), Orvex::System::widen(aside));
        // The damaged file no longer sits under the save name; it was moved aside, not copied.
        EXPECT_FALSE(std::filesystem::exists(folder_ / "c000.bin"));
        EXPECT_EQ(folder_.readFile(aside), damaged);
        EXPECT_EQ(data().getPlayerMoney(), 0);
        EXPECT_FALSE(data().getGlobalFlag(3));
        ASSERT_NE(data().getPlayer(), nullptr);
        // The next save writes a new c000.bin; the set-aside file must still hold the damaged
        // bytes afterwards.
        ASSERT_TRUE(controller().saveCommonData());
        EXPECT_EQ(folder_.readFile(aside), damaged);
        ++index;
    }
}

// A factory that knows only kind 1 replaces the world's own before loading a save that stores a
// kind 2 item. The whole load fails, the file is set aside, and storage list 4 is left empty, not
// partly filled.
TEST_F(CommonSave, AStoredItemTheFactoryDoesNotKnowFailsTheLoad) {
    data().getStorageItemList(4)->push_back(world_.item(2));
    ASSERT_TRUE(controller().saveCommonData());
    Fenwarrow::Item::CItemFactory without2(world_.context);
    without2.addItemInfo(1, u"Item/A/");
    // The context keeps a plain pointer to this local factory.
    world_.context.itemFactory = &without2;
    EXPECT_FALSE(controller().loadCommonData());
    EXPECT_TRUE(std::filesystem::exists(folder_ / "c000.bin.bad"));
    EXPECT_EQ(data().getStorageItemList(4)->size(), 0u);
    // Put back before without2 goes out of scope, so teardown never reaches a destroyed factory.
    world_.context.itemFactory = &world_.factory;
}

// The game's real condition set on the player, every condition in a state of its own: the set
// comes back whole, and the carried items written after it in the actor's record still read.
TEST_F(CommonSave, ThePlayersConditionsComeBackWithTheRealConditionSet) {
    using Fenwarrow::Actor::Condition::CConditionController;
    // Every actor made from here on gets the game's real condition set; reset() below remakes the
    // player so that it has one.
    world_.context.makeConditions = [](Fenwarrow::Actor::CActor& actor) {
        return std::make_unique<CConditionController>(actor);
    };
    CGameDataManager& d = data();
    d.reset();  // a player made with its condition set
    // A byte image of a condition set, used to compare whole sets without naming every field.
    const auto image = [](CConditionController& set) {
        OxSerializer bytes;
        EXPECT_TRUE(set.serialize(bytes));
        return bytes.getBuffer();
    };
    auto* conditions = dynamic_cast<CConditionController*>(d.getPlayer()->getConditions());
    ASSERT_NE(conditions, nullptr);
    const std::vector<uint8_t> fresh = image(*conditions);
    // Every type gets its own state: mayAct is false when type % 3 == 0, and a counting condition
    // gets counter type + 2 (type 4: mayAct true, counter 6).
    for (int32_t type = 0; type < Fenwarrow::Actor::kConditionTypeCount; ++type) {
        Fenwarrow::Actor::Condition::CConditionBase* condition = conditions->getCondition(type);
        condition->setMayAct(type % 3 != 0);
        if (auto* counting = dynamic_cast<Fenwarrow::Actor::Condition::CCountingCondition*>(condition)) {
            counting->setCounter(type + 2);
        }
    }
    const std::vector<uint8_t> before = image(*conditions);
    // Guards the comparison after loading: had the changes not reached the bytes, an unchanged set
    // would also pass.
    ASSERT_NE(before, fresh);
    auto sword = world_.item(1);
    sword->setName(u"剣");
    d.getPlayer()->addItem(sword);
    d.getStorageItemList(13)->push_back(world_.item(2));

    ASSERT_TRUE(controller().saveCommonData());
    d.reset();
    auto* reset = dynamic_cast<CConditionController*>(d.getPlayer()->getConditions());
    ASSERT_NE(reset, nullptr);
    // A reset must restore a fresh set, so matching `before` after the load can only come from the
    // file.
    ASSERT_EQ(image(*reset), fresh);
    ASSERT_TRUE(controller().loadCommonData());

    auto* back = dynamic_cast<CConditionController*>(d.getPlayer()->getConditions());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(image(*back), before);
    for (int32_t type = 0; type < Fenwarrow::Actor::kConditionTypeCount; ++type) {
        const auto* counting =
            dynamic_cast<const Fenwarrow::Actor::Condition::CCountingCondition*>(back->getCondition(type));
        if (counting != nullptr) {
            EXPECT_TRUE(back->isCondition(type)) << type;
            EXPECT_EQ(counting->getCounter(), type + 2) << type;
        }
        EXPECT_EQ(back->getCondition(type)->getMayAct(), type % 3 != 0) << type;
    }
    // The items are written after the condition record, so reading them correctly shows the
    // condition record was read to its exact end.
    ASSERT_EQ(d.getPlayer()->getItemList().size(), 1u);
    EXPECT_EQ(d.getPlayer()->getItemList().at(0)->getName(), u"剣");
    ASSERT_EQ(d.getStorageItemList(13)->size(), 1u);
    EXPECT_EQ(d.getStorageItemList(13)->at(0)->getItemID(), 2u);
}

// With no c000.bin the load returns false but nothing is set aside: the path stays empty and no
// .bad file appears.
TEST_F(CommonSave, NoSaveIsNoFailureToReport) {
    auto save = controller();
    EXPECT_FALSE(save.loadCommonData());
    EXPECT_TRUE(save.getSetAsidePath().empty());
    EXPECT_FALSE(std::filesystem::exists(folder_ / "c000.bin.bad"));
}

}  // namespace

namespace {

using Fenwarrow::Actor::OldCondition::CConditionController;

// An old-format file, built by the save tool, loads into the current data, and the next save
// writes version 1; reading that back keeps the values.
TEST_F(CommonSave, AnOldSaveMigratesAndIsWrittenBackInTheCurrentFormat) {
    Orvex::Tools::SaveTool::OldSample sample;
    sample.playerItems = {1, 2};
    // Pairs of storage list and item kind: list 3 gets two items and list 13 one, as checked
    // below.
    sample.storage = {{3, 2}, {3, 1}, {13, 1060}};
    // The second of the player's two items, so the equipped item must be getItemList().at(1).
    sample.weaponIndex = 1;
    sample.playerScriptData = {4242};
    folder_.writeFile("c000.bin", Orvex::Tools::SaveTool::makeOldSample(sample));
    auto& result = world_.settings.getResultSetting();
    // A result field the old record lacks, which the load must keep.
    result.flags[0] = 9;  // not in the old record: kept
    // 200 characters fill the name past index 130; after the load the text reads empty, yet index
    // 130 is still 'x'.
    Fenwarrow::setSettingText(result.damageName, std::u16string(200, u'x'));

    ASSERT_TRUE(controller().loadCommonData());
    CGameDataManager& d = data();
    EXPECT_TRUE(d.getGlobalFlag(0));
    EXPECT_TRUE(d.getGlobalFlag(100));
    EXPECT_EQ(d.getGlobalInt(20), 42);
    EXPECT_EQ(d.getGlobalFloat(3), 0.5f);
    EXPECT_EQ(d.getPlayerMoney(), 1234567);  // the old format's money is taken as stored
    ASSERT_NE(d.getPlayer(), nullptr);
    EXPECT_EQ(d.getPlayer()->getStatus().getLevel(), 3);
    EXPECT_EQ(d.getPlayer()->getStatus().getLife(), 25.0f);
    EXPECT_EQ(SaveTest::memoOf(*d.getPlayer()), 4242);
    ASSERT_EQ(d.getPlayer()->getItemList().size(), 2u);
    EXPECT_EQ(d.getEquippedWeaponItem(), d.getPlayer()->getItemList().at(1));
    EXPECT_EQ(d.getStorageItemList(3)->size(), 2u);
    EXPECT_EQ(d.getStorageItemList(13)->size(), 1u);
    // No rankings and no identification table in the old body: as a reset leaves them.
    SaveTest::World fresh(folder_);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(std::memcmp(&d.getRankingByScore()[i], &fresh.gameData->getRankingByScore()[i],
                              sizeof(Fenwarrow::CResultInfo)),
                  0);
    }
    EXPECT_EQ(d.getUnidentifiedItems().count(), 0);
    EXPECT_EQ(Fenwarrow::getSettingText(world_.settings.getWorldMapSetting().nextDungeonScriptPath),
              u"Dungeon/DEMO10/00/00/001.lua");
    EXPECT_EQ(Fenwarrow::getSettingText(result.lastFloorName), u"はじまりの洞窟");
    EXPECT_EQ(result.lastFloorNumber, 4);
    EXPECT_EQ(result.flags[2], 1);  // the old record's second flag
    EXPECT_EQ(result.flags[0], 9);
    EXPECT_EQ(Fenwarrow::getSettingText(result.damageName), u"");  // the old text's half replaced it
    EXPECT_EQ(result.damageName[130], u'x');                       // the second half stays

    ASSERT_TRUE(controller().saveCommonData());
    const std::vector<uint8_t> file = folder_.readFile("c000.bin");
    ASSERT_GT(file.size(), 16u);
    // The current format stores its version byte XORed with 0xB5 at file byte 4, so this reads
    // version 1.
    EXPECT_EQ(file[4] ^ 0xB5, 1);
    d.reset();
    ASSERT_TRUE(controller().loadCommonData());
    EXPECT_EQ(d.getGlobalInt(20), 42);
    // The old load kept 1234567; after a round trip through the current format it is held to
    // 999999.
    EXPECT_EQ(d.getPlayerMoney(), 999999);
    EXPECT_EQ(d.getStorageItemList(3)->size(), 2u);
}

// The sample's old records hold the player's sprites bare, without a motion: the kind's look is
// put on again, so the player is seen and walks.
TEST_F(CommonSave, AnOldPlayerWithoutMotionsWearsItsKindsLookAgain) {
    // A player setup script that adds a single play range named 'Walk_4' to the basic animation,
    // so the check below sees whether the kind's look was put on again.
    const char* setup =
        "local me function setActor(a) me = a end function setup() end\n"
        "function setupAnimation()\n"
        "  local sprite = Actor.getBasicAnimation(me)\n"
        "  MossbellLib.setPlayRangeName(sprite, MossbellLib.addPlayRangeData(sprite, 0, 0), 'Walk_4')\n"
        "end";
    // A world of its own, with the HERO setup script in its files, separate from the fixture's
    // world.
    SaveTest::World world(folder_, {{u"Actor/Player/HERO/setup.lua.lcd", SaveWorld::textBytes(setup)}});
    // The Actor and MossbellLib script modules the setup script calls are registered on this
    // world's context.
    world.context.factories[Fenwarrow::ScriptModule::kActor] = [&world] {
        return std::make_shared<Fenwarrow::ScriptCommand::CActorCommand>(world.context);
    };
    world.context.factories[Fenwarrow::ScriptModule::kMossbellLib] = [&world] {
        return std::make_shared<Fenwarrow::ScriptCommand::CMossbellLibCommand>(nullptr, world.context.reader);
    };
    Orvex::Tools::SaveTool::OldSample sample;
    sample.playerScriptData = {0};  // the memo this world's player script reads back
    folder_.writeFile("c000.bin", Orvex::Tools::SaveTool::makeOldSample(sample));

    // The controller is built on this test's world, not the fixture's.
    ASSERT_TRUE(CGameSaveController(world.context, world.settings, kSceneId).loadCommonData());
    ASSERT_NE(world.gameData->getPlayer(), nullptr);
    const auto& ranges = world.gameData->getPlayer()->getAnimation()->getPlayRangeList();
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges.at(0)->name, u"Walk_4");
    EXPECT_EQ(world.gameData->getPlayer()->getName(), u"旅人");
}

// Old files cut short: at 10 bytes the header check refuses them, at 16 and at half length the
// old-format reading does. Each load fails and the file is moved aside.
TEST_F(CommonSave, AnOldSaveThatCannotBeReadIsSetAsideToo) {
    Orvex::Tools::SaveTool::OldSample sample;
    sample.playerScriptData = {1};
    const std::vector<uint8_t> good = Orvex::Tools::SaveTool::makeOldSample(sample);
    const struct {
        std::size_t keep;
        const char* reason;
    } cases[] = {
        {10, "the file is shorter than its 16-byte header (10 bytes)"},
        {16, "old format: the global flags, integers and reals end early (file byte 16)"},
        {good.size() / 2, "old format: "},
    };
    for (const auto& [keep, reason] : cases) {
        SCOPED_TRACE(keep);
        // Each case rewrites c000.bin, since the previous failed load moved it aside.
        folder_.writeFile("c000.bin", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(keep)));
        auto save = controller();
        EXPECT_FALSE(save.loadCommonData());
        EXPECT_NE(save.getLoadError().find(reason), std::string::npos) << save.getLoadError();
        EXPECT_FALSE(save.getSetAsidePath().empty());
        EXPECT_FALSE(std::filesystem::exists(folder_ / "c000.bin"));
    }
}

// The old condition record has one length whatever its flags and counters say, and reading it
// touches nothing but the old objects.
TEST(OldConditions, TheRecordHasOneLengthWhateverItHolds) {
    // All-zero, all-one and all-0xFF fills, so no flag or counter value changes how far the record
    // is read.
    for (const uint8_t fill : {uint8_t{0}, uint8_t{1}, uint8_t{0xFF}}) {
        OxSerializer data;
        // Four bytes past the record, so a read that went too far would show in the position.
        const std::vector<uint8_t> bytes(CConditionController::kRecordBytes + 4, fill);
        data.writeBlock(bytes.data(), bytes.size());
        // Switches the serializer to reading the bytes just written.
        data.setWriting(false);
        // No owning actor, so reading can only touch the condition objects themselves.
        CConditionController conditions(nullptr);
        ASSERT_TRUE(conditions.serialize(data));
        // Reading stopped at kRecordBytes, leaving the four extra bytes untouched.
        EXPECT_EQ(data.getPosition(), CConditionController::kRecordBytes);
        OxSerializer written;
        // Writing the read set back gives the same fixed length.
        conditions.serialize(written);
        EXPECT_EQ(written.getBuffer().size(), CConditionController::kRecordBytes);
    }
    OxSerializer shortRecord;
    // A 94-byte block is refused by the read.
    shortRecord.writeBlock(std::vector<uint8_t>(94).data(), 94);
    shortRecord.setWriting(false);
    EXPECT_FALSE(CConditionController(nullptr).serialize(shortRecord));
}

}  // namespace
