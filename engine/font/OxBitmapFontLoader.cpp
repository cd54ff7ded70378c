/*
 * Loads a font file of the binary bitmap-font format into an OxBitmapFont. load builds the file
 * path, parse walks the file block by block and hands each payload to a per-type parser, and
 * checkPages then verifies every page entry and makes the first page's texture. The parsers share
 * loader state: font_ receives metrics and glyphs, pagePaths_ is sized by the common block and
 * filled by the pages block, and commonSeen_ makes the common block come before the pages block.
 * Every failure goes through fail, which records the message with the file's path and returns
 * false so callers can return it directly.
 */
#include "engine/font/OxBitmapFontLoader.h"

#include <cstring>

#include "engine/font/OxBitmapFont.h"
#include "engine/io/OxPathUtility.h"
#include "engine/system/OxStringConvert.h"
#include "engine/system/OxSystemFacade.h"
#include "platform/gpux/ImageDecoder.h"

namespace Orvex::FontLib {
namespace {

// The first four bytes of the file must equal these exactly; parse refuses anything else before
// reading any block.
constexpr uint8_t kMagic[4] = {0x42, 0x4D, 0x46, 0x03};
constexpr uint8_t kInfoBlock = 1;
constexpr uint8_t kCommonBlock = 2;
constexpr uint8_t kPagesBlock = 3;
constexpr uint8_t kCharsBlock = 4;
constexpr uint8_t kKerningBlock = 5;
// Minimum payload sizes for the fields read: the info block's signed size is its first two bytes,
// and the common block's page count ends at offset 10.
constexpr std::size_t kInfoFieldsSize = 2;
constexpr std::size_t kCommonFieldsSize = 10;
constexpr std::size_t kCharRecordSize = 20;
constexpr uint32_t kAllChannels = 15;
constexpr uint32_t kInvalidCharId = 0xFFFFFFFFu;

// Little-endian reads from a payload; they do no bounds check, so callers check the payload length
// first. Example: bytes 0x34 0x12 give 0x1234.
uint16_t u16At(const std::vector<uint8_t>& b, std::size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

int16_t i16At(const std::vector<uint8_t>& b, std::size_t at) { return static_cast<int16_t>(u16At(b, at)); }

uint32_t u32At(const std::vector<uint8_t>& b, std::size_t at) {
    return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
           (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// How messages name a file of the archives: with the separators the system uses.
std::string spelled(const std::u16string& path) { return System::narrow(IO::toSystemSpelling(path)); }

// Whether the opened entry holds a picture a texture can be made of, read from its header and
// structure without decoding its pixels; false with why not.
bool holdsPicture(OxBitmapFontLoader::Reader& reader, std::string& why) {
    IO::StreamIO::ByteVector bytes;
    if (!reader.readToVector(bytes, 0)) {
        why = "the entry could not be read";
        return false;
    }
    uint32_t width = 0;
    uint32_t height = 0;
    // The size is read only to prove that the header and structure parse; width and height are
    // discarded.
    return Platform::Gpux::readImageSize(bytes.data(), bytes.size(), width, height, why);
}

// The texture of one page, or null with why not.
Graphics::OxRefPtr<Graphics::IOrvexTexture> makePage(OxBitmapFontLoader::Reader& reader,
                                                     Graphics::IOrvexTextureManager& manager,
                                                     const std::u16string& path, std::string& why) {
    Graphics::OxRefPtr<Graphics::IOrvexTexture> texture;
    if (!reader.open(path)) {
        why = "cannot be opened";
        return texture;
    }
    // Both a negative result code and a success that yields no texture count as failure, and the
    // reader is closed on every path once the entry has opened.
    const int32_t code = manager.createTexture(texture.put(), &reader);
    reader.close();
    if (code < 0 || texture == nullptr) {
        texture.reset();
        why = "is not a texture";
    }
    return texture;
}

}  // namespace

OxBitmapFontLoader::OxBitmapFontLoader(Graphics::IOrvexRenderer* renderer, const std::shared_ptr<Reader>& reader)
    : renderer_(renderer), reader_(reader) {}

// Clears per-load state but not lastError_, so the message of a failed load survives the cleanup
// on its failure path.
void OxBitmapFontLoader::resetState() {
    font_ = nullptr;
    fontName_.clear();
    fontDirectory_.clear();
    pagePaths_.clear();
    commonSeen_ = false;
}

bool OxBitmapFontLoader::fail(const std::string& what) {
    lastError_ = spelled(filePath_) + ": " + what;
    return false;
}

// Example: root u"fonts" and name u"main" give directory fonts\main and file fonts\main\main.fnt;
// page names in the file are resolved in that directory.
uint32_t OxBitmapFontLoader::load(OxBitmapFont* font, const std::u16string& name) {
    if (font == nullptr) {
        lastError_ = "no font to load into";
        return kErrNullFont;
    }
    resetState();
    lastError_.clear();
    const std::u16string directory = rootDirectory_ + u"\\" + name;
    filePath_ = directory + u"\\" + name + u".fnt";
    // filePath_ is set before this check so that fail can name the file even when it cannot be
    // opened.
    if (!reader_ || !reader_->open(filePath_)) {
        fail("cannot be opened");
        return kErrFailed;
    }
    font_ = font;
    fontName_ = name;
    fontDirectory_ = directory;
    // On a parse failure the half-filled font is reset, so the caller never keeps partial metrics
    // or glyphs.
    if (!parse()) {
        font->reset();
        reader_->close();
        resetState();
        return kErrFailed;
    }
    // The font file is closed before checkPages, which opens the same reader for each page in
    // turn.
    reader_->close();
    if (!checkPages()) {
        font->reset();
        resetState();
        return kErrFailed;
    }
    return kOk;
}

bool OxBitmapFontLoader::parse() {
    uint8_t magic[4] = {};
    uint32_t got = 0;
    // A file shorter than four bytes or with a different signature is refused before any block is
    // read.
    if (!reader_->read(magic, 4, &got) || got != 4 || std::memcmp(magic, kMagic, 4) != 0) {
        return fail("not a bitmap font of version 3");
    }
    const uint32_t fileSize = reader_->getSize();
    for (;;) {
        uint8_t type = 0;
        // A clean end of file between blocks ends parsing successfully; a file with no common
        // block ends with no pages, and checkPages accepts that.
        if (!reader_->read(&type, 1, &got) || got != 1) {
            return true;  // the end of the file
        }
        uint8_t sizeBytes[4] = {};
        if (!reader_->read(sizeBytes, 4, &got) || got != 4) {
            return fail("block header cut off");
        }
        const uint32_t size = static_cast<uint32_t>(sizeBytes[0]) | (static_cast<uint32_t>(sizeBytes[1]) << 8) |
                              (static_cast<uint32_t>(sizeBytes[2]) << 16) | (static_cast<uint32_t>(sizeBytes[3]) << 24);
        // A block whose size is zero also ends parsing, even if bytes follow it.
        if (size == 0) {
            return true;
        }
        if (type < kInfoBlock || type > kKerningBlock) {
            return fail("unknown block type " + std::to_string(type));
        }
        uint32_t position = 0;
        // position is checked against fileSize first so that fileSize - position cannot wrap.
        // Example: fileSize 100, position 60 and size 50 give 50 > 40, and the block is refused.
        if (!reader_->tell(position) || position > fileSize || size > fileSize - position) {
            return fail("block of type " + std::to_string(type) + " is larger than the rest of the file");
        }
        std::vector<uint8_t> payload;
        if (!reader_->readToVector(payload, size) || payload.size() != size) {
            return fail("block of type " + std::to_string(type) + " cut off");
        }
        if (!parseBlock(type, payload)) {
            return false;
        }
    }
}

bool OxBitmapFontLoader::parseBlock(uint8_t type, const std::vector<uint8_t>& payload) {
    switch (type) {
        case kInfoBlock:
            return parseInfo(payload);
        case kCommonBlock:
            return parseCommon(payload);
        case kPagesBlock:
            return parsePages(payload);
        case kCharsBlock:
            return parseChars(payload);
        default:
            // The kerning block is still read and size-checked by parse before it is ignored here.
            return true;  // kerning pairs are never applied
    }
}

bool OxBitmapFontLoader::parseInfo(const std::vector<uint8_t>& payload) {
    if (payload.size() < kInfoFieldsSize) {
        return fail("info block shorter than " + std::to_string(kInfoFieldsSize) + " bytes");
    }
    // Signed: writers store a negative size to mean "match the character height"; the text
    // layout needs the size itself.
    const int32_t size = i16At(payload, 0);
    // Example: a stored -32 and a stored 32 both give fontSize 32.
    font_->fontSize = static_cast<uint32_t>(size < 0 ? -size : size);
    return true;
}

bool OxBitmapFontLoader::parseCommon(const std::vector<uint8_t>& payload) {
    if (payload.size() < kCommonFieldsSize) {
        return fail("common block shorter than " + std::to_string(kCommonFieldsSize) + " bytes");
    }
    font_->lineHeight = u16At(payload, 0);
    font_->base = u16At(payload, 2);
    // Bytes 4 to 7 are not read; the page count is at offset 8.
    const uint16_t pageCount = u16At(payload, 8);
    pagePaths_.assign(pageCount, std::u16string());
    // Shrinking to zero first drops every page texture of an earlier common block, since resize
    // keeps existing elements; the pages then start null and untried.
    font_->resizePages(0);
    font_->resizePages(pageCount);
    commonSeen_ = true;
    return true;
}

bool OxBitmapFontLoader::parsePages(const std::vector<uint8_t>& payload) {
    if (!commonSeen_) {
        return fail("pages block before the common block");
    }
    std::size_t index = 0;
    std::size_t at = 0;
    // Names are consecutive NUL-terminated strings. Example: "a.png\0b.png\0" with two pages
    // declared gives fontDirectory_\a.png and fontDirectory_\b.png; if more pages are declared
    // than named, the rest stay empty.
    while (at < payload.size()) {
        const auto* start = payload.data() + at;
        const auto* end = static_cast<const uint8_t*>(std::memchr(start, 0, payload.size() - at));
        if (end == nullptr) {
            return fail("page name " + std::to_string(index) + " has no terminator");
        }
        if (index >= pagePaths_.size()) {
            return fail("pages block names more than the " + std::to_string(pagePaths_.size()) + " pages declared");
        }
        std::u16string wide;
        if (!System::toWideString(std::string(reinterpret_cast<const char*>(start), end - start), wide)) {
            return fail("page name " + std::to_string(index) + " is not valid text");
        }
        pagePaths_[index] = fontDirectory_ + u"\\" + wide;
        ++index;
        // Steps past the terminator, so any bytes after the last terminator are parsed as one more
        // name and fail if they lack one.
        at = static_cast<std::size_t>(end - payload.data()) + 1;
    }
    return true;
}

bool OxBitmapFontLoader::parseChars(const std::vector<uint8_t>& payload) {
    // Each record is 20 bytes: id at 0, x and y at 4 and 6, width and height at 8 and 10, signed
    // offsets at 12 and 14, signed advance at 16, page at 18, channel at 19.
    if (payload.size() % kCharRecordSize != 0) {
        return fail("chars block cuts a record off");
    }
    for (std::size_t at = 0; at < payload.size(); at += kCharRecordSize) {
        if (payload[at + 19] != kAllChannels) {
            return fail("glyph on channel " + std::to_string(payload[at + 19]));
        }
        const uint32_t id = u32At(payload, at);
        // Records with this id are dropped only after the channel check, so they too must name
        // channel 15.
        if (id == kInvalidCharId) {
            continue;
        }
        auto glyph = std::make_shared<OxCharDesc>();
        // Right and bottom are edges, not sizes. Example: x 10, y 20, width 8 and height 12 give
        // left 10, right 18, top 20, bottom 32.
        const float x = u16At(payload, at + 4);
        const float y = u16At(payload, at + 6);
        glyph->left = x;
        glyph->top = y;
        glyph->right = x + u16At(payload, at + 8);
        glyph->bottom = y + u16At(payload, at + 10);
        glyph->xoffset = i16At(payload, at + 12);
        glyph->yoffset = i16At(payload, at + 14);
        glyph->xadvance = i16At(payload, at + 16);
        glyph->page = payload[at + 18];
        // A repeated id replaces the earlier glyph.
        font_->glyphs.insertOrAssign(id, std::move(glyph));
    }
    return true;
}

bool OxBitmapFontLoader::checkPages() {
    // A font without pages needs no texture manager.
    if (pagePaths_.empty()) {
        return true;
    }
    Graphics::IOrvexTextureManager* manager = renderer_ != nullptr ? renderer_->getTextureManager() : nullptr;
    if (manager == nullptr) {
        return fail("no texture manager for the pages");
    }
    // Every page must be a picture now, so that a font that lacks one fails at start-up rather
    // than leave characters undrawn later; only its header and structure are read here.
    for (const std::u16string& path : pagePaths_) {
        // Every page is checked before any texture is made, so a bad later page fails the load
        // before the first texture exists.
        if (!reader_->open(path)) {
            return fail("page " + spelled(path) + " cannot be opened");
        }
        std::string why;
        const bool picture = holdsPicture(*reader_, why);
        reader_->close();
        if (!picture) {
            return fail("page " + spelled(path) + " is not a picture (" + why + ")");
        }
    }
    // The first page holds the characters of the game's own texts, drawn from the first frame
    // on: it is made now, with the font, rather than in the middle of a frame.
    std::string why;
    const Graphics::OxRefPtr<Graphics::IOrvexTexture> first = makePage(*reader_, *manager, pagePaths_[0], why);
    if (first == nullptr) {
        return fail("page " + spelled(pagePaths_[0]) + " " + why);
    }
    // setPage takes its own reference to the texture; first releases its reference when this scope
    // ends.
    font_->setPage(0, first.get());
    // The loader copies the paths and shares ownership of the reader, so pages can still be made
    // after this loader object is gone; the manager is held only as a raw pointer.
    font_->setPageLoader(
        [reader = reader_, manager, paths = pagePaths_, fontPath = IO::toSystemSpelling(filePath_)](std::size_t index) {
            std::string why;
            // Called from OxFont::getPage at most once per page; on failure the message goes to
            // the error output and the null texture is stored, so that page stays blank.
            Graphics::OxRefPtr<Graphics::IOrvexTexture> texture = makePage(*reader, *manager, paths[index], why);
            if (texture == nullptr) {
                System::errorOutput(fontPath + u": page " + IO::toSystemSpelling(paths[index]) + u" " +
                                    System::widen(why) + u"; its characters are not drawn\n");
            }
            return texture;
        });
    return true;
}

}  // namespace Orvex::FontLib
