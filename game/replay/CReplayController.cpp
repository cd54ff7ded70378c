#include "game/replay/CReplayController.h"

#include <algorithm>
#include <ctime>

#include "engine/system/OxSystemFacade.h"
#include "engine/io/OxFileReplace.h"
#include "engine/io/OxPathUtility.h"
#include "engine/system/OxStringConvert.h"
#include "engine/system/OxWideFormat.h"
#include "game/save/CSaveDataController.h"

namespace Fenwarrow::Replay {
namespace {

constexpr uint32_t kSpeedSteps[CReplayController::kSpeedCount] = {1, 2, 4, 8, 16};
constexpr char16_t kTempDirectory[] = u"Temp/";
constexpr char16_t kReplayDirectory[] = u"Replay/";
constexpr char16_t kBaseName[] = u"replay";
constexpr char16_t kReplaySuffix[] = u".lrd";
constexpr char16_t kChunkSuffix[] = u".tmp";
// What a file is written under beside its name until it is whole (see replaceFileAtomically).
constexpr char16_t kPendingSuffix[] = u".new";

bool endsWith(const std::u16string& text, const std::u16string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Whether a name in "Temp/" is that of a chunk: "replay", six digits, ".tmp".
bool isChunkName(const std::u16string& name) {
    const std::u16string prefix = kBaseName;
    const std::u16string suffix = kChunkSuffix;
    constexpr std::size_t kDigits = 6;
    if (name.size() != prefix.size() + kDigits + suffix.size() || !name.starts_with(prefix) ||
        !endsWith(name, suffix)) {
        return false;
    }
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()),
                       name.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                       [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// Whether a name in "Temp/" is the one a chunk is written under before it takes its own.
bool isPendingChunkName(const std::u16string& name) {
    const std::u16string suffix = kPendingSuffix;
    return endsWith(name, suffix) && isChunkName(name.substr(0, name.size() - suffix.size()));
}

// How every line about a replay file whose writing a stopped program left unfinished begins.
std::u16string unfinishedFault(const std::u16string& pending) {
    return pending + u": a replay file left unfinished by a program that was stopped ";
}

// Takes what is no file at an unfinished replay file's name away, with a line; true when there
// was such a thing. It is never opened: a named pipe would wait for a writer for good.
bool clearUnfinishedNonFile(const std::u16string& pending) {
    const Orvex::IO::NonFileClearing clearing = Orvex::IO::clearNonFile(pending);
    if (!clearing.found()) {
        return false;
    }
    Orvex::System::errorOutput(unfinishedFault(pending) + u"cannot be used (" +
                               Orvex::System::widen(Orvex::IO::describeFileKind(clearing.kind)) + u"); " +
                               clearing.describeOutcome());
    return true;
}

// Chunk 0 goes last: a program stopped halfway through leaves a run that starts at chunk 0,
// which the next start finds (and knows to be saved already) instead of chunks nobody looks for.
void deleteChunks(const std::vector<std::u16string>& chunks) {
    for (auto path = chunks.rbegin(); path != chunks.rend(); ++path) {
        Orvex::IO::deleteFileIfExists(*path);
    }
}

std::u16string timeNamedPath() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return Orvex::System::formatWide(u"%s%s%04d%02d%02d%02d%02d%02d%s", kReplayDirectory, kBaseName,
                                     local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                                     local.tm_sec, kReplaySuffix);
}

// Writes the replay at `path`, making `folder` only when the first try fails, so that a run that
// never writes leaves no empty folder. `error` says why the last try failed.
bool saveInFolder(const CReplayInfo& info, const std::u16string& path, const char16_t* folder, std::string& error) {
    if (saveReplayFile(info, path, &error)) {
        return true;
    }
    Orvex::IO::createDirectories(folder);
    return saveReplayFile(info, path, &error);
}

}  // namespace

CReplayController::CReplayController(IReplayContext& context) : context_(context) {
    settleUnfinishedWrites();
    reset();
}

void CReplayController::reset() {
    clear();
    info_ = std::make_shared<CReplayInfo>(context_.getRandomGenerator(), context_.getPlayerName());
    if (hasChunk(0)) {
        recoverCutShortRun();
    }
    virtualKey_ = std::make_shared<CReplayVirtualKey>();
}

void CReplayController::clear() {
    if (playerDataAside_) {
        playerDataAside_ = false;
        if (!context_.restoreGameData(playerData_)) {
            Orvex::System::errorOutput(u"The game data as it was before the playback cannot be put back; it is reset");
        }
        playerData_.clear();
    }
    info_.reset();
    virtualKey_.reset();
    speedStep_ = 1;
    mode_ = kModeOff;
    fixedStep_ = false;
    state_ = kStateStopped;
    frameIndex_ = 0;
    speedIndex_ = 0;
    chunkIndex_ = 0;
    recordedSteps_ = 0;
    mergedChunks_.clear();
    loadedPath_.clear();
}

void CReplayController::setMode(uint32_t mode) {
    if (mode == kModeRecording && mode_ != kModeRecording && info_) {
        info_->setStartData(context_.captureGameData());
    }
    mode_ = mode;
}

bool CReplayController::startPlayback() {
    if (!info_) {
        return false;
    }
    if (!playerDataAside_) {
        playerData_ = context_.captureGameData();
        if (playerData_.empty()) {
            Orvex::System::errorOutput(loadedPath_ +
                                       u": the replay is not played: the game data in play cannot be put aside");
            return false;
        }
        // A replay written without its start plays from the game data in play, as it always did.
        if (!info_->getStartData().empty() && !context_.restoreGameData(info_->getStartData())) {
            context_.restoreGameData(playerData_);
            playerData_.clear();
            Orvex::System::errorOutput(loadedPath_ +
                                       u": the replay is not played: the game data its run began with "
                                       u"cannot be read");
            return false;
        }
        playerDataAside_ = true;
    }
    mode_ = kModePlayback;
    return start();
}

bool CReplayController::start() {
    if (state_ == kStateStopped) {
        state_ = kStateRunning;
    }
    return true;
}

bool CReplayController::pause() {
    if (state_ == kStateRunning) {
        state_ = kStatePaused;
    }
    return true;
}

bool CReplayController::resume() {
    if (state_ == kStatePaused) {
        state_ = kStateRunning;
    }
    return true;
}

bool CReplayController::finish() {
    state_ = kStateFinished;
    return true;
}

bool CReplayController::stop() {
    state_ = kStateStopped;
    return true;
}

void CReplayController::setSpeed(uint32_t index) {
    if (mode_ == kModePlayback) {
        speedIndex_ = index % kSpeedCount;
    }
}

void CReplayController::update() {
    if (mode_ == kModeRecording) {
        recordStep();
    } else if (mode_ == kModePlayback && state_ == kStateRunning) {
        playStep();
    }
}

void CReplayController::recordStep() {
    virtualKey_ = std::make_shared<CReplayVirtualKey>(context_.getLiveVirtualKey());
    // After clear() there is no replay to record into until the next reset.
    if (!info_) {
        return;
    }
    info_->appendFrame(*virtualKey_, context_.getPlayTime());
    ++recordedSteps_;
    if (frameIndex_++ == kFramesPerChunk - 1) {
        frameIndex_ = 0;
        writeChunk();
    }
}

void CReplayController::writeChunk() {
    const std::u16string path = getChunkPath(chunkIndex_);
    std::string error;
    if (!saveInFolder(*info_, path, kTempDirectory, error)) {
        // The frames stay in memory and go into this same chunk number at the next try, so
        // the chunks on disk never have a gap and nothing recorded is dropped.
        Orvex::System::errorOutput(path + u": the replay chunk could not be written (" + Orvex::System::widen(error) +
                                   u"); its frames are kept in memory");
        return;
    }
    ++chunkIndex_;
    info_->getFrames().clear();
}

void CReplayController::playStep() {
    if (!virtualKey_) {
        virtualKey_ = std::make_shared<CReplayVirtualKey>();
    }
    if (const CReplayFrame* frame = getCurrentFrame()) {
        virtualKey_->loadFrame(*frame);
    }
    if (info_ && frameIndex_ < info_->getFrames().size()) {
        ++frameIndex_;
        speedStep_ = kSpeedSteps[speedIndex_];
    } else {
        state_ = kStateFinished;
        speedStep_ = 1;
    }
}

uint64_t CReplayController::getStepCount() const {
    if (mode_ == kModeRecording) {
        return recordedSteps_;
    }
    return mode_ == kModePlayback ? frameIndex_ : 0;
}

std::shared_ptr<CReplayVirtualKey> CReplayController::getVirtualKey() {
    if ((mode_ != kModeRecording && mode_ != kModePlayback) || !virtualKey_) {
        virtualKey_ = std::make_shared<CReplayVirtualKey>(context_.getLiveVirtualKey());
    }
    return virtualKey_;
}

const CReplayFrame* CReplayController::getCurrentFrame() const {
    if (!info_ || info_->getFrames().empty()) {
        return nullptr;
    }
    const auto& frames = info_->getFrames();
    return frameIndex_ < frames.size() ? &frames[frameIndex_] : &frames.back();
}

void CReplayController::recordFrame() {
    if (mode_ == kModeRecording && info_ && virtualKey_) {
        info_->appendFrame(*virtualKey_, context_.getPlayTime());
    }
}

std::u16string CReplayController::getChunkPath(uint32_t chunk) {
    return Orvex::System::formatWide(u"%s%s%06d%s", kTempDirectory, kBaseName, chunk, kChunkSuffix);
}

std::u16string CReplayController::nextChunkPath() { return getChunkPath(chunkIndex_++); }

bool CReplayController::hasChunk(uint32_t chunk) {
    // Anything standing there counts: what is not a file is refused by the read, with a line.
    return Orvex::IO::getFileKind(getChunkPath(chunk)) != Orvex::IO::FileKind::kMissing;
}

bool CReplayController::saveReplayFile(const std::u16string& path) {
    return info_ && Replay::saveReplayFile(*info_, path);
}

bool CReplayController::saveTimeNamed(const CReplayInfo& info) {
    const std::u16string path = timeNamedPath();
    std::string error;
    if (saveInFolder(info, path, kReplayDirectory, error)) {
        return true;
    }
    Orvex::System::errorOutput(path + u": the replay cannot be written (" + Orvex::System::widen(error) + u")");
    return false;
}

bool CReplayController::saveReplay() {
    if (!info_ || !saveTimeNamed(*info_)) {
        return false;
    }
    deleteMergedChunks();
    return true;
}

std::vector<std::u16string> CReplayController::collectChunks(CReplayInfo& target) {
    // Every chunk is decoded straight into one list sized for the chunks on disk, which a
    // run's worth of merging would otherwise copy again at each growth.
    uint32_t present = 0;
    while (present < kMaxChunks && hasChunk(present)) {
        ++present;
    }
    std::vector<CReplayFrame> collected;
    // No replay longer than the container holds can be written, so none is reserved for.
    const std::size_t writable = CSaveDataController::kMaxDataBytes / sizeof(CReplayFrameDisk);
    collected.reserve(std::min<std::size_t>(std::size_t{present} * kFramesPerChunk, writable) +
                      target.getFrames().size());
    std::vector<std::u16string> read;
    CReplayInfo first;
    for (uint32_t k = 0; k < present; ++k) {
        const std::u16string path = getChunkPath(k);
        const std::size_t before = collected.size();
        CReplayInfo chunk;
        if (!loadReplayChunk(chunk, collected, path)) {
            break;
        }
        // A chunk left behind by an earlier run (after a gap in the numbers) is not this run's.
        if (k == 0) {
            first.copyHeaderFrom(chunk);
        } else if (chunk.getSeed() != first.getSeed() || chunk.getTimeStamp() != first.getTimeStamp()) {
            collected.resize(before);
            break;
        }
        target.copyHeaderFrom(chunk);
        read.push_back(path);
    }
    // The frames recorded since the last chunk go after the collected ones; appending the few of
    // them is cheaper than moving the whole run up in front of them.
    auto& frames = target.getFrames();
    collected.insert(collected.end(), frames.begin(), frames.end());
    frames.swap(collected);
    return read;
}

void CReplayController::mergeTempChunks() {
    if (!info_) {
        return;
    }
    // Until the merged replay is written the chunks stay the only copy of the run on disk.
    const std::vector<std::u16string> read = collectChunks(*info_);
    mergedChunks_.insert(mergedChunks_.end(), read.begin(), read.end());
}

void CReplayController::deleteMergedChunks() {
    deleteChunks(mergedChunks_);
    mergedChunks_.clear();
}

void CReplayController::recoverCutShortRun() {
    CReplayInfo recovered;
    const std::vector<std::u16string> chunks = collectChunks(recovered);
    // Until the replay file exists the chunks are the only copy of the run. A program stopped
    // after the replay was written and before its chunks were deleted has saved it already.
    if (!chunks.empty() && (isSavedAlready(recovered) || saveTimeNamed(recovered))) {
        deleteChunks(chunks);
    }
}

bool CReplayController::isSavedAlready(const CReplayInfo& run) {
    for (const std::u16string& name : Orvex::IO::listFileNames(kReplayDirectory)) {
        if (!endsWith(name, kReplaySuffix)) {
            continue;
        }
        // The seed and the time stamp name the run; the saved replay holds at least the frames
        // of its chunks, followed by those recorded after the last chunk.
        CReplayInfo saved;
        if (loadReplayFile(saved, kReplayDirectory + name) && saved.getSeed() == run.getSeed() &&
            saved.getTimeStamp() == run.getTimeStamp() && saved.getFrames().size() >= run.getFrames().size() &&
            std::equal(run.getFrames().begin(), run.getFrames().end(), saved.getFrames().begin())) {
            return true;
        }
    }
    return false;
}

void CReplayController::settleUnfinishedWrites() {
    // What stands at a chunk's name, or at the name the chunk is written under first, and is no
    // file would be refused at every reset and would fail the write of that chunk at every try: it
    // goes once, here, and first, so that a whole chunk left unfinished can still take its name.
    for (const std::u16string& name : Orvex::IO::listAllNames(kTempDirectory)) {
        const std::u16string path = kTempDirectory + name;
        if (isPendingChunkName(name)) {
            clearUnfinishedNonFile(path);
        } else if (isChunkName(name)) {
            const Orvex::IO::NonFileClearing clearing = Orvex::IO::clearNonFile(path);
            if (clearing.found()) {
                Orvex::System::errorOutput(path + u": the replay chunk is refused: " +
                                           Orvex::System::widen(Orvex::IO::describeFileKind(clearing.kind)) + u"; " +
                                           clearing.describeOutcome());
            }
        }
    }
    for (const char16_t* directory : {kReplayDirectory, kTempDirectory}) {
        for (const std::u16string& pending : Orvex::IO::findUnfinishedReplacements(directory)) {
            if (clearUnfinishedNonFile(pending)) {
                continue;
            }
            // A whole file was written and only its rename is missing: it is what the writer
            // meant to leave. Anything less is a fragment that no later write would clear away.
            CReplayInfo written;
            if (loadReplayFile(written, pending) && Orvex::IO::finishReplacement(pending)) {
                continue;
            }
            const bool removed = Orvex::IO::deleteFileIfExists(pending);
            Orvex::System::errorOutput(unfinishedFault(pending) + (removed ? u"is removed" : u"cannot be removed"));
        }
    }
}

bool CReplayController::loadReplay(const std::u16string& path) {
    reset();
    if (!loadReplayFile(*info_, path)) {
        return false;
    }
    loadedPath_ = path;
    return true;
}

bool CReplayController::loadDefaultReplay() {
    return loadReplay(Orvex::System::formatWide(u"%s%s", kBaseName, u".lrd"));
}

}  // namespace Fenwarrow::Replay
