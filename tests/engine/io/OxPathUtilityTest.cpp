#include "engine/io/OxPathUtility.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>

#include "engine/io/OxFileStreamIO.h"
#include "engine/system/OxEngineState.h"
#include "tests/engine/io/TempFolder.h"
#include "tests/support/HangGuard.h"

namespace {

using namespace Orvex::IO;

class BaseDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = Orvex::System::engineState().baseDirectoryW;
        Orvex::System::engineState().baseDirectoryW = u"\\home\\player\\game";
    }
    void TearDown() override { Orvex::System::engineState().baseDirectoryW = saved_; }

private:
    std::u16string saved_;
};

TEST_F(BaseDirectory, MakeAbsolutePathResolvesAgainstTheBaseDirectory) {
    const struct {
        std::u16string in;
        std::u16string out;
    } cases[] = {
        {u"abc", u""},  // shorter than 4 characters
        {u"Data/Script/a.lua", u"\\home\\player\\game\\Data\\Script\\a.lua"},
        {u"./Data/a.lua", u"\\home\\player\\game\\Data\\a.lua"},
        {u".\\Data\\a.lua", u"\\home\\player\\game\\Data\\a.lua"},
        {u"../save/c000.bin", u"\\home\\player\\save\\c000.bin"},
        {u"..\\../x.bin", u"\\home\\x.bin"},
        {u"../../../../x.bin", u"\\x.bin"},  // never climbs above the root
        {u"\\\\server/share/x", u"\\\\server\\share\\x"},
        {u"C:/games/x.bin", u"C:\\games\\x.bin"},
        {u"/usr/share/game/d000.bin", u"\\usr\\share\\game\\d000.bin"},  // POSIX absolute
    };
    for (const auto& c : cases) {
        EXPECT_EQ(makeAbsolutePath(c.in), c.out) << Orvex::System::narrow(c.in);
    }
}

