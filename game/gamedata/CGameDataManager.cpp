/*
 * Keeps the game's lasting state in one object: bounds-checked global flag, integer and float
 * arrays, the player with money and the indices of its equipped weapon, shield and amulet,
 * per-category storage lists, three five-place rankings, the music source and the run counters.
 * Equipment is held as indices into the player's item list. So every call that removes or reorders
 * items first takes the equipped items as pointers, then finds their new indices through
 * restoreEquipment. The player reaches the slots back through setEquipmentKeeper, which
 * createPlayer and setPlayer set and the destructor clears. reset rebuilds everything, including
 * sample rankings and a fresh player, and the constructor calls it; the music calls share one
 * mutex.
 */
#include "game/gamedata/CGameDataManager.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "game/actor/CPlayer.h"
#include "game/item/CItem.h"
#include "game/services/IGameContext.h"

namespace Fenwarrow {

namespace {

using Item::CItem;

bool inGlobalRange(int32_t index) { return index >= 0 && index < CGameDataManager::kGlobalCount; }

// One row of the built-in rankings, turned into a CResultInfo by setDefaultRankings; an empty
// equipment name stands for an empty slot.
struct SampleRecord {
    const char16_t* name;
    int32_t score;
    int32_t level;
    float life;
    int32_t force;
    float hunger;
    const char16_t* weapon;
    const char16_t* shield;
    const char16_t* amulet;
    float playTime;
    int32_t turns;
};

// The five samples are already in order of score (50000 down to 3000), play time (3600 up to 7200)
// and turns (4000 up to 8000), so each of the three rankings lists them in the same order.
constexpr SampleRecord kSampleRecords[] = {
    {u"灯守", 50000, 20, 120.0f, 12, 80.0f, u"鉄の剣", u"木の盾", u"旅の守り", 3600.0f, 4000},
    {u"渡り鳥", 30000, 15, 90.0f, 10, 60.0f, u"銅の剣", u"木の盾", u"旅の守り", 4500.0f, 5000},
    {u"砂丘の子", 15000, 10, 70.0f, 9, 50.0f, u"銅の剣", u"革の盾", u"", 5400.0f, 6000},
    {u"見習い", 8000, 6, 50.0f, 8, 40.0f, u"木の棒", u"", u"", 6300.0f, 7000},
    {u"迷い人", 3000, 3, 30.0f, 8, 30.0f, u"", u"", u"", 7200.0f, 8000},
};

constexpr const char16_t* kSampleDungeon = u"デモダンジョン";
constexpr int32_t kSampleLastFloor = 3;

// A sample record's equipment as the result writes a dive's own: the item's icon and its name;
// an empty slot stays empty.
std::u16string sampleEquipmentText(int32_t itemType, const char16_t* name) {
    const std::u16string text = name;
    // Checked before the item type name is looked up, so an empty slot gives an empty text with no
    // markup at all.
    if (text.empty()) {
        return text;
    }
    // A non-empty name becomes "<#", the type's name from getItemTypeName, ":ICON>" and then the
    // name itself.
    return u"<#" + std::u16string(Item::CItem::getItemTypeName(itemType)) + u":ICON>" + text;
}

// The valid records of a list followed by the new one, stably sorted, back into the list.
template <typename Before>
void enterRecord(CGameDataManager::Ranking& ranking, const CResultInfo& record, Before before) {
    // Only entries marked valid are kept, so zeroed places never take part in the sort and the
    // list always fills from the front.
    std::vector<CResultInfo> entries;
    for (const CResultInfo& entry : ranking) {
        if (entry.valid != 0) {
            entries.push_back(entry);
        }
    }
    // The new record goes last, so under a stable sort it stays behind any earlier record it ties
    // with: a second score of 30000 places after the one already there.
    entries.push_back(record);
    // The whole list is zeroed first, so any place the copy below does not reach ends up invalid.
    std::memset(ranking.data(), 0, sizeof(CResultInfo) * ranking.size());
    std::stable_sort(entries.begin(), entries.end(), before);
    // At most five entries go back: with scores 50000, 30000, 15000, 8000 and 3000 and a new
    // 20000, the six sort with 20000 third and 3000 falls off.
    std::copy_n(entries.begin(), std::min(entries.size(), ranking.size()), ranking.begin());
}

}  // namespace

// reset does all set-up, including the sample rankings and a new player, so the manager is ready
// once constructed.
CGameDataManager::CGameDataManager(IGameContext& context) : context_(context) { reset(); }

CGameDataManager::~CGameDataManager() {
    // The player's scripts may still read the game data: it goes while the data are whole. A
    // floor may still hold it, so it must not reach the equipment kept here any more.
    if (player_ != nullptr) {
        player_->setEquipmentKeeper(nullptr);
    }
    player_.reset();
}

bool CGameDataManager::getGlobalFlag(int32_t index) const { return inGlobalRange(index) && globalFlags_[index] != 0; }

void CGameDataManager::setGlobalFlag(int32_t index, bool value) {
    if (inGlobalRange(index)) {
        globalFlags_[index] = value ? 1 : 0;
    }
}

int32_t CGameDataManager::getGlobalInt(int32_t index) const { return inGlobalRange(index) ? globalInts_[index] : 0; }

void CGameDataManager::setGlobalInt(int32_t index, int32_t value) {
    if (inGlobalRange(index)) {
        globalInts_[index] = value;
    }
}

float CGameDataManager::getGlobalFloat(int32_t index) const {
    return inGlobalRange(index) ? globalFloats_[index] : 0.0f;
}

void CGameDataManager::setGlobalFloat(int32_t index, float value) {
    if (inGlobalRange(index)) {
        globalFloats_[index] = value;
    }
}

void CGameDataManager::createPlayer() {
    // The old player is released before the set-up, so if setup fails player_ stays null rather
    // than keeping the previous player.
    player_.reset();
    auto player = std::make_shared<Actor::CPlayer>(context_);
    // Set-up scripts may equip the starting items.
    player->setEquipmentKeeper(this);
    if (player->setup(kPlayerFolder)) {
        player_ = std::move(player);
        // Names of unidentified kinds are dropped only when the new player actually exists.
        unidentifiedItems_.clear();
    }
}

// Unlike createPlayer, this accepts null and then leaves no player; the equipment indices are not
// touched, so they must already fit the new player's list.
void CGameDataManager::setPlayer(std::shared_ptr<Actor::CPlayer> player) {
    player_ = std::move(player);
    if (player_ != nullptr) {
        player_->setEquipmentKeeper(this);
    }
}

// Only the upper end is capped: 1200000 becomes 999999, while a negative value is stored as it is.
void CGameDataManager::setPlayerMoney(int32_t value) { money_ = std::min(value, kMaxMoney); }

CGameDataManager::ItemList* CGameDataManager::getStorageItemList(int32_t category) {
    return category >= 0 && category < kCategoryCount ? &storage_[category] : nullptr;
}

std::shared_ptr<CItem> CGameDataManager::itemAt(int32_t index) const {
    // An empty slot holds -1, which gives null here; a non-negative index is read straight from
    // the player's list, so it has to be kept in step with that list.
    if (player_ == nullptr || index < 0) {
        return {};
    }
    return player_->getItemList().at(static_cast<std::size_t>(index));
}

std::shared_ptr<CItem> CGameDataManager::getEquippedWeaponItem() const { return itemAt(weaponIndex_); }

std::shared_ptr<CItem> CGameDataManager::getEquippedShieldItem() const { return itemAt(shieldIndex_); }

std::shared_ptr<CItem> CGameDataManager::getEquippedAmuletItem() const { return itemAt(amuletIndex_); }

// Shared by the three setters: slot is the member that holds that kind's index.
int32_t CGameDataManager::equip(int32_t& slot, int32_t category, const CItem* item) {
    if (item == nullptr) {
        slot = -1;
        return -1;
    }
    // A wrong category or a missing player returns before the slot is touched, so the previous
    // equipment stays.
    if (item->getItemType() != category || player_ == nullptr) {
        return -1;
    }
    const int32_t index = player_->findItem(item);
    // A negative result from findItem, for an item the player does not carry, also leaves the slot
    // as it was.
    if (index >= 0) {
        slot = index;
    }
    return index;
}

int32_t CGameDataManager::setEquippedWeaponItem(const CItem* item) { return equip(weaponIndex_, CItem::kWeapon, item); }

int32_t CGameDataManager::setEquippedShieldItem(const CItem* item) { return equip(shieldIndex_, CItem::kShield, item); }

int32_t CGameDataManager::setEquippedAmuletItem(const CItem* item) { return equip(amuletIndex_, CItem::kAmulet, item); }

void CGameDataManager::detachEquippedItem(const CItem* item) {
    if (item == nullptr) {
        return;
    }
    // A slot is cleared only when this very item is the one equipped there; another item of the
    // same category leaves everything alone.
    switch (item->getItemType()) {
        case CItem::kShield:
            if (getEquippedShieldItem().get() == item) {
                shieldIndex_ = -1;
                // Weapon and shield each also have an extra sprite on the player, emptied here;
                // the amulet has none.
                player_->getExtraSprite(Actor::CActor::kShieldSprite)->clear();
            }
            break;
        case CItem::kWeapon:
            if (getEquippedWeaponItem().get() == item) {
                weaponIndex_ = -1;
                player_->getExtraSprite(Actor::CActor::kWeaponSprite)->clear();
            }
            break;
        case CItem::kAmulet:
            if (getEquippedAmuletItem().get() == item) {
                amuletIndex_ = -1;
            }
            break;
        default:
            break;
    }
}

// Looks each item up by identity in the player's current list and stores where it now stands;
// player_ must be set.
void CGameDataManager::restoreEquipment(const std::shared_ptr<CItem>& weapon, const std::shared_ptr<CItem>& shield,
                                        const std::shared_ptr<CItem>& amulet) {
    weaponIndex_ = player_->findItem(weapon.get());
    shieldIndex_ = player_->findItem(shield.get());
    amuletIndex_ = player_->findItem(amulet.get());
}

std::shared_ptr<CItem> CGameDataManager::removePlayerItem(const CItem* item) {
    if (item == nullptr || player_ == nullptr) {
        return {};
    }
    // Taken as pointers before removal, because every item after the removed one moves down by
    // one: with A, B (weapon, 1), C (shield, 2), removing A leaves B at 0 and C at 1.
    const std::shared_ptr<CItem> weapon = getEquippedWeaponItem();
    const std::shared_ptr<CItem> shield = getEquippedShieldItem();
    const std::shared_ptr<CItem> amulet = getEquippedAmuletItem();
    detachEquippedItem(item);
    std::shared_ptr<CItem> removed = player_->removeItem(item);
    // The list has shifted: find the remaining equipped items again.
    restoreEquipment(weapon.get() != item ? weapon : nullptr, shield.get() != item ? shield : nullptr,
                     amulet.get() != item ? amulet : nullptr);
    return removed;
}

void CGameDataManager::dropPlayerItem(const CItem* item) {
    if (item == nullptr) {
        return;
    }
    std::shared_ptr<CItem> removed = removePlayerItem(item);
    // An item whose category has no storage list (outside 0..13) leaves the player but is not kept
    // here.
    if (ItemList* list = removed != nullptr ? getStorageItemList(removed->getItemType()) : nullptr) {
        list->push_back(std::move(removed));
    }
}

std::shared_ptr<CItem> CGameDataManager::removeStorageItem(const CItem* item) {
    // The item's category picks the only list searched, and the match is by pointer, not by equal
    // contents.
    ItemList* list = item != nullptr ? getStorageItemList(item->getItemType()) : nullptr;
    if (list == nullptr) {
        return {};
    }
    for (std::size_t i = 0; i < list->size(); ++i) {
        if (list->at(i).get() == item) {
            return list->removeAt(i);
        }
    }
    return {};
}

void CGameDataManager::storageItemToPlayer(const CItem* item) {
    std::shared_ptr<CItem> removed = removeStorageItem(item);
    if (removed != nullptr && player_ != nullptr) {
        player_->addItem(removed);
    }
}

void CGameDataManager::clearPlayerBelongings() {
    if (player_ != nullptr) {
        // Items are removed from the front until none remain; the storage lists are left as they
        // are.
        while (!player_->getItemList().empty()) {
            player_->removeItem(player_->getItemList().at(0).get());
        }
    }
    money_ = 0;
    // The slots are reset by hand because nothing above goes through detachEquippedItem.
    weaponIndex_ = shieldIndex_ = amuletIndex_ = -1;
    unidentifiedItems_.clear();
}

void CGameDataManager::sortPlayerItems() {
    if (player_ == nullptr) {
        return;
    }
    // Kept as pointers so the equipped items can be found again once the list is rebuilt.
    const std::shared_ptr<CItem> weapon = getEquippedWeaponItem();
    const std::shared_ptr<CItem> shield = getEquippedShieldItem();
    const std::shared_ptr<CItem> amulet = getEquippedAmuletItem();

    std::array<std::shared_ptr<CItem>, kCategoryCount> equipped;
    std::array<std::vector<std::shared_ptr<CItem>>, kCategoryCount> byCategory;
    std::vector<std::shared_ptr<CItem>> unsorted;
    // Each item lands in exactly one group: equipped, its category's list, or unsorted.
    for (const auto& item : player_->getItemList()) {
        const int32_t category = item->getItemType();
        const bool isEquipped = item == weapon || item == shield || item == amulet;
        if (category < 0 || category >= kCategoryCount) {
            unsorted.push_back(item);  // not a category of the game; kept at the end
        } else if (isEquipped) {
            equipped[category] = item;
        } else {
            byCategory[category].push_back(item);
        }
    }
    // The list is emptied before refilling; the local groups still hold every item.
    while (!player_->getItemList().empty()) {
        player_->removeItem(player_->getItemList().at(0).get());
    }
    for (auto& list : byCategory) {
        // Each display name is read once as a key; the stable sort keeps items with equal names in
        // their old order.
        std::vector<std::pair<std::u16string, std::shared_ptr<CItem>>> keyed;
        for (auto& item : list) {
            keyed.emplace_back(item->getDisplayName(false), item);
        }
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = 0; i < list.size(); ++i) {
            list[i] = keyed[i].second;
        }
    }
    // Equipped items come first in order of their category index, then categories 0..13 each
    // sorted by name, then items of unknown categories.
    for (const auto& item : equipped) {
        if (item != nullptr) {
            player_->addItem(item);
        }
    }
    for (const auto& list : byCategory) {
        for (const auto& item : list) {
            player_->addItem(item);
        }
    }
    for (const auto& item : unsorted) {
        player_->addItem(item);
    }
    // The equipped items now stand at new places; this points the slots at the same items again.
    restoreEquipment(weapon, shield, amulet);
}

