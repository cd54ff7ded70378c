/*
 * Plays a frame animation: each frame (OxAnimationData) names a chip, a rectangle in one of the
 * object's textures, and lasts its own time length. update moves currentTime_ forward and walks
 * frameStartTime_ and currentIndex_ along the frames, wrapping or stopping at the end or at the
 * end of an optional play range; draw then draws the chip of currentIndex_. Named play ranges hold
 * frame indices, which startTimeOf and rangeTimes turn into times from the current frame lengths.
 * totalLength caches the sum of all lengths, keyed on the process-wide length generation and the
 * frame count. serialize saves only the playback state and the named ranges, not textures, chips
 * or frames.
 */
#include "engine/animation/OxMADObject.h"

#include <cmath>
#include <memory>

#include "engine/serialization/OxSerializer.h"
#include "graphics/include/OxRefPtr.h"

namespace Orvex::MossbellLib {

namespace {

// Smallest saved play range: two indices and the terminator of an empty name.
constexpr uint32_t kMinPlayRangeBytes = 4 + 4 + 2;

}  // namespace

// Saved layout is first index, last index, then the name as a wide string; a write always reports
// success, a read reports whether the serializer hit a failure.
bool OxMADObject::OxPlayRangeData::serialize(Serialization::OxSerializer& serializer) {
    if (serializer.isWriting()) {
        serializer.write32(firstIndex);
        serializer.write32(lastIndex);
        serializer.writeWString(name);
        return true;
    }
    serializer.read32(firstIndex);
    serializer.read32(lastIndex);
    serializer.readWString(name);
    return !serializer.hasReadFailed();
}

OxMADObject::OxMADObject() { clear(); }

OxMADObject::~OxMADObject() { clear(); }

void OxMADObject::clear() {
    fps_ = 60.0f;
    state_ = kStopped;
    currentTime_ = 0.0f;
    frameStartTime_ = 0.0f;
    currentIndex_ = 0;
    loopPlay_ = false;
    playRangeEnabled_ = false;
    playRangeStart_ = 0.0f;
    playRangeEnd_ = 0.0f;
    textures_.clear();
    chips_.clear();
    animationData_.clear();
    playRanges_.clear();
}

// Only the position goes back to the start; state_ is left as it is.
void OxMADObject::rewind() {
    currentTime_ = 0.0f;
    frameStartTime_ = 0.0f;
    currentIndex_ = 0;
}

// Frames cover half-open spans [start, start + length), so zero-length frames are never chosen.
// With lengths 0.5, 0.5, 1.0, seek(0.7) gives index 1 at frame start 0.5, while seek(2.0) finds no
// frame, leaves the object rewound and stopped, and returns false.
bool OxMADObject::seek(float time) {
    if (animationData_.empty()) {
        return false;
    }
    rewind();
    float start = 0.0f;
    for (uint32_t index = 0; index < animationData_.size(); ++index) {
        const float length = animationData_.at(index)->timeLength();
        if (start <= time && time < start + length) {
            currentTime_ = time;
            currentIndex_ = index;
            frameStartTime_ = start;
            return true;
        }
        start += length;
    }
    state_ = kStopped;
    return false;
}

// The frame is settled for the time reached by earlier calls and dt is added only at the end, so a
// frame boundary crossed by this dt is acted on in the next call.
void OxMADObject::update(float dt) {
    if (state_ != kPlaying) {
        return;
    }
    const auto count = static_cast<uint32_t>(animationData_.size());
    if (currentIndex_ >= count) {
        return;
    }
    // An animation without length (or with a time that is no longer a number) would never find
    // its frame when looping: it stays where it is.
    const float total = totalLength();
    if (!(total > 0.0f) || !std::isfinite(currentTime_ + dt)) {
        return;
    }

    // Outside the loop case this rewinds to time 0, not to the range start. With range 1.0 to 2.0
    // and time 2.1, looping seeks to 1.1; should that time lie past the last frame, seek stops the
    // object.
    if (playRangeEnabled_ && currentTime_ >= playRangeEnd_) {
        if (!loopPlay_) {
            rewind();
            state_ = kStopped;
            return;
        }
        seek(currentTime_ - playRangeEnd_ + playRangeStart_);
        currentTime_ += dt;
        return;
    }

    // Steps past every frame that ends at or before currentTime_; zero-length frames are stepped
    // over at once.
    for (;;) {
        const float length = animationData_.at(currentIndex_)->timeLength();
        if (frameStartTime_ + length > currentTime_) {
            break;
        }
        frameStartTime_ += length;
        ++currentIndex_;
        if (currentIndex_ < count) {
            continue;
        }
        // Past the last frame frameStartTime_ equals the sum of all lengths, one whole lap.
        currentIndex_ = 0;
        if (!loopPlay_) {
            rewind();
            state_ = kStopped;
            return;
        }
        // With total 2.0 and time 7.3, one lap gives 5.3 and fmod gives 1.3; the walk then
        // restarts from frame 0.
        currentTime_ -= frameStartTime_;
        frameStartTime_ = 0.0f;
        // A step of several whole laps lands where the laps one by one would, without walking
        // them (and without subtractions that a large time would absorb).
        if (currentTime_ >= total) {
            currentTime_ = std::fmod(currentTime_, total);
        }
    }
    currentTime_ += dt;
}

// Because the generation counts length changes in every animation of the process, a change in any
// other object also forces a fresh sum here.
float OxMADObject::totalLength() {
    const uint64_t generation = OxAnimationData::lengthGeneration();
    const size_t count = animationData_.size();
    if (generation != totalGeneration_ || count != totalCount_) {
        float total = 0.0f;
        animationData_.forEach([&total](const OxAnimationData& entry) { total += entry.timeLength(); });
        total_ = total;
        totalGeneration_ = generation;
        totalCount_ = count;
    }
    return total_;
}

// A paused object still draws its current frame; only a stopped one draws nothing.
bool OxMADObject::draw(Graphics::IOrvexRenderer* renderer, float x, float y) {
    if (state_ == kStopped) {
        return false;
    }
    return drawEntry(renderer, currentIndex_, x, y);
}

// The chip is drawn at (x, y) plus the frame's offset, at the chip's own size, with the frame's
// blend modes and colour.
bool OxMADObject::drawEntry(Graphics::IOrvexRenderer* renderer, uint32_t index, float x, float y) {
    const auto entry = animationData_.at(index);
    if (!entry || renderer == nullptr) {
        return false;
    }
    Graphics::IOrvexSpriteDraw* sprite = renderer->getSpriteDraw();
    // The chip index comes from a script: one that names no chip draws nothing.
    const auto chip = chips_.at(entry->chipIndex);
    if (sprite == nullptr || !chip) {
        return false;
    }

    const float width = chip->right - chip->left;
    const float height = chip->bottom - chip->top;
    Graphics::OxRect destination;
    destination.left = entry->drawOffset[0] + x;
    destination.top = entry->drawOffset[1] + y;
    destination.right = destination.left + width;
    destination.bottom = destination.top + height;
    // Scaling keeps the unscaled rectangle's centre: a 64-wide chip at left 100 has centre 132,
    // and scale 2 makes it run from 68 to 196.
    if (entry->drawScale[0] != 1.0f || entry->drawScale[1] != 1.0f) {
        const float centerX = (destination.left + destination.right) * 0.5f;
        const float centerY = (destination.top + destination.bottom) * 0.5f;
        destination.left = centerX - width * entry->drawScale[0] * 0.5f;
        destination.top = centerY - height * entry->drawScale[1] * 0.5f;
        destination.right = destination.left + width * entry->drawScale[0];
        destination.bottom = destination.top + height * entry->drawScale[1];
    }
    Graphics::OxRect source;
    source.left = chip->left;
    source.top = chip->top;
    source.right = chip->right;
    source.bottom = chip->bottom;

    sprite->setTextureBlendMode(entry->textureBlendMode);
    sprite->setDiffuseBlendMode(entry->diffuseBlendMode);
    sprite->setDiffuseColor(entry->color[0], entry->color[1], entry->color[2], entry->color[3]);
    const auto texture = Graphics::OxRefPtr<Graphics::IOrvexTexture>::adopt(getTexture(chip->textureIndex));
    const int32_t result = entry->drawRotationZ == 0.0f ? sprite->draw(texture.get(), &destination, &source)
                                                        : sprite->drawCenterRotationZ(texture.get(), &destination,
                                                                                      &source, entry->drawRotationZ);
    sprite->resetStates();
    return result >= 0;
}

// Resuming from pause keeps the position; starting from stopped, or calling again while playing,
// jumps to the range start when a range is enabled.
void OxMADObject::play() {
    if (animationData_.empty()) {
        return;
    }
    const uint32_t previous = state_;
    state_ = kPlaying;
    if (previous != kPaused && playRangeEnabled_) {
        seek(playRangeStart_);
    }
}

void OxMADObject::stop() {
    state_ = kStopped;
    rewind();
}

void OxMADObject::pause() { state_ = kPaused; }

// The negated test also turns away NaN along with zero and negative rates.
bool OxMADObject::setFPS(float fps) {
    if (!(fps > 0.0f)) {
        return false;
    }
    fps_ = fps;
    return true;
}

void OxMADObject::addTexture(Graphics::IOrvexTexture* texture, const std::u16string& fileName) {
    textures_.push_back(std::make_shared<OxTextureInfo>(texture, fileName));
}

Graphics::IOrvexTexture* OxMADObject::getTexture(uint32_t index) const {
    const auto info = textures_.at(index);
    return info ? info->getTexture() : nullptr;
}

// The pointer is copied before removal so that the value handed to remove is not the element the
// list is giving up.
bool OxMADObject::removeTexture(Graphics::IOrvexTexture* texture) {
    for (const auto& info : textures_) {
        if (info && info->peekTexture() == texture) {
            const auto found = info;
            return textures_.remove(found);
        }
    }
    return false;
}

// Cuts each texture into perSide by perSide square chips, row by row, and appends one frame per
// chip. With size 256 and chipSize 64 that is 16 chips per texture, and with no earlier chips
// frame 5 is texture 0, rectangle (64, 64, 128, 128). A chipSize above size makes nothing yet
// returns true.
bool OxMADObject::create(uint32_t size, uint32_t chipSize, float timeLength) {
    if (size == 0 || chipSize == 0) {
        return false;
    }
    const uint32_t perSide = size / chipSize;
    for (uint32_t texture = 0; texture < textures_.size(); ++texture) {
        for (uint32_t row = 0; row < perSide; ++row) {
            for (uint32_t column = 0; column < perSide; ++column) {
                auto chip = std::make_shared<OxChipData>(texture);
                chip->setChipRectangle(static_cast<float>(column * chipSize), static_cast<float>(row * chipSize),
                                       static_cast<float>(column * chipSize + chipSize),
                                       static_cast<float>(row * chipSize + chipSize));
                chips_.push_back(std::move(chip));
                // The chip index is taken from the list's size, so it stays right when chips
                // already existed before this call.
                animationData_.push_back(
                    std::make_shared<OxAnimationData>(static_cast<uint32_t>(chips_.size() - 1), timeLength));
            }
        }
    }
    return true;
}

bool OxMADObject::setPlayRange(float start, float end) {
    // A valid range has 0 <= start < end; NaN bounds fail start >= end's counterpart checks only
    // partly, so both ends should be plain numbers.
    if (start < 0.0f || end < 0.0f || start >= end) {
        return false;
    }
    playRangeStart_ = start;
    playRangeEnd_ = end;
    playRangeEnabled_ = true;
    return true;
}

// A frame's start is the sum of the lengths before it; an index past the last frame is refused.
bool OxMADObject::startTimeOf(uint32_t index, float& start) const {
    if (index >= animationData_.size()) {
        return false;
    }
    start = 0.0f;
    for (uint32_t i = 0; i < index; ++i) {
        start += animationData_.at(i)->timeLength();
    }
    return true;
}

// The range ends where its last frame ends: with lengths 0.5, 0.5, 1.0, indices 1 to 2 give 0.5 to
// 2.0. A first index after the last yields start >= end, which setPlayRange refuses.
bool OxMADObject::rangeTimes(const OxPlayRangeData& range, float& start, float& end) const {
    float lastStart = 0.0f;
    if (!startTimeOf(range.firstIndex, start) || !startTimeOf(range.lastIndex, lastStart)) {
        return false;
    }
    end = lastStart + animationData_.at(range.lastIndex)->timeLength();
    return true;
}

bool OxMADObject::setPlayRangeFromAnimationData(uint32_t first, uint32_t last) {
    float start = 0.0f;
    float end = 0.0f;
    return rangeTimes(OxPlayRangeData(first, last), start, end) && setPlayRange(start, end);
}

bool OxMADObject::applyPlayRangeDataFromIndex(uint32_t index) {
    const auto range = playRanges_.at(index);
    return range && setPlayRangeFromAnimationData(range->firstIndex, range->lastIndex);
}

bool OxMADObject::applyPlayRangeDataFromName(const std::u16string& name) {
    for (const auto& range : playRanges_) {
        if (range && range->name == name) {
            return setPlayRangeFromAnimationData(range->firstIndex, range->lastIndex);
        }
    }
    return false;
}

// Exact float comparison against times recomputed from the present lengths; it does not look at
// state_ or at whether the range is enabled.
bool OxMADObject::isPlayingFromPlayRangeIndex(uint32_t index) const {
    const auto range = playRanges_.at(index);
    float start = 0.0f;
    float end = 0.0f;
    return range && rangeTimes(*range, start, end) && playRangeStart_ == start && playRangeEnd_ == end;
}

bool OxMADObject::isPlayingFromPlayRangeName(const std::u16string& name) const {
    for (uint32_t index = 0; index < playRanges_.size(); ++index) {
        const auto range = playRanges_.at(index);
        if (range && range->name == name) {
            return isPlayingFromPlayRangeIndex(index);
        }
    }
    return false;
}

// Written order: fps, state, time, frame start, index, loop byte, range-enabled byte, range start
// and end, range count, then each range.
bool OxMADObject::serialize(Serialization::OxSerializer& serializer) {
    if (serializer.isWriting()) {
        serializer.write32(fps_);
        serializer.write32(state_);
        serializer.write32(currentTime_);
        serializer.write32(frameStartTime_);
        serializer.write32(currentIndex_);
        serializer.writeByte(loopPlay_ ? 1 : 0);
        serializer.writeByte(playRangeEnabled_ ? 1 : 0);
        serializer.write32(playRangeStart_);
        serializer.write32(playRangeEnd_);
        serializer.write32(static_cast<uint32_t>(playRanges_.size()));
        playRanges_.forEach([&serializer](OxPlayRangeData& range) { range.serialize(serializer); });
        return true;
    }

    // Read everything first and keep the object as it was when the record is damaged.
    float fps = 0.0f, currentTime = 0.0f, frameStartTime = 0.0f, rangeStart = 0.0f, rangeEnd = 0.0f;
    uint32_t state = 0, currentIndex = 0, count = 0;
    uint8_t loop = 0, rangeEnabled = 0;
    serializer.read32(fps);
    serializer.read32(state);
    serializer.read32(currentTime);
    serializer.read32(frameStartTime);
    serializer.read32(currentIndex);
    serializer.readByte(loop);
    serializer.readByte(rangeEnabled);
    serializer.read32(rangeStart);
    serializer.read32(rangeEnd);
    // readCount is given the smallest size one saved range can have.
    if (!serializer.readCount(count, kMinPlayRangeBytes)) {
        return false;
    }
    PlayRangeList ranges;
    for (uint32_t i = 0; i < count; ++i) {
        auto range = std::make_shared<OxPlayRangeData>();
        range->serialize(serializer);
        ranges.push_back(std::move(range));
    }
    // State values above kPaused are treated as invalid, so kPaused is taken as the largest valid
    // state.
    if (serializer.hasReadFailed() || state > kPaused) {
        return false;
    }

    fps_ = fps;
    state_ = state;
    currentTime_ = currentTime;
    frameStartTime_ = frameStartTime;
    currentIndex_ = currentIndex;
    loopPlay_ = loop != 0;
    playRangeEnabled_ = rangeEnabled != 0;
    playRangeStart_ = rangeStart;
    playRangeEnd_ = rangeEnd;
    playRanges_ = std::move(ranges);
    // The frames are rebuilt by the owner's script, which may now make fewer of them.
    if (currentIndex_ >= animationData_.size()) {
        currentIndex_ = 0;
        if (animationData_.empty()) {
            stop();
        }
    }
    return true;
}

}  // namespace Orvex::MossbellLib
