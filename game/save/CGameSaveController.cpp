#include "game/save/CGameSaveController.h"

#include <string>

#include "engine/io/OxFileReplace.h"
#include "engine/io/OxPathUtility.h"
#include "engine/random/OxRandomRange.h"
#include "engine/serialization/OxSerializer.h"
#include "engine/system/OxStringConvert.h"
#include "engine/system/OxSystemFacade.h"
#include "game/dungeon/CDungeon.h"
#include "game/gamedata/CGameDataManager.h"
#include "game/save/CGameSerializer.h"
#include "game/save/COldSaveDataController.h"
#include "game/save/CSaveDataController.h"
#include "game/services/IGameContext.h"

namespace Fenwarrow {

namespace {

// Free names tried for a damaged save before giving up on setting it aside.
constexpr int kSetAsideNames = 100;

}  // namespace

CGameSaveController::CGameSaveController(IGameContext& game, CSettingDataManager& settings, int32_t currentSceneId)
    : game_(game), settings_(settings), currentSceneId_(currentSceneId) {}

bool CGameSaveController::saveCommonData() {
    Orvex::Serialization::OxSerializer data;
    if (!CGameSerializer(game_, settings_, currentSceneId_).serialize(data)) {
        Orvex::System::errorOutput(std::u16string(kCommonSavePath) +
                                   u": the common save cannot be made from the game data; nothing is written");
        return false;
    }
    return writeSave(data, kCommonSavePath, u"the common save");
}

bool CGameSaveController::writeSave(const Orvex::Serialization::OxSerializer& data, const std::u16string& path,
                                    const std::u16string& what) {
    CSaveDataController container;
    container.prepareHeader();
    if (container.writeContainer(data, path)) {
        return true;
    }
    Orvex::System::errorOutput(path + u": " + what + u" cannot be written (" +
                               Orvex::System::widen(container.getLastError()) + u")");
    return false;
}

bool CGameSaveController::loadCommonData() {
    setAsidePath_.clear();
    loadError_.clear();
    const Orvex::IO::FileKind kind = Orvex::IO::getFileKind(kCommonSavePath);
    if (kind == Orvex::IO::FileKind::kMissing) {
        return false;
    }
    // What is not a file is never opened (a named pipe would wait for a writer for good); it is
    // set aside as a damaged save is, so that it is said once and a later save takes its name.
    if (kind != Orvex::IO::FileKind::kFile) {
        loadError_ = Orvex::IO::describeFileKind(kind);
    } else if (readCommonData()) {
        return true;
    }
    setAsideDamagedSave();
    if (CGameDataManager* data = game_.getGameDataManager()) {
        data->reset();
    }
    return false;
}

bool CGameSaveController::readCommonData() {
    loadError_.clear();
    Orvex::Serialization::OxSerializer data;
    CSaveDataController container;
    if (container.readContainer(data, kCommonSavePath)) {
        CGameSerializer body(game_, settings_, currentSceneId_);
        if (body.deserialize(data)) {
            return true;
        }
        loadError_ = body.getLastError();
        return false;
    }
    // The container reader refuses the old format; its own reader takes it.
    if (container.getFormatVersion() == CSaveDataController::kOldVersion) {
        COldSaveDataController old;
        if (old.loadCommonData(game_, settings_, kCommonSavePath)) {
            return true;
        }
        loadError_ = "old format: " + old.getLastError();
        return false;
    }
    loadError_ = container.getLastError();
    return false;
}

std::u16string CGameSaveController::setAside(const std::u16string& path, const std::u16string& what,
                                             const std::string& reason, const std::u16string& without) {
    const std::u16string fault = path + u": " + what + u" cannot be read (" + Orvex::System::widen(reason) + u")";
    for (int i = 0; i < kSetAsideNames; ++i) {
        const std::string number = i == 0 ? std::string() : std::to_string(i);
        const std::u16string name = path + u".bad" + std::u16string(number.begin(), number.end());
        if (Orvex::IO::renameFileNoReplace(path, name)) {
            Orvex::System::errorOutput(fault + u"; it is kept as " + name + u" and " + without);
            return name;
        }
    }
    Orvex::System::errorOutput(fault + u" and cannot be set aside");
    return {};
}

void CGameSaveController::setAsideDamagedSave() {
    setAsidePath_ = setAside(kCommonSavePath, u"the common save", loadError_, u"the game starts without a save");
}

void CGameSaveController::setAsideSuspendSave(const std::string& reason) {
    suspendError_ = reason;
    suspendSetAsidePath_ =
        setAside(kSuspendSavePath, u"the suspend save", reason, u"the game goes on without a suspended game");
}

void CGameSaveController::restoreSuspendMark(bool suspended, int32_t suspendId) {
    if (CGameDataManager* gameData = game_.getGameDataManager()) {
        gameData->setGlobalFlag(kSuspendedFlag, suspended);
        gameData->setGlobalInt(kSuspendIdInt, suspendId);
    }
}

bool CGameSaveController::saveSuspendedGame(Dungeon::CDungeon& floor) {
    CGameDataManager* gameData = game_.getGameDataManager();
    if (gameData == nullptr) {
        return false;
    }
    const bool wasSuspended = gameData->getGlobalFlag(kSuspendedFlag);
    const int32_t previousId = gameData->getGlobalInt(kSuspendIdInt);
    gameData->setGlobalFlag(kSuspendedFlag, true);
    gameData->setGlobalInt(kSuspendIdInt, Orvex::Random::getRange(game_.getRandomGenerator(), 1, kMaxSuspendId));
    // The floor goes to disk first. A program stopped between the two writes leaves a suspend
    // save that no common save names, which the title sets aside with a line; the other order
    // would leave a common save naming a floor that is not there, and the dive lost unsaid.
    Orvex::Serialization::OxSerializer data;
    if (!floor.saveFloor(data) || !writeSave(data, kSuspendSavePath, u"the suspend save")) {
        restoreSuspendMark(wasSuspended, previousId);
        return false;
    }
    if (!saveCommonData()) {
        // No common save names it: it could never be resumed.
        Orvex::IO::deleteFileIfExists(kSuspendSavePath);
        restoreSuspendMark(wasSuspended, previousId);
        return false;
    }
    return true;
}

bool CGameSaveController::readSuspendContainer(Orvex::Serialization::OxSerializer& data) {
    CSaveDataController container;
    if (!CSaveDataController::isValidSaveFile(kSuspendSavePath)) {
        // The read names the check the file fails; a header that reads but lacks the mark
        // is said as such.
        container.readContainer(data, kSuspendSavePath);
        setAsideSuspendSave(container.getLastError().empty()
                                ? "the header does not read \"HERO\" and version 1 (version byte " +
                                      std::to_string(container.getFormatVersion()) + ")"
                                : container.getLastError());
        return false;
    }
    if (!container.readContainer(data, kSuspendSavePath)) {
        setAsideSuspendSave(container.getLastError());
        return false;
    }
    return true;
}

bool CGameSaveController::setAsideSuspendSaveNotAFile() {
    const Orvex::IO::FileKind kind = Orvex::IO::getFileKind(kSuspendSavePath);
    if (kind == Orvex::IO::FileKind::kMissing || kind == Orvex::IO::FileKind::kFile) {
        return false;
    }
    setAsideSuspendSave(Orvex::IO::describeFileKind(kind));
    return true;
}

bool CGameSaveController::checkSuspendedGame(Dungeon::CDungeon& scratchFloor) {
    suspendError_.clear();
    suspendSetAsidePath_.clear();
    CGameDataManager* gameData = game_.getGameDataManager();
    if (gameData == nullptr || setAsideSuspendSaveNotAFile() || !Orvex::IO::fileExists(kSuspendSavePath)) {
        return false;
    }
    if (!Orvex::IO::fileExists(kCommonSavePath)) {
        // The game data may still name a suspend of the run before, but nothing on disk does.
        setAsideSuspendSave("there is no common save to name it");
        return false;
    }
    Orvex::Serialization::OxSerializer data;
    if (!readSuspendContainer(data)) {
        return false;
    }
    uint32_t suspendId = 0;
    if (!data.read32(suspendId)) {
        setAsideSuspendSave("the body ends before the suspend id");
        return false;
    }
    const auto expected = static_cast<uint32_t>(gameData->getGlobalInt(kSuspendIdInt));
    if (!gameData->getGlobalFlag(kSuspendedFlag) || expected == 0) {
        setAsideSuspendSave("the common save records no suspended game (it was resumed or ended)");
        return false;
    }
    if (suspendId != expected) {
        setAsideSuspendSave("it belongs to another suspended game (suspend id " + std::to_string(suspendId) +
                            ", the common save's is " + std::to_string(expected) + ")");
        return false;
    }
    // The whole floor, read as the resume will read it: a save offered for resuming resumes.
    data.setWriting(false);
    if (!scratchFloor.checkFloor(data)) {
        if (scratchFloor.hasLoadSetUpFailed()) {
            // Sound, but the game's own data lacks what its floor needs: kept for a game that has it.
            suspendError_ = scratchFloor.getLoadError();
            Orvex::System::errorOutput(
                std::u16string(kSuspendSavePath) + u": the floor in the suspend save cannot be set up (" +
                Orvex::System::widen(suspendError_) + u"); it is not offered and stays where it is");
            return false;
        }
        setAsideSuspendSave("the floor: " + scratchFloor.getLoadError());
        return false;
    }
    return true;
}

bool CGameSaveController::readSuspendedGame(Orvex::Serialization::OxSerializer& floorPart) {
    suspendError_.clear();
    suspendSetAsidePath_.clear();
    if (setAsideSuspendSaveNotAFile()) {
        return false;
    }
    if (!Orvex::IO::fileExists(kSuspendSavePath)) {
        suspendError_ = "there is no suspend save";
        Orvex::System::errorOutput(std::u16string(kSuspendSavePath) + u": the suspend save is not there to resume");
        return false;
    }
    if (!readSuspendContainer(floorPart)) {
        return false;
    }
    if (!loadCommonData()) {
        suspendError_ = "the common save cannot be read";
        Orvex::System::errorOutput(std::u16string(kCommonSavePath) +
                                   u": the common save of the suspended game cannot be read; it is not resumed");
        return false;
    }
    return true;
}

bool CGameSaveController::finishResume(const Dungeon::CDungeon& floor, bool resumed) {
    if (!resumed) {
        if (floor.isLoadRefusedAsStale() || floor.hasLoadSetUpFailed()) {
            // A sound save, of another suspend, or whose floor the game's own data cannot set up
            // now: it stays for a game that can.
            suspendError_ = floor.getLoadError();
            Orvex::System::errorOutput(std::u16string(kSuspendSavePath) +
                                       u": the floor in the suspend save cannot be resumed (" +
                                       Orvex::System::widen(suspendError_) + u"); it stays where it is");
        } else {
            setAsideSuspendSave("the floor: " + floor.getLoadError());
        }
        return false;
    }
    if (CGameDataManager* gameData = game_.getGameDataManager()) {
        gameData->setGlobalInt(kSuspendIdInt, 0);
    }
    const bool saved = saveCommonData();
    // Resumed once: gone even when the common save could not record the resume (stderr says
    // so), since a second resume of it would bring back a floor already played.
    Orvex::IO::deleteFileIfExists(kSuspendSavePath);
    return saved;
}

bool CGameSaveController::loadSuspendedGame(Dungeon::CDungeon& floor) {
    Orvex::Serialization::OxSerializer floorPart;
    if (!readSuspendedGame(floorPart)) {
        return false;
    }
    return finishResume(floor, floor.loadFloor(floorPart));
}

void CGameSaveController::settleUnfinishedWrites() {
    const auto settle = [](const std::u16string& path, const std::u16string& what, const auto& meant) {
        const std::u16string pending = path + u".new";
        const Orvex::IO::FileKind kind = Orvex::IO::getFileKind(pending);
        if (kind == Orvex::IO::FileKind::kMissing) {
            return;
        }
        const std::u16string fault = pending + u": " + what + u" left unfinished by a program that was stopped ";
        if (kind != Orvex::IO::FileKind::kFile) {
            // Never opened: a named pipe would wait for a writer for good. Left there, it would
            // fail every later save of that name.
            const std::u16string why =
                u"cannot be used (" + Orvex::System::widen(Orvex::IO::describeFileKind(kind)) + u")";
            Orvex::System::errorOutput(
                fault + why +
                (Orvex::IO::deleteFileIfExists(pending) ? u"; it is removed" : u" and cannot be removed"));
            return;
        }
        Orvex::Serialization::OxSerializer data;
        CSaveDataController container;
        if (container.readContainer(data, pending) && meant(data)) {
            if (Orvex::IO::finishReplacement(pending)) {
                Orvex::System::errorOutput(fault + u"is whole; it is put in place");
            } else {
                Orvex::System::errorOutput(fault + u"is whole but cannot be renamed to " + path + u"; it stays");
            }
            return;
        }
        if (Orvex::IO::deleteFileIfExists(pending)) {
            Orvex::System::errorOutput(fault + u"cannot be used; it is removed");
        } else {
            Orvex::System::errorOutput(fault + u"cannot be used and cannot be removed");
        }
    };
    settle(kCommonSavePath, u"a common save", [](const Orvex::Serialization::OxSerializer&) { return true; });
    settle(kSuspendSavePath, u"a suspend save", [](Orvex::Serialization::OxSerializer& data) {
        uint32_t suspendId = 0;
        if (!data.read32(suspendId)) {
            return false;
        }
        Orvex::Serialization::OxSerializer common;
        CSaveDataController container;
        bool suspended = false;
        int32_t named = 0;
        return container.readContainer(common, kCommonSavePath) &&
               CGameSerializer::peekGlobals(common.getBuffer(), kSuspendedFlag, suspended, kSuspendIdInt, named) &&
               suspended && named != 0 && static_cast<uint32_t>(named) == suspendId;
    });
}

}  // namespace Fenwarrow
