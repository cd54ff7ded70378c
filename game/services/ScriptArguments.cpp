/*
 * Helpers for command functions called from Lua. They read arguments with clamping and fallbacks,
 * and push values while returning the count pushed, as a C function's return value expects. A
 * registry table holds the addresses of host objects lent to the state. A serializer is reachable
 * from currentSerializer() only between beginSerializerCall and endSerializerCall.
 */
#include "game/services/ScriptArguments.h"

#include <cmath>

#include "engine/system/OxStringConvert.h"

namespace Fenwarrow::ScriptArguments {

namespace {

// The registry key of the table of lent objects: the address of this constant.
const char kLentObjectsKey = 0;
// The registry key of the serializer of the serialize call in progress.
const char kCurrentSerializerKey = 0;

void setCurrentSerializer(lua_State* L, Orvex::Serialization::OxSerializer* serializer) {
    if (L == nullptr || !lua_checkstack(L, 2)) {
        return;
    }
    // Each registry key is the address of its own constant, so the two keys never collide.
    lua_pushlightuserdata(L, const_cast<char*>(&kCurrentSerializerKey));
    if (serializer != nullptr) {
        lua_pushlightuserdata(L, serializer);
    } else {
        // Nil removes the registry entry altogether.
        lua_pushnil(L);
    }
    lua_rawset(L, LUA_REGISTRYINDEX);
}

// Pushes the table of lent objects, made when `create` is set; false (nothing pushed) when
// there is none.
bool pushLentTable(lua_State* L, bool create) {
    // At most three values are pushed at once: the key, the new table, and its copy.
    if (!lua_checkstack(L, 3)) {
        return false;
    }
    lua_pushlightuserdata(L, const_cast<char*>(&kLentObjectsKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        return true;
    }
    lua_pop(L, 1);
    // Withdrawing an object passes create as false, so it never makes a table just to remove from
    // it.
    if (!create) {
        return false;
    }
    lua_newtable(L);
    lua_pushlightuserdata(L, const_cast<char*>(&kLentObjectsKey));
    // The copy is consumed by rawset, which leaves the table itself pushed for the caller.
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    return true;
}

void setLent(lua_State* L, const void* object, bool lent) {
    if (L == nullptr || object == nullptr || !pushLentTable(L, lent)) {
        return;
    }
    lua_pushlightuserdata(L, const_cast<void*>(object));
    if (lent) {
        lua_pushboolean(L, 1);
    } else {
        // Nil deletes the entry, so the table only ever holds objects that are currently lent.
        lua_pushnil(L);
    }
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

}  // namespace

// Non-numbers give 0 through lua_tonumber. NaN gives 0, and values are clamped to the int32 range
// and then truncated toward zero: 2.9 gives 2, -2.9 gives -2, and 3e9 gives INT32_MAX.
int32_t intArg(lua_State* L, int index) {
    const lua_Number value = lua_tonumber(L, index);
    if (std::isnan(value)) {
        return 0;
    }
    if (value <= static_cast<lua_Number>(INT32_MIN)) {
        return INT32_MIN;
    }
    if (value >= static_cast<lua_Number>(INT32_MAX)) {
        return INT32_MAX;
    }
    return static_cast<int32_t>(value);
}

float floatArg(lua_State* L, int index) { return static_cast<float>(lua_tonumber(L, index)); }

bool flagArg(lua_State* L, int index) { return lua_toboolean(L, index) != 0; }

// Among numbers only exactly 1 is true, so 0 and 2 are both false; any other type uses Lua truth.
bool trueOrOneArg(lua_State* L, int index) {
    if (lua_type(L, index) == LUA_TNUMBER) {
        return lua_tonumber(L, index) == 1.0;
    }
    return lua_toboolean(L, index) != 0;
}

std::string textArg(lua_State* L, int index) {
    size_t length = 0;
    // The explicit length keeps embedded zero bytes; a value that is not a string or number gives
    // an empty string.
    const char* text = lua_tolstring(L, index, &length);
    return text != nullptr ? std::string(text, length) : std::string();
}

std::u16string wideArg(lua_State* L, int index) {
    std::u16string wide;
    // Text that fails to convert comes back empty rather than partly converted.
    if (!Orvex::System::toWideString(textArg(L, index), wide)) {
        wide.clear();
    }
    return wide;
}

void pushText(lua_State* L, std::u16string_view text) {
    const std::string narrow = Orvex::System::narrow(text);
    lua_pushlstring(L, narrow.data(), narrow.size());
}

int pushNil(lua_State* L) {
    lua_pushnil(L);
    return 1;
}

int pushInteger(lua_State* L, lua_Integer value) {
    lua_pushinteger(L, value);
    return 1;
}

int pushFlag(lua_State* L, bool value) {
    lua_pushboolean(L, value ? 1 : 0);
    return 1;
}

void lendObject(lua_State* L, const void* object) { setLent(L, object, true); }

void withdrawObject(lua_State* L, const void* object) { setLent(L, object, false); }

bool isLentObject(lua_State* L, const void* object) {
    if (L == nullptr || object == nullptr || !pushLentTable(L, false)) {
        return false;
    }
    lua_pushlightuserdata(L, const_cast<void*>(object));
    lua_rawget(L, -2);
    const bool lent = lua_toboolean(L, -1) != 0;
    // Pops the looked-up value and the table itself.
    lua_pop(L, 2);
    return lent;
}

void beginSerializerCall(lua_State* L, Orvex::Serialization::OxSerializer* serializer) {
    // The serializer is lent before it is made current, and endSerializerCall undoes these steps
    // in reverse order.
    lendObject(L, serializer);
    setCurrentSerializer(L, serializer);
}

void endSerializerCall(lua_State* L, Orvex::Serialization::OxSerializer* serializer) {
    setCurrentSerializer(L, nullptr);
    withdrawObject(L, serializer);
}

Orvex::Serialization::OxSerializer* currentSerializer(lua_State* L) {
    if (L == nullptr || !lua_checkstack(L, 2)) {
        return nullptr;
    }
    lua_pushlightuserdata(L, const_cast<char*>(&kCurrentSerializerKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    // A nil entry (no call in progress) gives a null pointer here.
    void* current = lua_touserdata(L, -1);
    lua_pop(L, 1);
    // Only the serializer of the call in progress, and only while it is lent to this state.
    if (current == nullptr || !isLentObject(L, current)) {
        return nullptr;
    }
    return static_cast<Orvex::Serialization::OxSerializer*>(current);
}

}  // namespace Fenwarrow::ScriptArguments
