#include "platform/gpu/FrameRecord.h"

#include <bit>

#include "platform/gpu/AreaFill.h"

namespace Platform::Gpu {

namespace {

// A field added to the state must be added to sameValues too.
static_assert(sizeof(PipelineState) == 104, "compare every field of PipelineState in sameValues");

// Every value of the state but its version.
bool sameValues(const PipelineState& a, const PipelineState& b) {
    return a.target == b.target && a.clip == b.clip && a.texture == b.texture && a.magFilter == b.magFilter &&
           a.minFilter == b.minFilter && a.colorOp == b.colorOp && a.colorArg1 == b.colorArg1 &&
           a.colorArg2 == b.colorArg2 && a.alphaOp == b.alphaOp && a.alphaArg1 == b.alphaArg1 &&
           a.alphaArg2 == b.alphaArg2 && a.alphaTest == b.alphaTest && a.alphaFunc == b.alphaFunc &&
           a.alphaRef == b.alphaRef && a.alphaBlend == b.alphaBlend && a.srcBlend == b.srcBlend &&
           a.destBlend == b.destBlend && a.cullMode == b.cullMode && a.flatShading == b.flatShading;
}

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
    e.state = uint32_t(states_.size() - 1);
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
    if (target_ == nullptr || entries_.empty() || entries_.front().kind != Kind::Fill) {
        return false;
    }
    return entries_.front().area == IntRect{0, 0, int32_t(target_->width), int32_t(target_->height)};
}

bool FrameRecord::sameAs(const FrameRecord& other) const {
    if (target_ != other.target_ || entries_.size() != other.entries_.size() ||
        states_.size() != other.states_.size() || vertices_.size() != other.vertices_.size()) {
        return false;
    }
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry& a = entries_[i];
        const Entry& b = other.entries_[i];
        if (a.kind != b.kind || a.state != b.state || a.vertex != b.vertex || a.colour != b.colour ||
            a.area != b.area) {
            return false;
        }
    }
    for (size_t i = 0; i < states_.size(); ++i) {
        const State& a = states_[i];
        const State& b = other.states_[i];
        if (a.texture != b.texture || a.generation != b.generation || !sameValues(a.state, b.state)) {
            return false;
        }
    }
    for (size_t i = 0; i < vertices_.size(); ++i) {
        if (!sameVertex(vertices_[i], other.vertices_[i])) {
            return false;
        }
    }
    return true;
}

void FrameRecord::carryOut(Rasterizer& rasterizer) const {
    for (const Entry& e : entries_) {
        const RasterVertex* v = vertices_.data() + e.vertex;
        switch (e.kind) {
            case Kind::Fill:
                rasterizer.flushHeld();  // held draws are written before what covers them
                fillRows(target_->row(uint32_t(e.area.top)) + e.area.left, target_->width,
                         size_t(e.area.right - e.area.left), size_t(e.area.bottom - e.area.top), e.colour);
                break;
            case Kind::QuadHeld:
                rasterizer.drawQuadHeld(states_[e.state].state, v[0], v[1], v[2], v[3]);
                break;
            case Kind::Triangle:
                rasterizer.drawTriangle(states_[e.state].state, v[0], v[1], v[2]);
                break;
            case Kind::StripPair:
                rasterizer.drawStripPair(states_[e.state].state, v[0], v[1], v[2], v[3]);
                break;
        }
    }
    rasterizer.flushHeld();
}

}  // namespace Platform::Gpu
