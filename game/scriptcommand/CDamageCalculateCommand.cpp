/*
 * Exposes the "DamageCalculate" Lua table: a script resets an actor's damage record to one kind,
 * fills in its fields, runs the calculation with that actor as target, then reads the outcome back
 * as a table. The record and the result belong to the calculator of the actor passed first, so
 * they persist between script calls until the next reset or clear. Actors and items come in as
 * light userdata and are accepted only through a KnownObjects built afresh on each call from the
 * game data's player and the current floor. The module also owns a category-value array that the
 * OriginParam functions accept along with the arrays KnownObjects resolves. Execute passes the
 * calculator the context, the floor and a callback that queues the on-damage action for each hurt
 * actor.
 */
#include "game/scriptcommand/KnownObjects.h"
#include "game/scriptcommand/CDamageCalculateCommand.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/system/OxStringConvert.h"
#include "game/actor/CPlayer.h"
#include "game/damage/CDamageCalculator.h"
#include "game/dungeon/CDungeon.h"
#include "game/dungeon/IDungeonServices.h"
#include "game/gamedata/CGameDataManager.h"
#include "game/item/CItem.h"
#include "game/services/CScriptController.h"
#include "game/services/IGameContext.h"
#include "game/services/ScriptArguments.h"
#include "game/services/ScriptCommandTable.h"

// Every function below may leave by longjmp (a Lua error when no module is attached) only
// before it makes a native object with a destructor.

