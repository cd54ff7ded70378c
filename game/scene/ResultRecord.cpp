/*
 * Turns a stored CResultInfo into the result scene's texts and holds its scoring and reset rules.
 * resultBodyText picks one ending from the record's flags and builds two lines, each centred by
 * centredX, which counts only the characters left after stripMarkupTags removes the font tags.
 * statusBodyText lays out the status numbers in fixed columns. Both read the fixed-size text
 * fields through fieldText. findRankingRecord maps one flat index onto the three ranking lists.
 */
#include "game/scene/ResultRecord.h"

#include <algorithm>
#include <cstring>

#include <boost/regex.hpp>

#include "engine/system/OxStringConvert.h"
#include "engine/system/OxWideFormat.h"
#include "game/gamedata/CGameDataManager.h"

namespace Fenwarrow::Scene {

namespace {

// Reads up to the first NUL; a field filled to kTextLength with no NUL yields all kTextLength
// units rather than running past the array.
std::u16string fieldText(const char16_t (&field)[CResultInfo::kTextLength]) {
    std::size_t length = 0;
    while (length < CResultInfo::kTextLength && field[length] != u'\0') {
        ++length;
    }
    return std::u16string(field, length);
}

// The x at which a line of that text starts so that it sits centred in the window, 15 pixels
// left per visible character. A line too long to centre (a long player or dungeon name) starts
// at the window's left edge instead of off it.
int32_t centredX(const std::u16string& line) {
    // A line is made of a few 128-unit fields, so the product stays far inside 32 bits.
    const auto length = static_cast<int32_t>(stripMarkupTags(line).size());
    // For example, 10 visible characters give 385 - 150 = 235, and 26 or more would go negative,
    // so they are clamped to 0.
    return std::max(0, 385 - 15 * length);
}

std::u16string killCause(const std::u16string& source, const std::u16string& damage) {
    // A source that is empty, or made only of tags, counts as no source: then a fixed text is used
    // when there is no damage text either, otherwise the damage text with a suffix.
    if (source.empty() || stripMarkupTags(source).empty()) {
        return damage.empty() ? u"腹ぺこ" : damage + u"の効果";
    }
    return u"<0:COLOR>" + source + u"</COLOR>の" + (damage.empty() ? u"攻撃" : damage);
}

}  // namespace

const CResultInfo* findRankingRecord(const CGameDataManager& gameData, uint32_t index) {
    constexpr auto kPerList = static_cast<uint32_t>(CGameDataManager::kRankingCount);
    const CGameDataManager::Ranking* lists[] = {&gameData.getRankingByScore(), &gameData.getRankingByTime(),
                                                &gameData.getRankingByTurns()};
    if (index >= kPerList * 3) {
        return nullptr;
    }
    // The quotient picks the list and the remainder the entry: with five per list, index 7 is
    // entry 2 of the time list.
    return &(*lists[index / kPerList])[index % kPerList];
}

std::u16string stripMarkupTags(const std::u16string& text) {
    std::string narrowText;
    if (!Orvex::System::toMultiByteString(text, narrowText)) {
        return {};
    }
    // Built once, on the first call; the pattern needs at least one character between the
    // brackets, so "<>" is kept.
    static const boost::regex kTag("<[^>]+>");
    const std::string stripped = boost::regex_replace(narrowText, kTag, "");
    std::u16string result;
    Orvex::System::toWideString(stripped, result);
    return result;
}

void resetResultRecord(CResultInfo& record) {
    // valid with its padding, score and money: the first three words.
    std::memset(static_cast<void*>(&record), 0, 12);
    std::memset(&record.status, 0, sizeof record.status);
    for (char16_t* field : {record.playerName, record.text1, record.text2, record.weaponText, record.shieldText,
                            record.amuletText, record.text3}) {
        std::memset(field, 0, 128);
    }
    std::memset(record.flags, 0, sizeof record.flags);
    record.value = 0;
    record.playTime = 0.0f;
    record.turnCount = 0;
    record.cleared = 0;
    std::memset(record.trailingText, 0, 128);
}

int32_t computeResultScore(bool r30, bool r99, bool tt23, int32_t lastFloor, int32_t money, uint32_t itemPrices) {
    uint32_t score = 0;
    if (r30) {
        score += 10000u;
    }
    if (r99) {
        score += 1000000u;
    }
    if (tt23) {
        score += 1000000u;
    }
    // Unsigned arithmetic makes any wrap defined: floor 3 adds 3 * 5000 - 5000 = 10000, and floor
    // 0 adds 2^32 - 5000.
    score += static_cast<uint32_t>(lastFloor) * 5000u - 5000u;
    score += static_cast<uint32_t>(money);
    score += itemPrices;
    // Example: R30 only, floor 3, money 200 and items worth 50 give 10000 + 10000 + 200 + 50 =
    // 20250.
    return static_cast<int32_t>(score);
}

bool isResultCleared(const CResultInfo& record) {
    return record.flags[kRecordR30Cleared] != 0 || record.flags[kRecordR99Cleared] != 0 || record.cleared != 0;
}

std::u16string resultBodyText(const CResultInfo& record) {
    using Orvex::System::formatWide;
    const std::u16string name = fieldText(record.playerName);
    const std::u16string floor = fieldText(record.text3);
    const int32_t number = record.value;
    const std::u16string floorNumber = number > 0 ? formatWide(u"<1:COLOR>%d</COLOR>", number) + u"F" : u"";
    const std::u16string head = formatWide(u"<0:COLOR>%s</COLOR>は<3:COLOR>%s</COLOR>", name, floor) + floorNumber;
    std::u16string first;
    std::u16string second;
    // The checks run in this order, so a give-up wins over a return, and either wins over a
    // cleared flag.
    if (record.flags[kRecordGaveUp] != 0) {
        first = head + u"にて、";
        second = u"挑戦を断念した！";
    } else if (record.flags[kRecordReturned] != 0) {
        first = head + u"より、";
        second = u"帰還した！";
    } else if (!isResultCleared(record)) {
        first = head + u"にて、";
        // The meltdown flag replaces the killer text; otherwise text1 is taken as the source and
        // text2 as the damage.
        second = record.flags[kRecordMeltdown] != 0
                     ? u"核の炎に包まれた。"
                     : killCause(fieldText(record.text1), fieldText(record.text2)) + u"で倒れた。";
    } else {
        first = u"<0:COLOR>" + name + u"</COLOR>は<3:COLOR>" + floor + u"</COLOR>を";
        second = u"無事にクリアした！";
    }
    return formatWide(u"<#%d:POSX>%s\n<#%d:POSX>%s", centredX(first), first, centredX(second), second);
}

std::u16string statusBodyText(const CResultInfo& record) {
    using Orvex::System::formatWide;
    std::u16string timeHead;
    std::u16string time;
    std::u16string timeEnd;
    // A play time of 0 or less leaves all three parts empty, which drops the whole time line, line
    // break included.
    if (record.playTime > 0.0f) {
        const auto seconds = static_cast<uint32_t>(record.playTime);
        timeHead = u"経過時間<#180.0:POSX>";
        // The seconds are truncated first: 3725.9 becomes 3725 and prints as 01:02:05.
        time = formatWide(u"%02d:%02d:%02d", seconds / 3600u, seconds / 60u % 60u, seconds % 60u);
        timeEnd = u"\n";
    }
    return formatWide(
        u"レベル<#180.0:POSX><1:COLOR>%d</COLOR><#360.0:POSX>経験値<#460.0:POSX><1:COLOR>%d</COLOR>\n"
        u"ＨＰ<#180.0:POSX><1:COLOR>%d</COLOR><#360.0:POSX>ちから<#460.0:POSX><1:COLOR>%d/%d</COLOR>\n"
        u"所持金<#180.0:POSX><1:COLOR>%d</COLOR><#360.0:POSX>スコア<#460.0:POSX><1:COLOR>%d</COLOR>\n"
        u"%s%s%s武器<#180.0:POSX>%s\n防具<#180.0:POSX>%s\nお守り<#180.0:POSX>%s\n",
        record.status.level, record.status.exp, static_cast<int32_t>(record.status.maxLife), record.status.force,
        record.status.maxForce, record.money, record.score, timeHead, time, timeEnd, fieldText(record.weaponText),
        fieldText(record.shieldText), fieldText(record.amuletText));
}

}  // namespace Fenwarrow::Scene