TEST(PathUtility, GetParentDirectory) {
    const struct {
        std::u16string in;
        std::u16string out;
    } cases[] = {
        {u"C:\\games\\data\\", u"C:\\games"},
        {u"C:\\games", u"C:\\"},
        {u"C:/games/data/file.bin", u"C:/games/data"},
        {u"\\home\\player\\game", u"\\home\\player"},
        {u"\\home", u"\\"},  // a name below the root has the root as parent
        {u"\\", u"\\"},
        {u"plain", u"plain"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(getParentDirectory(c.in), c.out) << Orvex::System::narrow(c.in);
    }
}

TEST(PathUtility, NativePathUsesSlashesAndUtf8) {
    EXPECT_EQ(toNativePath(u"\\tmp\\データ\\a.bin"), "/tmp/データ/a.bin");
    EXPECT_EQ(toNativePath(std::u16string(1, char16_t(0xD800))), "");  // lone surrogate
}

TEST(PathUtility, CreateDirectoriesMakesEveryMissingLevel) {
    TempFolder temp;
    EXPECT_TRUE(createDirectories(u"Replay\\a/b\\"));
    EXPECT_TRUE(std::filesystem::is_directory(temp / "Replay/a/b"));
    EXPECT_TRUE(createDirectories(u"Replay\\a\\b"));  // existing: nothing to do
    temp.writeFile("blocker", {1});
    EXPECT_FALSE(createDirectories(u"blocker\\sub"));  // a file stands in the way
}

TEST(PathUtility, FilesAreCreatedTestedAndDeleted) {
    TempFolder temp;
    EXPECT_FALSE(fileExists(u"c000.bin"));
    EXPECT_TRUE(deleteFileIfExists(u"c000.bin"));
    temp.writeFile("c000.bin", {1, 2, 3});
    EXPECT_TRUE(fileExists(u"./c000.bin"));
    EXPECT_TRUE(createEmptyFile(u"c000.bin"));  // empties an existing file
    EXPECT_EQ(std::filesystem::file_size(temp / "c000.bin"), 0u);
    EXPECT_TRUE(deleteFileIfExists(u"c000.bin"));
    EXPECT_FALSE(fileExists(u"c000.bin"));
    EXPECT_TRUE(createDirectories(u"Temp"));
    EXPECT_FALSE(fileExists(u"Temp"));  // a folder is not a file
    EXPECT_FALSE(createEmptyFile(u"missing\\x.bin"));
}

// What stands where a file is looked for is told without opening it, and nothing but a file is
// opened: the open of a named pipe (or its first read) would wait for a writer for good. Each
// case runs in a child that the guard ends, so that a regression fails instead of hanging.
TEST(PathUtility, WhatIsNotAFileIsToldAndNeverWaitedOn) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        FileKind kind;
        bool creatable;  // createEmptyFile makes a file there
        bool deletable;  // deleteFileIfExists takes the name away
    };
    const Case cases[] = {
        {"a file", [](const fs::path& at) { std::fclose(std::fopen(at.c_str(), "wb")); }, FileKind::kFile, true, true},
        {"a named pipe", [](const fs::path& at) { ::mkfifo(at.c_str(), 0600); }, FileKind::kNamedPipe, false, true},
        {"a directory", [](const fs::path& at) { fs::create_directory(at); }, FileKind::kDirectory, false, false},
        {"a character device", [](const fs::path& at) { fs::create_symlink("/dev/null", at); }, FileKind::kDevice,
         false, true},
        // Writing through a link to nothing makes the file it names.
        {"a dangling link", [](const fs::path& at) { fs::create_symlink("nowhere", at); }, FileKind::kDanglingLink,
         true, true},
        {"nothing", [](const fs::path&) {}, FileKind::kMissing, true, true},
    };
    for (const Case& c : cases) {
        TempFolder temp;
        c.make(temp / "c000.bin");
        EXPECT_EXIT(
            {
                endThisProcessAfter(std::chrono::seconds(10));
                std::string faults;
                const auto check = [&faults](bool holds, const char* fault) {
                    if (!holds) faults += std::string(fault) + "; ";
                };
                check(getFileKind(u"c000.bin") == c.kind, "told as another kind");
                check(fileExists(u"c000.bin") == (c.kind == FileKind::kFile), "fileExists");
                Orvex::IO::StreamIO::OxFileStreamIO stream;
                check(stream.open(u"c000.bin") == (c.kind == FileKind::kFile), "open");
                stream.close();
                check(createEmptyFile(u"c000.bin") == c.creatable, "createEmptyFile");
                check(deleteFileIfExists(u"c000.bin") == c.deletable, "deleteFileIfExists");
                std::error_code error;
                const bool gone = fs::symlink_status(temp / "c000.bin", error).type() == fs::file_type::not_found;
                check(gone == c.deletable, "what deleteFileIfExists left");
                std::fputs(faults.c_str(), stderr);
                std::_Exit(faults.empty() ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "^$")
            << c.what;
    }
    EXPECT_EQ(describeFileKind(FileKind::kNamedPipe), "it is a named pipe, not a file");
}

// A save is set aside by a rename that never replaces: whatever stands at the name moves, a
// directory too (which could not be set aside before, and blocked every later save of that
// name), and nothing is taken over when the new name is in use.
TEST(PathUtility, ARenameThatDoesNotReplaceMovesAnythingAndTakesNoNameInUse) {
    namespace fs = std::filesystem;
    using Make = void (*)(const fs::path&);
    const Make file = [](const fs::path& at) { std::fclose(std::fopen(at.c_str(), "wb")); };
    const Make directory = [](const fs::path& at) { fs::create_directories(at / "inside"); };
    const struct {
        const char* what;
        Make make;
    } kinds[] = {
        {"a file", file},
        {"a directory", directory},
        {"a named pipe", [](const fs::path& at) { ::mkfifo(at.c_str(), 0600); }},
        {"a dangling link", [](const fs::path& at) { fs::create_symlink("nowhere", at); }},
    };
    const struct {
        const char* what;
        Make make;  // null: nothing there
    } targets[] = {{"nothing", nullptr}, {"a file", file}, {"a directory", directory}};
    for (const auto& kind : kinds) {
        for (const auto& target : targets) {
            SCOPED_TRACE(std::string(kind.what) + " onto " + target.what);
            TempFolder temp;
            kind.make(temp / "c000.bin");
            if (target.make != nullptr) {
                target.make(temp / "c000.bin.bad");
            }
            const auto typeAt = [&temp](const char* name) {
                std::error_code error;
                return fs::symlink_status(temp / name, error).type();
            };
            const fs::file_type from = typeAt("c000.bin");
            const fs::file_type to = typeAt("c000.bin.bad");
            const bool renamed = renameFileNoReplace(u"c000.bin", u"c000.bin.bad");
            EXPECT_EQ(renamed, target.make == nullptr);
            EXPECT_EQ(typeAt("c000.bin"), renamed ? fs::file_type::not_found : from);
            EXPECT_EQ(typeAt("c000.bin.bad"), renamed ? from : to);
        }
    }
}

}  // namespace
