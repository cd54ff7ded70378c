/*
 * Reads a save file and prints its decoded fields as text, and builds an old-format sample save
 * for testing. describeFile checks the file's length and version byte, then picks a body reader.
 * Old files are unscrambled in place and read by describeOld. Other files are decoded through
 * CSaveDataController::readContainer and sent to the suspend, replay or common reader according to
 * the file name. Every reader walks one OxSerializer cursor in the stored field order, so each
 * field must be consumed even when nothing is printed for it. makeOldSample writes the old layout
 * in the same order describeOld reads it, then scrambles the result.
 */
#include "tools/savetool/SaveInspection.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iomanip>

#include "engine/animation/OxMADObject.h"
#include "engine/serialization/OxSerializer.h"
#include "engine/system/OxStringConvert.h"
#include "game/actor/CActorStatus.h"
#include "game/dungeon/FloorState.h"
#include "game/gamedata/CResultInfo.h"
#include "game/item/CUnidentifiedItemInfo.h"
#include "game/replay/CReplayInfo.h"
#include "game/save/CSaveDataController.h"
#include "game/save/SaveRecords.h"
#include "game/save/oldcondition/CConditionController.h"
#include "game/save/oldcondition/OldConditions.h"
#include "game/services/CSettingDataManager.h"
#include "game/services/SettingRecords.h"

