#pragma once
// The replay in progress. While the player plays (recording) every input step stores a
// snapshot of the twelve keys; frames are spilled to numbered chunk files under "Temp/" so that
// a crash loses little, merged into one replay file under "Replay/" when the run ends or at the
// next start. During playback each input step loads the next recorded frame into the key
// table that the game hands to its input readers.
//
// Game thread only. One controller exists for the program's life.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/replay/CReplayInfo.h"
#include "game/replay/CReplayVirtualKey.h"
#include "game/replay/IReplayContext.h"

namespace Fenwarrow::Replay {

class CReplayController {
public:
    static constexpr uint32_t kModeOff = 0;
    static constexpr uint32_t kModeRecording = 1;
    static constexpr uint32_t kModePlayback = 2;

    static constexpr uint32_t kStateStopped = 0;
    static constexpr uint32_t kStateRunning = 1;
    static constexpr uint32_t kStatePaused = 2;
    static constexpr uint32_t kStateFinished = 3;

    static constexpr uint32_t kSpeedCount = 5;
    static constexpr uint32_t kFramesPerChunk = 602;
    static constexpr uint32_t kMaxChunks = 65535;

    explicit CReplayController(IReplayContext& context);
    CReplayController(const CReplayController&) = delete;
    CReplayController& operator=(const CReplayController&) = delete;

    // A new replay (which reseeds the game's generator) and an empty key table. Chunks left by
    // a run that was cut short are first merged and saved as a replay file, unless a replay of
    // that run is saved already; they are deleted only once that file exists, and the new
    // replay stays the fresh one.
    void reset();
    // No replay and no key table; mode off, state stopped, speed 1, counters 0.
    void clear();

    bool start();   // stopped -> running
    bool pause();   // running -> paused
    bool resume();  // paused -> running
    bool finish();  // -> finished
    bool stop();    // -> stopped

    // Playback only: the speed index becomes index mod 5 (unsigned), effective at the next update.
    void setSpeed(uint32_t index);

    // One input step; called by every input reader right before it reads the keys.
    void update();

    // The key table of the current step. With the mode off (or no table yet) it is first
    // replaced by a snapshot of the live keys.
    std::shared_ptr<CReplayVirtualKey> getVirtualKey();

    // Null without a replay or frames; the frame at the frame index, else the last frame.
    // The pointer is valid until the next change of the replay.
    const CReplayFrame* getCurrentFrame() const;

    // In recording mode, appends a frame made from the current key table.
    void recordFrame();

    static std::u16string getChunkPath(uint32_t chunk);
    std::u16string nextChunkPath();

    bool saveReplayFile(const std::u16string& path);
    // To "Replay/replayYYYYMMDDhhmmss.lrd" (local time), creating "Replay/" when needed. Once it
    // is written, the chunks merged into it are deleted; a replay that cannot be written is said
    // on the error output, naming the file and why, and so is a chunk.
    bool saveReplay();
    // Puts the frames of chunk 0, 1, ... (up to the first missing, unreadable or foreign one)
    // in front of the replay's frames and takes the header of the last chunk read. The chunks
    // stay on disk until saveReplay has written the replay or deleteMergedChunks is called.
    void mergeTempChunks();
    // Deletes the chunks merged so far: the player chose not to keep the replay.
    void deleteMergedChunks();

    // Resets, then reads the replay file. On failure the replay is the fresh one of the reset.
    bool loadReplay(const std::u16string& path);
    // Plays the loaded replay back from the game data its run began with (a replay written without
    // it, from the game data in play): the player's own game data is put aside until the playback
    // is cleared, and comes back then as it was. False, with the player's data in play again and
    // the replay still stopped, when the run's start cannot be read.
    bool startPlayback();
    // Whether the game data in play is a playback's, the player's own being put aside: nothing of
    // it is for the player's save.
    bool isPlayerDataAside() const { return playerDataAside_; }
    bool loadDefaultReplay();
    // The file the replay was loaded from; empty for one being recorded, and after a clear.
    const std::u16string& getLoadedPath() const { return loadedPath_; }

    // Entering recording keeps the game data in play as the run's start, so that its playback
    // can begin where the run did.
    void setMode(uint32_t mode);
    // Whether the game advances by a fixed step each pass: while a replay records or plays back,
    // and in a run that is not recorded but goes on from one that was (a resumed run), so that
    // it plays on as the suspended run would have under the same keys. Clear cancels the latter.
    bool isFixedStep() const { return mode_ != kModeOff || fixedStep_; }
    void setFixedStep(bool fixed) { fixedStep_ = fixed; }
    uint32_t getMode() const { return mode_; }
    uint32_t getState() const { return state_; }
    uint32_t getSpeedStep() const { return speedStep_; }
    uint32_t getSpeedIndex() const { return speedIndex_; }
    uint32_t getFrameIndex() const { return frameIndex_; }
    // Input steps recorded or played back since the replay began (0 with the mode off): the
    // same number names the same step in a run and in its playback.
    uint64_t getStepCount() const;
    uint32_t getChunkIndex() const { return chunkIndex_; }
    std::shared_ptr<CReplayInfo> getInfo() const { return info_; }

private:
    void recordStep();
    void playStep();
    void writeChunk();
    // Whether anything stands at chunk `chunk`'s path, file or not.
    static bool hasChunk(uint32_t chunk);
    // Reads the chunks of one run into target; returns the paths of the chunks read.
    std::vector<std::u16string> collectChunks(CReplayInfo& target);
    void recoverCutShortRun();
    // Whether "Replay/" holds a replay of the run whose chunks were read into `run`.
    static bool isSavedAlready(const CReplayInfo& run);
    // Replay and chunk files whose writing a stopped program left unfinished (".new"): a whole
    // one takes its place, any other is removed, a named pipe or a link in its place too. What
    // stands at a chunk's name, or at the name a chunk is written under first, and is no file is
    // removed, or set aside when it is a directory, with a line.
    static void settleUnfinishedWrites();
    static bool saveTimeNamed(const CReplayInfo& info);

    IReplayContext& context_;
    std::shared_ptr<CReplayInfo> info_;
    uint32_t speedStep_ = 1;
    uint32_t mode_ = kModeOff;
    bool fixedStep_ = false;
    uint32_t state_ = kStateStopped;
    uint32_t frameIndex_ = 0;
    uint32_t speedIndex_ = 0;
    uint32_t chunkIndex_ = 0;
    // Frames appended by recording since the last clear, whatever went to chunks.
    uint64_t recordedSteps_ = 0;
    std::shared_ptr<CReplayVirtualKey> virtualKey_;
    // Chunk files merged into info_ and not yet deleted.
    std::vector<std::u16string> mergedChunks_;
    std::u16string loadedPath_;
    // The player's game data while a playback plays from its own.
    std::vector<uint8_t> playerData_;
    bool playerDataAside_ = false;
};

}  // namespace Fenwarrow::Replay
