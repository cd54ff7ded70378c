/*
 * Each action owns one CScriptController. Prepare builds it and runs initialize; start, end and
 * draw then forward to the matching Game.Action functions, and update runs each frame. Without a
 * state, each of those calls does nothing except update, which ends the action. Objects reach the
 * script lent to the state first, and held items outlive the state because the destructor closes
 * it before the members go.
 */
#include "game/action/CScriptingAction.h"

#include "engine/system/shared_from.h"
#include "game/action/IActionContext.h"
#include "game/item/CItem.h"
#include "game/services/CScriptController.h"
#include "game/services/IGameContext.h"
#include "game/services/ScriptArguments.h"

namespace Fenwarrow::Action {

using Orvex::Script::CScriptValue;

CScriptingAction::CScriptingAction(IActionContext& context, std::u16string scriptFileName, void* parameter)
    : context_(context), scriptFileName_(std::move(scriptFileName)), parameter_(parameter) {}

CScriptingAction::~CScriptingAction() {
    // The modules go with the state, before anything the script points at.
    if (script_ != nullptr) {
        script_->close();
    }
}

void CScriptingAction::prepare() {
    // A failed environment leaves no state, so the initialize that follows does nothing.
    createEnvironment();
    initialize();
}

bool CScriptingAction::createEnvironment() {
    IGameContext& game = context_.getGameContext();
    auto script = std::make_shared<CScriptController>(game);
    // The steps run in order: load, attach the nine modules, run the main chunk. The first failure
    // skips the rest and closes the half-built state.
    if (!script->loadScript(scriptFileName_, kScriptMemory) ||
        !attachScriptModules(*script, game,
                             {ScriptModule::kGraphics, ScriptModule::kMossbellLib, ScriptModule::kActor,
                              ScriptModule::kDungeon, ScriptModule::kAudio, ScriptModule::kGame, ScriptModule::kItem,
                              ScriptModule::kMap, ScriptModule::kDamageCalculate}) ||
        !script->runMain()) {
        script->close();
        script_.reset();
        return false;
    }
    script_ = std::move(script);
    return true;
}

CScriptValue CScriptingAction::objectArgument(const void* object) const {
    // The result is a bare pointer value either way. Lending happens only with a state and a
    // non-null object, so a null object reaches the script as a null pointer.
    lua_State* L = script_ != nullptr ? script_->getLuaState() : nullptr;
    if (L != nullptr && object != nullptr) {
        ScriptArguments::lendObject(L, object);
    }
    return CScriptValue(const_cast<void*>(object));
}

void CScriptingAction::holdItem(const Item::CItem* item) {
    // Items no shared pointer owns give null and are not kept.
    if (auto held = Orvex::System::sharedFrom(item)) {
        held_.push_back(std::move(held));
    }
}

bool CScriptingAction::initialize() {
    callAction("initialize", {objectArgument(parameter_)});
    return true;
}

void CScriptingAction::callAction(const char* name, const std::vector<CScriptValue>& arguments) {
    if (script_ == nullptr || !script_->hasState()) {
        return;
    }
    std::vector<CScriptValue> results;
    // No results are requested, so whatever the script returns is dropped.
    script_->callFunctionPath(results, {"Game", "Action", name}, 0, arguments);
}

void CScriptingAction::start() { callAction("startAction"); }

void CScriptingAction::end() { callAction("endAction"); }

void CScriptingAction::draw() { callAction("drawAction"); }

void CScriptingAction::update() {
    if (script_ == nullptr || !script_->hasState()) {
        setActive(false);
        return;
    }
    std::vector<CScriptValue> results;
    // One result is requested, with the frame time as the only argument.
    script_->callFunctionPath(results, {"Game", "Action", "updateAction"}, 1, {CScriptValue(context_.getFrameTime())});
    // Lua's truth: only false and nil end the action; a number, 0 included, keeps it running.
    const bool keepRunning = CScriptController::isFirstResultTrue(results);
    if (!keepRunning) {
        setActive(false);
    }
}

}  // namespace Fenwarrow::Action
