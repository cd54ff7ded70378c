// The game manager on its own: its shutdown announces each of its steps on the debug output, in
// order and once.
#include "game/shell/CGameManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/OxAudioSystem.h"
#include "platform/kernel/DebugOutput.h"
#include "tests/engine/thread/ThreadFixture.h"

namespace {

using Fenwarrow::CGameManager;

class GameManager : public ThreadFixture {
protected:
    void TearDown() override {
        Platform::Kernel::setDebugSink({});
        CGameManager::release();
        Orvex::AudioSystem::OxAudioSystem::release();
        ThreadFixture::TearDown();
    }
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

}  // namespace
