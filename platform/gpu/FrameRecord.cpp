/*
 * Keeps one frame's clears and draws as entries that index into shared lists of states and
 * vertices, and can then compare two records or replay one through a rasterizer. begin starts a
 * record for a target. fill appends a fill, useState appends a state, and each draw uses the
 * newest state and appends its vertices after the existing ones. changedArea pairs entries by
 * position, so both records must start with a whole-target fill and hold the same kinds in the
 * same order. carryOut replays every entry, either with the stored states or with copies clipped
 * to an area.
 */
#include "platform/gpu/FrameRecord.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/gpu/AreaFill.h"
#include "platform/gpu/RectMath.h"

namespace Platform::Gpu {

namespace {

// A field added to the state must be added to sameValues too.
static_assert(sizeof(PipelineState) == 104, "compare every field of PipelineState in sameValues");

// Every value of the state but its version.
bool sameValues(const PipelineState& a, const PipelineState& b) {
    // The version is left out, so two states set separately to the same values compare equal.
    return a.target == b.target && a.clip == b.clip && a.texture == b.texture && a.magFilter == b.magFilter &&
           a.minFilter == b.minFilter && a.colorOp == b.colorOp && a.colorArg1 == b.colorArg1 &&
           a.colorArg2 == b.colorArg2 && a.alphaOp == b.alphaOp && a.alphaArg1 == b.alphaArg1 &&
           a.alphaArg2 == b.alphaArg2 && a.alphaTest == b.alphaTest && a.alphaFunc == b.alphaFunc &&
           a.alphaRef == b.alphaRef && a.alphaBlend == b.alphaBlend && a.srcBlend == b.srcBlend &&
           a.destBlend == b.destBlend && a.cullMode == b.cullMode && a.flatShading == b.flatShading;
}

// Compares the stored bits rather than the values: 0.0 and -0.0 differ, and a NaN matches only a
// NaN with the same bits, so any doubt counts as a change.
bool sameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

bool sameVertex(const RasterVertex& a, const RasterVertex& b) {
    return sameBits(a.x, b.x) && sameBits(a.y, b.y) && a.color == b.color && sameBits(a.u, b.u) && sameBits(a.v, b.v);
}

}  // namespace

void FrameRecord::begin(std::shared_ptr<PixelImage> target) {
    reset();
    target_ = std::move(target);
}

void FrameRecord::reset() {
    target_.reset();
    entries_.clear();
    states_.clear();
    vertices_.clear();
}

void FrameRecord::swap(FrameRecord& other) noexcept {
    target_.swap(other.target_);
    entries_.swap(other.entries_);
    states_.swap(other.states_);
    vertices_.swap(other.vertices_);
}

void FrameRecord::fill(const IntRect& area, uint32_t colour) {
    Entry e;
    e.kind = Kind::Fill;
    e.colour = colour;
    e.area = area;
    entries_.push_back(e);
}

void FrameRecord::useState(const PipelineState& state, std::shared_ptr<PixelImage> texture, uint64_t generation) {
    states_.push_back(State{state, std::move(texture), generation});
}

void FrameRecord::draw(Kind kind, std::initializer_list<const RasterVertex*> vertices) {
    Entry e;
    e.kind = kind;
    // The draw takes the newest state, so useState must have added one before the first draw;
    // consecutive draws under one state share its index.
    e.state = uint32_t(states_.size() - 1);
    // Vertices lie end to end, so an entry only records where its own start: a triangle recorded
    // after a quad that starts at 0 starts at 4.
    e.vertex = uint32_t(vertices_.size());
    entries_.push_back(e);
    for (const RasterVertex* v : vertices) {
        vertices_.push_back(*v);
    }
}

void FrameRecord::quadHeld(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, const RasterVertex& d) {
    draw(Kind::QuadHeld, {&a, &b, &c, &d});
}

void FrameRecord::triangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c) {
    draw(Kind::Triangle, {&a, &b, &c});
}

void FrameRecord::stripPair(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c,
                            const RasterVertex& d) {
    draw(Kind::StripPair, {&a, &b, &c, &d});
}

bool FrameRecord::selfContained() const {
    // Only the first entry is checked; a record that begins with a draw is never self-contained,
    // even if a whole-target fill follows it.
    if (target_ == nullptr || entries_.empty() || entries_.front().kind != Kind::Fill) {
        return false;
    }
    return entries_.front().area == wholeImage(*target_);
}

namespace {

// A whole-pixel coordinate held between two sides of a clip before it is made an integer.
int32_t held(double x, int32_t low, int32_t high) { return int32_t(std::min(std::max(x, double(low)), double(high))); }

}  // namespace

