// The real program, headless, on damaged copies of the sample data: every archive missing,
// cut short at several lengths, with bytes flipped in its directory and in its data (fixed
// seeds), a script that is garbage and one that fails, the first dungeon's scripts defining
// nothing (a new game and a replay into it), a garbage font, a folder where
// "config.ini" should be, settings the game cannot use, no usable video driver, an output pipe
// closed early, and a common save that cannot be written. Each run ends within a bounded time, never by a signal or
// with a sanitizer report; a failed start ends with status 1 and a line naming the damaged file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/io/OxArchiveFormat.h"
#include "engine/serialization/OxSerializer.h"
#include "engine/system/OxStringConvert.h"
#include "game/replay/CReplayInfo.h"
#include "game/save/CSaveDataController.h"
#include "platform/kernel/ChildProcess.h"
#include "tests/game/replay/ReplayTestSupport.h"
#include "tests/smoke/ArchiveImage.h"
#include "tests/smoke/DamagedData.h"
#include "tests/smoke/FlowKeyScript.h"
#include "tests/smoke/ProgramRun.h"
#include "tests/smoke/WatchedProgram.h"
#include "tools/packer/OxArchivePacker.h"

namespace {

namespace fs = std::filesystem;
namespace Fa = Orvex::FileArchiver;

const std::vector<std::string> kArchives = {"d000.bin", "d100.bin", "d200.bin", "d300.bin",
                                            "d400.bin", "d500.bin", "d900.bin"};

std::string narrow(const std::u16string& name) { return std::string(name.begin(), name.end()); }

using SmokeTest::ArchiveImage;
using SmokeTest::DamagedData;
using SmokeTest::foldName;
using SmokeTest::kRunLimit;
using SmokeTest::occurrences;
using SmokeTest::readArchive;
using SmokeTest::readFile;
using SmokeTest::writeFile;

class DamagedArchive : public DamagedData, public ::testing::WithParamInterface<std::string> {};

// The failed start says so in one line, which names the archive by its path as the system
// spells it.
TEST_P(DamagedArchive, MissingOrCutShortEndsTheStartNamingIt) {
    const std::string archive = GetParam();
    const std::string path = (fs::canonical(runDirectory_) / archive).string();
    const auto expectOneLineNamingIt = [&](const SmokeTest::ProgramRun& result, const std::string& what) {
        expectFailureNaming(result, {archive}, what);
        EXPECT_EQ(result.output.rfind(path + ": ", 0), 0u) << what << ": " << result.describe();
        EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1) << what << ": " << result.describe();
    };
    fs::remove(runDirectory_ / archive);
    expectOneLineNamingIt(run(), archive + " missing");

    const std::vector<uint8_t> whole = readFile(fs::path(ORVEX_RUN_DIR) / archive);
    const ArchiveImage image = readArchive(fs::path(ORVEX_RUN_DIR) / archive);
    // Empty, inside the header, inside the directory, inside the data, one byte short.
    std::vector<size_t> lengths = {0, Fa::kArchiveHeaderSize / 2};
    if (image.directoryEnd > Fa::kArchiveHeaderSize) {
        lengths.push_back(Fa::kArchiveHeaderSize + Fa::kArchiveRecordSize / 2);
    }
    if (whole.size() > image.directoryEnd + 1) {
        lengths.push_back((image.directoryEnd + whole.size()) / 2);
        lengths.push_back(whole.size() - 1);
    }
    for (const size_t length : lengths) {
        writeFile(runDirectory_ / archive, std::vector<uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(length)));
        expectOneLineNamingIt(run(), archive + " cut to " + std::to_string(length) + " bytes");
    }
}

