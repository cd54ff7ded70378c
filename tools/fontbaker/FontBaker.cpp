/*
 * Bakes a bitmap font in a fixed pipeline: the options are validated, the face is loaded from a
 * given file or a family lookup, and the sorted, de-duplicated characters are rendered. The glyphs
 * are then packed onto pages with front characters ranked first, and copied into RGBA page buffers
 * while the character records are filled in. Kerning is gathered over every ordered pair, then all
 * PNGs and the font file are encoded in memory before the output directory is touched, so
 * rendering, packing and encoding errors leave the disk unchanged. Files are written font first,
 * then pages, and higher-numbered pages left by an earlier bake are deleted last.
 */
#include "tools/fontbaker/FontBaker.h"

#include <algorithm>
#include <limits>
#include <system_error>

#include "tools/fontbaker/BinaryFontWriter.h"
#include "tools/fontbaker/BakeError.h"
#include "tools/fontbaker/CharacterSet.h"
#include "tools/fontbaker/FontLocator.h"
#include "tools/fontbaker/GlyphRasterizer.h"
#include "tools/fontbaker/PagePacker.h"
#include "tools/fontbaker/PngWriter.h"

namespace Orvex::Tools::FontBaker {

namespace {

constexpr uint32_t kMaxPages = 256;  // the page index is one byte

void checkOptions(const BakeOptions& options) {
    if (!isValidFontName(options.name)) {
        throw BakeError("font name \"" + options.name + "\" is not 1 to 32 of a-z, 0-9, '_' and '-'");
    }
    if (options.outputRoot.empty()) throw BakeError("no output root directory given");
    if (options.pixelSize < kMinPixelSize || options.pixelSize > kMaxPixelSize) {
        throw BakeError("font size " + std::to_string(options.pixelSize) + " is outside " +
                        std::to_string(kMinPixelSize) + ".." + std::to_string(kMaxPixelSize));
    }
    if (options.lineHeight > std::numeric_limits<uint16_t>::max()) {
        throw BakeError("line height " + std::to_string(options.lineHeight) + " is too large");
    }
    const uint32_t page = options.pageSize;
    // A power of two has a single bit set, so page & (page - 1) is zero: 512 & 511 is 0, while 384
    // & 383 is 256 and is rejected.
    if (page < kMinPageSize || page > kMaxPageSize || (page & (page - 1)) != 0) {
        throw BakeError("page size " + std::to_string(page) + " is not a power of two in " +
                        std::to_string(kMinPageSize) + ".." + std::to_string(kMaxPageSize));
    }
    if (options.characters.empty()) throw BakeError("the character set is empty");
    for (char32_t c : options.characters) {
        if (c > 0xFFFF) throw BakeError("character " + codePointName(c) + " lies outside the Basic Multilingual Plane");
    }
}

// Narrows a 32-bit metric to the 16-bit fields of a font record, naming the metric and the
// character instead of letting the value wrap.
int16_t toInt16(int32_t value, const char* what, char32_t code) {
    if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max()) {
        throw BakeError(std::string(what) + " of " + codePointName(code) + " does not fit the font file");
    }
    return static_cast<int16_t>(value);
}

std::vector<GlyphBitmap> renderAll(const GlyphRasterizer& face, const std::vector<char32_t>& characters,
                                   const std::string& fontFile) {
    // Every character is checked before any is rendered, so one error reports all the gaps. The
    // message names at most the first 20 code points and ends with " ..." when there are more,
    // while the count it gives is complete.
    std::string missing;
    size_t missingCount = 0;
    for (char32_t c : characters) {
        if (!face.hasGlyph(c)) {
            if (missingCount < 20) missing += (missing.empty() ? "" : " ") + codePointName(c);
            ++missingCount;
        }
    }
    if (missingCount > 0) {
        throw BakeError(fontFile + ": the font has no glyph for " + std::to_string(missingCount) +
                        " character(s): " + missing + (missingCount > 20 ? " ..." : ""));
    }
    std::vector<GlyphBitmap> glyphs;
    glyphs.reserve(characters.size());
    for (char32_t c : characters) glyphs.push_back(face.render(c));
    return glyphs;
}

// Tries every ordered pair, so n characters cost n * n lookups (1,000 characters need a million).
// Only nonzero amounts are kept, and an amount too large for 16 bits is reported against the left
// character.
std::vector<KerningPair> collectKerning(const GlyphRasterizer& face, const std::vector<char32_t>& characters) {
    std::vector<KerningPair> pairs;
    if (!face.hasKerning()) return pairs;
    for (char32_t left : characters) {
        for (char32_t right : characters) {
            const int32_t amount = face.kerning(left, right);
            if (amount != 0) pairs.push_back(KerningPair{left, right, toInt16(amount, "kerning", left)});
        }
    }
    return pairs;
}

std::string pageName(const std::string& font, uint32_t index) { return font + "_" + std::to_string(index) + ".png"; }

// Removes "<name>_<k>.png" for k >= pageCount left by an earlier, larger bake.
void removeStalePages(const std::filesystem::path& directory, const std::string& name, uint32_t pageCount) {
    // Stops at the first index whose file cannot be removed, so pages after a gap in the numbering
    // are left alone; the error is ignored because a missing file is the normal way the loop ends.
    for (uint32_t k = pageCount; k < kMaxPages; ++k) {
        std::error_code ignored;
        if (!std::filesystem::remove(directory / pageName(name, k), ignored)) break;
    }
}

}  // namespace