bool CGameDataManager::playBGM(const std::u16string& path, bool force) {
    std::lock_guard<std::mutex> lock(bgmLock_);
    // Without force, a repeated path returns false and the music goes on without a restart.
    if (!force && path == bgm_.path) {
        return false;
    }
    if (bgm_.source != nullptr) {
        bgm_.source->stop();
        bgm_.reset();
    }
    // The path is recorded before the device check, so after a failed start a later non-forced
    // call with the same path also returns false.
    bgm_.path = path;
    const auto device = context_.getAudioDevice();
    if (device == nullptr) {
        return false;
    }
    bgm_.source = device->createSource(path, &context_.getMusicReader(), kStreamSource);
    if (bgm_.source == nullptr) {
        return false;
    }
    bgm_.source->setLoopCount(0xFFFFFFFFu);
    bgm_.source->play();
    return true;
}

std::shared_ptr<Orvex::AudioSystem::IOrvexAudioSource> CGameDataManager::getBGMSource() {
    std::lock_guard<std::mutex> lock(bgmLock_);
    return bgm_.source;
}

void CGameDataManager::stopBGM() {
    std::lock_guard<std::mutex> lock(bgmLock_);
    if (bgm_.source != nullptr) {
        bgm_.source->stop();
        bgm_.reset();
    }
}

