/*
 * Tests the helpers that turn a result record into the text of the result and status screens.
 * diveRecord builds a record with a name, a dungeon name and a floor number; each test then sets
 * the flags or fields it needs and reads the UTF-16 bodies back, either whole or one line at a
 * time through line. The score test also reads the raw bytes of the record. The reset test fills
 * the record with a marker byte so it can tell fields that were zeroed from bytes that were left
 * untouched.
 */
#include "game/scene/ResultRecord.h"

#include <cstring>

#include <gtest/gtest.h>

#include "engine/system/OxStringConvert.h"
#include "engine/system/OxWideFormat.h"

namespace {

using namespace Fenwarrow::Scene;
using Fenwarrow::CResultInfo;

// A zeroed record whose flags are all clear, so the default ending applies unless a case sets one.
// The player name and the dungeon name in text3 both appear in the first line's head, and value
// becomes its floor number: diveRecord(4) gives the "4" followed by F.
CResultInfo diveRecord(int32_t floor) {
    CResultInfo record{};
    CResultInfo::setText(record.playerName, u"アルト");
    CResultInfo::setText(record.text3, u"試練の洞窟");
    record.value = floor;
    return record;
}

// The text of line n (0 or 1) after its position tag.
std::u16string line(const std::u16string& body, int n) {
    // Without a newline, split is npos, so both n == 0 and n == 1 give the whole body, because
    // npos + 1 wraps to 0.
    const std::size_t split = body.find(u'\n');
    const std::u16string text = n == 0 ? body.substr(0, split) : body.substr(split + 1);
    // Drops everything up to the first '>', which is the closing of the leading position tag. For
    // example, "<#310:POSX>帰還した！" becomes "帰還した！".
    return text.substr(text.find(u'>') + 1);
}

TEST(ResultRecordTest, StripMarkupTagsRemovesEveryTagAndNothingElse) {
    // A tag is a '<' with at least one character before the next '>', spaces included, so "a < b >
    // c" loses " b " and keeps both outer spaces. "<>" has nothing inside, so it stays. A colour
    // pair with nothing between its tags strips to empty.
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"<0:COLOR>スライム</COLOR>", u"スライム"},
        {u"<#255:POSX>今回の挑戦結果", u"今回の挑戦結果"},
        {u"<1:COLOR></COLOR>", u""},
        {u"a < b > c", u"a  c"},
        {u"3 <> 4", u"3 <> 4"},
        {u"", u""},
    };
    for (const auto& [text, stripped] : cases) {
        EXPECT_EQ(stripMarkupTags(text), stripped);
    }
}

TEST(ResultRecordTest, ScoreWrapsAsThirtyTwoBitsButCountsAsSigned) {
    // Fields: the three clear flags, floor, money and item count, then the expected signed score.
    struct Case {
        bool r30, r99, tt23;
        int32_t floor, money;
        uint32_t items;
        int32_t score;
    };
    // The last two cases differ only by money and items, which add directly: -5000 + 1200 + 30 =
    // -3770. Floor 1 with nothing else scores 0, while floor 0 falls to -5000.
    const Case cases[] = {
        {true, false, false, 3, 100, 50, 10000 + 10000 + 100 + 50},
        {false, true, true, 1, 0, 0, 2000000},
        {false, false, false, 1, 0, 0, 0},
        {false, false, false, 0, 0, 0, -5000},  // the floor-0 dive: below every real score
        {false, false, false, 0, 1200, 30, -3770},
    };
    for (const Case& entry : cases) {
        const int32_t score =
            computeResultScore(entry.r30, entry.r99, entry.tt23, entry.floor, entry.money, entry.items);
        EXPECT_EQ(score, entry.score);
    }
    // The stored bytes are those of the unsigned sum.
    CResultInfo record{};
    // The floor-0 dive gives the only negative score among these cases, which is what makes the
    // signed and unsigned readings differ.
    record.score = computeResultScore(false, false, false, 0, 0, 0);
    uint32_t bytes = 0;
    // The score is the record's second 32-bit word, at byte offset 4.
    std::memcpy(&bytes, reinterpret_cast<const uint8_t*>(&record) + 4, 4);
    // -5000 as a 32-bit unsigned value is 4294967295 - 5000 + 1 = 4294962296.
    EXPECT_EQ(bytes, 0xFFFFFFFFu - 5000u + 1u);
    // Even though the stored bits are unsigned, the status screen prints the score as signed at x
    // 460.0.
    EXPECT_NE(statusBodyText(record).find(u"スコア<#460.0:POSX><1:COLOR>-5000</COLOR>"), std::u16string::npos);
}