// Flipped bytes need not be noticed (the format carries no checksums): the program then runs
// to its normal end with status 0. When it does notice, it fails like any failed start,
// naming the archive or the damaged entry.
TEST_P(DamagedArchive, FlippedBytesInDirectoryOrDataEndInOrder) {
    const std::string archive = GetParam();
    const std::vector<uint8_t> whole = readFile(fs::path(ORVEX_RUN_DIR) / archive);
    const ArchiveImage image = readArchive(fs::path(ORVEX_RUN_DIR) / archive);
    std::vector<std::string> names = {archive};
    for (const auto& entry : image.entries) {
        // Scripts are named without the suffix of their compiled entries.
        std::string name = narrow(entry.name);
        if (name.ends_with(".lcd")) {
            name.resize(name.size() - 4);
        }
        names.push_back(name);
    }
    struct Region {
        const char* name;
        size_t begin;
        size_t end;
    };
    const Region regions[] = {{"directory", Fa::kArchiveHeaderSize, image.directoryEnd},
                              {"data", image.directoryEnd, whole.size()}};
    for (const Region& region : regions) {
        if (region.end <= region.begin) {
            continue;  // an archive without entries has neither
        }
        std::mt19937 random(static_cast<uint32_t>(std::hash<std::string>{}(archive + region.name) & 0xFFFF));
        std::vector<uint8_t> damaged = whole;
        for (int flips = 0; flips < 8; ++flips) {
            const size_t at = region.begin + random() % (region.end - region.begin);
            damaged[at] = static_cast<uint8_t>(damaged[at] ^ (1u << (random() % 8)));
        }
        writeFile(runDirectory_ / archive, damaged);
        const SmokeTest::ProgramRun result = run();
        const std::string what = archive + " with bytes flipped in its " + region.name;
        expectOrderlyEnd(result, what);
        if (result.exitCode != 0) {
            expectFailureNaming(result, names, what);
        }
        restore(archive);
    }
}

INSTANTIATE_TEST_SUITE_P(EachArchive, DamagedArchive, ::testing::ValuesIn(kArchives),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return info.param.substr(0, info.param.find('.'));
                         });

// Replaces one entry of an archive in the run folder, or leaves it out when `data` is empty.
void replaceEntry(const fs::path& folder, const std::string& archive, const std::u16string& name,
                  const std::vector<uint8_t>& data) {
    ArchiveImage image = readArchive(folder / archive);
    const auto named = [&](const Orvex::Packer::PackerEntry& entry) {
        return foldName(narrow(entry.name)) == foldName(narrow(name));
    };
    const auto found = std::find_if(image.entries.begin(), image.entries.end(), named);
    ASSERT_NE(found, image.entries.end()) << narrow(name) << " is not in " << archive;
    if (data.empty()) {
        image.entries.erase(found);
    } else {
        found->data = data;
    }
    Orvex::Packer::PackerOptions options;
    options.scramble = image.scrambled;
    std::string error;
    ASSERT_TRUE(Orvex::Packer::writeArchive(folder / archive, image.entries, options, error)) << error;
}

std::vector<uint8_t> garbage(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(size);
    for (auto& byte : bytes) {
        byte = static_cast<uint8_t>(random());
    }
    return bytes;
}

std::vector<uint8_t> text(const std::string& source) { return std::vector<uint8_t>(source.begin(), source.end()); }

// The item set-up runs at the start; the title's script when the logo has ended: a title that
// cannot start ends the program too, since no scene would be left to run.
TEST_F(DamagedData, AMissingGarbageOrFailingScriptEndsTheProgramNamingIt) {
    struct Script {
        std::u16string entry;
        const char* name;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> data;  // empty: the entry is left out
    };
    const Case cases[] = {
        {"missing", {}},
        {"garbage", garbage(300, 16)},
        {"an error", text("error('broken on purpose')\n")},
        {"a runtime fault", text("local t = nil\nt.field = 1\n")},
    };
    for (const Script& script : {Script{u"script\\item\\itemsetup.lua.lcd", "script/item/itemsetup.lua"},
                                 Script{u"script\\menu\\demotitle.lua.lcd", "script/menu/demotitle.lua"}}) {
        for (const Case& c : cases) {
            replaceEntry(runDirectory_, "d000.bin", script.entry, c.data);
            expectFailureNaming(run(), {script.name}, std::string(script.name) + " as " + c.what);
            restore("d000.bin");
        }
    }
}

// The first dungeon's scripts as a compiled chunk that loads and runs but defines nothing.
struct EmptyScript {
    std::u16string entry;
    const char* line;  // names the script and the first function it lacks
};
const EmptyScript kEmptyScripts[] = {
    {u"Dungeon/DEMO10/00/00/001.lua.lcd",
     "Dungeon/DEMO10/00/00/001.lua: the floor script has no function getFloorNumber; the floor is not set up\n"},
    {u"Dungeon/DEMO10/00/00/Setup.lua.lcd",
     "Dungeon/DEMO10/00/00/Setup.lua: the dungeon set-up script has no function getBGM; the floor is not set "
     "up\n"},
};

