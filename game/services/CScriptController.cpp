/*
 * Runs a single Lua state for the game, built by CLuaApi inside a memory block whose size the
 * caller picks. loadScript reads the compiled script from the archives and hands it to
 * loadScriptBytes, which sets the chunk name. setupState then creates the state, caches the chunk
 * under that name and attaches CLuaCommand; runMain runs that cached chunk. Every call into the
 * script goes through callFunctionPath, which starts from an empty stack and leaves one behind.
 * hasState() gates the rest: loading needs no state, calling needs one, and close() drops the
 * modules, the state and the block together.
 */
#include "game/services/CScriptController.h"

#include <algorithm>

#include "engine/system/OxStringConvert.h"
#include "game/services/CLuaCommand.h"
#include "game/services/IScriptCommand.h"
#include "engine/system/OxSystemFacade.h"

namespace Fenwarrow {

CScriptController::CScriptController(IScriptServices& services) : services_(services) {}

CScriptController::~CScriptController() { close(); }

bool CScriptController::readScript(IScriptServices& services, const std::u16string& path,
                                   Orvex::IO::StreamIO::ByteVector& bytes) {
    // The archive entry carries ".lcd", while the chunk name set in loadScriptBytes is the bare
    // path.
    const std::u16string full = path + u".lcd";
    Orvex::IO::StreamIO::IOrvexStreamReader& reader = services.getArchiveReader();
    if (!reader.open(full)) {
        Orvex::System::errorOutput(full + u": the script is not in the archives");
        return false;
    }
    const bool read = reader.readToVector(bytes, 0);
    // The reader is closed before the result is checked, so it is released on both outcomes.
    reader.close();
    if (!read) {
        Orvex::System::errorOutput(full + u": the script cannot be read");
        return false;
    }
    return true;
}

bool CScriptController::loadScript(const std::u16string& path, uint32_t blockSize) {
    // A second load never replaces a live state; the caller must close() first.
    if (hasState()) {
        return false;
    }
    Orvex::IO::StreamIO::ByteVector bytes;
    if (!readScript(services_, path, bytes)) {
        close();
        return false;
    }
    return loadScriptBytes(path, bytes, blockSize);
}

bool CScriptController::loadScriptBytes(const std::u16string& path, const Orvex::IO::StreamIO::ByteVector& bytes,
                                        uint32_t blockSize) {
    if (hasState()) {
        return false;
    }
    std::string name;
    if (!Orvex::System::toMultiByteString(path, name)) {
        close();
        return false;
    }
    // This must be set before setupState, which caches the chunk under chunkNameOrDefault().
    chunkName_ = name;
    if (!setupState(bytes.data(), static_cast<uint32_t>(bytes.size()), blockSize)) {
        close();
        return false;
    }
    // The path is set only once everything has succeeded; a failed load leaves it as close() left
    // it, empty.
    scriptPath_ = path + u".lcd";
    return true;
}

bool CScriptController::setupState(const uint8_t* bytes, uint32_t size, uint32_t blockSize) {
    if (hasState()) {
        return false;
    }
    // The chunk cache writes before it reads: the block needs no clearing.
    memoryBlock_ = std::make_unique_for_overwrite<uint8_t[]>(blockSize);
    // CLuaApi gets only a raw pointer into memoryBlock_, so the block has to outlive api_; close()
    // resets them in that order.
    api_ = std::make_shared<Orvex::Script::CLuaApi>(memoryBlock_.get(), blockSize);
    if (!api_->createState()) {
        close();
        return false;
    }
    const char* name = chunkNameOrDefault();
    // A chunk the cache refuses (a name longer than its record holds) could never run.
    if (api_->getChunks().addChunk(name, bytes, size) == nullptr) {
        Orvex::System::debugOutput(u"Lua chunk not cached: " + Orvex::System::widen(name));
        close();
        return false;
    }
    // Each state starts with CLuaCommand as its first module, registered against this controller.
    if (!attachCommand(std::make_shared<ScriptCommand::CLuaCommand>(services_))) {
        close();
        return false;
    }
    return true;
}

// The module is kept, and so stays alive until close(), only when both attach and
// registerFunctions succeed.
bool CScriptController::attachCommand(std::shared_ptr<IScriptCommand> module) {
    lua_State* L = getLuaState();
    if (L == nullptr || module == nullptr) {
        return false;
    }
    if (!module->attach(L) || !module->registerFunctions(*this)) {
        return false;
    }
    modules_.push_back(std::move(module));
    return true;
}

bool CScriptController::runMain() {
    if (!hasState()) {
        return false;
    }
    const char* name = chunkNameOrDefault();
    // Any nonzero status from doChunk closes the whole state, so a later call finds no state and
    // returns zeros.
    if (api_->doChunk(name) != 0) {
        close();
        return false;
    }
    return true;
}

void CScriptController::close() {
    if (!hasState()) {
        return;
    }
    // The modules and the told names go first, then the state is closed, and only then is the
    // block it lived in freed.
    modules_.clear();
    missingTold_.clear();
    api_->close();
    api_.reset();
    memoryBlock_.reset();
    scriptPath_.clear();
}

const char* CScriptController::chunkNameOrDefault() const {
    return chunkName_.empty() ? kDefaultChunkName : chunkName_.c_str();
}

// Appends to `results`; the callers have cleared it beforehand, so it ends up with exactly
// resultCount zeros.
void CScriptController::fillZeros(std::vector<CScriptValue>& results, int resultCount) const {
    for (int i = 0; i < resultCount; ++i) {
        results.push_back(CScriptValue::fromInteger(0));
    }
}

namespace {

// Pushes the global `name` (nil when there is none) and says whether it is a function.
bool pushGlobal(lua_State* L, const std::string& name) {
    // Always pushes exactly one value, so each caller pops or clears exactly one.
    lua_getfield(L, LUA_GLOBALSINDEX, name.c_str());
    return lua_isfunction(L, -1);
}

}  // namespace

bool CScriptController::hasFunction(const std::string& name) const {
    lua_State* L = getLuaState();
    // pushGlobal needs one free slot.
    if (L == nullptr || !lua_checkstack(L, 1)) {
        return false;
    }
    const bool found = pushGlobal(L, name);
    lua_pop(L, 1);
    return found;
}

bool CScriptController::pushFunction(lua_State* L, const std::string& name) {
    if (pushGlobal(L, name)) {
        return true;
    }
    // Calling it would raise an error that nothing catches, and the program would end for what
    // is a fault of the script's data.
    lua_settop(L, 0);
    // A linear search; close() empties the list, so after a reload each missing name is told once
    // more.
    if (std::find(missingTold_.begin(), missingTold_.end(), name) == missingTold_.end()) {
        missingTold_.push_back(name);
        // Named as the script is everywhere else (and in Lua's own messages): by its chunk name,
        // the path without the archive's ".lcd".
        const char* chunk = chunkNameOrDefault();
        Orvex::System::errorOutput(Orvex::System::widen(chunk) + u": the script has no function " +
                                   Orvex::System::widen(name) + u"; calls of it do nothing");
    }
    return false;
}

void CScriptController::callFunctionPath(std::vector<CScriptValue>& results, const std::vector<std::string>& path,
                                         int resultCount, const std::vector<CScriptValue>& arguments) {
    results.clear();
    // A negative count is treated as a request for no results.
    resultCount = std::max(resultCount, 0);
    lua_State* L = getLuaState();
    if (L == nullptr || path.empty()) {
        fillZeros(results, resultCount);
        return;
    }
    // Values a previous caller left behind are not this call's business.
    lua_settop(L, 0);
    // One slot per name on the path (every table walked through stays on the stack), one per
    // argument, one per result, plus one. For example, {"Actor", "onTurn"} with 2 arguments and 1
    // result needs 2 + 2 + 1 + 1 = 6.
    const int slots = static_cast<int>(path.size() + arguments.size()) + resultCount + 1;
    if (!lua_checkstack(L, slots)) {
        Orvex::System::debugOutput(u"Lua stack short: " + Orvex::System::widen(path.front()));
        fillZeros(results, resultCount);
        return;
    }
    if (path.size() == 1) {
        if (!pushFunction(L, path.front())) {
            fillZeros(results, resultCount);
            return;
        }
    } else {
        // On a longer path a missing name gives zeros quietly, without the stderr line that
        // pushFunction writes.
        lua_getfield(L, LUA_GLOBALSINDEX, path.front().c_str());
        for (size_t i = 1; i < path.size(); ++i) {
            // Only tables are searched: indexing a number or a boolean would raise an error that
            // nothing catches, for what is only a missing name.
            if (lua_type(L, -1) != LUA_TTABLE) {
                lua_settop(L, 0);
                fillZeros(results, resultCount);
                return;
            }
            lua_getfield(L, -1, path[i].c_str());
        }
        // A handler a script's table leaves out is no fault: such paths name optional hooks.
        if (!lua_isfunction(L, -1)) {
            lua_settop(L, 0);
            fillZeros(results, resultCount);
            return;
        }
    }
    int pushed = 0;
    for (const CScriptValue& argument : arguments) {
        pushed += argument.push(L);
    }
    lua_call(L, pushed, resultCount);
    // lua_call always leaves exactly resultCount values above the walked tables. For example, if
    // the function returns a, b with resultCount 2, this loop gives {b, a}.
    for (int i = 0; i < resultCount && lua_gettop(L) > 0; ++i) {
        CScriptValue value;
        if (CScriptValue::fromLua(L, -1, value)) {
            results.push_back(std::move(value));
        }
        lua_pop(L, 1);
    }
    // Clears the tables left over from the walk, plus any result that was not converted.
    lua_settop(L, 0);
}

void CScriptController::callFunction(std::vector<CScriptValue>& results, const std::string& name, int resultCount,
                                     const std::vector<CScriptValue>& arguments) {
    // The braces build a one-name path, so a missing function is told on stderr.
    callFunctionPath(results, {name}, resultCount, arguments);
}

void CScriptController::callFunctionWithArg(std::vector<CScriptValue>& results, const std::string& name,
                                            int resultCount, const CScriptValue& argument) {
    callFunctionPath(results, {name}, resultCount, {argument});
}

void CScriptController::callFunctionNoArgs(std::vector<CScriptValue>& results, const std::string& name,
                                           int resultCount) {
    callFunctionPath(results, {name}, resultCount, {});
}

void CScriptController::callForValue(CScriptValue& out, const std::string& name) {
    // Reset first, so every early return leaves `out` nil.
    out = CScriptValue();
    lua_State* L = getLuaState();
    if (L == nullptr) {
        return;
    }
    lua_settop(L, 0);
    if (!pushFunction(L, name)) {
        return;
    }
    lua_call(L, 0, 1);
    if (lua_gettop(L) > 0) {
        CScriptValue value;
        if (CScriptValue::fromLua(L, -1, value)) {
            out = std::move(value);
        }
    }
    lua_settop(L, 0);
}

// Nil is false, a boolean counts as itself, and an integer is false only when it is zero; every
// other type is true. The zeros from a missing function therefore read as false.
bool CScriptController::isFirstResultTrue(const std::vector<CScriptValue>& results) {
    if (results.empty()) {
        return false;
    }
    const CScriptValue& result = results.front();
    switch (result.getType()) {
        case CScriptValue::kNil:
            return false;
        case CScriptValue::kBoolean:
            return result.asBool();
        case CScriptValue::kInteger:
            return result.asInteger() != 0;
        default:
            return true;
    }
}

void CScriptController::callVoid(const std::string& name) {
    std::vector<CScriptValue> results;
    // With resultCount 0 the vector stays empty and is simply dropped.
    callFunctionNoArgs(results, name, 0);
}

}  // namespace Fenwarrow
