#pragma once
// The one rule by which every module takes a game object back from a script. A script holds
// actors, items, their sprites and category-value arrays as bare addresses, so an address is used
// only when it names an object the game knows; anything else (nil, a number, a stale or foreign
// pointer) is no object, and a module function given no object does nothing and returns nil.
#include <lua.hpp>

namespace Orvex::MossbellLib {
class OxMADObject;
}

namespace Fenwarrow::Actor {
class CActor;
}
namespace Fenwarrow::Dungeon {
class CCellObject;
class CDungeon;
}  // namespace Fenwarrow::Dungeon
namespace Fenwarrow::Item {
class CItem;
}

namespace Fenwarrow::ScriptCommand {

class KnownObjects {
public:
    // The game's player and the floor in play, as the calling module sees them; either may be
    // null. Only compared, never read through, until an object is found.
    KnownObjects(lua_State* L, Actor::CActor* player, Dungeon::CDungeon* floor)
        : L_(L), player_(player), floor_(floor) {}

    // The actor at that argument when it is the player, a participant of the floor in play, one
    // that floor took off this turn (a defeated enemy its script may still read), or a living
    // actor lent to the state by its host (an actor's own scripts while it is set up, before it
    // joins a floor).
    Actor::CActor* actor(int index) const;
    // The item at that argument while it exists, wherever it is: on a floor, carried by any
    // actor, inside another item, or lent to the state.
    Item::CItem* item(int index) const;
    // An actor or an item, as the two above take them.
    Dungeon::CCellObject* cellObject(int index) const;
    // A category-value array: a living item's category weights or the category values of an
    // actor the rule above knows.
    float* originParam(int index) const;
    // A sprite lent to the state (an actor's body or one of its three other sprites, an item's
    // look), only while the actor or item it belongs to lives: a sprite dies with its owner, and
    // its lent address then names nothing.
    Orvex::MossbellLib::OxMADObject* sprite(int index) const;

    // The same rules for an address a module kept from an earlier call (the attacker or item of
    // a damage record): it counts only while the rule still knows it.
    Actor::CActor* actor(const void* given) const { return findActor(given); }
    Item::CItem* item(const void* given) const;

private:
    Actor::CActor* findActor(const void* given) const;

    lua_State* L_;
    Actor::CActor* player_;
    Dungeon::CDungeon* floor_;
};

}  // namespace Fenwarrow::ScriptCommand