std::vector<uint8_t> emptyChunk() {
    std::vector<uint8_t> bytes = readFile(EMPTY_CHUNK);
    EXPECT_TRUE(!bytes.empty() && bytes[0] == 0x1B) << EMPTY_CHUNK << " is no compiled chunk";
    return bytes;
}

// A run the floor's set-up turned back: the script and its missing function named, no Lua error,
// the title again, and quitting from it ends with status 0.
void expectTitleAfterUnsetFloor(const SmokeTest::ProgramRun& result, const EmptyScript& script,
                                const std::string& what) {
    EXPECT_EQ(result.exitCode, 0) << what << ": " << result.describe();
    EXPECT_NE(result.output.find(script.line), std::string::npos) << what << ": " << result.describe();
    EXPECT_NE(result.output.find("dungeon: the floor cannot be set up; the game goes back to the title\n"),
              std::string::npos)
        << what << ": " << result.describe();
    EXPECT_EQ(result.output.find("Lua error"), std::string::npos) << what << ": " << result.describe();
}

// "New game" into a dungeon whose floor script or set-up script defines nothing.
TEST_F(DamagedData, AScriptThatDefinesNothingStopsTheNewGameAndGivesBackTheTitle) {
    const std::vector<uint8_t> empty = emptyChunk();
    for (const EmptyScript& script : kEmptyScripts) {
        const std::string what = narrow(script.entry) + " defining nothing";
        replaceEntry(runDirectory_, "d000.bin", script.entry, empty);
        const std::string keys = SmokeTest::pressKey(300, "Z") + SmokeTest::quitFromTitle(800);
        const SmokeTest::ProgramRun result = run({"ORVEX_INPUT_KEYS=" + keys});
        expectOrderlyEnd(result, what);
        expectTitleAfterUnsetFloor(result, script, what);
        restore("d000.bin");
    }
}

// A replay of such a dungeon is turned down when its floor's set-up stops: a line names the
// replay, and the title takes the live keys again.
TEST_F(DamagedData, AReplayOfADungeonWhoseScriptDefinesNothingIsTurnedDown) {
    const std::vector<uint8_t> empty = emptyChunk();
    const std::string name = "replay20260101000000.lrd";
    ReplayTestGame keys;
    Fenwarrow::Replay::CReplayInfo replay(keys.random, u"empty");
    replay.setDungeonScript(u"Dungeon/DEMO10/00/00/001.lua");
    for (int frame = 0; frame < 600; ++frame) {
        keys.advance([](uint32_t, uint32_t) { return false; });
        replay.appendFrame(keys.live, keys.playTime);
    }
    fs::create_directories(runDirectory_ / "Replay");
    ASSERT_TRUE(
        Fenwarrow::Replay::saveReplayFile(replay, Orvex::System::widen((runDirectory_ / "Replay" / name).string())));
    for (const EmptyScript& script : kEmptyScripts) {
        const std::string what = "a replay with " + narrow(script.entry) + " defining nothing";
        replaceEntry(runDirectory_, "d000.bin", script.entry, empty);
        // "Replay" on the title, its newest file; then "quit" on the title that comes back.
        const std::string input = SmokeTest::pressKey(300, "Down") + SmokeTest::pressKey(308, "Down") +
                                  SmokeTest::pressKey(316, "Down") + SmokeTest::pressKey(330, "Z") +
                                  SmokeTest::pressKey(350, "Z") + SmokeTest::quitFromTitle(800);
        const SmokeTest::ProgramRun result = run({"ORVEX_INPUT_KEYS=" + input});
        expectOrderlyEnd(result, what);
        expectTitleAfterUnsetFloor(result, script, what);
        EXPECT_NE(result.output.find("Replay/" + name + ": the replay's floor cannot be set up; the playback ends\n"),
                  std::string::npos)
            << what << ": " << result.describe();
        restore("d000.bin");
    }
}

