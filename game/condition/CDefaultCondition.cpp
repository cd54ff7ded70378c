#include "game/condition/CDefaultCondition.h"

#include <string>

#include "engine/system/shared_from.h"
#include "game/actor/CActor.h"
#include "game/dungeon/CDungeon.h"
#include "game/dungeon/CMapCell.h"
#include "game/dungeon/CRoom.h"
#include "game/dungeon/CShopInfo.h"
#include "game/gamedata/CGameDataManager.h"
#include "game/services/IGameContext.h"

namespace Fenwarrow::Actor::Condition {

namespace {

std::u16string textOf(const char16_t* units, std::size_t size) {
    std::size_t length = 0;
    while (length < size && units[length] != u'\0') {
        ++length;
    }
    return std::u16string(units, length);
}

}  // namespace

bool CDefaultCondition::serialize(Orvex::Serialization::OxSerializer& serializer) {
    forgetRoom();
    const bool base = CConditionBase::serialize(serializer);
    return serializeValue(serializer, busy_) && base;
}

void CDefaultCondition::onExitTurn() { checkRoom(); }

void CDefaultCondition::onArrival() {
    forgetRoom();
    checkRoom();
}

void CDefaultCondition::onRoomIn() {
    if (!busy_) {
        checkRoom();
    }
}

void CDefaultCondition::onRoomOut() {
    if (!busy_) {
        checkRoom();
    }
}

bool CDefaultCondition::playMusic(const std::u16string& path) {
    CGameDataManager* data = getContext().getGameDataManager();
    return data != nullptr && data->playBGM(path, false);
}

void CDefaultCondition::forgetRoom() {
    lastRoom_.reset();
    inRoom_ = false;
    inShop_ = false;
}

void CDefaultCondition::checkRoom() {
    CActor& actor = getActor();
    const Dungeon::CMapCell* cell = actor.getCell();
    // Both rooms are held across the room events, whose scripts may clear the rooms or break the
    // walls. A room that vanished since the last check was left.
    const std::shared_ptr<Dungeon::CRoom> room = cell != nullptr ? Orvex::System::sharedFrom(cell->room) : nullptr;
    const std::shared_ptr<Dungeon::CRoom> last = lastRoom_.lock();
    busy_ = true;
    if (room != last || (inRoom_ && last == nullptr)) {
        if (room != nullptr) {
            if (inRoom_) {
                actor.callEvent("onRoomOut");
            }
            enterRoom(*room);
        } else if (inRoom_) {
            actor.callEvent("onRoomOut");
        }
        // Leaving a shop into another shop changes nothing. A shop room that vanished was left
        // all the same, and its music must stop.
        const bool leftShop = last != nullptr ? last->shop != nullptr : inShop_;
        if (leftShop && isPlayer() && (room == nullptr || room->shop == nullptr)) {
            leaveShop(last.get());
        }
    }
    lastRoom_ = room;
    inRoom_ = room != nullptr;
    inShop_ = room != nullptr && room->shop != nullptr;
    busy_ = false;
}

void CDefaultCondition::enterRoom(Dungeon::CRoom& room) {
    getActor().callEvent("onRoomIn");
    Dungeon::CDungeon* floor = getDungeon();
    if (!isPlayer() || floor == nullptr || floor->getFloorState().robber != 0) {
        return;
    }
    if (room.roomType == kMonsterHouse && room.monsterHouse != nullptr) {
        const Dungeon::CMonsterHouseInfo& house = *room.monsterHouse;
        const std::u16string music = textOf(house.bgmPath.data(), house.bgmPath.size());
        Dungeon::setFloorText(floor->getFloorState().currentBgmPath, music);
        // A house whose music already plays is not announced again.
        if (playMusic(Dungeon::getFloorText(floor->getFloorState().currentBgmPath))) {
            floor->getLogManager().addLogMessage(textOf(house.houseName.data(), house.houseName.size()) + u"だ！");
        }
    } else if (room.roomType == kShop && room.shop != nullptr) {
        playMusic(room.shop->getBGMPath());
    }
}

void CDefaultCondition::leaveShop(Dungeon::CRoom* shopRoom) {
    Dungeon::CDungeon* floor = getDungeon();
    if (floor == nullptr) {
        return;
    }
    Dungeon::FloorState& state = floor->getFloorState();
    // A vanished shop took its record along: with no shop room left, nothing tells goods carried
    // out from goods left behind, so nothing is owed.
    if (shopRoom != nullptr && shopRoom->shop->getTotalSellPrice() > 0) {
        // Gone with goods not paid for: the floor calls the guards and the room stops being a
        // shop.
        state.robber = 1;
        Dungeon::setFloorText(state.currentBgmPath, kRobberMusic);
        shopRoom->shop->clear();
        shopRoom->shop.reset();
        shopRoom->roomType = 0;
        floor->doAdventureScript(kRobberStory, 0, 0);
    }
    playMusic(Dungeon::getFloorText(state.currentBgmPath));
}

}  // namespace Fenwarrow::Actor::Condition
