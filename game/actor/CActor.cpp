/*
 * Implements the dungeon actor. A mutex-guarded set of live actors lets pointers that come from
 * scripts be checked before use. Setup runs the folder's setup.lua in a short-lived state, then
 * keeps actor.lua in a state whose Actor table receives hooks, events, commands and validations.
 * Each frame, update computes the draw position and advances conditions and sprites, and draw
 * queues the body, weapon, shield and effect sprites by priority. Carried items are also event
 * listeners, so adding and removing items keeps both lists in step.
 */
#include "game/actor/CActor.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_set>

#include "engine/graphics/OxRenderQueue.h"
#include "engine/system/OxNeverDestroyed.h"
#include "game/action/CActionManager.h"
#include "game/action/CScriptingAction.h"
#include "game/action/IActionContext.h"
#include "game/actor/ConditionType.h"
#include "game/actor/IPlayerEquipment.h"
#include "game/item/CItem.h"
#include "game/services/CScriptController.h"
#include "game/services/IGameContext.h"
#include "game/services/ScriptArguments.h"

namespace Fenwarrow::Actor {

namespace {

using Orvex::MossbellLib::OxMADObject;

// The six floor events every listener of an actor hears before its script does.
constexpr std::pair<const char*, void (Dungeon::CDungeonEventHolder::*)()> kFloorEvents[] = {
    {"onArrival", &Dungeon::CDungeonEventHolder::onArrival},
    {"onRoomIn", &Dungeon::CDungeonEventHolder::onRoomIn},
    {"onRoomOut", &Dungeon::CDungeonEventHolder::onRoomOut},
    {"onDamage", &Dungeon::CDungeonEventHolder::onDamage},
    {"onDead", &Dungeon::CDungeonEventHolder::onDead},
    {"onChangeFloor", &Dungeon::CDungeonEventHolder::onChangeFloor},
};

void queueSprite(Orvex::Graphics::OxRenderQueue& queue, Orvex::Graphics::IOrvexRenderer* renderer,
                 const std::shared_ptr<OxMADObject>& sprite, uint32_t priority, float x, float y) {
    // The lambda holds its own copy of the shared pointer, so the sprite lives until the queue
    // runs it.
    queue.add(priority, [sprite, renderer, x, y] { sprite->draw(renderer, x, y); });
}

// Plays the motion from its start, or stops a sprite that has no such motion.
void selectMotion(OxMADObject& sprite, const std::u16string& name, bool loop) {
    if (sprite.applyPlayRangeDataFromName(name)) {
        sprite.setLoopPlay(loop);
        // Stopping before playing restarts a motion that is already running from its first frame.
        sprite.stop();
        sprite.play();
    } else {
        sprite.stop();
    }
}

std::vector<CScriptValue> pointerArguments(const std::vector<void*>& arguments) {
    std::vector<CScriptValue> values;
    values.reserve(arguments.size() + 1);
    // The count comes first, then each pointer as its own value: two pointers give {2, p1, p2}.
    values.push_back(CScriptValue::fromInteger(static_cast<int32_t>(arguments.size())));
    for (void* argument : arguments) {
        values.emplace_back(argument);
    }
    return values;
}

// Every actor alive, for telling a pointer from a script apart from a stale or foreign one.
// Actors are made and destroyed on the loader thread and the game thread alike.
struct LiveActors {
    std::mutex lock;
    // Keyed by address: the constructor inserts and the destructor erases.
    std::unordered_set<const void*> actors;
};

LiveActors& liveActors() {
    // Never destroyed: an actor may outlive the statics at process exit.
    static Orvex::System::OxNeverDestroyed<LiveActors> live;
    return live.get();
}

// The set-up's modules take the actor and its body sprite from the script only when they are
// lent to the state.
void lendActor(CScriptController& script, CActor& actor) {
    ScriptArguments::lendObject(script.getLuaState(), static_cast<void*>(&actor));
    ScriptArguments::lendObject(script.getLuaState(), actor.getAnimation().get());
}

}  // namespace

CActor* CActor::findLiveActor(const void* pointer) {
    LiveActors& live = liveActors();
    // The lock covers the lookup, so an actor being destroyed on the other thread leaves the set
    // either before the check or after it.
    std::lock_guard<std::mutex> guard(live.lock);
    return pointer != nullptr && live.actors.count(pointer) != 0 ? static_cast<CActor*>(const_cast<void*>(pointer))
                                                                 : nullptr;
}

CActor* CActor::findByCategoryValues(const void* pointer) {
    LiveActors& live = liveActors();
    std::lock_guard<std::mutex> guard(live.lock);
    const auto owns = [pointer](const void* actor) {
        // Matches the actor whose status holds this exact category-values storage, leading a
        // script that holds that storage back to its owner.
        return static_cast<const CActor*>(actor)->status_.getCategoryValues().data() == pointer;
    };
    const auto found = std::find_if(live.actors.begin(), live.actors.end(), owns);
    // A null pointer gives null even after the search has run.
    return pointer != nullptr && found != live.actors.end() ? static_cast<CActor*>(const_cast<void*>(*found)) : nullptr;
}

OxMADObject* CActor::findLiveSprite(const void* pointer) {
    if (pointer == nullptr) {
        return nullptr;
    }
    LiveActors& live = liveActors();
    std::lock_guard<std::mutex> guard(live.lock);
    // An actor in the set has not begun to go: its sprites are still there.
    for (const void* each : live.actors) {
        const auto* actor = static_cast<const CActor*>(each);
        // For each actor, the body sprite is checked before the numbered sprites, and the first
        // match wins.
        if (actor->getAnimation().get() == pointer) {
            return actor->getAnimation().get();
        }
        for (const auto& sprite : actor->sprites_) {
            if (sprite.get() == pointer) {
                return sprite.get();
            }
        }
    }
    return nullptr;
}

CActor::CActor(IGameContext& context) : context_(context) {
    {
        LiveActors& live = liveActors();
        std::lock_guard<std::mutex> guard(live.lock);
        // Registered first, so the actor can be found as soon as any of its set-up runs.
        live.actors.insert(static_cast<void*>(this));
    }
    setDrawPriority(kDrawPriority);
    for (auto& sprite : sprites_) {
        sprite = std::make_shared<OxMADObject>();
    }
    // The actor listens first, then its conditions when the context made any; items added later
    // follow them.
    eventHolder_.addListener(this);
    conditions_ = context_.createConditionController(*this);
    if (conditions_ != nullptr) {
        eventHolder_.addListener(conditions_.get());
    }
}

CActor::~CActor() {
    // No script may take this actor from here on.
    {
        LiveActors& live = liveActors();
        std::lock_guard<std::mutex> guard(live.lock);
        live.actors.erase(static_cast<void*>(this));
    }
    // The script state may still point at this actor; it goes first.
    if (script_ != nullptr) {
        script_->close();
    }
}

const std::u16string& CActor::getName() const {
    if (conditions_ != nullptr) {
        // A disguise from the conditions replaces the name for every caller.
        if (const std::u16string* disguise = conditions_->getDisguisedName()) {
            return *disguise;
        }
    }
    return CCellObject::getName();
}

std::vector<std::shared_ptr<Dungeon::CCellObject>> CActor::getDependentObjects() const {
    // The carried items, copied into a new vector as cell objects.
    return {items_.begin(), items_.end()};
}

bool CActor::runSetupScript(const std::u16string& folder) {
    // A separate, short-lived state: setup.lua gets fewer modules (no graphics, items or audio)
    // and is closed once setup has run.
    CScriptController setupScript(context_);
    if (!setupScript.loadScript(folder + u"setup.lua", kSetupMemory) ||
        !attachScriptModules(setupScript, context_,
                             {ScriptModule::kMossbellLib, ScriptModule::kActor, ScriptModule::kMap,
                              ScriptModule::kDungeon, ScriptModule::kGame, ScriptModule::kDamageCalculate}) ||
        !setupScript.runMain()) {
        return false;
    }
    lendActor(setupScript, *this);
    std::vector<CScriptValue> results;
    // setActor comes before setup, so the script has the actor when its setup runs. Results are
    // ignored.
    setupScript.callFunctionWithArg(results, "setActor", 0, CScriptValue(static_cast<void*>(this)));
    setupScript.callFunctionNoArgs(results, "setup", 0);
    setupScript.close();
    return true;
}

bool CActor::setup(const std::u16string& folder) {
    // Offsets are reset before the setup script runs, so an offset it sets survives to the first
    // update.
    drawOffsetX_ = 0.0f;
    drawOffsetY_ = 0.0f;
    if (!runSetupScript(folder)) {
        return false;
    }
    auto script = std::make_shared<CScriptController>(context_);
    // Stored before loading; the failure branch below clears it again.
    script_ = script;
    // The memory size depends on scriptTaskEnabled_ as it stands when setup is called.
    if (!script->loadScript(folder + u"actor.lua", scriptTaskEnabled_ ? kScriptTaskMemory : kScriptMemory) ||
        !attachScriptModules(*script, context_,
                             {ScriptModule::kGraphics, ScriptModule::kMossbellLib, ScriptModule::kActor,
                              ScriptModule::kMap, ScriptModule::kDungeon, ScriptModule::kGame, ScriptModule::kItem,
                              ScriptModule::kAudio, ScriptModule::kDamageCalculate}) ||
        !script->runMain()) {
        // A half-built state must not receive the hooks of an actor that is not used.
        script_.reset();
        return false;
    }
    lendActor(*script, *this);
    callHook("initialize", {CScriptValue(static_cast<void*>(this))});
    // setUp_ and folder_ change only on success; a failed setup leaves the earlier folder.
    setUp_ = true;
    folder_ = folder;
    return true;
}

void CActor::callHook(const char* hook, const std::vector<CScriptValue>& arguments) {
    if (script_ != nullptr) {
        std::vector<CScriptValue> results;
        // Hooks are looked up under the script's Actor table, and no results are kept.
        script_->callFunctionPath(results, {"Actor", hook}, 0, arguments);
    }
}

void CActor::update(float elapsedSeconds) {
    CCellObject::update(elapsedSeconds);
    // Every timer below runs on this scaled time. At speed 2, a 0.016 s frame advances the hooks,
    // conditions and sprites by 0.032 s.
    const float dt = elapsedSeconds * getAnimationSpeed();
    float cellX = 0.0f;
    float cellY = 0.0f;
    if (getDrawPosition(cellX, cellY)) {
        // The cell position minus the body anchor plus the offset, floored to whole pixels. With
        // cellX 100.0, an anchor of 24 and an offset of 0.5, this gives floor(76.5) = 76. When
        // getDrawPosition fails, the last position stays.
        drawX_ = std::floor(cellX - kBodyAnchorX + drawOffsetX_);
        drawY_ = std::floor(cellY - kBodyAnchorY + drawOffsetY_);
    }
    if (scriptTaskEnabled_) {
        callHook("onUpdate", {CScriptValue(dt)});
    }
    if (conditions_ != nullptr) {
        conditions_->update(dt);
    }
    for (const auto& sprite : sprites_) {
        sprite->update(dt);
    }
}

void CActor::draw(Orvex::Graphics::OxRenderQueue& queue, Orvex::Graphics::IOrvexRenderer* renderer) {
    // A status that is not shown stops everything the actor draws, including conditions and script
    // drawing.
    if (!status_.getShown()) {
        return;
    }
    // The sprites stand on the cell; an actor off the floor or hidden on it shows none of them.
    const bool onCell = isVisible() && getCell() != nullptr;
    if (onCell) {
        const auto base = static_cast<uint32_t>(getDrawPriority());
        for (const auto& sprite : {getAnimation(), sprites_[kWeaponSprite], sprites_[kShieldSprite]}) {
            if (const auto* frame = shownFrame(*sprite)) {
                // Each frame's own priority is added to the actor's draw priority, so body, weapon
                // and shield order among themselves within the actor's layer.
                queueSprite(queue, renderer, sprite, base + frame->priority, drawX_, drawY_);
            }
        }
    }
    // What the conditions draw (a shelter, an action a condition holds) is theirs to show: only
    // the shown flag stops it.
    if (conditions_ != nullptr) {
        conditions_->draw(queue, renderer);
    }
    if (onCell) {
        const auto& effect = sprites_[kEffectSprite];
        // The effect uses a fixed base instead of the actor's priority, and is drawn only while it
        // plays; a stopped effect is not drawn.
        if (const auto* frame = shownFrame(*effect); frame != nullptr && effect->getState() == OxMADObject::kPlaying) {
            queueSprite(queue, renderer, effect, kEffectDrawPriority + frame->priority, drawX_, drawY_);
        }
    }
    if (scriptTaskEnabled_) {
        // Like onUpdate, the onDraw hook runs only with script tasks enabled.
        callHook("onDraw", {});
    }
}

void CActor::onTaskDraw() {
    if (scriptTaskEnabled_) {
        callHook("onTaskDraw", {});
    }
}

// Called without any condition check, unlike onEnterTurn.
void CActor::onTurn(Dungeon::IActionManager& /*actions*/) { callHook("onTurn", {}); }

void CActor::onEnterTurn(Dungeon::IActionManager& /*actions*/) {
    if (conditions_ != nullptr) {
        conditions_->onEnterTurn();
        if (!conditions_->getMayAct()) {
            // The turn is taken away whole: it ends at once, with no action left in this round.
            setTurnState(0);
            setActionsLeft(0);
            // With inTurn_ false, onExitTurn skips the script's hook for this turn.
            inTurn_ = false;
            return;
        }
    }
    callHook("onEnterTurn", {});
    inTurn_ = true;
}

void CActor::onExitTurn(Dungeon::IActionManager& /*actions*/) {
    if (conditions_ != nullptr) {
        // Conditions hear the turn's end even when they took the turn away.
        conditions_->onExitTurn();
    }
    if (inTurn_) {
        callHook("onExitTurn", {});
    }
}

void CActor::onChangeFloor() {
    // Stability states end with the floor, and an actor hidden on the old floor shows again.
    status_.clearStabilityState();
    setVisible(true);
}

void CActor::callEvent(const std::string& name) {
    // Only the six floor events reach the listeners, each broadcast once. Every name, listed or
    // not, then goes to the script's Actor.Event table.
    for (const auto& [event, broadcast] : kFloorEvents) {
        if (name == event) {
            (eventHolder_.*broadcast)();
            break;
        }
    }
    if (script_ != nullptr) {
        std::vector<CScriptValue> results;
        script_->callFunctionPath(results, {"Actor", "Event", name}, 0, {});
    }
}

void CActor::callCommand(const std::string& name, const std::vector<void*>& arguments) {
    if (script_ != nullptr) {
        std::vector<CScriptValue> results;
        // Commands get the pointer count first, then the pointers; any results are dropped.
        script_->callFunctionPath(results, {"Actor", "Command", name}, 0, pointerArguments(arguments));
    }
}

bool CActor::doValidation(const std::string& name, const std::vector<void*>& arguments) {
    if (script_ == nullptr) {
        return false;
    }
    std::vector<CScriptValue> results;
    script_->callFunctionPath(results, {"Actor", "Validation", name}, 1, pointerArguments(arguments));
    if (results.empty()) {
        return false;
    }
    const CScriptValue& result = results.front();
    // Stricter than Lua truth: a number 0 counts as false here. A missing script, no result or any
    // other type also gives false. So a validation returning 0 refuses, while an updateAction
    // returning 0 keeps its action running.
    switch (result.getType()) {
        case CScriptValue::kBoolean:
            return result.asBool();
        case CScriptValue::kNumber:
            return result.asNumber() != 0.0;
        case CScriptValue::kInteger:
            return result.asInteger() != 0;
        default:
            return false;
    }
}

bool CActor::talk(Action::IActionContext& context) {
    Action::CActionManager* actions = context.getActionManager();
    if (actions == nullptr || actionEventScript_.empty()) {
        return false;
    }
    // The actor itself is the action's parameter, so the event script receives the actor being
    // talked to.
    actions->pushAction(std::make_shared<Action::CScriptingAction>(context, actionEventScript_, this));
    return true;
}

void CActor::playMotion(const std::u16string& name, bool keepIfPlaying, bool withDirection, bool loop) {
    // A non-zero lock leaves the current motion and the stored motion fields untouched.
    if (motionLock_ != 0) {
        return;
    }
    // Built in a growing string: a script may pass a name of any length.
    std::u16string motion = name;
    if (withDirection) {
        // With name "walk" and direction 3, the motion becomes "walk_3".
        const std::string direction = "_" + std::to_string(status_.getDirection());
        motion.append(direction.begin(), direction.end());
    }
    const auto& body = getAnimation();
    // When asked to keep, a motion already playing under the same range name is left alone, so it
    // does not restart.
    if (keepIfPlaying && body->getState() == OxMADObject::kPlaying && body->isPlayingFromPlayRangeName(motion)) {
        return;
    }
    selectMotion(*body, motion, loop);
    for (const auto which : {kWeaponSprite, kShieldSprite}) {
        // Weapon and shield follow only when they hold animation data.
        if (!sprites_[which]->getAnimationDataList().empty()) {
            selectMotion(*sprites_[which], motion, loop);
        }
    }
    // The unsuffixed name is stored, cut to kMotionNameLength, along with the flags that built the
    // motion.
    motionName_ = name.substr(0, kMotionNameLength);
    motionKeep_ = keepIfPlaying;
    motionWithDirection_ = withDirection;
    motionLoop_ = loop;
}

void CActor::addItem(const std::shared_ptr<Item::CItem>& item) {
    if (item == nullptr) {
        return;
    }
    items_.push_back(item);
    // Each carried item listens to the actor's events.
    eventHolder_.addListener(item.get());
}

bool CActor::insertItem(const std::shared_ptr<Item::CItem>& item, std::size_t index) {
    // A refused insert adds no listener.
    if (item == nullptr || !items_.insert(index, item)) {
        return false;
    }
    eventHolder_.addListener(item.get());
    return true;
}

std::shared_ptr<Item::CItem> CActor::removeItem(const Item::CItem* item) {
    const int32_t index = findItem(item);
    if (index < 0) {
        return {};
    }
    // The listener goes with the item, and the returned pointer keeps the item alive for the
    // caller.
    std::shared_ptr<Item::CItem> removed = items_.removeAt(static_cast<std::size_t>(index));
    eventHolder_.removeListener(removed.get());
    return removed;
}

int32_t CActor::findItem(const Item::CItem* item) const {
    if (item == nullptr) {
        return -1;
    }
    // A linear search by address that returns the first match's index; null or not found gives -1.
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_.at(i).get() == item) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

}  // namespace Fenwarrow::Actor