// A picture (the title's), the title's music or the logo movie that cannot be used, cut short
// or garbage: one line names the entry and the fault, whatever the debug setting, and the game
// goes on without it (quitting from the title ends with status 0). The line comes once per
// entry. (A font's page is no such picture: the start fails without it.)
TEST_F(DamagedData, ADamagedPictureMusicOrMovieIsNamedOnceAndTheGameGoesOn) {
    struct Resource {
        const char* archive;
        std::u16string entry;
        const char* line;  // how the line begins
    };
    const Resource resources[] = {
        {"d100.bin", u"Menu/Title/title.png", "Cannot show the image Menu/Title/title.png: "},
        {"d300.bin", u"BGM/bgm001.ogg", "Cannot play the sound file BGM/bgm001.ogg: "},
        {"d400.bin", u"Movie/QuillmarkLogo.ogv", "Cannot play the movie Movie/QuillmarkLogo.ogv: "},
    };
    for (const Resource& resource : resources) {
        const ArchiveImage image = readArchive(fs::path(ORVEX_RUN_DIR) / resource.archive);
        const auto found = std::find_if(image.entries.begin(), image.entries.end(), [&](const auto& entry) {
            return foldName(narrow(entry.name)) == foldName(narrow(resource.entry));
        });
        ASSERT_NE(found, image.entries.end()) << narrow(resource.entry);
        const std::vector<uint8_t>& whole = found->data;
        struct Damage {
            std::string what;
            std::vector<uint8_t> bytes;
        };
        const Damage damages[] = {
            {"cut to half", std::vector<uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 2))},
            {"garbage", garbage(whole.size(), 45)},
        };
        for (const Damage& damage : damages) {
            const std::string what = narrow(resource.entry) + " " + damage.what;
            replaceEntry(runDirectory_, resource.archive, resource.entry, damage.bytes);
            const SmokeTest::ProgramRun result = run();
            expectOrderlyEnd(result, what);
            EXPECT_EQ(result.exitCode, 0) << what << ": " << result.describe();
            const std::size_t line = foldName(result.output).find(foldName(resource.line));
            EXPECT_NE(line, std::string::npos) << what << ": no line " << resource.line << "\n" << result.describe();
            EXPECT_EQ(foldName(result.output).find(foldName(resource.line), line + 1), std::string::npos)
                << what << ": said more than once\n"
                << result.describe();
            restore(resource.archive);
        }
    }
}

TEST_F(DamagedData, AGarbageFontEndsTheStartNamingIt) {
    const ArchiveImage image = readArchive(runDirectory_ / "d100.bin");
    for (const auto& entry : image.entries) {
        const std::string name = foldName(narrow(entry.name));
        if (name.size() > 4 && name.ends_with(".fnt")) {
            replaceEntry(runDirectory_, "d100.bin", entry.name, garbage(entry.data.size(), 100));
        }
    }
    expectFailureNaming(run(), {"font_01.fnt"}, "garbage fonts");
}

// A font page, the first or another, cut short or garbage: the font does not load, and the
// start ends with status 1 and one line naming the font and the page as the system spells them.
TEST_F(DamagedData, AFontPageThatIsNoPictureEndsTheStartNamingIt) {
    const ArchiveImage image = readArchive(fs::path(ORVEX_RUN_DIR) / "d100.bin");
    for (const char* page : {"font_01_0.png", "font_01_1.png"}) {
        const std::u16string entry = u"Font/font_01/" + std::u16string(page, page + std::strlen(page));
        const auto found = std::find_if(image.entries.begin(), image.entries.end(), [&](const auto& e) {
            return foldName(narrow(e.name)) == foldName(narrow(entry));
        });
        ASSERT_NE(found, image.entries.end()) << page;
        const std::vector<uint8_t>& whole = found->data;
        const std::pair<const char*, std::vector<uint8_t>> damages[] = {
            {"cut to half", std::vector<uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 2))},
            {"garbage", garbage(whole.size(), 57)},
        };
        for (const auto& [damage, bytes] : damages) {
            const std::string what = std::string(page) + " " + damage;
            replaceEntry(runDirectory_, "d100.bin", entry, bytes);
            const SmokeTest::ProgramRun result = run();
            expectFailureNaming(result, {page}, what);
            const std::string line =
                "Font/font_01/font_01.fnt: page Font/font_01/" + std::string(page) + " is not a picture (";
            EXPECT_EQ(result.output.rfind(line, 0), 0u) << what << ": " << result.describe();
            EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1)
                << what << ": " << result.describe();
            restore("d100.bin");
        }
    }
}

