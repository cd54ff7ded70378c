/*
 * Exposes the current dungeon floor to Lua scripts as the Dungeon table and its sub-tables. Each
 * Lua function finds the CDungeonCommand attached to the lua_State, takes its floor, and turns
 * script arguments into native objects. Object handles passed in as light userdata are
 * dereferenced only after KnownObjects, the room index or the cell array bounds confirm they
 * belong to the current floor. Results go back as light userdata, integers, booleans or 1-based
 * tables. When no floor is attached, the functions give back nil, zero, false or an empty table
 * rather than raising an error; a missing module is the one case that raises a Lua error.
 */
#include "game/scriptcommand/KnownObjects.h"
#include "game/scriptcommand/CDungeonCommand.h"
#include "game/scriptcommand/DungeonCommandSupport.h"

#include <cstdint>
#include <string>
#include <vector>

#include "engine/system/OxStringConvert.h"
#include "game/actor/CActor.h"
#include "game/dungeon/CDungeon.h"
#include "game/dungeon/CShopInfo.h"
#include "game/gamedata/CGameDataManager.h"
#include "game/services/IGameContext.h"
#include "game/item/CItem.h"
#include "game/services/CScriptController.h"
#include "game/services/ScriptArguments.h"
#include "game/services/ScriptCommandTable.h"

// Every function below may leave by longjmp (a Lua error when no module is attached) only
// before it makes a native object with a destructor.

