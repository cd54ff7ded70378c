/*
 * Numbers each presented picture and keeps, in an eight-slot ring, where each picture differed
 * from the one before. A new image, a new area or an unknown change records the whole frame as
 * changed. toCopy unites the slots after a held picture number.
 */
#include "platform/gpu/PresentHistory.h"

#include "platform/gpu/RectMath.h"

namespace Platform::Gpu {

uint64_t PresentHistory::presented(const PixelImage* image, const IntRect& area,
                                   const std::optional<IntRect>& changed) {
    const IntRect whole{0, 0, area.right - area.left, area.bottom - area.top};
    if (image != image_ || area != area_ || !changed.has_value()) {
        image_ = image;
        area_ = area;
        changes_[++picture_ % kKept] = whole;
        return picture_;
    }
    // A change lying wholly outside the presented area leaves the picture as it was, so its number
    // is returned unchanged.
    IntRect moved = intersect(*changed, area);
    if (isEmpty(moved)) {
        return picture_;
    }
    // The change is moved into frame coordinates; with area left 100 and top 50, the change {110,
    // 60, 120, 70} becomes {10, 10, 20, 20}.
    moved = IntRect{moved.left - area.left, moved.top - area.top, moved.right - area.left, moved.bottom - area.top};
    changes_[++picture_ % kKept] = moved;
    return picture_;
}

void PresentHistory::forget() { image_ = nullptr; }

IntRect PresentHistory::toCopy(uint64_t held) const {
    const IntRect whole{0, 0, area_.right - area_.left, area_.bottom - area_.top};
    // With picture_ at 20, a held picture of 12 is 8 behind and its slot has been overwritten, so
    // the whole frame is returned; a held 13 unites slots 14 to 20.
    if (held == 0 || held > picture_ || picture_ - held >= kKept) {
        return whole;
    }
    IntRect out{};
    for (uint64_t n = held + 1; n <= picture_; ++n) {
        out = unite(out, changes_[n % kKept]);
    }
    return out;
}

}  // namespace Platform::Gpu
