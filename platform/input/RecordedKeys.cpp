/*
 * Parses a list of recorded input changes and plays it back one keyboard read at a time. The
 * constructor splits the list at commas and files each entry under its read number, as a key
 * change or a pad change. applyNextRead then counts reads, and at each read number that has
 * entries it writes pad changes into the pad state and key changes into the caller's key array.
 * fromEnvironment takes the list from an environment variable or from a file, and turns on the
 * periodic read report only when something was parsed.
 */
#include "platform/input/RecordedKeys.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "platform/input/KeyCodes.h"
#include "platform/kernel/CodePage.h"
#include "platform/kernel/DebugOutput.h"

namespace Platform::Input {
namespace {

// Written into a key or button slot when it goes down; up writes 0.
constexpr uint8_t kDown = 0x80;
// Pad inputs below 128 are buttons; 128 to 131 are the four stick directions that follow.
constexpr uint32_t kPadButtons = 128;
constexpr uint32_t kStickUp = 128;
constexpr uint32_t kStickRight = 129;
constexpr uint32_t kStickDown = 130;
constexpr uint32_t kStickLeft = 131;
// A stick direction pushes its axis to one of these ends, and letting go returns it to 0.
constexpr int32_t kAxisMin = -32768;
constexpr int32_t kAxisMax = 32767;

// The read count: decimal digits only, at most 19 of them so that it fits 64 bits; 0 for
// anything else (a sign, a letter, a count too long), which no read has.
uint64_t readCount(const std::string& text) {
    // 19 digits always fit in 64 bits, since the largest, 9999999999999999999, is below about
    // 1.8e19; 20 digits might not.
    if (text.empty() || text.size() > 19) {
        return 0;
    }
    uint64_t value = 0;
    for (const char digit : text) {
        if (digit < '0' || digit > '9') {
            return 0;
        }
        value = value * 10 + static_cast<uint64_t>(digit - '0');
    }
    return value;
}

// The input number of a pad name ("Pad0" to "Pad131"); -1 for any other name.
int32_t padInput(const std::string& name) {
    const std::string prefix = "Pad";
    // Only names of 4 to 6 characters pass: "Pad" followed by 1 to 3 characters.
    if (name.size() <= prefix.size() || name.size() > prefix.size() + 3 ||
        name.compare(0, prefix.size(), prefix) != 0) {
        return -1;
    }
    const uint64_t number = readCount(name.substr(prefix.size()));
    // readCount gives 0 both for "0" and for bad text, so "Pad0" is recognised by its literal
    // text, and "Pad00" is refused.
    const bool zero = name.substr(prefix.size()) == "0";
    // "Pad132" and above give -1.
    if ((number == 0 && !zero) || number > kStickLeft) {
        return -1;
    }
    return static_cast<int32_t>(number);
}

// The entry without the spaces (and, in a file, line breaks) around it.
std::string trimmed(const std::string& text) {
    constexpr const char* kBlank = " \t\r\n";
    const std::size_t first = text.find_first_not_of(kBlank);
    // For example " 5:Z+ \n" becomes "5:Z+", and an all-blank entry becomes empty.
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(kBlank) - first + 1);
}

}  // namespace