void CGameDataManager::addRankingRecord(const CResultInfo& record) {
    // The score ranking puts the highest score first.
    enterRecord(rankingByScore_, record, [](const CResultInfo& a, const CResultInfo& b) { return a.score > b.score; });
    // The clock and the turns count only while a replay records (or plays): a dive that was not
    // recorded (one resumed, or begun from the developer's list) has neither, and its 00:00:00
    // would take the first places for good.
    if (record.cleared == 0 || !(record.playTime > 0.0f)) {
        // The negated comparison turns away a NaN play time as well as zero or negative ones.
        return;
    }
    // Shortest play time first.
    enterRecord(rankingByTime_, record,
                [](const CResultInfo& a, const CResultInfo& b) { return a.playTime < b.playTime; });
    // Fewest turns first.
    enterRecord(rankingByTurns_, record,
                [](const CResultInfo& a, const CResultInfo& b) { return a.turnCount < b.turnCount; });
}

// Builds each sample as a cleared result and enters it through addRankingRecord, so all three
// rankings receive the five samples; reset zeroes the rankings before calling this.
void CGameDataManager::setDefaultRankings() {
    for (const SampleRecord& sample : kSampleRecords) {
        CResultInfo record{};
        record.valid = 1;
        record.score = sample.score;
        CResultInfo::setText(record.playerName, sample.name);
        // A status is filled and read back, so values the sample does not give, such as maximum
        // hunger, attack and defense, come from the status class.
        Actor::CActorStatus status;
        status.setLevel(sample.level);
        status.setMaxLife(sample.life);
        status.setLife(sample.life);
        status.setMaxForce(sample.force);
        status.setForce(sample.force);
        status.setHungerPoint(sample.hunger);
        record.status = CResultActorStatus{status.getDirection(),
                                           status.getTurnCount(),
                                           status.getLevel(),
                                           status.getMaxLife(),
                                           status.getLife(),
                                           status.getMaxHungerPoint(),
                                           status.getHungerPoint(),
                                           status.getMaxForce(),
                                           status.getForce(),
                                           status.getAttack(),
                                           status.getDefense(),
                                           status.getPower(),
                                           status.getEXP(),
                                           0,
                                           0,
                                           1,
                                           {}};
        CResultInfo::setText(record.weaponText, sampleEquipmentText(Item::CItem::kWeapon, sample.weapon));
        CResultInfo::setText(record.shieldText, sampleEquipmentText(Item::CItem::kShield, sample.shield));
        CResultInfo::setText(record.amuletText, sampleEquipmentText(Item::CItem::kAmulet, sample.amulet));
        // Each sample cleared the demo dungeon, so that its result reads as a real one does.
        CResultInfo::setText(record.text3, kSampleDungeon);
        record.value = kSampleLastFloor;
        record.playTime = sample.playTime;
        record.turnCount = sample.turns;
        record.cleared = 1;
        addRankingRecord(record);
    }
}

// Order matters: rankings are zeroed before the samples enter, and createPlayer runs before money,
// storage, equipment slots and unidentified names are cleared, so these end empty after the
// set-up.
void CGameDataManager::reset() {
    {
        // The frame reads the music record while a floor's worker may be starting the music.
        std::lock_guard<std::mutex> lock(bgmLock_);
        bgm_.reset();
    }
    globalFlags_.fill(0);
    globalInts_.fill(0);
    globalFloats_.fill(0.0f);
    for (Ranking* ranking : {&rankingByScore_, &rankingByTime_, &rankingByTurns_}) {
        std::memset(ranking->data(), 0, sizeof(CResultInfo) * ranking->size());
    }
    runTime_ = 0.0f;
    runTurns_ = 0;
    enemyGenerated_ = false;
    setDefaultRankings();
    createPlayer();
    money_ = 0;
    for (ItemList& list : storage_) {
        list.clear();
    }
    weaponIndex_ = shieldIndex_ = amuletIndex_ = -1;
    unidentifiedItems_.clear();
}

}  // namespace Fenwarrow
