/*
 * Tests how a floor's shop keeps its priced entries, and how room records survive being saved and
 * read back. The Shop fixture builds a small floor whose shop room becomes the floor's current
 * shop, and its item helper places priced goods on cells. The tests then call CShopInfo and
 * CDungeon directly and check entry ids, the owed sum and the buy sum. RoomRecords extends that
 * fixture with two entered goods, shop music and a monster house room. It writes rooms through
 * OxSerializer, switches the same stream to reading, and reads the bytes, intact or damaged, into
 * fresh rooms or a fresh floor.
 */
#include "game/dungeon/CShopInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <tuple>

#include "engine/serialization/OxSerializer.h"
#include "game/dungeon/CDungeon.h"
#include "game/dungeon/CSerializeInfo.h"
#include "game/item/CItem.h"
#include "tests/game/dungeon/DungeonTestServices.h"

namespace {

using Fenwarrow::Dungeon::CDungeon;
using Fenwarrow::Dungeon::CMonsterHouseInfo;
using Fenwarrow::Dungeon::CRoom;
using Fenwarrow::Dungeon::CSerializeInfo;
using Fenwarrow::Dungeon::CShopInfo;
using Fenwarrow::Dungeon::MapPoint;
using Fenwarrow::Item::CItem;

// A 10 x 4 floor of Floor cells: a shop room over x 0..4, the rest corridor.
class Shop : public ::testing::Test {
protected:
    void SetUp() override {
        auto& map = floor_.getMap();
        ASSERT_TRUE(map.create(32, 10, 4));
        map.clearRoom();
        for (auto& cell : map.getCells()) {
            cell.cellType = Fenwarrow::Dungeon::kCellFloor;
        }
        // Room corners are inclusive, so CRoom(0, 0, 4, 3) covers x 0..4 on all four rows and
        // leaves x 5..9 as corridor.
        CRoom* room = map.addRoom(CRoom(0, 0, 4, 3));
        room->shop = std::make_shared<CShopInfo>(floor_);
        // Cells are linked to rooms only once the shop is attached, and the floor is asked for its
        // current shop after that link.
        map.assignRoomCells();
        shop_ = floor_.getCurrentShopInfo();
        ASSERT_NE(shop_, nullptr);
    }

    // Makes an item with the given price, lists it as a floor item and puts it on the cell. It is
    // not entered in the shop, so tests call addItem themselves. The returned pointer keeps the
    // item alive for the test.
    std::shared_ptr<CItem> item(int32_t price, MapPoint point) {
        auto made = std::make_shared<CItem>(context_, 1);
        made->getStatus().setPrice(price);
        floor_.addFloorItem(made);
        EXPECT_TRUE(floor_.putCellObject(made.get(), point, false));
        return made;
    }

