/*
 * Turns the game data into the common save's body and back, in one fixed order: the global flags
 * (a byte each), integers and reals, every ranking record, money and the three equipment indexes,
 * the identification table, the player's actor, each storage category's listed items, then the
 * scene settings. serialize and deserialize must keep that order in step. deserialize resets the
 * game data before reading and again on any refusal, so a half-read save never stays in play;
 * refuse records which part failed and at what body byte. peekGlobals reads one flag and one
 * integer straight from a body without loading it.
 */
#include "game/save/CGameSerializer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/serialization/OxSerializer.h"
#include "game/actor/CPlayer.h"
#include "game/gamedata/CGameDataManager.h"
#include "game/item/CItem.h"
#include "game/save/SaveRecords.h"
#include "game/services/CSettingDataManager.h"
#include "game/services/IGameContext.h"

namespace Fenwarrow {

using Orvex::Serialization::OxSerializer;

namespace {

constexpr int32_t kGlobals = CGameDataManager::kGlobalCount;

// Three blocks of kGlobals entries each; peekGlobals depends on flags coming first at one byte
// apiece, followed by the integers at four bytes apiece.
void writeGlobals(OxSerializer& serializer, const CGameDataManager& data) {
    for (int32_t i = 0; i < kGlobals; ++i) {
        serializer.writeByte(data.getGlobalFlag(i) ? 1 : 0);
    }
    for (int32_t i = 0; i < kGlobals; ++i) {
        serializer.write32(data.getGlobalInt(i));
    }
    for (int32_t i = 0; i < kGlobals; ++i) {
        serializer.write32(data.getGlobalFloat(i));
    }
}

}  // namespace

bool CGameSerializer::peekGlobals(const std::vector<uint8_t>& body, int32_t flag, bool& flagValue, int32_t integer,
                                  int32_t& intValue) {
    // Integers start right after the kGlobals flag bytes, so integer 16 begins at kGlobals + 64,
    // and the body must hold at least intAt + 4 bytes.
    const std::size_t intAt = std::size_t{kGlobals} + 4 * static_cast<std::size_t>(integer);
    if (flag < 0 || flag >= kGlobals || integer < 0 || integer >= kGlobals || body.size() < intAt + 4) {
        return false;
    }
    flagValue = body[static_cast<std::size_t>(flag)] != 0;
    uint32_t value = 0;
    // Assembles the four bytes lowest first: the bytes 01 00 00 00 give 1.
    for (std::size_t i = 0; i < 4; ++i) {
        value |= uint32_t{body[intAt + i]} << (8 * i);
    }
    intValue = static_cast<int32_t>(value);
    return true;
}

CGameSerializer::CGameSerializer(IGameContext& game, CSettingDataManager& settings, int32_t currentSceneId)
    : game_(game), settings_(settings), currentSceneId_(currentSceneId) {}

bool CGameSerializer::serialize(OxSerializer& serializer) {
    CGameDataManager* data = game_.getGameDataManager();
    if (data == nullptr || data->getPlayer() == nullptr) {
        return false;
    }
    // The scene id goes into the globals before they are written, so it changes the live game data
    // as well as the file.
    data->setGlobalInt(kSavedSceneInt, currentSceneId_);
    writeGlobals(serializer, *data);
    for (CGameDataManager::Ranking* ranking : data->getRankingLists()) {
        for (const CResultInfo& record : *ranking) {
            serializer.writeBlock(&record, sizeof(record));
        }
    }
    serializer.write32(data->getPlayerMoney());
    serializer.write32(data->getEquippedWeaponIndex());
    serializer.write32(data->getEquippedShieldIndex());
    serializer.write32(data->getEquippedAmuletIndex());
    CGameDataManager::UnidentifiedItemMap& table = data->getUnidentifiedItems();
    // The count goes first so the reader can check it against the bytes that remain before it
    // reads any entry.
    serializer.write32(static_cast<uint32_t>(table.count()));
    for (auto& entry : table) {
        serializer.write32(entry.key);
        uint8_t bytes[SaveRecords::kUnidentifiedBytes];
        SaveRecords::encodeUnidentified(entry.value, bytes);
        serializer.writeBlock(bytes, sizeof(bytes));
    }
    // A false return leaves the serializer part-written; saveCommonData then writes no file at
    // all.
    if (!serializeActor(serializer, *data->getPlayer())) {
        return false;
    }
    for (int32_t category = 0; category < CGameDataManager::kCategoryCount; ++category) {
        std::vector<const Item::CItem*> listed;
        for (const auto& item : *data->getStorageItemList(category)) {
            if (item != nullptr && item->isListedOnFloor()) {
                listed.push_back(item.get());
            }
        }
        // The count is taken after filtering, so it matches the number of items written; items
        // that are not listed on the floor are never saved.
        serializer.write32(static_cast<uint32_t>(listed.size()));
        for (const Item::CItem* item : listed) {
            if (!serializeItem(serializer, *item)) {
                return false;
            }
        }
    }
    return settings_.serialize(serializer);
}

bool CGameSerializer::deserialize(OxSerializer& serializer) {
    lastError_.clear();
    CGameDataManager* data = game_.getGameDataManager();
    // A serializer still in writing mode cannot be read from, so it is refused like a missing game
    // data manager.
    if (data == nullptr || serializer.isWriting()) {
        return refuse("there is no game data to read it into", serializer.getPosition());
    }
    // Starting from a reset means no value from the previous game survives into this one.
    data->reset();
    if (readBody(serializer, *data)) {
        const uint32_t settingsStart = serializer.getPosition();
        if (settings_.serialize(serializer)) {
            return true;
        }
        // settingsStart is taken first, so the error names the byte where the settings began
        // rather than where reading stopped.
        refuse("the scene settings end early", settingsStart);
    }
    // Reached on any refusal, including a partial body read, so the game data ends up as if there
    // were no save.
    data->reset();
    return false;
}

// Always false, so callers can write `return refuse(...)` and still record the reason.
bool CGameSerializer::refuse(const std::string& what, uint32_t at) {
    lastError_ = what + " (body byte " + std::to_string(at) + ")";
    return false;
}

// Individual reads are not checked here; readBody checks the serializer's failure state once,
// after all three loops.
void CGameSerializer::readGlobals(OxSerializer& serializer, CGameDataManager& data) {
    for (int32_t i = 0; i < kGlobals; ++i) {
        uint8_t flag = 0;
        serializer.readByte(flag);
        data.setGlobalFlag(i, flag != 0);
    }
    for (int32_t i = 0; i < kGlobals; ++i) {
        int32_t value = 0;
        serializer.read32(value);
        data.setGlobalInt(i, value);
    }
    for (int32_t i = 0; i < kGlobals; ++i) {
        float value = 0.0f;
        serializer.read32(value);
        data.setGlobalFloat(i, value);
    }
}

bool CGameSerializer::readBody(OxSerializer& serializer, CGameDataManager& data) {
    readGlobals(serializer, data);
    if (serializer.hasReadFailed()) {
        return refuse("the global flags, integers and reals end early", 0);
    }
    int32_t index = 0;
    // Records are read into the ranking lists in place, and `index` keeps counting across all the
    // lists, so the message gives a position across the whole table.
    for (CGameDataManager::Ranking* ranking : data.getRankingLists()) {
        for (CResultInfo& record : *ranking) {
            if (!serializer.readBlock(&record, sizeof(record))) {
                return refuse("ranking record " + std::to_string(index) + " ends early", serializer.getPosition());
            }
            ++index;
        }
    }
    uint32_t money = 0;
    int32_t weapon = -1;
    int32_t shield = -1;
    int32_t amulet = -1;
    if (!serializer.read32(money) || !serializer.read32(weapon) || !serializer.read32(shield) ||
        !serializer.read32(amulet)) {
        return refuse("the money and the equipment end early", serializer.getPosition());
    }
    // Read as unsigned, so a forged value past 2^31 is as large as it looks, not negative.
    data.setPlayerMoney(static_cast<int32_t>(std::min<uint32_t>(money, CGameDataManager::kMaxMoney)));
    uint32_t entries = 0;
    // Each entry takes 4 + kUnidentifiedBytes bytes (the id plus its block), so a count too large
    // for the bytes that remain is refused before anything is allocated.
    if (!serializer.readCount(entries, 4 + SaveRecords::kUnidentifiedBytes)) {
        return refuse("the identification table counts more entries than the body holds", serializer.getPosition());
    }
    for (uint32_t i = 0; i < entries; ++i) {
        uint32_t itemId = 0;
        uint8_t bytes[SaveRecords::kUnidentifiedBytes];
        if (!serializer.read32(itemId) || !serializer.readBlock(bytes, sizeof(bytes))) {
            return refuse("identification entry " + std::to_string(i) + " ends early", serializer.getPosition());
        }
        // When an item id repeats, the later entry wins.
        data.getUnidentifiedItems().insertOrAssign(itemId, SaveRecords::decodeUnidentified(bytes));
    }
    std::shared_ptr<Actor::CActor> actor;
    const uint32_t playerStart = serializer.getPosition();
    if (!deserializeActor(serializer, game_, actor)) {
        return refuse("the player's record cannot be read (its actor, items or script data)", playerStart);
    }
    auto player = std::dynamic_pointer_cast<Actor::CPlayer>(actor);
    if (player == nullptr) {
        return refuse("the player's record is not a player's", playerStart);
    }
    data.setPlayer(player);
    // An index past the player's list (a forged or edited file) equips nothing.
    const auto carried = static_cast<int32_t>(player->getItemList().size());
    // With 3 items carried, index 2 is kept, while 3 and -5 both become -1.
    const auto fit = [carried](int32_t index) { return index >= 0 && index < carried ? index : -1; };
    data.setEquippedWeaponIndex(fit(weapon));
    data.setEquippedShieldIndex(fit(shield));
    data.setEquippedAmuletIndex(fit(amulet));
    for (int32_t category = 0; category < CGameDataManager::kCategoryCount; ++category) {
        const std::string list = "storage list " + std::to_string(category);
        uint32_t count = 0;
        if (!serializer.readCount(count, SaveRecords::kMinItemBytes)) {
            return refuse(list + " counts more items than the body holds", serializer.getPosition());
        }
        for (uint32_t i = 0; i < count; ++i) {
            std::shared_ptr<Item::CItem> item;
            const uint32_t itemStart = serializer.getPosition();
            if (!deserializeItem(serializer, game_, item)) {
                return refuse(
                    list + ": item " + std::to_string(i) + " cannot be read (an unknown item or a short record)",
                    itemStart);
            }
            // This mirrors serialize, which only writes listed items, so an unlisted item here
            // cannot have come from a save this code wrote.
            if (!item->isListedOnFloor()) {
                return refuse(list + ": item " + std::to_string(i) + " is of a kind never kept in storage", itemStart);
            }
            data.getStorageItemList(category)->push_back(item);
        }
    }
    // A final check of the read-failure state catches any short read that the steps above did not
    // test.
    return !serializer.hasReadFailed() || refuse("the body ends early", serializer.getPosition());
}

}  // namespace Fenwarrow
