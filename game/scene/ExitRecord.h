#pragma once
// The program ends (its window closed, a termination signal) after a dive has ended but before
// its result was left, where the result scene records it: on the result screen, in the story the
// end of a dive leads to, or on a floor whose traveller has fallen, whose turn limit has run out
// or that is being left for its result. Such a run is recorded as leaving the result records it:
// the rankings, the traveller's belongings by how the run ended, no suspended game, the common
// save. Its replay, whose question nobody answered, is not kept. A playback records nothing.
#include <cstdint>

#include "game/scene/ISceneContext.h"
#include "game/scene/SceneServices.h"

namespace Orvex::SceneController {
class OxSceneBase;
}
namespace Fenwarrow::Dungeon {
class CDungeon;
}

namespace Fenwarrow::Scene {

// `scene` is the scene on top of the stack (null when none) and `sceneId` its number; `floorOver`
// the floor in play when its dive is over, else null. True when a run was recorded (one line on
// stderr says so).
bool recordEndedRunOnExit(ISceneContext& context, const SceneServices& services,
                          Orvex::SceneController::OxSceneBase* scene, int32_t sceneId,
                          const Dungeon::CDungeon* floorOver);

}  // namespace Fenwarrow::Scene
