/*
 * Two end-of-run steps. loseTraveller discards the player's belongings, creates a new player and
 * sets the world map's boot mode. closeRun clears the suspended flag and id, then deletes the
 * suspend save if it exists.
 */
#include "game/scene/RunEnd.h"

#include "engine/io/OxPathUtility.h"
#include "game/gamedata/CGameDataManager.h"
#include "game/save/CGameSaveController.h"
#include "game/services/CSettingDataManager.h"

namespace Fenwarrow::Scene {

void loseTraveller(CGameDataManager& gameData, CSettingDataManager& settings) {
    gameData.clearPlayerBelongings();
    gameData.createPlayer();
    settings.getWorldMapSetting().bootMode = 1;
}

void closeRun(CGameDataManager& gameData) {
    gameData.setGlobalFlag(CGameSaveController::kSuspendedFlag, false);
    gameData.setGlobalInt(CGameSaveController::kSuspendIdInt, 0);
    Orvex::IO::deleteFileIfExists(CGameSaveController::kSuspendSavePath);
}

}  // namespace Fenwarrow::Scene
