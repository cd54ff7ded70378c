/*
 * Keeps every constructed item in one process-wide set guarded by a mutex, so bare pointers,
 * sprite addresses and category-weight addresses can be matched against items that still exist. An
 * item holds other items in a shared-pointer list and records a raw back pointer to its holder,
 * and price, dependent objects and floor changes walk that tree recursively. Identification state
 * and unidentified names come from a per-kind record the game context looks up by item id. While
 * the player has the trip condition, drawing swaps the sprite for one common picture.
 */
#include "game/item/CItem.h"

#include <cstdlib>
#include <mutex>
#include <unordered_set>

#include "engine/graphics/OxRenderQueue.h"
#include "engine/system/OxNeverDestroyed.h"
#include "engine/system/OxWideFormat.h"
#include "game/actor/ConditionType.h"
#include "game/item/CUnidentifiedItemInfo.h"
#include "game/services/IGameContext.h"
#include "graphics/include/IOrvexRenderer.h"
#include "graphics/include/IOrvexSpriteDraw.h"
#include "graphics/include/OxRefPtr.h"

namespace Fenwarrow::Item {

namespace {

// Indexed by ItemType value, so the order must match the enum; getItemTypeName bounds-checks
// against kItemTypeCount.
constexpr const char16_t* kItemTypeNames[CItem::kItemTypeCount] = {
    u"Unknown", u"Shield", u"Weapon", u"Tag",  u"Card",  u"Hollow", u"Amulet",
    u"Money",   u"Cake",   u"Power",  u"Drug", u"Other", u"Trap",   u"Newspaper"};

// Appends a full-width plus or minus and the magnitude: bonus 3 gives "name＋3", bonus -2 gives
// "name－2", and zero leaves the name unchanged. The negation is done in 64 bits so the smallest
// int32 value does not overflow when made positive.
std::u16string withBonus(const std::u16string& name, int32_t bonus) {
    if (bonus > 0) {
        return Orvex::System::formatWide(u"%s＋%d", name, bonus);
    }
    if (bonus < 0) {
        return Orvex::System::formatWide(u"%s－%d", name, -static_cast<int64_t>(bonus));
    }
    return name;
}

// Every item alive, so that a pointer a script passes back can be told from a stale or foreign
// one. Items are made and dropped on the floor worker and the action loader as well.
struct LiveItems {
    // Guards every read and write of the set; the constructor, destructor and the three find
    // functions each take it.
    std::mutex lock;
    // Membership only; the set owns none of the items.
    std::unordered_set<const CItem*> items;
};

LiveItems& liveItems() {
    // A function-local static, so it exists before the first item is constructed, whatever the
    // order of static initialisation.
    static Orvex::System::OxNeverDestroyed<LiveItems> live;
    return live.get();
}

// Abilities a loaded item may carry only on one kind.
constexpr uint32_t kThreeWayAbility = 30;
constexpr uint32_t kPierceAbility = 29;
constexpr uint32_t kWeakPointAbility = 35;
constexpr uint32_t kThreeWayItem = 803;
constexpr uint32_t kWeakPointItem = 808;
// Upper bound on held items plus remaining use count that validateLoadedItem enforces.
constexpr std::size_t kMaxHeldItems = 10;
// The common texture every item wears while the player hallucinates.
constexpr int32_t kIllusionTexture = 3;

}  // namespace

// Every constructed item joins the live set under its lock, so findLiveItem can answer for it
// until the destructor runs.
CItem::CItem(IGameContext& context, uint32_t itemId) : context_(context), itemId_(itemId) {
    setDrawPriority(kDrawPriority);
    LiveItems& live = liveItems();
    std::lock_guard<std::mutex> guard(live.lock);
    live.items.insert(this);
}

// Erased at the start of destruction, so the address stops being found before the members are torn
// down.
CItem::~CItem() {
    LiveItems& live = liveItems();
    std::lock_guard<std::mutex> guard(live.lock);
    live.items.erase(this);
}

// The pointer is only compared as a key and never dereferenced, so a foreign or dangling address
// simply yields null. The set stores const pointers, hence the const_cast on return.
CItem* CItem::findLiveItem(const void* pointer) {
    if (pointer == nullptr) {
        return nullptr;
    }
    LiveItems& live = liveItems();
    std::lock_guard<std::mutex> guard(live.lock);
    auto found = live.items.find(static_cast<const CItem*>(pointer));
    return found != live.items.end() ? const_cast<CItem*>(*found) : nullptr;
}

// A linear scan comparing the address of each live item's first weight, made while the lock is
// held for the whole loop.
CItem* CItem::findByCategoryWeights(const void* pointer) {
    if (pointer == nullptr) {
        return nullptr;
    }
    LiveItems& live = liveItems();
    std::lock_guard<std::mutex> guard(live.lock);
    for (const CItem* item : live.items) {
        if (item->categoryWeights_.data() == pointer) {
            return const_cast<CItem*>(item);
        }
    }
    return nullptr;
}

// The same linear scan, matching the sprite object's address; it returns the sprite itself rather
// than its item.
Orvex::MossbellLib::OxMADObject* CItem::findLiveSprite(const void* pointer) {
    if (pointer == nullptr) {
        return nullptr;
    }
    LiveItems& live = liveItems();
    std::lock_guard<std::mutex> guard(live.lock);
    for (const CItem* item : live.items) {
        if (item->getAnimation().get() == pointer) {
            return item->getAnimation().get();
        }
    }
    return nullptr;
}

const char16_t* CItem::getItemTypeName(int32_t type) {
    return type >= 0 && type < kItemTypeCount ? kItemTypeNames[type] : nullptr;
}

// Copies the non-null entries of the held list; null slots are skipped.
std::vector<std::shared_ptr<Dungeon::CCellObject>> CItem::getDependentObjects() const {
    std::vector<std::shared_ptr<Dungeon::CCellObject>> held;
    for (const auto& item : items_) {
        if (item != nullptr) {
            held.push_back(item);
        }
    }
    return held;
}

void CItem::draw(Orvex::Graphics::OxRenderQueue& queue, Orvex::Graphics::IOrvexRenderer* renderer) {
    // Without the trip condition the ordinary cell-object drawing runs and nothing below applies.
    if (!context_.playerHasCondition(Actor::kConditionTrip)) {
        CCellObject::draw(queue, renderer);
        return;
    }
    // The illusion hides what the item is: the picture stands in for the sprite, but only where
    // the sprite itself would be seen.
    float x = 0.0f;
    float y = 0.0f;
    // A visible item, a shown frame and a draw position are all required; if any is missing
    // nothing is drawn, not even the picture.
    if (!isVisible() || shownFrame(*getAnimation()) == nullptr || !getDrawPosition(x, y)) {
        return;
    }
    auto picture =
        Orvex::Graphics::OxRefPtr<Orvex::Graphics::IOrvexTexture>::adopt(context_.getCommonTexture(kIllusionTexture));
    if (picture == nullptr) {
        return;
    }
    // The lambda captures the picture by value, keeping its reference until the queued draw runs.
    // The renderer is only dereferenced then, and a null renderer or sprite drawer makes the
    // queued call do nothing.
    queue.add(static_cast<uint32_t>(getDrawPriority()), [picture, renderer, x, y] {
        Orvex::Graphics::IOrvexSpriteDraw* sprites = renderer != nullptr ? renderer->getSpriteDraw() : nullptr;
        if (sprites == nullptr) {
            return;
        }
        // The picture keeps its own size at the item's draw position: a 32 by 24 picture at (100,
        // 50) covers 100..132 by 50..74.
        const Orvex::Graphics::OxRect destination{x, y, x + static_cast<float>(picture->getWidth()),
                                                  y + static_cast<float>(picture->getHeight())};
        sprites->draw(picture.get(), &destination, nullptr);
    });
}

// Computed in 64 bits so bonus times unit price does not overflow before the final narrowing.
// Example: attack 7 over base 5, defence 3 over base 3 and use count 1 give bonus 3; with unit
// price 100 and price 500 that is 800, 1800 when blessed, and 900 when also cursed, because the
// halving comes after the blessing.
int32_t CItem::getPrice() const {
    const int64_t bonus = static_cast<int64_t>(status_.getAttack()) - status_.getBaseAttack() + status_.getDefense() -
                          status_.getBaseDefense() + status_.getUseCount();
    int64_t price = bonus * status_.getUnitPrice() + status_.getPrice();
    if (status_.getBlessed()) {
        price += 1000;
    }
    if (status_.getCurse()) {
        price /= 2;
    }
    return static_cast<int32_t>(price);
}

int32_t CItem::getTotalPrice() const {
    // Recurses through every nesting level: each held item adds its own total, so an item inside
    // an item inside this one counts once.
    int32_t total = getPrice();
    for (const auto& held : items_) {
        if (held != nullptr) {
            total += held->getTotalPrice();
        }
    }
    return total;
}

bool CItem::isListedOnFloor() const {
    // Ids 1050 to 1090 are always listed whatever their status; any other item must neither be
    // used when taken nor carry a nonzero other option.
    if (itemId_ >= 1050 && itemId_ <= 1090) {
        return true;
    }
    return !status_.getUseIfTaken() && status_.getAnotherOption() == 0;
}

// Null is ignored. The item is appended and its back pointer set, but it is not taken out of a
// list it was already in, so callers remove it from any previous holder first.
void CItem::pushItemIntoItemList(const std::shared_ptr<CItem>& item) {
    if (item == nullptr) {
        return;
    }
    items_.push_back(item);
    item->holder_ = this;
}

// Finds this item by address in the holder's list and removes the first match; the holder pointer
// is cleared only on success, so an item absent from its holder's list keeps its holder.
std::shared_ptr<CItem> CItem::removeFromHolder() {
    if (holder_ == nullptr) {
        return {};
    }
    auto& list = holder_->items_;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list.at(i).get() == this) {
            std::shared_ptr<CItem> removed = list.removeAt(i);
            holder_ = nullptr;
            return removed;
        }
    }
    return {};
}

