// The game manager on its own: its shutdown announces each of its steps on the debug output, in
// order and once, and the script modules it builds for the hosts see the game's key set.
#include "game/shell/CGameManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/OxAudioSystem.h"
#include "engine/input/OxDI8GamePadManager.h"
#include "engine/input/OxInputSystem.h"
#include "engine/scene/IOrvexSceneFactory.h"
#include "engine/scene/OxSceneController.h"
#include "game/scene/SceneNumbers.h"
#include "game/services/CScriptController.h"
#include "game/services/CSettingDataManager.h"
#include "game/shell/CMainApp.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/Waitable.h"
#include "platform/window/Window.h"
#include "tests/engine/thread/ThreadFixture.h"
#include "tests/engine/window/WindowTestSupport.h"
#include "tests/game/shell/ScriptTestSupport.h"

namespace {

using Fenwarrow::CGameManager;

class GameManager : public ThreadFixture {
protected:
    void TearDown() override {
        Platform::Kernel::setDebugSink({});
        CGameManager::release();
        delete Fenwarrow::CMainApp::getInstance();
        Orvex::InputSystem::OxInputSystem::release();
        Orvex::InputSystem::OxDI8GamePadManager::release();
        Orvex::AudioSystem::OxAudioSystem::release();
        window_.reset();
        ThreadFixture::TearDown();
    }

    // The input devices need a window in front, as the game's own is.
    void openWindow() {
        using namespace Orvex::Window::Testing;
        window_ = std::make_unique<TestWindow>();
        ASSERT_EQ(window_->start(), 0);
        ASSERT_EQ(Platform::Kernel::waitForOne(window_->created, kWaitLimitMs), 0u);
        ASSERT_TRUE(eventually([&] { return Platform::Window::isForeground(window_->getHandle()); }));
    }

    std::unique_ptr<Orvex::Window::Testing::TestWindow> window_;
};

// A manager whose start-up made nothing (no renderer, no graphics object) still writes every
// step's line; its own release, which runs the destructor, writes none of them again.
TEST_F(GameManager, TerminateAnnouncesEveryStepInOrder) {
    CGameManager* manager = CGameManager::instance();
    ASSERT_NE(manager, nullptr);
    std::vector<std::u16string> lines;
    Platform::Kernel::setDebugSink([&](std::u16string_view line) { lines.emplace_back(line); });
    manager->terminate();
    Platform::Kernel::setDebugSink({});

    const std::vector<std::u16string> expected = {u"ゲームスレッド終了.\n",
                                                  u"シーンリセット.\n",
                                                  u"全サウンドの停止.\n",
                                                  u"デバッガー終了.\n",
                                                  u"resets.\n",
                                                  u"m_pRenderer->shutdown().\n",
                                                  u"m_pGraphics->terminate.\n",
                                                  u"OxAudioSystem::terminate().\n",
                                                  u"ms_pInstance.release().\n",
                                                  u"OK.\n"};
    // The threads write lines of their own as they stop; only the manager's steps are compared.
    std::erase_if(lines, [&](const std::u16string& line) {
        return std::find(expected.begin(), expected.end(), line) == expected.end();
    });
    EXPECT_EQ(lines, expected);
}

// A pushed scene clears the records scenes hand each other, except what it may still need: a
// movie keeps them all, an adventure (played between a dive and its result) keeps the result's.
TEST_F(GameManager, APushedSceneClearsTheHandOverRecordsItDoesNotRead) {
    using namespace Fenwarrow::Scene;
    struct PlainScenes : Orvex::SceneController::IOrvexSceneFactory {
        std::shared_ptr<Orvex::SceneController::OxSceneBase> create(int32_t) override {
            return std::make_shared<Orvex::SceneController::OxSceneBase>();
        }
    };
    CGameManager* manager = CGameManager::instance();
    Fenwarrow::CSettingDataManager& settings = *manager->getSettingDataManager();
    const struct {
        int32_t scene;
        bool keepsResult;
        bool keepsScenes;
    } cases[] = {{kSceneMovie, true, true},
                 {kSceneAdventure, true, false},
                 {kSceneResult, false, false},
                 {kSceneDungeon, false, false}};
    for (const auto& c : cases) {
        Orvex::SceneController::OxSceneController controller(std::make_shared<PlainScenes>(), -1);
        controller.addListener(manager);
        settings.getResultSetting().nextScene = kSceneExtra;
        settings.getDungeonSetting().resume = true;
        settings.getMovieSetting().nextScene = kSceneTitle;
        ASSERT_TRUE(controller.pushScene(c.scene));
        EXPECT_EQ(settings.getResultSetting().nextScene, c.keepsResult ? kSceneExtra : 0) << c.scene;
        EXPECT_EQ(settings.getDungeonSetting().resume, c.keepsScenes) << c.scene;
        EXPECT_EQ(settings.getMovieSetting().nextScene, c.keepsScenes ? kSceneTitle : 0) << c.scene;
    }
}

// The InputSystem module the manager builds for its hosts (the adventure and rename layers among
// them) holds the game's key set as its first: a script may name it by index 0 as well as ask for
// the current one.
TEST_F(GameManager, TheInputModuleHoldsTheGameKeySetAtIndexZero) {
    openWindow();
    ASSERT_TRUE(Fenwarrow::CMainApp::createInstance());
    CGameManager* manager = CGameManager::instance();
    ASSERT_TRUE(manager->setupInput());

    Fenwarrow::CScriptController host(*manager);
    const auto bytes = ScriptTest::textBytes(
        "function keys() local first = InputSystem.getVirtualKey(0) "
        "return first ~= nil, first == InputSystem.getVirtualKey(), InputSystem.isPress(first, 0) end");
    ASSERT_TRUE(host.setupState(bytes.data(), static_cast<uint32_t>(bytes.size()), 0x100000));
    ASSERT_TRUE(host.attachCommand(manager->createScriptModule(Fenwarrow::ScriptModule::kInputSystem)));
    ASSERT_TRUE(host.runMain());
    std::vector<Orvex::Script::CScriptValue> results;
    host.callFunction(results, "keys", 3, {});
    ASSERT_EQ(results.size(), 3u);
    // Results come back last first.
    EXPECT_TRUE(results[2].asBool()) << "index 0 names a key set";
    EXPECT_TRUE(results[1].asBool()) << "the one the game reads";
    EXPECT_FALSE(results[0].asBool()) << "and it answers: no key is held";
}

}  // namespace
