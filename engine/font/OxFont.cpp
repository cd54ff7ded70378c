/*
 * Implements a font's shared state: glyph lookup, a missing-character report made once per
 * character, and page textures that are either set directly or made on first use by a loader under
 * pageLock_.
 */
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
    {
        std::lock_guard guard(pageLock_);
        pageLoader_ = nullptr;
        pageTried_.clear();
    }
    // Called after the guarded block because resizePages takes pageLock_ itself, and the mutex is
    // not recursive.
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
        // A character already in the set returns here; the lock is released before the message is
        // built.
        if (!reportedMissing_.insert(c).second) {
            return;
        }
    }
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    // A lone surrogate is no character of its own: only its code is named.
    const bool printable = c >= 0x20 && (c < 0xD800 || c > 0xDFFF);
    std::u16string line = u"font \"" + name + u"\" has no glyph for " + System::widen(code);
    // Example: 'A' is named as U+0041 "A"; a surrogate such as 0xD800 is named only as U+D800.
    if (printable) {
        line += u" \"" + std::u16string(1, c) + u"\"";
    }
    System::debugOutput(line);
}

void OxFont::setPage(std::size_t index, Graphics::IOrvexTexture* texture) {
    std::lock_guard guard(pageLock_);
    if (index < pages.size()) {
        pages[index] = Graphics::OxRefPtr<Graphics::IOrvexTexture>::share(texture);
    }
}

void OxFont::setPageLoader(PageLoader loader) {
    std::lock_guard guard(pageLock_);
    pageLoader_ = std::move(loader);
    // Every page starts untried, sized to the current page count, so resizePages must be called
    // before this.
    pageTried_.assign(pages.size(), false);
}

Graphics::IOrvexTexture* OxFont::getPage(uint32_t index) {
    std::lock_guard guard(pageLock_);
    if (index >= pages.size()) {
        return nullptr;
    }
    auto& page = pages[index];
    if (page == nullptr && pageLoader_ && index < pageTried_.size() && !pageTried_[index]) {
        // Tried once: a page that cannot be made is named once, not on every frame that draws it.
        pageTried_[index] = true;
        // The loader runs while pageLock_ is held, so other threads asking for any page wait for
        // it; a null result is kept and never retried.
        page = pageLoader_(index);
    }
    return page.get();
}

void OxFont::resizePages(std::size_t count) {
    std::lock_guard guard(pageLock_);
    pages.resize(count);
    pageTried_.resize(count, false);
}

}  // namespace Orvex::FontLib
