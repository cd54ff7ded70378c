#pragma once
// The base of the engine's fonts: size, line metrics, the glyph table and the page textures.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/font/OxCharDesc.h"
#include "engine/system/binary_search_map.h"
#include "graphics/include/IOrvexTexture.h"
#include "graphics/include/OxRefPtr.h"

namespace Orvex::FontLib {

class OxFont {
public:
    using GlyphMap = System::binary_search_map<uint32_t, std::shared_ptr<OxCharDesc>>;

    OxFont() = default;
    OxFont(const OxFont&) = delete;
    OxFont& operator=(const OxFont&) = delete;
    virtual ~OxFont() = default;

    // Empties the font: name, metrics, glyphs and pages (their references released).
    virtual void reset();
    // 0 on success, else a negative result code.
    virtual uint32_t load(const std::u16string& name) = 0;

    // The glyph of a UTF-16 code unit, or null.
    const OxCharDesc* findGlyph(char16_t c) const;
    // Names a character the font lacks on the debug output, the first time it is asked for
    // (renderers draw every frame, so a lasting gap would otherwise flood the channel).
    void reportMissingGlyph(char16_t c) const;
    // Makes the texture of a page (null when it cannot be had, having said why).
    using PageLoader = std::function<Graphics::OxRefPtr<Graphics::IOrvexTexture>(std::size_t index)>;

    // Keeps one reference to the texture (null allowed); releases the page's previous one.
    void setPage(std::size_t index, Graphics::IOrvexTexture* texture);
    // Pages without a texture are made by `loader` when first asked for, each once: most text
    // draws from a few pages of a large character set, so the others cost no memory until a
    // character on them is drawn. Reset drops the loader.
    void setPageLoader(PageLoader loader);
    // The page's texture (borrowed), or null when the index is not below the page count or the
    // page could not be made.
    Graphics::IOrvexTexture* getPage(uint32_t index);
    void resizePages(std::size_t count);

    std::u16string name;
    uint32_t fontSize = 0;
    uint32_t lineHeight = 0;
    uint32_t base = 0;
    GlyphMap glyphs;
    // Null where a page is missing or not made yet; read through getPage while a loader is set.
    std::vector<Graphics::OxRefPtr<Graphics::IOrvexTexture>> pages;

private:
    // Guards the pages and the loader's bookkeeping: renderers on several threads may share the
    // font, and the first of them to draw from a page makes it.
    std::mutex pageLock_;
    PageLoader pageLoader_;
    std::vector<bool> pageTried_;

    // Characters already named as missing; renderers on several threads may share the font.
    mutable std::mutex missingLock_;
    mutable std::set<char16_t> reportedMissing_;
};

}  // namespace Orvex::FontLib
