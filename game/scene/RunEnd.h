#pragma once
// The bookkeeping that ends a run, shared by the result scene and by the title, which ends a
// suspended run when a new game is started over it.

namespace Fenwarrow {
class CGameDataManager;
class CSettingDataManager;
}  // namespace Fenwarrow

namespace Fenwarrow::Scene {

// A run that was neither cleared nor returned from: the traveller loses his items, money and
// equipment and the names learnt of unidentified kinds, a new traveller takes his place, and
// the world map starts from its beginning. The rankings and the storage stay.
void loseTraveller(CGameDataManager& gameData, CSettingDataManager& settings);

// Any ending: no suspended game is left to resume. The suspend mark and id are cleared and the
// suspend save is deleted; the caller writes the common save after.
void closeRun(CGameDataManager& gameData);

}  // namespace Fenwarrow::Scene