// A replay in "Replay/" whose result record is followed by a few stray bytes: the title's
// replay choice refuses it with a line naming the file and the fault, says it cannot be
// played, and the title goes on (quitting from it ends with status 0).
TEST_F(DamagedData, AReplayWithStrayBytesIsRefusedByTheTitleWhichGoesOn) {
    Fenwarrow::Replay::CReplayInfo replay;
    replay.setDungeonScript(u"Dungeon/DEMO10/00/00/001.lua");
    Orvex::Serialization::OxSerializer body;
    replay.serialize(body);
    body.writeBlock("\r\n\x1a", 3);
    fs::create_directories(runDirectory_ / "Replay");
    const fs::path file = runDirectory_ / "Replay" / "replay20240101120000.lrd";
    Fenwarrow::CSaveDataController container;
    container.prepareHeader();
    ASSERT_TRUE(container.writeContainer(body, Orvex::System::widen(file.string()))) << container.getLastError();

    // "リプレイ", the file (the list's only one), the message away, then down to "おわる".
    SmokeTest::FlowKeyScript keys(300);
    keys.press("Down", 3).press("Z").wait(60).press("Z").wait(120).press("Z").wait(60).press("Down", 2).press("Z");
    const SmokeTest::ProgramRun result = run({"ORVEX_INPUT_KEYS=" + keys.text()});
    expectOrderlyEnd(result, "a replay with stray bytes");
    EXPECT_EQ(result.exitCode, 0) << result.describe();
    EXPECT_NE(result.output.find("Replay/replay20240101120000.lrd: the replay is refused: 3 stray bytes follow its "
                                 "result record\n"),
              std::string::npos)
        << result.describe();
    EXPECT_NE(result.output.find("Replay/replay20240101120000.lrd: the replay cannot be read; it is not played.\n"),
              std::string::npos)
        << result.describe();
}

// A common save that cannot be read: a line says so, the file is kept as "c000.bin.bad", and
// the game goes on as without a save (quitting from the title ends with status 0).
TEST_F(DamagedData, ADamagedCommonSaveIsKeptAsideAndTheGameGoesOn) {
    const std::vector<uint8_t> oldSave = readFile(fs::path(ORVEX_RUN_DIR) / "seed" / "c000_old.bin");
    ASSERT_GT(oldSave.size(), 32u);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;  // the check that refused it, as the line names it
    };
    const Case cases[] = {
        {"garbage", garbage(2000, 26), ""},
        {"an old-format save cut short", std::vector<uint8_t>(oldSave.begin(), oldSave.begin() + 24),
         "(old format: the global flags, integers and reals end early (file byte 16))"},
        {"an empty file", {}, "(the file is shorter than its 16-byte header (0 bytes))"},
    };
    for (const Case& c : cases) {
        fs::remove(runDirectory_ / "c000.bin.bad");
        writeFile(runDirectory_ / "c000.bin", c.bytes);
        const SmokeTest::ProgramRun result = run();
        expectOrderlyEnd(result, c.what);
        EXPECT_EQ(result.exitCode, 0) << c.what << ": " << result.describe();
        const std::size_t line = result.output.find("c000.bin: the common save cannot be read (");
        ASSERT_NE(line, std::string::npos) << c.what << ": " << result.describe();
        const std::string said = result.output.substr(line, result.output.find('\n', line) - line);
        EXPECT_NE(said.find(c.reason), std::string::npos) << c.what << ": " << said;
        EXPECT_NE(said.find("; it is kept as c000.bin.bad"), std::string::npos) << c.what << ": " << said;
        EXPECT_EQ(readFile(runDirectory_ / "c000.bin.bad"), c.bytes) << c.what;
        EXPECT_FALSE(fs::exists(runDirectory_ / "c000.bin")) << c.what << ": nothing saved over it";
    }
}

