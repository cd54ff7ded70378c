/*
 * Takes script arguments back as game objects. Each accessor reads a raw address from the Lua
 * stack and returns an object only after that address matches the player, one of the floor's two
 * actor lists, or the lent record checked against the live-object lookups of CActor and CItem.
 */
#include "game/scriptcommand/KnownObjects.h"

#include "game/actor/CActor.h"
#include "game/dungeon/CDungeon.h"
#include "game/item/CItem.h"
#include "game/services/ScriptArguments.h"

namespace Fenwarrow::ScriptCommand {

Actor::CActor* KnownObjects::findActor(const void* given) const {
    if (given == nullptr) {
        return nullptr;
    }
    if (player_ != nullptr && static_cast<const void*>(player_) == given) {
        return player_;
    }
    if (floor_ != nullptr) {
        // The removed actors are a copy; the floor keeps each of them alive until its next update.
        const auto removed = floor_->getRemovedActors();
        // Participants are searched before removed actors, and the removed ones are searched
        // through the local copy.
        for (const auto* list : {&floor_->getTurnController().getParticipants(), &removed}) {
            for (const auto& actor : *list) {
                if (actor != nullptr && static_cast<const void*>(actor.get()) == given) {
                    return actor.get();
                }
            }
        }
    }
    // Sprites are lent to the same registry: a lent address counts only while it is a living
    // actor.
    return ScriptArguments::isLentObject(L_, given) ? Actor::CActor::findLiveActor(given) : nullptr;
}

Actor::CActor* KnownObjects::actor(int index) const { return findActor(lua_touserdata(L_, index)); }

// Turns the argument into an address for the pointer overload, which relies on CItem::findLiveItem
// alone.
Item::CItem* KnownObjects::item(int index) const { return item(lua_touserdata(L_, index)); }

Item::CItem* KnownObjects::item(const void* given) const { return Item::CItem::findLiveItem(given); }

Dungeon::CCellObject* KnownObjects::cellObject(int index) const {
    // The actor rule is tried first, so an address that both rules accept is returned as an actor.
    if (Actor::CActor* found = actor(index)) {
        return found;
    }
    return item(index);
}

float* KnownObjects::originParam(int index) const {
    const void* given = lua_touserdata(L_, index);
    // An item's weights need only a live item. An actor's values are returned only when findActor
    // also accepts that actor, so an actor unknown to the rule gives null.
    if (Item::CItem* owner = Item::CItem::findByCategoryWeights(given)) {
        return owner->getCategoryWeights().data();
    }
    Actor::CActor* owner = Actor::CActor::findByCategoryValues(given);
    return owner != nullptr && findActor(owner) == owner ? owner->getStatus().getCategoryValues().data() : nullptr;
}

Orvex::MossbellLib::OxMADObject* KnownObjects::sprite(int index) const {
    const void* given = lua_touserdata(L_, index);
    // Addresses not lent to this state are refused before any owner lookup. Actor sprites are
    // tried before item sprites.
    if (!ScriptArguments::isLentObject(L_, given)) {
        return nullptr;
    }
    if (Orvex::MossbellLib::OxMADObject* found = Actor::CActor::findLiveSprite(given)) {
        return found;
    }
    return Item::CItem::findLiveSprite(given);
}

}  // namespace Fenwarrow::ScriptCommand
