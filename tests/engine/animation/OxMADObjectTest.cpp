/*
 * Tests for OxMADObject's frame timing, looping and stopping, numeric and named play ranges,
 * texture reference counts, cutting textures into chips, drawing, and saving and loading state.
 * Three hand-written fakes stand in for the graphics layer: CountedTexture only counts references,
 * RecordingSpriteDraw snapshots the drawer state at every draw, and SpriteRenderer hands that
 * recorder to the object. addFrames builds one 32-pixel chip per animation entry, so a frame's
 * index fixes both its source rectangle and its place in time. Most cases drive the object only
 * through play, update, pause and stop, then read back time, index and state.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/animation/OxMADObject.h"
#include "engine/serialization/OxSerializer.h"

namespace {

using Orvex::Graphics::IOrvexTexture;
using Orvex::Graphics::OxRect;
using Orvex::MossbellLib::OxAnimationData;
using Orvex::MossbellLib::OxChipData;
using Orvex::MossbellLib::OxMADObject;
using Orvex::Serialization::OxSerializer;

// A texture that only counts its references (it lives on the test's stack).
class CountedTexture : public IOrvexTexture {
public:
    uint32_t retain() override { return ++refs; }
    uint32_t release() override { return --refs; }
    uint32_t getRefCount() const override { return refs; }
    int32_t setData(Orvex::Graphics::IOrvexTextureData*) override { return 0; }
    Orvex::Graphics::IOrvexTextureData* getData() override { return nullptr; }
    uint32_t getWidth() const override { return 0; }
    uint32_t getHeight() const override { return 0; }
    const char16_t* getName() const override { return nullptr; }
    // Starts at 1 for the test's own hold on the stack object, so after the object adds and later
    // releases a texture the count returns to 1 instead of 0.
    uint32_t refs = 1;
};

// One draw request as the recorder saw it, including the blend modes and colour that were set on
// the drawer at that moment.
struct DrawCall {
    bool rotated = false;
    IOrvexTexture* texture = nullptr;
    // Lets a test see whether the object held an extra reference only for the length of the draw:
    // the draw test expects 3 here and 2 afterwards.
    uint32_t textureRefsDuringDraw = 0;
    OxRect destination;
    OxRect source;
    float angle = 0.0f;
    uint32_t textureBlend = 0;
    uint32_t diffuseBlend = 0;
    float color[4] = {};
};

// Records what a frame's draw asked of the sprite drawer.
class RecordingSpriteDraw : public Orvex::Graphics::IOrvexSpriteDraw {
public:
    uint32_t retain() override { return 1; }
    uint32_t release() override { return 1; }
    uint32_t getRefCount() const override { return 1; }
    int32_t begin() override { return 0; }
    int32_t end() override { return 0; }
    // Restores the same defaults as the field initialisers below, so a draw that resets and then
    // sets only some states is recorded with the defaults for the rest; the counter lets the draw
    // test check that one draw resets once.
    void resetStates() override {
        ++resets;
        textureBlend_ = 2;
        diffuseBlend_ = 1;
        for (float& c : color_) c = 1.0f;
    }
    void setTextureBlendMode(uint32_t mode) override { textureBlend_ = mode; }
    uint32_t getTextureBlendMode() const override { return textureBlend_; }
    void setDiffuseBlendMode(uint32_t mode) override { diffuseBlend_ = mode; }
    uint32_t getDiffuseBlendMode() const override { return diffuseBlend_; }
    void setDiffuseColor(float r, float g, float b, float a) override {
        color_[0] = r;
        color_[1] = g;
        color_[2] = b;
        color_[3] = a;
    }
    void getDiffuseColor(float out[4]) const override {
        for (int i = 0; i < 4; ++i) out[i] = color_[i];
    }
    int32_t drawFill(const float*, const OxRect*) override { return 0; }
    // Both draw entry points share one recorder; the rotated flag and angle tell the plain path
    // from the rotate-about-centre path.
    int32_t draw(IOrvexTexture* texture, const OxRect* destination, const OxRect* source) override {
        return record(false, texture, destination, source, 0.0f);
    }
    int32_t drawCenterRotationZ(IOrvexTexture* texture, const OxRect* destination, const OxRect* source,
                                float angle) override {
        return record(true, texture, destination, source, angle);
    }

    std::vector<DrawCall> calls;
    int resets = 0;
    int32_t result = 0;

private:
    // Copies the rectangles by value, so a later change by the object cannot alter what was
    // recorded; both rectangle pointers are dereferenced, so a draw that reaches here must pass
    // real rectangles.
    int32_t record(bool rotated, IOrvexTexture* texture, const OxRect* destination, const OxRect* source, float angle) {
        DrawCall call;
        call.rotated = rotated;
        call.texture = texture;
        // A null texture is recorded as zero references, which the bad-index test relies on.
        call.textureRefsDuringDraw = texture ? texture->getRefCount() : 0;
        call.destination = *destination;
        call.source = *source;
        call.angle = angle;
        call.textureBlend = textureBlend_;
        call.diffuseBlend = diffuseBlend_;
        getDiffuseColor(call.color);
        calls.push_back(call);
        // Tests set result to a failure code to check that the object passes the drawer's failure
        // back from draw.
        return result;
    }
    uint32_t textureBlend_ = 2;
    uint32_t diffuseBlend_ = 1;
    float color_[4] = {1, 1, 1, 1};
};

// A renderer that only hands out its sprite drawer.
class SpriteRenderer : public Orvex::Graphics::IOrvexRenderer {
public:
    uint32_t retain() override { return 1; }
    uint32_t release() override { return 1; }
    uint32_t getRefCount() const override { return 1; }
    // Every member except getSpriteDraw fails or returns null, so a draw that used any other
    // renderer service would show up as a failed draw.
    int32_t shutdown() override { return kFail; }
    int32_t reset(const Orvex::Graphics::OxGraphicsParameters*) override { return kFail; }
    Orvex::Graphics::IOrvexTextureManager* getTextureManager() override { return nullptr; }
    Orvex::Graphics::IOrvexSpriteDraw* getSpriteDraw() override { return &sprite; }
    Orvex::Graphics::IOrvexRenderCommandFactory* getRenderCommandFactory() override { return nullptr; }
    Orvex::Graphics::IOrvexGraphics* getGraphics() override { return nullptr; }
    int32_t reserved9(uint32_t, uint32_t) override { return kFail; }
    int32_t clear(uint32_t, uint32_t, float, uint32_t) override { return kFail; }
    int32_t beginScene() override { return kFail; }
    int32_t endScene() override { return kFail; }
    int32_t present() override { return kFail; }
    int32_t presentRect(Platform::Gpu::WindowHandle, const float*, const float*) override { return kFail; }
    int32_t setRenderState(uint32_t, bool) override { return kFail; }
    int32_t getRenderState(uint32_t, bool*) override { return kFail; }
    void beginRecordStates() override {}
    void restoreRecordedStates() override {}
    int32_t setTextureFilter(uint32_t, uint32_t) override { return kFail; }
    uint32_t getTextureFilter(uint32_t) override { return 0; }
    IOrvexTexture* getRenderTarget() override { return nullptr; }
    int32_t setRenderTarget(IOrvexTexture*) override { return kFail; }
    int32_t setTexture(uint32_t, IOrvexTexture*) override { return kFail; }
    int32_t setWorldTransform(const float*) override { return kFail; }
    int32_t getWorldTransform(float*) override { return kFail; }
    int32_t setCamera(Orvex::Graphics::IOrvexCamera*) override { return kFail; }
    Orvex::Graphics::IOrvexCamera* getCamera() override { return nullptr; }
    int32_t drawGrid(uint32_t) override { return kFail; }
    int32_t drawLines(const float (*)[3], uint32_t, uint32_t) override { return kFail; }
    int32_t reserved30(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) override { return kFail; }
    int32_t drawBox(const Orvex::Graphics::OxOrientedBox*, uint32_t) override { return kFail; }
    int32_t drawSphere(const Orvex::Graphics::OxSphere*, uint32_t) override { return kFail; }
    int32_t drawMesh(Orvex::Graphics::IOrvexMesh*) override { return kFail; }
    int32_t drawRenderObject(Orvex::Graphics::IOrvexRenderObject*) override { return kFail; }
    int32_t drawParticles(Orvex::Graphics::IOrvexParticles*) override { return kFail; }
    int32_t testDevice() override { return kFail; }

    // Public so the tests can read the recorded calls and set the drawer's result.
    RecordingSpriteDraw sprite;

private:
    static constexpr int32_t kFail = Orvex::Graphics::kOxErrFailed;
};

// Frames of the given lengths, each on a chip of its own (32 x 32 at x = 32 * index).
void addFrames(OxMADObject& object, std::initializer_list<float> lengths) {
    for (float length : lengths) {
        auto chip = std::make_shared<OxChipData>(0);
        const auto index = static_cast<uint32_t>(object.getChipList().size());
        chip->setChipRectangle(32.0f * index, 0.0f, 32.0f * index + 32.0f, 32.0f);
        object.getChipList().push_back(chip);
        object.getAnimationDataList().push_back(std::make_shared<OxAnimationData>(index, length));
    }
}

// Applies the same step several times, each as its own update.
void updateTimes(OxMADObject& object, int count, float dt) {
    for (int i = 0; i < count; ++i) object.update(dt);
}

// Three 10-long frames span 0..30; the two cases differ only in what happens once the time passes
// 30.
TEST(OxMADObjectTest, PlaysFramesInTimeAndStopsOrLoopsAtTheEnd) {
    struct Case {
        bool loop;
        uint32_t state, index;
        float time;
    };
    for (const Case& c : {Case{false, OxMADObject::kStopped, 0, 0.0f}, Case{true, OxMADObject::kPlaying, 0, 6.0f}}) {
        SCOPED_TRACE(c.loop);
        OxMADObject object;
        addFrames(object, {10, 10, 10});
        object.setLoopPlay(c.loop);
        object.play();
        // The tests expect each update to settle the frame and the end check from the time the
        // previous step reached and only then add its own step: after eight steps of 4 the time is
        // 32, past the end, while the index still comes from 28.
        updateTimes(object, 8, 4.0f);
        EXPECT_EQ(object.getCurrentTime(), 32.0f);
        EXPECT_EQ(object.getCurrentIndex(), 2u);
        // Settling 32: without loop the object stops and rewinds to index 0 and time 0; with loop
        // the 2 past the end is kept and the step of 4 added, giving 6 on entry 0.
        object.update(4.0f);
        EXPECT_EQ(object.getState(), c.state);
        EXPECT_EQ(object.getCurrentIndex(), c.index);
        EXPECT_EQ(object.getCurrentTime(), c.time);
    }
}

TEST(OxMADObjectTest, PlayRangeStartsAtItsFirstFrameAndCarriesTheOvershootWhenLooping) {
    for (bool loop : {false, true}) {
        SCOPED_TRACE(loop);
        OxMADObject object;
        addFrames(object, {10, 10, 10});
        object.setLoopPlay(loop);
        // Entries 1..2 of three 10-long frames span from the start of entry 1 at 10 to the end of
        // entry 2 at 30.
        ASSERT_TRUE(object.setPlayRangeFromAnimationData(1, 2));
        EXPECT_EQ(object.getPlayRangeStart(), 10.0f);
        EXPECT_EQ(object.getPlayRangeEnd(), 30.0f);
        // Playing with a range enabled starts at the range start, not at time 0.
        object.play();
        EXPECT_EQ(object.getCurrentIndex(), 1u);
        EXPECT_EQ(object.getCurrentTime(), 10.0f);
        updateTimes(object, 3, 7.0f);  // 17, 24, 31 (entry 2)
        EXPECT_EQ(object.getCurrentIndex(), 2u);
        // The overshoot of 1 is measured from the range start, not from 0, so the looped time is
        // 10 + 1 + 7.
        object.update(7.0f);  // 31 >= 30
        if (loop) {
            EXPECT_EQ(object.getState(), OxMADObject::kPlaying);
            EXPECT_EQ(object.getCurrentIndex(), 1u);
            EXPECT_EQ(object.getFrameStartTime(), 10.0f);
            EXPECT_EQ(object.getCurrentTime(), 18.0f);  // sought to 11, plus the step
        } else {
            EXPECT_EQ(object.getState(), OxMADObject::kStopped);
            EXPECT_EQ(object.getCurrentTime(), 0.0f);
        }
    }
}

TEST(OxMADObjectTest, PauseKeepsTheTimeAndStopRewindsToTheRangeStart) {
    OxMADObject object;
    addFrames(object, {10, 10, 10});
    // 15 falls inside entry 1 (10..20), so a range may start partway through a frame.
    ASSERT_TRUE(object.setPlayRange(15.0f, 30.0f));
    object.play();
    EXPECT_EQ(object.getCurrentTime(), 15.0f);
    object.update(3.0f);
    // Pause keeps the time at 18; the next update adds nothing, and play resumes from 18 instead
    // of restarting.
    object.pause();
    object.update(3.0f);  // paused: no advance
    object.play();
    EXPECT_EQ(object.getCurrentTime(), 18.0f);
    // Stop rewinds the time to 0, yet the next play starts again at the range start of 15, not at
    // 0.
    object.stop();
    EXPECT_TRUE(object.isStop());
    EXPECT_EQ(object.getCurrentTime(), 0.0f);
    object.play();
    EXPECT_EQ(object.getCurrentTime(), 15.0f);
    EXPECT_EQ(object.getCurrentIndex(), 1u);
}

TEST(OxMADObjectTest, AnObjectWithoutFramesNeitherPlaysNorDraws) {
    OxMADObject object;
    SpriteRenderer renderer;
    // With no entries play leaves the object stopped, and pause on a stopped object changes
    // nothing.
    object.play();
    EXPECT_TRUE(object.isStop());
    object.pause();
    // No frame to draw means draw fails before reaching the sprite drawer.
    EXPECT_FALSE(object.draw(&renderer, 0, 0));
    EXPECT_TRUE(renderer.sprite.calls.empty());
}

TEST(OxMADObjectTest, FramesWithoutLengthOrHugeStepsDoNotHangTheLoop) {
    OxMADObject still;
    // Two zero-length frames give a lap of 0, so wrapping by removing whole laps could never get
    // below the end; the looping object must still stay playing at time 0.
    addFrames(still, {0, 0});
    still.setLoopPlay(true);
    still.play();
    still.update(1.0f);
    EXPECT_EQ(still.getState(), OxMADObject::kPlaying);
    EXPECT_EQ(still.getCurrentTime(), 0.0f);

    OxMADObject fast;
    addFrames(fast, {0.01f, 0.02f});
    fast.setLoopPlay(true);
    fast.play();
    // A lap of 0.03 against a step of 3e9: taking off one lap at a time would never change a float
    // that large, so the wrap has to cover many laps at once and land inside 0..0.03.
    fast.update(3.0e9f);
    fast.update(0.0f);  // many laps at once
    EXPECT_EQ(fast.getState(), OxMADObject::kPlaying);
    EXPECT_LT(fast.getCurrentTime(), 0.03f);
    EXPECT_LT(fast.getCurrentIndex(), 2u);
}

TEST(OxMADObjectTest, LengthsChangedWhilePlayingCountAtTheNextLap) {
    // The object keeps the sum of its lengths between updates; a length set or a frame added
    // since must still move where a step of several laps lands.
    struct Case {
        const char* what;
        void (*change)(OxMADObject&);
        std::initializer_list<float> lengths;  // the frames after the change
    };
    // Each change leaves the object with a different total than the 30 it had before, so using the
    // old total would land the 110 reached after the next step somewhere else than on a fresh
    // object built with the new lengths.
    const Case cases[] = {
        {"a length set", [](OxMADObject& o) { o.getAnimationDataList().at(1)->setTimeLength(25.0f); }, {10, 25, 10}},
        {"a frame added", [](OxMADObject& o) { addFrames(o, {15}); }, {10, 10, 10, 15}},
        {"a frame taken out", [](OxMADObject& o) { o.getAnimationDataList().removeAt(2); }, {10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OxMADObject changed;
        addFrames(changed, {10, 10, 10});
        OxMADObject fresh;
        addFrames(fresh, c.lengths);
        for (OxMADObject* object : {&changed, &fresh}) {
            object->setLoopPlay(true);
            object->play();
            object->update(1.0f);
        }
        c.change(changed);
        for (OxMADObject* object : {&changed, &fresh}) {
            object->update(109.0f);  // laps of the new lengths, then part of one
            object->update(0.0f);
        }
        // Time, index and frame start must all match the fresh object, so the whole lap layout,
        // not only the total, has to come from the current lengths.
        EXPECT_EQ(changed.getCurrentTime(), fresh.getCurrentTime());
        EXPECT_EQ(changed.getCurrentIndex(), fresh.getCurrentIndex());
        EXPECT_EQ(changed.getFrameStartTime(), fresh.getFrameStartTime());
    }
}

TEST(OxMADObjectTest, RefusesBadPlayRangesAndRates) {
    OxMADObject object;
    addFrames(object, {10, 10});
    struct Range {
        float start, end;
    };
    // Refused: an empty range, a negative start or end, and a start after the end; a refused range
    // leaves play ranges disabled.
    for (const Range& r : {Range{5, 5}, Range{-1, 3}, Range{3, -1}, Range{6, 5}}) {
        EXPECT_FALSE(object.setPlayRange(r.start, r.end)) << r.start << ".." << r.end;
    }
    EXPECT_FALSE(object.isPlayRangeEnabled());
    // With two entries the last index 2 is out of range, and a first index after the last is
    // refused as well.
    EXPECT_FALSE(object.setPlayRangeFromAnimationData(0, 2));
    EXPECT_FALSE(object.setPlayRangeFromAnimationData(1, 0));
    // The play range list is empty, so index 0 does not exist.
    EXPECT_FALSE(object.applyPlayRangeDataFromIndex(0));
    // A zero or negative rate is refused and the default of 60 stays.
    EXPECT_FALSE(object.setFPS(0.0f));
    EXPECT_FALSE(object.setFPS(-3.0f));
    EXPECT_EQ(object.getFPS(), 60.0f);
    EXPECT_TRUE(object.setFPS(30.0f));
}

// Lengths 1, 2, 3, 4 give entry starts 0, 1, 3, 6 and an end of 10.
TEST(OxMADObjectTest, NamedPlayRangesSelectAndReportTheFirstMatch) {
    OxMADObject object;
    addFrames(object, {1, 2, 3, 4});
    auto& ranges = object.getPlayRangeList();
    ranges.push_back(std::make_shared<OxMADObject::OxPlayRangeData>(0, 1, u"歩く"));
    ranges.push_back(std::make_shared<OxMADObject::OxPlayRangeData>(2, 3, u"走る"));
    // A second range shares the name of the one before it, so that name lookups can be checked to
    // stop at the first match.
    ranges.push_back(std::make_shared<OxMADObject::OxPlayRangeData>(3, 3, u"走る"));
    EXPECT_FALSE(object.applyPlayRangeDataFromName(u"跳ぶ"));
    // The first match, entries 2..3, spans from 3 to 10; the later duplicate (3..3) is never
    // chosen.
    ASSERT_TRUE(object.applyPlayRangeDataFromName(u"走る"));
    EXPECT_EQ(object.getPlayRangeStart(), 3.0f);
    EXPECT_EQ(object.getPlayRangeEnd(), 10.0f);
    EXPECT_TRUE(object.isPlayingFromPlayRangeName(u"走る"));
    EXPECT_TRUE(object.isPlayingFromPlayRangeIndex(1));
    // Only the range actually applied counts as playing, even though the duplicate at index 2
    // carries the same name.
    EXPECT_FALSE(object.isPlayingFromPlayRangeIndex(2));
    EXPECT_FALSE(object.isPlayingFromPlayRangeIndex(7));
    ASSERT_TRUE(object.applyPlayRangeDataFromIndex(0));
    EXPECT_TRUE(object.isPlayingFromPlayRangeName(u"歩く"));
}

// Both textures report a size of 0, so the grid comes from the arguments alone: 64 and 32 give
// four 32-by-32 cells per texture, filled row by row, and a zero for either argument is refused.
TEST(OxMADObjectTest, CreateCutsEveryTextureRowByRow) {
    CountedTexture first, second;  // outlive the object, which releases them
    OxMADObject object;
    object.addTexture(&first, u"a.png");
    object.addTexture(&second, u"b.png");
    EXPECT_FALSE(object.create(0, 32, 1.0f));
    EXPECT_FALSE(object.create(64, 0, 1.0f));
    ASSERT_TRUE(object.create(64, 32, 1.0f));
    ASSERT_EQ(object.getChipList().size(), 8u);
    ASSERT_EQ(object.getAnimationDataList().size(), 8u);
    const float cells[4][2] = {{0, 0}, {32, 0}, {0, 32}, {32, 32}};
    for (uint32_t i = 0; i < 8; ++i) {
        const auto chip = object.getChipList().at(i);
        // Chips are numbered across textures, so chips 0..3 use texture 0 and chips 4..7 use
        // texture 1.
        EXPECT_EQ(chip->textureIndex, i / 4);
        EXPECT_EQ(chip->left, cells[i % 4][0]);
        EXPECT_EQ(chip->top, cells[i % 4][1]);
        EXPECT_EQ(chip->right, cells[i % 4][0] + 32);
        EXPECT_EQ(chip->bottom, cells[i % 4][1] + 32);
        const auto entry = object.getAnimationDataList().at(i);
        EXPECT_EQ(entry->chipIndex, i);
        EXPECT_EQ(entry->timeLength(), 1.0f);
        // Each created entry shows its own chip for the given length of 1 with texture blend mode
        // 2, the same value the drawer's reset restores.
        EXPECT_EQ(entry->textureBlendMode, 2u);
    }
}

TEST(OxMADObjectTest, TexturesAreHeldOnceAndReleasedWhenRemoved) {
    CountedTexture texture, other;
    {
        OxMADObject object;
        // Adding takes one reference, so each count goes from 1 to 2.
        object.addTexture(&texture, u"t.png");
        object.addTexture(&other, u"o.png");
        EXPECT_EQ(texture.refs, 2u);
        // getTexture hands back a pointer with an extra reference that the caller has to release.
        IOrvexTexture* got = object.getTexture(0);
        EXPECT_EQ(got, &texture);
        EXPECT_EQ(texture.refs, 3u);
        got->release();
        // Index 2 is past the two textures, so no texture and no reference come back.
        EXPECT_EQ(object.getTexture(2), nullptr);
        EXPECT_FALSE(object.removeTexture(nullptr));
        // Removing drops the object's own reference, and only that one texture leaves the list.
        EXPECT_TRUE(object.removeTexture(&texture));
        EXPECT_EQ(texture.refs, 1u);
        EXPECT_EQ(object.getTextureCount(), 1u);
    }
    // Destroying the object releases every texture it still holds, here the second one.
    EXPECT_EQ(other.refs, 1u);
}

TEST(OxMADObjectTest, DrawsTheCurrentFrameWithItsAttributes) {
    CountedTexture texture;
    SpriteRenderer renderer;
    OxMADObject object;
    object.addTexture(&texture, u"t.png");
    addFrames(object, {10, 10});
    auto entry = object.getAnimationDataList().at(1);
    entry->setDrawOffset(5.0f, 6.0f);
    entry->setDrawScale(2.0f, 1.0f);
    entry->setColor(0.5f, 0.25f, 1.0f, 0.75f);
    entry->textureBlendMode = 3;
    entry->diffuseBlendMode = 2;

    // A stopped object draws nothing and reports failure.
    EXPECT_FALSE(object.draw(&renderer, 100, 200));  // stopped
    object.play();
    object.update(10.0f);
    object.update(0.0f);  // now on entry 1
    // After the zero step settles the time of 10, the object is on entry 1 and draws chip 1.
    ASSERT_TRUE(object.draw(&renderer, 100, 200));
    ASSERT_EQ(renderer.sprite.calls.size(), 1u);
    const DrawCall& call = renderer.sprite.calls[0];
    EXPECT_FALSE(call.rotated);
    EXPECT_EQ(call.texture, &texture);
    // During the draw the object holds its own reference plus one taken for the draw, and releases
    // the second once the draw is over.
    EXPECT_EQ(call.textureRefsDuringDraw, 3u);
    EXPECT_EQ(texture.refs, 2u);
    // Unscaled 105..137 x 206..238; twice as wide about its centre.
    EXPECT_EQ(call.destination.left, 89.0f);
    // Offset 5 and 6 move the 32-pixel chip to 105..137 by 206..238; a horizontal scale of 2 about
    // the centre 121 stretches the half width from 16 to 32.
    EXPECT_EQ(call.destination.right, 153.0f);
    EXPECT_EQ(call.destination.top, 206.0f);
    EXPECT_EQ(call.destination.bottom, 238.0f);
    EXPECT_EQ(call.source.left, 32.0f);
    EXPECT_EQ(call.source.right, 64.0f);
    EXPECT_EQ(call.textureBlend, 3u);
    EXPECT_EQ(call.diffuseBlend, 2u);
    EXPECT_EQ(call.color[1], 0.25f);
    // One reset per draw, after which the entry's blend modes and colour are applied, as the
    // recorded call shows.
    EXPECT_EQ(renderer.sprite.resets, 1);

    // A non-zero rotation switches to the rotate-about-centre draw with that angle.
    entry->setDrawRotationZ(0.5f);
    renderer.sprite.result = Orvex::Graphics::kOxErrFailed;
    object.pause();  // paused objects still draw
    // The drawer's failure comes back from draw as false, while the call is still recorded.
    EXPECT_FALSE(object.draw(&renderer, 0, 0));
    ASSERT_EQ(renderer.sprite.calls.size(), 2u);
    EXPECT_TRUE(renderer.sprite.calls[1].rotated);
    EXPECT_EQ(renderer.sprite.calls[1].angle, 0.5f);
}

TEST(OxMADObjectTest, BadChipOrTextureIndicesFromScriptsAreSafe) {
    CountedTexture texture;
    SpriteRenderer renderer;
    OxMADObject object;
    object.addTexture(&texture, u"t.png");
    addFrames(object, {10});
    object.play();

    object.getChipList().at(0)->textureIndex = 9;  // draws without a texture
    EXPECT_TRUE(object.draw(&renderer, 0, 0));
    ASSERT_EQ(renderer.sprite.calls.size(), 1u);
    EXPECT_EQ(renderer.sprite.calls[0].texture, nullptr);

    object.getAnimationDataList().at(0)->chipIndex = 5;  // draws nothing
    // A chip index past the single chip draws nothing and fails; a null renderer fails too.
    EXPECT_FALSE(object.draw(&renderer, 0, 0));
    EXPECT_EQ(renderer.sprite.calls.size(), 1u);
    EXPECT_FALSE(object.draw(nullptr, 0, 0));
}

TEST(OxMADObjectTest, SavedStateRoundTripsWithTheDocumentedLayout) {
    OxMADObject saved;
    addFrames(saved, {10, 10, 10});
    saved.setFPS(24.0f);
    saved.setLoopPlay(true);
    saved.getPlayRangeList().push_back(std::make_shared<OxMADObject::OxPlayRangeData>(1, 2, u"攻撃"));
    saved.getPlayRangeList().push_back(std::make_shared<OxMADObject::OxPlayRangeData>(0, 0));
    // Entries 1..2 give the range 10..30, so play starts at 10; after steps of 7 and 7 the time is
    // 24 while the index was settled at 17, on entry 1.
    saved.applyPlayRangeDataFromIndex(0);
    saved.play();
    saved.update(7.0f);
    saved.update(7.0f);  // time 24, entry 1

    OxSerializer stream;
    ASSERT_TRUE(saved.serialize(stream));
    // A fixed part of 34 bytes, then per range two 4-byte indices and a 16-bit name: the
    // two-letter name takes 3 units and the empty name 1.
    EXPECT_EQ(stream.getBuffer().size(), 34u + (8 + 3 * 2) + (8 + 2));
    EXPECT_EQ(stream.getBuffer()[20], 1);  // loopPlay after five 4-byte fields

    OxMADObject loaded;
    addFrames(loaded, {10, 10, 10});
    // Going back to reading before each load lets the same bytes be read three times; after the
    // first load nothing may remain.
    stream.setWriting(false);
    ASSERT_TRUE(loaded.serialize(stream));
    EXPECT_EQ(stream.getRemaining(), 0u);
    EXPECT_EQ(loaded.getFPS(), 24.0f);
    EXPECT_EQ(loaded.getState(), OxMADObject::kPlaying);
    EXPECT_EQ(loaded.getCurrentTime(), 24.0f);
    EXPECT_EQ(loaded.getFrameStartTime(), 10.0f);
    EXPECT_EQ(loaded.getCurrentIndex(), 1u);
    EXPECT_TRUE(loaded.getLoopPlay());
    EXPECT_TRUE(loaded.isPlayRangeEnabled());
    EXPECT_EQ(loaded.getPlayRangeEnd(), 30.0f);
    ASSERT_EQ(loaded.getPlayRangeList().size(), 2u);
    EXPECT_EQ(loaded.getPlayRangeList().at(0)->name, u"攻撃");
    EXPECT_EQ(loaded.getPlayRangeList().at(1)->lastIndex, 0u);
    EXPECT_TRUE(loaded.isPlayingFromPlayRangeName(u"攻撃"));

    // Fewer frames than the save's current index: back to the first frame; none: stopped.
    OxMADObject shorter;
    // The saved index 1 does not exist with one frame, so loading falls back to index 0 and keeps
    // playing; with no frames at all the object ends up stopped at time 0.
    addFrames(shorter, {10});
    stream.setWriting(false);
    ASSERT_TRUE(shorter.serialize(stream));
    EXPECT_EQ(shorter.getCurrentIndex(), 0u);
    EXPECT_EQ(shorter.getState(), OxMADObject::kPlaying);
    OxMADObject empty;
    stream.setWriting(false);
    ASSERT_TRUE(empty.serialize(stream));
    EXPECT_TRUE(empty.isStop());
    EXPECT_EQ(empty.getCurrentTime(), 0.0f);
}

TEST(OxMADObjectTest, DamagedSavesAreRefusedAndLeaveTheObjectAsItWas) {
    OxMADObject saved;
    saved.getPlayRangeList().push_back(std::make_shared<OxMADObject::OxPlayRangeData>(0, 1, u"x"));
    OxSerializer good;
    ASSERT_TRUE(saved.serialize(good));
    const std::vector<uint8_t> bytes = good.getBuffer();

    // Builds a reading stream over the given bytes, used to feed damaged copies of a good save.
    auto withBytes = [](std::vector<uint8_t> data) {
        OxSerializer stream;
        stream.getBuffer() = std::move(data);
        stream.setWriting(false);
        return stream;
    };
    std::vector<uint8_t> hugeCount = bytes;
    // Bytes 30..33 hold the play-range count; this value asks for far more ranges than there are
    // bytes left.
    hugeCount[30] = 0xFF;
    hugeCount[31] = 0xFF;
    hugeCount[32] = 0xFF;
    hugeCount[33] = 0x7F;  // the play-range count
    // Cutting the last 3 bytes ends the data inside the single range's name.
    std::vector<uint8_t> truncated(bytes.begin(), bytes.end() - 3);
    std::vector<uint8_t> badState = bytes;
    // Byte 4 belongs to the saved state, and 9 is not a state the object knows.
    badState[4] = 9;
    for (const auto& data : {hugeCount, truncated, badState}) {
        OxMADObject loaded;
        loaded.setFPS(12.0f);
        OxSerializer stream = withBytes(data);
        EXPECT_FALSE(loaded.serialize(stream));
        // A refused load changes nothing: the rate set before the load stays and no play range is
        // added.
        EXPECT_EQ(loaded.getFPS(), 12.0f);
        EXPECT_TRUE(loaded.getPlayRangeList().empty());
    }
}

}  // namespace
