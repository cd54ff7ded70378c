/*
 * Binds actor queries and changes to Lua under a global Actor table with Status, Condition,
 * Action, Item and Event subtables, all installed by registerFunctions. Each bound function first
 * finds the CActorCommand attached to its state through module, which raises a Lua error when none
 * is attached. It then builds a KnownObjects from the player and the current floor to turn its
 * first argument into an actor. An unknown actor makes getters push nil and setters do nothing.
 * The Status accessors are template instances over a CActorStatus member pointer, so the entries
 * differ only in the member and the value type.
 */
#include "game/scriptcommand/KnownObjects.h"
#include "game/scriptcommand/CActorCommand.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/system/OxStringConvert.h"
#include "game/actor/CPlayer.h"
#include "game/actor/ConditionType.h"
#include "game/action/IActionContext.h"
#include "game/dungeon/CDungeon.h"
#include "game/dungeon/CMapCell.h"
#include "game/gamedata/CGameDataManager.h"
#include "game/item/CItem.h"
#include "game/scriptcommand/ActorCommandSupport.h"
#include "game/services/CScriptController.h"
#include "game/services/IGameContext.h"
#include "game/services/ScriptArguments.h"
#include "game/services/ScriptCommandTable.h"

// Every function below may leave by longjmp (a Lua error when no module is attached) only
// before it makes a native object with a destructor.

