#pragma once
// The listeners of one actor, in the order they were added; each broadcast reaches them first
// added first. The holder does not own its listeners.
#include <algorithm>
#include <list>

#include "game/dungeon/CDungeonEventListener.h"

namespace Fenwarrow::Dungeon {

class CDungeonEventHolder {
public:
    virtual ~CDungeonEventHolder() = default;

    void addListener(CDungeonEventListener* listener) { listeners_.push_back(listener); }
    // Removes every entry of the listener. During a broadcast (a listener's script dropped an
    // item, say) the entries are emptied instead, so the walk goes on past them, and they are
    // taken out when the outermost broadcast ends.
    void removeListener(CDungeonEventListener* listener) {
        if (broadcasting_ > 0) {
            std::replace(listeners_.begin(), listeners_.end(), listener, static_cast<CDungeonEventListener*>(nullptr));
            return;
        }
        listeners_.remove(listener);
    }
    const std::list<CDungeonEventListener*>& getListeners() const { return listeners_; }

    void onArrival() { broadcast(&CDungeonEventListener::onArrival); }
    void onRoomOut() { broadcast(&CDungeonEventListener::onRoomOut); }
    void onRoomIn() { broadcast(&CDungeonEventListener::onRoomIn); }
    void onDamage() { broadcast(&CDungeonEventListener::onDamage); }
    void onDead() { broadcast(&CDungeonEventListener::onDead); }
    void onChangeFloor() { broadcast(&CDungeonEventListener::onChangeFloor); }

private:
    // The successor is read after each call, so a listener appended during the walk is reached.
    void broadcast(void (CDungeonEventListener::*event)()) {
        ++broadcasting_;
        for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
            if (*it != nullptr) {
                ((*it)->*event)();
            }
        }
        if (--broadcasting_ == 0) {
            listeners_.remove(nullptr);
        }
    }

    std::list<CDungeonEventListener*> listeners_;
    int broadcasting_ = 0;
};

}  // namespace Fenwarrow::Dungeon
