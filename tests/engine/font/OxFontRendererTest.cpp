/*
 * Checks how OxFontRenderer turns marked-up text into sprite draws, using a hand-built
 * OxBitmapFont and the recording drawer from GraphicsTestDoubles. Each draw goes through the
 * fixture's draw(), which clears the recorder, calls drawText and returns the recorded calls.
 * textOf then reads the drawn text back from each call's source rectangle, and penOf reads back
 * where the pen stood. Tables of cases check substitution, tags, colours and pen movement, and a
 * debug capture checks that each missing glyph is reported only once.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/font/OxBitmapFont.h"
#include "engine/font/OxFontRenderer.h"
#include "engine/system/OxStringConvert.h"
#include "tests/engine/thread/DebugCapture.h"
#include "tests/engine/graphics/GraphicsTestDoubles.h"

namespace Orvex::FontLib {
namespace {

using Graphics::OxColor;
using Graphics::Testing::CountedTexture;
using Graphics::Testing::DrawCall;

// The pen starts at (100, 50); penOf subtracts kStartX, and vertical checks add their offsets to
// kStartY.
constexpr float kStartX = 100.0f;
constexpr float kStartY = 50.0f;

// Printable ASCII on page 0, each glyph 10 wide with an advance of 10 and offsets (1, 2); the
// glyph's source left edge encodes its character. '~' lies on page 5, which does not exist.
class FontRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        font_ = std::make_shared<OxBitmapFont>(nullptr);
        font_->fontSize = 16;
        font_->lineHeight = 20;
        // Each glyph's source starts at 10 times its code, so 'A' (65) starts at 650 and textOf
        // gets the character back by dividing by 10; no glyph starts at 0, which textOf and penOf
        // keep for icons.
        for (char16_t c = 0x21; c < 0x7F; ++c) {
            auto g = std::make_shared<OxCharDesc>();
            g->left = float(c) * 10.0f;
            g->right = g->left + 10.0f;
            g->top = 0.0f;
            g->bottom = 16.0f;
            g->xoffset = 1.0f;
            g->yoffset = 2.0f;
            g->xadvance = 10.0f;
            // The font gets only one page below, so '~' tests a glyph whose page does not exist.
            g->page = c == u'~' ? 5 : 0;
            font_->glyphs.insertOrAssign(c, g);
        }
        font_->resizePages(1);
        // A CountedTexture starts with one reference; releasing the test's reference after setPage
        // leaves the font holding the texture.
        page_ = new CountedTexture(1024, 16);
        font_->setPage(0, page_);
        page_->release();
        renderer_ = std::make_unique<OxFontRenderer>(&rig_.renderer, font_);
        renderer_->penX = kStartX;
        renderer_->penY = kStartY;
        icon_ = new CountedTexture(32, 32);
        // Shield's source is the top-left 16x16 of a 32x32 texture, so its source.left of 0 marks
        // icon draws for textOf and penOf.
        renderer_->registerIcon(
            u"Shield", boost::any(OxTextureTagObject(icon_, std::make_shared<OxTextureTagObject::SourceRect>(
                                                                OxTextureTagObject::SourceRect{0, 0, 16, 16}))));
        icon_->release();
    }

    // The result is a reference into the recorder, so the next draw() clears what a caller still
    // holds; each check reads its result before drawing again.
    const std::vector<DrawCall>& draw(const std::u16string& text, const MarkupParameters& parameters = {}) {
        rig_.sprite.calls.clear();
        renderer_->drawText(text, parameters);
        return rig_.sprite.calls;
    }
    // The characters drawn, icons as '#'.
    static std::u16string textOf(const std::vector<DrawCall>& calls) {
        std::u16string out;
        for (const DrawCall& c : calls) {
            // Glyph quads are 16 high, so a call is shown as '#' only when it has no texture, has
            // another height, or has source left 0 like the Shield icon.
            out.push_back(c.texture == nullptr || c.destination.bottom - c.destination.top != 16.0f ||
                                  c.source.left == 0.0f
                              ? u'#'
                              : static_cast<char16_t>(c.source.left / 10.0f));
        }
        return out;
    }
    // Pen x of the n-th draw relative to the start (glyphs are drawn 1 to the right of the pen).
    static float penOf(const std::vector<DrawCall>& calls, std::size_t n) {
        const DrawCall& c = calls.at(n);
        // Glyphs are drawn at the pen plus xoffset 1: 'B' after 'A' lands at 100 + 10 + 1 = 111,
        // which gives pen 10; icons have no offset.
        return c.destination.left - kStartX - (c.source.left == 0.0f ? 0.0f : 1.0f);
    }

    Graphics::Testing::RendererRig rig_;
    std::shared_ptr<OxBitmapFont> font_;
    std::unique_ptr<OxFontRenderer> renderer_;
    CountedTexture* page_ = nullptr;
    CountedTexture* icon_ = nullptr;
};

TEST_F(FontRendererTest, PlaceholdersAndTagsProduceTheStatedText) {
    const std::u16string x = u"x";
    // Per these rows, a placeholder is replaced only when text follows it, d/u/D/U reinterpret
    // sign at 32 and 64 bits, {1abc} and { +1} both pick parameter 1, a format that does not match
    // the value drops it, and an unknown two-letter format stays as written.
    struct Case {
        std::u16string text;
        MarkupParameters parameters;
        std::u16string drawn;
    } cases[] = {
        {u"A{0}B", {x}, u"AxB"},
        {u"A{0}", {x}, u"A{0}"},
        {u"{0}", {x}, u"{0}"},
        {u"{0:d}.", {int32_t(7)}, u"7."},
        {u"{0:u}.", {int32_t(-1)}, u"4294967295."},
        {u"{0:D}.", {uint32_t(4294967295u)}, u"-1."},
        // 64-bit integers are written whole.
        {u"{0:d}.", {int64_t(-5000000000)}, u"-5000000000."},
        {u"{0:U}.", {int64_t(-1)}, u"18446744073709551615."},
        {u"{0:d}|{1:u}.", {uint64_t(18446744073709551615u), uint64_t(5000000000u)}, u"-1|5000000000."},
        {u"{0:f}.", {1.5f}, u"1.500000."},
        {u"{0:d}.", {1.5f}, u"."},
        {u"{0:x}.", {int32_t(7)}, u"."},
        {u"{0:s}.", {static_cast<const char16_t*>(u"cp")}, u"cp."},
        {u"{1abc}.", {x, std::u16string(u"one")}, u"one."},
        {u"{ +1}.", {x, std::u16string(u"one")}, u"one."},
        {u"{12}.", std::vector<boost::any>(13, boost::any(x)), u"x."},
        {u"{0:ab}.", {x}, u"{0:ab}."},
        {u"{}.", {x}, u"{}."},
        {u"a<b", {}, u"a<b"},
        {u"<3>", {}, u""},
        {u"a</COLOR", {}, u"a</COLOR"},
        {u"<#Shield:ICON>A<#Shield:HICON><#Nothing:ICON>", {}, u"#A#"},
        {u"<0:ICON>", {std::u16string(u"Shield")}, u"#"},
        {u"<#UNKNOWN:TAG>ok", {}, u"ok"},
        // Missing and mistyped parameters (script text reaches here): no effect, no crash.
        {u"{5}.", {x}, u"."},
        {u"{-1}.", {x}, u"."},
        {u"<7:COLOR>a<9:ICON>b<4:POSX>c<8:OFFSET>d", {}, u"abcd"},
        {u"<0:COLOR>a<0:ICON>b<0:POSX>c<0:OFFSET>d", {OxColor{1, 0, 0, 1}}, u"abcd"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.drawn, textOf(draw(c.text, c.parameters))) << Orvex::System::narrow(c.text);
    }
    rig_.sprite.calls.clear();
    // drawPlainText reads no markup, so braces and the icon tag are drawn as ordinary glyphs.
    renderer_->drawPlainText(u"{0}<#Shield:ICON>", kStartX, kStartY);
    EXPECT_EQ(u"{0}<#Shield:ICON>", textOf(rig_.sprite.calls));
    // The count is the size of the table plus the drawPlainText call.
    EXPECT_EQ(int(std::size(cases)) + 1, rig_.sprite.resetCalls);  // once per call
    // These read the drawer's state after the last call: alpha blending with the diffuse colour
    // modulating the texture.
    EXPECT_EQ(uint32_t(Graphics::OxTextureBlendModes::kAlphaBlend), rig_.sprite.textureBlend);
    EXPECT_EQ(uint32_t(Graphics::OxDiffuseBlendModes::kModulate), rig_.sprite.diffuseBlend);
}

TEST_F(FontRendererTest, ColourTagsPushAndPopAndNeverCarryOver) {
    using Colours = std::vector<OxColor>;
    const OxColor white{1, 1, 1, 1}, red{1, 0, 0, 1}, green{0, 1, 0, 1};
    // Each call keeps the diffuse colour at its draw: "<#0.5:COLOR>" changes only the red of the
    // green on top, an unmatched </COLOR> stays white, and a tag inside a substituted parameter
    // colours what follows it.
    struct Case {
        std::u16string text;
        MarkupParameters parameters;
        Colours colours;
    } cases[] = {
        {u"<#1.0,0.0,0.0,1.0:COLOR>r</COLOR>w", {}, {red, white}},
        {u"<#1,0,0,1:COLOR><0:COLOR>g</COLOR>r</COLOR>w", {green}, {green, red, white}},
        {u"</COLOR>w<#0,1,0,1:COLOR>g</COLOR></COLOR>w", {}, {white, green, white}},
        {u"<#0,1,0,1:COLOR><#0.5:COLOR>h", {}, {OxColor{0.5f, 1, 0, 1}}},
        {u"<#0,1,0,1:COLOR>g", {}, {green}},
        {u"w", {}, {white}},  // nothing carried from the previous call
        {u"{0}.", {std::u16string(u"<#1,0,0,1:COLOR>r")}, {red, red}},
        {u"<0:COLOR>w", {std::u16string(u"not a colour")}, {white}},
    };
    for (const Case& c : cases) {
        const auto& calls = draw(c.text, c.parameters);
        ASSERT_EQ(c.colours.size(), calls.size()) << Orvex::System::narrow(c.text);
        for (std::size_t i = 0; i < calls.size(); ++i) {
            const OxColor got{calls[i].colour[0], calls[i].colour[1], calls[i].colour[2], calls[i].colour[3]};
            EXPECT_EQ(c.colours[i], got) << Orvex::System::narrow(c.text) << " draw " << i;
        }
    }
}

TEST_F(FontRendererTest, PenMovesByTheStatedAdvances) {
    struct Case {
        std::u16string text;
        MarkupParameters parameters;
        bool monospace;
        std::vector<float> pens;  // pen x of each draw, relative to the start
    } cases[] = {
        {u"AB", {}, false, {0, 10}},
        {u"<#Shield:ICON>A", {}, false, {0, 16}},
        {u"<#Shield:HICON>A", {}, false, {0, 8}},
        {u"<#Nobody:ICON>A", {}, false, {0}},
        {u"AB<#10:POSX>C", {}, false, {0, 10, 10}},
        {u"A<0:POSX>C", {25.0f}, false, {0, 25}},
        {u"<#2:OFFSET>A", {}, false, {16}},
        {u"A<0:OFFSET>B", {int32_t(-1)}, false, {0, 2}},
        {u"A<0:OFFSET>B", {int64_t(2)}, false, {0, 26}},
        {u"A B\u3000C", {}, false, {0, 18, 44}},
        {u"\tA\tB", {}, false, {32, 66}},
        {u"\u3042A", {}, false, {16}},  // no glyph: the pen moves by the font size
        {u"~A", {}, false, {10}},       // a glyph on a missing page is not drawn, the pen moves
        {u"AB C\u3000D<#Shield:ICON>E", {}, true, {0, 12, 30, 54, 66, 78}},
        {u"\tA", {}, true, {24}},
    };
    // With monospace width 12, glyphs and icons move 12 and a space 6: 0, 12, 24 + 6 = 30, 42 + 12
    // = 54, 66, 78. A leading tab moves 24, which is twice that width.
    for (const Case& c : cases) {
        renderer_->monospace = c.monospace;
        renderer_->monospaceWidth = c.monospace ? 12.0f : 0.0f;
        const auto& calls = draw(c.text, c.parameters);
        ASSERT_EQ(c.pens.size(), calls.size()) << Orvex::System::narrow(c.text);
        for (std::size_t i = 0; i < calls.size(); ++i) {
            EXPECT_FLOAT_EQ(c.pens[i], penOf(calls, i)) << Orvex::System::narrow(c.text) << " draw " << i;
        }
    }
    // After "\n" the pen returns to the start and the top is kStartY + line height 20 + yoffset 2.
    renderer_->monospace = false;
    const auto& lines = draw(u"AB\nC");
    ASSERT_EQ(3u, lines.size());
    EXPECT_FLOAT_EQ(0.0f, penOf(lines, 2));
    EXPECT_FLOAT_EQ(kStartY + 20.0f + 2.0f, lines[2].destination.top);
    // The icon's rectangle and source.
    const auto& icon = draw(u"<#Shield:ICON>");
    ASSERT_EQ(1u, icon.size());
    EXPECT_EQ(icon_, icon[0].texture);
    EXPECT_FLOAT_EQ(kStartY + 16.0f, icon[0].destination.bottom);
    EXPECT_FLOAT_EQ(16.0f, icon[0].source.right);
    // Once removed, the tag acts like an unknown icon: nothing is drawn.
    renderer_->removeIcon(u"Shield");
    EXPECT_TRUE(draw(u"<#Shield:ICON>").empty());
}

// A character the font lacks is named on the debug output once per font, however many frames
// draw it; drawn glyphs, blanks and tags name nothing.
TEST_F(FontRendererTest, AMissingGlyphIsNamedOncePerFont) {
    font_->name = u"font_01";
    DebugCapture capture;
    // Three frames of ten glyph lookups give only two lines; A, the spaces, the icon and the
    // newline report nothing.
    for (int frame = 0; frame < 3; ++frame) {
        draw(u"A\u691C B\u3000<#Shield:ICON>\u691C\u67FB\n");
    }
    EXPECT_EQ((std::vector<std::u16string>{u"font \"font_01\" has no glyph for U+691C \"\u691C\"",
                                           u"font \"font_01\" has no glyph for U+67FB \"\u67FB\""}),
              capture.lines());

    // Another font with the same gap names it again; so does this font after a reload.
    auto other = std::make_shared<OxBitmapFont>(nullptr);
    other->name = u"font_00";
    other->fontSize = 16;
    // A second renderer on another font with the same gap reports it again under that font's name.
    OxFontRenderer otherRenderer(&rig_.renderer, other);
    otherRenderer.drawText(u"\u691C\u691C", {});
    // After a reset the font reports the same character again, which is the fourth line.
    font_->reset();
    font_->name = u"font_01";
    draw(u"\u691C");
    const auto lines = capture.lines();
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ(u"font \"font_00\" has no glyph for U+691C \"\u691C\"", lines[2]);
    EXPECT_EQ(u"font \"font_01\" has no glyph for U+691C \"\u691C\"", lines[3]);
}

}  // namespace
}  // namespace Orvex::FontLib