namespace Fenwarrow::ScriptCommand {

namespace ActorCommand {

using Actor::CActor;
using Actor::IActorConditions;
using ScriptArguments::flagArg;
using ScriptArguments::floatArg;
using ScriptArguments::intArg;
using ScriptArguments::pushText;
using ScriptArguments::textArg;
using ScriptArguments::wideArg;

// Returns only when a module is attached, because luaL_error does not return, so callers use the
// reference without a null check.
CActorCommand& module(lua_State* L) {
    CActorCommand* found = CActorCommand::fromState(L);
    if (found == nullptr) {
        luaL_error(L, "Actor: no module object is attached to this state");
    }
    return *found;
}

namespace {

KnownObjects known(lua_State* L) {
    CActorCommand& self = module(L);
    // Without game data the KnownObjects gets a null player.
    CGameDataManager* data = self.getContext().getGameDataManager();
    return {L, data != nullptr ? data->getPlayer().get() : nullptr, self.getFloor()};
}

}  // namespace

// Builds a fresh KnownObjects on every call, so the player and floor are the current ones; callers
// read null as an unknown actor.
CActor* actorArg(lua_State* L, int index) { return known(L).actor(index); }

// Uses the same lookup as actorArg, for items.
Item::CItem* itemArg(lua_State* L, int index) { return known(L).item(index); }

// Pushes exactly one value, nil for null, so a binding can return this call's result directly.
int pushObject(lua_State* L, void* object) {
    if (object != nullptr) {
        lua_pushlightuserdata(L, object);
    } else {
        lua_pushnil(L);
    }
    return 1;
}

namespace {

// Status and condition bit numbers wrap at the width of the bit sets.
uint32_t bitArg(lua_State* L, int index) { return static_cast<uint32_t>(intArg(L, index)) & 31u; }

using ScriptArguments::pushFlag;
using ScriptArguments::pushInteger;
using ScriptArguments::pushNil;

// The float is widened to a Lua number; like pushObject, it returns 1 so it can be returned
// directly.
int pushNumber(lua_State* L, float value) {
    lua_pushnumber(L, value);
    return 1;
}

// Actor

int getActorType(lua_State* L) {
    const CActor* actor = actorArg(L, 1);
    // This getter shape is used throughout: an unknown actor answers nil rather than raising an
    // error.
    return actor != nullptr ? pushInteger(L, actor->getActorType()) : pushNil(L);
}

int getActorID(lua_State* L) {
    const CActor* actor = actorArg(L, 1);
    return actor != nullptr ? pushInteger(L, actor->getActorID()) : pushNil(L);
}

int setActorID(lua_State* L) {
    if (CActor* actor = actorArg(L, 1)) {
        // Argument 2 is read only once the actor is found; setters push nothing and return 0.
        actor->setActorID(intArg(L, 2));
    }
    return 0;
}

// The draw position of the actor's cell; nothing for an actor on no cell.
int getDrawPosition(lua_State* L) {
    const CActor* actor = actorArg(L, 1);
    float x = 0.0f;
    float y = 0.0f;
    // getDrawPosition fills x and y only on success; a false answer gives one nil, and success
    // gives two numbers.
    if (actor == nullptr || !actor->getDrawPosition(x, y)) {
        return pushNil(L);
    }
    lua_pushnumber(L, x);
    lua_pushnumber(L, y);
    return 2;
}

int getActorDrawPosition(lua_State* L) {
    const CActor* actor = actorArg(L, 1);
    if (actor == nullptr) {
        return pushNil(L);
    }
    // Unlike getDrawPosition, reads the actor's own draw coordinates and has no failure case
    // beyond an unknown actor.
    lua_pushnumber(L, actor->getDrawPositionX());
    lua_pushnumber(L, actor->getDrawPositionY());
    return 2;
}

int setName(lua_State* L) {
    if (CActor* actor = actorArg(L, 1)) {
        actor->setName(wideArg(L, 2));
    }
    return 0;
}

int getName(lua_State* L) {
    const CActor* actor = actorArg(L, 1);
    if (actor == nullptr) {
        return pushNil(L);
    }
    pushText(L, actor->getName());
    return 1;
}

int setDrawOffset(lua_State* L) {
    if (CActor* actor = actorArg(L, 1)) {
        // Arguments 2 and 3 are the x and y offsets, in that order.
        actor->setDrawOffset(floatArg(L, 2), floatArg(L, 3));
    }
    return 0;
}

int getDrawOffset(lua_State* L) {
    const CActor* actor = actorArg(L, 1);
    if (actor == nullptr) {
        return pushNil(L);
    }
    lua_pushnumber(L, actor->getDrawOffsetX());
    lua_pushnumber(L, actor->getDrawOffsetY());
    return 2;
}

// The damage rules take the handle back: it is lent to this state.
int getOriginParam(lua_State* L) {
    CActor* actor = actorArg(L, 1);
    if (actor == nullptr) {
        return pushNil(L);
    }
    float* values = actor->getStatus().getCategoryValues().data();
    // The handle is lent before it is pushed, so the state already holds the loan when the script
    // first sees the handle.
    ScriptArguments::lendObject(L, values);
    return pushObject(L, values);
}

int getActorDirectory(lua_State* L) {
    const CActor* actor = actorArg(L, 1);
    if (actor == nullptr) {
        return pushNil(L);
    }
    pushText(L, actor->getActorDirectory());
    return 1;
}

// While the player hallucinates, every other actor is drawn from the Mobbly's folder.
int getDisplayActorDirectory(lua_State* L) {
    const CActor* actor = actorArg(L, 1);
    if (actor == nullptr) {
        return pushNil(L);
    }
    const CGameDataManager* data = module(L).getContext().getGameDataManager();
    const CActor* player = data != nullptr ? data->getPlayer().get() : nullptr;
    // Only actors other than the player change folder, and only while the player is known and has
    // the trip condition; the player keeps its own directory.
    if (player != nullptr && actor != player && player->hasCondition(Actor::kConditionTrip)) {
        pushText(L, u"Actor/Enemy/MOBB/MOBB01/");
        return 1;
    }
    pushText(L, actor->getActorDirectory());
    return 1;
}

// The sprite is lent to this state, so that the animation functions take it back.
int pushSprite(lua_State* L, const std::shared_ptr<Orvex::MossbellLib::OxMADObject>& sprite) {
    // A missing sprite pushes nil and lends nothing.
    if (sprite == nullptr) {
        return pushNil(L);
    }
    ScriptArguments::lendObject(L, sprite.get());
    return pushObject(L, sprite.get());
}

int getBasicAnimation(lua_State* L) {
    const CActor* actor = actorArg(L, 1);
    return actor != nullptr ? pushSprite(L, actor->getAnimation()) : pushNil(L);
}

// Instantiated once per sprite kind; registration binds the effect, weapon and shield kinds to the
// condition, weapon and shield getters.
template <CActor::ExtraSprite Which>
int getExtraAnimation(lua_State* L) {
    const CActor* actor = actorArg(L, 1);
    return actor != nullptr ? pushSprite(L, actor->getExtraSprite(Which)) : pushNil(L);
}

int playMotion(lua_State* L) {
    if (CActor* actor = actorArg(L, 1)) {
        // Argument 2 is the motion name, and arguments 3 to 5 are three flags, passed on in order.
        actor->playMotion(wideArg(L, 2), flagArg(L, 3), flagArg(L, 4), flagArg(L, 5));
    }
    return 0;
}

int callEvent(lua_State* L) {
    if (CActor* actor = actorArg(L, 1)) {
        // The event name is read as narrow text, unlike playMotion's wide motion name.
        actor->callEvent(textArg(L, 2));
    }
    return 0;
}

int doValidation(lua_State* L) {
    CActor* actor = actorArg(L, 1);
    // The second parameter is passed as a value-initialised empty object; an unknown actor gives
    // nil instead of a flag.
    return actor != nullptr ? pushFlag(L, actor->doValidation(textArg(L, 2), {})) : pushNil(L);
}

int setActionEventScriptFileName(lua_State* L) {
    if (CActor* actor = actorArg(L, 1)) {
        actor->setActionEventScriptFileName(wideArg(L, 2));
    }
    return 0;
}

int getActionEventScriptFileName(lua_State* L) {
    const CActor* actor = actorArg(L, 1);
    if (actor == nullptr) {
        return pushNil(L);
    }
    pushText(L, actor->getActionEventScriptFileName());
    return 1;
}

// The partner's action-event script runs, with the partner as its parameter.
int talk(lua_State* L) {
    CActor* actor = actorArg(L, 1);
    CActor* partner = actorArg(L, 2);
    Action::IActionContext* context = module(L).getActionContext();
    // Argument 1 is only checked to exist; it is the partner that runs talk. Without an action
    // context nothing happens, and no value is returned either way.
    if (actor != nullptr && partner != nullptr && context != nullptr) {
        partner->talk(*context);
    }
    return 0;
}

int getCellPoint(lua_State* L) {
    const CActor* actor = actorArg(L, 1);
    const Dungeon::CMapCell* cell = actor != nullptr ? actor->getCell() : nullptr;
    if (cell == nullptr) {
        return pushNil(L);
    }
    // The cell's x and y go out as two integers.
    lua_pushinteger(L, cell->x);
    lua_pushinteger(L, cell->y);
    return 2;
}

int getRoom(lua_State* L) {
    const CActor* actor = actorArg(L, 1);
    const Dungeon::CMapCell* cell = actor != nullptr ? actor->getCell() : nullptr;
    // Nil when the actor is unknown, stands on no cell, or stands on a cell with no room.
    return pushObject(L, cell != nullptr ? cell->room : nullptr);
}

int endTurn(lua_State* L) {
    if (CActor* actor = actorArg(L, 1)) {
        actor->setTurnState(0);
    }
    return 0;
}

int setEnableScriptTask(lua_State* L) {
    if (CActor* actor = actorArg(L, 1)) {
        actor->setEnableScriptTask(flagArg(L, 2));
    }
    return 0;
}

// Below 30% of the maximum life (a ratio that is not a number is not). Debility, which also
// counts, is a condition, and actors have none yet.
int isPinch(lua_State* L) {
    const CActor* actor = actorArg(L, 1);
    if (actor == nullptr) {
        return pushNil(L);
    }
    // Debility keeps the actor in a pinch whatever its life.
    const float ratio = actor->getStatus().getLife() / actor->getStatus().getMaxLife();
    // Examples: life 29 of 100 gives 0.29, a pinch; 30 of 100 gives exactly 0.3, which is not
    // below, so there is no pinch unless the actor is debilitated; a life above 0 with a maximum
    // of 0 gives infinity, not a pinch.
    return pushFlag(L, ratio < 0.3f || actor->hasCondition(Actor::kConditionDebility));
}

int isAlive(lua_State* L) {
    const CActor* actor = actorArg(L, 1);
    return actor != nullptr ? pushFlag(L, actor->isAlive()) : pushNil(L);
}

// Actor.Status: every setter goes through the status record's clamping setter.

template <typename Value, Value (Actor::CActorStatus::*Get)() const>
int statusGetter(lua_State* L) {
    const CActor* actor = actorArg(L, 1);
    if (actor == nullptr) {
        return pushNil(L);
    }
    const Value value = (actor->getStatus().*Get)();
    // Value picks the Lua type at compile time: float members push numbers, all others push
    // integers.
    if constexpr (std::is_same_v<Value, float>) {
        return pushNumber(L, value);
    } else {
        return pushInteger(L, value);
    }
}

template <typename Value, void (Actor::CActorStatus::*Set)(Value)>
int statusSetter(lua_State* L) {
    if (CActor* actor = actorArg(L, 1)) {
        // The argument reader matches Value: floatArg for float members, intArg for the rest.
        if constexpr (std::is_same_v<Value, float>) {
            (actor->getStatus().*Set)(floatArg(L, 2));
        } else {
            (actor->getStatus().*Set)(intArg(L, 2));
        }
    }
    return 0;
}

// The life as a whole number, truncated toward zero.
int getLife(lua_State* L) {
    const CActor* actor = actorArg(L, 1);
    if (actor == nullptr) {
        return pushNil(L);
    }
    // std::trunc drops the fraction toward zero: 12.9 gives 12 and -0.5 gives 0, so any life below
    // 1 reads as 0.
    return pushInteger(L, static_cast<int32_t>(std::trunc(actor->getStatus().getLife())));
}

int clearCategory(lua_State* L) {
    if (CActor* actor = actorArg(L, 1)) {
        actor->getStatus().clearCategory();
    }
    return 0;
}

int getCategory(lua_State* L) {
    const CActor* actor = actorArg(L, 1);
    // bitArg wraps the bit number, so 33 reads bit 1 and -1 reads bit 31.
    return actor != nullptr ? pushFlag(L, actor->getStatus().getCategory(bitArg(L, 2))) : pushNil(L);
}

// A bit that names no category (14 and up) is set alone: there is no value to store.
int setCategory(lua_State* L) {
    if (CActor* actor = actorArg(L, 1)) {
        actor->getStatus().setCategory(bitArg(L, 2), flagArg(L, 3));
    }
    return 0;
}

int getStabilityState(lua_State* L) {
    const CActor* actor = actorArg(L, 1);
    return actor != nullptr ? pushFlag(L, actor->getStatus().getStabilityState(bitArg(L, 2))) : pushNil(L);
}

int setStabilityState(lua_State* L) {
    if (CActor* actor = actorArg(L, 1)) {
        // The stability bit wraps the same way as the category bit.
        actor->getStatus().setStabilityState(bitArg(L, 2), flagArg(L, 3));
    }
    return 0;
}

// Actor.Condition. The type number comes from the script unchecked; the actor's set answers
// false, and changes nothing, for a number that names no condition.

int getConditionName(lua_State* L) {
    const CActor* actor = actorArg(L, 1);
    const char16_t* name =
        actor != nullptr && actor->getConditions() != nullptr ? actor->getConditions()->getConditionName() : nullptr;
    if (name == nullptr) {
        return pushNil(L);
    }
    pushText(L, name);
    return 1;
}

template <bool (IActorConditions::*Operation)(int32_t)>
int changeCondition(lua_State* L) {
    CActor* actor = actorArg(L, 1);
    if (actor == nullptr) {
        return pushNil(L);
    }
    IActorConditions* conditions = actor->getConditions();
    // An unknown actor gives nil, but an actor without a condition set gives false, and the
    // operation is then never called.
    return pushFlag(L, conditions != nullptr && (conditions->*Operation)(intArg(L, 2)));
}

int isCondition(lua_State* L) {
    const CActor* actor = actorArg(L, 1);
    // Asks the actor directly rather than going through getConditions.
    return actor != nullptr ? pushFlag(L, actor->hasCondition(intArg(L, 2))) : pushNil(L);
}

// Actor.Event

int addTurnEventScript(lua_State* L) {
    CActor* actor = actorArg(L, 1);
    // Does nothing without an actor or without the actor's own script, and pushes no value in any
    // case.
    if (actor == nullptr || actor->getScript() == nullptr) {
        return 0;
    }
    const std::string script = textArg(L, 2);
    const int32_t turns = intArg(L, 3);
    std::vector<Orvex::Script::CScriptValue> results;
    // Calls Actor.Event.addTurnEvent inside the actor's own script with the text and the turn
    // count, asking for no results; results is never read.
    actor->getScript()->callFunctionPath(
        results, {"Actor", "Event", "addTurnEvent"}, 0,
        {Orvex::Script::CScriptValue(script), Orvex::Script::CScriptValue::fromInteger(turns)});
    return 0;
}

}  // namespace

}  // namespace ActorCommand

Dungeon::CDungeon* CActorCommand::getFloor() const {
    // The action context's dungeon wins when one is set; otherwise the game context's current
    // dungeon is used.
    return actions_ != nullptr ? actions_->getCurrentDungeon() : context_.getCurrentDungeon();
}

bool CActorCommand::registerFunctions(CScriptController& controller) {
    lua_State* L = controller.getLuaState();
    // Without a Lua state nothing is registered, and false tells the caller.
    if (L == nullptr) {
        return false;
    }
    using namespace ActorCommand;
    using Actor::CActorStatus;
    // Each braced group holds a table name, its functions and its subtables; the names
    // doActionScript and pushAction are both bound to the same pushAction function.
    registerScriptTable(L, {"Actor",
                            {
                                {"getActorType", &getActorType},
                                {"getActorID", &getActorID},
                                {"setActorID", &setActorID},
                                {"getDrawPosition", &getDrawPosition},
                                {"getActorDrawPosition", &getActorDrawPosition},
                                {"setName", &setName},
                                {"getName", &getName},
                                {"setDrawOffset", &setDrawOffset},
                                {"getDrawOffset", &getDrawOffset},
                                {"getOriginParam", &getOriginParam},
                                {"getActorDirectory", &getActorDirectory},
                                {"getDisplayActorDirectory", &getDisplayActorDirectory},
                                {"getBasicAnimation", &getBasicAnimation},
                                {"getConditionAnimation", &getExtraAnimation<Actor::CActor::kEffectSprite>},
                                {"getWeaponAnimation", &getExtraAnimation<Actor::CActor::kWeaponSprite>},
                                {"getShieldAnimation", &getExtraAnimation<Actor::CActor::kShieldSprite>},
                                {"playMotion", &playMotion},
                                {"callEvent", &callEvent},
                                {"doValidation", &doValidation},
                                {"setActionEventScriptFileName", &setActionEventScriptFileName},
                                {"getActionEventScriptFileName", &getActionEventScriptFileName},
                                {"talk", &talk},
                                {"getCellPoint", &getCellPoint},
                                {"getRoom", &getRoom},
                                {"endTurn", &endTurn},
                                {"setEnableScriptTask", &setEnableScriptTask},
                                {"isPinch", &isPinch},
                                {"isAlive", &isAlive},
                            },
                            {
                                {"Status",
                                 {
                                     {"setDirection", &statusSetter<int32_t, &CActorStatus::setDirection>},
                                     {"getDirection", &statusGetter<int32_t, &CActorStatus::getDirection>},
                                     {"setTurnCount", &statusSetter<int32_t, &CActorStatus::setTurnCount>},
                                     {"getTurnCount", &statusGetter<int32_t, &CActorStatus::getTurnCount>},
                                     {"setLevel", &statusSetter<int32_t, &CActorStatus::setLevel>},
                                     {"getLevel", &statusGetter<int32_t, &CActorStatus::getLevel>},
                                     {"setMaxLife", &statusSetter<float, &CActorStatus::setMaxLife>},
                                     {"getMaxLife", &statusGetter<float, &CActorStatus::getMaxLife>},
                                     {"setLife", &statusSetter<float, &CActorStatus::setLife>},
                                     {"getLife", &getLife},
                                     {"setMaxHungerPoint", &statusSetter<float, &CActorStatus::setMaxHungerPoint>},
                                     {"getMaxHungerPoint", &statusGetter<float, &CActorStatus::getMaxHungerPoint>},
                                     {"setHungerPoint", &statusSetter<float, &CActorStatus::setHungerPoint>},
                                     {"getHungerPoint", &statusGetter<float, &CActorStatus::getHungerPoint>},
                                     {"setMaxForce", &statusSetter<int32_t, &CActorStatus::setMaxForce>},
                                     {"getMaxForce", &statusGetter<int32_t, &CActorStatus::getMaxForce>},
                                     {"setForce", &statusSetter<int32_t, &CActorStatus::setForce>},
                                     {"getForce", &statusGetter<int32_t, &CActorStatus::getForce>},
                                     {"setAttack", &statusSetter<float, &CActorStatus::setAttack>},
                                     {"getAttack", &statusGetter<float, &CActorStatus::getAttack>},
                                     {"setDefense", &statusSetter<float, &CActorStatus::setDefense>},
                                     {"getDefense", &statusGetter<float, &CActorStatus::getDefense>},
                                     {"setPower", &statusSetter<float, &CActorStatus::setPower>},
                                     {"getPower", &statusGetter<float, &CActorStatus::getPower>},
                                     {"setEXP", &statusSetter<int32_t, &CActorStatus::setEXP>},
                                     {"getEXP", &statusGetter<int32_t, &CActorStatus::getEXP>},
                                     {"clearCategory", &clearCategory},
                                     {"getCategory", &getCategory},
                                     {"setCategory", &setCategory},
                                     {"getStabilityState", &getStabilityState},
                                     {"setStabilityState", &setStabilityState},
                                 },
                                 {}},
                                {"Condition",
                                 {
                                     {"getName", &getConditionName},
                                     {"isCondition", &isCondition},
                                     {"addCondition", &changeCondition<&IActorConditions::addCondition>},
                                     {"removeCondition", &changeCondition<&IActorConditions::removeCondition>},
                                 },
                                 {}},
                                {"Action",
                                 {
                                     {"pushAction", &pushAction},
                                     {"doActionScript", &pushAction},
                                     {"doMove", &doMove},
                                     {"doItem", &doItem},
                                     {"doPutItem", &doPutItem},
                                     {"doThrowItem", &doThrowItem},
                                     {"doPushItem", &doPushItem},
                                     {"doPopItem", &doPopItem},
                                     {"doUseItem", &doUseItem},
                                     {"doRemoveItem", &doRemoveItem},
                                     {"doTakeItem", &doTakeItem},
                                 },
                                 {}},
                                {"Item",
                                 {
                                     {"getItemCount", &getItemCount},
                                     {"getItem", &getItem},
                                     {"createItem", &createItem},
                                     {"deleteItem", &deleteItem},
                                     {"toActor", &toActor},
                                     {"attachItem", &attachItem},
                                     {"detachEquippedItem", &detachEquippedItem},
                                     {"setEquippedWeaponItem", &setEquippedWeaponItem},
                                     {"setEquippedShieldItem", &setEquippedShieldItem},
                                     {"setEquippedAmuletItem", &setEquippedAmuletItem},
                                     {"setEquippedWeaponIndex", &setEquippedWeaponIndex},
                                     {"setEquippedShieldIndex", &setEquippedShieldIndex},
                                     {"setEquippedAmuletIndex", &setEquippedAmuletIndex},
                                     {"getEquippedWeaponItem", &getEquippedWeaponItem},
                                     {"getEquippedShieldItem", &getEquippedShieldItem},
                                     {"getEquippedAmuletItem", &getEquippedAmuletItem},
                                     {"getEquippedWeaponIndex", &getEquippedWeaponIndex},
                                     {"getEquippedShieldIndex", &getEquippedShieldIndex},
                                     {"getEquippedAmuletIndex", &getEquippedAmuletIndex},
                                 },
                                 {}},
                                {"Event",
                                 {
                                     {"addTurnEventScript", &addTurnEventScript},
                                 },
                                 {}},
                            }});
    return true;
}

}  // namespace Fenwarrow::ScriptCommand