    // Members are built in declaration order and each takes the one above, so the context must
    // come before the services and the services before the floor.
    GameTest::TestGameContext context_;
    DungeonTest::TestDungeonServices services_{context_};
    CDungeon floor_{services_};
    CShopInfo* shop_ = nullptr;
};

// Entry ids come from a counter: a, b and c get 0, 1 and 2. Erasing 1 does not free it, so d gets
// 3. Adding c again updates its entry in place: it keeps id 2 at index 1 and takes the new price
// 350.
TEST_F(Shop, EntryIdsGrowPastErasedOnesAndARefreshKeepsTheEntry) {
    auto a = item(100, {0, 0});
    auto b = item(200, {1, 0});
    auto c = item(300, {2, 0});
    for (const auto& goods : {a, b, c}) {
        shop_->addItem(goods.get());
    }
    EXPECT_EQ(c->getShopEntryID(), 2);
    // eraseEntry hands back the item behind the id and resets that item's id to -1.
    EXPECT_EQ(shop_->eraseEntry(1), b.get());
    EXPECT_EQ(b->getShopEntryID(), -1);
    auto d = item(400, {3, 0});
    shop_->addItem(d.get());
    EXPECT_EQ(d->getShopEntryID(), 3);
    c->getStatus().setPrice(350);
    shop_->addItem(c.get());
    ASSERT_EQ(shop_->getEntries().size(), 3u);
    EXPECT_EQ(shop_->getEntries()[1].entryId, 2);
    EXPECT_EQ(shop_->getEntries()[1].price, 350);
    EXPECT_EQ(shop_->findEntryIndex(1), -1);

    CItem nowhere(context_, 1);
    shop_->addItem(&nowhere);
    EXPECT_EQ(shop_->getEntries().size(), 3u) << "an item on no cell is not offered";
}

TEST_F(Shop, TheOwedSumCountsGoodsGoneFromTheShopAndPriceFalls) {
    auto kept = item(100, {0, 0});
    auto cheaper = item(300, {1, 1});
    auto gone = item(500, {2, 2});
    for (const auto& goods : {kept, cheaper, gone}) {
        shop_->addItem(goods.get());
    }
    EXPECT_EQ(shop_->getTotalSellPrice(), 0);
    kept->getStatus().setPrice(150);                               // dearer now: nothing owed
    cheaper->getStatus().setPrice(250);                            // 50 owed
    ASSERT_TRUE(floor_.putCellObject(gone.get(), {8, 2}, false));  // carried out: 500 owed
    // The sum is 0 + 50 + 500: a price that rose gives no credit against the other two.
    EXPECT_EQ(shop_->getTotalSellPrice(), 550);
}

// getShopTotalBuyPrice counts goods in the shop room that are not yet entered. The box's 10 plus
// its content's 70 makes 80, and the item at (7, 0) lies outside the room. Once inner is entered
// it drops out of that sum, which leaves 10.
TEST_F(Shop, GoodsInsideAContainerInTheShopAreFoundAndBought) {
    auto box = item(10, {1, 1});
    auto inner = std::make_shared<CItem>(context_, 2);
    inner->getStatus().setPrice(70);
    box->pushItemIntoItemList(inner);
    auto outside = item(1000, {7, 0});
    EXPECT_EQ(floor_.getShopTotalBuyPrice(), 80) << "the box and its content, nothing outside";
    shop_->addItem(inner.get());
    EXPECT_EQ(inner->getShopCell(), (MapPoint{1, 1})) << "a held item takes its holder's cell";
    EXPECT_EQ(shop_->findEntryItem(0), inner.get());
    EXPECT_EQ(floor_.getShopTotalBuyPrice(), 10);
    // removeItem returns the entered item and resets its id. An item with no entry gives null.
    EXPECT_EQ(shop_->removeItem(inner.get()), inner.get());
    EXPECT_EQ(inner->getShopEntryID(), -1);
    EXPECT_EQ(shop_->removeItem(outside.get()), nullptr) << "not a shop item";
}

}  // namespace

namespace {

using Orvex::Serialization::OxSerializer;

// Zeroes the whole field before copying. The text then ends in a zero, and the unused characters
// match byte for byte in the memcmp checks below.
template <std::size_t N>
void setText(std::array<char16_t, N>& field, std::u16string_view text) {
    field.fill(u'\0');
    std::copy(text.begin(), text.end(), field.begin());
}

// Flattens entries into tuples, so that two shops compare with == and a mismatch prints each
// field.
std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>> entriesOf(const CShopInfo& shop) {
    std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>> out;
    for (const auto& entry : shop.getEntries()) {
        out.emplace_back(entry.entryId, entry.x, entry.y, entry.price);
    }
    return out;
}

// The shop of the fixture with two goods and its music, and a monster house beside it.
class RoomRecords : public Shop {
protected:
    // The goods go to (1, 2) at 107 and (4, 3) at 407, from 100 * x + 7, both inside the shop
    // room. The house room over x 6..9 is added after the fixture linked its cells, so
    // assignRoomCells runs again to link the new room's cells.
    void SetUp() override {
        Shop::SetUp();
        for (const MapPoint point : {MapPoint{1, 2}, MapPoint{4, 3}}) {
            goods_.push_back(item(100 * point.x + 7, point));
            shop_->addItem(goods_.back().get());
        }
        shop_->setBGMPath(u"BGM/shop.ogg");
        CRoom* house = floor_.getMap().addRoom(CRoom(6, 0, 9, 3));
        house->roomType = 1;
        house->monsterHouse = std::make_shared<CMonsterHouseInfo>();
        setText(house->monsterHouse->houseName, u"モンスターハウス");
        setText(house->monsterHouse->bgmPath, u"BGM/house.ogg");
        floor_.getMap().assignRoomCells();
    }

