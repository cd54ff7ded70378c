// Scaled, axis-aligned textured rectangles on the rasterizer at 800 x 600, and the stage of
// tinted sprites. The rectangles (a window frame's stretched centre cell, a movie picture enlarged
// to the screen, both bilinear, and a point sampled enlargement) are each drawn as one quad (the
// rectangle path) beside the same two triangles drawn one by one (the edge-walking path the quad
// took before), interleaved A, B, A, B in the thread's CPU time. The time column is A's, `ratio`
// A's time over B's. Run pinned to one core, e.g.
//   taskset -c 3 bench_graphics --benchmark_filter='ScaledQuad|Modulate' --benchmark_repetitions=9
#include <benchmark/benchmark.h>

#include <ctime>
#include <vector>

#include "platform/gpu/PixelImage.h"
#include "platform/gpu/Rasterizer.h"
#include "platform/gpu/TextureSampling.h"

namespace {

using namespace Platform::Gpu;

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct ScaledCase {
    uint32_t texWidth, texHeight;  // the texture
    float left, top, right, bottom;
    uint32_t filter;
    uint32_t color;
    bool blend;
};

// 0: a window's centre cell (32 x 32 texels over 608 x 408, alpha-blended, tinted); 1: a
// 400 x 300 picture over the whole screen; 2: a 200 x 150 picture four times enlarged, point sampled.
const ScaledCase kCases[] = {
    {32, 32, 96, 96, 704, 504, kFilterLinear, 0xE0FFFFFFu, true},
    {400, 300, 0, 0, 800, 600, kFilterLinear, 0xFFFFFFFFu, false},
    {200, 150, 0, 0, 800, 600, kFilterPoint, 0xFFFFFFFFu, false},
};

void BM_ScaledQuadVsTriangles(benchmark::State& state) {
    const ScaledCase& c = kCases[state.range(0)];
    PixelImage target(800, 600, kFormatX8R8G8B8);
    PixelImage texture(c.texWidth, c.texHeight, kFormatA8R8G8B8);
    for (uint32_t i = 0; i < texture.texels.size(); ++i) {
        texture.texels[i] = (i * 0x9E3779B9u) | 0xC0000000u;
    }
    PipelineState s;
    s.target = &target;
    s.clip = IntRect{0, 0, 800, 600};
    s.texture = &texture;
    s.magFilter = c.filter;
    s.minFilter = c.filter;
    s.colorArg2 = kArgDiffuse;
    s.alphaOp = kOpModulate;
    s.alphaArg2 = kArgDiffuse;
    s.alphaBlend = c.blend;
    s.srcBlend = c.blend ? kBlendSrcAlpha : kBlendOne;
    s.destBlend = c.blend ? kBlendInvSrcAlpha : kBlendZero;
    s.cullMode = kCullNone;
    const double l = c.left - 0.5, t = c.top - 0.5, r = c.right - 0.5, b = c.bottom - 0.5;
    const RasterVertex v[4] = {
        {l, t, c.color, 0, 0}, {r, t, c.color, 1, 0}, {r, b, c.color, 1, 1}, {l, b, c.color, 0, 1}};
    Rasterizer rasterizer;
    double quad = 0, triangles = 0;
    for (auto _ : state) {
        double start = threadSeconds();
        rasterizer.drawQuad(s, v[0], v[1], v[2], v[3]);
        benchmark::ClobberMemory();
        const double a = threadSeconds() - start;
        state.SetIterationTime(a);
        quad += a;
        start = threadSeconds();
        rasterizer.drawTriangle(s, v[0], v[1], v[2]);
        rasterizer.drawTriangle(s, v[0], v[2], v[3]);
        benchmark::ClobberMemory();
        triangles += threadSeconds() - start;
    }
    state.counters["triangles_ms"] = benchmark::Counter(triangles * 1e3 / double(state.iterations()));
    state.counters["ratio"] = benchmark::Counter(triangles > 0 ? quad / triangles : 0);
}
BENCHMARK(BM_ScaledQuadVsTriangles)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The stage of a tinted sprite (texture times a constant colour) over a screen of texels: the
// channel multiplications eight texels at a time (A) beside the per-channel table lookups of the
// texel-by-texel combine (B), interleaved; `ratio` is A's time over B's.
void BM_ModulateVsTable(benchmark::State& state) {
    using namespace Platform::Gpu::Raster;
    const uint32_t diffuse = 0xB0C0E0FFu;
    uint32_t table[4 * 256];
    for (uint32_t k = 0; k < 4; ++k) {
        for (uint32_t x = 0; x < 256; ++x) {
            table[k * 256 + x] = div255(x * ((diffuse >> (8 * k)) & 0xFFu)) << (8 * k);
        }
    }
    uint32_t multipliers = 0;
    if (!tableModulates(table, multipliers)) {
        state.SkipWithError("the table does not modulate");
        return;
    }
    std::vector<uint32_t> texels(800 * 600), out(800);
    for (uint32_t i = 0; i < texels.size(); ++i) {
        texels[i] = i * 0x9E3779B9u;
    }
    double simd = 0, lookups = 0;
    for (auto _ : state) {
        double start = threadSeconds();
        for (uint32_t row = 0; row < 600; ++row) {
            modulateTexels(texels.data() + row * 800, 0, multipliers, 800, true, out.data());
            benchmark::ClobberMemory();
        }
        const double a = threadSeconds() - start;
        state.SetIterationTime(a);
        simd += a;
        start = threadSeconds();
        for (uint32_t row = 0; row < 600; ++row) {
            const uint32_t* in = texels.data() + row * 800;
            for (uint32_t i = 0; i < 800; ++i) {
                const uint32_t t = in[i];
                out[i] = table[t & 0xFFu] | table[256 + ((t >> 8) & 0xFFu)] | table[512 + ((t >> 16) & 0xFFu)] |
                         table[768 + (t >> 24)];
            }
            benchmark::ClobberMemory();
        }
        lookups += threadSeconds() - start;
    }
    state.counters["table_ms"] = benchmark::Counter(lookups * 1e3 / double(state.iterations()));
    state.counters["ratio"] = benchmark::Counter(lookups > 0 ? simd / lookups : 0);
}
BENCHMARK(BM_ModulateVsTable)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
