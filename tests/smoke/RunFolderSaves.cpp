/*
 * Reads the saves a run folder holds, using the game's own save container and serializer.
 * `readSaves` checks which of c000.bin, c000.bin.new, c001.bin and c001.bin.new exist and opens
 * c000.bin through `readSave`. It peeks two globals in c000.bin to see whether it names a suspend,
 * then peeks the saved scene. It then gives the body to `CommonSaveReader::read` for the traveller
 * and the ranking, and takes the first 32-bit word of c001.bin as the suspend id.
 * `CommonSaveReader` does all its set-up in its constructor, and `read` returns nothing unless
 * that set-up left `ready_` true.
 */
#include "tests/smoke/RunFolderSaves.h"

#include <algorithm>
#include <memory>

#include "engine/system/OxStringConvert.h"
#include "game/actor/CPlayer.h"
#include "game/condition/CConditionController.h"
#include "game/gamedata/CGameDataManager.h"
#include "game/item/CItemFactory.h"
#include "game/save/CGameSaveController.h"
#include "game/save/CGameSerializer.h"
#include "game/save/CSaveDataController.h"

namespace SmokeTest {
namespace {

namespace fs = std::filesystem;
using Fenwarrow::CGameSaveController;

std::vector<Orvex::Packer::PackerEntry> standIns() {
    std::vector<Orvex::Packer::PackerEntry> entries = SaveWorld::archiveEntries();
    for (Orvex::Packer::PackerEntry& entry : entries) {
        if (entry.name == u"Actor/Player/HERO/actor.lua.lcd") {
            entry.data = SaveWorld::textBytes("Actor.Command = {}");
        }
    }
    return entries;
}

// Fills `body` from the container at `path`; on failure, `fault` gets the container's last error
// and `body` should not be used.
bool readSave(const fs::path& path, Orvex::Serialization::OxSerializer& body, std::string& fault) {
    Fenwarrow::CSaveDataController container;
    if (container.readContainer(body, Orvex::System::widen(path.string()))) return true;
    fault = container.getLastError();
    return false;
}

}  // namespace

std::string Traveller::describe() const {
    return "level " + std::to_string(level) + ", money " + std::to_string(money) + ", " + std::to_string(items) +
           " items";
}

CommonSaveReader::CommonSaveReader(const fs::path& archive, const fs::path& runFolder)
    : world_(archive.string(), Orvex::System::widen(archive.string()), true, standIns()) {
    world_.context.makeConditions = [](Fenwarrow::Actor::CActor& actor) {
        return std::make_unique<Fenwarrow::Actor::Condition::CConditionController>(actor);
    };
    SaveWorld::Context game;
    std::vector<std::u16string> archives;
    for (const auto& entry : fs::directory_iterator(runFolder)) {
        const std::string name = entry.path().filename().string();  // d000.bin ... d900.bin
        // Keeps eight-character names such as "d300.bin"; "d30.bin" is too short and is left out.
        // The middle three characters are not checked to be digits.
        if (name.size() == 8 && name[0] == 'd' && name.ends_with(".bin")) {
            archives.push_back(Orvex::System::widen(entry.path().string()));
        }
    }
    // The sort is by string, so "d900.bin" comes after "d000.bin".
    std::sort(archives.begin(), archives.end());  // the patch archive last, as the game opens them
    Fenwarrow::Item::CItemFactory kinds(game);
    // All three must succeed. Because of short-circuiting, the archives are not opened if the
    // world is not ready, and the factory is not initialized if opening fails.
    ready_ = world_.ready && game.reader.openArchives(archives, Orvex::FileArchiver::OxArchiveOptions{}) == 0 &&
             kinds.initialize();
    for (const uint32_t id : kinds.getItemIDList()) world_.factory.addItemInfo(id, u"Item/A/");
}

std::optional<Traveller> CommonSaveReader::read(Orvex::Serialization::OxSerializer& body,
                                                std::vector<Fenwarrow::CResultInfo>& ranking) {
    // When `ready_` is false or deserializing fails, the result is empty and `ranking` keeps its
    // old contents.
    if (!ready_ || !Fenwarrow::CGameSerializer(world_.context, world_.settings, 0).deserialize(body)) {
        return std::nullopt;
    }
    const Fenwarrow::CGameDataManager& data = *world_.gameData;
    // `assign` replaces whatever ranking the caller passed in.
    ranking.assign(data.getRankingByScore().begin(), data.getRankingByScore().end());
    const std::shared_ptr<Fenwarrow::Actor::CPlayer> player = data.getPlayer();
    // Money is narrowed to 32 bits; `items` is the number of entries in the player's item list.
    return Traveller{player->getStatus().getLevel(), static_cast<uint32_t>(data.getPlayerMoney()),
                     static_cast<uint32_t>(player->getItemList().size())};
}

std::string Saves::describe() const {
    std::string text = std::string("c001.bin ") + (suspendSave ? "there" : "absent");
    if (suspendId) text += " (suspend id " + std::to_string(*suspendId) + ")";
    text += std::string(", c001.bin.new ") + (pendingSuspend ? "there" : "absent") + ", c000.bin.new " +
            (pendingCommon ? "there" : "absent") + ", c000.bin ";
    if (!commonSave) return text + "absent";
    // This covers both container read errors and the too-short-globals message that `readSaves`
    // sets.
    if (!commonFault.empty()) return text + "unreadable (" + commonFault + ")";
    text += named ? "naming suspend " + std::to_string(namedId)
                  : "naming no suspend (flag 15 " + std::string(suspendedFlag ? "set" : "clear") + ", integer 16 " +
                        std::to_string(namedId) + ")";
    return text + ", its traveller " + (traveller ? traveller->describe() : "unreadable");
}

Saves readSaves(const fs::path& folder, CommonSaveReader& reader) {
    Saves saves;
    saves.suspendSave = fs::exists(folder / "c001.bin");
    saves.pendingSuspend = fs::exists(folder / "c001.bin.new");
    saves.pendingCommon = fs::exists(folder / "c000.bin.new");
    saves.commonSave = fs::exists(folder / "c000.bin");
    Orvex::Serialization::OxSerializer common;
    // When the read fails, `commonFault` already holds the container's error, and the traveller
    // stays empty.
    if (saves.commonSave && readSave(folder / "c000.bin", common, saves.commonFault)) {
        if (Fenwarrow::CGameSerializer::peekGlobals(common.getBuffer(), CGameSaveController::kSuspendedFlag,
                                                    saves.suspendedFlag, CGameSaveController::kSuspendIdInt,
                                                    saves.namedId)) {
            // A set flag with id 0 still counts as not naming a suspend.
            saves.named = saves.suspendedFlag && saves.namedId != 0;
            bool unused = false;
            // Flag index 0 fills a throwaway bool; only the scene integer is wanted here.
            Fenwarrow::CGameSerializer::peekGlobals(common.getBuffer(), 0, unused,
                                                    Fenwarrow::CGameSerializer::kSavedSceneInt, saves.savedScene);
            saves.traveller = reader.read(common, saves.ranking);
        } else {
            saves.commonFault = "the body is too short for its globals";
        }
    }
    std::string fault;
    Orvex::Serialization::OxSerializer body;
    uint32_t id = 0;
    // `suspendId` is set only if c001.bin exists, its container reads, and its body holds at least
    // four bytes; the fault text is dropped.
    if (saves.suspendSave && readSave(folder / "c001.bin", body, fault) && body.read32(id)) saves.suspendId = id;
    return saves;
}

}  // namespace SmokeTest
