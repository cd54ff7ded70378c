// A floor in play is suspended and resumed in the same process and plays on identically: the
// same map, actors, items, turn count and script state, turn after turn under the same random
// numbers. The suspend save resumes once only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "tests/game/save/SuspendedFloorFixture.h"

namespace {

TEST_F(SuspendedFloor, AResumedFloorPlaysOnAsTheOriginalDid) {
    newFloor(false);
    ASSERT_TRUE(runUntil([this] { return floor_->isInMain(); }));
    ASSERT_EQ(floor_->getTurnController().getParticipantCount(), 5u);
    // Items: on free cells, one under an enemy, one named, one holding another.
    const auto enemy = floor_->getTurnController().getActor(1);
    ASSERT_NE(floor_->createItem(1, {10, 7}), nullptr);
    auto named = floor_->createItem(2, {11, 7});
    ASSERT_NE(named, nullptr);
    named->setName(u"壺");
    // A floor script may give an item a script of its own, as the last stairs get theirs.
    named->setActionScriptFileName(u"Script/Item/Action/Own.lua");
    named->pushItemIntoItemList(world_->item(1));
    auto under = world_->item(1060);
    floor_->addFloorItem(under);
    floor_->forcePutCellObject(under.get(), enemy->getCell()->getPoint());
    enemy->addItem(world_->item(1));
    ASSERT_TRUE(runUntil([this] { return floor_->getTurnController().getTurnCount() >= 4; }));
    ASSERT_TRUE(holdInPlayersTurn());
    floor_->getLogManager().addLogMessage(u"宝箱を開けた。");
    const std::vector<std::u16string> history = floor_->getLogManager().getHistory();

    ASSERT_TRUE(saves().saveSuspendedGame(*floor_));
    const std::vector<uint8_t> suspendSave = folder_.readFile("c001.bin");
    const int32_t suspendId = world_->gameData->getGlobalInt(16);
    EXPECT_NE(suspendId, 0);
    EXPECT_TRUE(world_->gameData->getGlobalFlag(15));
    const std::string atSuspend = snapshot();
    playerHolds = false;
    // The floor plays on from the generator as the suspend left it; the resumed floor must
    // draw the same numbers from the state kept in the save.
    const std::vector<std::string> original = play(40);
    ASSERT_NE(original.at(39), atSuspend);  // the floor did play on
    ASSERT_NE(std::find_if(original.begin(), original.end(),
                           [](const std::string& line) { return line.starts_with("log step"); }),
              original.end());

    // A new floor in resume mode, from a game data that has forgotten everything.
    world_->gameData->reset();
    world_->context.random.seed(12345);  // the draws since have nothing to do with the save
    playerHolds = true;
    newFloor(true);
    ASSERT_TRUE(runUntil([this] { return floor_->isInMain(); }));
    EXPECT_TRUE(services_.sceneChanges.empty());
    EXPECT_EQ(snapshot(), atSuspend);
    EXPECT_EQ(floor_->getLogManager().getHistory(), history) << "the log menu shows what was read before";
    const auto pot = std::find_if(floor_->getItems().begin(), floor_->getItems().end(),
                                  [](const auto& item) { return item->getName() == u"壺"; });
    ASSERT_NE(pot, floor_->getItems().end());
    EXPECT_EQ((*pot)->getActionScriptFileName(), u"Script/Item/Action/Own.lua");
    EXPECT_TRUE(floor_->getLogManager().getLines().empty()) << "and nothing comes back on screen";
    EXPECT_EQ(floor_->getPlayer(), world_->gameData->getPlayer());
    EXPECT_EQ(world_->gameData->getGlobalInt(16), 0);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "c001.bin"));
    playerHolds = false;
    EXPECT_EQ(play(40), original);

    // The same suspend save again: its id no longer matches the common save's.
    folder_.writeFile("c001.bin", suspendSave);
    playerHolds = true;
    newFloor(true);
    ASSERT_TRUE(runUntil([this] { return !services_.sceneChanges.empty(); }));
    EXPECT_EQ(services_.sceneChanges, std::vector<int32_t>{CDungeon::kSceneTitle});
    EXPECT_TRUE(std::filesystem::exists(folder_ / "c001.bin"));
    EXPECT_NE(floor_->getLoadError().find("it belongs to another suspended game"), std::string::npos)
        << floor_->getLoadError();
}

}  // namespace

