/*
 * Checks the replay record from several sides. CReplayInfo's serialized body is read back byte by
 * byte at fixed offsets, then deserialized and compared. Its constructor's seed and the clipping
 * of its texts are checked. The start-data trailer after the result record is written, read,
 * accepted in two older shapes, and refused when damaged, with a named reason. Whole files go
 * through saveReplayFile and loadReplayFile inside the save container, and CReplayVirtualKey is
 * checked as a frozen copy of the live key table. The offset arithmetic assumes a 524-byte header,
 * 100-byte frames, and a result record filling the rest of a 2928-byte fixed part.
 */
#include "game/replay/CReplayInfo.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "engine/serialization/OxSerializer.h"
#include "game/replay/CReplayDevice.h"
#include "game/replay/CReplayVirtualKey.h"
#include "game/save/CSaveDataController.h"
#include "tests/engine/io/TempFolder.h"
#include "tests/game/replay/ReplayTestSupport.h"

namespace {

using namespace Fenwarrow::Replay;
using Orvex::Serialization::OxSerializer;

// Reads a little-endian 32-bit value. The top byte is widened to uint32_t before its shift, so a
// byte of 0x80 or more does not shift into the sign bit of the promoted int.
uint32_t le32(const std::vector<uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

// Decodes a fixed UTF-16LE field of at most `units` code units. It stops at the first unit whose
// two bytes are both zero, so the terminator and any padding after it are left out.
std::u16string textAt(const std::vector<uint8_t>& b, std::size_t at, std::size_t units) {
    std::u16string text;
    for (std::size_t i = 0; i < units && (b[at + 2 * i] | b[at + 2 * i + 1]); ++i) {
        text += static_cast<char16_t>(b[at + 2 * i] | b[at + 2 * i + 1] << 8);
    }
    return text;
}

// Builds a frame whose fields differ key by key. The hold count 0x01020300 + k + salt puts a
// different value in each byte, so a swapped byte order would show. The four flags follow k modulo
// 2, 3, 5 and 7, and salt 9 gives a play time of 12.5 + 9 = 21.5.
CReplayFrame sampleFrame(uint32_t salt) {
    CReplayFrame frame;
    for (uint32_t k = 0; k < kReplayKeyCount; ++k) {
        frame.keys[k] = {0x01020300u + k + salt, k % 2 == 0, k % 3 == 0, k % 5 == 0, k % 7 == 0};
    }
    frame.playTime = 12.5f + static_cast<float>(salt);
    return frame;
}

TEST(ReplayInfoTest, BodyIsLaidOutByteForByte) {
    ReplayTestGame game;
    CReplayInfo info(game.random, u"Hero");
    info.setDungeonScript(u"Dungeon/DEMO10/00/00/001.lua");
    info.getFrames() = {sampleFrame(0), sampleFrame(9)};
    info.getResult().valid = 1;
    info.getResult().trailingText[514] = 0xAB;

    OxSerializer body;
    ASSERT_TRUE(info.serialize(body));
    const std::vector<uint8_t>& b = body.getBuffer();
    // The fixed part is 2928 bytes, and each frame adds 100: 8 bytes per key, then a 4-byte play
    // time at offset 96 of the frame.
    ASSERT_EQ(b.size(), 2928u + 2 * 100);
    EXPECT_EQ(le32(b, 0), info.getSeed());
    // The version field spans 64 units (128 bytes) from 4 to 132, the script 128 units to 388, and
    // the name 64 units to 516.
    EXPECT_EQ(textAt(b, 4, 64), u"1.00");
    EXPECT_EQ(textAt(b, 132, 128), u"Dungeon/DEMO10/00/00/001.lua");
    EXPECT_EQ(textAt(b, 388, 64), u"Hero");
    EXPECT_EQ(le32(b, 516), info.getTimeStamp());
    EXPECT_EQ(le32(b, 520), 2u);
    for (uint32_t k = 0; k < kReplayKeyCount; ++k) {
        // The first frame takes bytes 524 to 623, so the second starts at 624. Key k's 8 bytes are
        // its hold count, then down, pushed, released and repeat, one byte each.
        const std::size_t at = 524 + 100 + 8 * k;  // the second frame
        const CReplayKeyState& key = info.getFrames()[1].keys[k];
        EXPECT_EQ(le32(b, at), key.holdCount);
        EXPECT_EQ(b[at + 4], key.down);
        EXPECT_EQ(b[at + 5], key.pushed);
        EXPECT_EQ(b[at + 6], key.released);
        EXPECT_EQ(b[at + 7], key.repeat);
    }
    float time = 0;
    // The bits are copied into a float, and exact equality holds because 21.5 is representable.
    const uint32_t bits = le32(b, 524 + 100 + 96);
    std::memcpy(&time, &bits, 4);
    EXPECT_EQ(time, 21.5f);
    // The result record begins right after the two frames, at 524 + 200 = 724, with its valid byte
    // first.
    EXPECT_EQ(b[724], 1);
    // trailingText[514] is the record's last byte, so the body ends with it.
    EXPECT_EQ(b.back(), 0xAB);

    CReplayInfo back;
    body.setWriting(false);
    ASSERT_TRUE(back.deserialize(body));
    EXPECT_EQ(back.getFrames(), info.getFrames());
    // Comparing the result records as raw bytes also covers trailingText.
    EXPECT_EQ(std::memcmp(&back.getResult(), &info.getResult(), sizeof(Fenwarrow::CResultInfo)), 0);
    EXPECT_EQ(back.getPlayerName(), u"Hero");
    EXPECT_EQ(back.getTimeStamp(), info.getTimeStamp());
}

TEST(ReplayInfoTest, NewReplaySeedsTheGameAndCutsLongTexts) {
    ReplayTestGame game;
    const auto before = static_cast<uint32_t>(std::time(nullptr));
    // Eighty units of one non-ASCII character; the 64-unit name field keeps 63 of them.
    const std::u16string longName(80, u'名');
    CReplayInfo info(game.random, longName);
    EXPECT_EQ(game.random.getSeed(), info.getSeed());
    EXPECT_EQ(info.getVersion(), u"1.00");
    EXPECT_EQ(info.getPlayerName(), longName.substr(0, 63));
    EXPECT_GE(info.getTimeStamp(), before);
    // The stamp is taken at construction in seconds; 60 seconds of slack allows for a slow run.
    EXPECT_LE(info.getTimeStamp(), before + 60);
    EXPECT_TRUE(info.getFrames().empty());
    EXPECT_TRUE(info.getDungeonScript().empty());

    info.setDungeonScript(std::u16string(200, u'x'));
    // The 128-unit script field keeps 127 units.
    EXPECT_EQ(info.getDungeonScript(), std::u16string(127, u'x'));
    info.setDungeonScript(u"short");  // the old text must not show through
    OxSerializer body;
    info.serialize(body);
    EXPECT_EQ(textAt(body.getBuffer(), 132, 128), u"short");
    // "short" fills 10 bytes from 132, so every byte from 142 up to the name field at 388 must be
    // zero rather than left over from the 127 x's.
    for (std::size_t i = 132 + 10; i < 388; ++i) ASSERT_EQ(body.getBuffer()[i], 0) << i;
}

// The game data the run began with follows the body as its mark, byte count and bytes; a body
// without it (as every replay before it was written) reads with none, and so does one whose
// start data was written before it carried its mark.
TEST(ReplayInfoTest, TheRunsStartFollowsTheBody) {
    ReplayTestGame game;
    CReplayInfo info(game.random, u"Hero");
    info.getFrames() = {sampleFrame(4)};
    const std::vector<uint8_t> start{'s', 't', 'a', 'r', 't'};
    info.setStartData(start);
    OxSerializer body;
    ASSERT_TRUE(info.serialize(body));
    const std::vector<uint8_t>& b = body.getBuffer();
    // One frame, then the four-byte mark, a 32-bit count and the five bytes.
    ASSERT_EQ(b.size(), 2928u + 100 + 8 + start.size());
    EXPECT_EQ(std::string(b.begin() + 2928 + 100, b.begin() + 2928 + 104), "STRT");
    EXPECT_EQ(le32(b, 2928 + 104), start.size());
    EXPECT_TRUE(std::equal(start.begin(), start.end(), b.end() - std::ptrdiff_t(start.size())));

    CReplayInfo back;
    body.setWriting(false);
    ASSERT_TRUE(back.deserialize(body));
    EXPECT_EQ(back.getStartData(), start);
    EXPECT_EQ(back.getFrames(), info.getFrames());
    CReplayInfo header;
    // copyHeaderFrom carries the start data along with the header fields.
    header.copyHeaderFrom(back);
    EXPECT_EQ(header.getStartData(), start);

    // bareBody stops after the result record. unmarked appends a count of 5 and the bytes without
    // the STRT mark.
    const std::vector<uint8_t> bareBody(b.begin(), b.begin() + 2928 + 100);
    std::vector<uint8_t> unmarked = bareBody;
    unmarked.insert(unmarked.end(), {5, 0, 0, 0});
    unmarked.insert(unmarked.end(), start.begin(), start.end());
    for (const auto& [what, bytes, expected] :
         {std::tuple{"bare", bareBody, std::vector<uint8_t>{}}, std::tuple{"unmarked", unmarked, start}}) {
        SCOPED_TRACE(what);
        OxSerializer older;
        // back is reused across both shapes, so its start data must be replaced each time,
        // including by an empty one for the bare body.
        older.writeBlock(bytes.data(), bytes.size());
        older.setWriting(false);
        ASSERT_TRUE(back.deserialize(older));
        EXPECT_EQ(back.getStartData(), expected);
        EXPECT_EQ(back.getFrames(), info.getFrames());
    }
}

// What follows the result record must be start data, whole, and nothing after it: each fault
// is named for what it is.
TEST(ReplayInfoTest, WhatFollowsTheResultRecordIsRefusedForWhatIsWrongWithIt) {
    ReplayTestGame game;
    CReplayInfo info(game.random, u"Hero");
    info.getFrames() = {sampleFrame(4)};
    info.setStartData({'s', 't', 'a', 'r', 't'});
    OxSerializer whole;
    info.serialize(whole);
    const std::vector<uint8_t> marked = whole.getBuffer();
    const std::vector<uint8_t> bare(marked.begin(), marked.begin() + 2928 + 100);
    // Returns a copy of bytes with more appended.
    const auto with = [](std::vector<uint8_t> bytes, std::initializer_list<uint8_t> more) {
        bytes.insert(bytes.end(), more);
        return bytes;
    };
    // Bytes after the result that do not begin with STRT are counted as stray, even four zeros or
    // a 2 followed by one byte. A STRT whose count or bytes run out is reported as cut short
    // instead.
    const struct {
        const char* what;
        std::vector<uint8_t> body;
        const char* reason;
    } cases[] = {
        {"stray bytes after the result", with(bare, {0x0D, 0x0A, 0x1A}), "3 stray bytes follow its result record"},
        {"stray bytes that could be a count", with(bare, {2, 0, 0, 0, 9}), "5 stray bytes follow its result record"},
        {"four zero bytes", with(bare, {0, 0, 0, 0}), "4 stray bytes follow its result record"},
        {"start data cut short", std::vector<uint8_t>(marked.begin(), marked.end() - 2),
         "its start data is cut short (3 of 5 bytes)"},
        {"start data's count cut short", with(bare, {'S', 'T', 'R', 'T', 5, 0}),
         "its start data is cut short (its byte count ends early)"},
        {"stray bytes after the start data", with(marked, {7, 7}), "2 stray bytes follow its start data"},
        {"result cut short", std::vector<uint8_t>(bare.begin(), bare.end() - 1),
         "its frames or its result record end early"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OxSerializer body;
        body.writeBlock(c.body.data(), c.body.size());
        body.setWriting(false);
        CReplayInfo damaged;
        std::string why;
        // On refusal the reason is written to why, and the record keeps no partial start data or
        // frames.
        EXPECT_FALSE(damaged.deserialize(body, &why));
        EXPECT_EQ(why, c.reason);
        EXPECT_TRUE(damaged.getStartData().empty());
        EXPECT_TRUE(damaged.getFrames().empty());
    }
}

// Fixture giving the file test a TempFolder and a ReplayTestGame.
class ReplayFileTest : public ::testing::Test {
protected:
    TempFolder folder;
    ReplayTestGame game;
};

TEST_F(ReplayFileTest, FilesRoundTripAndDamagedOnesAreRefused) {
    CReplayInfo empty(game.random, u"Hero");
    // A replay with no frames and no start data stores exactly the 2928-byte fixed part as its
    // body.
    ASSERT_TRUE(saveReplayFile(empty, u"empty.lrd"));
    Fenwarrow::CSaveDataController container;
    OxSerializer body;
    ASSERT_TRUE(container.readContainer(body, u"empty.lrd"));
    EXPECT_EQ(body.getBuffer().size(), 2928u);

    CReplayInfo info(game.random, u"Hero");
    info.getFrames() = {sampleFrame(1), sampleFrame(2), sampleFrame(3)};
    ASSERT_TRUE(saveReplayFile(info, u"run.lrd"));
    CReplayInfo back;
    ASSERT_TRUE(loadReplayFile(back, u"run.lrd"));
    EXPECT_EQ(back.getFrames(), info.getFrames());
    EXPECT_EQ(back.getSeed(), info.getSeed());

    // Valid containers whose replay bodies are damaged.
    OxSerializer full;
    info.serialize(full);
    struct Case {
        const char* name;
        std::vector<uint8_t> body;
    } cases[] = {
        {"cut in the frames", std::vector<uint8_t>(full.getBuffer().begin(), full.getBuffer().begin() + 700)},
        {"cut in the result", std::vector<uint8_t>(full.getBuffer().begin(), full.getBuffer().end() - 1)},
        {"huge frame count",
         [&] {
             auto bytes = full.getBuffer();
             // Sets the frame count to 0xFFFFFFFF, far more frames than the body holds.
             bytes[520] = bytes[521] = bytes[522] = bytes[523] = 0xFF;
             return bytes;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OxSerializer damaged;
        damaged.writeBlock(c.body.data(), c.body.size());
        // The header is prepared again before each writeContainer call, as everywhere in this
        // test.
        container.prepareHeader();
        ASSERT_TRUE(container.writeContainer(damaged, u"bad.lrd"));
        // target starts as a copy of a good load, so the check below can see that a refused load
        // leaves its frames as they were.
        CReplayInfo target = back;
        EXPECT_FALSE(loadReplayFile(target, u"bad.lrd"));
        EXPECT_EQ(target.getFrames(), info.getFrames());  // untouched
    }
    // The refusal's line names the file and what is wrong with its body.
    OxSerializer stray;
    stray.writeBlock(full.getBuffer().data(), full.getBuffer().size());
    stray.writeBlock("\r\n\x1a", 3);
    container.prepareHeader();
    ASSERT_TRUE(container.writeContainer(stray, u"stray.lrd"));
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(loadReplayFile(back, u"stray.lrd"));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "stray.lrd: the replay is refused: 3 stray bytes follow its result record\n");
    // Text fields filled to their ends read as texts that end inside them.
    auto unterminated = full.getBuffer();
    // Bytes 4 to 515 cover the version, script and name fields. With every byte 0x41, no code unit
    // is zero, so each text is cut one unit short of its field: 63, 127 and 63 units.
    std::fill(unterminated.begin() + 4, unterminated.begin() + 516, 0x41);
    OxSerializer filled;
    filled.writeBlock(unterminated.data(), unterminated.size());
    container.prepareHeader();
    ASSERT_TRUE(container.writeContainer(filled, u"full.lrd"));
    ASSERT_TRUE(loadReplayFile(back, u"full.lrd"));
    EXPECT_EQ(back.getVersion(), std::u16string(63, u'\u4141'));
    EXPECT_EQ(back.getDungeonScript(), std::u16string(127, u'\u4141'));
    EXPECT_EQ(back.getPlayerName(), std::u16string(63, u'\u4141'));

    // Three thousand space bytes do not form a container, and a missing file is refused the same
    // way.
    folder.writeFile("plain.lrd", std::vector<uint8_t>(3000, 0x20));
    EXPECT_FALSE(loadReplayFile(back, u"plain.lrd"));
    EXPECT_FALSE(loadReplayFile(back, u"missing.lrd"));
}

TEST(ReplayVirtualKeyTest, SnapshotAnswersAsTheLiveKeysDidThen) {
    ReplayTestGame game;
    // Key 3 held from frame 0: after 26 updates its hold count is 25. Key 5 goes down on the
    // last frame, key 7 comes up on it.
    for (uint32_t f = 0; f < 26; ++f) {
        game.advance([](uint32_t frame, uint32_t key) {
            // Key 3 is held on every frame, key 5 only on frame 25, and key 7 on frames 0 to 24.
            return key == 3 || (key == 5 && frame == 25) || (key == 7 && frame < 25);
        });
    }
    CReplayVirtualKey snapshot(game.live);
    ASSERT_EQ(snapshot.getKeyRecords().size(), kReplayKeyCount);
    // Twenty-six held updates give 25, so the first held frame counts as 0.
    EXPECT_EQ(snapshot.getHoldCount(3), 25u);
    for (uint32_t k = 0; k < kReplayKeyCount; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(snapshot.isRepeat(k), game.live.isRepeat(k));
        EXPECT_EQ(snapshot.isDown(k), game.live.isDown(k));
        EXPECT_EQ(snapshot.isPushed(k), game.live.isPushed(k));
        EXPECT_EQ(snapshot.isReleased(k), game.live.isReleased(k));
        EXPECT_EQ(snapshot.getHoldCount(k), game.live.getHoldCount(k));
    }
    EXPECT_TRUE(snapshot.isPushed(5));
    EXPECT_TRUE(snapshot.isReleased(7));
    // Its own update has nothing to sample and changes no answer.
    snapshot.update();
    snapshot.update();
    EXPECT_TRUE(snapshot.isPushed(5));
    EXPECT_EQ(snapshot.getHoldCount(3), 25u);

    CReplayFrame frame = sampleFrame(0);
    frame.keys[3].repeat = true;  // recorded, not recomputed from the hold count
    frame.keys[3].holdCount = 2;
    snapshot.loadFrame(frame);
    EXPECT_TRUE(snapshot.isRepeat(3));
    EXPECT_EQ(snapshot.getHoldCount(3), 2u);
    // Key numbers come from settings files and scripts: outside the records a key is up.
    frame = sampleFrame(0);
    // Every recorded key is down, so any true answer for the out-of-range keys below could only
    // come from outside the records.
    for (CReplayKeyState& key : frame.keys) key = {7, true, true, true, true};
    snapshot.loadFrame(frame);
    for (const uint32_t key : {uint32_t{kReplayKeyCount}, 128u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(snapshot.isDown(key));
        EXPECT_FALSE(snapshot.isPushed(key));
        EXPECT_FALSE(snapshot.isReleased(key));
        EXPECT_FALSE(snapshot.isRepeat(key));
        EXPECT_EQ(snapshot.getHoldCount(key), 0u);
    }

    // A default-built snapshot has no records, so even key 0 reads as up.
    CReplayVirtualKey blank;
    EXPECT_TRUE(blank.getKeyRecords().empty());
    EXPECT_FALSE(blank.isDown(0));
    EXPECT_EQ(blank.getHoldCount(0), 0u);
}

}  // namespace
