#pragma once
// The game's two save files and what goes into them: the common save "c000.bin" (everything
// kept across runs) and the suspend save "c001.bin" (one floor in progress). Each operation
// makes its own serializer and container on the stack; nothing is kept between calls but the
// files and the game data.
//
// A common save that cannot be read is never written over: it is set aside under a new name
// ("c000.bin.bad", or the first free "c000.bin.badN") before anything can save again, the game
// data is reset as if there had been no save, and a line on the error output says so. A damaged
// suspend save is set aside the same way ("c001.bin.bad"), so that the end of the run, which
// deletes "c001.bin", cannot take it; the game goes on as without a suspended game. A sound
// suspend save of another suspend (its id no longer matches) stays where it is when a resume
// refuses it, and is set aside when the title looks for a game to resume.
#include <cstdint>
#include <string>

namespace Orvex::Serialization {
class OxSerializer;
}

namespace Fenwarrow {

class CSettingDataManager;
class IGameContext;
namespace Dungeon {
class CDungeon;
}

class CGameSaveController {
public:
    static constexpr const char16_t* kCommonSavePath = u"c000.bin";
    static constexpr const char16_t* kSuspendSavePath = u"c001.bin";
    // Global flag 15: a suspended game exists; global integer 16: the id tying the two files.
    static constexpr int32_t kSuspendedFlag = 15;
    static constexpr int32_t kSuspendIdInt = 16;
    static constexpr int32_t kMaxSuspendId = 999999999;

    // The context must have a game data manager. The scene id is that of the scene on top of
    // the stack, which the common save records.
    CGameSaveController(IGameContext& game, CSettingDataManager& settings, int32_t currentSceneId);
    CGameSaveController(const CGameSaveController&) = delete;
    CGameSaveController& operator=(const CGameSaveController&) = delete;
    virtual ~CGameSaveController() = default;

    // A save that cannot be made or written is said on the error output, naming the file and
    // why; so is the suspend save's.
    bool saveCommonData();
    // False when there is no common save or it cannot be read (then set aside, see above). An
    // old-format file is migrated; the next saveCommonData writes it in the current format.
    bool loadCommonData();

    // Marks the game as suspended under a new id and writes the floor into the suspend save,
    // then the common save that names it: a common save names a suspend only once its floor is
    // whole on disk. When either cannot be written the game data keeps the mark it had and no
    // suspend save is left behind.
    bool saveSuspendedGame(Dungeon::CDungeon& floor);

    // Resuming runs in three steps, so that the floor can be read on the floor's worker while
    // the game data is touched on the game thread only:
    // - readSuspendedGame (game thread): the suspend save's body into `floorPart`, and the
    //   common save into the game data. False, said on stderr, when either cannot be read (a
    //   damaged suspend save is set aside).
    // - the floor reads `floorPart` (CDungeon::loadFloor), which checks the suspend id;
    // - finishResume (game thread): a floor that was read and is in play clears the suspend id
    //   and writes the common save, and the suspend save is deleted, so that it never resumes
    //   twice (even when the common save cannot be written: stderr says so, and the result is
    //   false). A floor that could not be read writes nothing: the suspend save is set aside,
    //   or kept where it is when it belongs to another suspend or the game's own data cannot
    //   set its floor up.
    bool readSuspendedGame(Orvex::Serialization::OxSerializer& floorPart);
    bool finishResume(const Dungeon::CDungeon& floor, bool resumed);
    // The three steps at once, on the calling thread.
    bool loadSuspendedGame(Dungeon::CDungeon& floor);
    // Whether the suspend save can be offered for resuming, with the common save already read
    // into the game data: it exists, a common save is there, it carries the suspend id the
    // common save records, and its floor reads whole into `scratchFloor` (a floor never
    // initialized, thrown away after).
    // One that cannot be resumed is set aside, as a damaged one is at resuming, so that it is
    // neither offered again nor taken for a sound one, with a line that says why: damaged; the
    // common save that could name it set aside at this start (loadCommonData of this
    // controller, or noteCommonSaveSetAside); with no common save, left by a suspend stopped
    // between its two writes, whose dive is lost. Beside a common save that names no suspend or
    // another, only the files' times tell why, and the line says "probably": resumed or ended
    // already, or of an earlier suspend, when the common save was written after it; otherwise
    // left by a suspend stopped between its two writes.
    // A sound one whose floor the game's own data cannot set up (its title image is not in the
    // archives) is not offered and stays, with a line.
    bool checkSuspendedGame(Dungeon::CDungeon& scratchFloor);
    // Saves whose writing a stopped program left unfinished ("c000.bin.new", "c001.bin.new"):
    // a whole common save is what its writer meant to leave and is put in place; a whole
    // suspend save only when the common save names its suspend id (the order of the writes of
    // an older build); one that cannot be renamed stays. A whole suspend save that the common
    // save does not name is that of a suspend stopped before its common save: its dive is lost.
    // Anything else is removed, a named pipe or a link in a new file's place too; a directory
    // there is set aside as a damaged save is. Each is said on stderr, with why.
    static void settleUnfinishedWrites();
    // Which check refused the suspend save in the last loadSuspendedGame, and the name a
    // damaged one was given; empty when none.
    const std::string& getSuspendLoadError() const { return suspendError_; }
    const std::u16string& getSuspendSetAsidePath() const { return suspendSetAsidePath_; }