namespace Orvex::Tools::SaveTool {

namespace {

using Fenwarrow::CSaveDataController;
using Orvex::Serialization::OxSerializer;

std::string text(const std::u16string& wide) { return Orvex::System::narrow(wide); }

template <std::size_t N>
std::string fieldText(const char16_t (&field)[N]) {
    // The text stops at the first zero unit, or takes all N units when none is zero; for N = 4
    // holding {'A','B',0,'C'} the result is "AB".
    return text(std::u16string(field, std::find(field, field + N, u'\0')));
}

// Bytes 0–3 are shown as the magic text and byte 4 as the version, where 1 is current, 0 is old
// and anything else is unknown; fileBytes is only printed. The header must already be unscrambled,
// as describeOld and readContainer both supply it.
void printHeader(std::ostream& out, const CSaveDataController::Header& header, std::size_t fileBytes) {
    out << "file size      " << fileBytes << " bytes\n";
    out << "magic          \"" << std::string(header.begin(), header.begin() + 4) << "\"\n";
    out << "version        " << int{header[4]}
        << (header[4] == 1   ? " (current)"
            : header[4] == 0 ? " (old)"
                             : " (unknown)")
        << "\n";
    out << "clock byte     " << int{header[5]} << "\n";
}

void printGlobals(OxSerializer& data, std::ostream& out) {
    // Three fixed blocks of 1024 entries are read: flag bytes, then 32-bit integers, then 32-bit
    // floats, 9216 bytes in all. Every entry is read even when it is zero, so the cursor lands on
    // the field that follows the block.
    std::vector<int> flags;
    for (int i = 0; i < 1024; ++i) {
        uint8_t flag = 0;
        data.readByte(flag);
        if (flag != 0) {
            flags.push_back(i);
        }
    }
    out << "global flags set:";
    for (int i : flags) {
        out << ' ' << i;
    }
    out << "\nglobal integers (non-zero):";
    for (int i = 0; i < 1024; ++i) {
        int32_t value = 0;
        data.read32(value);
        if (value != 0) {
            out << " [" << i << "]=" << value;
        }
    }
    out << "\nglobal floats (non-zero):";
    for (int i = 0; i < 1024; ++i) {
        float value = 0.0f;
        data.read32(value);
        if (value != 0.0f) {
            out << " [" << i << "]=" << value;
        }
    }
    out << "\n";
}

// The fixed-size status block is decoded into a CActorStatus and only its getters are printed, so
// the tool never depends on the raw layout.
void printStatus(const uint8_t (&bytes)[Fenwarrow::SaveRecords::kActorStatusBytes], std::ostream& out) {
    Fenwarrow::Actor::CActorStatus status;
    Fenwarrow::SaveRecords::decodeActorStatus(bytes, status);
    out << "  status       level " << status.getLevel() << ", life " << status.getLife() << "/" << status.getMaxLife()
        << ", hunger " << status.getHungerPoint() << "/" << status.getMaxHungerPoint() << ", force "
        << status.getForce() << "/" << status.getMaxForce() << ", exp " << status.getEXP() << ", direction "
        << status.getDirection() << "\n";
}

// The fixed start of an actor record, up to its status; false when the record is cut short.
bool printActorStart(OxSerializer& data, std::ostream& out, bool old) {
    std::u16string folder;
    uint32_t type = 0;
    data.readWString(folder);
    data.read32(type);
    out << "  folder       " << text(folder) << "\n  type         " << type << "\n";
    // The old layout has neither the motion block nor the turn block, so old files skip both reads
    // and the later status block still lines up.
    if (!old) {
        uint8_t motion[Fenwarrow::SaveRecords::kMotionBytes];
        data.readBlock(motion, sizeof(motion));
        std::u16string name;
        // The motion name is read as little-endian UTF-16, at most 64 units, ending at the first
        // zero unit; bytes 41 00 42 00 00 00 give "AB".
        for (std::size_t i = 0; i < 64 && (motion[2 * i] | motion[2 * i + 1]) != 0; ++i) {
            name.push_back(static_cast<char16_t>(motion[2 * i] | (motion[2 * i + 1] << 8)));
        }
        out << "  motion       " << text(name) << "\n";
    }
    uint8_t lock = 0;
    uint8_t visible = 0;
    std::u16string name;
    float speed = 0.0f;
    data.readByte(lock);
    data.readByte(visible);
    data.readWString(name);
    data.read32(speed);
    out << "  motion lock  " << int{lock} << "\n  visible      " << int{visible} << "\n  name         " << text(name)
        << "\n  speed        " << speed << "\n";
    if (!old) {
        int32_t state = 0;
        int32_t left = 0;
        uint8_t joined = 0;
        data.read32(state);
        data.read32(left);
        data.readByte(joined);
        out << "  turn         state " << state << ", actions left " << left << ", joined " << int{joined} << "\n";
    }
    uint8_t status[Fenwarrow::SaveRecords::kActorStatusBytes];
    // Only the status read is tested here. Short reads earlier in the record are caught by the
    // callers, which check hasReadFailed at the end.
    if (!data.readBlock(status, sizeof(status))) {
        return false;
    }
    printStatus(status, out);
    return true;
}

void printRemaining(OxSerializer& data, std::ostream& out, const char* what) {
    // Reports how many body bytes are left unparsed and names the sections the tool does not
    // decode, so a reader can tell a partial description from a damaged file.
    out << "  (" << data.getRemaining() << " bytes left: " << what << ")\n";
}

bool describeCommon(OxSerializer& data, std::ostream& out) {
    printGlobals(data, out);
    // There are three ranking lists of five raw CResultInfo blocks each. Every block is read even
    // when its valid byte is zero, which keeps the cursor aligned with the money field after them.
    const char* lists[] = {"score", "time", "turns"};
    for (const char* list : lists) {
        out << "ranking by " << list << ":\n";
        for (int i = 0; i < 5; ++i) {
            Fenwarrow::CResultInfo record{};
            data.readBlock(&record, sizeof(record));
            if (record.valid != 0) {
                out << "  " << i << ": " << fieldText(record.playerName) << " score " << record.score << "\n";
            }
        }
    }
    uint32_t money = 0;
    int32_t equipment[3] = {};
    data.read32(money);
    for (int32_t& index : equipment) {
        data.read32(index);
    }
    out << "money          " << money << "\nequipment      weapon " << equipment[0] << ", shield " << equipment[1]
        << ", amulet " << equipment[2] << "\n";
    uint32_t entries = 0;
    // The count is read with an upper bound of 268. When readCount fails, the description stops
    // before the loop can run over a count the file cannot hold, and describeFile reports this as
    // a body that ends early or holds an impossible count.
    if (!data.readCount(entries, 268)) {
        return false;
    }
    out << "unidentified kinds: " << entries << "\n";
    for (uint32_t i = 0; i < entries; ++i) {
        uint32_t id = 0;
        uint8_t bytes[Fenwarrow::SaveRecords::kUnidentifiedBytes];
        data.read32(id);
        data.readBlock(bytes, sizeof(bytes));
        const auto info = Fenwarrow::SaveRecords::decodeUnidentified(bytes);
        out << "  " << id << ": " << (info.unidentified ? "hidden" : "known") << " \"" << text(info.name) << "\" \""
            << text(info.temporaryName) << "\"\n";
    }
    out << "player:\n";
    // The player record comes after the unidentified-item table and uses the current layout, with
    // the motion and turn blocks present.
    if (!printActorStart(data, out, false)) {
        return false;
    }
    printRemaining(data, out, "conditions, items, sprites, script data, storage, settings");
    return !data.hasReadFailed();
}

bool describeSuspend(OxSerializer& data, std::ostream& out) {
    uint32_t id = 0;
    Fenwarrow::Dungeon::FloorState state;
    data.read32(id);
    // The floor state is copied as one raw block, so its size must match the stored record exactly
    // for the enemy count after it to line up.
    if (!data.readBlock(&state, sizeof(state))) {
        return false;
    }
    out << "suspend id     " << id << "\nfloor script   "
        << text(Fenwarrow::Dungeon::getFloorText(state.floorScriptPath)) << "\nfloor number   " << state.floorNumber
        << "\nbgm            " << text(Fenwarrow::Dungeon::getFloorText(state.currentBgmPath)) << "\n";
    uint32_t enemies = 0;
    // The enemy-folder count is bounded by 2 and read the same way as the unidentified-item count
    // above.
    if (!data.readCount(enemies, 2)) {
        return false;
    }
    out << "enemy list     ";
    for (uint32_t i = 0; i < enemies; ++i) {
        std::u16string folder;
        data.readWString(folder);
        out << text(folder) << ' ';
    }
    uint32_t turn = 0;
    uint32_t player = 0;
    uint32_t actors = 0;
    data.read32(turn);
    data.read32(player);
    data.read32(actors);
    out << "\nturn count     " << turn << "\nplayer id      " << player << "\nactors         " << actors << "\n";
    // Only the first actor is decoded, with its identity read before its record; the remaining
    // actors, the floor items and the map are left unread and counted by printRemaining.
    if (actors > 0) {
        uint32_t identity = 0;
        data.read32(identity);
        out << "first actor (id " << identity << "):\n";
        if (!printActorStart(data, out, false)) {
            return false;
        }
    }
    printRemaining(data, out, "the rest of the actors, the floor items and the map");
    return !data.hasReadFailed();
}

bool describeReplay(OxSerializer& data, std::ostream& out) {
    Fenwarrow::Replay::CReplayInfo replay;
    // All field reading is done by CReplayInfo::deserialize; a false result becomes the generic
    // body error in describeFile.
    if (!replay.deserialize(data)) {
        return false;
    }
    out << "seed           " << replay.getSeed() << "\nversion        " << text(replay.getVersion())
        << "\ndungeon script " << text(replay.getDungeonScript()) << "\nplayer name    " << text(replay.getPlayerName())
        << "\ntime stamp     " << replay.getTimeStamp() << "\nframes         " << replay.getFrames().size()
        << "\nresult score   " << replay.getResult().score << "\n";
    return true;
}

bool describeOld(const std::vector<uint8_t>& file, std::ostream& out) {
    OxSerializer data;
    // The raw bytes are loaded through the writer side and unscrambled in place, header included,
    // before the serializer is switched to reading. That is why the header is read back from the
    // same buffer.
    data.writeBlock(file.data(), file.size());
    CSaveDataController::scrambleBytes(data.getBuffer().data(), data.getBuffer().size());
    data.setWriting(false);
    CSaveDataController::Header header{};
    data.readBlock(header.data(), header.size());
    printHeader(out, header, file.size());
    // The old body has no ranking lists and no unidentified-item table: the globals are followed
    // directly by money, which is signed here, and the three equipment indices.
    printGlobals(data, out);
    int32_t money = 0;
    int32_t equipment[3] = {};
    data.read32(money);
    for (int32_t& index : equipment) {
        data.read32(index);
    }
    out << "money          " << money << "\nequipment      weapon " << equipment[0] << ", shield " << equipment[1]
        << ", amulet " << equipment[2] << "\nplayer:\n";
    if (!printActorStart(data, out, true)) {
        return false;
    }
    // The same serialize call that makeOldSample uses for writing reads the conditions here,
    // because the serializer is no longer in writing mode.
    Fenwarrow::Actor::OldCondition::CConditionController conditions(nullptr);
    if (!conditions.serialize(data)) {
        return false;
    }
    out << "  old conditions (dropped on migration):";
    for (std::size_t type = 0; type < Fenwarrow::Actor::OldCondition::CConditionController::kConditionCount; ++type) {
        // Only counter conditions are reported, and only those with a non-zero counter;
        // dynamic_cast returns null for every other kind, so those are skipped.
        if (auto* counter =
                dynamic_cast<Fenwarrow::Actor::OldCondition::CCounterCondition*>(&conditions.getCondition(type))) {
            if (counter->getCounter() != 0) {
                out << " [" << type << "] counter " << counter->getCounter();
            }
        }
    }
    out << "\n";
    printRemaining(data, out, "items, sprites, script data, storage, settings");
    return !data.hasReadFailed();
}

std::vector<uint8_t> readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty vector, which describeFile then rejects as
    // shorter than the header.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

bool describeFile(const std::string& path, std::ostream& out, std::ostream& error) {
    if (!std::filesystem::is_regular_file(path)) {
        error << path << ": no such file\n";
        return false;
    }
    const std::vector<uint8_t> file = readWhole(path);
    if (file.size() < CSaveDataController::kHeaderBytes) {
        error << path << ": shorter than the 16-byte header (" << file.size() << " bytes)\n";
        return false;
    }
    // The version byte is un-XORed with kScrambleKey, so an old file is recognised from the raw
    // bytes. Old files never go through readContainer.
    if ((file[4] ^ CSaveDataController::kScrambleKey) == CSaveDataController::kOldVersion) {
        if (!describeOld(file, out)) {
            error << path << ": the old-format body ends early or is damaged\n";
            return false;
        }
        return true;
    }
    OxSerializer data;
    CSaveDataController container;
    const std::u16string absolute = Orvex::System::widen(std::filesystem::absolute(path).string());
    if (!container.readContainer(data, absolute)) {
        // On a decode failure the header is still printed from whatever readContainer loaded,
        // before the error text.
        printHeader(out, container.getHeader(), file.size());
        error << path << ": the body cannot be decoded: " << container.getLastError() << "\n";
        return false;
    }
    printHeader(out, container.getHeader(), file.size());
    out << "body           " << data.getBuffer().size() << " bytes after decoding\n";
    // The reader is chosen by file name. A "c001" prefix selects the suspend reader and is tested
    // first, so "c001x.lrd" is read as a suspend file. Otherwise ".lrd" or ".tmp" selects the
    // replay reader, and every other name, for example "c002.sav", uses the common reader.
    const std::string name = std::filesystem::path(path).filename().string();
    bool ok = false;
    if (name.rfind("c001", 0) == 0) {
        ok = describeSuspend(data, out);
    } else if (name.ends_with(".lrd") || name.ends_with(".tmp")) {
        ok = describeReplay(data, out);
    } else {
        ok = describeCommon(data, out);
    }
    if (!ok) {
        error << path << ": the body ends early or holds a count it cannot hold\n";
    }
    return ok;
}

std::vector<uint8_t> makeOldSample(const OldSample& sample) {
    OxSerializer data;
    // The header holds the magic, then version 0 so that describeFile routes the file to
    // describeOld, then byte 5; its remaining ten bytes are zero.
    const uint8_t header[16] = {'H', 'E', 'R', 'O', 0, 0x5A};
    data.writeBlock(header, sizeof(header));
    for (int i = 0; i < 1024; ++i) {
        // The globals are chosen so that inspecting the sample prints flags "0 100", integer
        // [20]=42 and float [3]=0.5, with everything else zero.
        data.writeByte(i == 0 || i == 100 ? 1 : 0);
    }
    for (int i = 0; i < 1024; ++i) {
        data.write32(i == 20 ? 42 : 0);
    }
    for (int i = 0; i < 1024; ++i) {
        data.write32(i == 3 ? 0.5f : 0.0f);
    }
    data.write32(sample.money);
    // Only the weapon index comes from the sample; the shield and amulet indices are written as
    // -1.
    data.write32(sample.weaponIndex);
    data.write32(-1);
    data.write32(-1);

    // The player: folder, type 1, motion lock, cell-object part, status.
    data.writeWString(u"Actor/Player/HERO/");
    // This follows the old actor layout that printActorStart reads with old set: folder, type,
    // lock, visible, name and speed, with no motion block and no turn block.
    data.write32(1u);
    data.writeByte(0);
    data.writeByte(1);
    data.writeWString(u"旅人");
    data.write32(1.0f);
    Fenwarrow::Actor::CActorStatus status;
    // With level 3, life 25 and maximum life 30, the inspector's status line shows "level 3, life
    // 25/30".
    status.setLevel(3);
    status.setMaxLife(30.0f);
    status.setLife(25.0f);
    uint8_t statusBytes[Fenwarrow::SaveRecords::kActorStatusBytes];
    Fenwarrow::SaveRecords::encodeActorStatus(status, statusBytes);
    data.writeBlock(statusBytes, sizeof(statusBytes));
    // Conditions that were on when the old release saved: the migration drops them.
    Fenwarrow::Actor::OldCondition::CConditionController conditions(nullptr);
    for (std::size_t type : {6u, 13u}) {
        // The reference dynamic_cast throws std::bad_cast if either type is not a counter
        // condition. describeOld then lists both with counter 5.
        dynamic_cast<Fenwarrow::Actor::OldCondition::CCounterCondition&>(conditions.getCondition(type)).setCounter(5);
    }
    conditions.serialize(data);
    // Each item is written as its id, a byte set to 1, an empty text, a float 1.0, zeroed status
    // and weight blocks, and a zero 32-bit value.
    const auto writeItem = [&data](uint32_t id) {
        data.write32(id);
        data.writeByte(1);
        data.writeWString(u"");
        data.write32(1.0f);
        const uint8_t status[Fenwarrow::SaveRecords::kItemStatusBytes] = {};
        data.writeBlock(status, sizeof(status));
        const uint8_t weights[Fenwarrow::SaveRecords::kItemWeightsBytes] = {};
        data.writeBlock(weights, sizeof(weights));
        data.write32(0u);
    };
    data.write32(static_cast<uint32_t>(sample.playerItems.size()));
    for (uint32_t id : sample.playerItems) {
        writeItem(id);
    }
    for (int i = 0; i < 4; ++i) {
        // Four default-constructed OxMADObject records are serialized; describeOld leaves this
        // region among the unparsed bytes.
        Orvex::MossbellLib::OxMADObject().serialize(data);
    }
    // No count is written before the script values, so their number is simply the size of
    // sample.playerScriptData.
    for (int32_t value : sample.playerScriptData) {
        data.write32(value);
    }
    // Storage is written as 14 categories, each a count followed by that category's items in the
    // order they appear in the sample. For storage {(0,5),(2,7),(0,9)} the output is category 0:
    // 2, items 5 and 9; category 1: 0; category 2: 1, item 7. Entries whose category is outside
    // 0–13 are never written.
    for (int32_t category = 0; category < 14; ++category) {
        const auto count = std::count_if(sample.storage.begin(), sample.storage.end(),
                                         [category](const auto& entry) { return entry.first == category; });
        data.write32(static_cast<uint32_t>(count));
        for (const auto& [where, id] : sample.storage) {
            if (where == category) {
                writeItem(id);
            }
        }
    }
    Fenwarrow::CSettingDataManager settings;
    // The dungeon script path and the world map's next dungeon path are set to the same script
    // before the four settings records are serialized.
    Fenwarrow::setSettingText(settings.getDungeonSetting().scriptPath, u"Dungeon/DEMO10/00/00/001.lua");
    Fenwarrow::setSettingText(settings.getWorldMapSetting().nextDungeonScriptPath, u"Dungeon/DEMO10/00/00/001.lua");
    Fenwarrow::serializeDungeonSetting(data, settings.getDungeonSetting());
    Fenwarrow::serializePathSetting(data, settings.getADVSetting());
    Fenwarrow::serializePathSetting(data, settings.getMovieSetting());
    Fenwarrow::serializeWorldMapSetting(data, settings.getWorldMapSetting());
    // The old result record: three 256-unit texts, the last floor and four flags.
    uint8_t result[1544] = {};
    const std::u16string floorName = u"はじまりの洞窟";
    for (std::size_t i = 0; i < floorName.size(); ++i) {
        // The floor name is stored as little-endian UTF-16 from byte 1028, low byte first; the
        // byte values set at 1024 and 1541 are written as they stand.
        result[1028 + 2 * i] = static_cast<uint8_t>(floorName[i] & 0xFF);
        result[1028 + 2 * i + 1] = static_cast<uint8_t>(floorName[i] >> 8);
    }
    result[1024] = 4;
    result[1541] = 1;
    data.writeBlock(result, sizeof(result));
    // The dungeon setting is written a second time, after the result record.
    Fenwarrow::serializeDungeonSetting(data, settings.getDungeonSetting());

    std::vector<uint8_t> bytes = data.getBuffer();
    // Only the copy is scrambled, header included, which is the inverse of the unscrambling
    // describeOld applies to the whole file.
    CSaveDataController::scrambleBytes(bytes.data(), bytes.size());
    return bytes;
}

bool writeOldSample(const std::string& path, const OldSample& sample, std::ostream& error) {
    const std::vector<uint8_t> bytes = makeOldSample(sample);
    std::error_code ignored;
    const std::filesystem::path target(path);
    if (target.has_parent_path()) {
        // A directory that cannot be created is not reported here; it shows up below as a stream
        // that failed to write.
        std::filesystem::create_directories(target.parent_path(), ignored);
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // The stream state is checked after close, so a failure to open, write or flush all lead to
    // the same error message.
    if (!out) {
        error << path << ": the old sample save cannot be written\n";
        return false;
    }
    return true;
}

}  // namespace Orvex::Tools::SaveTool