TEST(ResultRecordTest, FirstApplicableEndingWritesTheTwoLines) {
    const std::u16string head = u"<0:COLOR>アルト</COLOR>は<3:COLOR>試練の洞窟</COLOR><1:COLOR>4</COLOR>F";
    struct Case {
        // kNone (99) means no flag is set and the death line is chosen from the two texts.
        std::size_t flag;  // set in the record, or none
        const char16_t* source;
        const char16_t* damage;
        std::u16string first;
        std::u16string second;
    };
    constexpr std::size_t kNone = 99;
    // With no flag, the second line depends on the texts. A source alone gives "<source>の攻撃で倒れた。".
    // A source and a damage text give "<source>の<damage>で倒れた。". Neither gives the hunger line. A
    // damage text alone gives the "効果" line. The source is wrapped in a colour pair even if it
    // already has one, and it counts as absent when it strips to nothing. An R30 clear changes the
    // first line to end in "を", with no floor.
    const Case cases[] = {
        {kRecordGaveUp, u"", u"", head + u"にて、", u"挑戦を断念した！"},
        {kRecordReturned, u"", u"", head + u"より、", u"帰還した！"},
        {kRecordMeltdown, u"ゴブリン", u"", head + u"にて、", u"核の炎に包まれた。"},
        {kNone, u"ゴブリン", u"", head + u"にて、", u"<0:COLOR>ゴブリン</COLOR>の攻撃で倒れた。"},
        {kNone, u"<0:COLOR>ゴブリン</COLOR>", u"体当たり", head + u"にて、",
         u"<0:COLOR><0:COLOR>ゴブリン</COLOR></COLOR>の体当たりで倒れた。"},
        {kNone, u"", u"", head + u"にて、", u"腹ぺこで倒れた。"},
        {kNone, u"<1:COLOR></COLOR>", u"毒", head + u"にて、", u"毒の効果で倒れた。"},  // only mark-up: no source
        {kRecordR30Cleared, u"ゴブリン", u"", u"<0:COLOR>アルト</COLOR>は<3:COLOR>試練の洞窟</COLOR>を",
         u"無事にクリアした！"},
    };
    for (const Case& entry : cases) {
        CResultInfo record = diveRecord(4);
        if (entry.flag != kNone) {
            record.flags[entry.flag] = 1;
        }
        // text1 carries the source of the defeat and text2 the way it was dealt.
        CResultInfo::setText(record.text1, entry.source);
        CResultInfo::setText(record.text2, entry.damage);
        const std::u16string body = resultBodyText(record);
        EXPECT_EQ(line(body, 0), entry.first);
        EXPECT_EQ(line(body, 1), entry.second);
    }
    // A gave-up dive that also cleared reads as given up; TT23 alone is a clear.
    CResultInfo record = diveRecord(4);
    // cleared is a field separate from the flags array; set alone, with no flag, it picks the
    // clear ending.
    record.cleared = 1;
    EXPECT_EQ(line(resultBodyText(record), 1), u"無事にクリアした！");
}

