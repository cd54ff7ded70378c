/*
 * Checks the software rasterizer's arithmetic and its fast paths against exact expectations and
 * against its own general per-pixel path. The small tests draw pre-transformed quads through the
 * device fixture and read pixels back: byte rounding of div255, texel-to-pixel mapping, top-left
 * coverage, blend and alpha-test rounding, wrapping, culling, scissor and viewport, and target
 * alpha. The larger tests draw the same sequence twice, first with setDirectPathEnabled(true) and
 * then with it false, and require identical pixels. They also read directSpanCount (or
 * directSpans) to show the fast path actually ran. SpanWriterTest bypasses the device and drives a
 * Rasterizer directly with a PipelineState on a PixelImage, once per span writer, and skips
 * writers the processor cannot run.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <gtest/gtest.h>

#include "platform/gpu/Rasterizer.h"
#include "tests/platform/gpu/GpuTestSupport.h"

namespace Platform::Gpu::Test {
namespace {

// Every product of two bytes lies in 0..255*255 = 65025, so the loop covers all of them. lround
// rounds halves away from zero, but x/255 can never be exactly k+0.5: that would need 2x =
// 255(2k+1), which is odd, while 2x is even. So the reference is unambiguous. For example, x 127
// gives 0.498, so 0, and x 128 gives 0.502, so 1.
TEST(Div255Test, RoundsEveryProductOfTwoBytesToNearest) {
    for (uint32_t x = 0; x <= 255u * 255u; ++x) {
        ASSERT_EQ(uint32_t(std::lround(x / 255.0)), div255(x)) << x;
    }
}

using RasterTest = DeviceFixture;

// Gives each texel its own opaque colour from its index so a texel drawn at the wrong place shows
// up. Index 0 is 0xFF102030 and index 1 is 0x102030 + 0x030507 = 0xFF132537.
std::vector<uint32_t> numberedTexels(uint32_t w, uint32_t h) {
    std::vector<uint32_t> t(size_t(w) * h);
    for (uint32_t i = 0; i < t.size(); ++i) {
        // The OR forces the alpha byte to 0xFF whatever the sum carries into it, so blending and
        // alpha testing leave these texels unchanged.
        t[i] = 0xFF000000u | (i * 0x030507u + 0x102030u);
    }
    return t;
}

// With pixel centres at whole coordinates, pixel x's centre lies x - 9.5 pixels into the quad. u
// spans 6 texels over 6 pixels, so that centre maps to texel coordinate x - 9.5, which is the
// centre of texel x - 10. All bilinear weight then falls on one texel, and linear filtering must
// reproduce the texels exactly.
TEST_F(RasterTest, HalfPixelShiftedQuadReproducesTexelsOneToOneWithLinearFiltering) {
    device->clear(0, nullptr, kClearTarget, 0xFF000000u, 1, 0);
    const auto texels = numberedTexels(8, 4);
    GpuTexture* t = makeTexture(8, 4, texels);
    spriteStates(true);
    device->setTexture(0, t);
    // Destination (10, 5)-(16, 9) from source (0, 0)-(6, 4): vertices at x 9.5 .. 15.5.
    ASSERT_EQ(kOk, quad(9.5f, 4.5f, 15.5f, 8.5f, 0, 0, 6.0f / 8, 1));
    // The checked area reaches two pixels past each side of the quad, so any spill outside 10..15
    // × 5..8 fails as well as any wrong texel.
    for (uint32_t y = 3; y < 11; ++y) {
        for (uint32_t x = 8; x < 18; ++x) {
            const bool inside = x >= 10 && x < 16 && y >= 5 && y < 9;
            // Texel rows are 8 wide, so pixel (x, y) inside must show texel (y - 5) * 8 + (x -
            // 10).
            const uint32_t expected = inside ? texels[(y - 5) * 8 + (x - 10)] : 0xFF000000u;
            EXPECT_EQ(expected, pixel(x, y)) << x << "," << y;
        }
    }
    // Textures made by makeTexture are released by each test that makes them.
    t->release();
}

TEST_F(RasterTest, TopLeftRuleCoversEveryPixelOfSharedEdgesExactlyOnce) {
    // Additive blending of 0x10 blue: a pixel covered twice shows 0x20.
    spriteStates(true, kBlendSrcAlpha, kBlendOne);
    // Each case is a 6×4 quad; its right and lower neighbours are drawn to share its right and
    // bottom edges.
    struct Case {
        const char* name;
        float l, t, r, b;
        // For "shifted", 3.5..9.5 holds centres 4..9 and 2.5..6.5 holds rows 3..6. For "centres on
        // edges", 3.0..9.0 holds 3..8: the centre on the left edge counts and the one on the right
        // edge does not. Both give 6 × 4.
        uint32_t covered;  // pixels of the left quad alone
    } cases[] = {
        {"shifted", 3.5f, 2.5f, 9.5f, 6.5f, 6 * 4},
        {"centres on edges", 3.0f, 2.0f, 9.0f, 6.0f, 6 * 4},
    };
    for (const Case& c : cases) {
        device->clear(0, nullptr, kClearTarget, 0xFF000000u, 1, 0);
        fillQuad(c.l, c.t, c.r, c.b, 0xFF000010u);
        uint32_t count = 0;
        for (uint32_t p : targetPixels()) {
            // Before the neighbours are drawn, a blue byte of exactly 0x10 marks a pixel of the
            // left quad alone, so this counts its coverage.
            count += (p & 0xFF) == 0x10;
        }
        EXPECT_EQ(c.covered, count) << c.name;
        // The right neighbour shares the vertical edge at c.r, and the lower one shares the bottom
        // edge c.b along the width of both quads. A centre on a shared edge may belong to only one
        // of them.
        fillQuad(c.r, c.t, c.r + 5, c.b, 0xFF000010u);      // right neighbour
        fillQuad(c.l, c.b, c.r + 5, c.b + 3, 0xFF000010u);  // neighbour below
        for (uint32_t p : targetPixels()) {
            ASSERT_NE(0x20u, p & 0xFF) << c.name;
        }
    }
    // A rotated square as four triangles around its centre: no pixel twice, no gap inside.
    device->clear(0, nullptr, kClearTarget, 0xFF000000u, 1, 0);
    // Fan of a centre and five rim points on a radius of 10. The angles step by π/2 from 0.5
    // radians, so the square's edges are slanted. The fifth point returns to the first angle and
    // closes the square with four triangles that share the centre vertex.
    ColorVertex fan[6];
    const float cx = 16.0f, cy = 16.0f;
    fan[0] = {cx, cy, 0, 1, 0xFF000010u};
    for (int i = 0; i < 5; ++i) {
        // Adding 0.5 radians keeps every edge off the pixel axes, so the shared spokes cross pixel
        // centres at fractional positions.
        const double a = 0.5 + i * M_PI / 2;
        fan[i + 1] = {float(cx + 10 * std::cos(a)), float(cy + 10 * std::sin(a)), 0, 1, 0xFF000010u};
    }
    device->setFvf(kFvfXyzRhw | kFvfDiffuse);
    ASSERT_EQ(kOk, device->drawPrimitiveUp(kPrimitiveTriangleFan, 4, fan, sizeof(ColorVertex)));
    for (uint32_t y = 0; y < 32; ++y) {
        for (uint32_t x = 0; x < 32; ++x) {
            const int dx = int(x) - 16, dy = int(y) - 16;
            // The square's half-side is 10/√2 ≈ 7.07, so a radius of 7 stays inside it and every
            // centre within that circle must be covered.
            const bool insideCircle = dx * dx + dy * dy <= 49;  // the square's inscribed circle
            const uint32_t blue = pixel(x, y) & 0xFF;
            // Inside the circle, blue must be exactly 0x10: covered once, with no gap and no
            // double. Outside it, blue may be 0 or 0x10 but never 0x20.
            ASSERT_TRUE(insideCircle ? blue == 0x10 : blue != 0x20) << x << "," << y;
        }
    }
}

// One row of the alpha test and blend table: whether blending is on with its source and
// destination factors, the stage-0 colour operation, the vertex diffuse, the single texel of the
// texture, and the pixel expected at (2, 2).
struct BlendCase {
    const char* name;
    bool blend;
    uint32_t src, dst;
    uint32_t diffuseOp;
    uint32_t diffuse;
    uint32_t texel;
    uint32_t expected;
};

// Traced for "alpha over": the texel modulated by white is unchanged, with alpha 128. Red is
// (255·128 + 0x20·127) / 255 = 143.9, so 0x90; green is (64·128 + 64·127) / 255 = 96.1, so 0x60;
// blue is (0 + 96·127) / 255 = 47.8, so 0x30. "Diffuse add" saturates each channel, since 0xF0 +
// 0x10 = 0x100 is clamped to 0xFF. The alpha byte reads 0xFF on this target.
TEST_F(RasterTest, AlphaTestAndBlendModesFollowTheDocumentedRounding) {
    const uint32_t background = 0xFF204060u;
    const BlendCase cases[] = {
        {"opaque copy", false, kBlendOne, kBlendZero, kOpModulate, 0xFFFFFFFFu, 0x80FF8000u, 0xFFFF8000u},
        {"alpha over", true, kBlendSrcAlpha, kBlendInvSrcAlpha, kOpModulate, 0xFFFFFFFFu, 0x80FF8000u, 0xFF906030u},
        {"additive", true, kBlendSrcAlpha, kBlendOne, kOpModulate, 0xFFFFFFFFu, 0x80FF8000u, 0xFFA08060u},
        {"diffuse modulate", false, kBlendOne, kBlendZero, kOpModulate, 0x80808080u, 0xFFFF8040u, 0xFF804020u},
        {"diffuse add", false, kBlendOne, kBlendZero, kOpAdd, 0xFFF0F0F0u, 0xFF102030u, 0xFFFFFFFFu},
        {"alpha 7 discarded", false, kBlendOne, kBlendZero, kOpModulate, 0xFFFFFFFFu, 0x07FFFFFFu, background},
        {"alpha 8 kept", false, kBlendOne, kBlendZero, kOpModulate, 0xFFFFFFFFu, 0x08FFFFFFu, 0xFFFFFFFFu},
        {"diffuse alpha fades below 8", true, kBlendSrcAlpha, kBlendInvSrcAlpha, kOpModulate, 0x07FFFFFFu, 0xFFFFFFFFu,
         background},
    };
    // The last case requires the alpha test to see the modulated alpha of 7. Blended instead, red
    // would be (255·7 + 32·248) / 255 = 38, not the background's 0x20.
    for (const BlendCase& c : cases) {
        device->clear(0, nullptr, kClearTarget, background, 1, 0);
        // A fresh 1×1 texture per case means every pixel samples this one texel.
        GpuTexture* t = makeTexture(1, 1, {c.texel});
        spriteStates(c.blend, c.src, c.dst);
        device->setTextureStageState(0, StageState::ColorOp, c.diffuseOp);
        device->setTexture(0, t);
        // 1.5..3.5 covers pixels 2 and 3. u and v run 0..2 and wrap over the single texel, so
        // point and bilinear filtering both return it.
        ASSERT_EQ(kOk, quad(1.5f, 1.5f, 3.5f, 3.5f, 0, 0, 2, 2, c.diffuse));
        EXPECT_EQ(c.expected, pixel(2, 2)) << c.name;
        // The texture is unbound before release so that the stage does not keep the released
        // texture.
        device->setTexture(0, nullptr);
        t->release();
    }
}

// Column i % 256 carries alpha i % 256, so the four rows test every alpha byte against both
// destination factors.
TEST_F(RasterTest, BlendedSpansMatchTheChannelFormulaForEveryAlpha) {
    createDevice(256, 4);
    std::vector<uint32_t> texels(256 * 4);
    for (uint32_t i = 0; i < texels.size(); ++i) {
        const uint32_t a = i % 256, c = (i * 97 + 13) % 256;
        // Red is c, green is 255 - c and blue is c·7 mod 256, so the three channels take different
        // values for each texel.
        texels[i] = a << 24 | c << 16 | (255 - c) << 8 | (c * 7 % 256);
    }
    GpuTexture* t = makeTexture(256, 4, texels);
    const uint32_t background = 0xFF30A0F0u;
    // InvSrcAlpha gives the usual "over" blend; One gives additive, which can exceed 255.
    for (uint32_t dest : {uint32_t(kBlendInvSrcAlpha), uint32_t(kBlendOne)}) {
        device->clear(0, nullptr, kClearTarget, background, 1, 0);
        spriteStates(true, kBlendSrcAlpha, dest);
        // The alpha test is turned off so texels with alpha below 8 are blended by the formula
        // rather than left out.
        device->setRenderState(RenderState::AlphaTestEnable, 0);
        device->setTexture(0, t);
        // -0.5..255.5 over 256 texels is 1:1: pixel x's centre maps to texel coordinate x + 0.5,
        // the centre of texel x, and the same holds for the four rows.
        quad(-0.5f, -0.5f, 255.5f, 3.5f, 0, 0, 1, 1);
        for (uint32_t i = 0; i < texels.size(); ++i) {
            const uint32_t s = texels[i], a = s >> 24;
            uint32_t expected = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const uint32_t sc = (s >> shift) & 0xFF, dc = (background >> shift) & 0xFF;
                // src·a + dst·(255 - a), or dst·255 for additive. The result is rounded to nearest
                // on division by 255 and clamped. For example, additive with sc 255, a 255 and dc
                // 0xF0 gives 495, clamped to 255.
                const uint32_t x = sc * a + dc * (dest == kBlendOne ? 255 : 255 - a);
                expected |= std::min<uint32_t>(255, uint32_t(std::lround(x / 255.0))) << shift;
            }
            ASSERT_EQ(expected, pixel(i % 256, i / 256)) << "texel " << i << " blend " << dest;
        }
    }
    t->release();
}

// No texture is set at stage 0 here, and the expectations require sampling to read as opaque
// white.
TEST_F(RasterTest, MissingTextureReadsOpaqueWhite) {
    spriteStates(false);
    device->clear(0, nullptr, kClearTarget, 0xFF000000u, 1, 0);
    // Corners 0..4 cover centres 0..3 by the top-left rule, so (1, 1) is inside.
    fillQuad(0, 0, 4, 4, 0xFF102030u);
    EXPECT_EQ(0xFF102030u, pixel(1, 1));  // MODULATE with white keeps the diffuse colour
    device->setTextureStageState(0, StageState::ColorOp, kOpAdd);
    fillQuad(0, 0, 4, 4, 0xFF102030u);
    // 0x10 + 0xFF saturates each colour channel to 0xFF.
    EXPECT_EQ(0xFFFFFFFFu, pixel(1, 1));  // ADD with white saturates
}

// The texture is one black texel followed by one red.
TEST_F(RasterTest, SamplingWrapsAtTheTextureEdges) {
    const uint32_t black = 0xFF000000u, red = 0xFFFF0000u;
    GpuTexture* t = makeTexture(2, 1, {black, red});
    spriteStates(false);
    device->setTexture(0, t);
    device->clear(0, nullptr, kClearTarget, 0xFF0000FFu, 1, 0);
    // Point sampling of u 0..2 over four pixels repeats the texture.
    device->setSamplerState(0, SamplerState::MagFilter, kFilterPoint);
    device->setSamplerState(0, SamplerState::MinFilter, kFilterPoint);
    // u 0..2 over four pixels puts pixel x at texel coordinate x + 0.5, so point sampling reads
    // texels 0, 1, 0 and 1, the last two through wrapping.
    quad(-0.5f, -0.5f, 3.5f, 0.5f, 0, 0, 2, 1);
    EXPECT_EQ((std::vector<uint32_t>{black, red, black, red}),
              (std::vector<uint32_t>{pixel(0, 0), pixel(1, 0), pixel(2, 0), pixel(3, 0)}));
    // Bilinear magnification by two: the outer pixels blend with the wrapped neighbour.
    device->setSamplerState(0, SamplerState::MagFilter, kFilterLinear);
    device->setSamplerState(0, SamplerState::MinFilter, kFilterLinear);
    // Here u 0..1 over four pixels puts pixel x at texel coordinate (x + 0.5) / 2, which is 0.25,
    // 0.75, 1.25 and 1.75. Less half a texel, that is -0.25, 0.25, 0.75 and 1.25. Pixel 0 then
    // mixes a quarter of red (texel -1, wrapped to texel 1) with three quarters of black.
    quad(-0.5f, 0.5f, 3.5f, 1.5f, 0, 0, 1, 1);
    // 0.25 × 255 = 63.75 rounds to 64 and 0.75 × 255 = 191.25 rounds to 191. The two middle pixels
    // take the same weights from the unwrapped pair.
    const uint32_t expectedRed[] = {64, 64, 191, 191};
    for (uint32_t x = 0; x < 4; ++x) {
        EXPECT_EQ(0xFF000000u | expectedRed[x] << 16, pixel(x, 1)) << x;
    }
    t->release();
}

// The table requires the unmirrored quad to survive counter-clockwise culling and be removed by
// clockwise culling, so its screen winding counts as clockwise. Swapping its left and right
// corners reverses the winding.
TEST_F(RasterTest, CullModeAppliesToPreTransformedQuads) {
    struct Case {
        uint32_t cull;
        bool mirrored;
        bool drawn;
    } cases[] = {
        {kCullCounterClockwise, false, true},
        {kCullCounterClockwise, true, false},
        {kCullClockwise, false, false},
        {kCullClockwise, true, true},
        {kCullNone, false, true},
        {kCullNone, true, true},
    };
    for (const Case& c : cases) {
        device->clear(0, nullptr, kClearTarget, 0xFF000000u, 1, 0);
        device->setRenderState(RenderState::CullMode, c.cull);
        if (c.mirrored) {
            fillQuad(6, 0, 0, 6, 0xFFFFFFFFu);
        } else {
            fillQuad(0, 0, 6, 6, 0xFFFFFFFFu);
        }
        EXPECT_EQ(c.drawn ? 0xFFFFFFFFu : 0xFF000000u, pixel(3, 3)) << c.cull << " " << c.mirrored;
    }
}

TEST_F(RasterTest, ScissorAndViewportClipDrawingAndClear) {
    device->clear(0, nullptr, kClearTarget, 0xFF000000u, 1, 0);
    // IntRect is left, top, right and bottom with exclusive right and bottom edges, so pixels 4..7
    // pass and 8 does not.
    const IntRect scissor{4, 4, 8, 8};
    device->setScissorRect(&scissor);
    device->setRenderState(RenderState::ScissorTestEnable, 1);
    // The fill covers the whole 32×32 target, but only the scissor's 4×4 pixels may change.
    fillQuad(0, 0, 32, 32, 0xFFFFFFFFu);
    EXPECT_EQ(0xFFFFFFFFu, pixel(4, 4));
    EXPECT_EQ(0xFFFFFFFFu, pixel(7, 7));
    EXPECT_EQ(0xFF000000u, pixel(8, 7));
    EXPECT_EQ(0xFF000000u, pixel(3, 4));
    device->setRenderState(RenderState::ScissorTestEnable, 0);
    // Viewport x 2, y 2, width 3, height 3 covers pixels 2..4.
    const Viewport vp{2, 2, 3, 3, 0, 1};
    ASSERT_EQ(kOk, device->setViewport(&vp));
    // A clear with no rectangles is bounded by the viewport, so pixel (5, 5) keeps the white of
    // the scissored fill.
    device->clear(0, nullptr, kClearTarget, 0xFF00FF00u, 1, 0);
    EXPECT_EQ(0xFF00FF00u, pixel(2, 2));
    EXPECT_EQ(0xFF00FF00u, pixel(4, 4));
    EXPECT_EQ(0xFFFFFFFFu, pixel(5, 5));
}

TEST_F(RasterTest, TargetsWithoutAlphaStayOpaqueAndTargetsWithAlphaKeepIt) {
    spriteStates(false);
    // The fill's diffuse alpha is 0x80; the back buffer must store it as 0xFF.
    fillQuad(0, 0, 4, 4, 0x80FFFFFFu);
    EXPECT_EQ(0xFFFFFFFFu, pixel(1, 1));
    GpuTexture* rt = nullptr;
    // An A8R8G8B8 render target, which must keep the drawn alpha byte.
    ASSERT_EQ(kOk, device->createTexture(4, 4, 1, kUsageRenderTarget, kFormatA8R8G8B8, kPoolDefault, &rt));
    GpuSurface* level = nullptr;
    // Level 0 of the texture is bound as render target 0, so pixel() reads from it.
    rt->getSurfaceLevel(0, &level);
    ASSERT_EQ(kOk, device->setRenderTarget(0, level));
    fillQuad(0, 0, 4, 4, 0x80FFFFFFu);
    EXPECT_EQ(0x80FFFFFFu, pixel(1, 1));
    GpuSurface* back = nullptr;
    // The back buffer is bound again before the surfaces are released, so the fixture's later
    // reads use it.
    device->getBackBuffer(0, 0, &back);
    device->setRenderTarget(0, back);
    back->release();
    level->release();
    rt->release();
}

// Draws a set of textured quads that exercise both span paths.
void drawScene(DeviceFixture& f, GpuTexture* t) {
    // Starts from a clear so both of the caller's runs draw over the same pixels.
    f.device->clear(0, nullptr, kClearTarget, 0xFF304050u, 1, 0);
    f.spriteStates(true);
    f.device->setTexture(0, t);
    // With the caller's 16×8 texture, a 16×8-pixel quad with uv 0..1 maps one texel to one pixel.
    f.quad(2.5f, 3.5f, 18.5f, 11.5f, 0, 0, 1, 1);                                          // 1:1
    // u 0.25..1.25 and v 0.25..1.25 still span 16 × 8 texels over 16 × 8 pixels, so it is 1:1 but
    // wraps at both edges. The vertex colour has alpha 0x80.
    f.quad(7.5f, 1.5f, 23.5f, 9.5f, 4.0f / 16, 2.0f / 8, 20.0f / 16, 1.25f, 0x80FFC0FFu);  // 1:1, wraps, tinted
    // 31 × 18 pixels for 16 × 8 texels makes this quad scaled.
    f.quad(0.5f, 12.5f, 31.5f, 30.5f, 0, 0, 1, 1);                                         // scaled
    f.quad(20.25f, 20.25f, 30.25f, 28.25f, 0, 0, 10.0f / 16, 1);                           // 1:1 off the texel grid
    // The last quad is point sampled and additively blended, so the second filter and blend mode
    // take their own path.
    f.device->setSamplerState(0, SamplerState::MagFilter, kFilterPoint);
    f.device->setSamplerState(0, SamplerState::MinFilter, kFilterPoint);
    f.device->setRenderState(RenderState::SrcBlend, kBlendSrcAlpha);
    f.device->setRenderState(RenderState::DestBlend, kBlendOne);
    f.quad(1.25f, 1.25f, 17.25f, 9.25f, 0, 0, 1, 1);  // point, off-grid
}

TEST_F(RasterTest, DirectTexelSpansGiveTheSamePixelsAsTheGeneralPath) {
    std::vector<uint32_t> texels(16 * 8);
    for (uint32_t i = 0; i < texels.size(); ++i) {
        // Alphas step by 37 modulo 256, so texels fall both below and above any alpha-test
        // reference and blend with many weights.
        texels[i] = ((i * 37u) % 256u) << 24 | (i * 0x0A1B2Cu & 0xFFFFFFu);
    }
    GpuTexture* t = makeTexture(16, 8, texels);
    drawScene(*this, t);
    const auto fast = targetPixels();
    // The first run must use the direct path at least once, or the comparison would prove nothing.
    EXPECT_GT(device->directSpanCount(), 0u);
    device->setDirectPathEnabled(false);
    const uint64_t before = device->directSpanCount();
    drawScene(*this, t);
    // With the direct path off, the counter must not move, so the second image comes from the
    // general path alone.
    EXPECT_EQ(before, device->directSpanCount());
    EXPECT_EQ(fast, targetPixels());
    t->release();
}

// Every fast path (direct texel rows, joined quad rows, whole 1:1 rectangles, the stage table, the
// wide span writer and its transparent/opaque shortcuts) against the general per-pixel path, over
// a table of draws on a patterned target: both must leave exactly the same pixels.
TEST_F(RasterTest, FastPathsGiveTheSamePixelsAsTheGeneralPath) {
    // Replaces the fixture's device with a 96×64 one, which room for the shapes below requires.
    createDevice(96, 64);
    std::vector<uint32_t> texels(16 * 16);
    for (uint32_t i = 0; i < texels.size(); ++i) {
        // The first 128 texels (the top eight rows) come in blocks of 8 that share an alpha:
        // wholly transparent, wholly opaque, 7 and 8 on either side of a reference of 8, and 128.
        // The rest mix alphas.
        const uint32_t alphas[] = {0, 255, 255, 0, 7, 8, 128, 255, 0, 0, 0, 0, 255, 255, 255, 255};
        const uint32_t alpha = i < 128 ? alphas[(i / 8) % 16] : (i * 37u) % 256u;  // blocks and a mix
        texels[i] = alpha << 24 | (i * 0x0A1B2Cu & 0xFFFFFFu);
    }
    GpuTexture* withAlpha = makeTexture(16, 16, texels);
    // The same texels in X8R8G8B8 format, where the top byte is not an alpha.
    GpuTexture* opaque = makeTexture(16, 16, texels, kFormatX8R8G8B8);
    GpuTexture* rtTexture = nullptr;
    // A target with alpha, so each case also runs where the alpha byte is written and read.
    ASSERT_EQ(kOk, device->createTexture(96, 64, 1, kUsageRenderTarget, kFormatA8R8G8B8, kPoolDefault, &rtTexture));
    GpuSurface* alphaTarget = nullptr;
    rtTexture->getSurfaceLevel(0, &alphaTarget);
    GpuSurface* back = nullptr;
    device->getBackBuffer(0, 0, &back);

    struct Blend {
        bool on;
        uint32_t src, dst;
    };
    // No blending, "over", additive, and inverse source alpha over source alpha.
    const Blend blends[] = {{false, kBlendOne, kBlendZero},
                            {true, kBlendSrcAlpha, kBlendInvSrcAlpha},
                            {true, kBlendSrcAlpha, kBlendOne},
                            {true, kBlendInvSrcAlpha, kBlendSrcAlpha}};
    struct Test {
        bool on;
        uint32_t func, ref;
    };
    // No test, alpha ≥ 8, alpha ≥ 0 (enabled yet always passing), and alpha < 128.
    const Test tests[] = {
        {false, kCmpAlways, 0}, {true, kCmpGreaterEqual, 8}, {true, kCmpGreaterEqual, 0}, {true, kCmpLess, 128}};
    enum class Primitives { Fan, List, Strip };
    enum class Clip { None, Scissor, Viewport };
    struct Geometry {
        const char* name;
        float l, t, r, b, u0, v0, u1, v1;
        Primitives primitives;
        float shearU = 0;         // added to u along the height (u then changes from row to row)
        bool transposed = false;  // u along the height and v along the width (v changes along a row)
        int firstCorner = 0;      // the fan's first vertex (0 top-left, clockwise from there)
        bool counterClockwise = false;
        Clip clip = Clip::None;
        float slant = 0;  // pixels the bottom corners move right, their u by as many texels (1:1 stays 1:1)
    };
    // The texture is 16 texels wide, so 1/32 of u is half a texel and 1/64 is a quarter.
    constexpr float kHalfTexel = 1.0f / 32, kQuarterTexel = 1.0f / 64;  // of the 16-texel texture
    // For "1:1 on the texel grid", 64 pixels across for u 0..4 is 4 × 16 texels, and 32 down for v
    // 0..2 is 2 × 16, so it is 1:1.
    const Geometry shapes[] = {
        {"1:1 on the texel grid", 2.5f, 3.5f, 66.5f, 35.5f, 0, 0, 4, 2, Primitives::Fan},
        {"1:1 wrapping", 10.5f, 20.5f, 90.5f, 60.5f, 0.25f, 0.75f, 5.25f, 3.25f, Primitives::Fan},
        {"1:1 quarter pixel off", 1.25f, 2.75f, 41.25f, 26.75f, 0, 0, 2.5f, 1.5f, Primitives::Fan},
        {"1:1 as a list", 30.5f, 5.5f, 94.5f, 53.5f, 0, 0, 4, 3, Primitives::List},
        {"scaled", 0.5f, 0.5f, 95.5f, 63.5f, 0, 0, 1, 1, Primitives::Fan},
        {"clipped", -20.5f, -10.5f, 120.5f, 90.5f, 0, 0, 8.875f, 6.3125f, Primitives::Fan},
        // Scaled quads as the movie draws them (a strip over the whole target) and others.
        {"enlarged over the target as a strip", 0, 0, 96, 64, 0, 0, 1, 1, Primitives::Strip},
        {"enlarged, fractional offsets", 3.3f, 2.7f, 88.1f, 61.9f, 0.03f, 0.11f, 0.97f, 0.89f, Primitives::Fan},
        {"reduced a little", 4.25f, 5.5f, 20.75f, 17.5f, 0.1f, 0.2f, 1.6f, 1.45f, Primitives::Fan},
        {"reduced a lot", 1.5f, 40.5f, 9.5f, 47.5f, 0, 0, 3, 2, Primitives::Fan},
        {"wrapping at both edges", 0.5f, 40.5f, 60.5f, 63.5f, 0.8f, 0.9f, 3.3f, 1.7f, Primitives::Strip},
        {"negative texture coordinates", 50.5f, 10.5f, 90.5f, 30.5f, -2.3f, -1.1f, -0.2f, 0.4f, Primitives::Fan},
        {"mirrored", 10.75f, 30.25f, 70.25f, 50.75f, 1.0f, 0.9f, 0.1f, 0.2f, Primitives::Fan},
        {"enlarged as a list", 20.6f, 3.4f, 77.4f, 44.6f, 0.2f, 0.3f, 0.7f, 0.6f, Primitives::List},
        {"sheared along u", 5.5f, 6.5f, 70.5f, 58.5f, 0.1f, 0.2f, 1.3f, 1.1f, Primitives::Fan, 0.7f},
        {"transposed", 30.5f, 8.5f, 90.5f, 50.5f, 0.1f, 0.2f, 1.3f, 1.1f, Primitives::Fan, 0, true},
        // Scaled rectangles as window frames and pictures draw them: stretched one way only, much
        // enlarged and cut by the clip, a single texel row stretched down, reduced and clipped.
        {"stretched across, 1:1 down", 4.5f, 6.5f, 90.5f, 22.5f, 0, 0, 2, 1, Primitives::Fan},
        {"stretched down, 1:1 across", 40.5f, 0.5f, 56.5f, 63.5f, 0.5f, 0.25f, 1.5f, 1.5f, Primitives::Strip},
        {"enlarged eight times, scissored", -3.5f, 2.5f, 124.5f, 66.5f, 0.25f, 0.5f, 1.25f, 1.0f, Primitives::Fan, 0,
         false, 0, false, Clip::Scissor},
        {"one texel row stretched down", 10.5f, 5.5f, 60.5f, 55.5f, 0.1f, 0.5f, 1.1f, 0.5f, Primitives::Fan},
        {"reduced, through a viewport", -6.25f, 3.75f, 40.75f, 30.25f, 0.3f, 0.1f, 5.7f, 3.9f, Primitives::Fan, 0,
         false, 2, true, Clip::Viewport},
        // Axis-aligned 1:1 rectangles: texel centres on pixel centres or not, edges on pixel
        // centres or between them, any corner first, either winding, clipped every way.
        {"1:1 with edges on pixel centres", 2, 3, 66, 35, kHalfTexel, kHalfTexel, 4 + kHalfTexel, 2 + kHalfTexel,
         Primitives::Fan},
        {"1:1 with edges on pixel centres, between texels", 7, 9, 73, 41, 0, 0, 4.125f, 2, Primitives::Fan},
        {"1:1 quarter pixel off, on texel centres", 1.25f, 2.75f, 41.25f, 26.75f, -kQuarterTexel, kQuarterTexel,
         2.5f - kQuarterTexel, 1.5f + kQuarterTexel, Primitives::Fan},
        {"1:1 from the bottom-right corner", 12.5f, 20.5f, 60.5f, 50.5f, 0, 0, 3, 1.875f, Primitives::Fan, 0, false, 2},
        {"1:1 counter-clockwise", 40.5f, 2.5f, 83.5f, 47.5f, 0.5f, 0, 3.1875f, 2.8125f, Primitives::Fan, 0, false, 1,
         true},
        {"1:1 scissored", 5.5f, 4.5f, 85.5f, 60.5f, 0.25f, 0.75f, 5.25f, 4.25f, Primitives::Fan, 0, false, 0, false,
         Clip::Scissor},
        {"1:1 through a viewport", 0.5f, 0.5f, 88.5f, 56.5f, 0.125f, 0, 5.625f, 3.5f, Primitives::Fan, 0, false, 0,
         false, Clip::Viewport},
        {"1:1 off the top-left corner", -20.5f, -10.5f, 43.5f, 21.5f, 0, 0, 4, 2, Primitives::Fan},
        {"1:1 off the bottom-right corner", 60.25f, 40.75f, 110.25f, 70.75f, 0, 0, 3.125f, 1.875f, Primitives::Fan},
        {"1:1 one column", 44.5f, 1.5f, 45.5f, 62.5f, 0.5f, 0, 0.5625f, 3.8125f, Primitives::Fan},
        {"1:1 one row, odd width", 3.5f, 61.5f, 40.5f, 62.5f, 0, 0.5f, 2.3125f, 0.5625f, Primitives::Fan},
        // 1:1 parallelograms: no rectangle, so the rows of the quad's two triangles meet at the
        // diagonal and are joined into one span where they map to the texels as one.
        {"1:1 slanted", 4.5f, 6.5f, 52.5f, 38.5f, 0, 0, 3, 2, Primitives::Fan, 0, false, 0, false, Clip::None, 24},
        {"1:1 slanted back, quarter pixel off", 30.25f, 9.75f, 70.25f, 49.75f, 0.5f, 0.25f, 3, 2.75f, Primitives::Fan,
         0, false, 0, false, Clip::None, -13},
    };
    // White leaves the texels as they are; the second colour tints them and halves their alpha.
    const uint32_t colors[] = {0xFFFFFFFFu, 0x80C0FF40u};
    const uint32_t filters[] = {kFilterLinear, kFilterPoint};

    // Builds the four corners, orders them by firstCorner and winding, then draws them as a fan,
    // strip or list.
    auto drawClipped = [&](const Geometry& g, uint32_t color) {
        // Corners top-left, top-right, bottom-right, bottom-left.
        const TexturedVertex corners[4] = {{g.l, g.t, 0, 1, color, g.u0, g.v0},
                                           {g.r, g.t, 0, 1, color, g.u1, g.v0},
                                           {g.r + g.slant, g.b, 0, 1, color, g.u1 + g.shearU + g.slant / 16, g.v1},
                                           {g.l + g.slant, g.b, 0, 1, color, g.u0 + g.shearU + g.slant / 16, g.v1}};
        TexturedVertex v[6];
        // Counter-clockwise order walks backwards from firstCorner: (4 - k) mod 4 gives 0 for k =
        // 0, then 3, 2, 1. With firstCorner 1 the order is top-right, top-left, bottom-left,
        // bottom-right.
        for (int k = 0; k < 4; ++k) {
            v[k] = corners[(g.firstCorner + (g.counterClockwise ? 4 - k : k)) % 4];
        }
        // Swapping the texture coordinates of the top-right and bottom-left corners makes u run
        // down the quad and v across it.
        if (g.transposed) {
            std::swap(v[1].u, v[3].u);  // top-right (u0, v1), bottom-left (u1, v0)
            std::swap(v[1].v, v[3].v);
        }
        device->setFvf(kFvfXyzRhw | kFvfDiffuse | kFvfTex1);
        switch (g.primitives) {
            case Primitives::Fan:
                // A fan of 0..3 draws (0, 1, 2) and (0, 2, 3).
                return device->drawPrimitiveUp(kPrimitiveTriangleFan, 2, v, sizeof(TexturedVertex));
            case Primitives::Strip: {  // top-right, bottom-right, top-left, bottom-left
                const TexturedVertex strip[4] = {v[1], v[2], v[0], v[3]};
                return device->drawPrimitiveUp(kPrimitiveTriangleStrip, 2, strip, sizeof(TexturedVertex));
            }
            case Primitives::List:
                break;
        }
        v[4] = v[3];  // (0, 1, 2) and (2, 3, 0) as a list: separate triangles, other vertex order
        // v[3] is overwritten only after it has been copied into v[4], so the list reads 0, 1, 2,
        // 2, 3, 0.
        v[3] = v[2];
        v[5] = v[0];
        return device->drawPrimitiveUp(kPrimitiveTriangleList, 2, v, sizeof(TexturedVertex));
    };
    // Applies the shape's clip, draws, then turns the scissor off and sets the whole viewport
    // again, so the next draw and the read-back are not clipped.
    auto draw = [&](const Geometry& g, uint32_t color) {
        const IntRect scissor{9, 7, 77, 51};
        // The partial viewport covers x 6..76 and y 5..51; the scissor covers 9..76 × 7..50.
        const Viewport part{6, 5, 71, 47, 0, 1}, whole{0, 0, 96, 64, 0, 1};
        device->setScissorRect(&scissor);
        device->setRenderState(RenderState::ScissorTestEnable, g.clip == Clip::Scissor ? 1 : 0);
        device->setViewport(g.clip == Clip::Viewport ? &part : &whole);
        const Result result = drawClipped(g, color);
        device->setRenderState(RenderState::ScissorTestEnable, 0);
        device->setViewport(&whole);
        return result;
    };
    // Writes a multiplicative hash straight into the bound target's image, with the index shifted
    // into it, so every pixel starts different and the top bytes vary.
    auto pattern = [&] {
        GpuSurface* rt = nullptr;
        device->getRenderTarget(0, &rt);
        auto& pixels = rt->image()->texels;
        for (uint32_t i = 0; i < pixels.size(); ++i) {
            pixels[i] = (i * 0x9E3779B9u) ^ (i << 7);
        }
        rt->release();
    };
    // Counts the state combinations compared; checked against the full product at the end.
    int compared = 0;
    for (GpuSurface* target : {back, alphaTarget}) {
        device->setRenderTarget(0, target);
        for (GpuTexture* texture : {withAlpha, opaque}) {
            for (const Blend& blend : blends) {
                for (const Test& test : tests) {
                    for (uint32_t filter : filters) {
                        for (uint32_t color : colors) {
                            std::vector<uint32_t> results[2];
                            // Run 0 has the direct path on and run 1 has it off, so results[0]
                            // holds the fast pixels and results[1] the general ones.
                            for (int general = 0; general < 2; ++general) {
                                device->setDirectPathEnabled(general == 0);
                                pattern();
                                // All states are set again at the start of each run, after the
                                // previous run's fade unbound the texture, so both runs begin from
                                // the same state.
                                spriteStates(blend.on, blend.src, blend.dst);
                                device->setRenderState(RenderState::AlphaTestEnable, test.on ? 1 : 0);
                                device->setRenderState(RenderState::AlphaFunc, test.func);
                                device->setRenderState(RenderState::AlphaRef, test.ref);
                                device->setSamplerState(0, SamplerState::MagFilter, filter);
                                device->setSamplerState(0, SamplerState::MinFilter, filter);
                                device->setTexture(0, texture);
                                // Each shape on a fresh pattern (whose X8 top bytes are not yet
                                // 0xFF), drawn again over it moved by whole pixels and by
                                // fractions (the same shape at another place), from other texels
                                // whole or a quarter texel away, then an untextured fade over the
                                // last.
                                results[general].clear();
                                for (const Geometry& g : shapes) {
                                    pattern();
                                    struct Move {
                                        float pixels, u, v;
                                    };
                                    // The vertical move is half the horizontal one (see below), so
                                    // a move of 5 shifts rows by 2.5 and -2.75 by -1.375. The
                                    // third move changes only the texels, by 3 and 5 sixteenths of
                                    // a texture side.
                                    for (const Move move : {Move{0, 0, 0}, Move{5, 0, 0}, Move{-2.75f, 0, 0},
                                                            Move{0, 3.0f / 16, 5.0f / 16}, Move{5, kQuarterTexel, 0}}) {
                                        Geometry moved = g;
                                        moved.l += move.pixels;
                                        moved.r += move.pixels;
                                        // The shape moves down by half as much as across, so
                                        // whole-pixel moves across still give fractional moves
                                        // down.
                                        moved.t += move.pixels * 0.5f;
                                        moved.b += move.pixels * 0.5f;
                                        moved.u0 += move.u;
                                        moved.u1 += move.u;
                                        moved.v0 += move.v;
                                        moved.v1 += move.v;
                                        ASSERT_EQ(kOk, draw(moved, color)) << g.name << " moved by " << move.pixels
                                                                           << ", " << move.u << ", " << move.v;
                                    }
                                    // One frame per shape, after all five of its draws, is
                                    // appended, so a mismatch covers every shape in order.
                                    const std::vector<uint32_t> drawn = targetPixels();
                                    results[general].insert(results[general].end(), drawn.begin(), drawn.end());
                                }
                                device->setTexture(0, nullptr);
                                // Masking the alpha with 0x60 gives 0x60 for white, but 0x80 &
                                // 0x60 = 0 for the tinted colour, so that fade is wholly
                                // transparent.
                                ASSERT_EQ(kOk, fillQuad(0, 0, 96, 64, color & 0x60FFFFFFu));
                                const std::vector<uint32_t> faded = targetPixels();
                                results[general].insert(results[general].end(), faded.begin(), faded.end());
                            }
                            // The fast and general runs must match over every shape frame and the
                            // fade.
                            ASSERT_EQ(results[0], results[1])
                                << "target " << (target == back ? "X8" : "A8") << ", texture "
                                << (texture == opaque ? "X8" : "A8") << ", blend " << blend.src << "/" << blend.dst
                                << (blend.on ? "" : " off") << ", test " << test.func << " " << test.ref
                                << (test.on ? "" : " off") << ", filter " << filter << ", colour " << std::hex << color;
                            ++compared;
                        }
                    }
                }
            }
        }
    }
    // From here on, only whether the fast paths run is checked, not the pixels.
    device->setDirectPathEnabled(true);
    const uint64_t before = device->directSpanCount();
    device->setRenderTarget(0, back);
    spriteStates(true);
    device->setTexture(0, withAlpha);
    // Drawn with the states spriteStates sets, the first shape must raise the direct-span counter.
    draw(shapes[0], 0xFFFFFFFFu);
    EXPECT_GT(device->directSpanCount(), before);  // the fast paths were in play
    for (const Geometry& g : shapes) {
        const uint64_t countBefore = device->directSpanCount();
        draw(g, 0x80C0FF40u);
        // Bilinear quads take a fast path unless v changes along a row.
        EXPECT_EQ(!g.transposed, device->directSpanCount() > countBefore) << g.name;
    }
    // Point sampled, every fan or strip quad whose u does not change down its columns nor v along
    // its rows takes a fast path: 1:1 the texel rows, scaled the rectangle's texel columns and rows
    // (a list's separate triangles only when 1:1).
    device->setSamplerState(0, SamplerState::MagFilter, kFilterPoint);
    device->setSamplerState(0, SamplerState::MinFilter, kFilterPoint);
    for (const Geometry& g : shapes) {
        const uint64_t countBefore = device->directSpanCount();
        draw(g, 0x80C0FF40u);
        // For example, "1:1 as a list" is 64 pixels for u 0..4 (64 texels) and 48 for v 0..3 (48),
        // so it is 1:1. "Enlarged as a list" is 56.8 pixels for 8 texels, so it is not.
        const bool oneToOne = g.r - g.l == (g.u1 - g.u0) * 16 && g.b - g.t == (g.v1 - g.v0) * 16;
        // The strip's two triangles make their planes from different corners, and for this one
        // they round apart: each is drawn on its own.
        const bool roundsApart = std::string(g.name) == "wrapping at both edges";
        // Point sampling needs u constant down each column and v constant along each row, so shear
        // and transposition both rule the fast path out.
        const bool fast =
            !g.transposed && g.shearU == 0 && !roundsApart && (g.primitives != Primitives::List || oneToOne);
        // The counter must rise exactly when the conditions above hold, whichever way they go.
        EXPECT_EQ(fast, device->directSpanCount() > countBefore) << g.name;
    }
    // 2 targets × 2 textures × 4 blends × 4 tests × 2 filters × 2 colours = 256 comparisons.
    EXPECT_EQ(2 * 2 * 4 * 4 * 2 * 2, compared);
    device->setTexture(0, nullptr);
    back->release();
    alphaTarget->release();
    rtTexture->release();
    opaque->release();
    withAlpha->release();
}

// A 1:1 rectangle drawn after one like it but for one thing (the texels it starts at, how many it
// spans, its colour, corner order, texture, filter, stage or culling) takes only what it shares
// with the last one's shading: each variation follows the plain rectangle and must leave the
// general path's pixels.
TEST_F(RasterTest, RectanglesUnlikeTheLastInOneThingGiveTheGeneralPathsPixels) {
    std::vector<uint32_t> texels(16 * 16);
    for (uint32_t i = 0; i < texels.size(); ++i) {
        texels[i] = ((i * 37u) % 256u) << 24 | (i * 0x0A1B2Cu & 0xFFFFFFu);
    }
    GpuTexture* texture = makeTexture(16, 16, texels);
    // A second texture of the same size and texels in X8R8G8B8, so only the texture object and
    // format differ.
    GpuTexture* other = makeTexture(16, 16, texels, kFormatX8R8G8B8);
    struct Variation {
        const char* name;
        // The plain rectangle's uv range 0..0.5 over 8 pixels is 8 of 16 texels, so it is 1:1.
        float u0 = 0, v0 = 0, u1 = 0.5f, v1 = 0.5f;
        uint32_t color = 0xFFFFFFFFu;
        bool fromSecondCorner = false;
        // Runs after the plain rectangle and before the variation, changing the one state under
        // test.
        std::function<void()> states = [] {};
    };
    // For example, "twice as many texels across" spans 16 texels over 8 pixels, a reduction by
    // two.
    const Variation variations[] = {
        {"the same"},
        {"other texels", 0.1875f, 0.375f, 0.6875f, 0.875f},
        {"texels wrapping", 0.875f, 0.75f, 1.375f, 1.25f},
        {"a quarter texel off", 0.015625f, 0, 0.515625f, 0.5f},
        {"other texels, twice as many across", 0.25f, 0.125f, 1.25f, 0.625f},
        {"twice as many texels across", 0, 0, 1.0f},
        {"twice as many texels down", 0, 0, 0.5f, 1.0f},
        {"another colour", 0, 0, 0.5f, 0.5f, 0x80C0FF40u},
        {"another first corner", 0, 0, 0.5f, 0.5f, 0xFFFFFFFFu, true},
        {"another texture of the same size", 0, 0, 0.5f, 0.5f, 0xFFFFFFFFu, false,
         [&] { device->setTexture(0, other); }},
        {"point filtering", 0, 0, 0.5f, 0.5f, 0xFFFFFFFFu, false,
         [&] {
             device->setSamplerState(0, SamplerState::MagFilter, kFilterPoint);
             device->setSamplerState(0, SamplerState::MinFilter, kFilterPoint);
         }},
        {"adding colour", 0, 0, 0.5f, 0.5f, 0xFFFFFFFFu, false,
         [&] { device->setTextureStageState(0, StageState::ColorOp, kOpAdd); }},
        {"the diffuse alpha", 0, 0, 0.5f, 0.5f, 0xFFFFFFFFu, false,
         [&] { device->setTextureStageState(0, StageState::AlphaArg1, kArgDiffuse); }},
        {"culled", 0, 0, 0.5f, 0.5f, 0xFFFFFFFFu, false,
         [&] { device->setRenderState(RenderState::CullMode, kCullClockwise); }},
        {"flat shading", 0, 0, 0.5f, 0.5f, 0xFFFFFFFFu, false,
         [&] { device->setRenderState(RenderState::ShadeMode, kShadeFlat); }},
    };
    auto drawAll = [&] {
        std::vector<uint32_t> pixels;
        for (const Variation& v : variations) {
            // Each variation starts on a cleared target. ColorOp, AlphaArg1, ShadeMode and the
            // texture are set back explicitly, undoing what earlier variations changed.
            device->clear(0, nullptr, kClearTarget, 0xFF304050u, 1, 0);
            spriteStates(true);
            device->setTextureStageState(0, StageState::ColorOp, kOpModulate);
            device->setTextureStageState(0, StageState::AlphaArg1, kArgTexture);
            device->setRenderState(RenderState::ShadeMode, kShadeGouraud);
            device->setTexture(0, texture);
            // The plain rectangle covers pixels 3..10 × 4..11, away from the variation at 13..20 ×
            // 15..22, so both stay visible.
            EXPECT_EQ(kOk, quad(2.5f, 3.5f, 10.5f, 11.5f, 0, 0, 0.5f, 0.5f));
            v.states();
            TexturedVertex corners[4] = {{12.5f, 14.5f, 0, 1, v.color, v.u0, v.v0},
                                         {20.5f, 14.5f, 0, 1, v.color, v.u1, v.v0},
                                         {20.5f, 22.5f, 0, 1, v.color, v.u1, v.v1},
                                         {12.5f, 22.5f, 0, 1, v.color, v.u0, v.v1}};
            // Rotating left starts the fan at the top-right corner; the winding is unchanged.
            if (v.fromSecondCorner) {
                std::rotate(corners, corners + 1, corners + 4);
            }
            device->setFvf(kFvfXyzRhw | kFvfDiffuse | kFvfTex1);
            EXPECT_EQ(kOk, device->drawPrimitiveUp(kPrimitiveTriangleFan, 2, corners, sizeof(TexturedVertex)))
                << v.name;
            const std::vector<uint32_t> drawn = targetPixels();
            pixels.insert(pixels.end(), drawn.begin(), drawn.end());
        }
        return pixels;
    };
    const std::vector<uint32_t> fast = drawAll();
    device->setDirectPathEnabled(false);
    const std::vector<uint32_t> general = drawAll();
    // Compared frame by frame on the 32×32 target, so a failure names the variation.
    for (size_t k = 0; k < std::size(variations); ++k) {
        const size_t frame = 32 * 32;
        EXPECT_TRUE(std::equal(fast.begin() + k * frame, fast.begin() + (k + 1) * frame, general.begin() + k * frame))
            << variations[k].name;
    }
    device->setTexture(0, nullptr);
    other->release();
    texture->release();
}

// Tinted sprites whose colours come round again, some soon and some after more colours than the
// stage choices kept for them: each is drawn with its own colour's stage, found kept or made again.
TEST_F(RasterTest, ColoursTakenInTurnGiveTheGeneralPathsPixels) {
    std::vector<uint32_t> texels(8 * 8);
    for (uint32_t i = 0; i < texels.size(); ++i) {
        // Alpha steps by 53 modulo 256 across the 64 texels.
        texels[i] = ((i * 53u) % 256u) << 24 | (i * 0x1F2E3Du & 0xFFFFFFu);
    }
    GpuTexture* texture = makeTexture(8, 8, texels);
    auto drawAll = [&] {
        device->clear(0, nullptr, kClearTarget, 0xFF304050u, 1, 0);
        spriteStates(true);
        device->setSamplerState(0, SamplerState::MagFilter, kFilterPoint);
        device->setSamplerState(0, SamplerState::MinFilter, kFilterPoint);
        device->setTexture(0, texture);
        // 24 colours, each drawn and then again four colours later (found kept) and once more
        // twenty colours later (made again); even colours add (a stage read from its table), odd
        // ones multiply.
        auto draw = [&](uint32_t k, uint32_t pass) {
            // For k up to 23, each channel stays in one byte: alpha runs from 255 down to 48, red
            // up to 247, green down to 39 and blue up to 253. Each k therefore gets its own
            // colour. For example, k 1 is 0xF631C10B.
            const uint32_t color = (255u - 9u * k) << 24 | (40u + 9u * k) << 16 | (200u - 7u * k) << 8 | 11u * k;
            // Even colours add and odd colours multiply, so both stage operations recur.
            device->setTextureStageState(0, StageState::ColorOp, k % 2 == 0 ? kOpAdd : kOpModulate);
            // Sprites sit on a grid of 5 columns 6 pixels apart and rows 5 apart. Each repeat
            // moves one pixel right and down per pass, so repeats overlap their first draw.
            const float x = float((k % 5) * 6 + pass), y = float((k / 5) * 5 + pass);
            EXPECT_EQ(kOk, quad(x, y, x + 8, y + 8, 0, 0, 1, 1, color)) << k << " " << pass;
        };
        // k runs to 27 so the second pass reaches colour 23. Colours 0..3 are drawn a third time
        // twenty colours after their first draw: 24 + 24 + 4 = 52 draws in all.
        for (uint32_t k = 0; k < 28; ++k) {
            if (k < 24) {
                draw(k, 0);
            }
            if (k >= 4) {
                draw(k - 4, 1);
            }
            if (k >= 20 && k < 24) {
                draw(k - 20, 2);
            }
        }
        return targetPixels();
    };
    const std::vector<uint32_t> fast = drawAll();
    device->setDirectPathEnabled(false);
    // The general path must give the fast path's pixels over all 52 draws.
    EXPECT_EQ(drawAll(), fast);
    device->setTexture(0, nullptr);
    texture->release();
}

// A frame is drawn again only inside the area where it changed, each draw clipped to that area:
// every path of the rasterizer must shade a pixel the same whether or not the clip cuts its span,
// its rectangle or its run of held sprites, and write nothing outside the clip.
TEST_F(RasterTest, DrawingClippedToAnAreaGivesTheWholeDrawsPixelsInsideItAndNothingOutside) {
    // Replaces the device with a 64×48 one.
    createDevice(64, 48);
    std::vector<uint32_t> texels(16 * 16);
    for (uint32_t i = 0; i < texels.size(); ++i) {
        texels[i] = ((i * 41u) % 256u) << 24 | (i * 0x0B1C2Du & 0xFFFFFFu);
    }
    GpuTexture* texture = makeTexture(16, 16, texels);
    struct Corner {
        float x, y, u, v;
        uint32_t color;
    };
    struct Shape {
        const char* name;
        Corner c[4];  // as a fan
        uint32_t filter;
    };
    // The tint has alpha 0xA0, so tinted shapes blend.
    constexpr uint32_t kPlain = 0xFFFFFFFFu, kTint = 0xA0C08040u;
    const Shape shapes[] = {
        {"1:1 sprites on the texel grid",
         {{2.5f, 3.5f, 0, 0, kPlain},
          {18.5f, 3.5f, 1, 0, kPlain},
          {18.5f, 19.5f, 1, 1, kPlain},
          {2.5f, 19.5f, 0, 1, kPlain}},
         kFilterPoint},
        {"1:1 tinted, a quarter pixel off",
         {{20.25f, 4.75f, 0, 0, kTint},
          {36.25f, 4.75f, 1, 0, kTint},
          {36.25f, 20.75f, 1, 1, kTint},
          {20.25f, 20.75f, 0, 1, kTint}},
         kFilterLinear},
        {"enlarged, point sampled",
         {{0, 0, 0.1f, 0.2f, kPlain},
          {64, 0, 0.9f, 0.2f, kPlain},
          {64, 48, 0.9f, 0.8f, kPlain},
          {0, 48, 0.1f, 0.8f, kPlain}},
         kFilterPoint},
        {"enlarged, bilinear, tinted",
         {{3.3f, 2.7f, 0.03f, 0.11f, kTint},
          {60.1f, 2.7f, 0.97f, 0.11f, kTint},
          {60.1f, 45.9f, 0.97f, 0.89f, kTint},
          {3.3f, 45.9f, 0.03f, 0.89f, kTint}},
         kFilterLinear},
        {"reduced",
         {{4.25f, 5.5f, 0.1f, 0.2f, kPlain},
          {20.75f, 5.5f, 1.6f, 0.2f, kPlain},
          {20.75f, 17.5f, 1.6f, 1.45f, kPlain},
          {4.25f, 17.5f, 0.1f, 1.45f, kPlain}},
         kFilterLinear},
        {"turned, bilinear",
         {{30.5f, 2.5f, 0, 0, kPlain},
          {60.5f, 20.5f, 1.2f, 0, kPlain},
          {40.5f, 45.5f, 1.2f, 1.1f, kPlain},
          {10.5f, 27.5f, 0, 1.1f, kPlain}},
         kFilterLinear},
        {"1:1 slanted",
         {{4.5f, 6.5f, 0, 0, kPlain},
          {36.5f, 6.5f, 2, 0, kPlain},
          {52.5f, 38.5f, 3, 2, kPlain},
          {20.5f, 38.5f, 1, 2, kPlain}},
         kFilterPoint},
        {"shaded corners",
         {{1.5f, 1.5f, 0, 0, 0xFF0000FFu},
          {62.5f, 4.5f, 1, 0, 0x80FF0000u},
          {58.5f, 46.5f, 1, 1, 0xFF00FF00u},
          {3.5f, 40.5f, 0, 1, 0x40FFFFFFu}},
         kFilterLinear},
    };
    // Areas cutting spans, rectangles and sprites at odd places, one column, one row, the corner.
    const IntRect areas[] = {{7, 5, 23, 29}, {13, 0, 14, 48}, {0, 17, 64, 18}, {31, 9, 64, 48}, {0, 0, 5, 4}};
    // Fills the target with opaque pixels from a shifted hash, so pixels left alone differ from
    // drawn ones and are recognisable.
    auto pattern = [&] {
        GpuSurface* rt = nullptr;
        device->getRenderTarget(0, &rt);
        auto& pixels = rt->image()->texels;
        for (uint32_t i = 0; i < pixels.size(); ++i) {
            pixels[i] = 0xFF000000u | ((i * 0x9E3779B9u) >> 8);
        }
        rt->release();
    };
    // Starts each run from the same pattern, so the whole and clipped runs differ only by the
    // scissor.
    auto drawAll = [&](const Shape& shape, const IntRect* area) {
        pattern();
        spriteStates(true);
        device->setSamplerState(0, SamplerState::MagFilter, shape.filter);
        device->setSamplerState(0, SamplerState::MinFilter, shape.filter);
        device->setTexture(0, texture);
        if (area != nullptr) {
            device->setScissorRect(area);
            device->setRenderState(RenderState::ScissorTestEnable, 1);
        }
        // The shape, then again moved by whole pixels (a run of like sprites) and by a fraction.
        for (const float move : {0.0f, 9.0f, -3.5f}) {
            TexturedVertex v[4];
            for (int k = 0; k < 4; ++k) {
                const Corner& c = shape.c[k];
                // The vertical move is a third of the horizontal: 9 moves down 3 rows, and -3.5
                // moves by -1.17.
                v[k] = {c.x + move, c.y + move / 3, 0, 1, c.color, c.u, c.v};
            }
            device->setFvf(kFvfXyzRhw | kFvfDiffuse | kFvfTex1);
            EXPECT_EQ(kOk, device->drawPrimitiveUp(kPrimitiveTriangleFan, 2, v, sizeof(TexturedVertex))) << shape.name;
        }
        // Turning the scissor off keeps the next run and the read-back unclipped.
        device->setRenderState(RenderState::ScissorTestEnable, 0);
        return targetPixels();
    };
    // Each path is compared with its own unclipped draw, so a path that clips differently from how
    // it draws whole fails.
    for (int general = 0; general < 2; ++general) {
        device->setDirectPathEnabled(general == 0);
        for (const Shape& shape : shapes) {
            const std::vector<uint32_t> whole = drawAll(shape, nullptr);
            // Draws the pattern alone to give the pixels that must survive outside the area.
            pattern();
            const std::vector<uint32_t> untouched = targetPixels();
            for (const IntRect& area : areas) {
                const std::vector<uint32_t> clipped = drawAll(shape, &area);
                int wrong = 0;
                for (int y = 0; y < 48; ++y) {
                    for (int x = 0; x < 64; ++x) {
                        // Left and top are inclusive, right and bottom exclusive: area {13, 0, 14,
                        // 48} is column 13 only.
                        const bool inside = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
                        const size_t i = size_t(y) * 64 + size_t(x);
                        // Inside the area each pixel must equal the whole draw; outside it must
                        // keep the pattern.
                        wrong += clipped[i] != (inside ? whole[i] : untouched[i]);
                    }
                }
                EXPECT_EQ(0, wrong) << shape.name << (general ? ", general path" : "") << ", area " << area.left << ","
                                    << area.top << " to " << area.right << "," << area.bottom;
            }
        }
    }
    device->setTexture(0, nullptr);
    texture->release();
}

// Each span writer (sixteen pixels at a time, eight at a time, plain loops; each with a masked or
// pixel-by-pixel tail) against the general path, on 1:1 rows of every length up to three blocks
// and more, at every offset within a block, for the blend and test kinds they serve, on both
// target formats, drawn as single rows and as whole rectangles. Texel runs that are wholly
// transparent or opaque meet every block position. A writer this processor cannot run is skipped.
class SpanWriterTest : public ::testing::TestWithParam<SpanWriter> {};

TEST_P(SpanWriterTest, GivesTheSamePixelsAsTheGeneralPathForEveryRowLength) {
    const SpanWriter writer = GetParam();
    if (processorSpanWriter() < writer) {
        GTEST_SKIP() << "this processor cannot run the " << spanWriterName(writer) << " span writer";
    }
    // 64×4 texels: 64 columns give rows long enough to span several blocks of 16.
    PixelImage texture(64, 4, kFormatA8R8G8B8);
    for (uint32_t i = 0; i < texture.texels.size(); ++i) {
        // The top 128 texels come in runs of 19, which is not a multiple of 8 or 16, so
        // transparent, opaque and near-reference runs start at every offset within a block.
        const uint32_t runs[] = {0, 255, 0, 128, 255, 255, 7, 8};
        const uint32_t alpha = i < 128 ? runs[(i / 19) % 8] : (i * 53u) % 256u;
        texture.texels[i] = alpha << 24 | (i * 0x0B1D2Fu & 0xFFFFFFu);
    }
    // The same texels in X8R8G8B8, whose top byte is not an alpha.
    PixelImage opaque = texture;
    opaque.format = kFormatX8R8G8B8;
    struct Kind {
        bool blend;
        uint32_t src, dst;
        bool test;
        uint32_t ref;
        // Kinds that do not name a function test alpha ≥ ref.
        uint32_t func = kCmpGreaterEqual;
    };
    const Kind kinds[] = {{false, kBlendOne, kBlendZero, false, 0},
                          {true, kBlendInvSrcAlpha, kBlendSrcAlpha, true, 128, kCmpLess},
                          {true, kBlendSrcAlpha, kBlendInvSrcAlpha, true, 7, kCmpNotEqual},
                          {false, kBlendOne, kBlendZero, true, 8},
                          {true, kBlendSrcAlpha, kBlendInvSrcAlpha, false, 0},
                          {true, kBlendSrcAlpha, kBlendInvSrcAlpha, true, 8},
                          {true, kBlendSrcAlpha, kBlendInvSrcAlpha, true, 0},
                          {true, kBlendSrcAlpha, kBlendOne, false, 0},
                          {true, kBlendSrcAlpha, kBlendOne, true, 129}};
    // 90 columns: the widest row, 60 pixels from column 15, ends at 75.
    constexpr uint32_t kWidth = 90, kRows = 60;
    for (uint32_t format : {uint32_t(kFormatX8R8G8B8), uint32_t(kFormatA8R8G8B8)}) {
        for (const Kind& kind : kinds) {
            // Rows of one pixel's height (row n - 1: n pixels from column n % 16, from texel
            // (n * 5) % 64 of texel row n % 4), then rectangles of every width over five texel
            // rows that wrap at the texture's bottom edge; from the texture with alpha, the same
            // texels without (X8, opaque whatever their top byte) and no texture, in one colour
            // (the constant-colour path) with some alpha, opaque and wholly transparent.
            enum class Source { Alpha, Opaque, Untextured, UntexturedOpaque, UntexturedClear };
            for (const Source source : {Source::Alpha, Source::Opaque, Source::Untextured, Source::UntexturedOpaque,
                                        Source::UntexturedClear}) {
                for (const uint32_t rows : {1u, 5u}) {
                    const bool textured = source == Source::Alpha || source == Source::Opaque;
                    // The untextured colours are half alpha, opaque and alpha 0. Textured rows use
                    // white, so modulation leaves the texels as they are.
                    const uint32_t color = textured                             ? 0xFFFFFFFFu
                                           : source == Source::Untextured       ? 0x80C0FF40u
                                           : source == Source::UntexturedOpaque ? 0xFF30A050u
                                                                                : 0x0030A050u;
                    std::vector<uint32_t> results[2];
                    for (int fast = 0; fast < 2; ++fast) {
                        // A fresh hashed target per run, so both runs blend over the same pixels.
                        PixelImage target(kWidth, kRows, format);
                        for (uint32_t i = 0; i < target.texels.size(); ++i) {
                            target.texels[i] = (i * 0x9E3779B9u) ^ (i << 9);
                        }
                        // The state is built directly, without a device.
                        PipelineState s;
                        s.target = &target;
                        s.clip = IntRect{0, 0, int32_t(kWidth), int32_t(kRows)};
                        s.texture = source == Source::Alpha ? &texture : source == Source::Opaque ? &opaque : nullptr;
                        s.alphaBlend = kind.blend;
                        s.srcBlend = kind.src;
                        s.destBlend = kind.dst;
                        s.alphaTest = kind.test;
                        s.alphaFunc = kind.func;
                        s.alphaRef = kind.ref;
                        s.cullMode = kCullNone;
                        // Without a texture, both colour and alpha come from the vertex.
                        if (!textured) {  // the vertex colour, alpha included
                            s.colorOp = kOpSelectArg1;
                            s.colorArg1 = kArgDiffuse;
                            s.alphaArg1 = kArgDiffuse;
                        }
                        Rasterizer r;
                        r.setDirectPathEnabled(fast == 1);
                        // setSpanWriter must return the writer asked for, or the run would compare
                        // some other writer.
                        ASSERT_EQ(writer, r.setSpanWriter(writer));
                        uint32_t drawn = 0;
                        // Trace for n 17 with height 1: x 0.5 and y 15.5 cover columns 1..17 of
                        // row 16. u starts at texel 85 mod 64 = 21 and spans 17/64, one texel per
                        // pixel; v is texel row 1.
                        for (uint32_t n = 1; n <= kRows; n += rows) {
                            const double x = double(n % 16) - 0.5, y = double(n) - 1.5;
                            const double u = double(n * 5 % 64) / 64, v = double(n % 4) / 4;
                            // For height 5, v spans 5/4 of the texture, so the rows wrap past its
                            // bottom edge.
                            const double u1 = u + n / 64.0, v1 = v + rows / 4.0;
                            const RasterVertex a{x, y, color, u, v}, b{x + n, y, color, u1, v},
                                c{x + n, y + rows, color, u1, v1}, d{x, y + rows, color, u, v1};
                            r.drawQuad(s, a, b, c, d);
                            drawn += rows;
                        }
                        // Each drawn row must be one direct span when the fast path is on and
                        // textured; untextured rows must give none.
                        EXPECT_EQ(fast == 1 && textured ? drawn : 0u, r.directSpans());
                        results[fast] = target.texels;
                    }
                    ASSERT_EQ(results[0], results[1])
                        << "height " << rows << ", source " << int(source) << ", target "
                        << (format == kFormatX8R8G8B8 ? "X8" : "A8") << ", blend " << kind.blend << " " << kind.src
                        << "/" << kind.dst << ", test " << kind.test << " " << kind.func << " " << kind.ref;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Writers, SpanWriterTest,
                         ::testing::Values(SpanWriter::Plain, SpanWriter::Avx2, SpanWriter::Avx512),
                         [](const ::testing::TestParamInfo<SpanWriter>& info) {
                             // Test names are taken from spanWriterName, so each writer's run is
                             // named after it.
                             return std::string(spanWriterName(info.param));
                         });

}  // namespace
}  // namespace Platform::Gpu::Test
