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

// A line about a suspend save that will never be resumed: `why` it is let go.
std::u16string diveLostLine(const std::u16string& path, const std::u16string& why) {
    return path + u": " + why + u"; the suspended dive is lost";
}

// A suspend save that no common save names is what a suspend stopped between its two writes
// leaves; `detail` says what the common save names instead. `probable` when nothing but the
// files' times tells it from a suspend save let go since.
std::u16string stoppedSuspendLine(const std::u16string& path, const std::string& detail, bool probable) {
    return diveLostLine(path, Orvex::System::widen(detail) + u": the program was " + (probable ? u"probably " : u"") +
                                  u"stopped before the suspend's common save was written");
}

std::string describeUnnamedSuspend(uint32_t suspendId, bool suspended, int32_t named) {
    if (!suspended || named == 0) {
        return "the common save names no suspended game";
    }
    return "the common save names suspend " + std::to_string(static_cast<uint32_t>(named)) + ", not this save's " +
           std::to_string(suspendId);
}

// How every line about the unfinished save at `pending` begins.
std::u16string unfinishedFault(const std::u16string& pending, const std::u16string& what) {
    return pending + u": " + what + u" left unfinished by a program that was stopped ";
}

std::u16string cannotBeUsed(const std::u16string& fault, const std::string& reason) {
    return fault + u"cannot be used (" + Orvex::System::widen(reason) + u")";
}

// An unfinished save that is not what its writer meant to leave: no later write would clear it.
void removeUnfinishedSave(const std::u16string& pending, const std::u16string& fault, const std::u16string& subject) {
    const bool removed = Orvex::IO::deleteFileIfExists(pending);
    Orvex::System::errorOutput(fault + u"; " + subject + (removed ? u" is removed" : u" cannot be removed"));
}

void putUnfinishedSaveInPlace(const std::u16string& pending, const std::u16string& path, const std::u16string& fault) {
    if (Orvex::IO::finishReplacement(pending)) {
        Orvex::System::errorOutput(fault + u"is whole; it is put in place");
    } else {
        Orvex::System::errorOutput(fault + u"is whole but cannot be renamed to " + path + u"; it stays");
    }
}

// Reads the unfinished save at `pending` into `data`; false when there is none, and when what is
// there is no file or does not read whole, which goes with a line.
bool readUnfinishedSave(const std::u16string& pending, const std::u16string& fault,
                        Orvex::Serialization::OxSerializer& data) {
    // What is no file is never opened (a named pipe would wait for a writer for good), and a
    // directory left there would fail every later save of that name.
    const Orvex::IO::NonFileClearing clearing = Orvex::IO::clearNonFile(pending);
    if (clearing.found()) {
        Orvex::System::errorOutput(cannotBeUsed(fault, Orvex::IO::describeFileKind(clearing.kind)) + u"; " +
                                   clearing.describeOutcome());
        return false;
    }
    if (clearing.kind == Orvex::IO::FileKind::kMissing) {
        return false;
    }
    CSaveDataController container;
    if (!container.readContainer(data, pending)) {
        removeUnfinishedSave(pending, cannotBeUsed(fault, container.getLastError()), u"it");
        return false;
    }
    return true;
}

// The suspend the common save names: `suspended` and the id `named`; false when the common save
// cannot be read to tell.
bool peekNamedSuspend(bool& suspended, int32_t& named) {
    Orvex::Serialization::OxSerializer common;
    CSaveDataController container;
    return container.readContainer(common, CGameSaveController::kCommonSavePath) &&
           CGameSerializer::peekGlobals(common.getBuffer(), CGameSaveController::kSuspendedFlag, suspended,
                                        CGameSaveController::kSuspendIdInt, named);
}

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

std::u16string CGameSaveController::setAside(const std::u16string& path, const std::u16string& fault,
                                             const std::u16string& subject, const std::u16string& then) {
    const std::u16string name = Orvex::IO::setAside(path);
    Orvex::System::errorOutput(fault + u"; " + subject +
                               (name.empty() ? u" cannot be set aside" : u" is kept as " + name + then));
    return name;
}

std::u16string CGameSaveController::setAsideUnreadable(const std::u16string& path, const std::u16string& what,
                                                       const std::string& reason, const std::u16string& without) {
    return setAside(path, path + u": " + what + u" cannot be read (" + Orvex::System::widen(reason) + u")", u"it",
                    u" and " + without);
}

void CGameSaveController::setAsideDamagedSave() {
    setAsidePath_ =
        setAsideUnreadable(kCommonSavePath, u"the common save", loadError_, u"the game starts without a save");
}

