// The real program, headless, with something that is no file where a save, a replay or a replay
// chunk is looked for or written: a named pipe, a directory, a link to nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/smoke/DamagedData.h"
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
};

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
        const SmokeTest::ProgramRun result = c.keys.empty() ? run() : run({"ORVEX_INPUT_KEYS=" + c.keys});
        expectOrderlyEnd(result, c.path);
        EXPECT_EQ(result.exitCode, 0) << c.path << ": " << result.describe();
        for (const std::string& line : c.lines) {
            EXPECT_EQ(occurrences(result.output, line + "\n"), 1u) << c.path << ": not once: " << line << "\n"
                                                                   << result.describe();
        }
        std::error_code error;
        EXPECT_EQ(fs::symlink_status(at, error).type() == fs::file_type::not_found, c.gone) << c.path;
        for (const char* name :
             {"c000.bin", "c000.bin.bad", "c000.bin.new", "c001.bin", "c001.bin.bad", "Temp", "Replay"}) {
            fs::remove_all(runDirectory_ / name);
        }
    }
};

// A save that is not a file is set aside as a damaged one is (a folder cannot be); an unfinished
// new save that is not a file is removed.
TEST_F(NotAFileInItsPlace, TheSavesAreNamedAndTheTitleIsReached) {
    const NotAFile cases[] = {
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
         {"c001.bin: the suspend save cannot be read (it is a directory, not a file) and cannot be set aside"},
         "",
         false},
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

// A chunk in Temp/ that is not a file ends the run's chunks there, said; an unfinished new
// chunk or replay that is not a file is removed; a replay in Replay/ that is not a file, chosen
// from the title's list, is not played and the title goes on.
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
         {"Temp/replay000000.tmp: the replay is refused: it is a named pipe, not a file"},
         "",
         false},
        {"Temp/replay000000.tmp.new",
         makePipe,
         {"Temp/replay000000.tmp.new: the replay is refused: it is a named pipe, not a file",
          "Temp/replay000000.tmp.new: a replay file left unfinished by a program that was stopped is removed"},
         "",
         true},
        {"Replay/replay20260101000000.lrd.new",
         makePipe,
         {"Replay/replay20260101000000.lrd.new: the replay is refused: it is a named pipe, not a file",
          "Replay/replay20260101000000.lrd.new: a replay file left unfinished by a program that was stopped is "
          "removed"},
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
