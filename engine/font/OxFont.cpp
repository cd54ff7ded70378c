#include "engine/font/OxFont.h"

#include <cstdio>

#include "engine/system/OxStringConvert.h"
#include "engine/system/OxSystemFacade.h"

namespace Orvex::FontLib {

void OxFont::reset() {
    name.clear();
    fontSize = 0;
    lineHeight = 0;
    base = 0;
    glyphs.clear();
    resizePages(0);
    std::lock_guard guard(missingLock_);
    reportedMissing_.clear();
}

const OxCharDesc* OxFont::findGlyph(char16_t c) const {
    const std::shared_ptr<OxCharDesc>* found = glyphs.find(static_cast<uint32_t>(c));
    return found != nullptr ? found->get() : nullptr;
}

void OxFont::reportMissingGlyph(char16_t c) const {
    {
        std::lock_guard guard(missingLock_);
        if (!reportedMissing_.insert(c).second) {
            return;
        }
    }
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    // A lone surrogate is no character of its own: only its code is named.
    const bool printable = c >= 0x20 && (c < 0xD800 || c > 0xDFFF);
    std::u16string line = u"font \"" + name + u"\" has no glyph for " + System::widen(code);
    if (printable) {
        line += u" \"" + std::u16string(1, c) + u"\"";
    }
    System::debugOutput(line);
}

void OxFont::setPage(std::size_t index, Graphics::IOrvexTexture* texture) {
    if (index < pages.size()) {
        pages[index] = Graphics::OxRefPtr<Graphics::IOrvexTexture>::share(texture);
    }
}

Graphics::IOrvexTexture* OxFont::getPage(uint32_t index) const {
    return index < pages.size() ? pages[index].get() : nullptr;
}

void OxFont::resizePages(std::size_t count) { pages.resize(count); }

}  // namespace Orvex::FontLib