// Looked up by item id alone, not by this object.
CUnidentifiedItemInfo* CItem::findUnidentifiedInfo() const { return context_.findUnidentifiedItemInfo(itemId_); }

bool CItem::getUnidentified() const {
    const CUnidentifiedItemInfo* info = findUnidentifiedInfo();
    return info != nullptr && info->unidentified;
}

void CItem::setUnidentified(bool unidentified) {
    if (CUnidentifiedItemInfo* info = findUnidentifiedInfo()) {
        info->unidentified = unidentified;
    }
}

void CItem::identify() { setUnidentified(false); }

const std::u16string* CItem::getTemporaryName() const {
    const CUnidentifiedItemInfo* info = findUnidentifiedInfo();
    return info != nullptr ? &info->temporaryName : nullptr;
}

void CItem::setTemporaryName(const std::u16string& name) {
    if (CUnidentifiedItemInfo* info = findUnidentifiedInfo()) {
        // Names longer than kMaxNameLength UTF-16 units are cut; shorter ones are stored
        // unchanged.
        info->temporaryName = name.substr(0, CUnidentifiedItemInfo::kMaxNameLength);
    }
}

// An item is hidden by the kind record or, for weapons and shields only, by its own status flag.
// Only the kind record replaces the text: the temporary name when one is set, otherwise the kind's
// name.
std::u16string CItem::getDisplayName(bool withIcon) const {
    bool hidden = false;
    std::u16string text = getName();
    if (const CUnidentifiedItemInfo* info = findUnidentifiedInfo(); info != nullptr && info->unidentified) {
        hidden = true;
        text = info->temporaryName.empty() ? info->name : info->temporaryName;
    } else if ((itemType_ == kWeapon || itemType_ == kShield) && status_.getUnidentified()) {
        hidden = true;
    }

    // Bonuses show only on identified weapons and shields; tags and hollows always show their use
    // count, so a tag with 4 uses reads "name【4】" even while hidden.
    if (itemType_ == kWeapon && !hidden) {
        text = withBonus(text, status_.getAttack() - status_.getBaseAttack());
    } else if (itemType_ == kShield && !hidden) {
        text = withBonus(text, status_.getDefense() - status_.getBaseDefense());
    } else if (itemType_ == kTag || itemType_ == kHollow) {
        text = Orvex::System::formatWide(u"%s【%d】", text, status_.getUseCount());
    }
    if (!withIcon) {
        return text;
    }

    const char16_t* typeName = getItemTypeName(itemType_);
    std::u16string icon = typeName != nullptr ? typeName : u"";
    // Only one mark-up applies: frozen wins over hidden, and hidden over cursed. An unknown type
    // gives an empty icon name.
    if (status_.getFrozen()) {
        icon = u"Other";
        text = u"<1:COLOR>" + text + u"</COLOR>";
    } else if (hidden) {
        text = u"<0:COLOR>" + text + u"</COLOR>";
    } else if (status_.getCurse()) {
        icon = u"Evil";
        text = u"<3:COLOR>" + text + u"</COLOR>";
    }
    return Orvex::System::formatWide(u"<#%s:ICON>%s", icon, text);
}

