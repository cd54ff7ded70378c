#pragma once
// What changed in the presented picture from one present to the next, over the last few presents.
// A frame the pool hands out again still holds the pixels of the present it was made for; only
// what changed since needs copying into it.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/gpu/PixelImage.h"

namespace Platform::Gpu {

class PresentHistory {
public:
    // `image` is presented from its `area`; since the last present its pixels changed only inside
    // `changed` (image coordinates; nothing: anywhere or unknown). Returns the number of the
    // picture now shown, which moves on whenever it may differ from the last.
    uint64_t presented(const PixelImage* image, const IntRect& area, const std::optional<IntRect>& changed);
    // The next present is not to be compared with the last (what it showed was written since
    // without being presented, or the image may be gone).
    void forget();
    // The part of a frame of the current picture's size, in frame coordinates, to copy so that a
    // frame holding picture `held` (0: none) holds the current one: empty when it does, the whole
    // frame when what changed in between is not known.
    IntRect toCopy(uint64_t held) const;

private:
    static constexpr size_t kKept = 8;
    const PixelImage* image_ = nullptr;
    IntRect area_{};
    uint64_t picture_ = 0;
    IntRect changes_[kKept] = {};  // changes_[n % kKept]: where picture n differs from n - 1
};

}  // namespace Platform::Gpu