void CGameSaveController::setAsideSuspendSave(const std::string& reason) {
    suspendError_ = reason;
    suspendSetAsidePath_ =
        setAsideUnreadable(kSuspendSavePath, u"the suspend save", reason, u"the game goes on without a suspended game");
}

void CGameSaveController::setAsideUnnamedSuspendSave(const std::string& detail, bool probable) {
    suspendError_ = detail;
    suspendSetAsidePath_ =
        setAside(kSuspendSavePath, stoppedSuspendLine(kSuspendSavePath, detail, probable), u"its suspend save", u"");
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
        if (!setAsidePath_.empty()) {
            suspendError_ = "the common save was set aside";
            const std::u16string why =
                u"the common save that would name it could not be read at this start (it is kept as " + setAsidePath_ +
                u")";
            suspendSetAsidePath_ =
                setAside(kSuspendSavePath, diveLostLine(kSuspendSavePath, why), u"the suspend save", u"");
            return false;
        }
        // The suspend writes its floor first: nothing else leaves a suspend save with no common save.
        setAsideUnnamedSuspendSave("there is no common save", /*probable=*/false);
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
    const bool suspended = gameData->getGlobalFlag(kSuspendedFlag);
    const int32_t named = gameData->getGlobalInt(kSuspendIdInt);
    if (!suspended || named == 0 || suspendId != static_cast<uint32_t>(named)) {
        // A suspend writes its floor before the common save that names it. A common save written
        // after the floor that does not name it has most likely heard of it and let it go: a
        // resume, stopped before it deleted the save, or a save put back after its resume. An
        // older one most likely never heard of it: the suspend was stopped between its two
        // writes. Only the files' times tell the two apart, and the line says so.
        const std::string names = describeUnnamedSuspend(suspendId, suspended, named);
        int64_t suspendTime = 0;
        int64_t commonTime = 0;
        if (Orvex::IO::getModificationTime(kSuspendSavePath, suspendTime) &&
            Orvex::IO::getModificationTime(kCommonSavePath, commonTime) && commonTime > suspendTime) {
            setAsideSuspendSave(names + ", and was written after it: " +
                                (!suspended || named == 0 ? "the suspended game was probably resumed or ended"
                                                          : "this save is probably of an earlier suspend"));
        } else {
            setAsideUnnamedSuspendSave(names, /*probable=*/true);
        }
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
    settleUnfinishedCommonSave();
    settleUnfinishedSuspendSave();
}

void CGameSaveController::settleUnfinishedCommonSave() {
    const std::u16string path = kCommonSavePath;
    const std::u16string pending = path + u".new";
    const std::u16string fault = unfinishedFault(pending, u"a common save");
    Orvex::Serialization::OxSerializer data;
    // Whole, it is what its writer meant to leave.
    if (readUnfinishedSave(pending, fault, data)) {
        putUnfinishedSaveInPlace(pending, path, fault);
    }
}

void CGameSaveController::settleUnfinishedSuspendSave() {
    const std::u16string path = kSuspendSavePath;
    const std::u16string pending = path + u".new";
    const std::u16string fault = unfinishedFault(pending, u"a suspend save");
    Orvex::Serialization::OxSerializer data;
    if (!readUnfinishedSave(pending, fault, data)) {
        return;
    }
    uint32_t suspendId = 0;
    if (!data.read32(suspendId)) {
        removeUnfinishedSave(pending, cannotBeUsed(fault, "the body ends before the suspend id"), u"it");
        return;
    }
    // The suspend writes its floor first, through this new file; one stopped before the rename
    // never wrote the common save that would name it.
    if (Orvex::IO::getFileKind(kCommonSavePath) == Orvex::IO::FileKind::kMissing) {
        removeUnfinishedSave(pending, stoppedSuspendLine(pending, "there is no common save", /*probable=*/false),
                             u"its suspend save");
        return;
    }
    bool suspended = false;
    int32_t named = 0;
    if (!peekNamedSuspend(suspended, named)) {
        removeUnfinishedSave(pending, cannotBeUsed(fault, "the common save cannot be read to tell whether it names it"),
                             u"it");
        return;
    }
    // Whole and named: an older build wrote the common save first.
    if (suspended && named != 0 && static_cast<uint32_t>(named) == suspendId) {
        putUnfinishedSaveInPlace(pending, path, fault);
        return;
    }
    removeUnfinishedSave(
        pending, stoppedSuspendLine(pending, describeUnnamedSuspend(suspendId, suspended, named), /*probable=*/false),
        u"its suspend save");
}

}  // namespace Fenwarrow
