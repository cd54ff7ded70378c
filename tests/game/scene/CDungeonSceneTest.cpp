// The dungeon scene over a real floor object: the game's current floor, the play time a replay
// counts, the end of a playback, and the overlay's device objects around a reset.
#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "engine/font/OxFont.h"
#include "engine/font/OxFontRenderer.h"
#include "engine/scene/OxSceneController.h"
#include "engine/system/OxOrvexManager.h"
#include "engine/thread/OxThreadManager.h"
#include "game/dungeon/CDungeon.h"
#include "game/gamedata/CGameDataManager.h"
#include "game/replay/CReplayController.h"
#include "game/scene/CDungeonScene.h"
#include "game/scene/CSceneFactory.h"
#include "game/scene/SceneNumbers.h"
#include "platform/gpu/GpuDevice.h"
#include "platform/gpu/GpuSurface.h"
#include "tests/game/dungeon/DungeonTestServices.h"
#include "tests/game/dungeon/FloorTestDoubles.h"
#include "tests/game/replay/ReplayTestSupport.h"
#include "tests/game/scene/SceneTestContext.h"

namespace {

using Fenwarrow::Replay::CReplayController;
using Fenwarrow::Scene::CDungeon;

// Fixture that builds a CDungeon scene over a test scene context with a started graphics device, a
// game data manager, dungeon services and a replay controller; a test may replace scene_ or change
// the services before calling initialize.
class DungeonScene : public ::testing::Test {
protected:
    // Graphics start first because the renderer they create is then handed to the services and to
    // the font renderer below.
    void SetUp() override {
        context_.startGraphics();
        game_.provideAllModules();
        // The game data manager is built from game_ and then wired back into game_.gameData, so
        // code reaching the game context finds this manager.
        gameData_ = std::make_unique<Fenwarrow::CGameDataManager>(game_);
        game_.gameData = gameData_.get();
        services_.renderer = context_.renderer;
        services_.windowContext = std::make_shared<DungeonTest::SilentWindowContext>();
        services_.fontRenderer = std::make_shared<Orvex::FontLib::OxFontRenderer>(
            context_.renderer, std::make_shared<DungeonTest::NoGlyphFont>());
        // Each update adds this frame time to the run time while a replay mode is set: three
        // updates give 3 × 0.25 = 0.75 in the play-time test.
        services_.frameTime = 0.25f;
        // A dungeon whose scripts are missing: the floor starts, its set-up fails on the worker.
        const std::u16string path = u"Dungeon/NONE/001.lua";
        // The path is copied into the setting's fixed character array; the dungeon it names has no
        // scripts, so the floor starts but its set-up fails.
        std::copy(path.begin(), path.end(), services_.settings.getDungeonSetting().scriptPath.begin());
        context_.dungeonServices = &services_;
        context_.replay = &replay_;
    }
    // The scene and the context's shared floor are released before the game data and the engine
    // root, and the thread manager last.
    void TearDown() override {
        scene_.reset();
        context_.currentDungeon.reset();
        gameData_.reset();
        root_.reset();
        Orvex::Thread::OxThreadManager::release();
    }

