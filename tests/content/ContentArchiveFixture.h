/*
 * Opens the seven sample archives through openReader and reads entries whole through readEntry,
 * which records a gtest failure instead of stopping, so a test can report every missing entry in
 * one run. ContentArchiveTest gives each test a case-folding reader in SetUp. loadChunk reads a
 * compiled chunk through that reader into a new Lua state and keeps the state in states_, so
 * TearDown closes every state a test made, even one whose load failed. call and run turn Lua
 * errors into test failures that carry the error text, and then pop that text. u32 and u16 read
 * the little-endian fields the format checks compare.
 */
#pragma once
// The built sample data as the game reads it: the seven archives opened with the game's options,
// entries read whole, and a fixture with fresh Lua states for the chunks the tests load.
#include <gtest/gtest.h>
#include <lua.hpp>
#include <stb_image.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/io/OxArchiveFormat.h"
#include "engine/io/OxPackedStreamReader.h"
#include "engine/system/OxStringConvert.h"

namespace ContentTest {

using Orvex::FileArchiver::OxArchiveHeaderDisk;
using Orvex::FileArchiver::OxArchiveOptions;
using Orvex::FileArchiver::OxArchiveRecordDisk;
using Orvex::FileArchiver::OxPackedStreamReader;
using Bytes = std::vector<uint8_t>;

// The archive files openReader opens, each joined to the ORVEX_RUN_DIR macro with a slash and
// handed to openArchives in this order.
inline const char* const kArchives[] = {"d000.bin", "d100.bin", "d200.bin", "d300.bin",
                                        "d400.bin", "d500.bin", "d900.bin"};

// A failed conversion fails the test with the text, but whatever out holds is still returned, so
// the caller goes on with that name.
inline std::u16string wide(const std::string& text) {
    std::u16string out;
    EXPECT_TRUE(Orvex::System::toWideString(text, out)) << text;
    return out;
}

// Turns a name as the game's code writes it into the stored form: each slash becomes a backslash
// and each ASCII capital becomes lower case, so "Common/Texture/Condition.dds" becomes
// "common\texture\condition.dds". Bytes outside A to Z, including the bytes of UTF-8 text, pass
// through unchanged.
inline std::string lowerBackslashed(std::string name) {
    for (char& c : name) {
        if (c == '/') c = '\\';
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return name;
}

// lowerCaseNames sets the archive option to 1 or 0. When openArchives returns a nonzero result,
// the test records the reader's last error, and the reader is still returned, so later opens fail
// one entry at a time.
inline std::unique_ptr<OxPackedStreamReader> openReader(bool lowerCaseNames) {
    auto reader = std::make_unique<OxPackedStreamReader>();
    std::vector<std::u16string> paths;
    for (const char* archive : kArchives) paths.push_back(wide(std::string(ORVEX_RUN_DIR) + "/" + archive));
    OxArchiveOptions options;
    options.lowerCaseNames = lowerCaseNames ? 1 : 0;
    const uint32_t result = reader->openArchives(paths, options);
    EXPECT_EQ(result, 0u) << Orvex::System::narrow(reader->getLastError());
    return reader;
}

// The whole entry, or nothing (with a test failure naming it) when it does not open.
inline bool readEntry(OxPackedStreamReader& reader, const std::string& name, Bytes& out) {
    if (!reader.open(wide(name))) {
        ADD_FAILURE() << "entry missing: " << name;
        return false;
    }
    // The buffer is sized from the entry before reading. A zero-size entry skips read altogether
    // and counts as a full read, because out.empty() short-circuits and got stays 0, which equals
    // the size 0.
    out.assign(reader.getSize(), 0);
    uint32_t got = 0;
    const bool ok = out.empty() || reader.read(out.data(), uint32_t(out.size()), &got);
    // The entry is closed before the result is judged, so the shared reader is free for the next
    // open even after a short read.
    reader.close();
    EXPECT_TRUE(ok && got == out.size()) << "short read: " << name;
    return ok && got == out.size();
}

// Reads four bytes in little-endian order, so the bytes 01 00 00 00 give 1. The top byte is
// widened to uint32_t before the shift by 24, so a byte of 0x80 or more does not land in the sign
// bit of an int. The caller must keep at + 3 inside b, because nothing here checks the bounds.
inline uint32_t u32(const Bytes& b, size_t at) {
    return uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24);
}
inline uint16_t u16(const Bytes& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

// What the start-up and the first scenes open, as their code names it.
inline const char* const kStartupEntries[] = {
    "Font\\font_00\\font_00.fnt",
    "Font\\font_01\\font_01.fnt",
    "Common/Texture/GeneralWindow/Frame.png",
    "Common/Texture/GeneralWindow/Icon.png",
    "Common/Texture/Condition.dds",
    "Common/Texture/Illusion/Item.tga",
    "SE/SystemSE/se000.wav",
    "SE/SystemSE/se001.wav",
    "SE/SystemSE/se002.wav",
    "SE/SystemSE/se003.wav",
    "SE/SystemSE/se004.wav",
    "SE/Jingle/jg000.wav",
    "SE/Jingle/jg001.wav",
    "SE/Jingle/jg002.wav",
    "SE/Jingle/jg003.wav",
    "SE/Jingle/jg004.wav",
    "SE/jg000.wav",
    "SE/Action/hit.wav",
    "SE/Action/miss.wav",
    "SE/Action/step.wav",
    "BGM/bgm001.ogg",
    "BGM/bgm002.ogg",
    "BGM/bgm003.ogg",
    "BGM/bgm004.ogg",
    "BGM/bgm005.ogg",
    "BGM/bgm017.ogg",
    "BGM/test2.ogg",
    "Dungeon/DEMO10/00/00/001.lua.lcd",
    "Dungeon/DEMO10/00/00/Setup.lua.lcd",
    "Script/Dungeon/Loading.lua.lcd",
    "Script/HUD/HERO/PlayerGauge.lua.lcd",
    "Script/Item/ItemSetup.lua.lcd",
    "Actor/Player/HERO/setup.lua.lcd",
    "Actor/Player/HERO/actor.lua.lcd",
    "Movie/QuillmarkLogo.ogv",
    "Movie/Promotion.ogv",
};

// The chunks EveryScriptChunkLoads compiles. They are only loaded there, never run.
inline const char* const kScripts[] = {
    "Script/Item/ItemSetup.lua.lcd",
    "Actor/Player/HERO/setup.lua.lcd",
    "Actor/Player/HERO/actor.lua.lcd",
    "Dungeon/DEMO10/00/00/Setup.lua.lcd",
    "Dungeon/DEMO10/00/00/001.lua.lcd",
    "Dungeon/DEMO10/00/00/002.lua.lcd",
    "Dungeon/DEMO10/00/00/003.lua.lcd",
    "Script/Dungeon/Loading.lua.lcd",
    "Script/Dungeon/Shop/Shop.lua.lcd",
    "Script/Dungeon/MonsterHouse/MonsterHouse.lua.lcd",
    "Script/HUD/HERO/PlayerGauge.lua.lcd",
    "Script/Lib/FloorGen.lua.lcd",
    "Script/Lib/EnemyAI.lua.lcd",
    "Script/Lib/ActorLook.lua.lcd",
    "Script/Lib/ConditionLook.lua.lcd",
    "Script/Actor/AI/AIMachine.lua.lcd",
    "Script/Lib/Game/Action/Action/EnemyLevelUPAction.lua.lcd",
    "Script/Lib/Game/Action/Action/CallOnDamageAction.lua.lcd",
    "Script/Lib/Game/Action/Action/ArrivalActorAction.lua.lcd",
    "Script/Lib/Game/Action/Action/BurnoutItemAction.lua.lcd",
    "Script/Lib/Game/Action/Action/DeadAction.lua.lcd",
    "Script/Action/Attack.lua.lcd",
    "Script/Action/Shoot.lua.lcd",
    "Actor/Enemy/SLIM/SLIM01/setup.lua.lcd",
    "Actor/Enemy/SLIM/SLIM01/actor.lua.lcd",
    "Actor/Enemy/SLIM/SLIM02/setup.lua.lcd",
    "Actor/Enemy/SLIM/SLIM02/actor.lua.lcd",
    "Actor/Enemy/MOBB/MOBB00/setup.lua.lcd",
    "Actor/Enemy/MOBB/MOBB00/actor.lua.lcd",
    "Actor/Enemy/MOBB/MOBB01/setup.lua.lcd",
    "Actor/Enemy/MOBB/MOBB01/actor.lua.lcd",
    "Actor/NonPlayer/VNDR/VNDR01/setup.lua.lcd",
    "Actor/NonPlayer/VNDR/VNDR01/actor.lua.lcd",
    "Actor/NonPlayer/VNDR/Event/Talk.lua.lcd",
    "Actor/NonPlayer/VNDR/Event/Robber.lua.lcd",
    "Actor/NonPlayer/VNDR/Event/Warn.lua.lcd",
    "Script/Lib/ShopWatch.lua.lcd",
    "Actor/Enemy/GURD/GURD01/setup.lua.lcd",
    "Actor/Enemy/GURD/GURD01/actor.lua.lcd",
    "Dungeon/R99/00/00/Setup.lua.lcd",
    "Dungeon/R99/00/00/Room.lua.lcd",
    "Dungeon/R99/00/00/001.lua.lcd",
    "Dungeon/R99/00/00/002.lua.lcd",
    "Script/Item/Action/Stairs.lua.lcd",
    "Script/Item/Action/ExitDEMO10.lua.lcd",
    "Script/Item/Action/ExitR99.lua.lcd",
    "Script/Effect/Atom/caution.lua.lcd",
    "Script/Effect/Atom/meltdown.lua.lcd",
};

class ContentArchiveTest : public ::testing::Test {
protected:
    // Each test starts with its own reader opened with case folding, so the mixed-case,
    // slash-separated names in the tables resolve to the stored names.
    void SetUp() override { reader_ = openReader(true); }

    // A fresh Lua state with the chunk loaded (and run when asked), failing the test otherwise.
    lua_State* loadChunk(const std::string& name, bool run) {
        Bytes chunk;
        if (!readEntry(*reader_, name, chunk)) return nullptr;
        lua_State* state = luaL_newstate();
        luaL_openlibs(state);
        // The state is recorded before the load, so TearDown still closes it when the chunk fails
        // to load.
        states_.push_back(state);
        // The entry name becomes the chunk name, so Lua error messages point at the archive entry.
        // On failure the error text stays on the stack, and nothing uses the state after that.
        if (luaL_loadbuffer(state, reinterpret_cast<const char*>(chunk.data()), chunk.size(), name.c_str()) != 0) {
            ADD_FAILURE() << name << ": " << lua_tostring(state, -1);
            return nullptr;
        }
        // Running the main chunk defines its globals. Tests that must install stub modules first
        // pass false, then run the chunk themselves with call once the stubs are in place.
        if (run && !call(state, 0, name)) return nullptr;
        return state;
    }

    // Calls the function that sits below `arguments` values on the stack and drops any results. On
    // an error the text is reported and popped, so the state stays usable for further run calls.
    static bool call(lua_State* state, int arguments, const std::string& what) {
        if (lua_pcall(state, arguments, 0, 0) != 0) {
            ADD_FAILURE() << what << ": " << lua_tostring(state, -1);
            lua_pop(state, 1);
            return false;
        }
        return true;
    }

    // Compiles and runs one piece of Lua source in the given state, using the source itself as the
    // label of any failure.
    static bool run(lua_State* state, const char* code) {
        if (luaL_loadstring(state, code) != 0) {
            ADD_FAILURE() << lua_tostring(state, -1);
            lua_pop(state, 1);
            return false;
        }
        return call(state, 0, code);
    }

    void TearDown() override {
        // gtest calls TearDown even after an ASSERT stops the test body, so every state is closed
        // either way.
        for (lua_State* state : states_) lua_close(state);
    }

    // A single reader serves every read in a test, so only one entry is open at a time. readEntry
    // closes the entry after each read.
    std::unique_ptr<OxPackedStreamReader> reader_;
    std::vector<lua_State*> states_;
};

}  // namespace ContentTest