namespace {

using Fenwarrow::CSaveDataController;

// A suspend save that cannot be read is refused with a line naming the file and the check, is
// kept under a new name where the end of the run cannot delete it, and the game goes back to
// the title with nothing written: no result, the common save untouched.
TEST_F(SuspendedFloor, ADamagedSuspendSaveIsSetAsideAndTheGameGoesOnWithoutIt) {
    newFloor(false);
    ASSERT_TRUE(runUntil([this] { return floor_->isInMain(); }));
    ASSERT_NE(floor_->createItem(1, {10, 7}), nullptr);
    ASSERT_TRUE(holdInPlayersTurn());
    ASSERT_TRUE(saves().saveSuspendedGame(*floor_));
    const std::vector<uint8_t> commonSave = folder_.readFile("c000.bin");
    const std::vector<uint8_t> good = folder_.readFile("c001.bin");
    const std::vector<uint8_t> body = suspendBody();
    const BodyTail tail = tailOf(body);
    const std::size_t randomSection = tail.log - tail.random;
    const std::size_t logStart = tail.log;
    const std::size_t scriptsSection = body.size() - tail.scripts;
    ASSERT_GT(logStart, randomSection + 100);
    const auto cut = [](std::vector<uint8_t> bytes, std::size_t keep) {
        bytes.resize(keep);
        return bytes;
    };
    const auto flip = [](std::vector<uint8_t> bytes, std::size_t at) {
        bytes.at(at) ^= 0x41;
        return bytes;
    };
    const auto withBody = [this](const std::vector<uint8_t>& bytes) { return suspendFileWith(bytes); };
    std::vector<uint8_t> oldVersion = good;
    oldVersion[4] = CSaveDataController::kOldVersion ^ CSaveDataController::kScrambleKey;
    std::vector<uint8_t> version2 = good;
    version2[4] = 2 ^ CSaveDataController::kScrambleKey;
    std::vector<uint8_t> otherScripts = cut(body, body.size() - scriptsSection);
    otherScripts.insert(otherScripts.end(), {9, 0, 0, 0});
    std::vector<uint8_t> longState = body;
    longState.push_back(0);
    // Re-encoded with a player's identity that names no player: its floor would take no keys
    // and could never be suspended again. Identities count the actors in turn order (the player
    // first), then the floor's items.
    ASSERT_EQ(floor_->getTurnController().getActor(0), floor_->getPlayer());
    const auto actors = static_cast<uint32_t>(floor_->getTurnController().getParticipantCount());
    const std::string playerAt = " (body byte " + std::to_string(playerIdentityAt()) + ")";
    const struct {
        const char* what;
        std::vector<uint8_t> file;
        std::string reason;
    } cases[] = {
        {"a player's identity naming nothing", withBody(withPlayerIdentity(body, 999)),
         "the floor: the player's identity 999 names no actor" + playerAt},
        {"a player's identity naming an enemy", withBody(withPlayerIdentity(body, 2)),
         "the floor: the player's identity 2 names actor record 2 of " + std::to_string(actors) +
             " (counted from 1), which is no player (actor type 3)" + playerAt},
        {"a player's identity naming an item", withBody(withPlayerIdentity(body, actors + 1)),
         "the floor: the player's identity " + std::to_string(actors + 1) + " names no actor" + playerAt},
        {"empty", {}, "the file is shorter than its 16-byte header (0 bytes)"},
        {"cut in the header", cut(good, 10), "the file is shorter than its 16-byte header (10 bytes)"},
        {"the header alone", cut(good, 16), "the body ends before its compressed data does"},
        {"cut in half", cut(good, good.size() / 2), "the body ends before its compressed data does"},
        {"one byte short", cut(good, good.size() - 1), "the body ends before its compressed data does"},
        {"the magic flipped", flip(good, 0), "the header does not read \"HERO\" and version 1 (version byte 1)"},
        {"a body byte flipped", flip(good, 40), "the word pair at body byte 24 does not check"},
        {"the last byte flipped", flip(good, good.size() - 1), "the word pair at body byte "},
        {"the old version", oldVersion, "the file is of the old format (version 0)"},
        {"version 2", version2, "the header's version byte reads 2"},
        {"the floor cut short", withBody(cut(body, body.size() / 2)), "the floor: "},
        {"the generator's state cut", withBody(cut(body, logStart - 3)),
         "the floor: the random generator's state counts more words than the body holds (body byte " +
             std::to_string(logStart - randomSection) + ")"},
        {"the log cut", withBody(cut(body, logStart + 2)),
         "the floor: the floor's log counts more lines than the body holds (body byte " + std::to_string(logStart) +
             ")"},
        {"the items' scripts of another floor", withBody(otherScripts),
         "the floor: the floor items' scripts are not those of the floor's items (body byte " +
             std::to_string(body.size() - scriptsSection) + ")"},
        {"a byte after the items' scripts", withBody(longState),
         "the floor: the floor items' scripts are followed by bytes that belong to nothing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folder_.writeFile("c000.bin", commonSave);
        folder_.writeFile("c001.bin", c.file);
        world_->gameData->reset();
        services_.sceneChanges.clear();
        testing::internal::CaptureStderr();
        newFloor(true);
        const bool ended = runUntil([this] { return !services_.sceneChanges.empty(); });
        const std::string errors = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(ended);
        EXPECT_EQ(services_.sceneChanges, std::vector<int32_t>{CDungeon::kSceneTitle});
        EXPECT_NE(errors.find("c001.bin: the suspend save cannot be read (" + c.reason), std::string::npos) << errors;
        EXPECT_NE(errors.find("it is kept as c001.bin.bad and the game goes on without a suspended game"),
                  std::string::npos)
            << errors;
        EXPECT_FALSE(std::filesystem::exists(folder_ / "c001.bin"));
        EXPECT_EQ(folder_.readFile("c001.bin.bad"), c.file);
        EXPECT_EQ(folder_.readFile("c000.bin"), commonSave);
        std::filesystem::remove(folder_ / "c001.bin.bad");
    }

    // Without any suspend save the game goes the same way, with nothing to set aside.
    folder_.writeFile("c000.bin", commonSave);
    services_.sceneChanges.clear();
    newFloor(true);
    ASSERT_TRUE(runUntil([this] { return !services_.sceneChanges.empty(); }));
    EXPECT_EQ(services_.sceneChanges, std::vector<int32_t>{CDungeon::kSceneTitle});
    EXPECT_FALSE(std::filesystem::exists(folder_ / "c001.bin.bad"));

    // A suspend save written before the generator's state was kept still resumes.
    folder_.writeFile("c001.bin", withBody(cut(body, logStart - randomSection)));
    world_->gameData->reset();
    services_.sceneChanges.clear();
    newFloor(true);
    ASSERT_TRUE(runUntil([this] { return floor_->isInMain(); }));
    EXPECT_TRUE(services_.sceneChanges.empty());
    EXPECT_EQ(floor_->getTurnController().getParticipantCount(), 5u);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "c001.bin"));
}

}  // namespace

