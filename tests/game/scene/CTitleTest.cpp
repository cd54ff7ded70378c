// The title scene on a test context: the fade-in that holds the script back, every code the
// script's "update" can return, the fade-out before each exit, and the outcome of loads, saves
// and replay loads told to the script.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/graphics/OxScreenEffectController.h"
#include "engine/system/OxStringConvert.h"
#include "game/actor/CPlayer.h"
#include "game/gamedata/CGameDataManager.h"
#include "game/item/CItem.h"
#include "game/replay/CReplayController.h"
#include "game/replay/CReplayInfo.h"
#include "game/scene/CTitle.h"
#include "game/scene/SceneNumbers.h"
#include "game/services/CScriptController.h"
#include "game/save/CGameSaveController.h"
#include "tests/engine/io/TempFolder.h"
#include "tests/game/scene/SceneTestContext.h"
#include "tests/game/shell/GameDataFixture.h"
#include "tools/moviegen/MovieGenerator.h"

namespace {

using namespace Fenwarrow::Scene;
using Fenwarrow::Replay::CReplayController;
using Orvex::SceneController::OxSceneController;

class TitleReplayContext : public Fenwarrow::Replay::IReplayContext {
public:
    explicit TitleReplayContext(Orvex::Random::IOrvexRandomGenerator& random) : random_(random) {}
    Orvex::Random::IOrvexRandomGenerator& getRandomGenerator() override { return random_; }
    std::u16string getPlayerName() override { return u"tester"; }
    float getPlayTime() override { return 0.0f; }
    Orvex::InputSystem::OxVirtualKey& getLiveVirtualKey() override { return keys_; }
    // The start data of a recording; with a game it notes the traveller's money and bag then.
    std::vector<uint8_t> captureGameData() override {
        if (gameData != nullptr && gameData->getPlayer() != nullptr) {
            capturedMoney = gameData->getPlayerMoney();
            capturedItems = static_cast<int>(gameData->getPlayer()->getItemList().size());
        }
        return {1};
    }
    bool restoreGameData(const std::vector<uint8_t>&) override { return true; }

    Fenwarrow::CGameDataManager* gameData = nullptr;
    int32_t capturedMoney = -1;
    int capturedItems = -1;

private:
    Orvex::Random::IOrvexRandomGenerator& random_;
    Orvex::InputSystem::OxVirtualKey keys_;
};

// The scene context with what the title reaches besides: the game's script services, the
// screen effects, the replay and the common save, whose outcome the test chooses.
class TitleTestContext : public SceneTest::SceneTestContext {
public:
    TitleTestContext() {
        frameTime = 0.25f;
        replay = &titleReplay;
    }
    Orvex::Graphics::OxScreenEffectController* getScreenEffects() override { return &effects; }
    bool loadCommonData() override {
        ++loads;
        return loadSucceeds;
    }
    bool saveCommonData() override {
        ++saves;
        if (game.gameData != nullptr) {
            savedSuspendMark = game.gameData->getGlobalFlag(Fenwarrow::CGameSaveController::kSuspendedFlag) ||
                               game.gameData->getGlobalInt(Fenwarrow::CGameSaveController::kSuspendIdInt) != 0;
        }
        return saveSucceeds;
    }
    void resetGameData() override { ++resets; }
    bool hasResumableGame() override {
        ++resumeChecks;
        return resumable;
    }
    void closeMainWindow() override { ++closes; }

    Orvex::Graphics::OxScreenEffectController effects;
    TitleReplayContext replayContext{game.random};
    CReplayController titleReplay{replayContext};
    bool loadSucceeds = true;
    bool saveSucceeds = true;
    int loads = 0;
    int saves = 0;
    int resets = 0;
    int closes = 0;
    bool savedSuspendMark = true;  // whether the game data named a suspend at the last save
    bool resumable = false;
    int resumeChecks = 0;
};

// The game's factory, keeping the scene it made last.
class KeepingFactory : public Orvex::SceneController::IOrvexSceneFactory {
public:
    explicit KeepingFactory(ISceneContext& context) : factory_(context) {}
    std::shared_ptr<Orvex::SceneController::OxSceneBase> create(int32_t number) override {
        last = factory_.create(number);
        return last;
    }