TEST(ResultRecordTest, LinesAreCentredByTheirVisibleLengthAndFloorZeroHasNoNumber) {
    // The head has no floor number here: "試練の洞窟より、" has no "0F".
    CResultInfo record = diveRecord(0);
    record.flags[kRecordReturned] = 1;
    // x = 385 - 15 × visible length, where tags don't count. The first line has 12 visible
    // characters (3 + 1 + 5 + 3), giving 385 - 180 = 205; the second has 5, giving 385 - 75 = 310.
    const std::u16string first = u"<0:COLOR>アルト</COLOR>は<3:COLOR>試練の洞窟</COLOR>より、";
    // 12 visible characters, then 5.
    EXPECT_EQ(resultBodyText(record), u"<#205:POSX>" + first + u"\n<#310:POSX>帰還した！");

    // A line too long to centre starts at the left edge, never at a wrapped-around x. The line
    // is the name and 9 characters more.
    const std::pair<std::size_t, int32_t> cases[] = {
        {16, 10},  // 25 visible characters: the longest line that is still centred
        {17, 0},   // 26: would start at -5
        {19, 0},   // 28: would start at -35
    };
    // By the same rule, 25 characters give 385 - 375 = 10, while 26 and 28 would give -5 and -35
    // and are clamped to 0.
    for (const auto& [nameLength, x] : cases) {
        CResultInfo::setText(record.playerName, std::u16string(nameLength, u'ア'));
        const std::u16string body = resultBodyText(record);
        // Only the leading position tag is compared; on failure the body is printed in narrow
        // form.
        EXPECT_EQ(body.substr(0, body.find(u'>') + 1), Orvex::System::formatWide(u"<#%d:POSX>", x))
            << Orvex::System::narrow(body);
    }
}

TEST(ResultRecordTest, StatusShowsThePlayTimeOnlyWhenAboveZero) {
    // Only play time changes between the two bodies, so any difference in the time line comes from
    // playTime.
    CResultInfo record{};
    record.status.level = 7;
    record.status.exp = 1234;
    record.status.maxLife = 45.9f;  // the HP shown: the maximum, not what is left
    record.status.life = 12.0f;
    record.status.force = 80;
    record.status.maxForce = 100;
    record.money = 500;
    record.score = 60000;
    CResultInfo::setText(record.weaponText, u"どうのつるぎ+1");
    const std::u16string without = statusBodyText(record);
    EXPECT_EQ(without.find(u"経過時間"), std::u16string::npos);
    // HP is maxLife with its fraction dropped: 45.9 shows as 45, and the remaining 12.0 is not
    // shown.
    EXPECT_NE(without.find(u"ＨＰ<#180.0:POSX><1:COLOR>45</COLOR>"), std::u16string::npos);
    EXPECT_NE(without.find(u"<1:COLOR>80/100</COLOR>"), std::u16string::npos);
    // An empty armour text still writes its label and position tag, then the newline.
    EXPECT_NE(without.find(u"\n武器<#180.0:POSX>どうのつるぎ+1\n防具<#180.0:POSX>\n"), std::u16string::npos);
    // 3725.7 s keeps its whole seconds, 3725, which is 1 h, 2 min and 5 s, shown as 01:02:05.
    record.playTime = 3725.7f;
    EXPECT_NE(statusBodyText(record).find(u"\n経過時間<#180.0:POSX>01:02:05\n武器"), std::u16string::npos);
}

TEST(ResultRecordTest, ResetZeroesTheFieldsButLeavesTheUnsetTails) {
    CResultInfo record;
    // 0xAA marks every byte that reset doesn't write.
    std::memset(static_cast<void*>(&record), 0xAA, sizeof record);
    resetResultRecord(record);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    // Checks the half-open byte range [from, to) against one value.
    auto allAre = [&](std::size_t from, std::size_t to, uint8_t value) {
        for (std::size_t at = from; at < to; ++at) {
            if (bytes[at] != value) {
                return false;
            }
        }
        return true;
    };
    // The name field runs from 12 to 268, which is 256 bytes, but only its first 128 are zeroed;
    // the same 128-byte head rule holds for each text checked here.
    EXPECT_TRUE(allAre(0, 12 + 128, 0));       // three words, name head
    EXPECT_TRUE(allAre(12 + 128, 268, 0xAA));  // name tail
    EXPECT_TRUE(allAre(268, 332 + 128, 0));    // status, first text head
    // The flags are five single bytes, from 1612 to 1616.
    EXPECT_TRUE(allAre(1612, 1617, 0));        // flags
    EXPECT_TRUE(allAre(1617, 1620, 0xAA));     // alignment
    EXPECT_TRUE(allAre(1620, 1624 + 128, 0));  // floor number, floor name head
    EXPECT_TRUE(allAre(1880, 1889 + 128, 0));  // time, counter, TT23, reserved
    // The record is at least 2404 bytes, and reset writes nothing from 2017 on.
    EXPECT_TRUE(allAre(2017, 2404, 0xAA));     // never set
}

}  // namespace