namespace {

using Fenwarrow::Actor::Condition::CConditionController;
using Fenwarrow::Item::CItem;
using SaveTest::describeActor;
using SaveTest::describeItem;
using SaveTest::text;

TEST_F(SuspendedFloor, EveryFieldOfTheFloorComesBack) {
    world_->context.makeConditions = [](CActor& actor) { return std::make_unique<CConditionController>(actor); };
    world_->gameData->reset();  // a player with the game's condition set
    newFloor(false);
    ASSERT_TRUE(runUntil([this] { return floor_->isInMain(); }));
    ASSERT_TRUE(holdInPlayersTurn());

    // Each field of the floor's state a value of its own.
    Fenwarrow::Dungeon::FloorState& state = floor_->getFloorState();
    state.backgroundColor = 0x11223344u;
    state.floorNumber = 9;
    state.floorType = 2;
    state.prevScene = 4;
    state.nextScene = 5;
    Fenwarrow::Dungeon::setFloorText(state.prevDungeonPath, u"Dungeon/PREV/009.lua");
    Fenwarrow::Dungeon::setFloorText(state.nextDungeonPath, u"Dungeon/NEXT/011.lua");
    Fenwarrow::Dungeon::setFloorText(state.bgmPath, u"BGM/deep.ogg");
    state.showMiniMap = 0;
    state.miniMapOffsetX = 3.5f;
    state.miniMapOffsetY = -2.25f;
    state.enableDarkness = 0;
    state.robber = 1;
    state.maxAutoGenerateEnemyCount = 7;
    state.enemyAutoGenerateTurnCount = 5000;
    floor_->addEnemyList(u"Actor/Enemy/TEST/");

    // Each actor's values its own, conditions on with counters and may-act flags.
    const auto& actors = floor_->getTurnController().getParticipants();
    for (std::size_t i = 0; i < actors.size(); ++i) {
        CActor& actor = *actors.at(i);
        const auto n = static_cast<int32_t>(i);
        auto& s = actor.getStatus();
        s.setDirection(n % 8);
        s.setTurnCount(40 + n);
        s.setLevel(6 + n);
        s.setMaxLife(150.0f + n);
        s.setLife(77.5f + n);
        s.setMaxHungerPoint(120.0f + n);
        s.setHungerPoint(60.5f + n);
        s.setMaxForce(40 + n);
        s.setForce(12 + n);
        s.setAttack(7.5f + n);
        s.setDefense(3.25f + n);
        s.setPower(1.5f + n);
        s.setEXP(321 + n);
        s.setCategory(static_cast<uint32_t>(n + 1), true);
        s.setStabilityState(static_cast<uint32_t>(n + 2), true);
        s.setShown(n % 2 == 0);
        actor.setName(u"名" + Orvex::System::widen(std::to_string(n)));
        // The floor sets its player's speed to 1 when it takes him on.
        actor.setAnimationSpeed(n == 0 ? 1.0f : 1.25f + n);
        actor.setMotionLock(n % 2);
        actor.restoreMotionRecord(u"Walk", n % 2 == 0, true, n % 3 == 0);
        actor.getAnimation()->setFPS(12.0f + n);
        SaveTest::setMemo(actor, 1000 + n);
        auto* conditions = dynamic_cast<CConditionController*>(actor.getConditions());
        ASSERT_NE(conditions, nullptr) << i;
        for (int32_t type = 0; type < Fenwarrow::Actor::kConditionTypeCount; ++type) {
            auto* condition = conditions->getCondition(type);
            condition->setMayAct((type + n) % 3 != 0);
            // Quick and slow set the actor's animation speed on every frame, and hallucination,
            // shelter and Mobbly build a look again when read, so they stay off here: what is
            // compared is what the save keeps, not what a condition makes of it.
            using namespace Fenwarrow::Actor;
            const bool remakesLook = type == kConditionQuick || type == kConditionSlow || type == kConditionTrip ||
                                     type == kConditionSheltered || type == kConditionMobbly;
            if (auto* counting = dynamic_cast<Fenwarrow::Actor::Condition::CCountingCondition*>(condition)) {
                counting->setCounter((type + n) % 4 == 0 || remakesLook ? 0 : type + n + 2);
            }
        }
    }
    // Items with every status value set: carried, on the floor, and one inside another.
    const auto filled = [this](uint32_t id, int32_t n) {
        auto item = world_->item(id);
        auto& s = item->getStatus();
        s.setPrice(100 + n);
        s.setUnitPrice(10 + n);
        s.setUseCount(static_cast<uint32_t>(3 + n));
        s.setBaseAttack(4 + n);
        s.setAttack(6 + n);
        s.setBaseDefense(2 + n);
        s.setDefense(5 + n);
        s.setPoppable(true);
        // Kinds 0 to 3 have a fixed number of slots, which a loaded item is given again.
        s.setSlotCount(id <= 3 ? id + 2 : 3);
        s.setSlotAbility(0, static_cast<uint32_t>(9 + n));
        s.setSlotAbility(2, 11);
        s.setCurse(true);
        s.setBlessed(n % 2 == 0);
        s.setFrozen(true);
        s.setUnidentified(true);
        s.setItemHolder(id == 2);
        // An item with an option value or one used when taken is not kept with a floor, except
        // the kinds from 1050 to 1090, which always are.
        const bool alwaysKept = id >= 1050 && id <= 1090;
        s.setUseIfTaken(alwaysKept);
        s.setAnotherOption(alwaysKept ? -3 - n : 0);
        s.setShopEntryId(8 + n);
        s.setCellPoint(20 + n, 30 + n);
        item->getCategoryWeights()[n % CItem::kItemTypeCount] = 0.25f + static_cast<float>(n);
        item->setName(u"品" + Orvex::System::widen(std::to_string(n)));
        item->setVisible(n % 2 == 0);
        item->setAnimationSpeed(0.5f + static_cast<float>(n));
        return item;
    };
    actors.at(1)->addItem(filled(1, 0));
    actors.at(1)->addItem(filled(1060, 1));
    auto pot = filled(2, 2);
    pot->pushItemIntoItemList(filled(1, 3));
    floor_->addFloorItem(pot);
    floor_->forcePutCellObject(pot.get(), {10, 7});
    auto under = filled(1060, 4);
    floor_->addFloorItem(under);
    floor_->forcePutCellObject(under.get(), actors.at(2)->getCell()->getPoint());

    const auto describe = [this] {
        std::vector<std::string> out;
        const auto& turns = floor_->getTurnController();
        out.push_back("turn " + text(turns.getTurnCount()));
        for (const auto& folder : floor_->getEnemyList()) {
            out.push_back("enemy list " + Orvex::System::narrow(folder));
        }
        for (std::size_t i = 0; i < turns.getParticipants().size(); ++i) {
            describeActor(out, *turns.getParticipants().at(i), "actor " + text(i));
        }
        for (std::size_t i = 0; i < floor_->getItems().size(); ++i) {
            describeItem(out, *floor_->getItems()[i], "floor item " + text(i));
        }
        out.push_back(snapshot());
        return out;
    };
    const std::vector<std::string> before = describe();
    const Fenwarrow::Dungeon::FloorState stateBefore = floor_->getFloorState();
    ASSERT_TRUE(saves().saveSuspendedGame(*floor_));

    world_->gameData->reset();
    newFloor(true);
    ASSERT_TRUE(runUntil([this] { return floor_->isInMain(); }));
    ASSERT_TRUE(services_.sceneChanges.empty());
    EXPECT_EQ(floor_->getPlayer(), world_->gameData->getPlayer());
    const std::vector<std::string> after = describe();
    EXPECT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < std::min(before.size(), after.size()); ++i) {
        EXPECT_EQ(after[i], before[i]);
    }
    const Fenwarrow::Dungeon::FloorState& stateAfter = floor_->getFloorState();
    EXPECT_EQ(std::memcmp(&stateAfter, &stateBefore, sizeof(stateBefore)), 0);
    const std::pair<const char*, bool> same[] = {
        {"background colour", stateAfter.backgroundColor == stateBefore.backgroundColor},
        {"floor script", stateAfter.floorScriptPath == stateBefore.floorScriptPath},
        {"dungeon folder", stateAfter.dungeonDirectory == stateBefore.dungeonDirectory},
        {"resource folder", stateAfter.resourceDirectory == stateBefore.resourceDirectory},
        {"floor number", stateAfter.floorNumber == stateBefore.floorNumber},
        {"floor type", stateAfter.floorType == stateBefore.floorType},
        {"previous scene", stateAfter.prevScene == stateBefore.prevScene},
        {"next scene", stateAfter.nextScene == stateBefore.nextScene},
        {"previous dungeon", stateAfter.prevDungeonPath == stateBefore.prevDungeonPath},
        {"next dungeon", stateAfter.nextDungeonPath == stateBefore.nextDungeonPath},
        {"title image", stateAfter.titleImagePath == stateBefore.titleImagePath},
        {"music", stateAfter.bgmPath == stateBefore.bgmPath},
        {"music playing", stateAfter.currentBgmPath == stateBefore.currentBgmPath},
        {"back movie", stateAfter.backMoviePath == stateBefore.backMoviePath},
        {"mini-map shown", stateAfter.showMiniMap == stateBefore.showMiniMap},
        {"mini-map x", stateAfter.miniMapOffsetX == stateBefore.miniMapOffsetX},
        {"mini-map y", stateAfter.miniMapOffsetY == stateBefore.miniMapOffsetY},
        {"darkness", stateAfter.enableDarkness == stateBefore.enableDarkness},
        {"robber", stateAfter.robber == stateBefore.robber},
        {"enemy limit", stateAfter.maxAutoGenerateEnemyCount == stateBefore.maxAutoGenerateEnemyCount},
        {"enemy interval", stateAfter.enemyAutoGenerateTurnCount == stateBefore.enemyAutoGenerateTurnCount},
    };
    for (const auto& [field, equal] : same) {
        EXPECT_TRUE(equal) << field;
    }
}

}  // namespace

