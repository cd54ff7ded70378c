/*
 * Implements the mark-up helpers. expandPlaceholders copies the text through, and at each "{" it
 * asks scanDecimal for an index, finds the closing "}" or a one-character ":format", and appends
 * the parameter as formatted renders it. parseTagAt recognises the three tag forms at one position
 * and reports where the tag ends, so the renderer can walk the text tag by tag; tagParameter then
 * resolves an indexed tag's argument. literalToFloat, literalToInt and scanFloatList turn a tag's
 * literal into numbers through strtod or scanDecimal. No state is kept between calls.
 */
#include "engine/font/OxTextMarkup.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <type_traits>

#include "engine/system/OxStringConvert.h"

namespace Orvex::FontLib {
namespace {

// Blank means a space or any code unit from tab through carriage return (tab, line feed, vertical
// tab, form feed, carriage return).
bool isBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Widens byte by byte; here it only receives the ASCII output of to_string and snprintf, so each
// char becomes the same code unit.
std::u16string ascii(const char* s) {
    std::u16string out;
    for (; *s != '\0'; ++s) {
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*s)));
    }
    return out;
}

// A null pointer, or an entry of any other type, gives empty text.
std::u16string textOf(const boost::any& value) {
    if (const auto* s = boost::any_cast<std::u16string>(&value)) {
        return *s;
    }
    if (const auto* p = boost::any_cast<const char16_t*>(&value)) {
        return *p != nullptr ? std::u16string(*p) : std::u16string();
    }
    if (const auto* p = boost::any_cast<char16_t*>(&value)) {
        return *p != nullptr ? std::u16string(*p) : std::u16string();
    }
    return {};
}

// An integer entry is written at its own width, 64-bit ones whole; one of the other signedness
// than asked is the same bits read the asked way.
template <typename Signed>
std::string integerText(Signed value, bool asSigned) {
    // For example, int32_t -1 asked as 'u' gives "4294967295", and a uint32_t 0xFFFFFFFF asked as
    // 'd' is cast to int32_t -1 and gives "-1".
    return asSigned ? std::to_string(value) : std::to_string(static_cast<std::make_unsigned_t<Signed>>(value));
}

// A null value (an index past the list) gives empty text. Format 0 means no ":x" was written and
// is read like 's'. Upper and lower case are the same, and an unknown format letter gives empty
// text.
std::u16string formatted(const boost::any* value, char16_t format) {
    if (value == nullptr) {
        return {};
    }
    switch (format) {
        case 0:
        case u's':
        case u'S':
            return textOf(*value);
        case u'd':
        case u'D':
        case u'u':
        case u'U': {
            const bool asSigned = format == u'd' || format == u'D';
            if (const auto* i = boost::any_cast<int32_t>(value)) {
                return ascii(integerText(*i, asSigned).c_str());
            }
            if (const auto* u = boost::any_cast<uint32_t>(value)) {
                return ascii(integerText(static_cast<int32_t>(*u), asSigned).c_str());
            }
            if (const auto* l = boost::any_cast<int64_t>(value)) {
                return ascii(integerText(*l, asSigned).c_str());
            }
            if (const auto* ul = boost::any_cast<uint64_t>(value)) {
                return ascii(integerText(static_cast<int64_t>(*ul), asSigned).c_str());
            }
            return {};
        }
        case u'f':
        case u'F':
            if (const auto* f = boost::any_cast<float>(value)) {
                // A float's largest magnitude needs under 50 characters; the buffer covers a double's.
                char wide[400];
                // "%f" always writes six decimals, so 1.5f becomes "1.500000".
                std::snprintf(wide, sizeof wide, "%f", static_cast<double>(*f));
                return ascii(wide);
            }
            return {};
        default:
            return {};
    }
}

}  // namespace

// Empty unless a digit follows the optional blanks and at most one sign. For example, "  -12}"
// gives -12 and "+x" gives nothing. The result is clamped to the int32_t range, so "99999999999"
// gives 2147483647.
std::optional<int32_t> scanDecimal(const std::u16string& text, std::size_t position) {
    std::size_t i = position;
    while (i < text.size() && isBlank(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i >= text.size() || !isDigit(text[i])) {
        return std::nullopt;
    }
    int64_t value = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        // Saturate instead of overflowing; such an index is past any list anyway.
        value = std::min<int64_t>(value * 10 + (text[i] - u'0'), int64_t{1} << 40);
    }
    value = negative ? -value : value;
    value = std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(value);
}