TEST_F(DamagedData, AFolderForTheSettingsFileRunsOnTheDefaultsWithALine) {
    fs::remove(runDirectory_ / "config.ini");
    fs::create_directory(runDirectory_ / "config.ini");
    const SmokeTest::ProgramRun result = run();
    expectOrderlyEnd(result, "config.ini a folder");
    EXPECT_EQ(result.exitCode, 0) << result.describe();
    EXPECT_NE(result.output.find("config.ini: is not a regular file; the default settings are used"), std::string::npos)
        << result.describe();
}

// Settings the game cannot use as written, and files that hold none: each gives its line naming
// "config.ini" and what is used instead, whatever the debug setting, and the title can still be
// left with the default keys (the decide key falls back to Z when the file leaves it none).
TEST_F(DamagedData, BadSettingsAreNamedAndTheTitleCanStillBeLeft) {
    std::string allOnZ = "[KeySettig]\n";
    for (int n = 0; n < 12; ++n) allOnZ += "Key-" + std::to_string(n) + "=43\n";
    const std::string noSetting = "config.ini: holds none of the game's settings; the default settings are used\n";
    struct Case {
        const char* what;
        std::string config;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"bad values",
         "[BootSetting]\nFrameSkip=-1\nMasterVolumeBGM=-2147483649\n"
         "[KeySettig]\nKey-0=99999\nKey-5=-1\nKey-6=256\nPad-0=4294967296\n",
         {"config.ini: [BootSetting] FrameSkip=-1 is not in 0..59; 0 is used\n",
          "config.ini: [BootSetting] MasterVolumeBGM=-2147483649 is not in 0..100; 50 is used\n",
          "config.ini: [KeySettig] Key-0=99999 is not a keyboard key (0..143); 120 is used",
          "config.ini: [KeySettig] Key-5=-1 is not in 0..4294967295; 43 is used\n",
          "config.ini: [KeySettig] Key-6=256 is not a keyboard key (0..143); Key-6 is left without one\n",
          "config.ini: [KeySettig] Pad-0=4294967296 is not in 0..4294967295; 128 is used\n"}},
        {"every key on Z",
         allOnZ,
         {"config.ini: [KeySettig] Key-0=43 is Key-1's too; 120 is used",
          "config.ini: [KeySettig] Key-4, Key-5, Key-6, Key-7, Key-8, Key-9, Key-10, Key-11 share the keyboard key "
          "43; it presses all of them\n"}},
        {"an empty file", "", {noSetting}},
        {"a byte order mark alone", "\xEF\xBB\xBF", {noSetting}},
    };
    for (const Case& c : cases) {
        writeFile(runDirectory_ / "config.ini", text(c.config));
        const SmokeTest::ProgramRun result = run();
        expectOrderlyEnd(result, c.what);
        EXPECT_EQ(result.exitCode, 0) << c.what << ": " << result.describe();
        for (const std::string& line : c.lines) {
            EXPECT_NE(result.output.find(line), std::string::npos) << c.what << ": no line " << line << "\n"
                                                                   << result.describe();
        }
    }
}

// No usable video driver: the start fails at once, with one line saying so in SDL's words.
TEST_F(DamagedData, NoUsableVideoDriverEndsTheStartWithOneLine) {
    struct Case {
        std::vector<std::string> environment;
        const char* sdlSays;
    };
    const Case cases[] = {
        {{"SDL_VIDEODRIVER=nosuch"}, "nosuch not available"},
        {{"SDL_VIDEODRIVER=x11", "DISPLAY="}, "x11 not available"},
        {{"SDL_VIDEODRIVER=x11", "DISPLAY=", "ORVEX_DEBUG_OUTPUT=1"}, "x11 not available"},
    };
    for (const Case& c : cases) {
        const std::string what = c.environment.back();
        const SmokeTest::ProgramRun result = run(c.environment);
        expectOrderlyEnd(result, what);
        EXPECT_EQ(result.exitCode, 1) << what << ": " << result.describe();
        const std::string line =
            "No window can be opened: SDL video does not start (" + std::string(c.sdlSays) + ").\n";
        const std::size_t at = result.output.find(line);
        EXPECT_NE(at, std::string::npos) << what << ": " << result.describe();
        EXPECT_EQ(result.output.find("No window", at + 1), std::string::npos) << what << ": said more than once\n"
                                                                              << result.describe();
    }
}

