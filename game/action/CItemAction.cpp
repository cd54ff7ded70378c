/*
 * Runs an item's action script, or a script it is given, handing Game.Action.initialize the acting
 * actor and the item. The item is held for the action's whole life and made visible again once the
 * script's startAction has run.
 */
#include "game/action/CItemAction.h"

#include <utility>

#include "game/action/IActionContext.h"
#include "game/actor/CActor.h"
#include "game/dungeon/CDungeon.h"
#include "game/item/CItem.h"

namespace Fenwarrow::Action {

CItemAction::CItemAction(IActionContext& context, Actor::CActor* actor, Item::CItem* item)
    : CScriptingAction(context, item != nullptr ? item->getActionScriptFileName() : std::u16string(), actor),
      item_(item) {
    holdItem(item);
}

CItemAction::CItemAction(IActionContext& context, Actor::CActor* actor, Item::CItem* item, std::u16string script)
    : CScriptingAction(context, std::move(script), actor), item_(item) {
    holdItem(item);
}

// Runs only the preparation (the script's main chunk and its initialize), with the floor's player
// as actor, or null without a floor. The local action then goes out of scope, and that closes its
// state.
void CItemAction::runChangeFloorScript(IActionContext& context, Item::CItem& item) {
    if (item.getChangeFloorScriptFileName().empty()) {
        return;
    }
    Dungeon::CDungeon* floor = context.getCurrentDungeon();
    Actor::CActor* player = floor != nullptr ? floor->getPlayer().get() : nullptr;
    CItemAction action(context, player, &item, item.getChangeFloorScriptFileName());
    action.prepare();
}

bool CItemAction::initialize() {
    callAction("initialize", {objectArgument(getParameter()), objectArgument(item_)});
    return true;
}

void CItemAction::start() {
    CScriptingAction::start();
    if (item_ != nullptr) {
        item_->setVisible(true);
    }
}

}  // namespace Fenwarrow::Action