std::u16string expandPlaceholders(const std::u16string& text, const MarkupParameters& parameters) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != u'{') {
            out.push_back(text[i++]);
            continue;
        }
        // The character at i + 1 starts the index, so the search for "}" or ":" below begins at i
        // + 2.
        const std::optional<int32_t> index = scanDecimal(text, i + 1);
        std::size_t close = std::u16string::npos;
        char16_t format = 0;
        if (index) {
            for (std::size_t j = i + 2; j < text.size(); ++j) {
                if (text[j] == u'}') {
                    close = j;
                    break;
                }
                // A ":" must be followed by exactly one format character and then "}". For
                // example, "{0:d}x" takes format 'd', while "{0:dd}x" is left as written.
                if (text[j] == u':') {
                    if (j + 2 < text.size() && text[j + 2] == u'}') {
                        format = text[j + 1];
                        close = j + 2;
                    }
                    break;
                }
            }
        }
        // Only a placeholder with something after it counts.
        if (close == std::u16string::npos || close + 1 >= text.size()) {
            out.push_back(text[i++]);
            continue;
        }
        // A negative index, or one at or past the list's size, gives null, which formatted renders
        // as empty text. With two parameters, "{2}!" becomes "!".
        const boost::any* value = *index >= 0 && static_cast<std::size_t>(*index) < parameters.size()
                                      ? &parameters[static_cast<std::size_t>(*index)]
                                      : nullptr;
        out += formatted(value, format);
        // Scanning resumes after the "}", so text that was inserted is never scanned for
        // placeholders.
        i = close + 1;
    }
    return out;
}

std::optional<MarkupTag> parseTagAt(const std::u16string& text, std::size_t position) {
    if (position + 1 >= text.size() || text[position] != u'<') {
        return std::nullopt;
    }
    MarkupTag tag;
    const char16_t first = text[position + 1];
    if (first == u'/') {
        // The name keeps the "/" because it is taken from position + 1. For "</b>" the name is
        // "/b" and end is position + 4.
        const std::size_t close = text.find(u'>', position + 1);
        if (close == std::u16string::npos) {
            return std::nullopt;
        }
        tag.name = text.substr(position + 1, close - position - 1);
        tag.end = close + 1;
        return tag;
    }
    if (isDigit(first)) {
        std::size_t i = position + 1;
        std::size_t index = 0;
        for (; i < text.size() && isDigit(text[i]); ++i) {
            // The index is capped at 2^40, as in scanDecimal. Anything between the digits and the
            // ":" or ">" is skipped, so "<12x:color>" gives index 12 and name "color".
            index = std::min<std::size_t>(index * 10 + (text[i] - u'0'), std::size_t{1} << 40);
        }
        for (; i < text.size() && text[i] != u':' && text[i] != u'>'; ++i) {
        }
        if (i >= text.size()) {
            return std::nullopt;
        }
        tag.hasIndex = true;
        tag.index = index;
        if (text[i] == u'>') {
            tag.end = i + 1;
            return tag;
        }
        const std::size_t close = text.find(u'>', i + 1);
        if (close == std::u16string::npos) {
            return std::nullopt;
        }
        tag.name = text.substr(i + 1, close - i - 1);
        tag.end = close + 1;
        return tag;
    }
    if (first == u'#') {
        // The literal runs up to the first ":" after "#", so it cannot contain one. "<#1.5:scale>"
        // gives literal "1.5" and name "scale".
        const std::size_t colon = text.find(u':', position + 2);
        if (colon == std::u16string::npos) {
            return std::nullopt;
        }
        const std::size_t close = text.find(u'>', colon + 1);
        if (close == std::u16string::npos) {
            return std::nullopt;
        }
        tag.hasLiteral = true;
        tag.literal = text.substr(position + 2, colon - position - 2);
        tag.name = text.substr(colon + 1, close - colon - 1);
        tag.end = close + 1;
        return tag;
    }
    return std::nullopt;
}

const boost::any* tagParameter(const MarkupTag& tag, const MarkupParameters& parameters) {
    // The index is unsigned, so only an index at or past the list's size gives null.
    return tag.hasIndex && tag.index < parameters.size() ? &parameters[tag.index] : nullptr;
}

float literalToFloat(const std::u16string& text) {
    // strtod reads in the C locale: the program never changes LC_NUMERIC.
    const std::string narrow = System::narrow(text);
    return static_cast<float>(std::strtod(narrow.c_str(), nullptr));
}

// Text with no digit after the blanks and sign gives 0, and trailing characters are ignored, so
// "-7px" gives -7.
int32_t literalToInt(const std::u16string& text) { return scanDecimal(text, 0).value_or(0); }

// Reading stops at the first value strtod cannot read, or when the character after a value is not
// ",". For example, "1,2.5,x" fills out[0]=1 and out[1]=2.5 and returns 2. strtod skips leading
// blanks, so "1, 2" reads both values.
int scanFloatList(const std::u16string& text, float out[4]) {
    const std::string narrow = System::narrow(text);
    const char* p = narrow.c_str();
    int count = 0;
    while (count < 4) {
        char* end = nullptr;
        const double value = std::strtod(p, &end);
        if (end == p) {
            break;
        }
        out[count++] = static_cast<float>(value);
        p = end;
        if (*p != ',') {
            break;
        }
        ++p;
    }
    return count;
}

}  // namespace Orvex::FontLib
