#include "game/scene/ExitRecord.h"

#include <algorithm>

#include "engine/scene/OxSceneBase.h"
#include "game/dungeon/CDungeon.h"
#include "game/replay/CReplayController.h"
#include "game/scene/CResult.h"
#include "game/scene/SceneNumbers.h"
#include "game/services/CSettingDataManager.h"

namespace Fenwarrow::Scene {
namespace {

// The hand-over tells how a dive ended once the floor has said so: cleared, returned, given up
// or melted down. It is reset whenever a scene but a story or a movie comes up, so a story
// carries it only from the dive that led there.
bool tellsAnEnding(const CResultSetting& setting) {
    return std::any_of(setting.flags.begin(), setting.flags.end(), [](uint8_t flag) { return flag != 0; });
}

// A floor whose dive is over leaves for its result, or for the story that leads there; the
// meltdown's own script marks it only once the screen has faded to white.
bool floorEndsTheDive(const Dungeon::CDungeon& floor, CResultSetting& setting) {
    if (floor.isInMeltdown()) {
        setting.flags[kResultMeltdown] = 1;
        return true;
    }
    return floor.isDefeated() || (floor.isExiting() && !floor.wasSuspended() &&
                                  (floor.getRequestedScene() == kSceneResult || tellsAnEnding(setting)));
}

}  // namespace

bool recordEndedRunOnExit(ISceneContext& context, const SceneServices& services,
                          Orvex::SceneController::OxSceneBase* scene, int32_t sceneId,
                          const Dungeon::CDungeon* floorOver) {
    if (services.replay != nullptr && (services.replay->getMode() == Replay::CReplayController::kModePlayback ||
                                       services.replay->isPlayerDataAside())) {
        return false;
    }
    if (sceneId == kSceneResult) {
        auto* result = dynamic_cast<CResult*>(scene);
        return result != nullptr && result->recordOnExit();
    }
    CSettingDataManager* settings = context.getSettingDataManager();
    if (settings == nullptr) {
        return false;
    }
    CResultSetting& setting = settings->getResultSetting();
    const bool ended = floorOver != nullptr ? floorEndsTheDive(*floorOver, setting)
                                            : sceneId == kSceneAdventure && tellsAnEnding(setting);
    if (!ended) {
        return false;
    }
    // The result the dive was on its way to, filed as it files itself, but never shown.
    CResult result(context, services);
    return result.recordOnExit();
}

}  // namespace Fenwarrow::Scene