RecordedKeys::RecordedKeys(const std::string& list) {
    std::stringstream items(list);
    std::string item;
    // Only commas separate entries, so the line breaks of a file list are removed by trimmed and
    // are not separators.
    while (std::getline(items, item, ',')) {
        item = trimmed(item);
        if (item.empty()) {
            continue;
        }
        const std::size_t colon = item.find(':');
        // The sign is the last character and the name lies between the colon and it: "12:Down+"
        // gives read 12, name "Down" and sign '+'.
        const char sign = item.back();
        const uint64_t read = colon != std::string::npos ? readCount(item.substr(0, colon)) : 0;
        // With fewer than two characters after the colon the name is empty, and the entry ends in
        // the error report.
        const std::string name = colon != std::string::npos && item.size() > colon + 2
                                     ? item.substr(colon + 1, item.size() - colon - 2)
                                     : std::string();
        const bool hasSign = sign == '+' || sign == '-';
        // Pad names are tried first, so "Pad3" never reaches SDL's key-name lookup.
        if (const int32_t input = padInput(name); input >= 0 && read != 0 && hasSign) {
            padChanges_[read].push_back({static_cast<uint32_t>(input), sign == '+'});
            continue;
        }
        // A name SDL does not know gives SDL_SCANCODE_UNKNOWN, and a scancode with no engine key
        // code gives 0; both are reported and skipped.
        const SDL_Scancode scancode = name.empty() ? SDL_SCANCODE_UNKNOWN : SDL_GetScancodeFromName(name.c_str());
        const uint8_t code = keyCodeFromScancode(scancode);
        if (read == 0 || !hasSign || code == 0) {
            std::fprintf(stderr, "ORVEX_INPUT_KEYS: \"%s\" is not <read>:<key name><+|->; skipped\n", item.c_str());
            continue;
        }
        // Several entries for one read keep the order they were given in.
        changes_[read].push_back({code, static_cast<int32_t>(scancode), sign == '+'});
    }
}

RecordedKeys RecordedKeys::fromEnvironment() {
    RecordedKeys keys;
    // When both variables are set, ORVEX_INPUT_KEYS wins and the file is not read.
    if (const char* list = std::getenv("ORVEX_INPUT_KEYS")) {
        keys = RecordedKeys(list);
    } else if (const char* path = std::getenv("ORVEX_INPUT_KEYS_FILE")) {
        std::ifstream file(path);
        if (!file) {
            std::fprintf(stderr, "ORVEX_INPUT_KEYS_FILE: \"%s\" cannot be read; no keys are played\n", path);
            return keys;
        }
        keys = RecordedKeys(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
    }
    // Reporting depends on a non-empty list, so a run with no recorded keys writes no read counts.
    keys.reportReads_ = !keys.empty();
    return keys;
}

void RecordedKeys::applyPadChange(const PadChange& change, JoyState& pad) {
    if (change.input < kPadButtons) {
        pad.buttons[change.input] = change.down ? kDown : 0;
        return;
    }
    // The stick pushed one way; letting go of a way it no longer points leaves it alone.
    const bool vertical = change.input == kStickUp || change.input == kStickDown;
    const bool towardsMax = change.input == kStickRight || change.input == kStickDown;
    const int32_t pushed = towardsMax ? kAxisMax : kAxisMin;
    // Up and down share y, left and right share x: Right down sets x to 32767, Left up then leaves
    // it there, and Right up returns it to 0.
    int32_t& axis = vertical ? pad.y : pad.x;
    if (change.down) {
        axis = pushed;
    } else if (axis == pushed) {
        axis = 0;
    }
}

std::vector<RecordedKeys::Change> RecordedKeys::applyNextRead(uint8_t (&keys)[256], JoyState* pad) {
    // The first read is number 1, matching the parsed read numbers, which are never 0.
    ++reads_;
    if (reportReads_ && reads_ % kReadReport == 0) {
        std::u16string line;
        if (Platform::Kernel::multiByteToWide("Keyboard reads: " + std::to_string(reads_), line)) {
            Platform::Kernel::debugOutput(line);
        }
    }
    // Without a pad, this read's pad changes are dropped; they are not kept for a later read.
    if (const auto padFound = padChanges_.find(reads_); padFound != padChanges_.end() && pad != nullptr) {
        for (const PadChange& change : padFound->second) {
            applyPadChange(change, *pad);
        }
    }
    const auto found = changes_.find(reads_);
    if (found == changes_.end()) {
        // Nothing is recorded for this read, so the key array is left untouched.
        return {};
    }
    for (const Change& change : found->second) {
        keys[change.code] = change.down ? kDown : 0;
    }
    return found->second;
}

}  // namespace Platform::Input