namespace {

// The title offers a suspend save only when it can be resumed; one that cannot (damaged, tied
// to another suspend or to none, or with no common save beside it) is set aside with a line
// naming the file and the reason, and a sound one stays where it is.
TEST_F(SuspendedFloor, OnlyASuspendSaveThatCanBeResumedIsOffered) {
    newFloor(false);
    ASSERT_TRUE(runUntil([this] { return floor_->isInMain(); }));
    ASSERT_TRUE(holdInPlayersTurn());
    ASSERT_TRUE(saves().saveSuspendedGame(*floor_));
    const std::vector<uint8_t> first = folder_.readFile("c001.bin");
    const int32_t firstId = world_->gameData->getGlobalInt(16);
    ASSERT_TRUE(saves().saveSuspendedGame(*floor_));
    const std::vector<uint8_t> second = folder_.readFile("c001.bin");
    const int32_t secondId = world_->gameData->getGlobalInt(16);
    std::vector<uint8_t> cut = second;
    cut.resize(cut.size() / 2);
    // Bodies that keep their suspend id and are damaged further on, in a sound container.
    const std::vector<uint8_t> body = suspendBody();
    const auto withBody = [this](const std::vector<uint8_t>& bytes) { return suspendFileWith(bytes); };
    std::vector<uint8_t> halfBody(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(body.size() / 2));
    std::vector<uint8_t> paddedBody = body;
    paddedBody.insert(paddedBody.end(), 100, 0x5A);
    std::vector<uint8_t> otherActor = body;
    // The first actor's type, after the player's identity, the actor count, the actor's identity
    // and its folder.
    std::size_t typeAt = playerIdentityAt() + 4 + 4 + 4;
    typeAt += 2 * (floor_->getTurnController().getActor(0)->getActorDirectory().size() + 1);
    ASSERT_LT(typeAt + 4, otherActor.size());
    otherActor[typeAt] = 7;
    // A generator state of ten words, which the generator does not take.
    const BodyTail tail = tailOf(body);
    std::vector<uint8_t> shortState(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(tail.random));
    shortState.insert(shortState.end(), {10, 0, 0, 0});
    shortState.insert(shortState.end(), 40, 0x11);
    shortState.insert(shortState.end(), body.begin() + static_cast<std::ptrdiff_t>(tail.log), body.end());

    const auto unreadable = [](const std::string& reason) {
        return "c001.bin: the suspend save cannot be read (" + reason;
    };
    const std::string actors = std::to_string(floor_->getTurnController().getParticipantCount());
    // A suspend writes its floor first: one that the common save does not name, and that is not
    // older than it, was probably left by a suspend stopped between its writes. One that the
    // common save written after it lets go was probably resumed or ended already (a save put
    // back, here). Only the files' times tell the two apart; with no common save it is certain.
    const auto stopped = [](const std::string& detail, const std::string& how = "") {
        return "c001.bin: " + detail + ": the program was " + how +
               "stopped before the suspend's common save was written; the suspended dive is lost; its suspend save "
               "is kept as c001.bin.bad\n";
    };
    const struct {
        const char* what;
        std::vector<uint8_t> file;
        int32_t suspendId;  // the game data's
        std::string said;   // empty: offered
        bool commonSave = true;
        bool commonNewer = false;  // the common save written after the suspend save
    } cases[] = {
        {"sound", second, secondId, ""},
        // A first suspend stopped before its common save was written: the game data of the run
        // may name it, no file does.
        {"with no common save", second, secondId, stopped("there is no common save"), false},
        {"of an earlier suspend", first, secondId,
         stopped("the common save names suspend " + std::to_string(secondId) + ", not this save's " +
                     std::to_string(firstId),
                 "probably ")},
        {"named by no common save", second, 0, stopped("the common save names no suspended game", "probably ")},
        {"resumed already", second, 0,
         unreadable("the common save names no suspended game, and was written after it: the suspended game was "
                    "probably resumed or ended)"),
         true, true},
        {"of an earlier suspend, its common save newer", first, secondId,
         unreadable("the common save names suspend " + std::to_string(secondId) + ", not this save's " +
                    std::to_string(firstId) +
                    ", and was written after it: this save is probably of an earlier suspend)"),
         true, true},
        {"damaged", cut, secondId, unreadable("the body ends before its compressed data does")},
        {"its floor cut in half", withBody(halfBody), secondId, unreadable("the floor: ")},
        {"its floor followed by 100 bytes", withBody(paddedBody), secondId,
         unreadable("the floor: the floor items' scripts are followed by bytes that belong to nothing")},
        {"an actor of no type", withBody(otherActor), secondId,
         unreadable("the floor: actor record 1 of " + actors + " (counted from 1) cannot be read")},
        {"a generator state of ten words", withBody(shortState), secondId,
         unreadable("the floor: the random generator's state is not one the generator takes")},
        {"a player's identity naming nothing", withBody(withPlayerIdentity(body, 0)), secondId,
         unreadable("the floor: the player's identity 0 names no actor")},
        {"a player's identity naming an enemy", withBody(withPlayerIdentity(body, 3)), secondId,
         unreadable("the floor: the player's identity 3 names actor record 3 of " + actors +
                    " (counted from 1), which is no player (actor type 3)")},
    };
    const std::vector<uint8_t> commonSave = folder_.readFile("c000.bin");
    const std::size_t layers = services_.layers.getLayerCount();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folder_.writeFile("c001.bin", c.file);
        if (!c.commonSave) std::filesystem::remove(folder_ / "c000.bin");
        const auto written = std::filesystem::last_write_time(folder_ / "c001.bin");
        if (c.commonSave) {
            std::filesystem::last_write_time(folder_ / "c000.bin",
                                             written + std::chrono::seconds(c.commonNewer ? 1 : -1));
        }
        world_->gameData->setGlobalInt(16, c.suspendId);
        testing::internal::CaptureStderr();
        const bool offered = check();
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(offered, c.said.empty());
        // Checked, not applied: the game data, its save and the floor in play are as they were.
        EXPECT_EQ(world_->gameData->getGlobalInt(16), c.suspendId);
        EXPECT_EQ(std::filesystem::exists(folder_ / "c000.bin"), c.commonSave);
        if (!c.commonSave) folder_.writeFile("c000.bin", commonSave);
        EXPECT_EQ(folder_.readFile("c000.bin"), commonSave);
        EXPECT_EQ(services_.layers.getLayerCount(), layers);
        EXPECT_EQ(floor_->getPlayer(), world_->gameData->getPlayer());
        EXPECT_NE(floor_->getPlayer()->getCell(), nullptr);
        if (offered) {
            EXPECT_EQ(errors, "");
            EXPECT_EQ(folder_.readFile("c001.bin"), c.file);
        } else {
            EXPECT_NE(errors.find(c.said), std::string::npos) << errors;
            EXPECT_FALSE(std::filesystem::exists(folder_ / "c001.bin"));
            EXPECT_EQ(folder_.readFile("c001.bin.bad"), c.file);
            std::filesystem::remove(folder_ / "c001.bin.bad");
        }
    }

