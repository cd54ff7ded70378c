/*
 * Keeps a shop's entries and ties each one to a floor item through the shop entry ID stamped on
 * that item, where -1 means unmarked. Entries are found by scanning the list. An entry's item is
 * found again by walking the floor's items, and the items inside them, on shop-room cells, so an
 * entry whose item has left the shop rooms has none. The price kept in each entry at offer time is
 * what the bill is measured against.
 */
#include "game/dungeon/CShopInfo.h"

#include <algorithm>

#include "game/dungeon/CDungeon.h"
#include "game/item/CItem.h"

namespace Fenwarrow::Dungeon {

namespace {

// -1 is the unmarked value that unmark writes.
bool isShopItem(const Item::CItem& item) { return item.getShopEntryID() != -1; }

void unmark(Item::CItem& item) {
    item.setShopCell(kInvalidPoint);
    item.setShopEntryID(-1);
}

}  // namespace

// One above the highest ID in use, or 0 when the list is empty; IDs {0, 3} give 4, so an erased ID
// below the highest is not handed out again.
int32_t CShopInfo::nextEntryId() const {
    int32_t highest = -1;
    for (const ShopEntry& entry : entries_) {
        highest = std::max(highest, entry.entryId);
    }
    return highest + 1;
}

// Position of the first entry with that ID, or -1 when no entry has it.
int32_t CShopInfo::findEntryIndex(int32_t entryId) const {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].entryId == entryId) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

Item::CItem* CShopInfo::findEntryItem(std::size_t position) const {
    if (position >= entries_.size()) {
        return nullptr;
    }
    const int32_t id = entries_[position].entryId;
    // Only items in a shop room count; an outer item is matched before its contents, and the first
    // match in floor order wins.
    for (const auto& item : floor_.getItems()) {
        if (!floor_.isInShopRoom(item.get())) {
            continue;
        }
        if (item->getShopEntryID() == id) {
            return item.get();
        }
        for (const auto& inner : item->getItemList()) {
            if (inner != nullptr && inner->getShopEntryID() == id) {
                return inner.get();
            }
        }
    }
    return nullptr;
}

void CShopInfo::addItem(Item::CItem* item) {
    if (item == nullptr) {
        return;
    }
    const CMapCell* cell = item->getHolder() != nullptr ? item->getHolder()->getCell() : item->getCell();
    if (cell == nullptr) {
        return;
    }
    const int32_t index = isShopItem(*item) ? findEntryIndex(item->getShopEntryID()) : -1;
    // Already offered: only the price is refreshed, and the entry keeps its ID and cell.
    if (index >= 0) {
        entries_[static_cast<std::size_t>(index)].price = item->getPrice();
        return;
    }
    const ShopEntry entry{nextEntryId(), cell->x, cell->y, item->getPrice()};
    entries_.push_back(entry);
    item->setShopEntryID(entry.entryId);
    item->setShopCell(cell->getPoint());
}

Item::CItem* CShopInfo::removeItem(Item::CItem* item) {
    if (item == nullptr || !isShopItem(*item)) {
        return nullptr;
    }
    // The ID is read before unmark clears it; the item passed in is unmarked even when the entry
    // or its floor item was not found.
    Item::CItem* erased = eraseEntry(item->getShopEntryID());
    unmark(*item);
    return erased;
}

Item::CItem* CShopInfo::eraseEntry(int32_t entryId) {
    const int32_t index = findEntryIndex(entryId);
    if (index < 0) {
        return nullptr;
    }
    // Looked up before the erase, since findEntryItem goes by position in the list.
    Item::CItem* item = findEntryItem(static_cast<std::size_t>(index));
    if (item != nullptr) {
        unmark(*item);
    }
    entries_.erase(entries_.begin() + index);
    return item;
}

// Every entry with that ID is moved, not only the first one.
void CShopInfo::setEntryCell(int32_t entryId, int32_t x, int32_t y) {
    for (ShopEntry& entry : entries_) {
        if (entry.entryId == entryId) {
            entry.x = x;
            entry.y = y;
        }
    }
}

int32_t CShopInfo::getTotalSellPrice() const {
    // Summed in 64 bits and clamped, so many large prices cannot wrap. An entry offered at 500
    // whose item is now priced 300 adds 200, one whose item is gone adds 500, and a price rise
    // adds nothing.
    int64_t total = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Item::CItem* item = findEntryItem(i);
        if (item == nullptr) {
            total += entries_[i].price;
        } else if (entries_[i].price > item->getPrice()) {
            total += entries_[i].price - item->getPrice();
        }
    }
    return static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

void CShopInfo::setBGMPath(std::u16string_view path) {
    // One unit is kept for the terminator, so a 200-unit path keeps 127 units; the fill clears
    // whatever a longer earlier path left behind.
    const std::size_t units = std::min(path.size(), bgmPath_.size() - 1);
    bgmPath_.fill(u'\0');
    std::copy_n(path.begin(), units, bgmPath_.begin());
}

std::u16string CShopInfo::getBGMPath() const {
    // Stops at the first zero unit, or at the array's end when there is none.
    return std::u16string(bgmPath_.begin(), std::find(bgmPath_.begin(), bgmPath_.end(), u'\0'));
}

}  // namespace Fenwarrow::Dungeon