    // The name a damaged common save was given by the last loadCommonData; empty when none.
    const std::u16string& getSetAsidePath() const { return setAsidePath_; }
    // Tells a controller made after the load that the common save was set aside under `path`
    // at this start, so that checkSuspendedGame says so of a suspend save it finds alone.
    void noteCommonSaveSetAside(const std::u16string& path) { setAsidePath_ = path; }
    // Which check refused the common save in the last loadCommonData; empty when none did.
    const std::string& getLoadError() const { return loadError_; }

private:
    // Writes `data` as the container file at `path`; a failure is said, naming `what` it held.
    static bool writeSave(const Orvex::Serialization::OxSerializer& data, const std::u16string& path,
                          const std::u16string& what);
    bool readCommonData();
    void setAsideDamagedSave();
    // Gives what stands at `path` the first free name of path + ".bad", path + ".bad1", ... and
    // returns it, with a line on the error output: `fault`, then that `subject` is kept under
    // that name, then `then`; empty, said as such, when no name could be taken.
    static std::u16string setAside(const std::u16string& path, const std::u16string& fault,
                                   const std::u16string& subject, const std::u16string& then);
    // The same for a file (`what`) that cannot be read, saying why and how the game goes on.
    static std::u16string setAsideUnreadable(const std::u16string& path, const std::u16string& what,
                                             const std::string& reason, const std::u16string& without);
    void setAsideSuspendSave(const std::string& reason);
    // A suspend save that no common save names is what a suspend stopped between its two writes
    // leaves; `detail` says what the common save names instead, and the line says "probably"
    // when that cause is `probable` only.
    void setAsideUnnamedSuspendSave(const std::string& detail, bool probable);
    // The two halves of settleUnfinishedWrites.
    static void settleUnfinishedCommonSave();
    static void settleUnfinishedSuspendSave();
    // Sets aside a suspend save that is not a file (a named pipe, a directory, a dangling link
    // ...), which is never opened; true when there was one.
    bool setAsideSuspendSaveNotAFile();
    // Reads the suspend save's container into `data`; false (and the file set aside) when its
    // header or body cannot be read.
    bool readSuspendContainer(Orvex::Serialization::OxSerializer& data);
    // Puts back the suspend mark the game data had before a suspend that failed.
    void restoreSuspendMark(bool suspended, int32_t suspendId);

    IGameContext& game_;
    CSettingDataManager& settings_;
    int32_t currentSceneId_;
    std::u16string setAsidePath_;
    std::string loadError_;
    std::string suspendError_;
    std::u16string suspendSetAsidePath_;
};

}  // namespace Fenwarrow