namespace Fenwarrow::ScriptCommand {

namespace DungeonCommand {

using Actor::CActor;
using Dungeon::CCellObject;
using Dungeon::CDungeon;
using Dungeon::CMapCell;
using Dungeon::CRoom;
using Dungeon::MapPoint;
using Item::CItem;
using ScriptArguments::flagArg;
using ScriptArguments::intArg;
using ScriptArguments::pushNil;
using ScriptArguments::trueOrOneArg;
using ScriptArguments::wideArg;

// luaL_error does not return; it longjmps out, so the dereference below is reached only when a
// module was found.
CDungeonCommand& module(lua_State* L) {
    CDungeonCommand* found = CDungeonCommand::fromState(L);
    if (found == nullptr) {
        luaL_error(L, "Dungeon: no module object is attached to this state");
    }
    return *found;
}

// The module can exist without a floor, so this may return null; every caller here checks for that
// before using the floor.
CDungeon* floorOf(lua_State* L) { return module(L).getFloor(); }

// An omitted or nil argument gives the fallback, so scripts can leave trailing options off; a
// present but non-nil value goes through flagArg as usual.
bool flagArgOr(lua_State* L, int index, bool fallback) {
    return lua_isnoneornil(L, index) ? fallback : flagArg(L, index);
}

// A point takes two Lua slots, x then y. A point at index 2 therefore uses slots 2 and 3, which is
// why options after it start at index 4.
MapPoint pointArg(lua_State* L, int index) { return {intArg(L, index), intArg(L, index + 1)}; }

namespace {

// Built fresh on each call, so the lookup always reflects the current floor and player. With no
// floor, both the player and the floor are null.
KnownObjects known(lua_State* L) {
    CDungeon* floor = floorOf(L);
    return {L, floor != nullptr ? floor->getPlayer().get() : nullptr, floor};
}

}  // namespace

// The actor, item and cell-object readers below all go through a new KnownObjects view of the
// floor. They never cast the raw userdata pointer themselves.
CActor* actorArg(lua_State* L, int index) { return known(L).actor(index); }

CItem* itemArg(lua_State* L, int index) { return known(L).item(index); }

CCellObject* cellObjectArg(lua_State* L, int index) { return known(L).cellObject(index); }

// The script's pointer is not dereferenced. indexOfRoom must first find it among the map's rooms,
// and the map's own pointer for that number is what gets returned. A negative number, no floor or
// a non-userdata argument gives null.
CRoom* roomArg(lua_State* L, int index) {
    CDungeon* floor = floorOf(L);
    const void* given = lua_touserdata(L, index);
    if (floor == nullptr || given == nullptr) {
        return nullptr;
    }
    const int32_t number = floor->getMap().indexOfRoom(static_cast<const CRoom*>(given));
    return number >= 0 ? floor->getMap().getRoom(number) : nullptr;
}

// A null object becomes nil, so scripts can test results against nil instead of receiving a null
// light userdata.
void pushObject(lua_State* L, void* object) {
    if (object != nullptr) {
        lua_pushlightuserdata(L, object);
    } else {
        lua_pushnil(L);
    }
}

// Builds a 1-based array. &*entry yields a plain address for both raw pointers and smart pointers,
// so one template serves both kinds of list.
template <typename List>
int pushList(lua_State* L, const List& list) {
    lua_newtable(L);
    int key = 1;
    for (const auto& entry : list) {
        pushObject(L, &*entry);
        lua_rawseti(L, -2, key++);
    }
    return 1;
}

// Returns the result count so callers can return this call directly.
int pushBool(lua_State* L, bool value) {
    lua_pushboolean(L, value ? 1 : 0);
    return 1;
}

}  // namespace DungeonCommand

using namespace DungeonCommand;

namespace {

// Line-of-fire searches reach this far unless the script says otherwise.
constexpr int32_t kDefaultShootRange = 20;
// Passed as the last argument of each putItem call in this file.
constexpr int32_t kPutSearchDepth = 3;

// Pushes x then y and returns 2, letting callers return the point directly.
int pushPoint(lua_State* L, MapPoint point) {
    lua_pushinteger(L, point.x);
    lua_pushinteger(L, point.y);
    return 2;
}

// Dungeon

int getBackgroundColor(lua_State* L) {
    // Splits the packed colour into three bytes, dropping the top byte. For example, 0xFF336699
    // gives 51, 102, 153. Without a floor the result is 0, 0, 0.
    const CDungeon* floor = floorOf(L);
    const uint32_t colour = floor != nullptr ? floor->getFloorState().backgroundColor : 0;
    lua_pushinteger(L, (colour >> 16) & 0xFF);
    lua_pushinteger(L, (colour >> 8) & 0xFF);
    lua_pushinteger(L, colour & 0xFF);
    return 3;
}

int setBackgroundColor(lua_State* L) {
    if (CDungeon* floor = floorOf(L)) {
        // Each component keeps only its low 8 bits, so 300 becomes 44 and -1 becomes 255. The top
        // byte is forced to 0xFF when the colour is packed.
        const auto component = [L](int index) { return static_cast<uint32_t>(intArg(L, index)) & 0xFFu; };
        floor->setBackgroundColor(0xFF000000u | component(1) << 16 | component(2) << 8 | component(3));
    }
    return 0;
}

// Pushes the address of the known actor's CCellObject part. An actor the floor does not know gives
// nil.
int toCellObject(lua_State* L) {
    pushObject(L, static_cast<CCellObject*>(actorArg(L, 1)));
    return 1;
}

// Scripts use this to reach Actor functions from a cell object they hold; whatever kind the object
// is, they get back the handle they gave, and nil for an object the floor does not know.
int toActor(lua_State* L) {
    // The check only asks whether the floor knows this cell object, not whether it is an actor.
    if (cellObjectArg(L, 1) != nullptr) {
        lua_pushvalue(L, 1);
    } else {
        lua_pushnil(L);
    }
    return 1;
}

// Three call forms are accepted: (actor), (actor, range), and (actor, direction, range, all,
// passWalls). Any other argument count keeps the defaults: the facing direction, range 20, and
// both flags off. Four values come back: an object or a table, the x and y of a cell, and the
// direction actually used.
int getShootable(lua_State* L, int32_t type) {
    CDungeon* floor = floorOf(L);
    CActor* shooter = actorArg(L, 1);
    if (floor == nullptr || shooter == nullptr) {
        return 0;
    }
    int32_t direction = shooter->getStatus().getDirection();
    int32_t range = kDefaultShootRange;
    bool all = false;
    bool passWalls = false;
    const int count = lua_gettop(L);
    // A call with three or four arguments matches neither branch and silently runs with the
    // defaults.
    if (count == 2) {
        range = intArg(L, 2);
    } else if (count == 5) {
        direction = intArg(L, 2);
        // A direction of -1 means the shooter's current facing.
        if (direction == -1) {
            direction = shooter->getStatus().getDirection();
        }
        range = intArg(L, 3);
        all = flagArg(L, 4);
        passWalls = flagArg(L, 5);
    }
    const std::vector<MapPoint> points = floor->getShootableCells(shooter, direction, type, range, all, passWalls);
    // For two or more cells, the first result is a table holding the first object of the requested
    // type on each cell. Cells with none leave a missing key, and the point returned is the last
    // cell. The shooter is excluded only in the branch below.
    if (points.size() >= 2) {
        lua_newtable(L);
        int key = 1;
        for (const MapPoint point : points) {
            pushObject(L, firstOfType<CCellObject>(floor->getMap().getCell(point), type));
            lua_rawseti(L, -2, key++);
        }
        pushPoint(L, points.back());
    } else {
        // No cells gives the invalid point, which is still looked up and returned as coordinates.
        // A lone hit on the shooter's own cell object is reported as nil.
        const MapPoint point = points.empty() ? Dungeon::kInvalidPoint : points.front();
        CCellObject* hit = firstOfType<CCellObject>(floor->getMap().getCell(point), type);
        pushObject(L, hit != shooter ? hit : nullptr);
        pushPoint(L, point);
    }
    // The direction pushed here is the final one, after -1 has been resolved.
    lua_pushinteger(L, direction);
    return 4;
}

int getShootableActor(lua_State* L) { return getShootable(L, CCellObject::kActor); }
int getShootableItem(lua_State* L) { return getShootable(L, CCellObject::kItem); }

// The turn controller's participants; getFloorActorList is registered to this same function.
int getActorList(lua_State* L) {
    const CDungeon* floor = floorOf(L);
    if (floor == nullptr) {
        lua_newtable(L);
        return 1;
    }
    return pushList(L, floor->getTurnController().getParticipants());
}

int removeActor(lua_State* L) {
    if (CDungeon* floor = floorOf(L)) {
        floor->removeActor(actorArg(L, 1));
    }
    return 0;
}

int deleteCellObject(lua_State* L) {
    if (CDungeon* floor = floorOf(L)) {
        floor->deleteCellObject(cellObjectArg(L, 1));
    }
    return 0;
}

int isMaxActor(lua_State* L) {
    const CDungeon* floor = floorOf(L);
    return pushBool(L, floor != nullptr && floor->isMaxActor());
}

int addEnemyList(lua_State* L) {
    if (CDungeon* floor = floorOf(L)) {
        floor->addEnemyList(wideArg(L, 1));
    }
    return 0;
}

// Enemy folder names are stored as UTF-16 and are narrowed to byte strings for Lua. Without a
// floor the result is an empty table.
int getEnemyList(lua_State* L) {
    lua_newtable(L);
    if (const CDungeon* floor = floorOf(L)) {
        int key = 1;
        for (const std::u16string& folder : floor->getEnemyList()) {
            const std::string text = Orvex::System::narrow(folder);
            lua_pushlstring(L, text.data(), text.size());
            lua_rawseti(L, -2, key++);
        }
    }
    return 1;
}

// The template flag picks createEnemy or createNonPlayer, and each variant is registered under its
// own name. No floor, or a creator returning null, pushes nil.
template <bool Enemy>
int createActor(lua_State* L) {
    CDungeon* floor = floorOf(L);
    if (floor == nullptr) {
        lua_pushnil(L);
        return 1;
    }
    const std::u16string folder = wideArg(L, 1);
    const MapPoint point = pointArg(L, 2);
    const std::shared_ptr<CActor> actor =
        Enemy ? floor->createEnemy(folder, point) : floor->createNonPlayer(folder, point);
    pushObject(L, actor.get());
    return 1;
}

// A negative ID is refused before the unsigned conversion; otherwise -1 would become 4294967295.
// The point is read only when the floor exists and the ID is valid.
int createItem(lua_State* L) {
    CDungeon* floor = floorOf(L);
    const int32_t id = intArg(L, 1);
    std::shared_ptr<CItem> item =
        floor != nullptr && id >= 0 ? floor->createItem(static_cast<uint32_t>(id), pointArg(L, 2)) : nullptr;
    pushObject(L, item.get());
    return 1;
}

// Arguments are the item, x, y and a visibility flag. With no floor the result is the invalid
// point as two integers, while an unknown item gives a single nil. Otherwise the result is the
// point the floor actually placed the item at.
int putItemWith(lua_State* L, bool visible) {
    CDungeon* floor = floorOf(L);
    if (floor == nullptr) {
        return pushPoint(L, Dungeon::kInvalidPoint);
    }
    CItem* item = itemArg(L, 1);
    return item != nullptr ? pushPoint(L, floor->putItem(item, pointArg(L, 2), visible, kPutSearchDepth)) : pushNil(L);
}

// Visibility comes from the fourth argument through trueOrOneArg; throwItem always places the item
// visibly.
int putItem(lua_State* L) { return putItemWith(L, trueOrOneArg(L, 4)); }
int throwItem(lua_State* L) { return putItemWith(L, true); }

// Returns the object count and a handle to the cell's object slots; getCellObject accepts only
// handles that cellArrayArg can trace back to a map cell. A missing cell yields 0 and a null light
// userdata, not nil.
int getCellObjects(lua_State* L) {
    CDungeon* floor = floorOf(L);
    CMapCell* cell = floor != nullptr ? floor->getMap().getCell(pointArg(L, 1)) : nullptr;
    lua_pushinteger(L, cell != nullptr ? cell->objectCount : 0);
    lua_pushlightuserdata(L, cell != nullptr ? static_cast<void*>(cell->objects.data()) : nullptr);
    return 2;
}

// The fourth argument is optional and counts as true when omitted.
int putCellObject(lua_State* L) {
    CDungeon* floor = floorOf(L);
    return pushBool(
        L, floor != nullptr && floor->putCellObject(cellObjectArg(L, 1), pointArg(L, 2), flagArgOr(L, 4, true)));
}

int getFloorNumber(lua_State* L) {
    const CDungeon* floor = floorOf(L);
    lua_pushinteger(L, floor != nullptr ? floor->getFloorState().floorNumber : 0);
    return 1;
}

int getPlayer(lua_State* L) {
    const CDungeon* floor = floorOf(L);
    pushObject(L, floor != nullptr ? floor->getPlayer().get() : nullptr);
    return 1;
}

// The actor must be known to get any answer, but the result depends only on the cell type. An
// unknown actor gives nil, while a blocking or missing cell gives false.
int isMovableCellType(lua_State* L) {
    CDungeon* floor = floorOf(L);
    if (actorArg(L, 1) == nullptr) {
        return pushNil(L);
    }
    const CMapCell* cell = floor != nullptr ? floor->getMap().getCell(pointArg(L, 2)) : nullptr;
    return pushBool(L, cell != nullptr && !Dungeon::isBlockingCellType(cell->cellType));
}

// Arguments are the actor, x, y and a flag in slot 4; an unknown actor gives nil rather than
// false.
int isMovable(lua_State* L) {
    const CDungeon* floor = floorOf(L);
    CActor* actor = actorArg(L, 1);
    if (actor == nullptr) {
        return pushNil(L);
    }
    return pushBool(L, floor != nullptr && floor->isMovable(actor, pointArg(L, 2), flagArg(L, 4)));
}

int checkActorInSight(lua_State* L) {
    const CDungeon* floor = floorOf(L);
    CActor* viewer = actorArg(L, 1);
    CActor* target = actorArg(L, 2);
    if (viewer == nullptr || target == nullptr) {
        return pushNil(L);
    }
    return pushBool(L, floor != nullptr && floor->checkActorInSight(viewer, target, flagArg(L, 3)));
}

// Two points are read, from slots 1–2 and 3–4, followed by an integer in slot 5.
int checkAttackPossible(lua_State* L) {
    const CDungeon* floor = floorOf(L);
    return pushBool(L, floor != nullptr && floor->checkAttackPossible(pointArg(L, 1), pointArg(L, 3), intArg(L, 5)));
}

int trackAllFloor(lua_State* L) {
    if (CDungeon* floor = floorOf(L)) {
        floor->trackAllFloor(flagArg(L, 1));
    }
    return 0;
}

int track(lua_State* L) {
    if (CDungeon* floor = floorOf(L)) {
        // No second argument is passed to the floor; std::nullopt leaves that choice to
        // CDungeon::track.
        floor->track(actorArg(L, 1), std::nullopt);
    }
    return 0;
}

int breakingWall(lua_State* L) {
    CDungeon* floor = floorOf(L);
    return pushBool(L, floor != nullptr && floor->breakingWall());
}

int getRandomRoom(lua_State* L) {
    CDungeon* floor = floorOf(L);
    pushObject(L, floor != nullptr ? floor->getRandomRoom() : nullptr);
    return 1;
}

// With no floor this returns (0, 0), not the invalid point. An unknown room reaches the floor as
// null.
int getRandomRoomPoint(lua_State* L) {
    CDungeon* floor = floorOf(L);
    return pushPoint(L, floor != nullptr ? floor->getRandomRoomPoint(roomArg(L, 1), flagArg(L, 2)) : MapPoint{0, 0});
}

// Reads the room straight from the actor's cell without consulting the floor. An actor on no cell,
// or a cell with no room, gives nil.
int getRoomFromActor(lua_State* L) {
    const CActor* actor = actorArg(L, 1);
    pushObject(L, actor != nullptr && actor->getCell() != nullptr ? actor->getCell()->room : nullptr);
    return 1;
}

int getRoomActorList(lua_State* L) {
    const CDungeon* floor = floorOf(L);
    const std::vector<CActor*> actors =
        floor != nullptr ? floor->getRoomActorList(roomArg(L, 1)) : std::vector<CActor*>{};
    return pushList(L, actors);
}

int checkRoomActorExist(lua_State* L) {
    const CDungeon* floor = floorOf(L);
    // The third argument to the floor is always true here; scripts cannot change it.
    return pushBool(L, floor != nullptr && floor->checkRoomActorExist(roomArg(L, 1), intArg(L, 2), true));
}

// Keys run 1 to 8, one per entry. Null entries leave missing keys, so scripts should loop over
// 1..8 rather than trust the table length. With no floor the value-initialized arrays make the
// table empty.
template <typename Around>
int pushAround(lua_State* L, const Around& around) {
    lua_newtable(L);
    for (std::size_t d = 0; d < around.size(); ++d) {
        pushObject(L, around[d]);
        lua_rawseti(L, -2, static_cast<int>(d) + 1);
    }
    return 1;
}

int getAroundActorList(lua_State* L) {
    const CDungeon* floor = floorOf(L);
    return pushAround(L, floor != nullptr ? floor->getAroundActorList(pointArg(L, 1)) : std::array<CActor*, 8>{});
}

int getAroundItemList(lua_State* L) {
    const CDungeon* floor = floorOf(L);
    return pushAround(L, floor != nullptr ? floor->getAroundItemList(pointArg(L, 1), flagArgOr(L, 3, false))
                                          : std::array<CItem*, 8>{});
}

int addLogMessage(lua_State* L) {
    if (CDungeon* floor = floorOf(L)) {
        floor->getLogManager().addLogMessage(wideArg(L, 1));
    }
    return 0;
}

// Nothing is queued when the floor has no action manager. The arrival happens later, when the
// queued action runs.
int arrivalActor(lua_State* L) {
    CDungeon* floor = floorOf(L);
    if (floor != nullptr && floor->getActionManager() != nullptr) {
        floor->getServices().pushArrivalAction(*floor->getActionManager(), wideArg(L, 1), pointArg(L, 2));
    }
    return 0;
}

// The level change runs as an action of the floor's queue, after what is queued before it.
int enemyLevelUP(lua_State* L) {
    CDungeon* floor = floorOf(L);
    CActor* enemy = actorArg(L, 1);
    if (floor != nullptr && enemy != nullptr && floor->getActionManager() != nullptr) {
        floor->getServices().pushEnemyLevelUpAction(*floor->getActionManager(), enemy, intArg(L, 2));
    }
    return 0;
}

int setTrapIdentifiable(lua_State* L) {
    if (CDungeon* floor = floorOf(L)) {
        floor->setTrapIdentifiable(actorArg(L, 1), flagArg(L, 2));
    }
    return 0;
}

int setFloorIdentifiable(lua_State* L) {
    if (CDungeon* floor = floorOf(L)) {
        floor->setFloorIdentifiable(actorArg(L, 1), flagArg(L, 2));
    }
    return 0;
}

int toPlayerItem(lua_State* L) {
    if (CDungeon* floor = floorOf(L)) {
        floor->toPlayerItem(itemArg(L, 1));
    }
    return 0;
}

// Returns an empty table for a negative ID or when there is no floor. Each point found contributes
// the first item on that cell.
int findItemsByItemID(lua_State* L) {
    lua_newtable(L);
    CDungeon* floor = floorOf(L);
    const int32_t id = intArg(L, 1);
    if (floor == nullptr || id < 0) {
        return 1;
    }
    int key = 1;
    for (const MapPoint point : floor->findItemsByItemID(static_cast<uint32_t>(id))) {
        pushObject(L, firstOfType<CItem>(floor->getMap().getCell(point), CCellObject::kItem));
        lua_rawseti(L, -2, key++);
    }
    return 1;
}

// Despite the name, this returns the first actor object on the cell (or nil), not a boolean;
// checkItemInCell does the same for items.
int checkActorInCell(lua_State* L) {
    CDungeon* floor = floorOf(L);
    pushObject(L, floor != nullptr ? firstOfType<CActor>(floor->getMap().getCell(pointArg(L, 1)), CCellObject::kActor)
                                   : nullptr);
    return 1;
}

int checkItemInCell(lua_State* L) {
    CDungeon* floor = floorOf(L);
    pushObject(L, floor != nullptr ? firstOfType<CItem>(floor->getMap().getCell(pointArg(L, 1)), CCellObject::kItem)
                                   : nullptr);
    return 1;
}

int requestNextDungeon(lua_State* L) {
    if (CDungeon* floor = floorOf(L)) {
        // The next path is replaced only when exactly one argument is given; otherwise the stored
        // path is used as it is.
        if (lua_gettop(L) == 1) {
            Dungeon::setFloorText(floor->getFloorState().nextDungeonPath, wideArg(L, 1));
        }
        floor->requestNextDungeon();
    }
    return 0;
}

int requestPrevDungeon(lua_State* L) {
    if (CDungeon* floor = floorOf(L)) {
        floor->requestPrevDungeon();
    }
    return 0;
}

// Success returns true, but failure returns no values, so Lua sees nil rather than false. The
// point is in slots 1–2, a flag in slot 3, and slot 4 defaults to true.
int dig(lua_State* L) {
    CDungeon* floor = floorOf(L);
    if (floor != nullptr && floor->dig(pointArg(L, 1), flagArg(L, 3), flagArgOr(L, 4, true))) {
        return pushBool(L, true);
    }
    return 0;
}

int burst(lua_State* L) {
    CDungeon* floor = floorOf(L);
    if (floor != nullptr && floor->burst(pointArg(L, 1), flagArg(L, 3))) {
        return pushBool(L, true);
    }
    return 0;
}

int checkCellObjectInActorSight(lua_State* L) {
    const CDungeon* floor = floorOf(L);
    // The Lua order is actor first, then object; the floor call takes them the other way round.
    return pushBool(L, floor != nullptr && floor->checkCellObjectInActorSight(cellObjectArg(L, 2), actorArg(L, 1)));
}

int checkPointInActorSight(lua_State* L) {
    const CDungeon* floor = floorOf(L);
    // The point fills slots 1–2, so the actor comes third.
    return pushBool(L, floor != nullptr && floor->checkPointInActorSight(pointArg(L, 1), actorArg(L, 3)));
}

int setEnableDarkness(lua_State* L) {
    if (CDungeon* floor = floorOf(L)) {
        // Stored as 1 or 0 in the floor state, not as a bool.
        floor->getFloorState().enableDarkness = flagArg(L, 1) ? 1 : 0;
    }
    return 0;
}

int setFloorType(lua_State* L) {
    if (CDungeon* floor = floorOf(L)) {
        floor->getFloorState().floorType = intArg(L, 1);
    }
    return 0;
}

int getFloorType(lua_State* L) {
    const CDungeon* floor = floorOf(L);
    lua_pushinteger(L, floor != nullptr ? floor->getFloorState().floorType : 0);
    return 1;
}

int getItemList(lua_State* L) {
    lua_newtable(L);
    const CDungeon* floor = floorOf(L);
    if (floor == nullptr) {
        return 1;
    }
    // True lists every floor item; false or a missing flag keeps only the items for which
    // isListedOnFloor returns true.
    const bool all = flagArg(L, 1);
    int key = 1;
    for (const auto& item : floor->getItems()) {
        if (all || item->isListedOnFloor()) {
            pushObject(L, item.get());
            lua_rawseti(L, -2, key++);
        }
    }
    return 1;
}

int checkRobber(lua_State* L) {
    const CDungeon* floor = floorOf(L);
    return pushBool(L, floor != nullptr && floor->getFloorState().robber != 0);
}

// Dungeon.CellObject

// The array handle of getCellObjects, accepted only when it is the object places of a cell of
// the current map.
CCellObject* const* cellArrayArg(lua_State* L, int index) {
    // The handle is accepted only if it equals the first cell's slot address plus a whole number
    // of CMapCell strides and falls within the cell count. For example, with 64-byte cells, 192
    // bytes past the first slots maps to cells[3]. This relies on the slots sitting at the same
    // offset inside contiguous cells.
    CDungeon* floor = floorOf(L);
    const void* given = lua_touserdata(L, index);
    if (floor == nullptr || given == nullptr || floor->getMap().getCells().empty()) {
        return nullptr;
    }
    const auto& cells = floor->getMap().getCells();
    const auto first = reinterpret_cast<std::uintptr_t>(cells.front().objects.data());
    const auto address = reinterpret_cast<std::uintptr_t>(given);
    // The address < first test runs before the subtraction, so the unsigned difference cannot
    // wrap.
    if (address < first || (address - first) % sizeof(CMapCell) != 0 ||
        (address - first) / sizeof(CMapCell) >= cells.size()) {
        return nullptr;
    }
    // Returns the map's own pointer for that cell, not the pointer the script passed in.
    return cells[(address - first) / sizeof(CMapCell)].objects.data();
}

int getCellObject(lua_State* L) {
    CCellObject* const* places = cellArrayArg(L, 1);
    // The index is 0-based and must lie below kObjectSlots; a bad handle or an out-of-range index
    // gives nil. Slots at or beyond the cell's objectCount may be empty.
    const int32_t index = intArg(L, 2);
    pushObject(L, places != nullptr && index >= 0 && index < static_cast<int32_t>(CMapCell::kObjectSlots)
                      ? places[index]
                      : nullptr);
    return 1;
}

int getCellObjectType(lua_State* L) {
    const CCellObject* object = cellObjectArg(L, 1);
    if (object == nullptr) {
        return pushNil(L);
    }
    // The type name comes back as a UTF-16 string and is narrowed for Lua.
    const std::string name = Orvex::System::narrow(CCellObject::getCellObjectTypeName(object->getCellObjectType()));
    lua_pushlstring(L, name.data(), name.size());
    return 1;
}

// An object on no cell has no position: nothing is returned.
int getDrawPosition(lua_State* L) {
    // An unknown handle gives nil, unlike a known object with no position, which gives no values
    // at all.
    const CCellObject* object = cellObjectArg(L, 1);
    float x = 0.0f;
    float y = 0.0f;
    if (object == nullptr) {
        return pushNil(L);
    }
    if (!object->getDrawPosition(x, y)) {
        return 0;
    }
    lua_pushnumber(L, x);
    lua_pushnumber(L, y);
    return 2;
}

int setVisible(lua_State* L) {
    if (CCellObject* object = cellObjectArg(L, 1)) {
        object->setVisible(flagArg(L, 2));
    }
    return 0;
}

}  // namespace

// Returns false only when the controller has no Lua state. Several Lua names differ from the C++
// names: toCellObjectFromActor and toActorFromCellObject map to toCellObject and toActor,
// getFloorActorList aliases getActorList, and the Shop entries drop the shop prefix.
bool CDungeonCommand::registerFunctions(CScriptController& controller) {
    lua_State* L = controller.getLuaState();
    if (L == nullptr) {
        return false;
    }
    registerScriptTable(L, {"Dungeon",
                            {
                                {"getBackgroundColor", &getBackgroundColor},
                                {"setBackgroundColor", &setBackgroundColor},
                                {"toCellObjectFromActor", &toCellObject},
                                {"toActorFromCellObject", &toActor},
                                {"getShootableActor", &getShootableActor},
                                {"getShootableItem", &getShootableItem},
                                {"getActorList", &getActorList},
                                {"getFloorActorList", &getActorList},
                                {"removeActor", &removeActor},
                                {"deleteCellObject", &deleteCellObject},
                                {"isMaxActor", &isMaxActor},
                                {"addEnemyList", &addEnemyList},
                                {"getEnemyList", &getEnemyList},
                                {"createEnemy", &createActor<true>},
                                {"createNonPlayer", &createActor<false>},
                                {"createItem", &createItem},
                                {"putItem", &putItem},
                                {"throwItem", &throwItem},
                                {"getCellObjects", &getCellObjects},
                                {"putCellObject", &putCellObject},
                                {"getFloorNumber", &getFloorNumber},
                                {"getPlayer", &getPlayer},
                                {"isMovableCellType", &isMovableCellType},
                                {"isMovable", &isMovable},
                                {"checkActorInSight", &checkActorInSight},
                                {"checkAttackPossible", &checkAttackPossible},
                                {"trackAllFloor", &trackAllFloor},
                                {"track", &track},
                                {"breakingWall", &breakingWall},
                                {"getRandomRoom", &getRandomRoom},
                                {"getRandomRoomPoint", &getRandomRoomPoint},
                                {"getRoomFromActor", &getRoomFromActor},
                                {"getRoomActorList", &getRoomActorList},
                                {"checkRoomActorExist", &checkRoomActorExist},
                                {"getAroundActorList", &getAroundActorList},
                                {"getAroundItemList", &getAroundItemList},
                                {"addLogMessage", &addLogMessage},
                                {"arrivalActor", &arrivalActor},
                                {"enemyLevelUP", &enemyLevelUP},
                                {"setTrapIdentifiable", &setTrapIdentifiable},
                                {"setFloorIdentifiable", &setFloorIdentifiable},
                                {"toPlayerItem", &toPlayerItem},
                                {"findItemsByItemID", &findItemsByItemID},
                                {"checkActorInCell", &checkActorInCell},
                                {"checkItemInCell", &checkItemInCell},
                                {"requestNextDungeon", &requestNextDungeon},
                                {"requestPrevDungeon", &requestPrevDungeon},
                                {"dig", &dig},
                                {"burst", &burst},
                                {"checkCellObjectInActorSight", &checkCellObjectInActorSight},
                                {"checkPointInActorSight", &checkPointInActorSight},
                                {"setEnableDarkness", &setEnableDarkness},
                                {"setFloorType", &setFloorType},
                                {"getFloorType", &getFloorType},
                                {"getItemList", &getItemList},
                                {"checkRobber", &checkRobber},
                            },
                            {
                                {"CellObject",
                                 {
                                     {"getCellObject", &getCellObject},
                                     {"getCellObjectType", &getCellObjectType},
                                     {"getDrawPosition", &getDrawPosition},
                                     {"setVisible", &setVisible},
                                 },
                                 {}},
                                {"Event", {{"doEventScript", &doEventScript}}, {}},
                                {"Adventure", {{"doAdventureScript", &doAdventureScript}}, {}},
                                {"MonsterHouse", {{"createMonsterHouse", &createMonsterHouse}}, {}},
                                {"Shop",
                                 {
                                     {"createShop", &createShop},
                                     {"addItem", &shopAddItem},
                                     {"removeItem", &shopRemoveItem},
                                     {"getTotalSellPrice", &shopTotalSellPrice},
                                     {"getTotalBuyPrice", &shopTotalBuyPrice},
                                     {"getItemCellPoint", &shopItemCellPoint},
                                     {"sellItem", &sellItem},
                                     {"buyItem", &buyItem},
                                     {"resetShopItem", &resetShopItem},
                                 },
                                 {}},
                                {"Font", {{"drawText", &drawText}}, {}},
                                {"MiniMap",
                                 {
                                     {"showMiniMap", &showMiniMap},
                                     {"setMiniMapOffset", &setMiniMapOffset},
                                 },
                                 {}},
                                {"Turn",
                                 {
                                     {"setTurnCount", &setTurnCount},
                                     {"getTurnCount", &getTurnCount},
                                     {"setSuspend", &setSuspend},
                                 },
                                 {}},
                            }});
    // Registration itself reports no failure here, so true means only that a Lua state existed.
    return true;
}

}  // namespace Fenwarrow::ScriptCommand
