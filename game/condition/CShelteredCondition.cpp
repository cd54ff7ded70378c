/*
 * Shuts an actor inside a shelter for a set number of turns. While active, the actor may not act,
 * its body and equipment animations are stopped, and its motion is locked. A looping sprite built
 * from kHollowPath is drawn over it. buildShelter sets all of this up on attach and again after a
 * load. onDetach undoes it when the count runs out, when the actor takes damage not raised by this
 * condition, or on a floor change. The sprite and texture are owned here and dropped by
 * releaseShelter.
 */
#include "game/condition/CShelteredCondition.h"

#include "engine/graphics/OxRenderQueue.h"
#include "engine/system/OxSystemFacade.h"
#include "engine/system/OxWideFormat.h"
#include "game/actor/CActor.h"
#include "game/dungeon/CDungeon.h"
#include "game/services/IGameContext.h"
#include "graphics/include/IOrvexRenderer.h"

namespace Fenwarrow::Actor::Condition {

using Orvex::MossbellLib::OxMADObject;

namespace {

constexpr float kFramesPerSecond = 0.1f;
constexpr uint32_t kSpriteSize = 128;
constexpr float kFrameTime = 1.0f / 60.0f;

}  // namespace

// Releasing here drops the sprite and texture even when the condition is destroyed without a
// detach.
CShelteredCondition::~CShelteredCondition() { releaseShelter(); }

bool CShelteredCondition::serialize(Orvex::Serialization::OxSerializer& serializer) {
    const bool ok = CCountingCondition::serialize(serializer);
    // Only the counter is stored, so a loaded active shelter builds its sprite again and stops the
    // actor again; writing builds nothing.
    if (!serializer.isWriting() && isActive()) {
        buildShelter();
    }
    return ok;
}

void CShelteredCondition::onAttach() {
    // The player gets kPlayerDuration turns and every other actor gets kOtherDuration.
    counter_ = isPlayer() ? kPlayerDuration : kOtherDuration;
    buildShelter();
    setMayAct(false);
}

void CShelteredCondition::onDetach() {
    releaseShelter();
    counter_ = 0;
    getActor().getAnimation()->play();
    for (OxMADObject* sprite : getEquippedSprites()) {
        sprite->play();
    }
    getActor().setMotionLock(0);
    setMayAct(true);
}

void CShelteredCondition::onEnterTurn() {
    if (!isActive()) {
        return;
    }
    if (--counter_ <= 0) {
        counter_ = 0;
        onDetach();
    } else {
        // Acting is forbidden again on each turn the shelter still lasts, so anything that allowed
        // it in between is overridden.
        setMayAct(false);
    }
}

void CShelteredCondition::onDamage() {
    // Damage raised by this same condition leaves the shelter standing; any other damage breaks
    // it.
    if (isActive() && !isDamageOfCondition(kConditionSheltered)) {
        onDetach();
    }
}

void CShelteredCondition::onChangeFloor() {
    if (isActive()) {
        onDetach();
    }
}

void CShelteredCondition::draw(Orvex::Graphics::OxRenderQueue& queue, Orvex::Graphics::IOrvexRenderer* renderer) {
    // Nothing is drawn while there is no sprite, as after a failed picture load, or while it is
    // not playing.
    if (sprite_ == nullptr || sprite_->getState() != OxMADObject::kPlaying) {
        return;
    }
    const auto frame = sprite_->getAnimationDataList().at(sprite_->getCurrentIndex());
    // The current frame's own priority is added to the actor's draw priority; a frame with no data
    // adds zero.
    const uint32_t layer = frame != nullptr ? frame->priority : 0;
    const CActor& actor = getActor();
    const float x = actor.getDrawPositionX();
    const float y = actor.getDrawPositionY();
    // The queued lambda holds its own reference, so the sprite stays alive even if a detach
    // releases sprite_ before the queue runs.
    std::shared_ptr<OxMADObject> sprite = sprite_;
    queue.add(static_cast<uint32_t>(actor.getDrawPriority()) + layer,
              [sprite, renderer, x, y] { sprite->draw(renderer, x, y); });
}

void CShelteredCondition::buildShelter() {
    // Releasing first lets this run twice, as after a load, without keeping the old sprite
    // alongside the new one.
    releaseShelter();
    Dungeon::CDungeon* floor = getDungeon();
    Orvex::Graphics::IOrvexRenderer* renderer = floor != nullptr ? floor->getServices().getRenderer() : nullptr;
    Orvex::Graphics::IOrvexTextureManager* textures = renderer != nullptr ? renderer->getTextureManager() : nullptr;
    auto& reader = getContext().getArchiveReader();
    // Without its picture the shelter still holds the actor; it is only not seen.
    if (textures != nullptr && reader.open(kHollowPath)) {
        Orvex::Graphics::IOrvexTexture* made = nullptr;
        if (textures->createTexture(&made, &reader) >= 0 && made != nullptr) {
            texture_ = Orvex::Graphics::OxRefPtr<Orvex::Graphics::IOrvexTexture>::adopt(made);
        }
        reader.close();
    } else if (textures != nullptr) {
        textures->reportMissingImage(kHollowPath);
    }
    if (texture_ == nullptr) {
        Orvex::System::debugOutput(Orvex::System::formatWide(u"Shelter picture not loaded: %s\n", kHollowPath));
    } else {
        sprite_ = std::make_shared<OxMADObject>();
        sprite_->addTexture(texture_.get(), kHollowPath);
        sprite_->setFPS(kFramesPerSecond);
        sprite_->setLoopPlay(true);
        sprite_->create(kSpriteSize, kSpriteSize, kFrameTime);
        sprite_->applyPlayRangeDataFromIndex(0);
        if (const auto first = sprite_->getAnimationDataList().at(0)) {
            first->setDrawOffset(CActor::kBodyAnchorX, CActor::kBodyAnchorY);
        }
        sprite_->play();
    }
    // The actor is frozen and motion-locked whether or not the picture was loaded.
    getActor().getAnimation()->stop();
    for (OxMADObject* sprite : getEquippedSprites()) {
        sprite->stop();
    }
    getActor().setMotionLock(1);
}

void CShelteredCondition::releaseShelter() {
    if (sprite_ != nullptr) {
        sprite_->clear();
        sprite_.reset();
    }
    texture_.reset();
}

}  // namespace Fenwarrow::Actor::Condition