    std::shared_ptr<Orvex::SceneController::OxSceneBase> last;

private:
    CSceneFactory factory_;
};

std::vector<uint8_t> chunk(const char* name) {
    return ScriptTest::readBytes(std::string(ORVEX_TEST_CHUNK_DIR) + "/" + name + ".lcd");
}

std::vector<uint8_t> playerChunk(const char* name) {
    return ScriptTest::readBytes(std::string(ORVEX_GAME_DATA_CHUNK_DIR) + "/" + name + ".lcd");
}

class TitleTest : public ::testing::Test {
protected:
    void SetUp() override {
        context_.startGraphics();
        ScriptTest::openArchive(folder_, context_.game.reader,
                                {{u"Script/Menu/DemoTitle.lua.lcd", chunk("title"), false},
                                 {u"Dungeon/DEMO10/00/00/002.lua.lcd", chunk("title"), false},
                                 {u"Actor/Player/HERO/setup.lua.lcd", playerChunk("player_setup"), false},
                                 {u"Actor/Player/HERO/actor.lua.lcd", playerChunk("player_actor"), false}});
        context_.game.provideAllModules();
        controller_ = newController();
    }
    void TearDown() override {
        // The factory keeps the scenes, so a fade still running finishes here, while the
        // controller its callback posts to still exists.
        context_.effects.clear();
        controller_.reset();
    }

    std::unique_ptr<OxSceneController> newController() {
        factory_ = std::make_shared<KeepingFactory>(context_);
        return std::make_unique<OxSceneController>(factory_, -1);
    }
    CTitle* start() {
        if (!controller_->pushScene(kSceneTitle)) {
            return nullptr;
        }
        title_ = dynamic_cast<CTitle*>(factory_->last.get());
        return title_;
    }
    // The fade in progress runs to its end.
    void finishFade() { context_.effects.update(context_.renderer, CTitle::kFadeSeconds + 0.1f); }
    // Starts the title and lets its fade-in end.
    CTitle* startReady() {
        CTitle* title = start();
        if (title != nullptr) {
            finishFade();
        }
        return title;
    }

    lua_State* script() { return title_->getScript()->getLuaState(); }
    double number(const char* name) {
        lua_getglobal(script(), name);
        const double value = lua_tonumber(script(), -1);
        lua_pop(script(), 1);
        return value;
    }
    void setGlobal(const char* name, double value) {
        lua_pushnumber(script(), value);
        lua_setglobal(script(), name);
    }
    void setGlobal(const char* name, const char* value) {
        lua_pushstring(script(), value);
        lua_setglobal(script(), name);
    }
    std::vector<double> results() {
        std::vector<double> values;
        lua_getglobal(script(), "results");
        for (int i = 1; i <= static_cast<int>(lua_objlen(script(), -1)); ++i) {
            lua_rawgeti(script(), -1, i);
            values.push_back(lua_tonumber(script(), -1));
            lua_pop(script(), 1);
        }
        lua_pop(script(), 1);
        return values;
    }
    // One update in which the script answers `code`.
    void answer(double code) {
        setGlobal("nextCode", code);
        ASSERT_TRUE(controller_->update());
    }
    // Queues the frame's drawing and runs it; how many times the script drew.
    double drawFrame() {
        context_.queue.clear();
        EXPECT_TRUE(controller_->draw());
        context_.queue.sort();
        context_.queue.draw();
        return number("draws");
    }