    // A sound save whose title image the archives lack: not offered, nor resumed, and kept for a
    // game that has it, with a line naming the image each time.
    std::vector<uint8_t> elsewhere = body;
    Fenwarrow::Dungeon::FloorState state;
    std::memcpy(&state, elsewhere.data() + 4, sizeof(state));
    Fenwarrow::setSettingText(state.titleImagePath, u"Dungeon/TEST/gone.bmp");
    std::memcpy(elsewhere.data() + 4, &state, sizeof(state));
    const std::vector<uint8_t> unset = withBody(elsewhere);
    folder_.writeFile("c001.bin", unset);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(check());
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors,
              "c001.bin: the floor in the suspend save cannot be set up (the floor's title image "
              "Dungeon/TEST/gone.bmp is not in the archives); it is not offered and stays where it is\n");
    services_.sceneChanges.clear();
    testing::internal::CaptureStderr();
    newFloor(true);
    ASSERT_TRUE(runUntil([this] { return !services_.sceneChanges.empty(); }));
    errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(services_.sceneChanges, std::vector<int32_t>{CDungeon::kSceneTitle});
    EXPECT_NE(errors.find("c001.bin: the floor in the suspend save cannot be resumed (the floor's title image "
                          "Dungeon/TEST/gone.bmp cannot be loaded); it stays where it is"),
              std::string::npos)
        << errors;
    EXPECT_EQ(folder_.readFile("c001.bin"), unset);
    EXPECT_EQ(folder_.readFile("c000.bin"), commonSave);

    std::filesystem::remove(folder_ / "c001.bin");
    EXPECT_FALSE(check()) << "no suspend save, nothing offered";

    // Alone because the common save that named it was damaged and set aside at this start: said
    // so, not taken for a suspend stopped before its common save.
    folder_.writeFile("c001.bin", second);
    folder_.writeFile("c000.bin", {1, 2, 3});
    Fenwarrow::CGameSaveController start = saves();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(start.loadCommonData());
    CDungeon scratch(services_);
    scratch.setItemFactory(&world_->factory);
    EXPECT_FALSE(start.checkSuspendedGame(scratch));
    errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("c001.bin: the common save that would name it could not be read at this start (it is "
                          "kept as c000.bin.bad); the suspended dive is lost; the suspend save is kept as "
                          "c001.bin.bad\n"),
              std::string::npos)
        << errors;
    EXPECT_EQ(folder_.readFile("c001.bin.bad"), second);
}

