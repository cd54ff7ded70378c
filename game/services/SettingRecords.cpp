/*
 * Converts each hand-over setting record to and from its fixed byte block, and moves that block
 * through a serializer. The toDisk and fromDisk overloads work field by field. They use
 * little-endian helpers for 32-bit numbers and UTF-16 text. serializeRecord picks the overload
 * pair from the record type and writes or reads according to the serializer's direction. A read
 * builds a complete record from a local block and assigns it only after the block has been read,
 * so a failed read leaves the caller's record untouched.
 */
#include "game/services/SettingRecords.h"

#include "engine/serialization/OxSerializer.h"

namespace Fenwarrow {

namespace {

// Stores the lowest byte first, whatever the machine's own byte order: 0x01020304 becomes 04 03 02
// 01.
void putU32(uint8_t (&out)[4], uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        out[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// The inverse of putU32: bytes 04 03 02 01 give back 0x01020304.
uint32_t getU32(const uint8_t (&in)[4]) {
    uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value |= static_cast<uint32_t>(in[i]) << (8 * i);
    }
    return value;
}

// Writes each UTF-16 unit low byte first, two bytes per unit, so the N units of the field fill the
// block exactly. Trailing zeros and the terminator are included. The N * 2 array size holds the
// two sides together at compile time.
template <std::size_t N>
void putText(uint8_t (&out)[N * 2], const std::array<char16_t, N>& text) {
    for (std::size_t i = 0; i < N; ++i) {
        out[2 * i] = static_cast<uint8_t>(text[i] & 0xFF);
        out[2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
    }
}

// Rebuilds each unit from its byte pair, low byte first; for example, bytes 41 00 give u'A'.
template <std::size_t N>
void getText(std::array<char16_t, N>& text, const uint8_t (&in)[N * 2]) {
    for (std::size_t i = 0; i < N; ++i) {
        text[i] = static_cast<char16_t>(in[2 * i] | (in[2 * i + 1] << 8));
    }
    // A saved text that fills every unit would have no terminator. Forcing the last unit to zero
    // keeps getSettingText inside the field.
    text[N - 1] = u'\0';
}

// Reads or writes one record through its saved form; a failed read changes nothing.
template <typename Disk, typename Record>
bool serializeRecord(Orvex::Serialization::OxSerializer& serializer, Record& record) {
    // The saved form is built in full first, so writeBlock always receives one contiguous block of
    // sizeof(Disk) bytes.
    if (serializer.isWriting()) {
        const Disk disk = toDisk(record);
        serializer.writeBlock(&disk, sizeof disk);
        return true;
    }
    Disk disk{};
    // The record is assigned only after readBlock reports success. This is how a short or failed
    // read leaves the record as it was.
    if (!serializer.readBlock(&disk, sizeof disk)) {
        return false;
    }
    record = fromDisk(disk);
    return true;
}

}  // namespace

CDungeonSettingDisk toDisk(const CDungeonSetting& record) {
    CDungeonSettingDisk disk{};
    // resume takes a whole byte, 1 or 0. On reading, any nonzero byte counts as set.
    disk.resume[0] = record.resume ? 1 : 0;
    putText(disk.scriptPath, record.scriptPath);
    return disk;
}

CDungeonSetting fromDisk(const CDungeonSettingDisk& disk) {
    CDungeonSetting record;
    record.resume = disk.resume[0] != 0;
    getText(record.scriptPath, disk.scriptPath);
    return record;
}

CPathSettingDisk toDisk(const CPathSetting& record) {
    CPathSettingDisk disk{};
    putText(disk.path, record.path);
    // The signed scene number is stored as its 32-bit pattern. For example, -1 goes out as FF FF
    // FF FF, and the cast in fromDisk turns it back into -1.
    putU32(disk.nextScene, static_cast<uint32_t>(record.nextScene));
    return disk;
}

CPathSetting fromDisk(const CPathSettingDisk& disk) {
    CPathSetting record;
    getText(record.path, disk.path);
    record.nextScene = static_cast<int32_t>(getU32(disk.nextScene));
    return record;
}

CWorldMapSettingDisk toDisk(const CWorldMapSetting& record) {
    CWorldMapSettingDisk disk{};
    putU32(disk.bootMode, record.bootMode);
    putText(disk.prevDungeonScriptPath, record.prevDungeonScriptPath);
    putText(disk.nextDungeonScriptPath, record.nextDungeonScriptPath);
    return disk;
}

CWorldMapSetting fromDisk(const CWorldMapSettingDisk& disk) {
    CWorldMapSetting record;
    record.bootMode = getU32(disk.bootMode);
    getText(record.prevDungeonScriptPath, disk.prevDungeonScriptPath);
    getText(record.nextDungeonScriptPath, disk.nextDungeonScriptPath);
    return record;
}

CResultSettingDisk toDisk(const CResultSetting& record) {
    CResultSettingDisk disk{};
    putText(disk.damageSourceName, record.damageSourceName);
    putText(disk.damageName, record.damageName);
    putU32(disk.lastFloorNumber, static_cast<uint32_t>(record.lastFloorNumber));
    putText(disk.lastFloorName, record.lastFloorName);
    // Flag bytes are copied unchanged in both directions, with no narrowing to 0 or 1.
    for (std::size_t i = 0; i < kResultFlagCount; ++i) {
        disk.flags[i] = record.flags[i];
    }
    putU32(disk.nextScene, static_cast<uint32_t>(record.nextScene));
    // An index past the three lists is written as kNoRankingRecord, so the block holds either
    // 0..14 or that marker. For example, 3 goes out as 3 and 20 as 0xFFFFFFFF.
    putU32(disk.rankingRecord, record.rankingIndex < kRankingRecordCount ? record.rankingIndex : kNoRankingRecord);
    for (std::size_t i = 0; i < kResultReservedBytes; ++i) {
        disk.reserved[i] = record.reserved[i];
    }
    return disk;
}

CResultSetting fromDisk(const CResultSettingDisk& disk) {
    CResultSetting record;
    getText(record.damageSourceName, disk.damageSourceName);
    getText(record.damageName, disk.damageName);
    record.lastFloorNumber = static_cast<int32_t>(getU32(disk.lastFloorNumber));
    getText(record.lastFloorName, disk.lastFloorName);
    for (std::size_t i = 0; i < kResultFlagCount; ++i) {
        record.flags[i] = disk.flags[i];
    }
    record.nextScene = static_cast<int32_t>(getU32(disk.nextScene));
    // Anything outside the lists is no record.
    const uint32_t index = getU32(disk.rankingRecord);
    // For example, 14 reads as 14 and 0 stays record 0, while 15 or 0x7FFFFFFF reads as
    // kNoRankingRecord.
    record.rankingIndex = index < kRankingRecordCount ? index : kNoRankingRecord;
    // Reserved bytes are copied unchanged both ways, so they survive a round trip.
    for (std::size_t i = 0; i < kResultReservedBytes; ++i) {
        record.reserved[i] = disk.reserved[i];
    }
    return record;
}

bool serializeDungeonSetting(Orvex::Serialization::OxSerializer& serializer, CDungeonSetting& record) {
    // The saved form is named explicitly because Disk cannot be deduced from the record argument.
    return serializeRecord<CDungeonSettingDisk>(serializer, record);
}

bool serializePathSetting(Orvex::Serialization::OxSerializer& serializer, CPathSetting& record) {
    return serializeRecord<CPathSettingDisk>(serializer, record);
}

bool serializeWorldMapSetting(Orvex::Serialization::OxSerializer& serializer, CWorldMapSetting& record) {
    return serializeRecord<CWorldMapSettingDisk>(serializer, record);
}

bool serializeResultSetting(Orvex::Serialization::OxSerializer& serializer, CResultSetting& record) {
    return serializeRecord<CResultSettingDisk>(serializer, record);
}

}  // namespace Fenwarrow