    TempFolder folder_;
    TitleTestContext context_;
    std::shared_ptr<KeepingFactory> factory_;
    std::unique_ptr<OxSceneController> controller_;
    CTitle* title_ = nullptr;
};

TEST_F(TitleTest, TheFadeInHoldsTheScriptBackWhateverKeysAreHeld) {
    CTitle* title = start();
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->isInputBlocked());
    EXPECT_FALSE(title->hasCommonSave());
    EXPECT_EQ(context_.frameTimerResets, 1);
    context_.keys.setDown(5, true);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(controller_->update());
        context_.effects.update(context_.renderer, 0.2f);  // 0.6 s of the 0.7 s
    }
    EXPECT_EQ(number("updates"), 0);
    EXPECT_EQ(drawFrame(), 1);  // drawing goes on meanwhile

    context_.effects.update(context_.renderer, 0.2f);
    EXPECT_FALSE(title->isInputBlocked());
    ASSERT_TRUE(controller_->update());
    EXPECT_EQ(number("updates"), 1);
    EXPECT_EQ(number("lastTime"), 0.25);
}

// Codes that keep the title: what reaches the save and what the script is told.
TEST_F(TitleTest, CodesThatKeepTheTitleReportTheirOutcome) {
    struct Case {
        double code;
        bool loadSucceeds;
        bool saveSucceeds;
        int loads;
        int saves;
        std::vector<double> results;
    };
    const Case cases[] = {
        {0, true, true, 0, 0, {}},    {-1, true, true, 0, 0, {}}, {8, true, true, 0, 0, {}},
        {42.5, true, true, 0, 0, {}}, {4, true, true, 0, 0, {0}}, {2, true, true, 1, 0, {0}},
        {2, false, true, 1, 0, {1}},  {3, true, true, 0, 1, {0}}, {3, true, false, 0, 1, {1}},
        {4.9, true, true, 0, 0, {0}},
    };
    for (const Case& c : cases) {
        controller_ = newController();
        context_.loads = context_.saves = 0;
        context_.loadSucceeds = c.loadSucceeds;
        context_.saveSucceeds = c.saveSucceeds;
        CTitle* title = startReady();
        ASSERT_NE(title, nullptr);
        answer(c.code);
        EXPECT_EQ(context_.loads, c.loads) << c.code;
        EXPECT_EQ(context_.saves, c.saves) << c.code;
        EXPECT_EQ(results(), c.results) << c.code;
        EXPECT_FALSE(title->isLeaving()) << c.code;
        EXPECT_EQ(controller_->requestKind, Orvex::SceneController::kRequestNone) << c.code;
        answer(0);
        EXPECT_EQ(number("updates"), 2) << c.code;  // the title goes on
    }
}

// Each exit fades out first; meanwhile the script is no longer updated but still drawn.
TEST_F(TitleTest, ExitsLeaveBehindAFadeOut) {
    struct Case {
        double code;
        int32_t scene;  // the change after the fade; 0 for none
        int closes;
        std::vector<double> results;
    };
    for (const Case& c : {Case{1, kSceneDungeon, 0, {}}, Case{7, kSceneExtra, 0, {}}, Case{6, 0, 1, {0}}}) {
        controller_ = newController();
        context_.closes = 0;
        CTitle* title = startReady();
        ASSERT_NE(title, nullptr);
        answer(c.code);
        EXPECT_TRUE(title->isLeaving()) << c.code;
        EXPECT_EQ(results(), c.results) << c.code;
        answer(c.code);
        EXPECT_EQ(number("updates"), 1) << c.code;
        const double draws = drawFrame();
        EXPECT_EQ(drawFrame(), draws + 1) << c.code;
        EXPECT_EQ(controller_->requestKind, Orvex::SceneController::kRequestNone) << c.code;

        finishFade();
        EXPECT_EQ(context_.closes, c.closes) << c.code;
        if (c.scene != 0) {
            EXPECT_EQ(controller_->requestKind, static_cast<uint32_t>(kRequestChange)) << c.code;
            EXPECT_EQ(controller_->requestId, c.scene) << c.code;
        } else {
            // Quitting stops the script's drawing: the window is closing.
            EXPECT_EQ(drawFrame(), draws + 1) << c.code;
        }
    }
}

