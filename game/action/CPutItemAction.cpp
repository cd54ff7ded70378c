/*
 * Runs the put script of an item being laid down: the script given, else the item's own.
 * Initialize gets the actor, the item and two integers. When the action ends with the item on a
 * cell and in a shop entry, the item's shop cell follows it, and so does the current shop's entry
 * record while the item lies in the shop room.
 */
#include "game/action/CPutItemAction.h"

#include "game/action/IActionContext.h"
#include "game/actor/CActor.h"
#include "game/dungeon/CDungeon.h"
#include "game/dungeon/CMapCell.h"
#include "game/dungeon/CShopInfo.h"
#include "game/item/CItem.h"

namespace Fenwarrow::Action {

using Orvex::Script::CScriptValue;

namespace {

std::u16string putScriptOf(const Item::CItem* item, const std::u16string& script) {
    // A given script wins. With none, the item's own put script is used, and with no item the
    // empty name stays.
    if (!script.empty() || item == nullptr) {
        return script;
    }
    return item->getPutScriptFileName();
}

}  // namespace

CPutItemAction::CPutItemAction(IActionContext& context, Actor::CActor* actor, Item::CItem* item,
                               const std::u16string& script, int32_t word1, int32_t word2)
    : CScriptingAction(context, putScriptOf(item, script), actor), item_(item), word1_(word1), word2_(word2) {
    holdItem(item);
}

bool CPutItemAction::initialize() {
    callAction("initialize", {objectArgument(getParameter()), objectArgument(item_), CScriptValue::fromInteger(word1_),
                              CScriptValue::fromInteger(word2_)});
    return true;
}

void CPutItemAction::end() {
    CScriptingAction::end();
    const Dungeon::CMapCell* cell = item_ != nullptr ? item_->getCell() : nullptr;
    // An item on no cell has no point to record, and -1 marks an item that belongs to no shop
    // entry.
    if (cell == nullptr || item_->getShopEntryID() == -1) {
        return;
    }
    item_->setShopCell(cell->getPoint());
    // The shop's entry follows its goods within the shop, so that what the shop lists (and
    // what a suspended floor keeps) is where the item now lies.
    Dungeon::CDungeon* floor = getContext().getCurrentDungeon();
    Dungeon::CShopInfo* shop = floor != nullptr ? floor->getCurrentShopInfo() : nullptr;
    // Only the current shop is touched, and only while the item lies in its room. Dropped outside,
    // only the item's own shop cell changes.
    if (shop != nullptr && floor->isInShopRoom(item_)) {
        shop->setEntryCell(item_->getShopEntryID(), cell->x, cell->y);
    }
}

}  // namespace Fenwarrow::Action
