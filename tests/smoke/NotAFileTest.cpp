// The real program, headless, with something that is no file where a save, a replay or a replay
// chunk is looked for or written: a named pipe, a directory, a link to nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/smoke/DamagedData.h"
#include "tests/smoke/DemoDiveKeys.h"
#include "tests/smoke/ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using SmokeTest::DamagedData;
using SmokeTest::occurrences;

// What the damaged-data cases put where a file is looked for.
void makePipe(const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0) << at; }
void makeFolder(const fs::path& at) { fs::create_directories(at); }
void makeDanglingLink(const fs::path& at) { fs::create_symlink("nowhere", at); }

struct NotAFile {
    const char* path;  // in the run folder
    void (*make)(const fs::path&);
    std::vector<std::string> lines;  // each said once
    std::string keys;                // empty: the title is quit at once
    bool gone = false;               // the program took the name away
    bool suspends = false;           // the keys suspend a new game: the saves must be written
};

// "New game", the first floor's menu "中断" and "中断して終わる", and quit from the title that
// comes back. At a clock of 8 the floor is up well before read 2600.
const std::string kSuspendANewGame = SmokeTest::pressKey(1700, "Z") + SmokeTest::pressKey(1900, "Z") +
                                     SmokeTest::suspendFromMenu(2600) + SmokeTest::quitFromTitle(3600);
const std::string kFastClock = "ORVEX_CLOCK_RATE=8";

// A named pipe where a save, a replay or a replay chunk is looked for was opened, and the open
// (or its first read) waited for a writer that never came: the program never got past it. Now
// nothing that is not a file is opened: a line names it and what it is, and the program goes on
// and ends in order (here by quitting from the title).
class NotAFileInItsPlace : public DamagedData {
protected:
    void expectNamedAndPassed(const NotAFile& c) {
        const fs::path at = runDirectory_ / c.path;
        fs::create_directories(at.parent_path());
        c.make(at);
        std::error_code error;
        const fs::file_type made = fs::symlink_status(at, error).type();
        std::vector<std::string> environment;
        if (!c.keys.empty()) environment.push_back("ORVEX_INPUT_KEYS=" + c.keys);
        if (c.suspends) environment.push_back(kFastClock);
        const SmokeTest::ProgramRun result = run(environment);
        expectOrderlyEnd(result, c.path);
        EXPECT_EQ(result.exitCode, 0) << c.path << ": " << result.describe();
        for (const std::string& line : c.lines) {
            EXPECT_EQ(occurrences(result.output, line + "\n"), 1u) << c.path << ": not once: " << line << "\n"
                                                                   << result.describe();
        }
        EXPECT_EQ(fs::symlink_status(at, error).type() != made, c.gone) << c.path;
        if (c.suspends) {
            // A suspend writes the suspend save, then the common save that names it.
            EXPECT_TRUE(fs::is_regular_file(runDirectory_ / "c001.bin")) << c.path << ": " << result.describe();
            EXPECT_TRUE(fs::is_regular_file(runDirectory_ / "c000.bin")) << c.path << ": " << result.describe();
            for (const char* fault : {"cannot be written", "cannot be suspended"}) {
                EXPECT_EQ(result.output.find(fault), std::string::npos) << c.path << ": " << result.describe();
            }
        }
        for (const std::string name : {"c000.bin", "c000.bin.new", "c001.bin", "c001.bin.new"}) {
            fs::remove_all(runDirectory_ / name);
            fs::remove_all(runDirectory_ / (name + ".bad"));
        }
        fs::remove_all(runDirectory_ / "Temp");
        fs::remove_all(runDirectory_ / "Replay");
    }
};