TEST_F(TitleTest, ANewGameRecordsAReplayOfTheFirstDungeon) {
    std::ofstream(folder_ / "c001.bin") << "suspended";
    CTitle* title = startReady();
    ASSERT_NE(title, nullptr);
    answer(1);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "c001.bin"));
    EXPECT_EQ(context_.titleReplay.getMode(), CReplayController::kModeRecording);
    EXPECT_EQ(context_.titleReplay.getInfo()->getDungeonScript(), CTitle::kFirstDungeon);
    const auto& path = context_.settingData.getDungeonSetting().scriptPath;
    EXPECT_EQ(std::u16string(path.data()), CTitle::kFirstDungeon);
}

// A new game over a suspended run (the game data marks one) ends that run as a run that is not
// cleared ends: the traveller comes anew without money or bag, the world map starts from its
// beginning, no suspend is named or kept, and the common save says so; the rankings and the
// storage stay, and the drugs the script hid for the new game stay hidden. It is done before the
// recording takes its start data, and a common save that cannot be written stops nothing.
// Without the mark the traveller goes on as he is.
TEST_F(TitleTest, ANewGameOverASuspendedRunEndsThatRun) {
    context_.game.factories[Fenwarrow::ScriptModule::kActor] = [] {
        return std::make_shared<GameTest::TestModule>(
            "Actor", std::vector<Fenwarrow::ScriptCommand::ScriptFunction>{{"setName", &GameTest::actorSetName},
                                                                           {"setActorID", &GameTest::actorSetID}});
    };
    Fenwarrow::CGameDataManager data(context_.game);
    context_.game.gameData = &data;
    context_.replayContext.gameData = &data;
    ASSERT_NE(data.getPlayer(), nullptr);
    const int32_t freshLevel = data.getPlayer()->getStatus().getLevel();
    using Fenwarrow::CGameSaveController;
    struct Case {
        bool suspended;
        bool saveSucceeds;
    };
    for (const Case& c : {Case{true, true}, Case{true, false}, Case{false, true}}) {
        const bool suspended = c.suspended;
        SCOPED_TRACE(std::string(suspended ? "over a suspended run" : "without a suspended run") +
                     (c.saveSucceeds ? "" : ", the save failing"));
        // The run's traveller: level 3, 100 in money, nine items (the shop's unpaid goods among
        // them); something stored and ranked besides.
        data.createPlayer();
        const std::shared_ptr<Fenwarrow::Actor::CPlayer> traveller = data.getPlayer();
        traveller->getStatus().setLevel(3);
        data.setPlayerMoney(100);
        for (int i = 0; i < 9; ++i) {
            traveller->addItem(std::make_shared<Fenwarrow::Item::CItem>(context_.game, 100));
        }
        Fenwarrow::CResultInfo record{};
        record.valid = 1;
        record.score = 777777;
        data.addRankingRecord(record);
        const Fenwarrow::CGameDataManager::Ranking ranked = data.getRankingByScore();
        data.getStorageItemList(0)->push_back(std::make_shared<Fenwarrow::Item::CItem>(context_.game, 100));
        const std::size_t stored = data.getStorageItemList(0)->size();
        data.setGlobalFlag(CGameSaveController::kSuspendedFlag, suspended);
        data.setGlobalInt(CGameSaveController::kSuspendIdInt, suspended ? 4321 : 0);
        std::ofstream(folder_ / "c001.bin") << "suspended";
        context_.settingData.getWorldMapSetting().bootMode = 0;
        // What the script sets up just before it chooses the new game: its drugs hidden.
        data.getUnidentifiedItems().clear();
        Fenwarrow::Item::CUnidentifiedItemInfo drug;
        drug.itemId = 620;
        drug.unidentified = true;
        drug.name = u"みどりの薬";
        data.getUnidentifiedItems().insertOrAssign(620, drug);

        controller_ = newController();
        context_.saves = 0;
        context_.saveSucceeds = c.saveSucceeds;
        context_.savedSuspendMark = true;
        CTitle* title = startReady();
        ASSERT_NE(title, nullptr);
        answer(CTitle::kNewGame);

        const std::shared_ptr<Fenwarrow::Actor::CPlayer>& player = data.getPlayer();
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player == traveller, !suspended);
        EXPECT_EQ(player->getStatus().getLevel(), suspended ? freshLevel : 3);
        EXPECT_EQ(data.getPlayerMoney(), suspended ? 0 : 100);
        EXPECT_EQ(player->getItemList().size(), suspended ? 0u : 9u);
        EXPECT_EQ(context_.replayContext.capturedMoney, data.getPlayerMoney()) << "the recording's start data";
        EXPECT_EQ(context_.replayContext.capturedItems, static_cast<int>(player->getItemList().size()));
        EXPECT_FALSE(data.getGlobalFlag(CGameSaveController::kSuspendedFlag));
        EXPECT_EQ(data.getGlobalInt(CGameSaveController::kSuspendIdInt), 0);
        EXPECT_FALSE(std::filesystem::exists(folder_ / "c001.bin"));
        EXPECT_EQ(context_.saves, suspended ? 1 : 0);
        if (suspended) {
            EXPECT_FALSE(context_.savedSuspendMark) << "the common save names no suspend";
        }
        EXPECT_EQ(context_.settingData.getWorldMapSetting().bootMode, suspended ? 1u : 0u);
        const Fenwarrow::Item::CUnidentifiedItemInfo* kept = data.findUnidentifiedItemInfo(620);
        ASSERT_NE(kept, nullptr) << "the drugs the script hid for the new game are known";
        EXPECT_TRUE(kept->unidentified);
        EXPECT_EQ(kept->name, u"みどりの薬");
        EXPECT_EQ(std::memcmp(&data.getRankingByScore(), &ranked, sizeof ranked), 0);
        EXPECT_EQ(data.getStorageItemList(0)->size(), stored);
        EXPECT_TRUE(title->isLeaving());
        EXPECT_EQ(context_.titleReplay.getMode(), CReplayController::kModeRecording);
        context_.titleReplay.reset();
    }
    context_.game.gameData = nullptr;
    context_.replayContext.gameData = nullptr;
}