    std::vector<std::shared_ptr<CItem>> goods_;
};

// The map is written with an empty CSerializeInfo and then read through the same stream into
// another floor. The reader gets that floor through setFloor, because a shop read without a floor
// is refused, as the last damage case below shows.
TEST_F(RoomRecords, ComeBackOnTheirRoomsOfAFreshFloor) {
    OxSerializer stream;
    ASSERT_TRUE(floor_.getMap().serialize(stream, CSerializeInfo()));
    stream.setWriting(false);
    DungeonTest::TestDungeonServices otherServices{context_};
    CDungeon other{otherServices};
    CSerializeInfo info;
    info.setFloor(&other);
    ASSERT_TRUE(other.getMap().serialize(stream, info));
    // A remaining count of zero shows the reader took exactly the bytes the writer produced.
    EXPECT_EQ(stream.getRemaining(), 0u);

    const auto& map = other.getMap();
    ASSERT_EQ(map.getRoomCount(), 2);
    const CRoom* shopRoom = map.getRoom(0);
    const CRoom* houseRoom = map.getRoom(1);
    ASSERT_NE(shopRoom->shop, nullptr);
    EXPECT_EQ(other.getCurrentShopInfo(), shopRoom->shop.get());
    EXPECT_EQ(entriesOf(*shopRoom->shop), entriesOf(*shop_));
    EXPECT_EQ(entriesOf(*shopRoom->shop).size(), 2u);
    EXPECT_EQ(shopRoom->shop->getBGMPath(), u"BGM/shop.ogg");
    EXPECT_EQ(shopRoom->monsterHouse, nullptr);
    ASSERT_NE(houseRoom->monsterHouse, nullptr);
    const CMonsterHouseInfo& house = *floor_.getMap().getRoom(1)->monsterHouse;
    // The house record must come back as the same bytes over the whole struct.
    EXPECT_EQ(std::memcmp(houseRoom->monsterHouse.get(), &house, sizeof(house)), 0);
    EXPECT_EQ(houseRoom->roomType, 1);
    EXPECT_EQ(houseRoom->shop, nullptr);
    // A read-back cell pointing at the read-back house room shows the cells were relinked to the
    // new rooms.
    EXPECT_EQ(map.getCell({7, 1})->room, houseRoom);
}

// A room's saved form: five numbers, the gates, then each record behind its presence byte; the
// monster house byte for byte. A room without records ends in two zero bytes, as it always has.
TEST_F(RoomRecords, ARoomIsSavedWithItsRecordsBehindTheirPresenceBytes) {
    // One gate gives 20 for the five numbers, 4 + 8 for the gates and two presence bytes of zero
    // at 32 and 33, since the room holds neither record.
    CRoom plain(1, 2, 3, 4);
    plain.gates = {{5, 6}};
    OxSerializer stream;
    ASSERT_TRUE(plain.serialize(stream));
    EXPECT_EQ(stream.getBuffer().size(), 20u + 4 + 8 + 2);
    EXPECT_EQ(stream.getBuffer()[32], 0);
    EXPECT_EQ(stream.getBuffer()[33], 0);

    const CRoom& houseRoom = *floor_.getMap().getRoom(1);
    OxSerializer houseStream;
    ASSERT_TRUE(const_cast<CRoom&>(houseRoom).serialize(houseStream));
    const auto& bytes = houseStream.getBuffer();
    // The house room has no gates, so its presence byte sits at 24. The 384 raw bytes of the
    // record follow, then a zero byte for the absent shop.
    ASSERT_EQ(bytes.size(), 24u + 1 + 384 + 1);
    EXPECT_EQ(bytes[24], 1);
    EXPECT_EQ(std::memcmp(&bytes[25], houseRoom.monsterHouse.get(), 384), 0);
    EXPECT_EQ(bytes[25 + 384], 0);
}

// A damaged record is refused with the room it stands in, and the room keeps neither record.
TEST_F(RoomRecords, DamagedRecordsAreRefused) {
    // With both records, the house's presence byte is at 24 and its 384 bytes follow. The shop's
    // presence byte is at 409 and its music fills the next 256 bytes, so the entry count starts at
    // 666.
    CRoom both(0, 0, 4, 3);
    both.monsterHouse = floor_.getMap().getRoom(1)->monsterHouse;
    both.shop = floor_.getMap().getRoom(0)->shop;
    OxSerializer written;
    ASSERT_TRUE(both.serialize(written));
    const std::vector<uint8_t> good = written.getBuffer();
    const std::size_t house = 24;          // the house's presence byte
    const std::size_t shop = house + 385;  // the shop's presence byte
    const std::size_t count = shop + 257;  // the shop's entry count
    const auto put32 = [](std::vector<uint8_t>& b, std::size_t at, uint32_t value) { std::memcpy(&b[at], &value, 4); };
    const struct {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        const CDungeon* floor;
    } cases[] = {
        {"nothing damaged", [](auto&) {}, &floor_},
        {"house presence byte 2", [&](auto& b) { b[house] = 2; }, &floor_},
        {"cut in the house record", [&](auto& b) { b.resize(house + 200); }, &floor_},
        {"house name without its end", [&](auto& b) { std::fill(&b[house + 1], &b[house + 129], 0x41); }, &floor_},
        {"shop presence byte 7", [&](auto& b) { b[shop] = 7; }, &floor_},
        {"shop music without its end", [&](auto& b) { std::fill(&b[shop + 1], &b[shop + 257], 0x42); }, &floor_},
        {"more entries than the bytes hold", [&](auto& b) { put32(b, count, 3); }, &floor_},
        {"cut in the last entry", [&](auto& b) { b.resize(b.size() - 3); }, &floor_},
        {"a shop read without its floor", [](auto&) {}, nullptr},
    };
    // Each case copies the intact bytes, damages the copy and reads it into an empty room. Only
    // the intact case may succeed, and a failed read must leave the room with no record at all,
    // not just without the damaged one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OxSerializer stream;
        stream.getBuffer() = good;
        c.damage(stream.getBuffer());
        stream.setWriting(false);
        CRoom back;
        const bool read = back.serialize(stream, c.floor);
        const bool intact = std::string_view(c.what) == "nothing damaged";
        EXPECT_EQ(read, intact);
        EXPECT_EQ(back.monsterHouse != nullptr, intact);
        EXPECT_EQ(back.shop != nullptr, intact);
    }
}

// What would not read back is not written as if it would: the floor's save says it failed.
TEST_F(RoomRecords, AFloorThatWouldNotReadBackIsNotSaved) {
    OxSerializer saved;
    // The intact floor saves, so each failure below comes from the single change made just before
    // it.
    ASSERT_TRUE(floor_.saveFloor(saved));

    CMonsterHouseInfo& house = *floor_.getMap().getRoom(1)->monsterHouse;
    house.houseName.fill(u'家');  // no end within the field
    OxSerializer unterminated;
    EXPECT_FALSE(floor_.saveFloor(unterminated));
    // The name is restored so that the next failure can only come from the chip layer, which has
    // one entry fewer than the map has cells.
    setText(house.houseName, u"家");

    auto layer = std::make_shared<Fenwarrow::Dungeon::CChipLayer>();
    layer->getEntries().resize(floor_.getMap().getCells().size() - 1);
    floor_.getMap().getChipLayers().push_back(layer);
    OxSerializer shortLayer;
    EXPECT_FALSE(floor_.saveFloor(shortLayer));
}

}  // namespace
