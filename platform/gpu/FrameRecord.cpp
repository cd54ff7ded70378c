#include "platform/gpu/FrameRecord.h"

#include "platform/gpu/AreaFill.h"

namespace Platform::Gpu {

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

void FrameRecord::quadHeld(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c,
                           const RasterVertex& d) {
    draw(Kind::QuadHeld, {&a, &b, &c, &d});
}

void FrameRecord::triangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c) {
    draw(Kind::Triangle, {&a, &b, &c});
}

void FrameRecord::stripPair(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c,
                            const RasterVertex& d) {
    draw(Kind::StripPair, {&a, &b, &c, &d});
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
