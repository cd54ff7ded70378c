// Shops and monster houses: records that floor scripts hang on rooms.
#include <algorithm>

#include "engine/system/shared_from.h"
#include "game/dungeon/CDungeon.h"
#include "game/dungeon/CShopInfo.h"
#include "game/item/CItem.h"
#include "game/services/CScriptController.h"
#include "game/services/IGameContext.h"

namespace Fenwarrow::Dungeon {

namespace {

// The same memory amount is passed as loadScript's second argument for every room script, whether
// it builds a shop or a monster house.
constexpr uint32_t kRoomScriptMemory = 0x20000;

// Calls a script function by name with no arguments and keeps only a string result; any other
// result type gives an empty string, so callers always get some text to store.
std::u16string textOf(CScriptController& script, const char* name) {
    CScriptValue value;
    script.callForValue(value, name);
    return value.getType() == CScriptValue::kString ? value.toWString() : std::u16string();
}

// Clears the whole buffer first and then copies at most N-1 units, so the last element stays u'\0'
// and the field is always terminated; with N = 32, a 40-unit name keeps its first 31 units and the
// rest is cut without notice.
template <std::size_t N>
void setText(std::array<char16_t, N>& field, const std::u16string& text) {
    field.fill(u'\0');
    std::copy_n(text.begin(), std::min(text.size(), N - 1), field.begin());
}

}  // namespace

// Loads the script, attaches its modules, hangs the record on the room and runs the main
// chunk; null (and the room untouched) when loading or attaching fails.
template <typename Record>
std::shared_ptr<CScriptController> CDungeon::runRoomScript(const std::u16string& script, CRoom* room,
                                                           std::shared_ptr<Record> CRoom::*slot,
                                                           const std::shared_ptr<Record>& record) {
    IGameContext& context = services_.getGameContext();
    auto controller = std::make_shared<CScriptController>(context);
    // The room is checked first, so a null room never loads a script; a load or attach failure
    // returns before the slot is written, which leaves the room as it was.
    if (room == nullptr || !controller->loadScript(script, kRoomScriptMemory) ||
        !attachScriptModules(*controller, context,
                             {ScriptModule::kGame, ScriptModule::kMap, ScriptModule::kDungeon, ScriptModule::kItem,
                              ScriptModule::kActor})) {
        return nullptr;
    }
    // The record goes onto the room before runMain, so it is already on the room while the main
    // chunk runs.
    room->*slot = record;
    controller->runMain();
    return controller;
}

namespace {

// Passes the room to the script's setup as a single pointer argument; only a nonzero integer as
// the first result counts as success, and any other type or no result at all is failure.
bool callSetup(CScriptController& script, CRoom* room) {
    std::vector<CScriptValue> results;
    script.callFunctionWithArg(results, "setup", 1, CScriptValue(static_cast<void*>(room)));
    return !results.empty() && results.front().getType() == CScriptValue::kInteger && results.front().asInteger() != 0;
}

}  // namespace

bool CDungeon::createShop(const std::u16string& script, CRoom* room) {
    // Held across the room script, which may clear the map's rooms.
    const std::shared_ptr<CRoom> held = Orvex::System::sharedFrom(room);
    auto shop = std::make_shared<CShopInfo>(*this);
    const auto controller = runRoomScript(script, room, &CRoom::shop, shop);
    if (controller == nullptr) {
        return false;
    }
    // Runs after the main chunk and before setup; a script without a string BGM path leaves it
    // empty, and the record stays on the room even when setup then returns false.
    shop->setBGMPath(textOf(*controller, "getBGMFilePath"));
    return callSetup(*controller, room);
}

bool CDungeon::createMonsterHouse(const std::u16string& script, CRoom* room) {
    // Held across the room script, which may clear the map's rooms.
    const std::shared_ptr<CRoom> held = Orvex::System::sharedFrom(room);
    auto house = std::make_shared<CMonsterHouseInfo>();
    const auto controller = runRoomScript(script, room, &CRoom::monsterHouse, house);
    if (controller == nullptr) {
        return false;
    }
    setText(house->houseName, textOf(*controller, "getHouseName"));
    setText(house->bgmPath, textOf(*controller, "getBGMFilePath"));
    return callSetup(*controller, room);
}

CShopInfo* CDungeon::getCurrentShopInfo() const {
    // Rooms are scanned in index order and the first shop found is returned, null when no room has
    // one; getRoom's result is used unchecked, so every index below getRoomCount must give a room.
    for (int32_t i = 0; i < map_->getRoomCount(); ++i) {
        if (const CRoom* room = map_->getRoom(i); room->shop != nullptr) {
            return room->shop.get();
        }
    }
    return nullptr;
}

bool CDungeon::isInShopRoom(const Item::CItem* item) const {
    // An item that has a holder counts as standing where its holder stands; otherwise the item's
    // own cell is used.
    const CCellObject* standing = item != nullptr && item->getHolder() != nullptr ? item->getHolder() : item;
    const CMapCell* cell = standing != nullptr ? standing->getCell() : nullptr;
    return cell != nullptr && cell->room != nullptr && cell->room->shop != nullptr;
}

int32_t CDungeon::getShopTotalBuyPrice() const {
    // The sum is kept in 64 bits so it cannot wrap before the clamp: two items at 2,000,000,000
    // give 4,000,000,000, which returns INT32_MAX.
    int64_t total = 0;
    for (const auto& item : items_) {
        if (!isInShopRoom(item.get())) {
            continue;
        }
        if (item->getShopEntryID() == -1) {
            total += item->getPrice();
        }
        // Inner items are checked one by one whatever the outer item's entry ID is; null entries
        // are skipped, and only one level of nesting is read.
        for (const auto& inner : item->getItemList()) {
            if (inner != nullptr && inner->getShopEntryID() == -1) {
                total += inner->getPrice();
            }
        }
    }
    return static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

}  // namespace Fenwarrow::Dungeon
