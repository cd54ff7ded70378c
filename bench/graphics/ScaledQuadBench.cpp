// Scaled, axis-aligned textured rectangles on the rasterizer at 800 x 600: a window frame's
// stretched centre cell, a movie picture enlarged to the screen (both bilinear) and a point
// sampled enlargement, each drawn as one quad (the rectangle path) beside the same two triangles
// drawn one by one (the edge-walking path the quad took before), interleaved A, B, A, B in the
// thread's CPU time. The time column is the quad's; `ratio` the quad's time over the triangles'.
// Run pinned to one core, e.g.
//   taskset -c 3 bench_graphics --benchmark_filter=ScaledQuad --benchmark_repetitions=9
#include <benchmark/benchmark.h>

#include <ctime>

#include "platform/gpu/PixelImage.h"
#include "platform/gpu/Rasterizer.h"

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
