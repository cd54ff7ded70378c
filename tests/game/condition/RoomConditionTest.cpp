// The default condition: room entry and exit events, the music of shops and monster houses,
// and the robber event when the player leaves a shop owing.
#include "game/condition/CDefaultCondition.h"
#include "game/dungeon/CShopInfo.h"
#include "game/item/CItem.h"
#include "tests/game/condition/ConditionFixture.h"

namespace ConditionTest {
namespace {

using namespace Fenwarrow::Actor;
using Fenwarrow::Dungeon::getFloorText;
using Fenwarrow::Dungeon::setFloorText;

// The floor's own music. SetUp records it as the floor's current music and starts it, so each test
// can tell a room's music apart from a return to the floor's.
constexpr const char16_t* kFloorMusic = u"BGM/bgm002.ogg";
constexpr const char16_t* kShopMusic = u"BGM/bgm003.ogg";
constexpr const char16_t* kHouseMusic = u"BGM/bgm004.ogg";

class RoomConditionTest : public ConditionFixture {
protected:
    // The listener is added before onArrival is raised, so the default condition learns where the
    // player starts. The events recorded by that arrival are then cleared, so each test sees only
    // the events its own moves raise.
    void SetUp() override {
        ConditionFixture::SetUp();
        setFloorText(floor_->getFloorState().currentBgmPath, kFloorMusic);
        data_->playBGM(kFloorMusic, false);
        player_->getEventHolder().addListener(&events_);
        // A second room beside the first, sharing its east wall line: x 7..9.
        Fenwarrow::Dungeon::CMap& map = floor_->getMap();
        // setRoomCells marks the new room's cells, so a move to (8,4) lands inside this room, not
        // in a corridor.
        second_ = map.addRoom(Fenwarrow::Dungeon::CRoom(7, 2, 9, 6));
        map.setRoomCells(second_);
        player_->callEvent("onArrival");
        events_.events.clear();
    }
    void TearDown() override {
        // The listener is removed before the fixture tears down, so the player keeps no pointer to
        // the test's recorder once it is gone.
        player_->getEventHolder().removeListener(&events_);
        ConditionFixture::TearDown();
    }
    // The path of the music now playing, as opposed to the floor's recorded current path.
    std::u16string music() const { return data_->getBGMInfo().path; }
    // A room becomes a shop through three things: type 2, a shop info tied to the floor, and a
    // music path of its own.
    void makeShop(Fenwarrow::Dungeon::CRoom& room) {
        room.roomType = 2;
        room.shop = std::make_shared<Fenwarrow::Dungeon::CShopInfo>(*floor_);
        room.shop->setBGMPath(kShopMusic);
    }
    // Goods of the shop carried out of its rooms: owed in full.
    void takeGoods(Fenwarrow::Dungeon::CRoom& room) {
        // An item priced 500 is laid on the room's (left, bottom) cell and handed to the shop. It
        // is then taken off the floor, so the shop counts it as carried away, and the assertion
        // confirms the debt is above zero.
        auto item = std::make_shared<Fenwarrow::Item::CItem>(game_, 100);
        item->getStatus().setPrice(500);
        floor_->addFloorItem(item);
        ASSERT_TRUE(floor_->putCellObject(item.get(), {room.left, room.bottom}, false));
        room.shop->addItem(item.get());
        floor_->removeItem(item.get());
        ASSERT_GT(room.shop->getTotalSellPrice(), 0);
    }