namespace Fenwarrow::ScriptCommand {

namespace {

using Actor::CActor;
using Damage::CDamageCalculator;
using Damage::CDamageParam;
using Item::CItem;

// Raises a Lua error, which leaves by longjmp, when the state has no module; that is why every
// caller reaches it before making any object with a destructor.
CDamageCalculateCommand& module(lua_State* L) {
    CDamageCalculateCommand* found = CDamageCalculateCommand::fromState(L);
    if (found == nullptr) {
        luaL_error(L, "DamageCalculate: no module object is attached to this state");
    }
    return *found;
}

// Rebuilt on every call so it follows the current player and floor; without game data it is built
// with no player.
KnownObjects known(lua_State* L, CDamageCalculateCommand& self) {
    CGameDataManager* data = self.getContext().getGameDataManager();
    return {L, data != nullptr ? data->getPlayer().get() : nullptr, self.getFloor()};
}

CActor* actorArg(lua_State* L, CDamageCalculateCommand& self, int index) { return known(L, self).actor(index); }

// Null for an argument that is no known actor; otherwise the calculator of that actor, whose
// record the setters below change.
CDamageCalculator* calculatorArg(lua_State* L, int index) {
    CActor* actor = actorArg(L, module(L), index);
    return actor != nullptr ? &CDamageCalculator::of(*actor) : nullptr;
}

// A category-value array: the module's own, or one the game knows (an item's or an actor's).
float* originParamArg(lua_State* L, int index) {
    CDamageCalculateCommand& self = module(L);
    // The module's own array is matched by its address first; any other pointer is accepted only
    // if KnownObjects resolves it.
    if (lua_touserdata(L, index) == self.getOriginParam().data()) {
        return self.getOriginParam().data();
    }
    return known(L, self).originParam(index);
}

// A category number, or -1 when it names none of the fourteen.
int32_t categoryArg(lua_State* L, int index) {
    // The fraction is dropped for in-range values, so 13.9 gives 13, while 14 or -0.5 give -1.
    const lua_Number value = lua_tonumber(L, index);
    return value >= 0 && value < CDamageCalculateCommand::kCategoryCount ? static_cast<int32_t>(value) : -1;
}

using ScriptArguments::intArg;

// The table index must be absolute (positive), because the pushed field would shift a negative
// one; popping restores the stack.
int32_t intField(lua_State* L, int table, const char* name) {
    lua_getfield(L, table, name);
    const int32_t value = intArg(L, -1);
    lua_pop(L, 1);
    return value;
}

float numberField(lua_State* L, int table, const char* name) {
    lua_getfield(L, table, name);
    const auto value = static_cast<float>(lua_tonumber(L, -1));
    lua_pop(L, 1);
    return value;
}

// Expects the table just under the value it pushes, so the field lands on the table at the top of
// the stack.
void pushObjectField(lua_State* L, const char* name, void* object) {
    if (object != nullptr) {
        lua_pushlightuserdata(L, object);
    } else {
        lua_pushnil(L);
    }
    lua_setfield(L, -2, name);
}

int execute(lua_State* L) {
    CDamageCalculateCommand& self = module(L);
    CActor* target = actorArg(L, self, 1);
    if (target == nullptr) {
        return 0;
    }
    CDamageCalculator& calculator = CDamageCalculator::of(*target);
    CDamageParam& param = calculator.getParam();
    // The source type chooses which argument 3 is read as: an actor, an item, or neither.
    const auto sourceType = static_cast<int32_t>(lua_tointeger(L, 2));
    param.sourceType = sourceType;
    if (sourceType == CDamageParam::kSourceActor) {
        param.originActor = actorArg(L, self, 3);
    } else if (sourceType == CDamageParam::kSourceItem) {
        param.originItem = known(L, self).item(3);
        Dungeon::CDungeon* floor = self.getFloor();
        CActor* player = floor != nullptr ? floor->getPlayer().get() : nullptr;
        // An item origin is credited to the player only when the player carries that item;
        // otherwise the origin actor is left as it was.
        if (param.originItem != nullptr && player != nullptr && player->findItem(param.originItem) >= 0) {
            param.originActor = player;
        }
    }
    // The record keeps bare addresses from earlier calls (the origin of a source type this call
    // does not name, the item of an item-status change, the attacker a scapegoat's record got),
    // and scripts may since have removed them: each is taken again by the one rule, and one
    // whose owner is gone reads as none.
    const KnownObjects rule = known(L, self);
    param.originActor = rule.actor(param.originActor);
    param.originItem = rule.item(param.originItem);
    param.itemStatus.item = rule.item(param.itemStatus.item);
    // With fewer than four arguments the damage name is empty.
    param.damageName = lua_gettop(L) >= 4 ? ScriptArguments::wideArg(L, 4) : std::u16string();
    const bool forceHit = lua_toboolean(L, 5) != 0;
    // Both script arguments have been read, so the stack is emptied before the calculation runs.
    lua_settop(L, 0);
    // The callback keeps a reference to the module and queues the on-damage action once for each
    // actor it is called with.
    calculator.execute({self.getContext(), self.getFloor(), [&self](CActor& hurt) { self.queueOnDamage(hurt); }},
                       forceHit);
    return 0;
}

int getModuleOriginParam(lua_State* L) {
    lua_pushlightuserdata(L, module(L).getOriginParam().data());
    return 1;
}

int clearDamageResult(lua_State* L) {
    if (CDamageCalculator* calculator = calculatorArg(L, 1)) {
        calculator->clearResult();
    }
    return 0;
}

int getDamageResult(lua_State* L) {
    CDamageCalculator* calculator = calculatorArg(L, 1);
    if (calculator == nullptr) {
        lua_pushnil(L);
        return 1;
    }
    const CDamageCalculator::Result result = calculator->getResult();
    std::string name;
    Orvex::System::toMultiByteString(result.damageName, name);
    // The result table holds isHit, isCritical, fDamage and iDamage at top level, and a nested
    // table stored under "damageSource".
    lua_newtable(L);
    lua_pushboolean(L, result.isHit);
    lua_setfield(L, -2, "isHit");
    lua_pushboolean(L, result.isCritical);
    lua_setfield(L, -2, "isCritical");
    lua_pushnumber(L, result.damage);
    lua_setfield(L, -2, "fDamage");
    // Truncation is toward zero: 12.9 gives 12 and -3.5 gives -3.
    lua_pushinteger(L, static_cast<lua_Integer>(std::trunc(result.damage)));
    lua_setfield(L, -2, "iDamage");
    lua_newtable(L);
    lua_pushinteger(L, result.damageId);
    lua_setfield(L, -2, "damageID");
    lua_pushinteger(L, result.sourceType);
    lua_setfield(L, -2, "sourceType");
    lua_pushlstring(L, name.data(), name.size());
    lua_setfield(L, -2, "strDamageName");
    pushObjectField(L, "pOriginActor", result.originActor);
    pushObjectField(L, "pOriginItem", result.originItem);
    lua_setfield(L, -2, "damageSource");
    return 1;
}

// The record reset to one kind; null when the actor is none.
CDamageParam* resetParam(lua_State* L, int32_t kind) {
    CDamageCalculator* calculator = calculatorArg(L, 1);
    if (calculator == nullptr) {
        return nullptr;
    }
    calculator->getParam().clear();
    calculator->getParam().kind = kind;
    return &calculator->getParam();
}

int setBlowDamageParam(lua_State* L) {
    resetParam(L, CDamageParam::kBlow);
    return 0;
}

int setExplosionDamageParam(lua_State* L) {
    resetParam(L, CDamageParam::kExplosion);
    return 0;
}

int setActorStatusDamageParam(lua_State* L) {
    CDamageParam* param = resetParam(L, CDamageParam::kActorStatus);
    if (param == nullptr || !lua_istable(L, 2)) {
        return 0;
    }
    lua_getfield(L, 2, "key");
    // A missing or non-string key becomes empty and matches no branch, so the record is only reset
    // to this kind.
    const std::string key = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    CDamageParam::ActorStatus& status = param->actorStatus;
    if (key == "level") {
        status.level = intField(L, 2, "value");
    } else if (key == "maxLife") {
        status.maxLife = numberField(L, 2, "value");
    } else if (key == "life") {
        status.life = numberField(L, 2, "value");
    } else if (key == "maxHungerPoint") {
        status.maxHungerPoint = numberField(L, 2, "value");
    } else if (key == "hungerPoint") {
        status.hungerPoint = numberField(L, 2, "value");
    } else if (key == "maxForce") {
        status.maxForce = intField(L, 2, "value");
    } else if (key == "force") {
        status.force = intField(L, 2, "value");
    }
    return 0;
}

// The kill flag counts only when it is the last of exactly three arguments.
int setFixedDamageParam(lua_State* L) {
    // Read before the reset; with two or four arguments the kill flag is false.
    const bool kill = lua_gettop(L) == 3 && lua_toboolean(L, 3) != 0;
    if (CDamageParam* param = resetParam(L, CDamageParam::kFixed)) {
        param->fixedValue = static_cast<float>(lua_tonumber(L, 2));
        param->fixedKill = kill;
    }
    return 0;
}

int setConditionDamageParam(lua_State* L) {
    if (CDamageParam* param = resetParam(L, CDamageParam::kCondition)) {
        param->conditionType = intArg(L, 2);
    }
    return 0;
}

int setDanmakuDamageParam(lua_State* L) {
    if (CDamageParam* param = resetParam(L, CDamageParam::kDanmaku)) {
        param->danmaku[0] = intArg(L, 2);
        param->danmaku[1] = intArg(L, 3);
    }
    return 0;
}

int setItemStatusDamageParam(lua_State* L) {
    CDamageParam* param = resetParam(L, CDamageParam::kItemStatus);
    if (param == nullptr || !lua_istable(L, 2)) {
        return 0;
    }
    lua_getfield(L, 2, "item");
    // When the item field is no known item, the record keeps the item left by the reset.
    if (CItem* item = known(L, module(L)).item(-1)) {
        param->itemStatus.item = item;
    }
    lua_pop(L, 1);
    lua_getfield(L, 2, "key");
    const std::string key = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    CDamageParam::ItemStatus& status = param->itemStatus;
    // The value is read even when the key matches none of the fields.
    const int32_t value = intField(L, 2, "value");
    if (key == "attack") {
        status.attack = value;
    } else if (key == "defense") {
        status.defense = value;
    } else if (key == "slotCount") {
        status.slotCount = value;
    } else if (key == "curse") {
        status.curse = value;
    } else if (key == "blessed") {
        status.blessed = value;
    } else if (key == "frozen") {
        status.frozen = value;
    } else if (key == "unidentified") {
        status.unidentified = value;
    }
    return 0;
}

int setFinalDamageParam(lua_State* L) {
    if (CDamageCalculator* calculator = calculatorArg(L, 1)) {
        // No reset here, so the multiplier joins whatever kind was set earlier on this actor's
        // record.
        calculator->getParam().finalMultiplier = static_cast<float>(lua_tonumber(L, 2));
    }
    return 0;
}

// Answers nil for an unknown actor, else whether the actor's equipped items carry the ability,
// judged with the game data.
int checkItemAbility(lua_State* L) {
    CDamageCalculateCommand& self = module(L);
    const CActor* actor = actorArg(L, self, 1);
    const auto ability = static_cast<uint32_t>(intArg(L, 2));
    if (actor == nullptr) {
        lua_pushnil(L);
    } else {
        lua_pushboolean(
            L, CDamageCalculator::checkEquippedItemAbility(actor, ability, self.getContext().getGameDataManager()));
    }
    return 1;
}

int setLogMessage(lua_State* L) {
    if (CDamageCalculator* calculator = calculatorArg(L, 1)) {
        calculator->setLogMessage(lua_toboolean(L, 2) != 0);
    }
    return 0;
}

int clearCategory(lua_State* L) {
    if (float* values = originParamArg(L, 1)) {
        // Zeroes all fourteen values of the array.
        std::fill(values, values + CDamageCalculateCommand::kCategoryCount, 0.0f);
    }
    return 0;
}

int setCategory(lua_State* L) {
    float* values = originParamArg(L, 1);
    const int32_t category = categoryArg(L, 2);
    if (values != nullptr && category >= 0) {
        values[category] = static_cast<float>(lua_tonumber(L, 3));
    }
    return 0;
}

int isCategory(lua_State* L) {
    const float* values = originParamArg(L, 1);
    const int32_t category = categoryArg(L, 2);
    if (values == nullptr) {
        lua_pushnil(L);
    } else {
        // An out-of-range category answers false, while an unknown array answers nil.
        lua_pushboolean(L, category >= 0 && values[category] != 0.0f);
    }
    return 1;
}

}  // namespace

// A current-floor callback, when set, takes precedence over the context's current dungeon.
Dungeon::CDungeon* CDamageCalculateCommand::getFloor() const {
    return currentFloor_ ? currentFloor_() : context_.getCurrentDungeon();
}

// A set callback replaces the default, which pushes the on-damage script for the target onto the
// floor's action manager and does nothing without a floor or manager.
void CDamageCalculateCommand::queueOnDamage(CActor& target) const {
    if (queueOnDamage_) {
        queueOnDamage_(target);
        return;
    }
    Dungeon::CDungeon* floor = getFloor();
    Dungeon::IActionManager* actions = floor != nullptr ? floor->getActionManager() : nullptr;
    if (actions != nullptr) {
        floor->getServices().pushScriptedAction(*actions, CDamageCalculator::kOnDamageScript, &target);
    }
}

// Returns false when the controller has no Lua state; otherwise it registers the top-level
// functions and the nested DamageParam and OriginParam.ActorCategoryParam tables.
bool CDamageCalculateCommand::registerFunctions(CScriptController& controller) {
    lua_State* L = controller.getLuaState();
    if (L == nullptr) {
        return false;
    }
    registerScriptTable(L, {"DamageCalculate",
                            {
                                {"execute", &execute},
                                {"getOriginParam", &getModuleOriginParam},
                                {"clearDamageResult", &clearDamageResult},
                                {"getDamageResult", &getDamageResult},
                                {"setBlowDamageParam", &setBlowDamageParam},
                                {"setExplosionDamageParam", &setExplosionDamageParam},
                                {"setActorStatusDamageParam", &setActorStatusDamageParam},
                                {"setFixedDamageParam", &setFixedDamageParam},
                                {"setConditionDamageParam", &setConditionDamageParam},
                                {"setDanmakuDamageParam", &setDanmakuDamageParam},
                                {"setItemStatusDamageParam", &setItemStatusDamageParam},
                                {"setFinalDamageParam", &setFinalDamageParam},
                                {"checkItemAbility", &checkItemAbility},
                            },
                            {
                                {"DamageParam", {{"setLogMessage", &setLogMessage}}, {}},
                                {"OriginParam",
                                 {},
                                 {{"ActorCategoryParam",
                                   {
                                       {"clearCategory", &clearCategory},
                                       {"setCategory", &setCategory},
                                       {"isCategory", &isCategory},
                                   },
                                   {}}}},
                            }});
    return true;
}

}  // namespace Fenwarrow::ScriptCommand