// Expects both entries to have the same kind, which changedArea checks first; a texture matches
// only when it is the same image at the same content generation.
bool FrameRecord::sameEntry(size_t i, const FrameRecord& other) const {
    const Entry& a = entries_[i];
    const Entry& b = other.entries_[i];
    if (a.kind == Kind::Fill) {
        return a.area == b.area && a.colour == b.colour;
    }
    const State& sa = states_[a.state];
    const State& sb = other.states_[b.state];
    if (sa.texture != sb.texture || sa.generation != sb.generation || !sameValues(sa.state, sb.state)) {
        return false;
    }
    const int n = vertexCount(a.kind);
    for (int k = 0; k < n; ++k) {
        if (!sameVertex(vertices_[a.vertex + k], other.vertices_[b.vertex + k])) {
            return false;
        }
    }
    return true;
}

IntRect FrameRecord::bounds(const Entry& e) const {
    if (e.kind == Kind::Fill) {
        return e.area;
    }
    // Worked through: x from 10.3 to 20.7 gives left 9 and right 23, one past column 22 = ceil +
    // 1. Both ends are then held inside the clip, so an entry wholly outside the clip gives a
    // zero-width rectangle.
    const IntRect& clip = states_[e.state].state.clip;
    const RasterVertex* v = vertices_.data() + e.vertex;
    double minX = v[0].x, maxX = v[0].x, minY = v[0].y, maxY = v[0].y;
    for (int k = 1; k < vertexCount(e.kind); ++k) {
        minX = std::min(minX, v[k].x);
        maxX = std::max(maxX, v[k].x);
        minY = std::min(minY, v[k].y);
        maxY = std::max(maxY, v[k].y);
    }
    if (!std::isfinite(minX + maxX + minY + maxY)) {
        return clip;  // draws nothing; the clip holds that
    }
    // A pixel is covered when its centre (px, py) is inside the triangle (vertices snapped to
    // 1/256 pixel): floor(min) - 1 to ceil(max) + 1 holds every covered one.
    return IntRect{held(std::floor(minX) - 1, clip.left, clip.right), held(std::floor(minY) - 1, clip.top, clip.bottom),
                   held(std::ceil(maxX) + 2, clip.left, clip.right), held(std::ceil(maxY) + 2, clip.top, clip.bottom)};
}

std::optional<IntRect> FrameRecord::changedArea(const FrameRecord& last) const {
    // Entries are paired only by position, so any mismatch in target or length gives nothing
    // rather than a rectangle.
    if (target_ != last.target_ || entries_.size() != last.entries_.size() || !selfContained() ||
        !last.selfContained()) {
        return std::nullopt;
    }
    // Starts empty. A differing entry adds both where it draws now and where the last record drew
    // it, because pixels the old draw wrote must be drawn again too.
    IntRect area{};
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].kind != last.entries_[i].kind) {
            return std::nullopt;
        }
        if (!sameEntry(i, last)) {
            area = unite(area, unite(bounds(entries_[i]), last.bounds(last.entries_[i])));
        }
    }
    // Only pixels of the target are returned.
    return intersect(area, wholeImage(*target_));
}

template <typename StateOf>
void FrameRecord::drawEntries(Rasterizer& rasterizer, const IntRect& area, StateOf stateOf) const {
    for (const Entry& e : entries_) {
        const RasterVertex* v = vertices_.data() + e.vertex;
        switch (e.kind) {
            case Kind::Fill: {
                rasterizer.flushHeld();  // held draws are written before what covers them
                // Fills are cut to `area` here, while draws are limited by their states' clips.
                const IntRect r = intersect(e.area, area);
                if (!isEmpty(r)) {
                    fillRows(target_->row(uint32_t(r.top)) + r.left, target_->width, size_t(r.right - r.left),
                             size_t(r.bottom - r.top), e.colour);
                }
                break;
            }
            case Kind::QuadHeld:
                rasterizer.drawQuadHeld(stateOf(e.state), v[0], v[1], v[2], v[3]);
                break;
            case Kind::Triangle:
                rasterizer.drawTriangle(stateOf(e.state), v[0], v[1], v[2]);
                break;
            case Kind::StripPair:
                rasterizer.drawStripPair(stateOf(e.state), v[0], v[1], v[2], v[3]);
                break;
        }
    }
    // Without this, draws held after the last fill would still be unwritten when carryOut returns.
    rasterizer.flushHeld();
}

void FrameRecord::carryOut(Rasterizer& rasterizer) const {
    // The stored states are used as they are, keeping the versions the draws were recorded with.
    drawEntries(rasterizer, wholeImage(*target_),
                [this](uint32_t i) -> const PipelineState& { return states_[i].state; });
}

void FrameRecord::carryOut(Rasterizer& rasterizer, const IntRect& area, uint64_t& versions) {
    // Made whole before the first draw: held draws keep pointing at their state until written.
    clipped_.resize(states_.size());
    // Example: with `versions` at 100 and three states, the clipped copies take 101, 102 and 103,
    // and `versions` is left at 103.
    for (size_t i = 0; i < states_.size(); ++i) {
        clipped_[i] = states_[i].state;
        clipped_[i].clip = intersect(clipped_[i].clip, area);
        clipped_[i].version = ++versions;  // other values than the unclipped state's
    }
    drawEntries(rasterizer, area, [this](uint32_t i) -> const PipelineState& { return clipped_[i]; });
}

}  // namespace Platform::Gpu