    // Declared first, so the engine root exists before every member built after it.
    std::unique_ptr<Orvex::OxOrvexManager> root_ = std::make_unique<Orvex::OxOrvexManager>();
    SceneTest::SceneTestContext context_;
    GameTest::TestGameContext game_;
    DungeonTest::TestDungeonServices services_{game_};
    std::unique_ptr<Fenwarrow::CGameDataManager> gameData_;
    ReplayTestGame replayGame_;
    // replayGame_ is declared just above, so it is built before the controller that takes it.
    CReplayController replay_{replayGame_};
    std::unique_ptr<CDungeon> scene_ = std::make_unique<CDungeon>(context_);
};

TEST_F(DungeonScene, SharesItsFloorWhilePlayedAndRemakesTheOverlayAroundAReset) {
    // The scene factory's number 7 must give a dungeon scene.
    EXPECT_NE(dynamic_cast<CDungeon*>(Fenwarrow::Scene::CSceneFactory(context_).create(7).get()), nullptr);
    ASSERT_TRUE(scene_->initialize());
    ASSERT_NE(scene_->getFloor(), nullptr);
    EXPECT_EQ(context_.currentDungeon, scene_->getFloor());
    // Initializing resets the frame timer exactly once.
    EXPECT_EQ(context_.frameTimerResets, 1);
    EXPECT_TRUE(scene_->hasOverlayFont());
    EXPECT_TRUE(scene_->onComeBack(10));

    // With device resources released the overlay font is gone, yet drawing still succeeds and the
    // queued overlay can be sorted and drawn; creating them again brings the font back.
    scene_->releaseDeviceResources();
    EXPECT_FALSE(scene_->hasOverlayFont());
    // Drawing while released queues the overlay, which then draws nothing.
    EXPECT_TRUE(scene_->draw());
    context_.queue.sort();
    context_.queue.draw();
    context_.queue.clear();
    scene_->createDeviceResources();
    EXPECT_TRUE(scene_->hasOverlayFont());

    // Finalizing clears both the scene's floor and the context's current dungeon.
    EXPECT_TRUE(scene_->finalize());
    EXPECT_EQ(scene_->getFloor(), nullptr);
    EXPECT_EQ(context_.currentDungeon, nullptr);
}

// A floor that cannot start, or whose set-up stops on the worker, ends the replay that plays or
// records (the title would read its keys, or go on recording) and the game goes back to the
// title instead of ending or staying on a black screen.
TEST_F(DungeonScene, AFloorThatCannotBeSetUpEndsTheReplayAndGoesBackToTheTitle) {
    // The controller only records what is asked of it; -1 in requestId stands for no request.
    Orvex::SceneController::OxSceneController controller;
    for (const uint32_t mode : {CReplayController::kModePlayback, CReplayController::kModeRecording}) {
        replay_.reset();
        replay_.setMode(mode);
        replay_.start();
        scene_ = std::make_unique<CDungeon>(context_);
        scene_->setSceneController(&controller);
        controller.requestId = -1;
        ASSERT_TRUE(scene_->initialize());  // the floor starts; its scripts are missing
        services_.sceneChanges.clear();
        // The set-up fails on a worker thread, so the scene is updated every 2 ms until a scene
        // change appears or 20 seconds pass.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (services_.sceneChanges.empty() && std::chrono::steady_clock::now() < deadline) {
            EXPECT_TRUE(scene_->update());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Exactly one change is asked, to the title, and the replay is turned off in both modes.
        EXPECT_EQ(services_.sceneChanges, std::vector<int32_t>{Fenwarrow::Scene::kSceneTitle}) << mode;
        EXPECT_TRUE(scene_->getFloor()->hasSetupStopped());
        EXPECT_EQ(replay_.getMode(), CReplayController::kModeOff) << mode;

        replay_.reset();
        replay_.setMode(mode);
        // Without a font renderer the floor is never made: initialize still succeeds but asks for
        // the title through the scene controller instead of the services.
        services_.fontRenderer.reset();  // no log window: the floor does not start
        scene_ = std::make_unique<CDungeon>(context_);
        scene_->setSceneController(&controller);
        EXPECT_TRUE(scene_->initialize());
        EXPECT_EQ(scene_->getFloor(), nullptr);
        EXPECT_EQ(context_.currentDungeon, nullptr);
        EXPECT_EQ(controller.requestId, Fenwarrow::Scene::kSceneTitle);
        EXPECT_EQ(replay_.getMode(), CReplayController::kModeOff) << mode;
        // The font renderer is restored so the next mode starts the floor again.
        services_.fontRenderer = std::make_shared<Orvex::FontLib::OxFontRenderer>(
            context_.renderer, std::make_shared<DungeonTest::NoGlyphFont>());
    }
    controller.requestId = -1;
    // With no dungeon services at all the scene also succeeds in initializing and asks for the
    // title.
    context_.dungeonServices = nullptr;
    CDungeon withoutServices(context_);
    withoutServices.setSceneController(&controller);
    EXPECT_TRUE(withoutServices.initialize());
    EXPECT_EQ(controller.requestId, Fenwarrow::Scene::kSceneTitle);
}

TEST_F(DungeonScene, PlayTimeGrowsOnlyWhileAReplayModeIsSetAndNotInTheFrameAPlaybackEnds) {
    // A floor resumed from a stand-in's saves, with its worker held by an earlier task: it
    // stays on its loading screen.
    services_.readSuspended = [](Orvex::Serialization::OxSerializer&) { return true; };
    services_.settings.getDungeonSetting().resume = true;
    ASSERT_TRUE(scene_->initialize());
    std::promise<void> release;
    // The posted task blocks the floor's worker until the promise is set, so the floor stays on
    // its loading screen while the test updates it.
    scene_->getFloor()->postTask([held = release.get_future().share()] { held.wait(); });
    // The deleter sets the promise when the scope ends, including an early return from a failed
    // ASSERT, so the blocked task finishes before the fixture tears down.
    const std::unique_ptr<std::promise<void>, void (*)(std::promise<void>*)> releaseAtEnd(
        &release, [](std::promise<void>* held) { held->set_value(); });
    auto& flags = context_.settingData.getResultSetting().flags;

    // With no replay mode set, updates add no run time.
    for (int frame = 0; frame < 3; ++frame) {
        scene_->update();
    }
    EXPECT_EQ(gameData_->getRunTime(), 0.0f);

    replay_.setMode(CReplayController::kModeRecording);
    ASSERT_TRUE(replay_.start());
    for (int frame = 0; frame < 3; ++frame) {
        scene_->update();
    }
    EXPECT_FLOAT_EQ(gameData_->getRunTime(), 0.75f);
    EXPECT_EQ(flags[Fenwarrow::kResultGaveUp], 0);

    // In the update where the playback finishes, no time is added; the replay turns off, the
    // gave-up flag is set and the floor asks for the result scene.
    replay_.setMode(CReplayController::kModePlayback);
    ASSERT_TRUE(replay_.finish());
    scene_->update();
    EXPECT_FLOAT_EQ(gameData_->getRunTime(), 0.75f);
    EXPECT_EQ(replay_.getMode(), CReplayController::kModeOff);
    EXPECT_EQ(flags[Fenwarrow::kResultGaveUp], 1);
    EXPECT_EQ(scene_->getFloor()->getRequestedScene(), Fenwarrow::Scene::kSceneResult);
}

// The replay clock on the full 800 x 600 screen: on the bottom line, at its right, and whole:
// its last digit ends before the screen's right edge.
TEST(DungeonSceneOverlayPicture, TheReplayClockIsDrawnWholeAtTheRightOfTheBottomLine) {
    SceneTest::SceneTestContext context;
    context.startGraphics(800, 600);
    ReplayTestGame replayGame;
    CReplayController replay{replayGame};
    context.replay = &replay;
    replay.setMode(CReplayController::kModeRecording);
    // 3725 seconds is 1 h 2 min 5 s, so the clock reads 01:02:05.
    replayGame.playTime = 3725.0f;
    replay.update();
    ASSERT_NE(replay.getCurrentFrame(), nullptr);

    CDungeon scene(context);
    scene.createDeviceResources();
    ASSERT_TRUE(scene.hasOverlayFont());
    ASSERT_TRUE(scene.draw());
    context.queue.sort();
    context.queue.draw();

    Platform::Gpu::GpuSurface* target = nullptr;
    ASSERT_EQ(Platform::Gpu::kOk, context.graphics->getDevice()->getRenderTarget(0, &target));
    int32_t leftmost = 800;
    int32_t rightmost = -1;
    // Scans the bottom 20 rows over the right half of the screen for any pixel whose colour bits,
    // alpha masked off, are not black.
    for (uint32_t y = 580; y < 600; ++y) {
        const uint32_t* row = target->image()->row(y);
        for (int32_t x = 400; x < 800; ++x) {
            if ((row[x] & 0x00FFFFFFu) != 0) {
                leftmost = std::min(leftmost, x);
                rightmost = std::max(rightmost, x);
            }
        }
    }
    target->release();
    // The clock's drawn pixels must start at x 700 or beyond and end before the last column, 799.
    EXPECT_GE(leftmost, 700) << "the clock is drawn at the right";
    EXPECT_LT(rightmost, 799) << "and ends before the screen's edge";
}

TEST(DungeonSceneOverlay, ClockAndRecordingTimeTexts) {
    // Fractions of a second are dropped (59.99 gives 00:00:59) and hours do not wrap at 100.
    EXPECT_EQ(CDungeon::formatClock(3725.9f), u"01:02:05");
    EXPECT_EQ(CDungeon::formatClock(59.99f), u"00:00:59");
    EXPECT_EQ(CDungeon::formatClock(360000.0f), u"100:00:00");
    // TZ is saved and set to UTC so the local-time stamp is fixed: 365 days plus 3661 s after the
    // epoch is 1971/01/01 01:01:01.
    const char* zone = std::getenv("TZ");
    const std::string saved = zone != nullptr ? zone : "";
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(CDungeon::formatTimeStamp(86400u * 365u + 3661u), u"1971/01/01 01:01:01");
    // The earlier TZ is put back, or removed if there was none, and tzset applies it.
    if (zone != nullptr) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

}  // namespace
