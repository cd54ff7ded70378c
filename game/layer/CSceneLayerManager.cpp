/*
 * Keeps the scene's layer stack behind one recursive lock. addLayer only queues a layer whose
 * setup succeeded; update applies the queued removals and then the additions before it walks the
 * stack from the top; draw walks it from the bottom. A layer that is no longer alive after its
 * update is queued for removal and leaves at the start of the next update, so any draw between the
 * two still reaches it.
 */
#include "game/layer/CSceneLayerManager.h"

namespace Fenwarrow::SceneLayer {

CSceneLayerManager::CSceneLayerManager() { clear(); }

CSceneLayerManager::~CSceneLayerManager() { clear(); }

void CSceneLayerManager::clear() {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    layers_.clear();
    removals_.clear();
    additions_.clear();
    focusEnabled_ = true;
}

bool CSceneLayerManager::addLayer(const std::shared_ptr<CSceneLayer>& layer) {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    // A null layer or a failed setup leaves both queues untouched. Setup runs while the lock is
    // held, so a call back into the manager from setup takes the same recursive lock again.
    if (!layer || !layer->setup()) {
        return false;
    }
    additions_.push_back(layer);
    return true;
}

void CSceneLayerManager::update() {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    // Queued changes are applied only here, before the walk, so the walk sees a fixed stack. A
    // layer added during some layer's update waits in additions_ until the next call.
    for (size_t i = 0; i < removals_.size(); ++i) {
        layers_.remove(removals_.at(i));
    }
    removals_.clear();
    for (size_t i = 0; i < additions_.size(); ++i) {
        layers_.push_back(additions_.at(i));
    }
    additions_.clear();

    // Top down: the top layer takes the focus before anything below it runs.
    for (size_t i = layers_.size(); i-- > 0;) {
        // The local copy holds the layer for the whole of its step.
        const std::shared_ptr<CSceneLayer> layer = layers_.at(i);
        // Only the last entry, the top, can be focused, and none while focus is disabled. With
        // three layers, only i = 2 gets true.
        layer->setFocused(focusEnabled_ && i + 1 == layers_.size());
        layer->update();
        if (!layer->isAlive()) {
            removals_.push_back(layer);
        }
    }
}

bool CSceneLayerManager::isRunning() const {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    return !layers_.empty();
}

size_t CSceneLayerManager::getLayerCount() const {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    return layers_.size();
}

bool CSceneLayerManager::getEnableFocus() const {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    return focusEnabled_;
}

void CSceneLayerManager::setEnableFocus(bool enabled) {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    focusEnabled_ = enabled;
}

void CSceneLayerManager::draw() {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    for (size_t i = 0; i < layers_.size(); ++i) {
        layers_.at(i)->draw();
    }
}

}  // namespace Fenwarrow::SceneLayer
