// The floor's states: the loading screen, play with its turn limit and enemy generation, floor
// event scripts, defeat, the meltdown at the turn limit, and the way out to another scene.
#include "engine/graphics/OxFadeScreenEffect.h"
#include "engine/graphics/OxRenderQueue.h"
#include "engine/graphics/OxScreenEffectController.h"
#include "engine/input/OxVirtualKey.h"
#include "engine/movie/TheoraPlayer.h"
#include "engine/system/OxSystemFacade.h"
#include "engine/random/OxRandomRange.h"
#include "game/actor/CActor.h"
#include "game/dungeon/CDungeon.h"
#include "game/gamedata/CGameDataManager.h"
#include "game/layer/CSceneLayer.h"
#include "game/services/CScriptController.h"
#include "game/services/CSettingDataManager.h"
#include "game/services/IGameContext.h"
#include "graphics/include/IOrvexRenderer.h"

namespace Fenwarrow::Dungeon {

namespace {

// Global flag set on entry to both defeatState and meltdownState.
constexpr int32_t kGlobalFlagRunOver = 512;
constexpr float kFadeSeconds = 0.5f;
// Minimum time the loading screen stays up: the fade-out delay is this minus the time already
// shown, so a load that is ready after 0.3 s waits 0.7 s and one ready after 1.5 s waits 0.
constexpr float kLeastLoadingSeconds = 1.0f;
constexpr const char16_t* kCautionScript = u"Script/Effect/Atom/caution.lua";
constexpr const char16_t* kMeltdownScript = u"Script/Effect/Atom/meltdown.lua";
constexpr const char16_t* kGuardFolder = u"Actor/Enemy/GURD/GURD01/";
constexpr const char16_t* kMeltdownMovie = u"Movie/meltdown.ogv";
constexpr uint32_t kMeltdownMoviePriority = 2000000;

// Numbers and integers both become floats; any other type gives 0, so a script that returns no
// jump scene reads as scene 0, meaning no jump.
float numberOf(const CScriptValue& value) {
    return value.getType() == CScriptValue::kNumber    ? static_cast<float>(value.asNumber())
           : value.getType() == CScriptValue::kInteger ? static_cast<float>(value.asInteger())
                                                       : 0.0f;
}

// An empty result list is false; an integer is true when nonzero; any other type is true unless it
// is nil.
bool isTrue(const std::vector<CScriptValue>& results) {
    return !results.empty() &&
           (results.front().getType() == CScriptValue::kInteger ? results.front().asInteger() != 0
                                                                : results.front().getType() != CScriptValue::kNil);
}

}  // namespace

// Converts the service clock from milliseconds, so 2500 ms reads as 2.5 s.
float CDungeon::nowSeconds() { return static_cast<float>(services_.getMilliseconds()) / 1000.0f; }

// The log is updated even when there is no HUD script.
void CDungeon::stepHudAndLog(float elapsed) {
    if (hudScript_ != nullptr) {
        std::vector<CScriptValue> results;
        hudScript_->callFunctionWithArg(results, "update", 0, CScriptValue(elapsed));
    }
    logManager_.update(elapsed);
}

void CDungeon::drawFloor() {
    mapRenderer_.draw();
    if (actionManager_ != nullptr) {
        actionManager_->draw();
    }
    // A copy: an actor's draw task may add or remove actors.
    const auto participants = turnController_.getParticipants();
    for (const auto& participant : participants) {
        if (participant != nullptr) {
            participant->onTaskDraw();
        }
    }
    // Without a render queue the map and actors still draw, but the log and the HUD are skipped.
    Orvex::Graphics::OxRenderQueue* queue = services_.getRenderQueue();
    if (queue != nullptr) {
        logManager_.draw(*queue);
    }
    if (floorState_.showMiniMap != 0) {
        miniMapRenderer_.setOffset(floorState_.miniMapOffsetX, floorState_.miniMapOffsetY);
        miniMapRenderer_.draw();
    }
    if (hudVisible_ && hudScript_ != nullptr && queue != nullptr) {
        // The lambda holds its own reference, so the HUD script stays alive until the queued draw
        // runs even if hudScript_ is replaced first.
        std::shared_ptr<CScriptController> hud = hudScript_;
        queue->add(kHudPriority, [hud] { hud->callVoid("draw"); });
    }
    queueMovie();
}

void CDungeon::queueMovie() {
    if (Orvex::Graphics::OxRenderQueue* queue = services_.getRenderQueue(); queue != nullptr && movie_ != nullptr) {
        // Captures this rather than the movie and checks movie_ again when the queue runs, so a
        // movie released between queueing and drawing is simply skipped; the dungeon must outlive
        // the queue's run.
        queue->add(movieDrawPriority_, [this] {
            if (movie_ != nullptr) {
                movie_->draw();
            }
        });
    }
}

// The callback is removed before the fade is dropped, so an older fade that ends later cannot call
// transition; an ID of 0 means none is registered.
void CDungeon::dropFadeCallback() {
    if (loadingFade_ != nullptr && loadingFadeCallback_ != 0) {
        loadingFade_->removeCallback(loadingFadeCallback_);
    }
    loadingFade_.reset();
    loadingFadeCallback_ = 0;
}

// Without a screen-effect controller no fade is made: a fade to main transitions at once, and any
// other fade does nothing.
void CDungeon::addFade(uint32_t kind, float delay, bool toMain) {
    Orvex::Graphics::OxScreenEffectController* effects = services_.getScreenEffects();
    if (effects == nullptr) {
        if (toMain) {
            transition(State(&CDungeon::mainState));
        }
        return;
    }
    auto fade = std::make_shared<Orvex::Graphics::OxFadeScreenEffect>(kind, kFadeSeconds, delay, true);
    if (toMain) {
        // Only one fade-to-main callback is kept; any earlier one is unhooked first.
        dropFadeCallback();
        loadingFade_ = fade;
        // The callback clears the fade before it transitions, so updateLoading stops seeing a
        // pending fade.
        loadingFadeCallback_ = fade->addCallback([this] {
            loadingFade_.reset();
            loadingFadeCallback_ = 0;
            transition(State(&CDungeon::mainState));
        });
    }
    effects->add(fade);
}

// Loading

CDungeon::State CDungeon::loadingState(const CDungeonEvent& event) {
    switch (event.id) {
        case Orvex::FSM::HSM_ENTRY:
            // The start time feeds the minimum-display rule in updateLoading.
            loadingStart_ = nowSeconds();
            loadingReady_.store(false, std::memory_order_release);
            return {};
        case Orvex::FSM::HSM_EXIT: {
            // The lock is the one drawLoading and updateLoading take to read loadingScript_, so
            // neither can pick up the script while it is being dropped.
            std::lock_guard<std::mutex> lock(loadingLock_);
            loadingScript_.reset();
            loadingReady_.store(false, std::memory_order_release);
        }
            // Leaving the loading screen fades the floor in at once, with no delay and no state
            // change.
            addFade(Orvex::Graphics::OxFadeScreenEffect::kFadeIn, 0.0f, false);
            return {};
        case kEventDraw:
            if (Orvex::Graphics::OxRenderQueue* queue = services_.getRenderQueue()) {
                // Loading draws are deferred into the queue at kLoadingPriority rather than drawn
                // here.
                queue->add(kLoadingPriority, [this] { drawLoading(); });
            }
            return {};
        case kEventUpdate:
            updateLoading(services_.getFrameTime());
            return {};
        default:
            // Events not handled here go to topState.
            return topState();
    }
}

void CDungeon::drawLoading() {
    // Nothing is drawn until the title is loaded.
    if (!titleLoaded_.load(std::memory_order_acquire)) {
        return;
    }
    std::shared_ptr<CScriptController> script;
    {
        std::lock_guard<std::mutex> lock(loadingLock_);
        Orvex::Graphics::IOrvexRenderer* renderer = services_.getRenderer();
        if (renderer != nullptr && titleTexture_ != nullptr) {
            const Orvex::Graphics::OxRect screen{0.0f, 0.0f, static_cast<float>(services_.getScreenWidth()),
                                                 static_cast<float>(services_.getScreenHeight())};
            // The title texture is stretched over the whole screen.
            renderer->getSpriteDraw()->draw(titleTexture_.get(), &screen, nullptr);
        }
        // The script is read only once it is ready, and its draw is called after the lock is
        // released, so the script's draw never runs while loadingLock_ is held.
        if (loadingReady_.load(std::memory_order_acquire)) {
            script = loadingScript_;
        }
    }
    if (script != nullptr) {
        script->callVoid("draw");
    }
}

void CDungeon::updateLoading(float elapsed) {
    if (!titleLoaded_.load(std::memory_order_acquire) || !loadingReady_.load(std::memory_order_acquire)) {
        return;
    }
    std::shared_ptr<CScriptController> script;
    {
        std::lock_guard<std::mutex> lock(loadingLock_);
        script = loadingScript_;
    }
    if (script != nullptr) {
        std::vector<CScriptValue> results;
        script->callFunctionWithArg(results, "update", 1, CScriptValue(elapsed));
        // While the loading script's update returns true the loading screen stays, and no fade is
        // considered this frame.
        if (isTrue(results)) {
            return;
        }
    }
    // The fade is started once: the idle event is reset, and the null-fade check stops a second
    // fade while one is pending.
    if (idleEvent_.isSet() && loadingFade_ == nullptr) {
        idleEvent_.reset();
        const float shown = nowSeconds() - loadingStart_;
        addFade(Orvex::Graphics::OxFadeScreenEffect::kFadeOut, std::max(0.0f, kLeastLoadingSeconds - shown), true);
    }
}

// Play

CDungeon::State CDungeon::mainState(const CDungeonEvent& event) {
    switch (event.id) {
        case Orvex::FSM::HSM_INIT:
            // On the first entry into play after a resume, finishResume runs once.
            if (resumeToFinish_) {
                // The resumed floor is in play: its suspend save must never come back.
                resumeToFinish_ = false;
                services_.finishResume(*this, true);
            }
            resuming_ = false;
            // Keys are cleared so that presses made during loading do not act on arrival.
            if (Orvex::InputSystem::OxVirtualKey* keys = services_.getVirtualKey()) {
                keys->clearAllKeys();
            }
            if (player_ != nullptr) {
                player_->callEvent("onArrival");
            }
            return topState();
        case Orvex::FSM::HSM_EXIT:
            // onChangeFloor is sent only on floors that have a turn limit.
            if (floorState_.floorType != kFloorTypeNoLimit && player_ != nullptr) {
                player_->callEvent("onChangeFloor");
            }
            return {};
        case kEventDraw:
            drawFloor();
            return {};
        case kEventUpdate:
            updateFloor(services_.getFrameTime());
            return {};
        default:
            return topState();
    }
}

void CDungeon::updateFloor(float elapsed) {
    // Turn-limit work runs only on a frame where the round wraps, and only on limited floors.
    if (turnController_.getRoundWrapped() && floorState_.floorType != kFloorTypeNoLimit) {
        CGameDataManager* gameData = services_.getGameContext().getGameDataManager();
        if (services_.getReplayMode() != 0 && gameData != nullptr) {
            gameData->setRunTurns(gameData->getRunTurns() + 1);
        }
        const uint32_t turn = turnController_.getTurnCount();
        // The caution and warning turns each add a log line and push the caution effect.
        if (turn == kCautionTurn || turn == kWarningTurn) {
            logManager_.addLogMessage(turn == kCautionTurn ? u"嫌な予感がする。"
                                                           : u"悪寒が治まらない、早く逃げた方がよさそうだ。");
            if (actionManager_ != nullptr) {
                services_.pushScriptedAction(*actionManager_, kCautionScript, player_.get());
            }
        } else if (turn == kMeltdownTurn) {
            // At the meltdown turn the state changes and the rest of the update is skipped, turn
            // controller included.
            transition(State(&CDungeon::meltdownState));
            return;
        }
        const auto count = static_cast<uint32_t>(turnController_.getParticipantCount());
        const auto interval = static_cast<uint32_t>(floorState_.enemyAutoGenerateTurnCount);
        // An interval of 0 never generates.
        if (!isMaxActor() && count < static_cast<uint32_t>(floorState_.maxAutoGenerateEnemyCount) &&
            !enemyList_.empty() && interval != 0 && gameData != nullptr) {
            // The enemy-generated flag makes each multiple spawn once: with an interval of 10,
            // turn 10 spawns and sets the flag, turn 11 clears it, and turn 20 spawns again.
            if (turn % interval == 0) {
                if (!gameData->getEnemyGenerated()) {
                    const MapPoint point = getRandomRoomPoint(getRandomRoom(), true);
                    std::u16string folder = kGuardFolder;
                    // When robber is 0 the folder is drawn at random from the enemy list, with the
                    // index between 0 and size-1; otherwise the guard folder is used.
                    if (floorState_.robber == 0) {
                        const auto last = static_cast<int32_t>(enemyList_.size()) - 1;
                        folder = enemyList_[static_cast<std::size_t>(Orvex::Random::getRange(random_, 0, last))];
                    }
                    if (actionManager_ != nullptr) {
                        services_.pushArrivalAction(*actionManager_, folder, point);
                    }
                    // The flag is set even when there is no action manager to push the arrival to.
                    gameData->setEnemyGenerated(true);
                }
            } else {
                gameData->setEnemyGenerated(false);
            }
        }
    }
    if (actionManager_ != nullptr) {
        // The turn controller steps before the map and the actions update.
        turnController_.update(*actionManager_);
    }
    miniMapRenderer_.resetFlags();
    mapRenderer_.update();
    if (actionManager_ != nullptr) {
        actionManager_->update();
    }
    // Below one point of life the player is dead (the turn order stops there too), though
    // recovery may have left a fraction above zero.
    if (actionManager_ != nullptr && !actionManager_->isBusy() && player_ != nullptr && !player_->isAlive()) {
        transition(State(&CDungeon::defeatState));
        return;
    }
    // HUD and log are not stepped on a frame that ends in defeat.
    stepHudAndLog(elapsed);
}

// Floor event scripts

CDungeon::State CDungeon::eventState(const CDungeonEvent& event) {
    switch (event.id) {
        case Orvex::FSM::HSM_EXIT:
            // Leaving the event state always drops the event script.
            resetEventScript();
            return {};
        case kEventDraw:
            drawFloor();
            if (eventScriptRunning_.load(std::memory_order_acquire)) {
                // Held: a call that ends the event (a floor change) lets go of the script.
                const std::shared_ptr<CScriptController> script = eventScript_;
                script->callVoid("draw");
            }
            return {};
        case kEventUpdate: {
            const float elapsed = services_.getFrameTime();
            // No turn controller or action update runs during an event; only the map, minimap
            // flags, HUD and log move.
            mapRenderer_.update();
            miniMapRenderer_.resetFlags();
            stepHudAndLog(elapsed);
            if (!eventScriptRunning_.load(std::memory_order_acquire)) {
                return {};
            }
            // Held across its calls: a script that asks for another floor ends the event state at
            // once, which lets go of the script; then the request stands and nothing more is asked.
            const std::shared_ptr<CScriptController> script = eventScript_;
            std::vector<CScriptValue> results;
            script->callFunctionWithArg(results, "update", 1, CScriptValue(elapsed));
            // The pointer comparison shows whether the call ended the event, and if it did nothing
            // more is asked of the script.
            if (eventScript_ != script) {
                return {};
            }
            CScriptValue jump;
            script->callForValue(jump, "getJumpScene");
            if (eventScript_ != script) {
                return {};
            }
            // The jump value is cut toward zero, so 3.0 or 3.7 both give scene 3; a nonzero scene
            // leaves the floor, and otherwise an update that returns false goes back to play.
            const auto scene = static_cast<int32_t>(numberOf(jump));
            if (scene != 0) {
                requestExitScene(scene);
            } else if (!isTrue(results)) {
                transition(State(&CDungeon::mainState));
            }
            return {};
        }
        default:
            return topState();
    }
}

// Defeat

CDungeon::State CDungeon::defeatState(const CDungeonEvent& event) {
    CGameDataManager* gameData = services_.getGameContext().getGameDataManager();
    switch (event.id) {
        case Orvex::FSM::HSM_ENTRY:
            if (gameData != nullptr) {
                gameData->setGlobalFlag(kGlobalFlagRunOver, true);
            }
            // The timer restarts on each entry, and the log gets the player's name, or an empty
            // name when there is no player.
            defeatTimer_ = 0.0f;
            logManager_.addLogMessage((player_ != nullptr ? player_->getName() : std::u16string()) + u"はたおれた。");
            return {};
        case Orvex::FSM::HSM_EXIT:
            if (gameData != nullptr) {
                gameData->stopBGM();
            }
            return {};
        case kEventDraw:
            drawFloor();
            return {};
        case kEventUpdate: {
            const float elapsed = services_.getFrameTime();
            defeatTimer_ += elapsed;
            // Once the timer reaches kDefeatSeconds the exit is requested and that frame's map and
            // HUD updates are skipped.
            if (static_cast<double>(defeatTimer_) >= static_cast<double>(kDefeatSeconds)) {
                requestExitScene(kSceneResult);
                return {};
            }
            mapRenderer_.update();
            stepHudAndLog(elapsed);
            return {};
        }
        default:
            return topState();
    }
}

// The turn limit

CDungeon::State CDungeon::meltdownState(const CDungeonEvent& event) {
    CGameDataManager* gameData = services_.getGameContext().getGameDataManager();
    CSettingDataManager* settings = services_.getSettingDataManager();
    // Read on every event; the result setting flag chooses between the movie path and the effect
    // path, and only the movie path changes the scene here.
    const bool resultShown = settings != nullptr && settings->getResultSetting().flags[kResultMeltdown] != 0;
    switch (event.id) {
        case Orvex::FSM::HSM_ENTRY:
            if (gameData != nullptr) {
                gameData->setGlobalFlag(kGlobalFlagRunOver, true);
                gameData->stopBGM();
            }
            meltdownMovieMissing_ = false;
            meltdownAction_ = services_.createScriptedEffect(kMeltdownScript, player_.get());
            // An effect that fails to prepare is dropped, so draw and update skip it.
            if (meltdownAction_ != nullptr && !meltdownAction_->prepare()) {
                meltdownAction_.reset();
            }
            // A movie that is already playing is released so the meltdown movie can be opened on
            // its own.
            if (isMoviePlaying()) {
                releaseMovie();
            }
            return {};
        case Orvex::FSM::HSM_EXIT:
            releaseMovie();
            return {};
        case kEventDraw:
            if (resultShown) {
                queueMovie();
            } else {
                if (meltdownAction_ != nullptr) {
                    meltdownAction_->draw();
                }
                drawFloor();
            }
            return {};
        case kEventUpdate:
            if (!resultShown) {
                if (meltdownAction_ != nullptr) {
                    meltdownAction_->update();
                }
                mapRenderer_.update();
                stepHudAndLog(services_.getFrameTime());
                return {};
            }
            // The movie is opened at most once; the missing flag stops a retry on every frame.
            if (movie_ == nullptr && !meltdownMovieMissing_) {
                openMovie(kMeltdownMovie, kMeltdownMoviePriority, false);
                // Without the movie the run still ends: the result follows at once.
                meltdownMovieMissing_ = movie_ == nullptr;
                if (meltdownMovieMissing_) {
                    Orvex::System::debugOutput(std::u16string(u"Meltdown movie not opened: ") + kMeltdownMovie +
                                               u"; the result follows\n");
                }
            }
            if (!isMoviePlaying()) {
                if (meltdownAction_ != nullptr) {
                    meltdownAction_->end();
                    meltdownAction_.reset();
                }
                // When the movie ends, or was never opened, the effect is ended and the scene
                // changes straight to the result.
                services_.changeScene(kSceneResult);
            }
            return {};
        default:
            return topState();
    }
}

// Suspending

bool CDungeon::isBetweenActions() const {
    // Suspending is allowed only in play, with no event script running, the action manager idle, a
    // player and a focused player layer.
    if (!isInMain() || eventScriptRunning_ || !actionManager_ || actionManager_->isBusy() || !player_ ||
        !playerLayer_ || !playerLayer_->isFocused()) {
        return false;
    }
    const std::shared_ptr<Actor::CActor>& current = turnController_.getCurrent();
    // Only the player's own turn with a nonzero turn state counts as between actions.
    return current == player_ && current->getTurnState() != 0;
}

bool CDungeon::suspendToTitle() {
    // A written save sets suspended_, stops the BGM and leaves for the title; playback returns
    // true with nothing changed; a failure logs an error and a message and returns false.
    switch (services_.suspendGame(*this)) {
        case IDungeonServices::SuspendResult::kWritten:
            suspended_ = true;
            if (CGameDataManager* gameData = services_.getGameContext().getGameDataManager()) {
                gameData->stopBGM();
            }
            requestExitScene(kSceneTitle);
            return true;
        case IDungeonServices::SuspendResult::kPlayback:
            return true;
        case IDungeonServices::SuspendResult::kFailed:
            break;
    }
    Orvex::System::errorOutput(u"c001.bin: the floor cannot be suspended; the dive goes on");
    logManager_.addLogMessage(u"中断できませんでした。");
    return false;
}

// Leaving

CDungeon::State CDungeon::exitState(const CDungeonEvent& event) {
    switch (event.id) {
        case Orvex::FSM::HSM_ENTRY:
            // The scene change is asked for once, on entry; while it happens the update keeps the
            // map, HUD and log moving and the draw adds nothing.
            services_.changeScene(requestedScene_);
            return {};
        case kEventDraw:
            return {};
        case kEventUpdate:
            mapRenderer_.update();
            stepHudAndLog(services_.getFrameTime());
            return {};
        default:
            return topState();
    }
}

}  // namespace Fenwarrow::Dungeon
