/*
 * Gives a floor the running game's services. Most calls forward to the game manager. For the
 * things a floor must create, it builds the game's own action, effect, layer and save objects. It
 * owns one action context built over the same manager. Every scripted, arrival and level-up
 * action, the scripted floor effect and the game menu share that context. Action pushes accept
 * only queues of the game's CActionManager kind. Save work goes through a fresh
 * CGameSaveController for each call, and only when the manager has a setting-data manager.
 * Suspending also settles a replay that is being recorded or played back.
 */
#include "game/shell/CDungeonServices.h"

#include "engine/system/OxSystemFacade.h"
#include "engine/timer/OxSystemClock.h"
#include "game/action/CActionManager.h"
#include "game/action/CArrivalActorAction.h"
#include "game/action/CEnemyLevelUPAction.h"
#include "game/action/CScriptingAction.h"
#include "game/actor/CPlayer.h"
#include "game/control/CPlayerLayer.h"
#include "game/event/CEventLayer.h"
#include "game/menu/CGameMenu.h"
#include "game/replay/CReplayController.h"
#include "game/save/CGameSaveController.h"
#include "game/services/CGameSetting.h"
#include "game/services/CSettingDataManager.h"
#include "game/shell/CGameManager.h"

namespace Fenwarrow {
namespace {

// The game menu as the player layer drives it.
class GameMenuControl : public SceneLayer::IPlayerMenu {
public:
    GameMenuControl(Action::IActionContext& context, Actor::CPlayer& player) : menu_(context, &player) {}
    void openRoot() override { menu_.openRoot(); }
    // The menu counts as open while its stack holds any entry. openRoot, update and draw pass
    // straight through to it.
    bool isOpen() const override { return !menu_.isStackEmpty(); }
    void update() override { menu_.update(); }
    void draw() override { menu_.draw(); }

private:
    SceneLayer::CGameMenu menu_;
};

}  // namespace

IGameContext& CDungeonServices::getGameContext() { return manager_; }

std::shared_ptr<IGeneralWindowContext> CDungeonServices::getWindowContext() {
    // The manager outlives every floor; the pointer owns nothing.
    return std::shared_ptr<IGeneralWindowContext>(&manager_, [](IGeneralWindowContext*) {});
}

std::shared_ptr<Orvex::FontLib::OxFontRenderer> CDungeonServices::createFontRenderer() {
    return manager_.createFontRenderer();
}

Orvex::Graphics::IOrvexRenderer* CDungeonServices::getRenderer() { return manager_.getRenderer(); }

Orvex::IO::StreamIO::IOrvexStreamReader* CDungeonServices::getMovieReader() { return manager_.getMovieReader(); }

std::shared_ptr<Theora::MovieFaultLog> CDungeonServices::getMovieFaultLog() { return manager_.getMovieFaultLog(); }

Orvex::Graphics::OxRenderQueue* CDungeonServices::getRenderQueue() { return manager_.getRenderQueue(); }

Orvex::Graphics::OxScreenEffectController* CDungeonServices::getScreenEffects() { return manager_.getScreenEffects(); }

SceneLayer::CSceneLayerManager* CDungeonServices::getSceneLayerManager() { return manager_.getSceneLayerManager(); }

std::shared_ptr<SceneLayer::CSceneLayer> CDungeonServices::createAdventureLayer(const std::u16string& story,
                                                                                uintptr_t context1,
                                                                                uintptr_t context2) {
    return manager_.makeAdventureLayer(story, context1, context2);
}

CSettingDataManager* CDungeonServices::getSettingDataManager() { return manager_.getSettingDataManager(); }

Orvex::InputSystem::OxVirtualKey* CDungeonServices::getVirtualKey() { return manager_.getVirtualKey(); }

std::shared_ptr<Orvex::AudioSystem::IOrvexAudioSource> CDungeonServices::getSystemSE(int32_t index) {
    return manager_.getSystemSE(index);
}

void CDungeonServices::setClearColour(uint32_t colour) { manager_.setClearColour(colour); }

void CDungeonServices::changeScene(int32_t scene) { manager_.getSceneController().changeScene(scene); }

float CDungeonServices::getFrameTime() { return manager_.getFrameTime(); }

// The milliseconds come from the engine's system clock, not from the manager's frame timer, so
// resetting that timer does not affect them.
uint32_t CDungeonServices::getMilliseconds() { return Orvex::Timer::OxSystemClock::instance()->now(); }

uint32_t CDungeonServices::getReplayMode() {
    const Replay::CReplayController* replay = manager_.getReplayController();
    // With no replay controller the mode reads as 0.
    return replay != nullptr ? replay->getMode() : 0;
}

uint32_t CDungeonServices::getScreenWidth() { return manager_.getSettings().screenWidth; }

uint32_t CDungeonServices::getScreenHeight() { return manager_.getSettings().screenHeight; }

std::shared_ptr<Dungeon::IActionManager> CDungeonServices::createActionManager() {
    // Every call makes a separate queue for the floor. queueOf below relies on it being a
    // CActionManager.
    return std::make_shared<Action::CActionManager>();
}

namespace {

// The floor's own scripted effect (the meltdown): prepared on the spot and driven by the floor.
class CScriptedFloorEffect : public Dungeon::IFloorEffect {
public:
    CScriptedFloorEffect(Action::IActionContext& context, const std::u16string& script, Actor::CActor* parameter)
        : action_(context, script, parameter) {}

