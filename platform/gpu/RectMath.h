#pragma once
// Rectangles of pixels, right and bottom exclusive.
#include <algorithm>

#include "platform/gpu/GpuTypes.h"
#include "platform/gpu/PixelImage.h"

namespace Platform::Gpu {

inline bool isEmpty(const IntRect& r) { return r.left >= r.right || r.top >= r.bottom; }

// The overlap of two rectangles; the empty rectangle {} when there is none.
inline IntRect intersect(const IntRect& a, const IntRect& b) {
    const IntRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                    std::min(a.bottom, b.bottom)};
    return isEmpty(r) ? IntRect{} : r;
}

// The smallest rectangle holding both; an empty one adds nothing.
inline IntRect unite(const IntRect& a, const IntRect& b) {
    if (isEmpty(a)) {
        return b;
    }
    if (isEmpty(b)) {
        return a;
    }
    return IntRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                   std::max(a.bottom, b.bottom)};
}

inline IntRect wholeImage(const PixelImage& image) {
    return IntRect{0, 0, int32_t(image.width), int32_t(image.height)};
}

}  // namespace Platform::Gpu