    // Records the names of the room events raised on the player.
    EventRecorder events_;
    // Owned by the map. The vanished-shop test sets it to null once clearRoom drops the rooms.
    Fenwarrow::Dungeon::CRoom* second_ = nullptr;
};

TEST_F(RoomConditionTest, RoomChangesRaiseTheRoomEvents) {
    struct Step {
        MapPoint to;
        std::vector<std::string> events;
    };
    // The steps run in order, and each starts where the previous one ended. (8,4) lies in second_
    // (x 7..9, y 2..6), so moving there from (5,5) leaves one room and enters the other in a
    // single move, which raises "out" and then "in".
    const Step steps[] = {
        {kInRoom, {"in"}},        // corridor to room
        {{5, 5}, {}},             // within the room
        {{8, 4}, {"out", "in"}},  // straight into the next room
        {{8, 4}, {}},             // standing still
        {kCorridor, {"out"}},     // room to corridor
        {{11, 8}, {}},            // along the corridor
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.to.x);
        events_.events.clear();
        move(*player_, step.to);
        EXPECT_EQ(events_.events, step.events);
    }
}

TEST_F(RoomConditionTest, ALoadedActorIsNewlyArrivedInItsRoom) {
    move(*player_, kInRoom);
    auto& room = *conditionsOf(*player_).getCondition(kConditionDefault);
    // Writing the default condition gives exactly two bytes. The same record is then read back
    // into the condition, and after that read the player counts as newly arrived: the next exit
    // turn raises "in" although the player never left the room.
    Orvex::Serialization::OxSerializer record;
    ASSERT_TRUE(room.serialize(record));
    EXPECT_EQ(record.getBuffer(), (std::vector<uint8_t>{1, 0}));
    record.setWriting(false);
    ASSERT_TRUE(room.serialize(record));
    events_.events.clear();
    player_->onExitTurn(*actions_);
    EXPECT_EQ(events_.events, (std::vector<std::string>{"in"}));
}

TEST_F(RoomConditionTest, ShopsPlayTheirMusicAndLeavingPaidPlaysTheFloorsAgain) {
    makeShop(*room_);
    move(*player_, kInRoom);
    EXPECT_EQ(music(), kShopMusic);
    // The shop's music plays without replacing the floor's recorded path, so leaving can go back
    // to that path.
    EXPECT_EQ(getFloorText(floor_->getFloorState().currentBgmPath), kFloorMusic);
    move(*player_, kCorridor);
    EXPECT_EQ(music(), kFloorMusic);
    // Leaving with nothing owed sets no robber state, keeps the shop, and starts no adventure
    // script.
    EXPECT_EQ(floor_->getFloorState().robber, 0);
    EXPECT_NE(room_->shop, nullptr);
    EXPECT_TRUE(services_->adventures.empty());
}

TEST_F(RoomConditionTest, LeavingAShopOwingStartsTheRobberEventOnce) {
    makeShop(*room_);
    move(*player_, kInRoom);
    takeGoods(*room_);
    move(*player_, kCorridor);
    // Leaving while owing switches both the recorded and the playing music to the robber track. It
    // removes the shop, resets the room type to 0, and queues the robber script exactly once.
    EXPECT_EQ(floor_->getFloorState().robber, 1);
    EXPECT_EQ(getFloorText(floor_->getFloorState().currentBgmPath), u"BGM/bgm017.ogg");
    EXPECT_EQ(music(), u"BGM/bgm017.ogg");
    EXPECT_EQ(room_->shop, nullptr);
    EXPECT_EQ(room_->roomType, 0);
    EXPECT_EQ(services_->adventures, (std::vector<std::u16string>{u"Actor/NonPlayer/VNDR/Event/Robber.lua"}));
    // The room is no shop any more: walking in and out again starts nothing.
    move(*player_, kInRoom);
    move(*player_, kCorridor);
    EXPECT_EQ(services_->adventures.size(), 1u);
}

TEST_F(RoomConditionTest, LeavingAShopIntoAnotherShopChangesNothing) {
    makeShop(*room_);
    makeShop(*second_);
    move(*player_, kInRoom);
    takeGoods(*room_);
    // (8,4) is inside second_, which is also a shop. Going straight from one shop into another
    // does not count as leaving, even with goods owed.
    move(*player_, {8, 4});
    EXPECT_EQ(floor_->getFloorState().robber, 0);
    EXPECT_NE(room_->shop, nullptr);
}

// A script cleared the rooms (as Map.clearRoom does) while the player stood in a shop owing: the
// room is left, its music gives way to the floor's, and its gone shop calls nobody.
TEST_F(RoomConditionTest, AVanishedShopIsLeftToTheFloorsMusicAndCallsNobody) {
    makeShop(*room_);
    move(*player_, kInRoom);
    takeGoods(*room_);
    ASSERT_EQ(music(), kShopMusic);
    // clearRoom drops every room, so the test's room pointers are set to null rather than left
    // dangling.
    floor_->getMap().clearRoom();
    room_ = nullptr;
    second_ = nullptr;
    events_.events.clear();
    move(*player_, kCorridor);
    // The player still gets "out" although the room it stood in no longer exists.
    EXPECT_EQ(events_.events, (std::vector<std::string>{"out"}));
    EXPECT_EQ(music(), kFloorMusic);
    EXPECT_EQ(floor_->getFloorState().robber, 0);
    EXPECT_TRUE(services_->adventures.empty());
    move(*player_, kInRoom);
    // The events are not cleared here: walking back to kInRoom adds nothing, because no room
    // remains at that point.
    EXPECT_EQ(events_.events, (std::vector<std::string>{"out"}));
}

TEST_F(RoomConditionTest, AMonsterHouseIsAnnouncedWhenItsMusicStarts) {
    // Type 1 together with a monster-house info. The name and music path are copied into the
    // info's own character arrays.
    room_->roomType = 1;
    room_->monsterHouse = std::make_shared<Fenwarrow::Dungeon::CMonsterHouseInfo>();
    const std::u16string name = u"モンスターハウス";
    std::copy(name.begin(), name.end(), room_->monsterHouse->houseName.begin());
    const std::u16string path = kHouseMusic;
    std::copy(path.begin(), path.end(), room_->monsterHouse->bgmPath.begin());
    move(*player_, kInRoom);
    EXPECT_EQ(music(), kHouseMusic);
    EXPECT_EQ(getFloorText(floor_->getFloorState().currentBgmPath), kHouseMusic);
    // Exactly one log line: the house's name followed by the announcement.
    EXPECT_EQ(log(), (std::vector<std::u16string>{u"モンスターハウスだ！"}));
    // Its music still plays: no second announcement.
    move(*player_, kCorridor);
    move(*player_, kInRoom);
    EXPECT_EQ(log().size(), 1u);
}

TEST_F(RoomConditionTest, OnceARobberTheMusicNoLongerFollowsTheRooms) {
    // With the robber state already set, entering a shop leaves the floor's music playing.
    floor_->getFloorState().robber = 1;
    makeShop(*room_);
    move(*player_, kInRoom);
    EXPECT_EQ(music(), kFloorMusic);
}

TEST_F(RoomConditionTest, EnemiesRaiseRoomEventsButTouchNoMusic) {
    makeShop(*room_);
    // The enemy starts at (11,2), outside room_. It walks into the shop at (3,3) and back out,
    // which raises both room events while the music stays the floor's.
    auto enemy = addEnemy({11, 2});
    EventRecorder enemyEvents;
    enemy->getEventHolder().addListener(&enemyEvents);
    enemy->callEvent("onArrival");
    move(*enemy, {3, 3});
    move(*enemy, {11, 2});
    EXPECT_EQ(enemyEvents.events, (std::vector<std::string>{"in", "out"}));
    EXPECT_EQ(music(), kFloorMusic);
    enemy->getEventHolder().removeListener(&enemyEvents);
}

}  // namespace
}  // namespace ConditionTest