    bool prepare() override {
        // The environment is made first. The action is then initialised and marked prepared even
        // if createEnvironment failed. Only the returned flag tells the floor about that failure.
        const bool made = action_.createEnvironment();
        action_.initialize();
        action_.setPrepared(true);
        return made;
    }
    void update() override { action_.update(); }
    void draw() override { action_.draw(); }
    void end() override { action_.end(); }

private:
    Action::CScriptingAction action_;
};

// The floor's queue is always the game's own kind (createActionManager).
Action::CActionManager* queueOf(Dungeon::IActionManager& actions) {
    // A queue of any other kind casts to null, and each push method then returns false without
    // making an action.
    return dynamic_cast<Action::CActionManager*>(&actions);
}

}  // namespace

bool CDungeonServices::pushScriptedAction(Dungeon::IActionManager& actions, const std::u16string& script,
                                          Actor::CActor* parameter) {
    Action::CActionManager* queue = queueOf(actions);
    if (queue == nullptr) {
        return false;
    }
    // The new action shares the services' action context, and the floor's queue holds it by shared
    // pointer.
    queue->pushAction(std::make_shared<Action::CScriptingAction>(actionContext_, script, parameter));
    return true;
}

bool CDungeonServices::pushArrivalAction(Dungeon::IActionManager& actions, const std::u16string& folder,
                                         Dungeon::MapPoint point) {
    Action::CActionManager* queue = queueOf(actions);
    if (queue == nullptr) {
        return false;
    }
    queue->pushAction(std::make_shared<Action::CArrivalActorAction>(actionContext_, folder, point));
    return true;
}

bool CDungeonServices::pushEnemyLevelUpAction(Dungeon::IActionManager& actions, Actor::CActor* enemy, int32_t level) {
    Action::CActionManager* queue = queueOf(actions);
    // A null enemy is refused before any action is made, just like a foreign queue.
    if (queue == nullptr || enemy == nullptr) {
        return false;
    }
    queue->pushAction(std::make_shared<Action::CEnemyLevelUPAction>(actionContext_, enemy, level));
    return true;
}

std::shared_ptr<Dungeon::IFloorEffect> CDungeonServices::createScriptedEffect(const std::u16string& script,
                                                                              Actor::CActor* parameter) {
    return std::make_shared<CScriptedFloorEffect>(actionContext_, script, parameter);
}

CGameSaveController CDungeonServices::saves() {
    // A new controller is built on every call, with the scene id read at that moment. A save
    // therefore records whichever scene is on top when it runs.
    return CGameSaveController(manager_, *manager_.getSettingDataManager(),
                               manager_.getSceneController().getCurrentSceneId());
}

bool CDungeonServices::readSuspendedGame(Orvex::Serialization::OxSerializer& floorPart) {
    // The null check comes first, so saves(), which dereferences the setting-data manager, is
    // never built without one. In that case floorPart is not touched and false is returned.
    return manager_.getSettingDataManager() != nullptr && saves().readSuspendedGame(floorPart);
}

void CDungeonServices::finishResume(Dungeon::CDungeon& floor, bool resumed) {
    // The debug line appears only when the controller reports a resume. A false result, or no
    // setting-data manager, passes silently.
    if (manager_.getSettingDataManager() != nullptr && saves().finishResume(floor, resumed)) {
        Orvex::System::debugOutput(u"Resumed the floor from c001.bin.\n");
    }
}

Dungeon::IDungeonServices::SuspendResult CDungeonServices::suspendGame(Dungeon::CDungeon& floor) {
    Replay::CReplayController* replay = manager_.getReplayController();
    // During playback nothing is written. The replay is finished, and the caller receives
    // kPlayback.
    if (replay != nullptr && replay->getMode() == Replay::CReplayController::kModePlayback) {
        replay->finish();
        return SuspendResult::kPlayback;
    }
    Orvex::System::debugOutput(u"Suspending the floor to c001.bin.\n");
    // What could not be written is said by the saves; what comes of it, by the caller.
    if (manager_.getSettingDataManager() == nullptr || !saves().saveSuspendedGame(floor)) {
        return SuspendResult::kFailed;
    }
    Orvex::System::debugOutput(u"Suspended the floor to c001.bin.\n");
    // Only a recording replay is touched, and only after a successful floor write. Its temporary
    // chunks are merged and saved, and the controller is cleared whether or not the save worked.
    if (replay != nullptr && replay->getMode() == Replay::CReplayController::kModeRecording) {
        replay->mergeTempChunks();
        if (!replay->saveReplay()) {
            // The chunks stay in Temp/ and become a replay at the next start.
            Orvex::System::errorOutput(
                u"Replay/: the replay of the suspended dive cannot be saved; the chunks "
                u"written so far are kept and become a replay at the next start");
        }
        replay->clear();
    }
    return SuspendResult::kWritten;
}

std::shared_ptr<SceneLayer::CSceneLayer> CDungeonServices::createPlayerLayer(Dungeon::CDungeon& floor,
                                                                             Actor::CActor& player) {
    auto* hero = dynamic_cast<Actor::CPlayer*>(&player);
    // The player layer needs the game's own player class. Any other actor gets no layer, only
    // nullptr.
    if (hero == nullptr) {
        return nullptr;
    }
    SceneLayer::CPlayerLayer::Services services;
    services.actions = &actionContext_;
    services.replay = manager_.getReplayController();
    // The live keys come from getVirtualKeyAt(0), not from getVirtualKey. During a running
    // playback, getVirtualKey returns the replay's keys instead.
    services.liveKeys = manager_.getVirtualKeyAt(0);
    services.renderer = manager_.getRenderer();
    // A menu is made on demand for whichever player the layer passes. The lambda captures this, so
    // each menu built later uses these services' action context.
    services.makeMenu = [this](Actor::CPlayer& owner) -> std::shared_ptr<SceneLayer::IPlayerMenu> {
        return std::make_shared<GameMenuControl>(actionContext_, owner);
    };
    return std::make_shared<SceneLayer::CPlayerLayer>(std::move(services), floor, *hero);
}

std::shared_ptr<SceneLayer::CSceneLayer> CDungeonServices::createEventLayer() {
    // A fresh layer is made per call, and it is given none of the game's services.
    return std::make_shared<Event::CEventLayer>();
}

}  // namespace Fenwarrow