// A replay that cannot be read, or whose dungeon is not there to set up, is not played: the
// title stays and the script hears of it. One that can be read is played from its own seed and
// dungeon.
TEST_F(TitleTest, AReplayIsPlayedOnlyWhenItCanBeReadAndItsDungeonFound) {
    CTitle* title = startReady();
    ASSERT_NE(title, nullptr);
    answer(5);
    EXPECT_EQ(results(), std::vector<double>{1});
    EXPECT_FALSE(title->isLeaving());
    EXPECT_NE(context_.titleReplay.getMode(), CReplayController::kModePlayback);

    std::filesystem::create_directories(folder_ / "Replay");
    for (const char16_t* dungeon : {u"", u"Dungeon/NONE/001.lua"}) {
        context_.titleReplay.reset();
        context_.titleReplay.getInfo()->setDungeonScript(dungeon);
        ASSERT_TRUE(context_.titleReplay.saveReplayFile(u"Replay/lost.lrd"));
        setGlobal("replayName", "lost.lrd");
        answer(5);
        EXPECT_EQ(results().back(), 1) << Orvex::System::narrow(dungeon);
        EXPECT_FALSE(title->isLeaving());
        EXPECT_NE(context_.titleReplay.getMode(), CReplayController::kModePlayback);
    }

    // A replay written by a recorded run.
    context_.titleReplay.reset();
    context_.titleReplay.getInfo()->setDungeonScript(u"Dungeon/DEMO10/00/00/002.lua");
    const uint32_t seed = context_.titleReplay.getInfo()->getSeed();
    ASSERT_TRUE(context_.titleReplay.saveReplayFile(u"Replay/run.lrd"));
    context_.game.random.seed(seed + 1);

    setGlobal("replayName", "run.lrd");
    answer(5);
    EXPECT_EQ(results(), (std::vector<double>{1, 1, 1, 0}));
    EXPECT_TRUE(title->isLeaving());
    EXPECT_EQ(context_.titleReplay.getMode(), CReplayController::kModePlayback);
    EXPECT_EQ(context_.titleReplay.getState(), CReplayController::kStateRunning);
    EXPECT_EQ(context_.game.random.getSeed(), seed);
    EXPECT_EQ(std::u16string(context_.settingData.getDungeonSetting().scriptPath.data()),
              u"Dungeon/DEMO10/00/00/002.lua");
    finishFade();
    EXPECT_EQ(controller_->requestId, kSceneDungeon);
}