// A suspend whose common save or suspend save cannot be written says which file and why, and
// leaves the saves on disk and the game data's suspend mark as they were: no suspend save that
// nothing names, no common save naming one that is not there. A folder takes the new file's
// name (a test run as root could still write to a read-only one).
TEST_F(SuspendedFloor, ASuspendThatCannotBeWrittenNamesTheFileAndWhy) {
    newFloor(false);
    ASSERT_TRUE(runUntil([this] { return floor_->isInMain(); }));
    ASSERT_TRUE(holdInPlayersTurn());
    // A mark of an earlier suspend that the failed one must give back as it was.
    world_->gameData->setGlobalFlag(15, true);
    world_->gameData->setGlobalInt(16, 4321);
    ASSERT_TRUE(saves().saveCommonData());
    const std::vector<uint8_t> commonSave = folder_.readFile("c000.bin");
    const struct {
        const char* blocked;
        const char* said;
    } cases[] = {
        {"c000.bin.new",
         "c000.bin: the common save cannot be written (c000.bin.new cannot be created: Is a directory)\n"},
        {"c001.bin.new",
         "c001.bin: the suspend save cannot be written (c001.bin.new cannot be created: Is a directory)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blocked);
        std::filesystem::create_directories(folder_ / c.blocked / "inside");
        testing::internal::CaptureStderr();
        EXPECT_FALSE(saves().saveSuspendedGame(*floor_));
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(errors, c.said);
        EXPECT_FALSE(std::filesystem::exists(folder_ / "c001.bin"));
        EXPECT_EQ(folder_.readFile("c000.bin"), commonSave);
        EXPECT_TRUE(world_->gameData->getGlobalFlag(15));
        EXPECT_EQ(world_->gameData->getGlobalInt(16), 4321);
        std::filesystem::remove_all(folder_ / c.blocked);
    }
}

// Saves a stopped program left half written: the start puts a whole one in place (a suspend
// save only when the common save names its suspend) and removes anything else, saying which.
TEST_F(SuspendedFloor, SavesLeftUnfinishedArePutInPlaceWhenWholeAndRemovedOtherwise) {
    newFloor(false);
    ASSERT_TRUE(runUntil([this] { return floor_->isInMain(); }));
    ASSERT_TRUE(holdInPlayersTurn());
    ASSERT_TRUE(saves().saveSuspendedGame(*floor_));
    const std::vector<uint8_t> named = folder_.readFile("c001.bin");
    const std::vector<uint8_t> namingCommon = folder_.readFile("c000.bin");
    const std::string namedId = std::to_string(world_->gameData->getGlobalInt(16));
    ASSERT_TRUE(saves().saveSuspendedGame(*floor_));
    const std::vector<uint8_t> later = folder_.readFile("c001.bin");
    const std::vector<uint8_t> laterCommon = folder_.readFile("c000.bin");
    const std::string laterId = std::to_string(world_->gameData->getGlobalInt(16));
    const auto cut = [](std::vector<uint8_t> bytes) {
        bytes.resize(bytes.size() - 8);
        return bytes;
    };
    const std::string finished = " left unfinished by a program that was stopped is whole; it is put in place";
    const std::string removed =
        " left unfinished by a program that was stopped cannot be used (the body ends before "
        "its compressed data does); it is removed";
    // The suspend writes its floor through "c001.bin.new" before the common save that names it.
    const auto stopped = [](const std::string& detail) {
        return "c001.bin.new: " + detail +
               ": the program was stopped before the suspend's common save was written; the suspended dive is lost; "
               "its suspend save is removed\n";
    };

    const struct {
        const char* what;
        std::vector<uint8_t> common;
        std::vector<uint8_t> suspend;        // empty: none
        std::vector<uint8_t> pendingCommon;  // empty: none
        std::vector<uint8_t> pendingSuspend;
        std::vector<uint8_t> commonAfter;
        std::vector<uint8_t> suspendAfter;  // empty: none
        std::string said;
    } cases[] = {
        // Stopped between the suspend save's rename and the common save's: the later suspend
        // save is in place, the common save naming it only pending.
        {"the common save's rename",
         namingCommon,
         later,
         laterCommon,
         {},
         laterCommon,
         later,
         "c000.bin.new: a common save" + finished + "\n"},
        {"the common save cut short",
         namingCommon,
         later,
         cut(laterCommon),
         {},
         namingCommon,
         later,
         "c000.bin.new: a common save" + removed + "\n"},
        // An older build wrote the common save first.
        {"the suspend save's rename",
         namingCommon,
         {},
         {},
         named,
         namingCommon,
         named,
         "c001.bin.new: a suspend save" + finished + "\n"},
        {"a suspend save the common save does not name",
         namingCommon,
         {},
         {},
         later,
         namingCommon,
         {},
         stopped("the common save names suspend " + namedId + ", not this save's " + laterId)},
        {"a suspend save with no common save", {}, {}, {}, later, {}, {}, stopped("there is no common save")},
        {"the suspend save cut short",
         namingCommon,
         {},
         {},
         cut(named),
         namingCommon,
         {},
         "c001.bin.new: a suspend save" + removed + "\n"},
        {"both, whole",
         namingCommon,
         {},
         laterCommon,
         later,
         laterCommon,
         later,
         "c000.bin.new: a common save" + finished + "\nc001.bin.new: a suspend save" + finished + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(folder_ / "c001.bin");
        std::filesystem::remove(folder_ / "c000.bin");
        if (!c.suspend.empty()) {
            folder_.writeFile("c001.bin", c.suspend);
        }
        if (!c.common.empty()) {
            folder_.writeFile("c000.bin", c.common);
        }
        if (!c.pendingCommon.empty()) {
            folder_.writeFile("c000.bin.new", c.pendingCommon);
        }
        if (!c.pendingSuspend.empty()) {
            folder_.writeFile("c001.bin.new", c.pendingSuspend);
        }
        testing::internal::CaptureStderr();
        Fenwarrow::CGameSaveController::settleUnfinishedWrites();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
        EXPECT_FALSE(std::filesystem::exists(folder_ / "c000.bin.new"));
        EXPECT_FALSE(std::filesystem::exists(folder_ / "c001.bin.new"));
        EXPECT_EQ(folder_.readFile("c000.bin"), c.commonAfter);
        EXPECT_EQ(std::filesystem::exists(folder_ / "c001.bin"), !c.suspendAfter.empty());
        if (c.commonAfter.empty()) {
            continue;
        }
        ASSERT_TRUE(saves().loadCommonData());
        if (!c.suspendAfter.empty()) {
            EXPECT_EQ(folder_.readFile("c001.bin"), c.suspendAfter);
            // Offered exactly when the common save names it.
            const bool pair = (c.suspendAfter == named && c.commonAfter == namingCommon) ||
                              (c.suspendAfter == later && c.commonAfter == laterCommon);
            testing::internal::CaptureStderr();
            EXPECT_EQ(check(), pair);
            testing::internal::GetCapturedStderr();
            std::filesystem::remove(folder_ / "c001.bin.bad");
        }
    }
}

// A directory where a save is written blocked every later save of that name for the whole run
// (and, at "c001.bin.new", every suspend): the start sets it aside as a damaged save, with a
// line, and the common save and the suspend that follow are written and offered.
TEST_F(SuspendedFloor, ADirectoryWhereASaveIsWrittenIsSetAsideAtTheStart) {
    newFloor(false);
    ASSERT_TRUE(runUntil([this] { return floor_->isInMain(); }));
    ASSERT_TRUE(holdInPlayersTurn());
    const std::string notAFile = "it is a directory, not a file";
    const struct {
        const char* name;
        std::string said;
    } cases[] = {
        {"c000.bin", "c000.bin: the common save cannot be read (" + notAFile +
                         "); it is kept as c000.bin.bad and the game starts without a save\n"},
        {"c000.bin.new", "c000.bin.new: a common save left unfinished by a program that was stopped cannot be used (" +
                             notAFile + "); it is kept as c000.bin.new.bad\n"},
        {"c001.bin", "c001.bin: the suspend save cannot be read (" + notAFile +
                         "); it is kept as c001.bin.bad and the game goes on without a suspended game\n"},
        {"c001.bin.new", "c001.bin.new: a suspend save left unfinished by a program that was stopped cannot be used (" +
                             notAFile + "); it is kept as c001.bin.new.bad\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::create_directories(folder_ / c.name / "inside");
        // The start as the program makes it: unfinished writes settled, then the title's load of
        // the common save (when anything stands at its name) and its check of the suspend save.
        testing::internal::CaptureStderr();
        Fenwarrow::CGameSaveController::settleUnfinishedWrites();
        if (std::filesystem::exists(folder_ / "c000.bin")) {
            EXPECT_FALSE(saves().loadCommonData());
        }
        EXPECT_FALSE(check());
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(errors, c.said);
        EXPECT_TRUE(std::filesystem::exists(folder_ / (std::string(c.name) + ".bad") / "inside"));
        testing::internal::CaptureStderr();
        EXPECT_TRUE(saves().saveCommonData());
        EXPECT_TRUE(saves().saveSuspendedGame(*floor_));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_TRUE(check());
        for (const std::string save : {"c000.bin", "c001.bin", c.name}) {
            std::filesystem::remove_all(folder_ / save);
            std::filesystem::remove_all(folder_ / (save + ".bad"));
        }
    }
}

}  // namespace
