/*
 * Writes or reads one room through a serializer that reports its direction. The saved form is five
 * int32 fields, a counted list of gate points, and then the monster-house and shop records, each
 * behind a 0/1 presence byte. Reading builds both records in locals and gives them to the room
 * only after the whole room has been read and the serializer reports no failure.
 */
#include "game/dungeon/CRoom.h"

#include "engine/serialization/OxSerializer.h"
#include "game/dungeon/CShopInfo.h"

namespace Fenwarrow::Dungeon {

namespace {

// The bytes one gate takes in the stream (x and y as int32), handed to readCount as the size of
// one item.
constexpr uint32_t kGateBytes = 8;

// Writes the presence byte and the record behind it; false when the record refuses.
template <typename Record>
bool writeRecord(Orvex::Serialization::OxSerializer& serializer, Record* record) {
    serializer.writeByte(record != nullptr ? 1 : 0);
    return record == nullptr || record->serialize(serializer);
}

}  // namespace

bool CRoom::serialize(Orvex::Serialization::OxSerializer& serializer, const CDungeon* shopFloor) {
    if (serializer.isWriting()) {
        for (int32_t value : {roomType, top, left, right, bottom}) {
            serializer.write32(value);
        }
        serializer.write32(static_cast<uint32_t>(gates.size()));
        for (const MapPoint& gate : gates) {
            serializer.write32(gate.x);
            serializer.write32(gate.y);
        }
        // The house's result is held so that the shop is still written; the room is false when
        // either record refused.
        const bool house = writeRecord(serializer, monsterHouse.get());
        return writeRecord(serializer, shop.get()) && house;
    }
    // The old records are dropped first, so a refused read leaves the room carrying neither
    // record.
    monsterHouse.reset();
    shop.reset();
    serializer.read32(roomType);
    serializer.read32(top);
    serializer.read32(left);
    serializer.read32(right);
    serializer.read32(bottom);
    uint32_t count = 0;
    if (!serializer.readCount(count, kGateBytes)) {
        return false;
    }
    gates.assign(count, MapPoint{});
    for (MapPoint& gate : gates) {
        serializer.read32(gate.x);
        serializer.read32(gate.y);
    }
    // The records join the room only once all of it has been read.
    std::shared_ptr<CMonsterHouseInfo> house;
    std::shared_ptr<CShopInfo> restored;
    uint8_t hasMonsterHouse = 0;
    // Any value but 0 or 1 ends the read as damaged.
    if (!serializer.readByte(hasMonsterHouse) || hasMonsterHouse > 1) {
        return false;
    }
    if (hasMonsterHouse != 0) {
        house = std::make_shared<CMonsterHouseInfo>();
        if (!house->serialize(serializer)) {
            return false;
        }
    }
    uint8_t hasShop = 0;
    // A restored shop looks for its goods on the floor given, so a saved shop is refused without
    // one.
    if (!serializer.readByte(hasShop) || hasShop > 1 || (hasShop != 0 && shopFloor == nullptr)) {
        return false;
    }
    if (hasShop != 0) {
        restored = std::make_shared<CShopInfo>(*shopFloor);
        if (!restored->serialize(serializer)) {
            return false;
        }
    }
    // The plain field and gate reads report nothing themselves; this catches a short stream before
    // the records are installed.
    if (serializer.hasReadFailed()) {
        return false;
    }
    monsterHouse = std::move(house);
    shop = std::move(restored);
    return true;
}

}  // namespace Fenwarrow::Dungeon
