// Replacing a file whole or not at all.
#include <gtest/gtest.h>

#include <filesystem>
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

}  // namespace
