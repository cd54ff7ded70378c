// Replacing a file whole or not at all.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/io/OxFileReplace.h"
#include "tests/engine/io/TempFolder.h"

namespace {

using Orvex::IO::replaceFileAtomically;
using Orvex::IO::StreamIO::OxFileStreamIO;

const std::vector<uint8_t> kOld = {1, 2, 3, 4, 5, 6, 7, 8};
const std::vector<uint8_t> kNew = {9, 9, 9};

bool writeNew(OxFileStreamIO& file) { return file.write(kNew.data(), static_cast<uint32_t>(kNew.size())); }

TEST(ReplaceFileAtomically, ReplacesTheWholeFileAndLeavesNoPendingFile) {
    TempFolder folder;
    folder.writeFile("save.dat", kOld);
    // A pending file left by an earlier crash does not get in the way.
    folder.writeFile("save.dat.new", {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7});
    std::string error;
    ASSERT_TRUE(replaceFileAtomically(u"save.dat", writeNew, error)) << error;
    EXPECT_EQ(folder.readFile("save.dat"), kNew);
    EXPECT_FALSE(std::filesystem::exists(folder / "save.dat.new"));

    ASSERT_TRUE(replaceFileAtomically(u"fresh.dat", writeNew, error)) << error;  // no earlier file
    EXPECT_EQ(folder.readFile("fresh.dat"), kNew);
}

TEST(ReplaceFileAtomically, AFailureLeavesTheOldFileAndNoPendingFile) {
    TempFolder folder;
    folder.writeFile("save.dat", kOld);
    // The writer fails halfway.
    std::string error;
    EXPECT_FALSE(replaceFileAtomically(
        u"save.dat", [](OxFileStreamIO& file) { return writeNew(file) && false; }, error));
    EXPECT_EQ(error.rfind("save.dat.new cannot be written: ", 0), 0u) << error;
    EXPECT_EQ(folder.readFile("save.dat"), kOld);
    EXPECT_FALSE(std::filesystem::exists(folder / "save.dat.new"));

    // The target cannot be replaced: a folder stands in its place.
    std::filesystem::create_directories(folder / "taken" / "inside");
    EXPECT_FALSE(replaceFileAtomically(u"taken", writeNew, error));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "taken"));
    EXPECT_FALSE(std::filesystem::exists(folder / "taken.new"));
}

// The failure names the file that failed, the step and the system's reason. (Files are put in
// the way rather than taking permissions away: a test run as root ignores those.)
TEST(ReplaceFileAtomically, AFailureNamesTheFileTheStepAndTheSystemsReason) {
    TempFolder folder;
    std::filesystem::create_directories(folder / "taken" / "inside");
    std::filesystem::create_directories(folder / "blocked.dat.new" / "inside");
    folder.writeFile("plain", kOld);
    const struct {
        std::u16string path;
        std::string error;
    } cases[] = {
        {u"taken", "taken.new cannot be renamed to taken: Is a directory"},
        {u"blocked.dat", "blocked.dat.new cannot be created: Is a directory"},
        {u"plain\\inside.dat", "plain/inside.dat.new cannot be created: Not a directory"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(replaceFileAtomically(c.path, writeNew, error));
        EXPECT_EQ(error, c.error);
    }
}

// What a replacement stopped between its write and its rename leaves behind, found and finished.
TEST(ReplaceFileAtomically, AnUnfinishedReplacementIsFoundAndFinished) {
    TempFolder folder;
    std::filesystem::create_directories(folder / "dir");
    folder.writeFile("dir/save.dat", kOld);
    folder.writeFile("dir/save.dat.new", kNew);
    folder.writeFile("dir/other.new", kNew);
    folder.writeFile("dir/renewal.dat", kOld);
    EXPECT_EQ(Orvex::IO::findUnfinishedReplacements(u"dir/"),
              (std::vector<std::u16string>{u"dir/other.new", u"dir/save.dat.new"}));
    EXPECT_TRUE(Orvex::IO::findUnfinishedReplacements(u"missing/").empty());

    ASSERT_TRUE(Orvex::IO::finishReplacement(u"dir/save.dat.new"));
    EXPECT_EQ(folder.readFile("dir/save.dat"), kNew);
    EXPECT_FALSE(std::filesystem::exists(folder / "dir/save.dat.new"));
    EXPECT_FALSE(Orvex::IO::finishReplacement(u"dir/renewal.dat"));  // not a pending file
    EXPECT_EQ(folder.readFile("dir/renewal.dat"), kOld);
}

// What is no file at a name the program writes is taken out of its way, once: a directory set
// aside under the first free ".bad" name with what it holds, anything else removed; a file, or
// nothing, is left alone. The outcome is what the caller's line says.
TEST(ClearNonFile, SetsADirectoryAsideAndRemovesAnythingElseThatIsNoFile) {
    namespace fs = std::filesystem;
    using Orvex::IO::FileKind;
    TempFolder folder;
    const auto makeFolder = [](const fs::path& at) { fs::create_directories(at / "inside"); };
    const struct {
        const char* name;
        void (*make)(const fs::path&);
        FileKind kind;
        bool cleared;
        std::u16string outcome;  // empty: nothing to say
        const char* keptAs;      // where the directory went, with what it held
    } cases[] = {
        {"folder", makeFolder, FileKind::kDirectory, true, u"it is kept as folder.bad", "folder.bad"},
        // The first free name: "taken.bad" is already there.
        {"taken", makeFolder, FileKind::kDirectory, true, u"it is kept as taken.bad1", "taken.bad1"},
        {"full", makeFolder, FileKind::kDirectory, false, u"it cannot be set aside", "full"},
        {"pipe", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }, FileKind::kNamedPipe, true,
         u"it is removed", nullptr},
        {"link", [](const fs::path& at) { fs::create_symlink("nowhere", at); }, FileKind::kDanglingLink, true,
         u"it is removed", nullptr},
        {"file", [](const fs::path& at) { std::ofstream(at) << "kept"; }, FileKind::kFile, false, u"", nullptr},
        {"missing", [](const fs::path&) {}, FileKind::kMissing, false, u"", nullptr},
    };
    folder.writeFile("taken.bad", kOld);
    for (int i = 0; i < 100; ++i) {
        fs::create_directories(folder / ("full.bad" + (i == 0 ? std::string() : std::to_string(i))));
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make(folder / c.name);
        const Orvex::IO::NonFileClearing clearing = Orvex::IO::clearNonFile(Orvex::System::widen(c.name));
        EXPECT_EQ(clearing.kind, c.kind);
        EXPECT_EQ(clearing.found(), !c.outcome.empty());
        EXPECT_EQ(clearing.cleared, c.cleared);
        if (clearing.found()) {
            EXPECT_EQ(clearing.describeOutcome(), c.outcome);
        }
        std::error_code error;
        const bool remains = fs::symlink_status(folder / c.name, error).type() != fs::file_type::not_found;
        EXPECT_EQ(remains, c.kind == FileKind::kFile || (!c.cleared && c.kind != FileKind::kMissing));
        if (c.keptAs != nullptr) {
            EXPECT_TRUE(fs::is_directory(folder / c.keptAs / "inside"));
        }
    }
    EXPECT_EQ(folder.readFile("file"), (std::vector<uint8_t>{'k', 'e', 'p', 't'}));
    EXPECT_EQ(folder.readFile("taken.bad"), kOld);
}

}  // namespace
