// The saved forms of the shop and monster-house records. They live with the map rather than
// with the shop's rules (which reach into the floor), since the map reads and writes its rooms.
#include <algorithm>

#include "engine/serialization/OxSerializer.h"
#include "game/dungeon/CShopInfo.h"

namespace Fenwarrow::Dungeon {

namespace {

// Four int32 per entry, the 16 bytes the header's static_assert pins, given to readCount as the
// size of one entry.
constexpr uint32_t kEntryBytes = sizeof(ShopEntry);

// True when a zero unit appears anywhere in the array.
template <std::size_t N>
bool isTerminated(const std::array<char16_t, N>& text) {
    return std::find(text.begin(), text.end(), u'\0') != text.end();
}

}  // namespace

void CShopInfo::clear() {
    entries_.clear();
    bgmPath_.fill(u'\0');
}

bool CShopInfo::serialize(Orvex::Serialization::OxSerializer& serializer) {
    if (serializer.isWriting()) {
        // Refused before anything is written, so a refused path leaves the stream untouched.
        if (!isTerminated(bgmPath_)) {
            return false;
        }
        // The whole 256-byte array goes out as held, trailing zeros included.
        serializer.writeBlock(bgmPath_.data(), sizeof(bgmPath_));
        serializer.write32(static_cast<uint32_t>(entries_.size()));
        for (const ShopEntry& entry : entries_) {
            for (int32_t value : {entry.entryId, entry.x, entry.y, entry.price}) {
                serializer.write32(value);
            }
        }
        return true;
    }
    // Cleared first, so nothing from before can mix with what is read.
    clear();
    uint32_t count = 0;
    if (!serializer.readBlock(bgmPath_.data(), sizeof(bgmPath_)) || !isTerminated(bgmPath_) ||
        !serializer.readCount(count, kEntryBytes)) {
        clear();
        return false;
    }
    // Each field is read in turn; a short stream is caught afterwards by hasReadFailed.
    entries_.assign(count, ShopEntry{});
    for (ShopEntry& entry : entries_) {
        serializer.read32(entry.entryId);
        serializer.read32(entry.x);
        serializer.read32(entry.y);
        serializer.read32(entry.price);
    }
    // A failed read clears the shop, so it is never left half restored.
    if (serializer.hasReadFailed()) {
        clear();
        return false;
    }
    return true;
}

// Both fields are read before either terminator is checked, and a refused read zeroes the whole
// record.
bool CMonsterHouseInfo::serialize(Orvex::Serialization::OxSerializer& serializer) {
    if (serializer.isWriting()) {
        if (!isTerminated(houseName) || !isTerminated(bgmPath)) {
            return false;
        }
        serializer.writeBlock(houseName.data(), sizeof(houseName));
        serializer.writeBlock(bgmPath.data(), sizeof(bgmPath));
        return true;
    }
    if (!serializer.readBlock(houseName.data(), sizeof(houseName)) ||
        !serializer.readBlock(bgmPath.data(), sizeof(bgmPath)) || !isTerminated(houseName) || !isTerminated(bgmPath)) {
        *this = CMonsterHouseInfo{};
        return false;
    }
    return true;
}

}  // namespace Fenwarrow::Dungeon