bool isValidFontName(const std::string& name) {
    if (name.empty() || name.size() > 32) return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'; });
}

BakeSummary bakeFont(const BakeOptions& options) {
    checkOptions(options);
    const std::string fontFile = options.fontFile.empty() ? locateFontFile(options.family) : options.fontFile;
    GlyphRasterizer face(fontFile, options.pixelSize);
    // Sorting and unique leave the records in code-point order and render and pack a character
    // listed twice only once.
    std::vector<char32_t> characters = options.characters;
    std::sort(characters.begin(), characters.end());
    characters.erase(std::unique(characters.begin(), characters.end()), characters.end());
    const std::vector<GlyphBitmap> glyphs = renderAll(face, characters, fontFile);

    std::vector<char32_t> front = options.frontCharacters;
    // Sorted for binary_search; glyphs found here get rank 0 and all others rank 1, so the packer
    // places every front glyph before the rest.
    std::sort(front.begin(), front.end());
    std::vector<std::pair<uint32_t, uint32_t>> sizes;
    std::vector<uint32_t> ranks;
    sizes.reserve(glyphs.size());
    ranks.reserve(glyphs.size());
    for (const GlyphBitmap& g : glyphs) {
        sizes.emplace_back(g.width, g.height);
        ranks.push_back(std::binary_search(front.begin(), front.end(), g.code) ? 0 : 1);
    }
    // Set by packRectangles to the number of pages it used, which is at least 1.
    uint32_t pageCount = 0;
    const std::vector<PackedRect> places =
        packRectangles(sizes, options.pageSize, kGlyphSpacing, kMaxPages, pageCount, ranks);

    const uint32_t side = options.pageSize;
    std::vector<std::vector<uint8_t>> pages(pageCount);
    for (auto& page : pages) {
        // White everywhere so that filtering at glyph edges never darkens the colour.
        page.assign(static_cast<size_t>(side) * side * 4, 255);
        // Alpha starts at 0 so texels that no glyph covers stay fully transparent.
        for (size_t i = 3; i < page.size(); i += 4) page[i] = 0;
    }

    FontDescription font;
    font.faceName = face.familyName();
    font.fontSize = static_cast<uint16_t>(options.pixelSize);
    // Raised to at least 1 so a face that reports zero or negative spacing still gives a usable
    // line height.
    const int32_t faceLine = std::max(face.lineHeight(), 1);
    const int32_t lineHeight = options.lineHeight != 0 ? static_cast<int32_t>(options.lineHeight) : faceLine;
    // A line taller than the face's own shares the extra space above and below its glyphs, so
    // text stands in the middle of its line rather than against the line above.
    const int32_t base = std::max(face.ascender(), 0) + std::max(lineHeight - faceLine, 0) / 2;
    font.lineHeight = static_cast<uint16_t>(std::min<int32_t>(lineHeight, std::numeric_limits<uint16_t>::max()));
    font.base = static_cast<uint16_t>(std::min<int32_t>(base, std::numeric_limits<uint16_t>::max()));
    font.scaleW = static_cast<uint16_t>(side);
    font.scaleH = static_cast<uint16_t>(side);
    // The same spacing the packer left between glyphs, recorded in the font.
    font.spacing = static_cast<uint16_t>(kGlyphSpacing);
    for (uint32_t p = 0; p < pageCount; ++p) font.pageNames.push_back(pageName(options.name, p));

    // glyphs and places share the order of the sorted characters, so index i pairs each glyph with
    // its own placement.
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const GlyphBitmap& g = glyphs[i];
        const PackedRect& at = places[i];
        CharRecord record;
        record.id = g.code;
        record.x = static_cast<uint16_t>(at.x);
        record.y = static_cast<uint16_t>(at.y);
        record.width = static_cast<uint16_t>(g.width);
        record.height = static_cast<uint16_t>(g.height);
        record.xoffset = toInt16(g.left, "x offset", g.code);
        // Measured from the top of the line: with base 30, a glyph whose top is 22 gets a y offset
        // of 8.
        record.yoffset = toInt16(base - g.top, "y offset", g.code);
        record.xadvance = toInt16(g.advance, "advance", g.code);
        // Fits in one byte because the packer throws rather than use more than kMaxPages pages.
        record.page = static_cast<uint8_t>(at.page);
        font.chars.push_back(record);

        // Empty glyphs were placed at (0, 0) of page 0, but their zero width or height copies no
        // texels.
        std::vector<uint8_t>& page = pages[at.page];
        for (uint32_t y = 0; y < g.height; ++y) {
            for (uint32_t x = 0; x < g.width; ++x) {
                // Pages are row-major RGBA, so texel (x, y) starts at byte (y * side + x) * 4;
                // only its alpha byte, offset 3, takes the coverage and the colour stays white.
                const size_t texel = (static_cast<size_t>(at.y + y) * side + at.x + x) * 4;
                page[texel + 3] = g.coverage[static_cast<size_t>(y) * g.width + x];
            }
        }
    }
    // Runs on the de-duplicated list, so each pair is recorded at most once.
    font.kerning = collectKerning(face, characters);

    std::vector<std::vector<uint8_t>> pngs;
    for (const auto& page : pages) pngs.push_back(encodePngRgba(page, side, side));
    // Everything is encoded before the directory is created, so any failure up to this point
    // writes no files.
    const std::vector<uint8_t> fnt = encodeBinaryFont(font);

    const std::filesystem::path directory = options.outputRoot / options.name;
    std::error_code error;
    // The error_code overload turns a failure into a BakeError naming the directory; a directory
    // that already exists is not an error.
    std::filesystem::create_directories(directory, error);
    if (error) throw BakeError(directory.string() + ": cannot create the directory (" + error.message() + ")");

    BakeSummary summary;
    summary.fontFile = directory / (options.name + ".fnt");
    writeFileBytes(summary.fontFile, fnt);
    for (uint32_t p = 0; p < pageCount; ++p) {
        summary.pageFiles.push_back(directory / font.pageNames[p]);
        writeFileBytes(summary.pageFiles.back(), pngs[p]);
    }
    // Runs only after every new page is written, starting at the first index this bake did not
    // produce.
    removeStalePages(directory, options.name, pageCount);
    summary.glyphCount = font.chars.size();
    summary.kerningPairs = font.kerning.size();
    return summary;
}

}  // namespace Orvex::Tools::FontBaker
