/*
 * Tests how CGameSetting reads "./config.ini": the default values, the file's own parsing rules,
 * the value written by each writer, and how each bad value falls back to its default with exactly
 * one debug line. The fixture gives every test a fresh temporary directory as the working
 * directory. LineCapture installs a debug sink for its own scope, so each test can count the lines
 * that load writes. Because the working directory belongs to the whole process, these tests assume
 * nothing else changes it while they run.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/services/CGameSetting.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/NativeFile.h"

namespace {

using Fenwarrow::CGameSetting;

// Runs each test in an empty directory of its own, where "./config.ini" is looked for.
class CGameSettingTest : public ::testing::Test {
protected:
    // The ASSERT stops the test on an empty path before the working directory is changed.
    void SetUp() override {
        original_ = std::filesystem::current_path();
        dir_ = Platform::Kernel::makeTemporaryDirectory("settings");
        ASSERT_FALSE(dir_.empty());
        std::filesystem::current_path(dir_);
    }
    // The file is removed while still inside the temporary directory, because the relative name
    // would point elsewhere after the directory change. The file has to go before dir_ can be
    // removed, since that removal only deletes an empty directory.
    void TearDown() override {
        std::remove("config.ini");
        std::filesystem::current_path(original_);
        std::filesystem::remove(dir_);
    }
    // Binary mode writes the bytes exactly as given, so the NUL and UTF-16 cases reach the reader
    // unchanged.
    void writeConfig(const std::string& text) { std::ofstream("config.ini", std::ios::binary) << text; }

    std::filesystem::path original_;
    std::string dir_;
};

// load reports success even when no file exists.
TEST_F(CGameSettingTest, WithoutAFileEverySettingHasItsDefault) {
    CGameSetting setting;
    EXPECT_TRUE(setting.load());
    EXPECT_FALSE(setting.fullScreen);
    EXPECT_EQ(setting.windowWidth, 800u);
    EXPECT_EQ(setting.windowHeight, 600u);
    EXPECT_TRUE(setting.highFont);
    EXPECT_EQ(setting.frameSkip, 0u);
    EXPECT_FLOAT_EQ(setting.masterVolume, 0.5f);
    EXPECT_EQ(setting.getPlayerName(), u"名無しの旅人");
    EXPECT_EQ(setting.keyCodes, (std::vector<uint32_t>{120, 123, 125, 122, 30, 43, 29, 44, 15, 16, 56, 17}));
    EXPECT_EQ(setting.padCodes, (std::vector<uint32_t>{128, 129, 130, 131, 0, 1, 2, 3, 6, 7, 9, 8}));
}

// "true" in lowercase does not count as on. WindowSize 3 gives a 320 x 240 window, and
// MasterVolumeBGM 80 becomes 0.8. The quotes around PlayerName are stripped. Keys the file does
// not name keep their defaults.
TEST_F(CGameSettingTest, ReadsTheFileWithTheGamesOwnRules) {
    writeConfig(
        "[BootSetting]\nFullscreen=true\nWindowSize=3\nHighFont=False\nFrameSkip=2\nMasterVolumeBGM=80\n"
        "PlayerName=\"旅の剣士\"\n[KeySettig]\nKey-7=200\nPad-11=15\n");
    CGameSetting setting;
    setting.load();
    EXPECT_FALSE(setting.fullScreen);  // only "True" exactly turns it on
    EXPECT_EQ(setting.windowWidth, 320u);
    EXPECT_EQ(setting.windowHeight, 240u);
    EXPECT_EQ(setting.screenWidth, 800u);  // the back buffer stays 800 x 600
    EXPECT_FALSE(setting.highFont);
    EXPECT_EQ(setting.frameSkip, 2u);
    EXPECT_FLOAT_EQ(setting.masterVolume, 0.8f);
    EXPECT_EQ(setting.getPlayerName(), u"旅の剣士");
    EXPECT_EQ(setting.keyCodes[7], 200u);  // kept, though no keyboard key has that number
    EXPECT_EQ(setting.keyCodes[1], 123u);
    EXPECT_EQ(setting.padCodes[11], 15u);
}

// Index 7 is outside the table and falls back to the same size as index 0.
TEST_F(CGameSettingTest, WindowSizeTable) {
    const std::pair<uint32_t, std::pair<uint32_t, uint32_t>> cases[] = {
        {0, {800, 600}}, {1, {640, 480}}, {2, {480, 360}}, {3, {320, 240}}, {7, {800, 600}}};
    for (const auto& [index, size] : cases) {
        EXPECT_EQ(CGameSetting::getWindowSize(index), size) << index;
    }
}

// The name field holds 63 characters, while readString returns all 100.
TEST_F(CGameSettingTest, ALongNameIsCutToTheFieldAndLongValuesAreReadWhole) {
    const std::string longName(100, 'n');
    writeConfig("[BootSetting]\nPlayerName=" + longName + "\n");
    CGameSetting setting;
    setting.load();
    EXPECT_EQ(setting.getPlayerName(), std::u16string(63, u'n'));
    EXPECT_EQ(setting.readString(u"BootSetting", u"PlayerName", u"").size(), 100u);
}

// Each writer returns true, and load reads back what it wrote.
TEST_F(CGameSettingTest, WritersProduceWhatTheReadersExpect) {
    CGameSetting setting;
    EXPECT_TRUE(setting.writeBool(u"BootSetting", u"Fullscreen", true));
    EXPECT_TRUE(setting.writeInt(u"BootSetting", u"FrameSkip", 3));
    EXPECT_TRUE(setting.writeString(u"BootSetting", u"PlayerName", u"勇者"));
    setting.load();
    EXPECT_TRUE(setting.fullScreen);
    EXPECT_EQ(setting.frameSkip, 3u);
    EXPECT_EQ(setting.getPlayerName(), u"勇者");
}

// Lines the settings write, through the debug channel's sink (they also go to stderr).
class LineCapture {
public:
    // The destructor clears the sink, so the lambda capturing this cannot be called after the
    // object is gone.
    LineCapture() {
        Platform::Kernel::setDebugSink([this](std::u16string_view text) { lines_.emplace_back(text); });
    }
    ~LineCapture() { Platform::Kernel::setDebugSink({}); }
    // Matching on part of a line lets a case give only the distinctive part of the message.
    bool contains(std::u16string_view part) const {
        for (const auto& line : lines_) {
            if (line.find(part) != std::u16string::npos) return true;
        }
        return false;
    }
    size_t count() const { return lines_.size(); }

private:
    std::vector<std::u16string> lines_;
};

// FrameSkip is accepted from 0 to 59 and MasterVolumeBGM from 0 to 100, with 100 giving 1.0.
// Anything else falls back to 0 or 50 (0.5) and writes one line. A leading "+" is accepted; hex,
// empty values and trailing text are not.
TEST_F(CGameSettingTest, ValuesTheGameCannotUseFallBackToTheirDefaultsWithALine) {
    struct Case {
        const char* config;
        uint32_t frameSkip;
        float volume;
        std::u16string line;  // empty: nothing to say
    };
    const Case cases[] = {
        {"FrameSkip=59\nMasterVolumeBGM=100\n", 59, 1.0f, u""},
        {"FrameSkip=4294967295\n", 0, 0.5f, u"[BootSetting] FrameSkip=4294967295 is not in 0..59; 0 is used"},
        {"FrameSkip=60\n", 0, 0.5f, u"FrameSkip=60"},
        {"MasterVolumeBGM=4294967295\n", 0, 0.5f, u"MasterVolumeBGM=4294967295 is not in 0..100; 50 is used"},
        {"MasterVolumeBGM=101\n", 0, 0.5f, u"MasterVolumeBGM=101"},
        {"FrameSkip=+7\n", 7, 0.5f, u""},
        // Not numbers of 32 bits: the reader alone would take 0 (full silence) or its ceiling.
        {"FrameSkip=-1\n", 0, 0.5f, u"[BootSetting] FrameSkip=-1 is not in 0..59; 0 is used"},
        {"MasterVolumeBGM=-2147483649\n", 0, 0.5f, u"MasterVolumeBGM=-2147483649 is not in 0..100; 50 is used"},
        {"MasterVolumeBGM=4294967296\n", 0, 0.5f, u"MasterVolumeBGM=4294967296 is not in 0..100; 50 is used"},
        {"MasterVolumeBGM=80 ; loud\n", 0, 0.5f, u"MasterVolumeBGM=80 ; loud is not in 0..100; 50 is used"},
        {"MasterVolumeBGM=\n", 0, 0.5f, u"MasterVolumeBGM= is not in 0..100; 50 is used"},
        {"FrameSkip=0x10\n", 0, 0.5f, u"FrameSkip=0x10 is not in 0..59; 0 is used"},
    };
    for (const Case& c : cases) {
        writeConfig(std::string("[BootSetting]\n") + c.config);
        // The capture starts before the settings object is built, so anything its constructor
        // wrote would also be counted.
        LineCapture capture;
        CGameSetting setting;
        setting.load();
        EXPECT_EQ(setting.frameSkip, c.frameSkip) << c.config;
        EXPECT_FLOAT_EQ(setting.masterVolume, c.volume) << c.config;
        // An empty expected line means the case must write no line at all.
        if (c.line.empty()) {
            EXPECT_EQ(capture.count(), 0u) << c.config;
        } else {
            EXPECT_TRUE(capture.contains(c.line)) << c.config;
            EXPECT_EQ(capture.count(), 1u) << c.config;
        }
    }
}

// Only "True" and "False" written exactly that way are read as switches; anything else gives
// False. A WindowSize that is not a number gives index 0, and so 800 x 600. In the name line, the
// control character shows as "?" and the value is cut to 40 characters followed by "…".
TEST_F(CGameSettingTest, SwitchesSizesAndNamesTheGameCannotReadAsWrittenGiveALine) {
    struct Case {
        std::string config;
        std::u16string line;
    };
    const Case cases[] = {
        {"Fullscreen=true\n", u"config.ini: [BootSetting] Fullscreen=true is neither True nor False; False is used"},
        {"HighFont=1\n", u"[BootSetting] HighFont=1 is neither True nor False; False is used"},
        {"WindowSize=big\n", u"[BootSetting] WindowSize=big is not in 0..4294967295; 0 is used"},
        {"PlayerName=\x01" + std::string(99, 'n') + "\n", u"[BootSetting] PlayerName=?" + std::u16string(39, u'n') +
                                                              u"… is longer than 63 characters; its first 63 are used"},
    };
    for (const Case& c : cases) {
        writeConfig("[BootSetting]\n" + c.config);
        LineCapture capture;
        CGameSetting setting;
        setting.load();
        EXPECT_FALSE(setting.fullScreen) << c.config;
        EXPECT_EQ(setting.windowWidth, 800u) << c.config;
        EXPECT_TRUE(capture.contains(c.line)) << c.config;
        EXPECT_EQ(capture.count(), 1u) << c.config;
    }
    // A UTF-16 file with a lone surrogate, which no line on stderr could carry as it is.
    std::string utf16 = "\xFF\xFE";
    for (const char16_t unit : std::u16string(u"[BootSetting]\nHighFont=") + char16_t(0xD800) + u"x\n") {
        utf16 += static_cast<char>(unit & 0xFF);
        utf16 += static_cast<char>(unit >> 8);
    }
    writeConfig(utf16);
    LineCapture capture;
    CGameSetting setting;
    setting.load();
    // The lone surrogate shows as "?" in the line.
    EXPECT_TRUE(capture.contains(u"[BootSetting] HighFont=?x is neither True nor False; False is used"));
}

// The shipped table, every key written out, is taken as it is without a word.
TEST_F(CGameSettingTest, TheDefaultKeyTableWrittenOutGivesNoLine) {
    // Every key and pad entry is written out with its default, so a clean load here proves that no
    // default is reported as clashing with another.
    std::string config = "[BootSetting]\nFullscreen=False\nHighFont=True\nWindowSize=0\n[KeySettig]\n";
    const CGameSetting defaults;
    for (size_t n = 0; n < CGameSetting::kKeyCount; ++n) {
        config += "Key-" + std::to_string(n) + "=" + std::to_string(defaults.keyCodes[n]) + "\n";
        config += "Pad-" + std::to_string(n) + "=" + std::to_string(defaults.padCodes[n]) + "\n";
    }
    writeConfig(config);
    LineCapture capture;
    CGameSetting setting;
    setting.load();
    EXPECT_EQ(setting.keyCodes, defaults.keyCodes);
    EXPECT_EQ(setting.padCodes, defaults.padCodes);
    EXPECT_EQ(capture.count(), 0u);
}

// A key number outside its device stays bound (and is never pressed there), except that the
// directions and decide fall back to their defaults when left without a key of their own; a
// value that is not a number takes the default. Each with its line.
TEST_F(CGameSettingTest, KeysTheDevicesCannotPressAreNamedAndTheMenuKeysAlwaysWork) {
    struct Case {
        std::string config;
        // Only the entries that differ from the defaults are listed; the expected vectors are
        // built by laying these over the defaults.
        std::vector<std::pair<size_t, uint32_t>> keys;  // keyboard codes that differ from the defaults
        std::vector<std::pair<size_t, uint32_t>> pads;  // the same for the pad
        std::vector<std::u16string> lines;
    };
    std::string allOnZ;
    for (size_t n = 0; n < CGameSetting::kKeyCount; ++n) allOnZ += "Key-" + std::to_string(n) + "=43\n";
    // Codes above 143 on the keyboard or 131 on the pad are kept as written, except for Key-0..3,
    // Key-5 and Pad-5, which fall back to their defaults. A value that is not a number falls back
    // to the default. When these menu keys clash with another key, one of them falls back; other
    // shared codes stay and get a single "share" line. With every key set to 43, Key-0..3 fall
    // back, Key-5 keeps its default 43, and the rest share it.
    const Case cases[] = {
        {"Key-0=125\nKey-2=120\n", {{0, 125}, {2, 120}}, {}, {}},  // swapped, each still its own
        {"Key-5=-1\n", {}, {}, {u"config.ini: [KeySettig] Key-5=-1 is not in 0..4294967295; 43 is used"}},
        {"Key-0=99999\n",
         {},
         {},
         {u"config.ini: [KeySettig] Key-0=99999 is not a keyboard key (0..143); 120 is used, as the menus need a key "
          u"for each direction and for decide"}},
        {"Key-6=256\n",
         {{6, 256}},
         {},
         {u"config.ini: [KeySettig] Key-6=256 is not a keyboard key (0..143); Key-6 is left without one"}},
        {"Key-11=144\nKey-4=143\n",
         {{11, 144}, {4, 143}},
         {},
         {u"Key-11=144 is not a keyboard key (0..143); Key-11 is left without one"}},
        {"Pad-0=4294967296\n", {}, {}, {u"[KeySettig] Pad-0=4294967296 is not in 0..4294967295; 128 is used"}},
        {"Pad-7=132\nPad-8=131\n",
         {},
         {{7, 132}, {8, 131}},
         {u"Pad-7=132 is not a pad button (0..131); Pad-7 is left without one",
          u"Pad-3, Pad-8 share the pad button 131; it presses all of them"}},
        {"Pad-5=500\n", {}, {}, {u"Pad-5=500 is not a pad button (0..131); 1 is used, as the menus need"}},
        {"Key-5=120\n", {}, {}, {u"Key-5=120 is Key-0's too; 43 is used"}},
        {"Key-0=77\nKey-2=77\n", {{2, 77}}, {}, {u"Key-0=77 is Key-2's too; 120 is used"}},
        // Up's fallback takes the code Right was moved to, so Right falls back too.
        {"Key-0=400\nKey-1=120\n",
         {},
         {},
         {u"Key-0=400 is not a keyboard key (0..143); 120 is used", u"Key-1=120 is Key-0's too; 123 is used"}},
        {"Key-3=17\n", {{3, 17}}, {}, {u"Key-3, Key-11 share the keyboard key 17; it presses all of them"}},
        {allOnZ,
         {{4, 43}, {6, 43}, {7, 43}, {8, 43}, {9, 43}, {10, 43}, {11, 43}},
         {},
         {u"Key-0=43 is Key-1's too; 120 is used", u"Key-1=43 is Key-2's too; 123 is used",
          u"Key-2=43 is Key-3's too; 125 is used", u"Key-3=43 is Key-5's too; 122 is used",
          u"Key-4, Key-5, Key-6, Key-7, Key-8, Key-9, Key-10, Key-11 share the keyboard key 43"}},
    };
    const CGameSetting defaults;
    for (const Case& c : cases) {
        writeConfig("[KeySettig]\n" + c.config);
        LineCapture capture;
        CGameSetting setting;
        setting.load();
        std::vector<uint32_t> keys = defaults.keyCodes;
        std::vector<uint32_t> pads = defaults.padCodes;
        for (const auto& [n, code] : c.keys) keys[n] = code;
        for (const auto& [n, code] : c.pads) pads[n] = code;
        EXPECT_EQ(setting.keyCodes, keys) << c.config;
        EXPECT_EQ(setting.padCodes, pads) << c.config;
        for (const auto& line : c.lines) {
            EXPECT_TRUE(capture.contains(line)) << c.config << " lacks " << std::string(line.begin(), line.end());
        }
        // Comparing the count as well proves that no line beyond the listed ones was written.
        EXPECT_EQ(capture.count(), c.lines.size()) << c.config;
    }
}

// A file that is there but holds none of the settings (what is left of a failed write, a
// wrong file) runs on the defaults and says so once; an absent file is simply the defaults.
TEST_F(CGameSettingTest, AFileHoldingNoSettingRunsOnTheDefaultsWithALine) {
    // A fixed-seed linear congruential step gives the same 3000 bytes on every run, so a failure
    // can be repeated.
    std::string randomBytes(3000, '\0');
    uint32_t state = 45;
    for (char& byte : randomBytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 24);
    }
    // None of these files yields a single setting. load still returns true with the defaults, and
    // writes one line.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"NUL bytes", std::string(512, '\0')},
        {"random bytes", randomBytes},
        {"a UTF-8 byte order mark", "\xEF\xBB\xBF"},
        {"a UTF-16 byte order mark", "\xFF\xFE"},
        {"keys outside any section", "FrameSkip=3\nKey-5=44\n"},
        {"a misspelt section", "[KeySetting]\nKey-5=44\n"},
    };
    const CGameSetting defaults;
    for (const auto& [what, bytes] : cases) {
        writeConfig(bytes);
        LineCapture capture;
        CGameSetting setting;
        EXPECT_TRUE(setting.load());
        EXPECT_EQ(setting.frameSkip, 0u) << what;
        EXPECT_FLOAT_EQ(setting.masterVolume, 0.5f) << what;
        EXPECT_EQ(setting.keyCodes, defaults.keyCodes) << what;
        EXPECT_TRUE(capture.contains(u"config.ini: holds none of the game's settings; the default settings are used"))
            << what;
        EXPECT_EQ(capture.count(), 1u) << what;
    }
    // With the file gone, the defaults are used without any line.
    std::remove("config.ini");
    LineCapture capture;
    CGameSetting setting;
    setting.load();
    EXPECT_EQ(capture.count(), 0u) << "no file";
}

// Even a directory under the file's name gives success and the defaults, with a line.
TEST_F(CGameSettingTest, AFolderNamedConfigIniGivesTheDefaultsAndALine) {
    ASSERT_TRUE(std::filesystem::create_directory("config.ini"));
    LineCapture capture;
    CGameSetting setting;
    EXPECT_TRUE(setting.load());
    // The directory is removed before the checks, so dir_ is empty again when TearDown removes it.
    std::filesystem::remove("config.ini");
    EXPECT_TRUE(capture.contains(u"config.ini: is not a regular file; the default settings are used"));
    EXPECT_EQ(setting.frameSkip, 0u);
    EXPECT_FLOAT_EQ(setting.masterVolume, 0.5f);
    EXPECT_EQ(setting.getPlayerName(), u"名無しの旅人");
}

}  // namespace
