/*
 * Reads and writes config.ini through the system profile functions. load fills the boot settings
 * and both key tables, falling back to a default for each missing or unusable value and printing
 * one line per problem. checkKeys then restores the menu keys and reports codes outside the device
 * or shared between keys. The constructor sets the same defaults, so the object can be used before
 * load. The read and write helpers go straight to the file and change no fields.
 */
#include "game/services/CGameSetting.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string_view>
#include <tuple>

#include "engine/input/OxKeyTable.h"
#include "engine/system/OxSystemFacade.h"

namespace Fenwarrow {
namespace {

constexpr char16_t kSettingsFile[] = u"./config.ini";
constexpr char16_t kBootSection[] = u"BootSetting";
constexpr char16_t kKeySection[] = u"KeySettig";
constexpr char16_t kDefaultPlayerName[] = u"名無しの旅人";

constexpr uint32_t kDefaultKeys[CGameSetting::kKeyCount] = {120, 123, 125, 122, 30, 43, 29, 44, 15, 16, 56, 17};
constexpr uint32_t kDefaultPads[CGameSetting::kKeyCount] = {128, 129, 130, 131, 0, 1, 2, 3, 6, 7, 9, 8};

// The four directions and decide: without a key of their own the menus cannot be worked.
constexpr size_t kMenuKeys[] = {0, 1, 2, 3, 5};

std::u16string decimal(uint64_t value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// A value as a line quotes it: at most 40 units (a pair of surrogates kept whole), control
// characters and lone surrogates as '?', so that the line can always be written out.
std::u16string shown(std::u16string_view text) {
    // Example: a 50-unit value keeps its first 40 units and gains "…". If a surrogate pair starts
    // at unit 39, adding it would make 41 units, so the loop stops with 39 units and still appends
    // the ellipsis.
    constexpr size_t kShown = 40;
    const auto isHigh = [](char16_t c) { return c >= 0xD800 && c < 0xDC00; };
    const auto isLow = [](char16_t c) { return c >= 0xDC00 && c < 0xE000; };
    std::u16string out;
    size_t i = 0;
    for (; i < text.size() && out.size() < kShown; ++i) {
        const char16_t c = text[i];
        if (isHigh(c) && i + 1 < text.size() && isLow(text[i + 1])) {
            if (out.size() + 2 > kShown) break;
            out += text.substr(i, 2);
            ++i;
        } else {
            out.push_back(c < 0x20 || c == 0x7F || isHigh(c) || isLow(c) ? u'?' : c);
        }
    }
    if (i < text.size()) out += u"…";
    return out;
}

// A whole decimal number of 32 bits, a '+' allowed first; nothing for any other text.
std::optional<uint32_t> parseNumber(std::u16string_view text) {
    // "+" alone, "-1", " 5" and "1.0" are all refused. Each digit is checked against the 32-bit
    // maximum as it is added, so 4294967295 parses and 4294967296 fails. The 64-bit total is at
    // most (2^32 - 1) * 10 + 9 before the check, so it cannot overflow.
    if (!text.empty() && text.front() == u'+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    uint64_t number = 0;
    for (const char16_t c : text) {
        if (c < u'0' || c > u'9') return std::nullopt;
        number = number * 10 + (c - u'0');
        if (number > std::numeric_limits<uint32_t>::max()) return std::nullopt;
    }
    return static_cast<uint32_t>(number);
}

void complain(std::u16string_view section, std::u16string_view key, std::u16string_view value,
              std::u16string_view what) {
    Orvex::System::errorOutput(u"config.ini: [" + std::u16string(section) + u"] " + std::u16string(key) + u"=" +
                               shown(value) + u" " + std::u16string(what));
}

// Reads the settings, saying what it cannot use, and remembers whether the file held any of
// them.
class CheckedReader {
public:
    std::optional<std::u16string> text(std::u16string_view section, std::u16string_view key) {
        std::optional<std::u16string> value = Orvex::System::getProfileValue(section, key, kSettingsFile);
        // Any key that is present counts, even one whose value is then refused.
        foundAny_ = foundAny_ || value.has_value();
        return value;
    }

    // A number in 0..`maximum`; the default for anything else.
    uint32_t number(std::u16string_view section, std::u16string_view key, uint32_t defaultValue, uint32_t maximum) {
        const std::optional<std::u16string> value = text(section, key);
        if (!value) return defaultValue;
        // Text that is not a number, or a number above maximum, is reported and replaced by the
        // default.
        if (const std::optional<uint32_t> number = parseNumber(*value); number && *number <= maximum) return *number;
        complain(section, key, *value,
                 u"is not in 0.." + decimal(maximum) + u"; " + decimal(defaultValue) + u" is used");
        return defaultValue;
    }

    // Only "True" exactly turns a switch on.
    bool boolean(std::u16string_view section, std::u16string_view key, bool defaultValue) {
        const std::optional<std::u16string> value = text(section, key);
        if (!value) return defaultValue;
        if (*value == u"True") return true;
        // Any other text, such as "true" or "1", is reported and read as false, not as the
        // default.
        if (*value != u"False") complain(section, key, *value, u"is neither True nor False; False is used");
        return false;
    }

    bool foundAny() const { return foundAny_; }

private:
    bool foundAny_ = false;
};

// One device's column of the key table.
struct DeviceKeys {
    const char16_t* prefix;  // of the keys' names: "Key-" or "Pad-"
    const char16_t* what;    // what a code names: "keyboard key" or "pad button"
    uint32_t count;          // codes below it are the device's
    const uint32_t* defaults;
    std::vector<uint32_t>& codes;

    std::u16string name(size_t n) const { return prefix + decimal(n); }
    std::u16string range() const { return u"(0.." + decimal(count - 1) + u")"; }
};

void complainAboutKey(const DeviceKeys& device, size_t n, std::u16string_view what) {
    complain(kKeySection, device.name(n), decimal(device.codes[n]), what);
}

// Gives the directions and decide their defaults when a code names nothing on the device or
// is another of them; then names the other codes outside the device (kept: their keys stay
// bound and are never pressed there) and the codes several keys share.
void checkKeys(const DeviceKeys& device) {
    std::vector<uint32_t>& codes = device.codes;
    // Passes repeat until one changes nothing. Resetting a menu key can make it clash with another
    // menu key that already held that default code, and only a later pass catches that. Since a
    // key at its default is never examined again, there are at most five resets.
    for (bool changed = true; changed;) {
        changed = false;
        for (const size_t key : kMenuKeys) {
            // When a key at its default shares a code with another menu key, that other key is the
            // one reset.
            if (codes[key] == device.defaults[key]) continue;
            std::u16string fault;
            if (codes[key] >= device.count) {
                fault = u"is not a " + std::u16string(device.what) + u" " + device.range();
            } else if (const auto other = std::find_if(std::begin(kMenuKeys), std::end(kMenuKeys),
                                                       [&](size_t k) { return k != key && codes[k] == codes[key]; });
                       other != std::end(kMenuKeys)) {
                fault = u"is " + device.name(*other) + u"'s too";
            }
            if (fault.empty()) continue;
            complainAboutKey(device, key,
                             fault + u"; " + decimal(device.defaults[key]) +
                                 u" is used, as the menus need a key for each direction and for decide");
            codes[key] = device.defaults[key];
            changed = true;
        }
    }
    // Codes outside the device are kept, and each one is reported.
    for (size_t n = 0; n < codes.size(); ++n) {
        if (codes[n] >= device.count) {
            complainAboutKey(device, n,
                             u"is not a " + std::u16string(device.what) + u" " + device.range() + u"; " +
                                 device.name(n) + u" is left without one");
        }
    }
    for (size_t n = 0; n < codes.size(); ++n) {
        // Each shared code is reported once, at its first key. Later repeats and out-of-range
        // codes are skipped. If Key-4, Key-6 and Key-9 all hold 30, one line names all three.
        if (codes[n] >= device.count || std::find(codes.begin(), codes.begin() + n, codes[n]) != codes.begin() + n) {
            continue;
        }
        std::u16string names = device.name(n);
        size_t sharing = 1;
        for (size_t m = n + 1; m < codes.size(); ++m) {
            if (codes[m] == codes[n]) {
                names += u", " + device.name(m);
                ++sharing;
            }
        }
        if (sharing > 1) {
            Orvex::System::errorOutput(u"config.ini: [" + std::u16string(kKeySection) + u"] " + names + u" share the " +
                                       device.what + u" " + decimal(codes[n]) + u"; it presses all of them");
        }
    }
}

}  // namespace

CGameSetting::CGameSetting() {
    setPlayerName(kDefaultPlayerName);
    keyCodes.assign(std::begin(kDefaultKeys), std::end(kDefaultKeys));
    padCodes.assign(std::begin(kDefaultPads), std::end(kDefaultPads));
}

bool CGameSetting::load() {
    // A read problem is reported once; the reads below still run and fall back to their defaults.
    const std::u16string problem = Orvex::System::profileReadProblem(kSettingsFile);
    if (!problem.empty()) {
        Orvex::System::errorOutput(u"config.ini: " + problem + u"; the default settings are used");
    }
    constexpr uint32_t kAnyNumber = std::numeric_limits<uint32_t>::max();
    CheckedReader reader;
    fullScreen = reader.boolean(kBootSection, u"Fullscreen", false);
    // WindowSize accepts any number. getWindowSize maps 1 to 3 to the smaller sizes and every
    // other value, 0 included, to 800x600.
    std::tie(windowWidth, windowHeight) = getWindowSize(reader.number(kBootSection, u"WindowSize", 0, kAnyNumber));
    highFont = reader.boolean(kBootSection, u"HighFont", true);
    frameSkip = reader.number(kBootSection, u"FrameSkip", 0, kMaxFrameSkip);
    // The percentage is divided as a double and then narrowed, so 50 gives 0.5.
    masterVolume = static_cast<float>(reader.number(kBootSection, u"MasterVolumeBGM", 50, kMaxVolumePercent) / 100.0);
    const std::u16string name = reader.text(kBootSection, u"PlayerName").value_or(kDefaultPlayerName);
    // kPlayerNameUnits includes the terminator, so the reported limit is one less. setPlayerName
    // then cuts the name to that length.
    if (name.size() >= kPlayerNameUnits) {
        complain(kBootSection, u"PlayerName", name,
                 u"is longer than " + decimal(kPlayerNameUnits - 1) + u" characters; its first " +
                     decimal(kPlayerNameUnits - 1) + u" are used");
    }
    setPlayerName(name);
    // Cleared first so that a second load does not append to the earlier codes.
    keyCodes.clear();
    padCodes.clear();
    for (size_t n = 0; n < kKeyCount; ++n) {
        // Any number is accepted here; checkKeys then judges each code against its device.
        keyCodes.push_back(reader.number(kKeySection, u"Key-" + decimal(n), kDefaultKeys[n], kAnyNumber));
    }
    for (size_t n = 0; n < kKeyCount; ++n) {
        padCodes.push_back(reader.number(kKeySection, u"Pad-" + decimal(n), kDefaultPads[n], kAnyNumber));
    }
    checkKeys({u"Key-", u"keyboard key", Orvex::InputSystem::kKeyboardKeyCount, kDefaultKeys, keyCodes});
    checkKeys({u"Pad-", u"pad button", kPadButtonCount, kDefaultPads, padCodes});
    // The "holds none" line appears only when the file exists, was read without a problem, and
    // none of its keys were found.
    if (problem.empty() && !reader.foundAny() && Orvex::System::profileExists(kSettingsFile)) {
        Orvex::System::errorOutput(u"config.ini: holds none of the game's settings; the default settings are used");
    }
    return true;
}

uint32_t CGameSetting::readInt(const std::u16string& section, const std::u16string& key, uint32_t defaultValue) const {
    // The default is passed as int32_t, and the result comes back as uint32_t.
    return Orvex::System::getProfileInt(section, key, static_cast<int32_t>(defaultValue), kSettingsFile);
}

std::u16string CGameSetting::readString(const std::u16string& section, const std::u16string& key,
                                        const std::u16string& defaultValue) const {
    std::u16string value;
    uint32_t size = 64;
    // A value that filled the buffer may have been cut: read again with twice the room.
    for (;;) {
        const uint32_t length = Orvex::System::getProfileString(section, key, defaultValue, value, size, kSettingsFile);
        // A length of size - 1 or size - 2 is taken as a value that may have been cut. For
        // example, a 100-unit value read at size 64 returns 63, so the read is repeated at 128 and
        // then returns 100.
        if (length != size - 1 && length != size - 2) return value;
        size *= 2;
    }
}

bool CGameSetting::readBool(const std::u16string& section, const std::u16string& key, bool defaultValue) const {
    // Only "True" gives true, and unlike CheckedReader::boolean, nothing is reported for other
    // text.
    return readString(section, key, defaultValue ? u"True" : u"False") == u"True";
}

bool CGameSetting::writeString(const std::u16string& section, const std::u16string& key,
                               const std::u16string& value) const {
    return Orvex::System::writeProfileString(section, key, value, kSettingsFile);
}

bool CGameSetting::writeInt(const std::u16string& section, const std::u16string& key, uint32_t value) const {
    return writeString(section, key, decimal(value));
}

bool CGameSetting::writeBool(const std::u16string& section, const std::u16string& key, bool value) const {
    return writeString(section, key, value ? u"True" : u"False");
}

std::pair<uint32_t, uint32_t> CGameSetting::getWindowSize(uint32_t index) {
    switch (index) {
        case 1:
            return {640, 480};
        case 2:
            return {480, 360};
        case 3:
            return {320, 240};
        default:
            return {800, 600};
    }
}

void CGameSetting::setPlayerName(const std::u16string& name) {
    // The field holds 63 units and the terminator; a longer name is cut.
    playerName.fill(u'\0');
    std::copy_n(name.begin(), std::min(name.size(), kPlayerNameUnits - 1), playerName.begin());
}

}  // namespace Fenwarrow
