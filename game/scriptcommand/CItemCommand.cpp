/*
 * Exposes items to Lua as the Item table with Status and Factory sub-tables. Each C function
 * resolves its item argument through KnownObjects over the game data's player and the module's
 * current floor, then reads or changes that item, its status block or the factory's ID list. An
 * item argument that resolves to null gives nil from the getters and no effect from the setters.
 * pushItemIntoItemList and removeItem go through the game data for the player's items so its
 * equipment stays in step. Templates over member-function pointers turn each text field and status
 * field into its own registered function.
 */
#include "game/scriptcommand/CItemCommand.h"
#include "game/scriptcommand/KnownObjects.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>

#include "engine/system/OxStringConvert.h"
#include "game/actor/CPlayer.h"
#include "game/dungeon/CDungeon.h"
#include "game/dungeon/CMapCell.h"
#include "game/gamedata/CGameDataManager.h"
#include "game/item/CItem.h"
#include "game/item/CItemFactory.h"
#include "game/services/CScriptController.h"
#include "game/services/IGameContext.h"
#include "game/services/ScriptArguments.h"
#include "game/services/ScriptCommandTable.h"

// Every function below may leave by longjmp (a Lua error when no module is attached) only
// before it makes a native object with a destructor.

namespace Fenwarrow::ScriptCommand {

namespace {

using Item::CItem;
using Item::CItemStatus;

// luaL_error does not return, so no null reference is formed.
CItemCommand& module(lua_State* L) {
    CItemCommand* found = CItemCommand::fromState(L);
    if (found == nullptr) {
        luaL_error(L, "Item: no module object is attached to this state");
    }
    return *found;
}

// Declared here and defined below, once playerOf exists.
CItem* itemArg(lua_State* L, int index);

using ScriptArguments::flagArg;
using ScriptArguments::intArg;
using ScriptArguments::pushFlag;
using ScriptArguments::pushInteger;
using ScriptArguments::pushNil;
using ScriptArguments::pushText;

// A text argument as wide text; false (and `out` untouched) when it does not convert.
bool textArg(lua_State* L, int index, std::u16string& out) {
    std::u16string wide = ScriptArguments::wideArg(L, index);
    // An empty wide result from non-empty text means the conversion failed. Empty text gives empty
    // wide text and true, so a text field can be cleared.
    if (wide.empty() && !ScriptArguments::textArg(L, index).empty()) {
        return false;
    }
    out = std::move(wide);
    return true;
}

// A null object gives nil here, unlike getPlayerItem's null handle in the game-data table.
int pushObject(lua_State* L, void* object) {
    if (object != nullptr) {
        lua_pushlightuserdata(L, object);
    } else {
        lua_pushnil(L);
    }
    return 1;
}

// module(L) raises a Lua error when no module is attached, so this never goes through a null
// module; the game data itself may still be null.
CGameDataManager* gameData(lua_State* L) { return module(L).getContext().getGameDataManager(); }

Actor::CActor* playerOf(lua_State* L) {
    CGameDataManager* data = gameData(L);
    return data != nullptr ? data->getPlayer().get() : nullptr;
}

// The floor comes from getFloor, so a floor callback set on the module decides which dungeon's
// items count as known.
CItem* itemArg(lua_State* L, int index) { return KnownObjects(L, playerOf(L), module(L).getFloor()).item(index); }

// Item

int setVisible(lua_State* L) {
    if (CItem* item = itemArg(L, 1)) {
        item->setVisible(flagArg(L, 2));
    }
    return 0;
}

int getVisible(lua_State* L) {
    const CItem* item = itemArg(L, 1);
    return item != nullptr ? pushFlag(L, item->isVisible()) : pushNil(L);
}

int getItemID(lua_State* L) {
    const CItem* item = itemArg(L, 1);
    // The unsigned ID is cast to int32, so IDs above 2147483647 reach the script as negative
    // numbers.
    return item != nullptr ? pushInteger(L, static_cast<int32_t>(item->getItemID())) : pushNil(L);
}

int setName(lua_State* L) {
    std::u16string name;
    CItem* item = itemArg(L, 1);
    // Text that fails to convert leaves the name as it was.
    if (item != nullptr && textArg(L, 2, name)) {
        item->setName(name);
    }
    return 0;
}

int getName(lua_State* L) {
    const CItem* item = itemArg(L, 1);
    if (item == nullptr) {
        return pushNil(L);
    }
    pushText(L, item->getName());
    return 1;
}

int setItemType(lua_State* L) {
    if (CItem* item = itemArg(L, 1)) {
        item->setItemType(intArg(L, 2));
    }
    return 0;
}

int getItemType(lua_State* L) {
    const CItem* item = itemArg(L, 1);
    return item != nullptr ? pushInteger(L, item->getItemType()) : pushNil(L);
}

int getOriginParam(lua_State* L) {
    CItem* item = itemArg(L, 1);
    // The script gets a raw pointer into the item's weight storage, usable only as long as the
    // item and that storage last; nil for an unknown item.
    return pushObject(L, item != nullptr ? item->getCategoryWeights().data() : nullptr);
}

int getParent(lua_State* L) {
    const CItem* item = itemArg(L, 1);
    // Pushed as is: nil when the item lies in no holder.
    return pushObject(L, item != nullptr ? item->getHolder() : nullptr);
}

// The sprite is lent to the calling state, so that the sprite module takes it back.
int getBasicAnimation(lua_State* L) {
    const CItem* item = itemArg(L, 1);
    void* sprite = item != nullptr ? item->getAnimation().get() : nullptr;
    if (sprite != nullptr) {
        ScriptArguments::lendObject(L, sprite);
    }
    return pushObject(L, sprite);
}

int getItemList(lua_State* L) {
    const CItem* item = itemArg(L, 1);
    if (item == nullptr) {
        return pushNil(L);
    }
    lua_newtable(L);
    // Keys run from 1 with no holes because null entries are skipped, so held items A, null, B
    // become A and B at keys 1 and 2.
    int key = 1;
    for (const auto& held : item->getItemList()) {
        if (held != nullptr) {
            lua_pushlightuserdata(L, held.get());
            lua_rawseti(L, -2, key++);
        }
    }
    return 1;
}

// One instance per setter; registerFunctions binds each text field's setter to its script name.
template <void (CItem::*Set)(const std::u16string&)>
int setText(lua_State* L) {
    std::u16string text;
    CItem* item = itemArg(L, 1);
    if (item != nullptr && textArg(L, 2, text)) {
        (item->*Set)(text);
    }
    return 0;
}

// The returned reference is pushed as text; nil for an unknown item.
template <const std::u16string& (CItem::*Get)() const>
int getText(lua_State* L) {
    const CItem* item = itemArg(L, 1);
    if (item == nullptr) {
        return pushNil(L);
    }
    pushText(L, (item->*Get)());
    return 1;
}

// Moves the item from wherever the player has it into the holder: off the player's equipment,
// off the floor into the player's items, then out of them into the holder.
int pushItemIntoItemList(lua_State* L) {
    CItem* holder = itemArg(L, 1);
    CItem* item = itemArg(L, 2);
    CGameDataManager* data = gameData(L);
    Actor::CActor* player = playerOf(L);
    if (holder == nullptr || item == nullptr || data == nullptr || player == nullptr) {
        return 0;
    }
    // An item never goes into itself or into an item it holds: the holder chain would loop.
    for (const CItem* outer = holder; outer != nullptr; outer = outer->getHolder()) {
        if (outer == item) {
            return 0;
        }
    }
    // Order matters. Equipment is cleared first, a floor item is then moved into the player's
    // items, and only then does removePlayerItem take the item out as an owned pointer.
    data->detachEquippedItem(item);
    // Only an item the player does not carry and that lies on a cell is picked up; with no floor
    // it stays where it is.
    if (player->findItem(item) < 0 && item->getCell() != nullptr) {
        if (Dungeon::CDungeon* floor = module(L).getFloor()) {
            floor->toPlayerItem(item);
        }
    }
    std::shared_ptr<CItem> taken = data->removePlayerItem(item);
    // When removePlayerItem returns null the holder gets nothing, and only the equipment detach
    // has happened.
    if (taken != nullptr) {
        holder->pushItemIntoItemList(taken);
    }
    return 0;
}

// Out of the holder the item lies in (the first argument is not needed) into the player's items.
int popItemFromItemList(lua_State* L) {
    // The first argument is never read; the item's own holder is used.
    CItem* item = itemArg(L, 2);
    Actor::CActor* player = playerOf(L);
    if (item == nullptr || player == nullptr) {
        return 0;
    }
    // removeFromHolder hands back ownership; a null return adds nothing to the player.
    std::shared_ptr<CItem> taken = item->removeFromHolder();
    if (taken != nullptr) {
        player->addItem(taken);
    }
    return 0;
}

int getDisplayName(lua_State* L) {
    const CItem* item = itemArg(L, 1);
    if (item == nullptr) {
        return pushNil(L);
    }
    // The second argument is passed straight to getDisplayName as a flag.
    pushText(L, item->getDisplayName(flagArg(L, 2)));
    return 1;
}

// Nothing for an item on no cell.
int getCellPoint(lua_State* L) {
    const CItem* item = itemArg(L, 1);
    if (item == nullptr) {
        return pushNil(L);
    }
    if (item->getCell() == nullptr) {
        // Zero results read as nil in a script's assignment, so x and y both come out nil; an
        // unknown item pushes a single nil.
        return 0;
    }
    lua_pushinteger(L, item->getCell()->x);
    lua_pushinteger(L, item->getCell()->y);
    return 2;
}

int getTotalPrice(lua_State* L) {
    const CItem* item = itemArg(L, 1);
    return item != nullptr ? pushInteger(L, item->getTotalPrice()) : pushNil(L);
}

int getUnidentified(lua_State* L) {
    const CItem* item = itemArg(L, 1);
    return item != nullptr ? pushFlag(L, item->getUnidentified()) : pushNil(L);
}

int setUnidentified(lua_State* L) {
    if (CItem* item = itemArg(L, 1)) {
        item->setUnidentified(flagArg(L, 2));
    }
    return 0;
}

int identify(lua_State* L) {
    if (CItem* item = itemArg(L, 1)) {
        item->identify();
    }
    return 0;
}

// Nil for an ID without an identification record.
int getTemporaryName(lua_State* L) {
    const CItem* item = itemArg(L, 1);
    const std::u16string* name = item != nullptr ? item->getTemporaryName() : nullptr;
    if (name == nullptr) {
        return pushNil(L);
    }
    pushText(L, *name);
    return 1;
}

int setTemporaryName(lua_State* L) {
    std::u16string name;
    CItem* item = itemArg(L, 1);
    if (item != nullptr && textArg(L, 2, name)) {
        // Text that fails to convert leaves the temporary name alone.
        item->setTemporaryName(name);
    }
    return 0;
}

// Out of its holder, else out of the first participant that carries it (the player's equipment
// kept consistent), else off the floor. The item dies when nothing else holds it.
int removeItem(lua_State* L) {
    CItem* item = itemArg(L, 1);
    if (item == nullptr) {
        return 0;
    }
    // An item in a holder is only taken out of it; players, actors and the floor are not searched.
    if (item->getHolder() != nullptr) {
        item->removeFromHolder();
        return 0;
    }
    CGameDataManager* data = gameData(L);
    const Actor::CActor* player = playerOf(L);
    Dungeon::CDungeon* floor = module(L).getFloor();
    // Without a floor only the player can hold the item, and only through the game data.
    if (floor == nullptr) {
        if (data != nullptr && player != nullptr && player->findItem(item) >= 0) {
            data->removePlayerItem(item);
        }
        return 0;
    }
    // Participants are visited in the turn controller's order, with null entries skipped; the
    // first carrier found ends the search.
    for (const auto& actor : floor->getTurnController().getParticipants()) {
        if (actor == nullptr || actor->findItem(item) < 0) {
            continue;
        }
        if (actor.get() == player && data != nullptr) {
            data->removePlayerItem(item);
        } else {
            actor->removeItem(item);
        }
        return 0;
    }
    // No participant carries the item, so it is taken off the floor; an item lying nowhere also
    // reaches this line.
    floor->removeItem(item);
    return 0;
}

// Item.Status

template <typename Value, Value (CItemStatus::*Get)() const>
int getStatus(lua_State* L) {
    const CItem* item = itemArg(L, 1);
    if (item == nullptr) {
        return pushNil(L);
    }
    const Value value = (item->getStatus().*Get)();
    // The branch is chosen at compile time: bool fields push a flag and every other type an
    // integer, so a uint32 count is widened to lua_Integer rather than cut.
    if constexpr (std::is_same_v<Value, bool>) {
        return pushFlag(L, value);
    } else {
        return pushInteger(L, static_cast<lua_Integer>(value));
    }
}

// Value decides how the second argument is read: as a flag for bool, otherwise as an integer cast
// to Value, so -1 becomes 4294967295 for a uint32 field.
template <typename Value, void (CItemStatus::*Set)(Value)>
int setStatus(lua_State* L) {
    CItem* item = itemArg(L, 1);
    if (item == nullptr) {
        return 0;
    }
    if constexpr (std::is_same_v<Value, bool>) {
        (item->getStatus().*Set)(flagArg(L, 2));
    } else {
        // Counts compare unsigned, so a negative one meets the upper limit.
        (item->getStatus().*Set)(static_cast<Value>(intArg(L, 2)));
    }
    return 0;
}

int getMaxSlotCount(lua_State* L) {
    // The maximum is a class constant, the same for every item, so no item argument is read.
    lua_pushinteger(L, CItemStatus::kMaxSlotCount);
    return 1;
}

int getSlotCount(lua_State* L) {
    const CItem* item = itemArg(L, 1);
    return item != nullptr ? pushInteger(L, static_cast<int32_t>(item->getStatus().getSlotCount())) : pushNil(L);
}

// A slot index below 0 is no slot.
int getSlotAbility(lua_State* L) {
    const CItem* item = itemArg(L, 1);
    const int32_t slot = intArg(L, 2);
    if (item == nullptr) {
        return pushNil(L);
    }
    // A negative slot yields 0 without a call. The slot argument is read before the item check,
    // even though an unknown item then yields nil.
    return pushInteger(
        L, slot >= 0 ? static_cast<int32_t>(item->getStatus().getSlotAbility(static_cast<uint32_t>(slot))) : 0);
}

int setSlotAbility(lua_State* L) {
    CItem* item = itemArg(L, 1);
    const int32_t slot = intArg(L, 2);
    // Negative slots are ignored; the ability value is cast to unsigned with its bits unchanged.
    if (item != nullptr && slot >= 0) {
        item->getStatus().setSlotAbility(static_cast<uint32_t>(slot), static_cast<uint32_t>(intArg(L, 3)));
    }
    return 0;
}

int addAbility(lua_State* L) {
    CItem* item = itemArg(L, 1);
    // addAbility's success flag goes back to the script; nil for an unknown item.
    return item != nullptr ? pushFlag(L, item->getStatus().addAbility(static_cast<uint32_t>(intArg(L, 2))))
                           : pushNil(L);
}

int checkAbility(lua_State* L) {
    const CItem* item = itemArg(L, 1);
    return item != nullptr ? pushFlag(L, item->getStatus().checkAbility(static_cast<uint32_t>(intArg(L, 2))))
                           : pushNil(L);
}

// Item.Factory

int getItemIDList(lua_State* L) {
    Item::CItemFactory* factory = module(L).getContext().getItemFactory();
    // The table is made before the factory check, so the script always gets a table, which is
    // empty when there is no factory.
    lua_newtable(L);
    if (factory == nullptr) {
        return 1;
    }
    int key = 1;
    for (uint32_t id : factory->getItemIDList()) {
        lua_pushinteger(L, static_cast<lua_Integer>(id));
        lua_rawseti(L, -2, key++);
    }
    return 1;
}

}  // namespace

Dungeon::CDungeon* CItemCommand::getFloor() const {
    // A floor callback, when set, takes precedence over the game context's current dungeon.
    return currentFloor_ ? currentFloor_() : context_.getCurrentDungeon();
}

bool CItemCommand::registerFunctions(CScriptController& controller) {
    lua_State* L = controller.getLuaState();
    if (L == nullptr) {
        return false;
    }
    // Both Item and Status register getUnidentified and setUnidentified: the top-level pair calls
    // CItem, and the Status pair calls CItemStatus.
    registerScriptTable(L, {"Item",
                            {
                                {"setVisible", &setVisible},
                                {"getVisible", &getVisible},
                                {"getItemID", &getItemID},
                                {"setName", &setName},
                                {"getName", &getName},
                                {"setItemType", &setItemType},
                                {"getItemType", &getItemType},
                                {"getOriginParam", &getOriginParam},
                                {"getParent", &getParent},
                                {"getBasicAnimation", &getBasicAnimation},
                                {"getItemList", &getItemList},
                                {"setItemActionScriptFileName", &setText<&CItem::setActionScriptFileName>},
                                {"setItemAttachScriptFileName", &setText<&CItem::setAttachScriptFileName>},
                                {"getItemAttachScriptFileName", &getText<&CItem::getAttachScriptFileName>},
                                {"setItemThrowScriptFileName", &setText<&CItem::setThrowScriptFileName>},
                                {"setItemPutScriptFileName", &setText<&CItem::setPutScriptFileName>},
                                {"setItemPushScriptFileName", &setText<&CItem::setPushScriptFileName>},
                                {"setItemPopScriptFileName", &setText<&CItem::setPopScriptFileName>},
                                {"setChangeFloorScriptFileName", &setText<&CItem::setChangeFloorScriptFileName>},
                                {"getChangeFloorScriptFileName", &getText<&CItem::getChangeFloorScriptFileName>},
                                {"pushItemIntoItemList", &pushItemIntoItemList},
                                {"popItemFromItemList", &popItemFromItemList},
                                {"getDisplayName", &getDisplayName},
                                {"setAboutText", &setText<&CItem::setAboutText>},
                                {"getCellPoint", &getCellPoint},
                                {"setItemDirectory", &setText<&CItem::setItemDirectory>},
                                {"getTotalPrice", &getTotalPrice},
                                {"getUnidentified", &getUnidentified},
                                {"setUnidentified", &setUnidentified},
                                {"identify", &identify},
                                {"getTemporaryName", &getTemporaryName},
                                {"setTemporaryName", &setTemporaryName},
                                {"removeItem", &removeItem},
                            },
                            {
                                {"Status",
                                 {
                                     {"getPrice", &getStatus<int32_t, &CItemStatus::getPrice>},
                                     {"setPrice", &setStatus<int32_t, &CItemStatus::setPrice>},
                                     {"getUnitPrice", &getStatus<int32_t, &CItemStatus::getUnitPrice>},
                                     {"setUnitPrice", &setStatus<int32_t, &CItemStatus::setUnitPrice>},
                                     {"getUseCount", &getStatus<uint32_t, &CItemStatus::getUseCount>},
                                     {"setUseCount", &setStatus<uint32_t, &CItemStatus::setUseCount>},
                                     {"getBaseAttack", &getStatus<int32_t, &CItemStatus::getBaseAttack>},
                                     {"setBaseAttack", &setStatus<int32_t, &CItemStatus::setBaseAttack>},
                                     {"getAttack", &getStatus<int32_t, &CItemStatus::getAttack>},
                                     {"setAttack", &setStatus<int32_t, &CItemStatus::setAttack>},
                                     {"getBaseDefense", &getStatus<int32_t, &CItemStatus::getBaseDefense>},
                                     {"setBaseDefense", &setStatus<int32_t, &CItemStatus::setBaseDefense>},
                                     {"getDefense", &getStatus<int32_t, &CItemStatus::getDefense>},
                                     {"setDefense", &setStatus<int32_t, &CItemStatus::setDefense>},
                                     {"getMaxSlotCount", &getMaxSlotCount},
                                     {"getSlotCount", &getSlotCount},
                                     {"setSlotCount", &setStatus<uint32_t, &CItemStatus::setSlotCount>},
                                     {"getSlotAbility", &getSlotAbility},
                                     {"setSlotAbility", &setSlotAbility},
                                     {"addAbility", &addAbility},
                                     {"checkAbility", &checkAbility},
                                     {"getPoppable", &getStatus<bool, &CItemStatus::getPoppable>},
                                     {"setPoppable", &setStatus<bool, &CItemStatus::setPoppable>},
                                     {"getCurse", &getStatus<bool, &CItemStatus::getCurse>},
                                     {"setCurse", &setStatus<bool, &CItemStatus::setCurse>},
                                     {"getBlessed", &getStatus<bool, &CItemStatus::getBlessed>},
                                     {"setBlessed", &setStatus<bool, &CItemStatus::setBlessed>},
                                     {"getFrozen", &getStatus<bool, &CItemStatus::getFrozen>},
                                     {"setFrozen", &setStatus<bool, &CItemStatus::setFrozen>},
                                     {"isItemHolder", &getStatus<bool, &CItemStatus::getItemHolder>},
                                     {"setItemHolder", &setStatus<bool, &CItemStatus::setItemHolder>},
                                     {"getUseIfTaken", &getStatus<bool, &CItemStatus::getUseIfTaken>},
                                     {"setUseIfTaken", &setStatus<bool, &CItemStatus::setUseIfTaken>},
                                     {"getAnotherOption", &getStatus<int32_t, &CItemStatus::getAnotherOption>},
                                     {"setAnotherOption", &setStatus<int32_t, &CItemStatus::setAnotherOption>},
                                     {"getUnidentified", &getStatus<bool, &CItemStatus::getUnidentified>},
                                     {"setUnidentified", &setStatus<bool, &CItemStatus::setUnidentified>},
                                 },
                                 {}},
                                {"Factory", {{"getItemIDList", &getItemIDList}}, {}},
                            }});
    return true;
}

}  // namespace Fenwarrow::ScriptCommand
