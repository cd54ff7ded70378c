/*
 * Packs rectangles onto square pages with a single shelf packer. An index order sorted by rank and
 * then by decreasing height is walked once. A pen moves right along the current shelf, opens a new
 * shelf below when a rectangle would cross the right limit, and opens a new page when it would
 * cross the bottom. Placements are written back at their original indices, so callers can pair
 * them directly with their input.
 */
#include "tools/fontbaker/PagePacker.h"

#include <algorithm>
#include <numeric>
#include <string>

#include "tools/fontbaker/BakeError.h"

namespace Orvex::Tools::FontBaker {

std::vector<PackedRect> packRectangles(const std::vector<std::pair<uint32_t, uint32_t>>& sizes, uint32_t pageSize,
                                       uint32_t spacing, uint32_t maxPages, uint32_t& pageCount,
                                       const std::vector<uint32_t>& ranks) {
    if (!ranks.empty() && ranks.size() != sizes.size()) {
        throw BakeError("packing " + std::to_string(sizes.size()) + " rectangles with " + std::to_string(ranks.size()) +
                        " ranks");
    }
    // Without ranks every index has rank 0, so the order depends on height alone.
    const auto rank = [&](size_t i) { return ranks.empty() ? 0u : ranks[i]; };
    std::vector<size_t> order(sizes.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (rank(a) != rank(b)) return rank(a) < rank(b);
        return sizes[a].second > sizes[b].second;
    });

    std::vector<PackedRect> placed(sizes.size());
    // Half the spacing along the page edges too: a sampler that wraps at an edge then reads
    // empty texels from the opposite edge.
    const uint32_t margin = (spacing + 1) / 2;
    // With spacing 2 the margin is 1, so a 512 page has limit 511; the first 30x30 rectangle lands
    // at (1, 1) and the pen moves on to 33. A page no wider than two margins leaves a usable span
    // of zero, so any non-empty rectangle is rejected.
    const uint32_t limit = pageSize > 2 * margin ? pageSize - margin : margin;
    uint32_t page = 0;
    uint32_t penX = margin;
    uint32_t shelfY = margin;
    uint32_t shelfHeight = 0;
    for (size_t index : order) {
        const auto [width, height] = sizes[index];
        if (width == 0 || height == 0) continue;  // nothing to draw: stays at (0, 0) of page 0
        // Compares against the span between the two margins: 510 texels on a 512 page with spacing
        // 2.
        if (width > limit - margin || height > limit - margin) {
            throw BakeError("a glyph of " + std::to_string(width) + "x" + std::to_string(height) +
                            " texels does not fit on a page of " + std::to_string(pageSize) + "x" +
                            std::to_string(pageSize));
        }
        // The shelf's height is the tallest rectangle on it, which is the first one placed there
        // because the order is tallest first within a rank.
        if (penX + width > limit) {  // next shelf
            shelfY += shelfHeight + spacing;
            penX = margin;
            shelfHeight = 0;
        }
        // Checked after any shelf change, so a rectangle that does not fit on a page starts the
        // next page on its first shelf.
        if (shelfY + height > limit) {  // next page
            ++page;
            penX = margin;
            shelfY = margin;
            shelfHeight = 0;
        }
        // Checked before placement, so no rectangle is ever given a page index of maxPages or
        // above.
        if (page >= maxPages) {
            throw BakeError("the glyphs need more than " + std::to_string(maxPages) + " pages of " +
                            std::to_string(pageSize) + "x" + std::to_string(pageSize));
        }
        placed[index] = PackedRect{page, penX, shelfY};
        penX += width + spacing;
        shelfHeight = std::max(shelfHeight, height);
    }
    // At least 1, even when every rectangle is empty or there are none.
    pageCount = page + 1;
    return placed;
}

}  // namespace Orvex::Tools::FontBaker
