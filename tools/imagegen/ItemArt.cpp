/*
 * Draws small pictograms by name into any square area of a Raster, with every shape placed in a
 * unit square from 0 to 1 and scaled by Box. Each drawing function layers polygons, ellipses and
 * thick lines back to front, so later shapes cover earlier ones. The helpers disc and bar give
 * shapes an optional ink rim whose width Box derives from the box size. kDrawings maps each name
 * to its function, and findDrawing scans it for both isItemDrawing and drawItem. itemSheetOrder
 * separately lists the names laid out on the item sheet, in sheet order.
 */
#include "tools/imagegen/ItemArt.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Orvex::Tools::ImageGen {

namespace {

// Shared stroke colour: every inked outline in this file uses it, and several drawings also fill
// small dark details such as pupils with it.
constexpr uint32_t kInk = 0xFF1C1620;

// Maps the unit square of a drawing onto its box.
struct Box {
    // Pixel origin and side length of the square a drawing fills; every coordinate in the drawings
    // is a fraction of it, so one drawing serves any icon size.
    double left, top, size;
    // Maps unit coordinates to pixels: for Box{10, 20, 64}, p(0.5, 0.25) gives (10 + 32, 20 + 16)
    // = (42, 36).
    Point p(double u, double v) const { return {left + u * size, top + v * size}; }
    // Scales a length such as a radius, bar width or corner radius without adding the origin, so
    // it pairs with p for sizes.
    double s(double u) const { return u * size; }
    // Ink width grows with the box but never drops below one pixel: size 64 gives 1.6, while size
    // 32 gives 0.8, which is raised to 1.
    double outline() const { return std::max(1.0, size / 40.0); }
};

// Converts unit-square vertices to pixel points in the order written, so each polygon keeps the
// vertex order given at its call site.
std::vector<Point> points(const Box& b, std::initializer_list<std::pair<double, double>> uv) {
    std::vector<Point> out;
    for (const auto& [u, v] : uv) out.push_back(b.p(u, v));
    return out;
}

// Ellipse centred at unit (u, v) with unit radii ru and rv. With ink false the stroke width passed
// is zero; the drawings use this for highlights and inner details laid over an inked shape.
void disc(Raster& r, const Box& b, double u, double v, double ru, double rv, uint32_t c, bool ink = true) {
    const Point p = b.p(u, v);
    r.ellipse(p.x, p.y, b.s(ru), b.s(rv), c, kInk, ink ? b.outline() : 0.0);
}

// The rim comes from painting a wider ink line first, widened by one outline width on each side,
// and then the coloured line over it; in the other order the colour would be hidden. For size 64
// and w 0.07 the colour is 4.48 pixels wide and the ink 7.68.
void bar(Raster& r, const Box& b, double u0, double v0, double u1, double v1, double w, uint32_t c, bool ink = true) {
    if (ink) r.line(b.p(u0, v0), b.p(u1, v1), b.s(w) + 2 * b.outline(), kInk);
    r.line(b.p(u0, v0), b.p(u1, v1), b.s(w), c);
}

// The blade outline comes first, then a narrower polygon inside it as the edge, then guard, grip
// and pommel; each later piece overlaps the one before it at the hilt.
void sword(Raster& r, const Box& b) {
    r.polygon(points(b, {{0.78, 0.12}, {0.86, 0.14}, {0.88, 0.22}, {0.42, 0.66}, {0.34, 0.58}}), 0xFFDCE4F0, kInk,
              b.outline());
    r.polygon(points(b, {{0.8, 0.16}, {0.84, 0.18}, {0.41, 0.61}, {0.39, 0.59}}), 0xFFFFFFFF);
    bar(r, b, 0.26, 0.52, 0.48, 0.74, 0.07, 0xFFE0B040);
    bar(r, b, 0.36, 0.64, 0.2, 0.8, 0.07, 0xFF6A4424);
    disc(r, b, 0.17, 0.83, 0.06, 0.06, 0xFFE0B040);
}

// An inked outer shape, an inset polygon in a second colour that leaves a rim, then a cross of two
// bars without ink that stays inside the inset.
void shield(Raster& r, const Box& b) {
    r.polygon(points(b, {{0.2, 0.18}, {0.5, 0.1}, {0.8, 0.18}, {0.76, 0.58}, {0.5, 0.9}, {0.24, 0.58}}), 0xFF3C64B4,
              kInk, b.outline());
    r.polygon(points(b, {{0.3, 0.25}, {0.5, 0.19}, {0.7, 0.25}, {0.67, 0.55}, {0.5, 0.78}, {0.33, 0.55}}), 0xFF5A88D8);
    bar(r, b, 0.5, 0.22, 0.5, 0.76, 0.07, 0xFFE0C050, false);
    bar(r, b, 0.32, 0.4, 0.68, 0.4, 0.07, 0xFFE0C050, false);
}

// worn swaps the chain and stone colours and adds two ink bars across the stone as a crack.
void amulet(Raster& r, const Box& b, bool worn) {
    const uint32_t chain = worn ? 0xFF8C8478 : 0xFFE0C050;
    // Nine beads spaced evenly from angle 0.1π to 0.9π. Because v subtracts the sine, the arc
    // bulges upward: bead 0 sits at (0.785, 0.387) and bead 4 at the top, (0.5, 0.18).
    for (int i = 0; i < 9; ++i) {
        const double a = std::numbers::pi * (0.1 + 0.8 * i / 8.0);
        disc(r, b, 0.5 + 0.3 * std::cos(a), 0.48 - 0.3 * std::sin(a), 0.035, 0.035, chain, false);
    }
    // The pendant is a ring: a larger chain-coloured disc, the stone disc inside it, and a small
    // highlight disc over the stone.
    disc(r, b, 0.5, 0.64, 0.19, 0.19, chain);
    disc(r, b, 0.5, 0.64, 0.12, 0.12, worn ? 0xFF6A7078 : 0xFF40D0B0);
    disc(r, b, 0.46, 0.6, 0.04, 0.04, 0xC0FFFFFF, false);
    if (worn) {
        bar(r, b, 0.42, 0.54, 0.52, 0.66, 0.025, kInk, false);
        bar(r, b, 0.52, 0.66, 0.58, 0.74, 0.025, kInk, false);
    }
}

// The paper strip is inked, then a band over its top tenth reuses the strip's top corners, so the
// band sits flush with the edge.
void tag(Raster& r, const Box& b) {
    r.polygon(points(b, {{0.32, 0.12}, {0.68, 0.12}, {0.68, 0.88}, {0.32, 0.88}}), 0xFFF4ECD0, kInk, b.outline());
    r.polygon(points(b, {{0.32, 0.12}, {0.68, 0.12}, {0.68, 0.22}, {0.32, 0.22}}), 0xFFC83030);
    // Brush strokes (a charm, not letters).
    bar(r, b, 0.5, 0.3, 0.5, 0.78, 0.045, 0xFFB02828, false);
    bar(r, b, 0.4, 0.42, 0.6, 0.38, 0.04, 0xFFB02828, false);
    bar(r, b, 0.42, 0.6, 0.58, 0.56, 0.04, 0xFFB02828, false);
    disc(r, b, 0.5, 0.7, 0.06, 0.06, 0xFFB02828, false);
}

void card(Raster& r, const Box& b) {
    // roundedRect takes pixel edges, so each edge is read from p with the other coordinate
    // ignored: p(0.26, 0.14).x gives the left and p(0, 0.14).y the top. The inner rectangle is
    // inset by 0.06 on every side, and a diamond goes in the middle.
    r.roundedRect(b.p(0.26, 0.14).x, b.p(0, 0.14).y, b.p(0.74, 0).x, b.p(0, 0.86).y, b.s(0.06), 0xFFF0F0F8, kInk,
                  b.outline());
    r.roundedRect(b.p(0.32, 0.2).x, b.p(0, 0.2).y, b.p(0.68, 0).x, b.p(0, 0.8).y, b.s(0.04), 0xFF7048B0);
    r.polygon(points(b, {{0.5, 0.3}, {0.6, 0.5}, {0.5, 0.7}, {0.4, 0.5}}), 0xFFF0D060);
}

void pot(Raster& r, const Box& b) {
    // The body is drawn before the neck, so the neck's outline lies over the body's top; the mouth
    // ellipse then caps the neck, and the band and highlight go over the body.
    disc(r, b, 0.5, 0.62, 0.3, 0.26, 0xFFB86A3A);
    r.roundedRect(b.p(0.36, 0.2).x, b.p(0, 0.2).y, b.p(0.64, 0).x, b.p(0, 0.4).y, b.s(0.04), 0xFFB86A3A, kInk,
                  b.outline());
    disc(r, b, 0.5, 0.21, 0.17, 0.06, 0xFF5A2C18);
    bar(r, b, 0.26, 0.6, 0.74, 0.6, 0.05, 0xFF8A4A28, false);
    disc(r, b, 0.38, 0.52, 0.06, 0.08, 0x70FFFFFF, false);
}

void coins(Raster& r, const Box& b) {
    // Three coins drawn back to front, the middle-top one last. Each is a darker disc shifted 0.04
    // down as its edge, the face over it, and a smaller face without ink.
    for (const auto& [u, v] : {std::pair{0.36, 0.66}, {0.64, 0.68}, {0.5, 0.46}}) {
        disc(r, b, u, v + 0.04, 0.2, 0.12, 0xFFB08020);
        disc(r, b, u, v, 0.2, 0.12, 0xFFF0C840);
        disc(r, b, u, v, 0.12, 0.07, 0xFFFFE080, false);
    }
}

void cake(Raster& r, const Box& b) {
    // A round rice cake wrapped in a green leaf band.
    r.polygon(points(b, {{0.5, 0.18}, {0.84, 0.76}, {0.16, 0.76}}), 0xFFF8F8F0, kInk, b.outline());
    // This ellipse shares the triangle's fill, so it rounds the triangle's base into one body
    // before the band is drawn across its lower part.
    disc(r, b, 0.5, 0.62, 0.34, 0.18, 0xFFF8F8F0);
    r.polygon(points(b, {{0.34, 0.6}, {0.66, 0.6}, {0.7, 0.8}, {0.3, 0.8}}), 0xFF305838, kInk, b.outline());
    disc(r, b, 0.42, 0.36, 0.05, 0.07, 0xB0FFFFFF, false);
}

void seed(Raster& r, const Box& b) {
    disc(r, b, 0.5, 0.58, 0.26, 0.28, 0xFFE04830);
    disc(r, b, 0.42, 0.5, 0.07, 0.09, 0x90FFFFFF, false);
    // The leaf goes on after the body, and the stem after the leaf, so the stem crosses the leaf's
    // base.
    r.polygon(points(b, {{0.5, 0.3}, {0.66, 0.14}, {0.72, 0.2}, {0.54, 0.34}}), 0xFF48A040, kInk, b.outline());
    bar(r, b, 0.5, 0.32, 0.48, 0.2, 0.04, 0xFF6A4424, false);
}

// liquid sets only the fluid colour. The glass bowl and neck come first, the fluid disc without
// ink sits inside the bowl, and the cork is drawn after it so it overlaps the neck top.
void potion(Raster& r, const Box& b, uint32_t liquid) {
    disc(r, b, 0.5, 0.64, 0.26, 0.24, 0xC0D8F0F8);
    r.roundedRect(b.p(0.42, 0.2).x, b.p(0, 0.2).y, b.p(0.58, 0).x, b.p(0, 0.46).y, b.s(0.03), 0xC0D8F0F8, kInk,
                  b.outline());
    disc(r, b, 0.5, 0.68, 0.22, 0.17, liquid, false);
    r.roundedRect(b.p(0.4, 0.12).x, b.p(0, 0.12).y, b.p(0.6, 0).x, b.p(0, 0.22).y, b.s(0.02), 0xFF9A6A3A, kInk,
                  b.outline());
    disc(r, b, 0.4, 0.58, 0.05, 0.08, 0xB0FFFFFF, false);
}

void stairs(Raster& r, const Box& b, bool down) {
    r.roundedRect(b.p(0.1, 0.14).x, b.p(0, 0.14).y, b.p(0.9, 0).x, b.p(0, 0.86).y, b.s(0.04), 0xFF3A3440, kInk,
                  b.outline());
    for (int i = 0; i < 4; ++i) {
        // For down, the steps sit at v 0.2, 0.35, 0.5, 0.65 with shade factors 1.0, 0.82, 0.64,
        // 0.46. For up, they sit at v 0.65 up to 0.2 with factors 0.6, 0.75, 0.9, 1.05. Each step
        // is inset 0.04 more per side, so step 3 is always the narrowest.
        const double v = down ? 0.2 + i * 0.15 : 0.65 - i * 0.15;
        const uint32_t c = shade(0xFFB0A890, down ? 1.0 - i * 0.18 : 0.6 + i * 0.15);
        r.polygon(
            points(
                b,
                {{0.16 + i * 0.04, v}, {0.84 - i * 0.04, v}, {0.84 - i * 0.04, v + 0.13}, {0.16 + i * 0.04, v + 0.13}}),
            c);
    }
    // Down puts the tip at 0.84, below its tail at 0.56, so the triangle points down; up puts the
    // tip at 0.2, above a tail at 0.48.
    const double tip = down ? 0.84 : 0.2, tail = down ? 0.56 : 0.48;
    r.polygon(points(b, {{0.5, tip}, {0.62, tail}, {0.38, tail}}), down ? 0xFFFFD040 : 0xFF60E0FF, kInk, b.outline());
}

void trap(Raster& r, const Box& b) {
    r.roundedRect(b.p(0.14, 0.5).x, b.p(0, 0.5).y, b.p(0.86, 0).x, b.p(0, 0.84).y, b.s(0.05), 0xFF6A6470, kInk,
                  b.outline());
    // Four spikes at u 0.24, 0.41, 0.58 and 0.75, each 0.12 wide at the base. They are drawn after
    // the plate, and their bases at v 0.62 lie over it.
    for (int i = 0; i < 4; ++i) {
        const double u = 0.24 + i * 0.17;
        r.polygon(points(b, {{u - 0.06, 0.62}, {u, 0.3}, {u + 0.06, 0.62}}), 0xFFD8DCE4, kInk, b.outline());
    }
}

void newspaper(Raster& r, const Box& b) {
    // The sheet is a slightly skewed quadrilateral, followed by a dark headline block and then two
    // columns of lines.
    r.polygon(points(b, {{0.18, 0.2}, {0.78, 0.16}, {0.82, 0.8}, {0.22, 0.84}}), 0xFFE8E4D8, kInk, b.outline());
    r.polygon(points(b, {{0.26, 0.26}, {0.72, 0.23}, {0.73, 0.38}, {0.27, 0.41}}), 0xFF48444C);
    // Rows at v 0.5, 0.58, 0.66, 0.74; each line drops 0.01 in v from left to right so it follows
    // the tilt of the sheet.
    for (int i = 0; i < 4; ++i) {
        const double v = 0.5 + i * 0.08;
        bar(r, b, 0.28, v + 0.01, 0.48, v, 0.03, 0xFF8A8690, false);
        bar(r, b, 0.54, v - 0.005, 0.74, v - 0.015, 0.03, 0xFF8A8690, false);
    }
}

void chest(Raster& r, const Box& b) {
    // Body, then a lid with a larger corner radius. The lock spans v 0.38 to 0.56, across the seam
    // where the lid (to 0.44) overlaps the body (from 0.4).
    r.roundedRect(b.p(0.16, 0.4).x, b.p(0, 0.4).y, b.p(0.84, 0).x, b.p(0, 0.82).y, b.s(0.04), 0xFFA0642C, kInk,
                  b.outline());
    r.roundedRect(b.p(0.16, 0.2).x, b.p(0, 0.2).y, b.p(0.84, 0).x, b.p(0, 0.44).y, b.s(0.12), 0xFFB8783A, kInk,
                  b.outline());
    r.roundedRect(b.p(0.44, 0.38).x, b.p(0, 0.38).y, b.p(0.56, 0).x, b.p(0, 0.56).y, b.s(0.02), 0xFFF0C840, kInk,
                  b.outline());
}

void cross(Raster& r, const Box& b) {
    // Both bars are inked, so the second bar's rim crosses over the first bar's colour at the
    // centre.
    bar(r, b, 0.25, 0.25, 0.75, 0.75, 0.14, 0xFFE84040);
    bar(r, b, 0.75, 0.25, 0.25, 0.75, 0.14, 0xFFE84040);
}

void check(Raster& r, const Box& b) {
    disc(r, b, 0.5, 0.5, 0.4, 0.4, 0xFF3C9CE0);
    // The two strokes share the vertex (0.45, 0.66), so they join into one tick over the disc.
    r.line(b.p(0.3, 0.5), b.p(0.45, 0.66), b.s(0.12), 0xFFFFFFFF);
    r.line(b.p(0.45, 0.66), b.p(0.72, 0.32), b.s(0.12), 0xFFFFFFFF);
}

void sparkle(Raster& r, const Box& b) {
    // Eight vertices alternate between outer points 0.42 from the centre and inner points at the
    // diagonals, giving a four-pointed star.
    r.polygon(
        points(b, {{0.5, 0.08}, {0.6, 0.4}, {0.92, 0.5}, {0.6, 0.6}, {0.5, 0.92}, {0.4, 0.6}, {0.08, 0.5}, {0.4, 0.4}}),
        0xFFFFF080, kInk, b.outline());
    disc(r, b, 0.5, 0.5, 0.1, 0.1, 0xFFFFFFFF, false);
}

void curse(Raster& r, const Box& b) {
    // A purple will-o'-the-wisp: a flame with a hollow eye.
    r.polygon(points(b, {{0.5, 0.08},
                         {0.62, 0.3},
                         {0.76, 0.22},
                         {0.78, 0.5},
                         {0.72, 0.78},
                         {0.5, 0.9},
                         {0.28, 0.78},
                         {0.22, 0.5},
                         {0.3, 0.32},
                         {0.4, 0.42}}),
              0xFF8040C0, kInk, b.outline());
    // The lighter face and two ink eyes go over the flame outline, inside its lower half.
    disc(r, b, 0.5, 0.64, 0.16, 0.18, 0xFFC090F0, false);
    disc(r, b, 0.44, 0.62, 0.04, 0.05, kInk, false);
    disc(r, b, 0.56, 0.62, 0.04, 0.05, kInk, false);
}

// Condition marks: small symbols, one per condition kind.
void starShape(Raster& r, const Box& b, double u, double v, double radius, uint32_t colour) {
    // Ten vertices 36 degrees apart, starting straight up at t = −π/2. Even ones lie at the full
    // radius and odd ones at 0.45 of it, giving a five-pointed star; for goldStar, radius 0.42
    // puts the top tip at v 0.52 − 0.42 = 0.10.
    std::vector<Point> star;
    for (int k = 0; k < 10; ++k) {
        const double t = -std::numbers::pi / 2 + k * std::numbers::pi / 5, rad = k % 2 == 0 ? radius : radius * 0.45;
        star.push_back(b.p(u + std::cos(t) * rad, v + std::sin(t) * rad));
    }
    r.polygon(star, colour, kInk, b.outline());
}

void swirl(Raster& r, const Box& b) {
    // A spiral made of 40 segments, each starting where the last one ended. Each step turns 0.42
    // radians and adds 0.012 to the radius, ending at radius 0.48 after 16.8 radians, a little
    // under three turns.
    Point last = b.p(0.5, 0.5);
    for (int i = 1; i <= 40; ++i) {
        const double t = i * 0.42, rad = 0.012 * i;
        const Point next = b.p(0.5 + std::cos(t) * rad, 0.5 + std::sin(t) * rad);
        r.line(last, next, b.s(0.1), 0xFFFFE040);
        last = next;
    }
}

void bubbles(Raster& r, const Box& b) {
    // Three inked discs shrink in radius from 0.17 to 0.09 as they rise toward the top.
    disc(r, b, 0.35, 0.65, 0.17, 0.17, 0xFFFF90B0);
    disc(r, b, 0.64, 0.45, 0.13, 0.13, 0xFFFFB0C8);
    disc(r, b, 0.42, 0.24, 0.09, 0.09, 0xFFFFD0E0);
}

void chevrons(Raster& r, const Box& b) {
    // Two chevrons at u 0.2 and 0.5, each 0.36 wide, so the second overlaps the first between 0.5
    // and 0.56.
    for (double u : {0.2, 0.5}) {
        r.polygon(points(b, {{u, 0.2}, {u + 0.16, 0.2}, {u + 0.36, 0.5}, {u + 0.16, 0.8}, {u, 0.8}, {u + 0.2, 0.5}}),
                  0xFF50E0FF, kInk, b.outline());
    }
}

void hourglass(Raster& r, const Box& b) {
    // The glass comes first, then a sand triangle in its lower half, then frame bars over the top
    // and bottom ends of the glass.
    r.polygon(points(b, {{0.25, 0.15}, {0.75, 0.15}, {0.52, 0.5}, {0.75, 0.85}, {0.25, 0.85}, {0.48, 0.5}}), 0xFFD8E8F0,
              kInk, b.outline());
    r.polygon(points(b, {{0.34, 0.78}, {0.66, 0.78}, {0.5, 0.6}}), 0xFFE0B050);
    bar(r, b, 0.2, 0.14, 0.8, 0.14, 0.08, 0xFF8A5A30);
    bar(r, b, 0.2, 0.86, 0.8, 0.86, 0.08, 0xFF8A5A30);
}

void blindEye(Raster& r, const Box& b) {
    disc(r, b, 0.5, 0.5, 0.38, 0.22, 0xFFFFFFFF);
    disc(r, b, 0.5, 0.5, 0.13, 0.13, kInk, false);
    // The slash is drawn last, so it crosses the pupil.
    bar(r, b, 0.18, 0.82, 0.82, 0.18, 0.09, 0xFFE04040);
}

void rainbow(Raster& r, const Box& b) {
    // Five crosses at 72-degree steps on a circle of radius 0.28 around the centre, one colour
    // each; cross 0 sits at (0.78, 0.5). Each arm is 0.24 long.
    static const uint32_t kColours[] = {0xFFFF6060, 0xFFFFE060, 0xFF60FF90, 0xFF60C0FF, 0xFFD070FF};
    for (int i = 0; i < 5; ++i) {
        const double a = i * 2 * std::numbers::pi / 5, u = 0.5 + 0.28 * std::cos(a), v = 0.5 + 0.28 * std::sin(a);
        bar(r, b, u - 0.12, v, u + 0.12, v, 0.08, kColours[i], false);
        bar(r, b, u, v - 0.12, u, v + 0.12, 0.08, kColours[i], false);
    }
}

void moon(Raster& r, const Box& b, uint32_t colour) {
    // The second disc, offset up and right, is drawn between setErasing(true) and
    // setErasing(false), which switches the mode back off before any later drawing. crescent and
    // hibernate both depend on this order.
    disc(r, b, 0.48, 0.5, 0.34, 0.34, colour);
    r.setErasing(true);
    disc(r, b, 0.64, 0.38, 0.3, 0.3, 0xFFFFFFFF, false);
    r.setErasing(false);
}

void crescent(Raster& r, const Box& b) { moon(r, b, 0xFFFFE070); }

void kotatsu(Raster& r, const Box& b) {
    // The base hexagon and the top diamond share the vertex (0.5, 0.3); the top is drawn second so
    // it covers the base's upper half.
    r.polygon(points(b, {{0.1, 0.5}, {0.5, 0.3}, {0.9, 0.5}, {0.9, 0.7}, {0.5, 0.9}, {0.1, 0.7}}), 0xFFD04040, kInk,
              b.outline());
    r.polygon(points(b, {{0.2, 0.45}, {0.5, 0.3}, {0.8, 0.45}, {0.5, 0.6}}), 0xFFB07838, kInk, b.outline());
    disc(r, b, 0.5, 0.44, 0.08, 0.05, 0xFFF08020, false);
}

void bowl(Raster& r, const Box& b) {
    r.polygon(points(b, {{0.12, 0.45}, {0.88, 0.45}, {0.7, 0.8}, {0.3, 0.8}}), 0xFFE8E0D0, kInk, b.outline());
    disc(r, b, 0.5, 0.45, 0.38, 0.08, 0xFF5A4A40);
    // Two parallel bars run from the upper right down into the bowl, over the rim ellipse.
    bar(r, b, 0.6, 0.12, 0.4, 0.38, 0.05, 0xFFB08858);
    bar(r, b, 0.7, 0.12, 0.5, 0.38, 0.05, 0xFFB08858);
}

void snowflake(Raster& r, const Box& b) {
    // Three bars at 0, 60 and 120 degrees, each 0.76 long through the centre, give six arms; the
    // centre disc covers the crossing.
    for (int i = 0; i < 3; ++i) {
        const double a = i * std::numbers::pi / 3, c = std::cos(a) * 0.38, s = std::sin(a) * 0.38;
        bar(r, b, 0.5 - c, 0.5 - s, 0.5 + c, 0.5 + s, 0.08, 0xFFA0E8FF);
    }
    disc(r, b, 0.5, 0.5, 0.1, 0.1, 0xFFFFFFFF);
}

void drowsyEye(Raster& r, const Box& b) {
    disc(r, b, 0.5, 0.55, 0.38, 0.2, 0xFFFFFFFF);
    disc(r, b, 0.5, 0.6, 0.12, 0.12, kInk, false);
    // The lid polygon is drawn last, over the upper part of the eye and pupil.
    r.polygon(points(b, {{0.1, 0.56}, {0.2, 0.36}, {0.5, 0.3}, {0.8, 0.36}, {0.9, 0.56}}), 0xFFF2C8A0, kInk,
              b.outline());
}

void ghost(Raster& r, const Box& b) {
    // The bottom vertices alternate between v 0.85 and 0.75 to make the wavy hem; the outline uses
    // kInk passed through fade with 0.6.
    r.polygon(points(b, {{0.22, 0.85},
                         {0.22, 0.4},
                         {0.32, 0.18},
                         {0.5, 0.12},
                         {0.68, 0.18},
                         {0.78, 0.4},
                         {0.78, 0.85},
                         {0.66, 0.75},
                         {0.56, 0.85},
                         {0.44, 0.75},
                         {0.34, 0.85}}),
              0xA0E8F0FF, fade(kInk, 0.6), b.outline());
    disc(r, b, 0.42, 0.4, 0.05, 0.07, kInk, false);
    disc(r, b, 0.58, 0.4, 0.05, 0.07, kInk, false);
}

void upArrows(Raster& r, const Box& b, uint32_t colour, bool down) {
    for (double v : {0.14, 0.46}) {
        // Not down: tips at v 0.14 and 0.46 with bases 0.3 lower, at 0.44 and 0.76, so the arrows
        // point up. Down: the tip is 1.0 − v, giving 0.86 and 0.54, and the bases 0.3 higher at
        // 0.56 and 0.24, so the arrows point down.
        const double tip = down ? 0.86 - v + 0.14 : v, base = down ? tip - 0.3 : tip + 0.3;
        r.polygon(points(b, {{0.5, tip}, {0.84, base}, {0.16, base}}), colour, kInk, b.outline());
    }
}

void strong(Raster& r, const Box& b) { upArrows(r, b, 0xFFFF5030, false); }
void weak(Raster& r, const Box& b) { upArrows(r, b, 0xFF9060D0, true); }
void goldStar(Raster& r, const Box& b) { starShape(r, b, 0.5, 0.52, 0.42, 0xFFFFD040); }

void anger(Raster& r, const Box& b) {
    for (int k = 0; k < 4; ++k) {
        // The signs choose a quadrant, and each quadrant gets two bars bent at (0.5 ± 0.1, 0.5 ±
        // 0.1). For k 0, sx is −1 and sy is 1: the bars run (0.42, 0.86) to (0.4, 0.6), then on to
        // (0.14, 0.58).
        const double sx = k % 2 ? 1.0 : -1.0, sy = k < 2 ? 1.0 : -1.0;
        bar(r, b, 0.5 + sx * 0.08, 0.5 + sy * 0.36, 0.5 + sx * 0.1, 0.5 + sy * 0.1, 0.11, 0xFFFF3030);
        bar(r, b, 0.5 + sx * 0.1, 0.5 + sy * 0.1, 0.5 + sx * 0.36, 0.5 + sy * 0.08, 0.11, 0xFFFF3030);
    }
}

void target(Raster& r, const Box& b) {
    // Three concentric discs, only the outer one inked, with radii 0.4, 0.27 and 0.14.
    disc(r, b, 0.5, 0.5, 0.4, 0.4, 0xFFE04040);
    disc(r, b, 0.5, 0.5, 0.27, 0.27, 0xFFFFFFFF, false);
    disc(r, b, 0.5, 0.5, 0.14, 0.14, 0xFFE04040, false);
}

void hibernate(Raster& r, const Box& b) {
    moon(r, b, 0xFF90B8FF);
    // Two dots are added after moon has switched erasing back off, so they paint normally.
    disc(r, b, 0.78, 0.7, 0.06, 0.06, 0xFFFFFFFF);
    disc(r, b, 0.66, 0.86, 0.05, 0.05, 0xFFFFFFFF);
}

void limp(Raster& r, const Box& b) {
    // Two wavy lines at v 0.35 and 0.65, each made of 16 segments. sin(i·π/4) repeats every 8
    // segments, so each line makes two full waves with an amplitude of 0.1.
    for (double v : {0.35, 0.65}) {
        Point last = b.p(0.1, v);
        for (int i = 1; i <= 16; ++i) {
            const double u = 0.1 + 0.8 * i / 16.0;
            const Point next = b.p(u, v + 0.1 * std::sin(i * std::numbers::pi / 4));
            r.line(last, next, b.s(0.09), 0xFF60C060);
            last = next;
        }
    }
}

void mobbFace(Raster& r, const Box& b) {
    // The two horn bars are drawn before the head, so the head covers their lower ends.
    bar(r, b, 0.3, 0.3, 0.2, 0.1, 0.07, 0xFFF0D060);
    bar(r, b, 0.7, 0.3, 0.8, 0.1, 0.07, 0xFFF0D060);
    disc(r, b, 0.5, 0.55, 0.36, 0.34, 0xFF9050C0);
    for (double u : {0.38, 0.62}) {
        disc(r, b, u, 0.5, 0.1, 0.1, 0xFFFFFFFF);
        disc(r, b, u, 0.52, 0.05, 0.05, kInk, false);
    }
}

void bolt(Raster& r, const Box& b) {
    // A single inked six-vertex zigzag.
    r.polygon(points(b, {{0.56, 0.08}, {0.26, 0.56}, {0.48, 0.56}, {0.4, 0.92}, {0.76, 0.4}, {0.54, 0.4}}), 0xFFFFD030,
              kInk, b.outline());
}

using Drawing = void (*)(Raster&, const Box&);

// Name-to-function entry used by findDrawing.
struct NamedDrawing {
    const char* name;
    Drawing draw;
};

// Name lookup table. The lambdas capture nothing, so they convert to the plain pointer type
// Drawing, which lets the array be constexpr; they supply the extra arguments of amulet, potion
// and stairs. Names are compared in full, and the first match wins.
constexpr NamedDrawing kDrawings[] = {
    {"sword", sword},
    {"shield", shield},
    {"amulet", [](Raster& r, const Box& b) { amulet(r, b, false); }},
    {"worn-amulet", [](Raster& r, const Box& b) { amulet(r, b, true); }},
    {"tag", tag},
    {"card", card},
    {"pot", pot},
    {"coins", coins},
    {"cake", cake},
    {"seed", seed},
    {"potion", [](Raster& r, const Box& b) { potion(r, b, 0xFF40C060); }},
    {"elixir", [](Raster& r, const Box& b) { potion(r, b, 0xFFB048D0); }},
    // Any drug, its colour unsaid: the list marks the category, whatever the flask on the floor.
    {"flask", [](Raster& r, const Box& b) { potion(r, b, 0xFFE8E8E8); }},
    {"stairs-down", [](Raster& r, const Box& b) { stairs(r, b, true); }},
    {"stairs-up", [](Raster& r, const Box& b) { stairs(r, b, false); }},
    {"trap", trap},
    {"newspaper", newspaper},
    {"chest", chest},
    {"cross", cross},
    {"check", check},
    {"sparkle", sparkle},
    {"curse", curse},
    {"swirl", swirl},
    {"bubbles", bubbles},
    {"chevrons", chevrons},
    {"hourglass", hourglass},
    {"blind-eye", blindEye},
    {"rainbow", rainbow},
    {"crescent", crescent},
    {"kotatsu", kotatsu},
    {"bowl", bowl},
    {"snowflake", snowflake},
    {"drowsy-eye", drowsyEye},
    {"ghost", ghost},
    {"strong", strong},
    {"star", goldStar},
    {"anger", anger},
    {"target", target},
    {"hibernate", hibernate},
    {"weak", weak},
    {"limp", limp},
    {"mobb", mobbFace},
    {"bolt", bolt},
};

const NamedDrawing* findDrawing(const std::string& name) {
    // Linear scan; returns nullptr when no entry's name equals name.
    for (const NamedDrawing& drawing : kDrawings) {
        if (name == drawing.name) return &drawing;
    }
    return nullptr;
}

}  // namespace

// The 16 names in sheet order; each one is also a key of kDrawings. Drawings such as flask and the
// condition marks can be drawn but are not listed. The vector is built on the first call and lives
// until the program ends, so the returned reference stays valid.
const std::vector<std::string>& itemSheetOrder() {
    static const std::vector<std::string> kOrder = {
        "sword", "shield", "amulet", "worn-amulet", "tag",         "card",      "pot",  "coins",
        "cake",  "seed",   "potion", "elixir",      "stairs-down", "stairs-up", "trap", "newspaper",
    };
    return kOrder;
}

bool isItemDrawing(const std::string& name) { return findDrawing(name) != nullptr; }

bool drawItem(Raster& raster, const std::string& name, double left, double top, double size) {
    // For an unknown name it returns false without touching the raster; otherwise it wraps the
    // pixel square in a Box and calls the drawing.
    const NamedDrawing* drawing = findDrawing(name);
    if (drawing == nullptr) return false;
    drawing->draw(raster, Box{left, top, size});
    return true;
}

}  // namespace Orvex::Tools::ImageGen