// `Fenwarrow 2>&1 | head -c 200` with the debug output on: the reader has gone long before the
// program quits from the title, and the program still ends in order. The shell keeps the
// status the program ended with (141 when SIGPIPE ended it) in a file of the run folder.
TEST_F(DamagedData, OutputToAPipeClosedEarlyIsLostAndTheProgramEndsInOrder) {
    Platform::Kernel::ChildOptions options;
    options.arguments = {"-c", "{ \"$0\" 2>&1; echo $? > program-status; } | head -c 200 > head-output",
                         FENWARROW_PROGRAM};
    options.workingDirectory = runDirectory_;
    options.environment = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "ORVEX_DEBUG_OUTPUT=1",
                           "ORVEX_INPUT_KEYS=" + SmokeTest::quitFromTitle(300)};
    Platform::Kernel::ChildProcess shell;
    ASSERT_TRUE(shell.start("/bin/sh", options)) << shell.error();
    const auto end = shell.waitUntil(std::chrono::steady_clock::now() + kRunLimit);
    if (!end) {
        shell.kill();
    }
    ASSERT_TRUE(end.has_value()) << "the pipeline did not end within " << kRunLimit.count() << " s";
    EXPECT_EQ(readFile(runDirectory_ / "head-output").size(), 200u);
    const std::vector<uint8_t> status = readFile(runDirectory_ / "program-status");
    EXPECT_EQ(std::string(status.begin(), status.end()), "0\n");
}

// "セーブ" on the title when the common save cannot be written: a line names the file and why,
// and the title goes on to quit with status 0. A folder takes the new file's name, where a
// read-only run folder would not do: a test run as root writes into one all the same. It comes
// once the title is up: the start sets aside a folder it finds there.
TEST_F(DamagedData, ASaveFromTheTitleThatCannotBeWrittenNamesTheFileAndWhy) {
    SmokeTest::FlowKeyScript keys(600);
    keys.press("Down", 2).press("Z").wait(200).press("Up", 3).press("Z");
    SmokeTest::WatchedProgram program(FENWARROW_PROGRAM, runDirectory_,
                                      {"ORVEX_DEBUG_OUTPUT=1", "ORVEX_INPUT_KEYS=" + keys.text()},
                                      runDirectory_ / "program.log");
    ASSERT_EQ(program.startError(), "");
    const bool titleUp = program.waitFor("Title faded in.", kRunLimit);
    fs::create_directories(runDirectory_ / "c000.bin.new" / "inside");
    const SmokeTest::ProgramRun result = program.finish(kRunLimit);
    ASSERT_TRUE(titleUp) << result.describe();
    expectOrderlyEnd(result, "save from the title");
    EXPECT_EQ(result.exitCode, 0) << result.describe();
    EXPECT_NE(result.output.find(
                  "c000.bin: the common save cannot be written (c000.bin.new cannot be created: Is a directory)\n"),
              std::string::npos)
        << result.describe();
    EXPECT_FALSE(fs::exists(runDirectory_ / "c000.bin"));
}