// A save that is not a file is set aside as a damaged one is; an unfinished new save that is not
// a file is removed, or set aside when it is a folder. A folder left in a save's place failed
// every later save of its name, and at "c001.bin.new" every suspend: a new game is suspended
// after each.
TEST_F(NotAFileInItsPlace, TheSavesAreNamedAndTheTitleIsReached) {
    const std::string folder = "(it is a directory, not a file); it is kept as ";
    const NotAFile cases[] = {
        {"c000.bin",
         makeFolder,
         {"c000.bin: the common save cannot be read " + folder + "c000.bin.bad and the game starts without a save"},
         kSuspendANewGame,
         true,
         true},
        {"c000.bin.new",
         makeFolder,
         {"c000.bin.new: a common save left unfinished by a program that was stopped cannot be used " + folder +
          "c000.bin.new.bad"},
         kSuspendANewGame,
         true,
         true},
        {"c001.bin.new",
         makeFolder,
         {"c001.bin.new: a suspend save left unfinished by a program that was stopped cannot be used " + folder +
          "c001.bin.new.bad"},
         kSuspendANewGame,
         true,
         true},
        {"c000.bin",
         makePipe,
         {"c000.bin: the common save cannot be read (it is a named pipe, not a file); it is kept as c000.bin.bad and "
          "the game starts without a save"},
         "",
         true},
        {"c000.bin.new",
         makePipe,
         {"c000.bin.new: a common save left unfinished by a program that was stopped cannot be used (it is a named "
          "pipe, not a file); it is removed"},
         "",
         true},
        {"c001.bin",
         makePipe,
         {"c001.bin: the suspend save cannot be read (it is a named pipe, not a file); it is kept as c001.bin.bad and "
          "the game goes on without a suspended game"},
         "",
         true},
        {"c001.bin",
         makeFolder,
         {"c001.bin: the suspend save cannot be read " + folder +
          "c001.bin.bad and the game goes on without a suspended game"},
         kSuspendANewGame,
         true,
         true},
        {"c001.bin",
         makeDanglingLink,
         {"c001.bin: the suspend save cannot be read (it is a symbolic link to nothing); it is kept as c001.bin.bad "
          "and the game goes on without a suspended game"},
         "",
         true},
    };
    for (const NotAFile& c : cases) {
        expectNamedAndPassed(c);
    }
}

// A chunk in Temp/ that is not a file, or what is no file at the name the chunk is written under
// first, is removed at the start, or set aside when it is a folder, said once (not again at the
// reset of a new game), and the new game's recording writes that chunk; an unfinished new replay
// that is not a file is removed; a replay in Replay/ that is not a file, chosen from the title's
// list, is not played and the title goes on.
TEST_F(NotAFileInItsPlace, TheReplaysAndTheirChunksAreNamedAndTheTitleIsReached) {
    // "Replay", its newest file; refused, the title's message goes with a press and "quit" is two
    // entries below "replay".
    const std::string chooseTheReplay =
        SmokeTest::pressKey(300, "Down") + SmokeTest::pressKey(308, "Down") + SmokeTest::pressKey(316, "Down") +
        SmokeTest::pressKey(330, "Z") + SmokeTest::pressKey(350, "Z") + SmokeTest::pressKey(420, "Z") +
        SmokeTest::pressKey(460, "Down") + SmokeTest::pressKey(470, "Down") + SmokeTest::pressKey(490, "Z");
    const NotAFile cases[] = {
        {"Temp/replay000000.tmp",
         makePipe,
         {"Temp/replay000000.tmp: the replay chunk is refused: it is a named pipe, not a file; it is removed"},
         "",
         true},
        {"Temp/replay000000.tmp",
         makeFolder,
         {"Temp/replay000000.tmp: the replay chunk is refused: it is a directory, not a file; it is kept as "
          "Temp/replay000000.tmp.bad"},
         kSuspendANewGame,
         true,
         true},
        {"Temp/replay000000.tmp.new",
         makePipe,
         {"Temp/replay000000.tmp.new: a replay file left unfinished by a program that was stopped cannot be used (it "
          "is a named pipe, not a file); it is removed"},
         "",
         true},
        {"Temp/replay000000.tmp.new",
         makeFolder,
         {"Temp/replay000000.tmp.new: a replay file left unfinished by a program that was stopped cannot be used (it "
          "is a directory, not a file); it is kept as Temp/replay000000.tmp.new.bad"},
         "",
         true},
        {"Replay/replay20260101000000.lrd.new",
         makePipe,
         {"Replay/replay20260101000000.lrd.new: a replay file left unfinished by a program that was stopped cannot be "
          "used (it is a named pipe, not a file); it is removed"},
         "",
         true},
        {"Replay/replay20260101000000.lrd",
         makePipe,
         {"Replay/replay20260101000000.lrd: the replay is refused: it is a named pipe, not a file",
          "Replay/replay20260101000000.lrd: the replay cannot be read; it is not played."},
         chooseTheReplay,
         false},
    };
    for (const NotAFile& c : cases) {
        expectNamedAndPassed(c);
    }
}

}  // namespace
