/*
 * Binds the "MossbellLib" Lua table and its "ChipData" and "AnimationData" sub-tables to animation
 * objects. Most functions take their object through objectArg, which accepts an object held in the
 * module's objects_ list or a sprite that KnownObjects::sprite accepts; for anything else they
 * return no Lua values. Objects from newObject are held by shared_ptr in objects_, and the script
 * gets their bare address, recorded as lent to the state; deleteObject removes the object from the
 * list and then withdraws that loan. Texture files are read through the single reader_, which
 * addTexture opens and closes around each load.
 */
#include "game/scriptcommand/CMossbellLibCommand.h"
#include "game/scriptcommand/KnownObjects.h"

#include <cstdint>
#include <string>

#include "engine/system/OxStringConvert.h"
#include "engine/system/OxSystemFacade.h"
#include "game/services/CScriptController.h"
#include "game/services/ScriptArguments.h"
#include "game/services/ScriptCommandTable.h"
#include "graphics/include/IOrvexTextureManager.h"
#include "graphics/include/OxRefPtr.h"

// Every function below may leave by longjmp (a Lua error when no module is attached) only
// before it makes a native object with a destructor.

namespace Fenwarrow::ScriptCommand {

namespace {

using Object = CMossbellLibCommand::Object;
using Orvex::MossbellLib::OxAnimationData;
using Orvex::MossbellLib::OxChipData;
using ScriptArguments::flagArg;
using ScriptArguments::floatArg;
using ScriptArguments::intArg;
using ScriptArguments::wideArg;

// More chips than any texture of the game holds; a larger cut is a script slip that would
// otherwise allocate without bound.
constexpr uint64_t kMostChipsPerTexture = uint64_t{1} << 16;
// One degree in radians, as the single-precision number the frames store.
constexpr float kRadiansPerDegree = 0.01745329238474369f;

// Finds the module through fromState. luaL_error does not return, so the dereference below only
// happens with a non-null pointer.
CMossbellLibCommand& module(lua_State* L) {
    CMossbellLibCommand* found = CMossbellLibCommand::fromState(L);
    if (found == nullptr) {
        luaL_error(L, "MossbellLib: no module object is attached to this state");
    }
    return *found;
}

// The animation object at `index`: one this module keeps, or the sprite of an actor or item as
// the modules' one rule takes it (lent to the state, its owner alive); null for anything else.
Object* objectArg(lua_State* L, int index) {
    // The module's own objects are checked first. KnownObjects::sprite reads only the state, so a
    // null player and floor are enough here.
    if (Object* own = module(L).findObject(lua_touserdata(L, index))) {
        return own;
    }
    return KnownObjects(L, nullptr, nullptr).sprite(index);
}

// Returns 1, the number of Lua results, so callers can return its value directly.
int pushCount(lua_State* L, std::size_t count) {
    lua_pushnumber(L, static_cast<lua_Number>(count));
    return 1;
}

int pushFlag(lua_State* L, bool flag) {
    lua_pushboolean(L, flag ? 1 : 0);
    return 1;
}

// The setters' index rule: a negative index reaches every element of the list, another index
// the one element (nothing past the end).
template <typename List, typename Fn>
void applyAt(const List& list, int32_t index, Fn&& fn) {
    // A negative index walks the whole list and skips null entries. With -1 on a three-element
    // list, all three elements get fn.
    if (index < 0) {
        for (const auto& element : list) {
            if (element) {
                fn(*element);
            }
        }
        return;
    }
    // A non-negative index touches only that element, and only when it is non-null. With index 2,
    // only the third element is changed.
    if (const auto element = list.at(static_cast<std::size_t>(index))) {
        fn(*element);
    }
}

// This is the shared body of the AnimationData setters. Argument 1 is the object and argument 2 is
// the frame index for applyAt. Each setter reads its own values from argument 3 onward before it
// calls this, so fn only assigns. It always returns zero Lua results.
template <typename Fn>
int withFrames(lua_State* L, Fn&& fn) {
    if (Object* object = objectArg(L, 1)) {
        applyAt(object->getAnimationDataList(), intArg(L, 2), fn);
    }
    return 0;
}

// The object stays owned by objects_. The script gets only its raw address, which lendObject
// records as lent to this state.
int luaNewObject(lua_State* L) {
    Object* object = module(L).newObject();
    ScriptArguments::lendObject(L, object);
    lua_pushlightuserdata(L, object);
    return 1;
}

// For an address the module does not hold, findObject gives null and deleteObject returns false. A
// foreign or already deleted address therefore leaves the lent record alone.
int luaDeleteObject(lua_State* L) {
    CMossbellLibCommand& self = module(L);
    const void* given = lua_touserdata(L, 1);
    // The loan is withdrawn only after the object has actually left objects_.
    if (self.deleteObject(self.findObject(given))) {
        ScriptArguments::withdrawObject(L, given);
    }
    return 0;
}

int update(lua_State* L) {
    if (Object* object = objectArg(L, 1)) {
        object->update(floatArg(L, 2));
    }
    return 0;
}

int draw(lua_State* L) {
    if (Object* object = objectArg(L, 1)) {
        // Each coordinate is rounded to a whole pixel by adding 0.5 and truncating toward zero.
        // For example, 10.4 draws at 10 and 10.6 at 11, while -1.7 becomes -1.2 and truncates to
        // -1.
        const auto x = static_cast<float>(static_cast<int32_t>(floatArg(L, 2) + 0.5f));
        const auto y = static_cast<float>(static_cast<int32_t>(floatArg(L, 3) + 0.5f));
        object->draw(module(L).getRenderer(), x, y);
    }
    return 0;
}

// Covers each Object method that takes no arguments. registerFunctions instantiates it for stop,
// play, pause and clear.
template <void (Object::*Operation)()>
int playback(lua_State* L) {
    if (Object* object = objectArg(L, 1)) {
        (object->*Operation)();
    }
    return 0;
}

int isStop(lua_State* L) {
    const Object* object = objectArg(L, 1);
    // An unknown object gets no result at all, so the script sees nil rather than false.
    return object != nullptr ? pushFlag(L, object->isStop()) : 0;
}

int setFPS(lua_State* L) {
    if (Object* object = objectArg(L, 1)) {
        // The rate is read as an integer argument and widened to float, so a fractional rate from
        // the script does not reach the object.
        object->setFPS(static_cast<float>(intArg(L, 2)));
    }
    return 0;
}

int getCurrentTime(lua_State* L) {
    const Object* object = objectArg(L, 1);
    if (object == nullptr) {
        return 0;
    }
    lua_pushnumber(L, object->getCurrentTime());
    return 1;
}

int setLoopPlay(lua_State* L) {
    if (Object* object = objectArg(L, 1)) {
        object->setLoopPlay(flagArg(L, 2));
    }
    return 0;
}

int luaAddTexture(lua_State* L) {
    Object* object = objectArg(L, 1);
    if (object == nullptr) {
        return 0;
    }
    // The module returns -1 when the file does not open or the texture cannot be made. That case
    // becomes no result; otherwise the texture's index is pushed.
    const int32_t index = module(L).addTexture(*object, wideArg(L, 2));
    return index >= 0 ? pushCount(L, static_cast<std::size_t>(index)) : 0;
}

int getTextureCount(lua_State* L) {
    const Object* object = objectArg(L, 1);
    return object != nullptr ? pushCount(L, object->getTextureCount()) : 0;
}

// A zero or negative size or chip size is refused before the object is touched.
int create(lua_State* L) {
    Object* object = objectArg(L, 1);
    const int32_t size = intArg(L, 2);
    const int32_t chipSize = intArg(L, 3);
    if (object == nullptr || size <= 0 || chipSize <= 0) {
        return 0;
    }
    // perSide is the number of chips along one edge, and its square is the number of chips the cut
    // makes. Size 1024 with chipSize 4 gives 256 per side and 65536 chips, which equals the limit
    // and is accepted. ChipSize 2 gives 512 per side and 262144 chips, which is refused. perSide
    // stays below 2^31, so its square fits in 64 bits.
    const uint64_t perSide = static_cast<uint64_t>(size) / static_cast<uint64_t>(chipSize);
    if (perSide * perSide > kMostChipsPerTexture) {
        return 0;
    }
    object->create(static_cast<uint32_t>(size), static_cast<uint32_t>(chipSize), floatArg(L, 4));
    return 0;
}

int clearAnimationDataList(lua_State* L) {
    if (Object* object = objectArg(L, 1)) {
        // Only the frame list is emptied; the chips, textures and play ranges stay.
        object->getAnimationDataList().clear();
    }
    return 0;
}

// A list index from the script; false for a negative one.
bool indexArg(lua_State* L, int index, uint32_t& out) {
    // out receives the wrapped unsigned value even for a negative argument (-1 becomes
    // 4294967295). Callers must test the return value before they use out.
    const int32_t value = intArg(L, index);
    out = static_cast<uint32_t>(value);
    return value >= 0;
}

int setPlayRangeFromAnimationData(lua_State* L) {
    Object* object = objectArg(L, 1);
    uint32_t first = 0;
    uint32_t last = 0;
    // Evaluation short-circuits: a null object or a negative first index stops before argument 3
    // is read.
    if (object != nullptr && indexArg(L, 2, first) && indexArg(L, 3, last)) {
        object->setPlayRangeFromAnimationData(first, last);
    }
    return 0;
}

int getPlayRangeDataCount(lua_State* L) {
    Object* object = objectArg(L, 1);
    return object != nullptr ? pushCount(L, object->getPlayRangeList().size()) : 0;
}

int addPlayRangeData(lua_State* L) {
    Object* object = objectArg(L, 1);
    uint32_t first = 0;
    uint32_t last = 0;
    if (object == nullptr || !indexArg(L, 2, first) || !indexArg(L, 3, last)) {
        return 0;
    }
    auto& ranges = object->getPlayRangeList();
    ranges.push_back(std::make_shared<Object::OxPlayRangeData>(first, last));
    // The new range's position in the list is the size minus one, so the first range added to an
    // empty list is 0.
    return pushCount(L, ranges.size() - 1);
}

// The index is read even when the object is null. A negative index gives null without touching the
// list. The returned shared_ptr keeps the range alive while the caller uses it.
std::shared_ptr<Object::OxPlayRangeData> rangeArg(lua_State* L, const Object* object, int index) {
    const int32_t value = intArg(L, index);
    if (object == nullptr || value < 0) {
        return nullptr;
    }
    return const_cast<Object*>(object)->getPlayRangeList().at(static_cast<std::size_t>(value));
}

int setPlayRangeName(lua_State* L) {
    if (const auto range = rangeArg(L, objectArg(L, 1), 2)) {
        range->name = wideArg(L, 3);
    }
    return 0;
}

int getPlayRangeName(lua_State* L) {
    const auto range = rangeArg(L, objectArg(L, 1), 2);
    if (!range) {
        return 0;
    }
    // The name is stored as UTF-16 and is narrowed before it is pushed. Because it is pushed with
    // its byte length, an embedded zero byte does not cut it.
    const std::string name = Orvex::System::narrow(range->name);
    lua_pushlstring(L, name.data(), name.size());
    return 1;
}

int getPlayRangeIndex(lua_State* L) {
    Object* object = objectArg(L, 1);
    if (object == nullptr) {
        return 0;
    }
    // A linear search returns the first range whose name matches exactly, skipping null entries. A
    // missing name gives -1, unlike the nil that an unknown object gets.
    const std::u16string name = wideArg(L, 2);
    const auto& ranges = object->getPlayRangeList();
    for (std::size_t index = 0; index < ranges.size(); ++index) {
        const auto range = ranges.at(index);
        if (range && range->name == name) {
            return pushCount(L, index);
        }
    }
    lua_pushnumber(L, -1);
    return 1;
}

int applyPlayRangeDataFromIndex(lua_State* L) {
    Object* object = objectArg(L, 1);
    uint32_t index = 0;
    if (object == nullptr) {
        return 0;
    }
    // A negative index pushes false without calling the object.
    return pushFlag(L, indexArg(L, 2, index) && object->applyPlayRangeDataFromIndex(index));
}

int applyPlayRangeDataFromName(lua_State* L) {
    Object* object = objectArg(L, 1);
    return object != nullptr ? pushFlag(L, object->applyPlayRangeDataFromName(wideArg(L, 2))) : 0;
}

int isPlayingFromPlayRangeIndex(lua_State* L) {
    Object* object = objectArg(L, 1);
    uint32_t index = 0;
    if (object == nullptr) {
        return 0;
    }
    // A negative index pushes false without asking the object.
    return pushFlag(L, indexArg(L, 2, index) && object->isPlayingFromPlayRangeIndex(index));
}

int getChipDataCount(lua_State* L) {
    Object* object = objectArg(L, 1);
    return object != nullptr ? pushCount(L, object->getChipList().size()) : 0;
}

int addChipData(lua_State* L) {
    Object* object = objectArg(L, 1);
    uint32_t texture = 0;
    if (object == nullptr || !indexArg(L, 2, texture)) {
        return 0;
    }
    // The chip records the texture index it is given. The result is the chip's position in the
    // chip list.
    auto& chips = object->getChipList();
    chips.push_back(std::make_shared<OxChipData>(texture));
    return pushCount(L, chips.size() - 1);
}

int getAnimationDataCount(lua_State* L) {
    Object* object = objectArg(L, 1);
    return object != nullptr ? pushCount(L, object->getAnimationDataList().size()) : 0;
}

int addAnimationData(lua_State* L) {
    Object* object = objectArg(L, 1);
    uint32_t chip = 0;
    if (object == nullptr || !indexArg(L, 2, chip)) {
        return 0;
    }
    // The frame records the chip index and the float from argument 3. The result is the frame's
    // position in the frame list.
    auto& frames = object->getAnimationDataList();
    frames.push_back(std::make_shared<OxAnimationData>(chip, floatArg(L, 3)));
    return pushCount(L, frames.size() - 1);
}

int setChipRectangle(lua_State* L) {
    if (Object* object = objectArg(L, 1)) {
        // Width and height are turned into right and bottom edges. x 16, y 0, width 32 and height
        // 32 give the rectangle from 16,0 to 48,32. Argument 2 picks the chip, following the
        // applyAt index rule.
        const float x = floatArg(L, 3);
        const float y = floatArg(L, 4);
        const float width = floatArg(L, 5);
        const float height = floatArg(L, 6);
        applyAt(object->getChipList(), intArg(L, 2),
                [&](OxChipData& chip) { chip.setChipRectangle(x, y, x + width, y + height); });
    }
    return 0;
}

int setPriority(lua_State* L) {
    // The priority is a whole number; a negative one wraps as the engine's unsigned field does.
    const auto priority = static_cast<uint32_t>(intArg(L, 3));
    return withFrames(L, [&](OxAnimationData& frame) { frame.priority = priority; });
}

int setTimeLength(lua_State* L) {
    const float seconds = floatArg(L, 3);
    return withFrames(L, [&](OxAnimationData& frame) { frame.setTimeLength(seconds); });
}

int setTextureBlendMode(lua_State* L) {
    // The mode is read as a signed integer and stored as its unsigned bit pattern, so -1 becomes
    // 4294967295.
    const auto mode = static_cast<uint32_t>(intArg(L, 3));
    return withFrames(L, [&](OxAnimationData& frame) { frame.textureBlendMode = mode; });
}

int setDiffuseBlendMode(lua_State* L) {
    // The same conversion as the texture blend mode: the signed argument is stored as unsigned.
    const auto mode = static_cast<uint32_t>(intArg(L, 3));
    return withFrames(L, [&](OxAnimationData& frame) { frame.diffuseBlendMode = mode; });
}

int setColor(lua_State* L) {
    const float r = floatArg(L, 3);
    const float g = floatArg(L, 4);
    const float b = floatArg(L, 5);
    const float a = floatArg(L, 6);
    return withFrames(L, [&](OxAnimationData& frame) { frame.setColor(r, g, b, a); });
}

int setDrawScale(lua_State* L) {
    const float x = floatArg(L, 3);
    const float y = floatArg(L, 4);
    return withFrames(L, [&](OxAnimationData& frame) { frame.setDrawScale(x, y); });
}

int setDrawOffset(lua_State* L) {
    const float x = floatArg(L, 3);
    const float y = floatArg(L, 4);
    return withFrames(L, [&](OxAnimationData& frame) { frame.setDrawOffset(x, y); });
}

// Scripts give the angle in degrees; the frames keep radians.
int setDrawRotationZ(lua_State* L) {
    // For example, 90 degrees becomes about 1.5708 radians before any frame is touched.
    const float angle = floatArg(L, 3) * kRadiansPerDegree;
    return withFrames(L, [&](OxAnimationData& frame) { frame.setDrawRotationZ(angle); });
}

}  // namespace

// The module holds one shared owner in objects_. The raw pointer stays valid at least while the
// list keeps it.
Object* CMossbellLibCommand::newObject() {
    auto object = std::make_shared<Object>();
    objects_.push_back(object);
    return object.get();
}

// A linear scan by address. A null address returns null at once, and any address not in the list
// also gives null.
Object* CMossbellLibCommand::findObject(const void* given) const {
    if (given == nullptr) {
        return nullptr;
    }
    for (const auto& own : objects_) {
        if (own.get() == given) {
            return own.get();
        }
    }
    return nullptr;
}

void CMossbellLibCommand::keepObject(std::shared_ptr<Object> object) {
    // A null pointer or an object already held is ignored. Since newObject always adds a fresh
    // object, the list never holds the same object twice.
    if (object != nullptr && findObject(object.get()) == nullptr) {
        objects_.push_back(std::move(object));
    }
}

bool CMossbellLibCommand::deleteObject(const Object* object) {
    // The null test is part of the loop condition, so a null object skips the loop and returns
    // false. Only the first matching entry is removed.
    for (std::size_t index = 0; object != nullptr && index < objects_.size(); ++index) {
        if (objects_.at(index).get() == object) {
            objects_.removeAt(index);
            return true;
        }
    }
    return false;
}

int32_t CMossbellLibCommand::addTexture(Object& object, const std::u16string& path) {
    // textures is null when there is no renderer. In that case the file is still opened and
    // closed, and the result is -1.
    Orvex::Graphics::IOrvexTextureManager* textures = renderer_ != nullptr ? renderer_->getTextureManager() : nullptr;
    // An empty path is never opened. The failure is logged, but no missing image is reported for
    // it.
    if (path.empty() || !reader_.open(path)) {
        Orvex::System::debugOutput(u"Not open file is " + path);
        if (!path.empty() && textures != nullptr) {
            textures->reportMissingImage(path);
        }
        return -1;
    }
    Orvex::Graphics::IOrvexTexture* made = nullptr;
    const bool ok = textures != nullptr && textures->createTexture(&made, &reader_) >= 0 && made != nullptr;
    // reader_ is shared by every load, so it is closed right after creation, whether creation
    // worked or not.
    reader_.close();
    if (!ok) {
        return -1;
    }
    // The object takes its own reference; ours ends with this function.
    const auto texture = Orvex::Graphics::OxRefPtr<Orvex::Graphics::IOrvexTexture>::adopt(made);
    object.addTexture(texture.get(), path);
    // The index is computed as the texture count minus one, so the first texture added gives 0.
    return static_cast<int32_t>(object.getTextureCount()) - 1;
}

bool CMossbellLibCommand::registerFunctions(CScriptController& controller) {
    // Without a Lua state, nothing is registered and false is returned.
    lua_State* L = controller.getLuaState();
    if (L == nullptr) {
        return false;
    }
    // The first list is the top-level functions. Each sub-table entry has a name, its function
    // list and an empty third list.
    registerScriptTable(L, {"MossbellLib",
                            {
                                {"newObject", &luaNewObject},
                                {"deleteObject", &luaDeleteObject},
                                {"update", &update},
                                {"draw", &draw},
                                {"stop", &playback<&Object::stop>},
                                {"isStop", &isStop},
                                {"play", &playback<&Object::play>},
                                {"pause", &playback<&Object::pause>},
                                {"setFPS", &setFPS},
                                {"getCurrentTime", &getCurrentTime},
                                {"setLoopPlay", &setLoopPlay},
                                {"addTexture", &luaAddTexture},
                                {"getTextureCount", &getTextureCount},
                                {"create", &create},
                                {"clear", &playback<&Object::clear>},
                                {"clearAnimationDataList", &clearAnimationDataList},
                                {"setPlayRangeFromAnimationData", &setPlayRangeFromAnimationData},
                                {"getPlayRangeDataCount", &getPlayRangeDataCount},
                                {"addPlayRangeData", &addPlayRangeData},
                                {"setPlayRangeName", &setPlayRangeName},
                                {"getPlayRangeName", &getPlayRangeName},
                                {"getPlayRangeIndex", &getPlayRangeIndex},
                                {"applyPlayRangeDataFromIndex", &applyPlayRangeDataFromIndex},
                                {"applyPlayRangeDataFromName", &applyPlayRangeDataFromName},
                                {"isPlayingFromPlayRangeIndex", &isPlayingFromPlayRangeIndex},
                                {"getChipDataCount", &getChipDataCount},
                                {"addChipData", &addChipData},
                                {"getAnimationDataCount", &getAnimationDataCount},
                                {"addAnimationData", &addAnimationData},
                            },
                            {
                                {"ChipData", {{"setChipRectangle", &setChipRectangle}}, {}},
                                {"AnimationData",
                                 {
                                     {"setPriority", &setPriority},
                                     {"setTimeLength", &setTimeLength},
                                     {"setTextureBlendMode", &setTextureBlendMode},
                                     {"setDiffuseBlendMode", &setDiffuseBlendMode},
                                     {"setColor", &setColor},
                                     {"setDrawScale", &setDrawScale},
                                     {"setDrawOffset", &setDrawOffset},
                                     {"setDrawRotationZ", &setDrawRotationZ},
                                 },
                                 {}},
                            }});
    return true;
}

}  // namespace Fenwarrow::ScriptCommand