// What the title shows that is missing: its picture (not in the archives), its movie, or the
// fallback picture of the run folder. The game goes on without it and says so once, though the
// title is entered twice (through the extras, which show the title's picture too, and back).
TEST_F(DamagedData, WhatTheTitleMissesIsNamedOnceAndTheGameGoesOn) {
    struct Case {
        const char* what;
        std::function<void()> damage;
        std::function<void()> repair;
        std::string line;
    };
    const fs::path fallback = runDirectory_ / "noImage.bmp";
    const std::vector<uint8_t> fallbackBytes = readFile(fallback);
    const auto putBackFallback = [&] {
        fs::remove_all(fallback);
        writeFile(fallback, fallbackBytes);
    };
    const Case cases[] = {
        {"title.png not in the archives", [&] { replaceEntry(runDirectory_, "d100.bin", u"Menu/Title/title.png", {}); },
         [&] { restore("d100.bin"); },
         "Cannot show the image Menu/Title/title.png: it is missing; nothing is shown in its place\n"},
        {"title.ogv not in the archives", [&] { replaceEntry(runDirectory_, "d400.bin", u"Movie/title.ogv", {}); },
         [&] { restore("d400.bin"); }, "Cannot play the movie Movie/title.ogv: the file cannot be opened\n"},
        {"noImage.bmp missing", [&] { fs::remove(fallback); }, putBackFallback,
         "noImage.bmp: the fallback picture cannot be used (it is missing); an image that cannot be shown leaves its "
         "place empty\n"},
        {"noImage.bmp a folder",
         [&] {
             fs::remove(fallback);
             fs::create_directory(fallback);
         },
         putBackFallback,
         "noImage.bmp: the fallback picture cannot be used (it is a directory, not a file); an image that cannot be "
         "shown leaves its place empty\n"},
    };
    // The extras (up twice from the first entry), cancelled (A) back to the title, then "quit";
    // once more later, in case a loaded machine was slower.
    SmokeTest::FlowKeyScript keys(300);
    keys.press("Up", 2).press("Z").wait(150).press("A").wait(150).press("Up").press("Z");
    const std::string input = keys.text() + SmokeTest::quitFromTitle(keys.read() + 600);
    for (const Case& c : cases) {
        c.damage();
        const SmokeTest::ProgramRun result = run({"ORVEX_DEBUG_OUTPUT=1", "ORVEX_INPUT_KEYS=" + input});
        c.repair();
        expectOrderlyEnd(result, c.what);
        EXPECT_EQ(result.exitCode, 0) << c.what << ": " << result.describe();
        EXPECT_EQ(occurrences(result.output, "Title faded in."), 2u) << c.what << ": " << result.describe();
        EXPECT_EQ(occurrences(result.output, c.line), 1u) << c.what << ": not once: " << c.line << result.describe();
    }
}

// What is missing further on: the floor's darkness picture (not in the archives), and the plain
// pictures of the run folder's "ADV/" and "sample/" that the developer's test scenes show. Each
// is named once; the scene goes on without it until a SIGTERM ends the program in order.
TEST_F(DamagedData, WhatAFloorOrATestSceneMissesIsNamedOnce) {
    // The extras' list of test scenes (as the developer scenes' test reaches it), its `entry`.
    const auto toTestScene = [](int entry) {
        std::string keys =
            SmokeTest::pressKey(300, "Up") + SmokeTest::pressKey(308, "Up") + SmokeTest::pressKey(316, "Z");
        for (int i = 0; i < 7; ++i) keys += SmokeTest::pressKey(380 + 8 * i, "Down");
        keys += SmokeTest::pressKey(444, "Z");
        for (int i = 0; i < entry; ++i) keys += SmokeTest::pressKey(480 + 8 * i, "Down");
        return keys + SmokeTest::pressKey(540, "Z");
    };
    struct Case {
        const char* what;
        std::function<void()> damage;
        std::string keys;
        std::string line;
    };
    const Case cases[] = {
        {"DarkPlane.dds not in the archives",
         [&] { replaceEntry(runDirectory_, "d100.bin", u"Dungeon/DarkPlane.dds", {}); },
         SmokeTest::pressKey(300, "Z"),  // a new game: its first floor
         "Cannot show the image Dungeon/DarkPlane.dds: it is missing; nothing is shown in its place\n"},
        {"sample/ missing", [&] { fs::remove_all(runDirectory_ / "sample"); }, toTestScene(5),
         "Cannot show the image sample/walker_0.png: it is missing; nothing is shown in its place\n"},
        {"ADV/ missing", [&] { fs::remove_all(runDirectory_ / "ADV"); }, toTestScene(0),
         "/ADV/test00.png\" is missing; the fallback image is shown\n"},
    };
    for (const Case& c : cases) {
        c.damage();
        const SmokeTest::ProgramRun result = SmokeTest::runProgramUntil(
            FENWARROW_PROGRAM, runDirectory_, {"ORVEX_DEBUG_OUTPUT=0", "ORVEX_INPUT_KEYS=" + c.keys}, kRunLimit,
            [&](const std::string& output) { return output.find(c.line) != std::string::npos; }, SIGTERM,
            std::chrono::seconds(2));
        expectOrderlyEnd(result, c.what);
        EXPECT_TRUE(result.reached) << c.what << ": " << result.describe();
        EXPECT_EQ(result.exitCode, 0) << c.what << ": " << result.describe();
        EXPECT_EQ(occurrences(result.output, c.line), 1u) << c.what << ": not once: " << c.line << result.describe();
    }
}

}  // namespace