// A common save that cannot be read starts the title as without one; the file stays.
TEST_F(TitleTest, AnUnreadableCommonSaveStartsTheTitleAsWithoutOne) {
    std::ofstream(folder_ / "c000.bin") << "damaged";
    for (const bool readable : {true, false}) {
        controller_ = newController();
        context_.loadSucceeds = readable;
        context_.resets = 0;
        CTitle* title = start();
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->hasCommonSave(), readable);
        lua_getglobal(script(), "hadSave");
        EXPECT_EQ(lua_toboolean(script(), -1) != 0, readable);
        lua_pop(script(), 1);
        EXPECT_EQ(context_.resets, readable ? 0 : 1);
        EXPECT_TRUE(std::filesystem::exists(folder_ / "c000.bin"));
    }
}

// A suspended game is offered only with a common save and when it can be resumed; it is
// checked without a common save too, so that a suspend save nothing names is set aside (by the
// saves) rather than left unsaid. Resuming enters the dungeon scene on it, unrecorded, and
// without one the code does nothing.
TEST_F(TitleTest, ASuspendedGameIsResumedOnlyWhenItCanBe) {
    struct Case {
        bool commonSave;
        bool resumable;
        int checks;
        bool resumes;
    };
    for (const Case& c : {Case{false, true, 1, false}, Case{true, false, 1, false}, Case{true, true, 1, true}}) {
        SCOPED_TRACE(std::to_string(c.commonSave) + std::to_string(c.resumable));
        std::filesystem::remove(folder_ / "c000.bin");
        if (c.commonSave) {
            std::ofstream(folder_ / "c000.bin") << "saved";
        }
        controller_ = newController();
        context_.resumable = c.resumable;
        context_.resumeChecks = 0;
        context_.settingData.getDungeonSetting().resume = false;
        context_.titleReplay.setMode(CReplayController::kModeRecording);
        CTitle* title = startReady();
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(context_.resumeChecks, c.checks);
        EXPECT_EQ(title->hasSuspendedGame(), c.resumes);
        lua_getglobal(script(), "hadSuspend");
        EXPECT_EQ(lua_toboolean(script(), -1) != 0, c.resumes);
        lua_pop(script(), 1);

        answer(CTitle::kResume);
        EXPECT_EQ(title->isLeaving(), c.resumes);
        EXPECT_EQ(context_.settingData.getDungeonSetting().resume, c.resumes);
        finishFade();
        if (c.resumes) {
            EXPECT_EQ(controller_->requestId, kSceneDungeon);
            EXPECT_EQ(context_.titleReplay.getMode(), CReplayController::kModeOff) << "a resumed run is not recorded";
            EXPECT_TRUE(context_.titleReplay.isFixedStep()) << "but steps as the run it goes on from";
        } else {
            EXPECT_EQ(controller_->requestKind, Orvex::SceneController::kRequestNone);
        }
    }
}

TEST_F(TitleTest, TheMovieLoopsWhenThereIsOneAndIsNotNeeded) {
    CTitle* title = start();
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(title->hasMovie());

    Orvex::Tools::MovieGen::MovieOptions options;
    options.outputPath = "unused.ogv";
    options.width = 64;
    options.height = 48;
    options.frameCount = 10;
    options.fps = 25;
    context_.movies.files[CTitle::kMoviePath] = Orvex::Tools::MovieGen::generateMovie(options);
    controller_ = newController();
    title = start();
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->hasMovie());
}

// Every module the title's script uses must be there: without one the title does not start.
TEST_F(TitleTest, AMissingModuleStopsTheStart) {
    context_.game.factories.erase(Fenwarrow::ScriptModule::kGeneralWindow);
    EXPECT_EQ(start(), nullptr);
}

}  // namespace
