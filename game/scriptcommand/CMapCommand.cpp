/*
 * Exposes the current dungeon floor's map, chip layers, rooms, renderer and minimap renderer to
 * Lua as the "Map" table with Cell, Chip, Room and Renderer subtables. Each Lua function finds the
 * CMapCommand attached to the lua_State, reaches the floor through it, then the map, layer, room
 * or renderer it needs. When any of these is missing, a setter does nothing and a getter pushes
 * zeros, false, nil or no value. Rooms and actors cross into Lua as light userdata that Lua does
 * not own, so a room handle coming back is checked against the current map before use.
 * registerFunctions must succeed on a controller with a live Lua state before scripts can call any
 * of these.
 */
#include "game/scriptcommand/CMapCommand.h"
#include "game/scriptcommand/KnownObjects.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/system/OxStringConvert.h"
#include "game/dungeon/CDungeon.h"
#include "game/dungeon/MapDataUnpack.h"
#include "game/services/ScriptArguments.h"
#include "game/services/ScriptCommandTable.h"
#include "game/services/CScriptController.h"

// Every function below may leave by longjmp (a Lua error when no module is attached) only
// before it makes a native object with a destructor.

namespace Fenwarrow::ScriptCommand {

namespace {

using Dungeon::CChipLayer;
using Dungeon::CMap;
using Dungeon::CMapRenderer;
using Dungeon::CRoom;
using Dungeon::MapPoint;
using ScriptArguments::flagArg;
using ScriptArguments::floatArg;
using ScriptArguments::intArg;
using ScriptArguments::textArg;
using ScriptArguments::trueOrOneArg;

// Every function reaches the floor through here. When fromState finds nothing, luaL_error raises a
// Lua error and does not return, so the reference below is never formed from null.
CMapCommand& module(lua_State* L) {
    CMapCommand* found = CMapCommand::fromState(L);
    if (found == nullptr) {
        luaL_error(L, "Map: no module object is attached to this state");
    }
    return *found;
}

// May be null; callers take a null floor to mean there is nothing to act on.
Dungeon::CDungeon* floorOf(lua_State* L) { return module(L).getFloor(); }

// Null whenever the floor is null; every map function below checks for that first.
CMap* mapOf(lua_State* L) {
    Dungeon::CDungeon* floor = floorOf(L);
    return floor != nullptr ? &floor->getMap() : nullptr;
}

// Reads two consecutive integer arguments as x then y; for example, index 1 takes arguments 1 and
// 2.
MapPoint pointArg(lua_State* L, int index) { return {intArg(L, index), intArg(L, index + 1)}; }

// A room handle from the script, accepted only when it names a room of the current map; a
// handle kept across Map.clearRoom or Map.create names nothing.
CRoom* roomArg(lua_State* L, int index) {
    CMap* map = mapOf(L);
    auto* room = static_cast<CRoom*>(lua_touserdata(L, index));
    // The handle is used only when indexOfRoom finds it in the map's rooms, meaning a non-negative
    // index.
    return map != nullptr && room != nullptr && map->indexOfRoom(room) >= 0 ? room : nullptr;
}

// The layer with the index at `index`; null when there is none.
CChipLayer* layerArg(lua_State* L, int index) {
    CMap* map = mapOf(L);
    const int32_t layer = intArg(L, index);
    // A negative index or a missing map gives null. A non-negative index goes through at(), which
    // checks it against the layer count.
    return map != nullptr && layer >= 0 ? map->getChipLayers().at(static_cast<std::size_t>(layer)).get() : nullptr;
}

// Returns how many values it pushed, so a Lua C function can return the result directly as its
// result count; {w, h} pushes two values and returns 2.
int pushIntegers(lua_State* L, std::initializer_list<int32_t> values) {
    for (int32_t value : values) {
        lua_pushinteger(L, value);
    }
    return static_cast<int>(values.size());
}

// Both components are pushed as Lua numbers, x first, so scripts get two float results.
int pushOffset(lua_State* L, CMapRenderer::Offset offset) {
    lua_pushnumber(L, offset.x);
    lua_pushnumber(L, offset.y);
    return 2;
}

CMapRenderer* rendererOf(lua_State* L) {
    Dungeon::CDungeon* floor = floorOf(L);
    return floor != nullptr ? &floor->getMapRenderer() : nullptr;
}

// Map

int create(lua_State* L) {
    if (CMap* map = mapOf(L)) {
        const int32_t cellSize = intArg(L, 1);
        // A non-positive cell size is passed as 0 so a negative script value never converts to a
        // huge unsigned size; -3 becomes 0u. Arguments 2 and 3 go through unchanged.
        map->create(cellSize > 0 ? static_cast<uint32_t>(cellSize) : 0u, intArg(L, 2), intArg(L, 3));
    }
    return 0;
}

int getMapSize(lua_State* L) {
    const CMap* map = mapOf(L);
    // Always returns two results, which are 0, 0 when there is no map.
    return pushIntegers(L, {map != nullptr ? map->getWidth() : 0, map != nullptr ? map->getHeight() : 0});
}

int setStartPosition(lua_State* L) {
    if (CMap* map = mapOf(L)) {
        map->setStartPosition(pointArg(L, 1));
    }
    return 0;
}

int clearRoom(lua_State* L) {
    if (CMap* map = mapOf(L)) {
        // After this, room handles a script kept from earlier fail roomArg's lookup and are
        // ignored.
        map->clearRoom();
    }
    return 0;
}

int getRoomCount(lua_State* L) {
    const CMap* map = mapOf(L);
    return pushIntegers(L, {map != nullptr ? map->getRoomCount() : 0});
}

int getRoom(lua_State* L) {
    const CMap* map = mapOf(L);
    // The index is read only when a map exists; the map's getRoom decides what an out-of-range
    // index gives, and that pointer is pushed as is.
    lua_pushlightuserdata(L, map != nullptr ? map->getRoom(intArg(L, 1)) : nullptr);
    return 1;
}

int addRoom(lua_State* L) {
    CMap* map = mapOf(L);
    lua_pushlightuserdata(
        L, map != nullptr ? map->addRoom(CRoom(intArg(L, 1), intArg(L, 2), intArg(L, 3), intArg(L, 4))) : nullptr);
    return 1;
}

int addRoomGate(lua_State* L) {
    if (CRoom* room = roomArg(L, 1)) {
        // Appends the point from arguments 2 and 3 with no duplicate or range check.
        room->gates.push_back(pointArg(L, 2));
    }
    return 0;
}

int getRoomGateCount(lua_State* L) {
    const CRoom* room = roomArg(L, 1);
    // Without a valid room handle, the count is 0.
    return pushIntegers(L, {room != nullptr ? static_cast<int32_t>(room->gates.size()) : 0});
}

int getRoomGate(lua_State* L) {
    const CRoom* room = roomArg(L, 1);
    const MapPoint* gate = room != nullptr ? room->getRoomGate(intArg(L, 2)) : nullptr;
    // Returns two integers, or no results at all when the room or the gate is missing, so Lua sees
    // nil.
    return gate != nullptr ? pushIntegers(L, {gate->x, gate->y}) : 0;
}

int setRoom(lua_State* L) {
    if (CRoom* room = roomArg(L, 1)) {
        // mapOf cannot be null here, because roomArg only returns a room when a map exists.
        mapOf(L)->setRoomCells(room);
    }
    return 0;
}

// Map.Cell

const Dungeon::CMapCell* cellArg(lua_State* L) {
    const CMap* map = mapOf(L);
    // Reads the point from arguments 1 and 2; the map's getCell decides what lies outside the
    // grid.
    return map != nullptr ? map->getCell(pointArg(L, 1)) : nullptr;
}

int getCellType(lua_State* L) {
    const Dungeon::CMapCell* cell = cellArg(L);
    return pushIntegers(L, {cell != nullptr ? cell->cellType : 0});
}

int setCellType(lua_State* L) {
    CMap* map = mapOf(L);
    // The point comes from arguments 1 and 2 and the new type from argument 3; nothing changes
    // when no cell is found.
    if (Dungeon::CMapCell* cell = map != nullptr ? map->getCell(pointArg(L, 1)) : nullptr) {
        cell->cellType = intArg(L, 3);
    }
    return 0;
}

int setCellTypeArrayFromBase64(lua_State* L) {
    if (CMap* map = mapOf(L)) {
        Dungeon::unpackCellTypesFromBase64(*map, textArg(L, 1));
    }
    return 0;
}

int isRoom(lua_State* L) {
    const Dungeon::CMapCell* cell = cellArg(L);
    // False both for a missing cell and for a cell outside any room.
    lua_pushboolean(L, cell != nullptr && cell->room != nullptr);
    return 1;
}

int getCellRoom(lua_State* L) {
    const Dungeon::CMapCell* cell = cellArg(L);
    if (cell != nullptr && cell->room != nullptr) {
        // Pushes nil rather than a null light userdata, unlike Map.getRoom, so scripts can test
        // the result directly.
        lua_pushlightuserdata(L, cell->room);
    } else {
        lua_pushnil(L);
    }
    return 1;
}

// Map.Chip

int addLayer(lua_State* L) {
    CMap* map = mapOf(L);
    if (map == nullptr) {
        return 0;
    }
    auto layer = std::make_shared<CChipLayer>();
    // Sizes the layer to one default entry per map cell, so setChipData can address it with the
    // same x and y as the cells.
    layer->getEntries().assign(map->getCells().size(), Dungeon::ChipEntry{});
    map->getChipLayers().push_back(std::move(layer));
    // Returns the new layer's index; with two layers already present, this gives 2.
    return pushIntegers(L, {static_cast<int32_t>(map->getChipLayers().size() - 1)});
}

int setLayerName(lua_State* L) {
    CChipLayer* layer = layerArg(L, 1);
    std::u16string name;
    // The name is set only when the text converts to a wide string; on failure the layer keeps its
    // old name.
    if (layer != nullptr && Orvex::System::toWideString(textArg(L, 2), name)) {
        layer->setLayerName(name);
    }
    return 0;
}

int getLayerVisible(lua_State* L) {
    const CChipLayer* layer = layerArg(L, 1);
    if (layer == nullptr) {
        // No result rather than false, so a script sees nil for a missing layer.
        return 0;
    }
    lua_pushboolean(L, layer->isVisible());
    return 1;
}

int setLayerVisible(lua_State* L) {
    if (CChipLayer* layer = layerArg(L, 1)) {
        // Argument 2 goes through flagArg.
        layer->setVisible(flagArg(L, 2));
    }
    return 0;
}

int setMapChipTexturePath(lua_State* L) {
    CChipLayer* layer = layerArg(L, 1);
    if (layer == nullptr) {
        return 0;
    }
    auto& infos = layer->getChipSet().getChipInfos();
    if (infos.empty()) {
        // Makes sure chip info 0 exists before it is written, so the first call on a fresh layer
        // creates it.
        infos.push_back(std::make_shared<Dungeon::CChipInfo>());
    }
    std::u16string path;
    // Path and auto-tile flag are set together and only when conversion succeeds; a newly created
    // info then stays empty.
    if (Orvex::System::toWideString(textArg(L, 2), path)) {
        infos.at(0)->setTexturePath(path);
        infos.at(0)->setAutoTile(trueOrOneArg(L, 3));
    }
    return 0;
}

int reloadMapChipTexture(lua_State* L) {
    CChipLayer* layer = layerArg(L, 1);
    // module is fetched even when there is no layer; it only raises an error when no module is
    // attached.
    const CMapCommand::Services& services = module(L).getServices();
    const auto info = layer != nullptr ? layer->getChipSet().getChipInfos().at(0) : nullptr;
    // Loading needs an archive reader; the texture manager is passed as it stands.
    if (info != nullptr && services.archiveReader != nullptr) {
        info->loadTexture(*services.archiveReader, services.textureManager);
    }
    return 0;
}

int setChipData(lua_State* L) {
    const CMap* map = mapOf(L);
    CChipLayer* layer = layerArg(L, 1);
    if (map == nullptr || layer == nullptr) {
        return 0;
    }
    // Row-major cell index y * width + x, widened to 64 bits so the product cannot overflow; with
    // width 40, x 5 and y 2 the index is 85.
    const int64_t index = int64_t{intArg(L, 3)} * map->getWidth() + intArg(L, 2);
    // Checked against both the cell count and the layer's own entries, since the map can be
    // re-created with a different size after the layer was added.
    if (index < 0 || index >= static_cast<int64_t>(map->getCells().size()) ||
        index >= static_cast<int64_t>(layer->getEntries().size())) {
        return 0;
    }
    Dungeon::ChipEntry& entry = layer->getEntries()[static_cast<std::size_t>(index)];
    // Enabled is stored as 1 or 0. Arguments 5 to 7 give the chip info index and the chip's x and
    // y.
    entry.enabled = trueOrOneArg(L, 4) ? 1 : 0;
    entry.chipInfoIndex = intArg(L, 5);
    entry.chipX = intArg(L, 6);
    entry.chipY = intArg(L, 7);
    return 0;
}

int setChipDataArrayFromBase64(lua_State* L) {
    CMap* map = mapOf(L);
    if (CChipLayer* layer = layerArg(L, 1)) {
        // map is non-null here, because layerArg only returns a layer when a map exists.
        Dungeon::unpackChipDataFromBase64(*map, *layer, textArg(L, 2));
    }
    return 0;
}

// Map.Room

int getRoomType(lua_State* L) {
    const CRoom* room = roomArg(L, 1);
    return pushIntegers(L, {room != nullptr ? room->roomType : 0});
}

int setRoomType(lua_State* L) {
    if (CRoom* room = roomArg(L, 1)) {
        room->roomType = intArg(L, 2);
    }
    return 0;
}

int getRoomRect(lua_State* L) {
    const CRoom* room = roomArg(L, 1);
    if (room == nullptr) {
        // A missing room reads as a rectangle of four zeros.
        return pushIntegers(L, {0, 0, 0, 0});
    }
    return pushIntegers(L, {room->left, room->top, room->right, room->bottom});
}

int setRoomDataArrayFromBase64(lua_State* L) {
    if (CMap* map = mapOf(L)) {
        Dungeon::unpackRoomDataFromBase64(*map, textArg(L, 1));
    }
    return 0;
}

// Map.Renderer

int getDrawOffset(lua_State* L) {
    const CMapRenderer* renderer = rendererOf(L);
    // Without a renderer, the script gets a default-constructed offset.
    return pushOffset(L, renderer != nullptr ? renderer->getDrawOffset() : CMapRenderer::Offset{});
}

int setDrawOffset(lua_State* L) {
    if (CMapRenderer* renderer = rendererOf(L)) {
        renderer->setDrawOffset({floatArg(L, 1), floatArg(L, 2)});
    }
    return 0;
}

int getScreenDrawOffset(lua_State* L) {
    const CMapRenderer* renderer = rendererOf(L);
    return pushOffset(L, renderer != nullptr ? renderer->getScreenDrawOffset() : CMapRenderer::Offset{});
}

int setScreenDrawOffset(lua_State* L) {
    if (CMapRenderer* renderer = rendererOf(L)) {
        renderer->setScreenDrawOffset({floatArg(L, 1), floatArg(L, 2)});
    }
    return 0;
}

int resetScreenDrawOffset(lua_State* L) {
    if (CMapRenderer* renderer = rendererOf(L)) {
        // Resets by setting a default-constructed offset.
        renderer->setScreenDrawOffset({});
    }
    return 0;
}

int setShake(lua_State* L) {
    if (CMapRenderer* renderer = rendererOf(L)) {
        // Random shaking is on only when exactly four arguments are given and the fourth is a true
        // flag; any other argument count turns it off.
        const bool random = lua_gettop(L) == 4 && flagArg(L, 4);
        renderer->setShake(intArg(L, 1), floatArg(L, 2), floatArg(L, 3), random);
    }
    return 0;
}

int getFocusActor(lua_State* L) {
    const CMapRenderer* renderer = rendererOf(L);
    lua_pushlightuserdata(L, renderer != nullptr ? renderer->getFocusActor() : nullptr);
    return 1;
}

// The camera follows an actor the game knows, or nothing (nil): any other pointer from a script
// is ignored. The renderer itself goes back to the player while the focus is no participant.
int setFocusActor(lua_State* L) {
    Dungeon::CDungeon* floor = floorOf(L);
    CMapRenderer* renderer = rendererOf(L);
    if (floor == nullptr || renderer == nullptr) {
        return 0;
    }
    // KnownObjects turns argument 1 into an actor only when it is one the game knows; any other
    // pointer gives null.
    Actor::CActor* actor = KnownObjects(L, floor->getPlayer().get(), floor).actor(1);
    // lua_touserdata gives null for nil and for any non-userdata value, so those clear the focus,
    // while an unknown pointer leaves the focus unchanged.
    if (actor != nullptr || lua_touserdata(L, 1) == nullptr) {
        renderer->setFocusActor(actor);
    }
    return 0;
}

int getForceDrawAll(lua_State* L) {
    const CMapRenderer* renderer = rendererOf(L);
    // False without a renderer.
    lua_pushboolean(L, renderer != nullptr && renderer->getForceDrawAll());
    return 1;
}

// The renderer's switches, each from one flag argument.
template <void (CMapRenderer::*Set)(bool)>
int setRendererFlag(lua_State* L) {
    if (CMapRenderer* renderer = rendererOf(L)) {
        (renderer->*Set)(flagArg(L, 1));
    }
    return 0;
}

int setForceHideAllCellObjectOnMiniMap(lua_State* L) {
    if (Dungeon::CDungeon* floor = floorOf(L)) {
        // Acts on the minimap renderer instead of the map renderer.
        floor->getMiniMapRenderer().setForceHideAllCellObject(flagArg(L, 1));
    }
    return 0;
}

}  // namespace

bool CMapCommand::registerFunctions(CScriptController& controller) {
    lua_State* L = controller.getLuaState();
    // Nothing is registered without a Lua state, and the caller gets false.
    if (L == nullptr) {
        return false;
    }
    // Map.getRoom finds a room by index, while Map.Cell.getRoom maps to getCellRoom and finds the
    // room that covers a cell.
    registerScriptTable(L, {"Map",
                            {
                                {"create", &create},
                                {"getMapSize", &getMapSize},
                                {"setStartPosition", &setStartPosition},
                                {"clearRoom", &clearRoom},
                                {"getRoomCount", &getRoomCount},
                                {"getRoom", &getRoom},
                                {"addRoom", &addRoom},
                                {"addRoomGate", &addRoomGate},
                                {"getRoomGateCount", &getRoomGateCount},
                                {"getRoomGate", &getRoomGate},
                                {"setRoom", &setRoom},
                            },
                            {
                                {"Cell",
                                 {
                                     {"getCellType", &getCellType},
                                     {"setCellType", &setCellType},
                                     {"setCellTypeArrayFromBase64", &setCellTypeArrayFromBase64},
                                     {"isRoom", &isRoom},
                                     {"getRoom", &getCellRoom},
                                 },
                                 {}},
                                {"Chip",
                                 {
                                     {"addLayer", &addLayer},
                                     {"setLayerName", &setLayerName},
                                     {"getLayerVisible", &getLayerVisible},
                                     {"setLayerVisible", &setLayerVisible},
                                     {"setMapChipTexturePath", &setMapChipTexturePath},
                                     {"reloadMapChipTexture", &reloadMapChipTexture},
                                     {"setChipData", &setChipData},
                                     {"setChipDataArrayFromBase64", &setChipDataArrayFromBase64},
                                 },
                                 {}},
                                {"Room",
                                 {
                                     {"getRoomType", &getRoomType},
                                     {"setRoomType", &setRoomType},
                                     {"getRoomRect", &getRoomRect},
                                     {"setRoomDataArrayFromBase64", &setRoomDataArrayFromBase64},
                                 },
                                 {}},
                                {"Renderer",
                                 {
                                     {"getDrawOffset", &getDrawOffset},
                                     {"setDrawOffset", &setDrawOffset},
                                     {"getScreenDrawOffset", &getScreenDrawOffset},
                                     {"setScreenDrawOffset", &setScreenDrawOffset},
                                     {"resetScreenDrawOffset", &resetScreenDrawOffset},
                                     {"setShake", &setShake},
                                     {"getFocusActor", &getFocusActor},
                                     {"setFocusActor", &setFocusActor},
                                     {"getForceDrawAll", &getForceDrawAll},
                                     {"setForceDrawAll", &setRendererFlag<&CMapRenderer::setForceDrawAll>},
                                     {"setDarkness", &setRendererFlag<&CMapRenderer::setDarkness>},
                                     {"setTemporaryBlind", &setRendererFlag<&CMapRenderer::setTemporaryBlind>},
                                     {"setForceHideAllCellObjectOnMiniMap", &setForceHideAllCellObjectOnMiniMap},
                                 },
                                 {}},
                            }});
    // The Map table is built and true is returned.
    return true;
}

}  // namespace Fenwarrow::ScriptCommand