// Relies on every setter clamping: each field is written back through its setter and compared with
// the saved copy, and any change marks the item invalid.
bool CItem::validateLoadedItem() {
    bool valid = true;
    // Each setter clamps; a value it changes was out of range.
    auto keep = [&valid](auto before, auto after) {
        if (before != after) {
            valid = false;
        }
    };
    const CItemStatus before = status_;
    status_.setUseCount(before.getUseCount());
    status_.setBaseAttack(before.getBaseAttack());
    status_.setAttack(before.getAttack());
    status_.setBaseDefense(before.getBaseDefense());
    status_.setDefense(before.getDefense());
    status_.setSlotCount(before.getSlotCount());
    keep(before.getUseCount(), status_.getUseCount());
    keep(before.getBaseAttack(), status_.getBaseAttack());
    keep(before.getAttack(), status_.getAttack());
    keep(before.getBaseDefense(), status_.getBaseDefense());
    keep(before.getDefense(), status_.getDefense());
    keep(before.getSlotCount(), status_.getSlotCount());

    // The repairs from here on run whether or not the range check passed, and none of them changes
    // the returned flag.
    status_.removeAbility(itemId_ == kThreeWayItem ? kThreeWayAbility : kPierceAbility);
    if (itemId_ != kWeakPointItem) {
        status_.removeAbility(kWeakPointAbility);
    }
    // Ids 0 to 3 keep a fixed number of slots: id 0 keeps 2, id 1 keeps 3, id 3 keeps 5. The count
    // is first raised to the maximum so every slot past the fixed ones can be cleared, then
    // lowered to the fixed count.
    if (itemId_ <= 3) {
        const uint32_t fixed = itemId_ == 0 ? 2 : itemId_ + 2;
        status_.setSlotCount(CItemStatus::kMaxSlotCount);
        for (uint32_t slot = fixed; slot < CItemStatus::kMaxSlotCount; ++slot) {
            status_.setSlotAbility(slot, 0);
        }
        status_.setSlotCount(fixed);
    }
    // Weights for categories 8 to 11 are always reset to zero on load.
    for (std::size_t category = 8; category <= 11; ++category) {
        categoryWeights_[category] = 0.0f;
    }
    // More than ten held items are trimmed from the end and the use count drops to zero. Otherwise
    // the use count is capped so held items plus uses stay within ten: 7 held and 5 uses become 7
    // and 3.
    if (items_.size() > kMaxHeldItems) {
        while (items_.size() > kMaxHeldItems) {
            items_.removeAt(items_.size() - 1);
        }
        status_.setUseCount(0);
    } else if (status_.getUseCount() + items_.size() > kMaxHeldItems) {
        status_.setUseCount(static_cast<uint32_t>(kMaxHeldItems - items_.size()));
    }
    return valid;
}

void CItem::onChangeFloor() {
    // The change-floor script may remove this item, or what it holds, from their holders.
    const std::shared_ptr<CItem> self = weak_from_this().lock();
    // Thawing and clearing the shop entry and cell happen before the script runs, so the script
    // already sees the item off sale.
    status_.setFrozen(false);
    status_.setShopEntryId(-1);
    status_.setCellPoint(Dungeon::kInvalidPoint.x, Dungeon::kInvalidPoint.y);
    if (!changeFloorScript_.empty()) {
        context_.runItemChangeFloorScript(*this);
    }
    // Iterates a copy of the held list, so a script that adds or removes held items cannot disturb
    // the loop; items it removes from the list still get the event.
    const auto held = items_;
    for (const auto& inside : held) {
        if (inside != nullptr) {
            inside->onChangeFloor();
        }
    }
}

}  // namespace Fenwarrow::Item
