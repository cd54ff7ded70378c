#pragma once
// What one frame does to its render target, kept as values instead of being drawn at once: colour
// clears and pre-transformed draws, each with its pipeline state and vertices, and for each state
// the texture image it reads at the content generation it had. A frame whose record is the same
// as the last frame's, over the pixels the last record left, would draw those pixels again; the
// device then leaves the target as it is. Otherwise the record is carried out through the same
// rasterizer calls, in the same order, as drawing at once makes.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

#include "platform/gpu/Rasterizer.h"

namespace Platform::Gpu {

class FrameRecord {
public:
    // Starts an empty record of draws into `target`.
    void begin(std::shared_ptr<PixelImage> target);
    // Empties the record (its vectors keep their room for the next frame) and lets go of its images.
    void reset();
    void swap(FrameRecord& other) noexcept;

    const std::shared_ptr<PixelImage>& target() const { return target_; }
    bool empty() const { return entries_.empty(); }
    // A program that draws on and on without presenting would grow the record without end: past
    // this many entries it is drawn and a new one begun.
    bool full() const { return entries_.size() >= kMaxEntries; }

    // A fill of `area` (inside the target) with the word `colour`, as stored.
    void fill(const IntRect& area, uint32_t colour);
    // The state of the draws that follow, unless it is the state of the last one (same version).
    // `texture` is state.texture's image, at content generation `generation`.
    void useState(const PipelineState& state, std::shared_ptr<PixelImage> texture, uint64_t generation);
    // Whether the next draw needs useState first.
    bool needsState(const PipelineState& state) const {
        return states_.empty() || states_.back().state.version != state.version;
    }
    void quadHeld(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, const RasterVertex& d);
    void triangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c);
    void stripPair(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, const RasterVertex& d);

    // The record starts with a fill of the whole target: what it leaves does not depend on what the
    // target held before.
    bool selfContained() const;
    // For two self-contained records into one target with the same kinds of entries in the same
    // order: the smallest rectangle holding every pixel they can leave apart, the bounds (as drawn
    // and as `last` drew them) of each entry whose area, colour, vertices (bit for bit), state
    // values or texture image and generation differ; empty when they leave the same pixels.
    // Nothing when the records are not alike that way (what they leave can only be told by drawing).
    std::optional<IntRect> changedArea(const FrameRecord& last) const;
    // Draws the record into its target through `rasterizer`, in order; held draws are written
    // before it returns.
    void carryOut(Rasterizer& rasterizer) const;
    // The same inside `area` only: its pixels come out as drawing the whole record makes them (a
    // pixel's shading depends on where it is, not on where its span starts) and the rest of the
    // target is left alone. The states clipped to the area take versions after `versions`.
    void carryOut(Rasterizer& rasterizer, const IntRect& area, uint64_t& versions);

private:
    static constexpr size_t kMaxEntries = size_t(1) << 16;
    enum class Kind : uint8_t { Fill, QuadHeld, Triangle, StripPair };
    struct Entry {
        Kind kind = Kind::Fill;
        uint32_t state = 0;   // index in states_ (draws)
        uint32_t vertex = 0;  // index of the first vertex in vertices_ (draws)
        uint32_t colour = 0;  // fills
        IntRect area{};       // fills
    };
    struct State {
        PipelineState state;
        std::shared_ptr<PixelImage> texture;
        uint64_t generation = 0;
    };
    static int vertexCount(Kind kind) { return kind == Kind::Triangle ? 3 : 4; }
    void draw(Kind kind, std::initializer_list<const RasterVertex*> vertices);
    // Whether entry i of this record and of `other` draw alike.
    bool sameEntry(size_t i, const FrameRecord& other) const;
    // The pixels entry e can write: its fill area, or its vertices' bounds with a pixel to spare
    // round them, inside its state's clip.
    IntRect bounds(const Entry& e) const;
    // Carries out every entry, each draw with stateOf(its state index), fills inside `area`.
    template <typename StateOf>
    void drawEntries(Rasterizer& rasterizer, const IntRect& area, StateOf stateOf) const;

    std::shared_ptr<PixelImage> target_;
    std::vector<Entry> entries_;
    std::vector<State> states_;
    std::vector<RasterVertex> vertices_;
    std::vector<PipelineState> clipped_;  // the states of a clipped carry-out, kept while draws are held
};

}  // namespace Platform::Gpu
