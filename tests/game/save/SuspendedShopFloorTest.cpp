// A floor with a shop, a monster house and a drawn chip layer is suspended and resumed: the
// resumed floor can be played (its player layer is stacked and focused), draws its chips and
// keeps what its shop and monster house record.
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

#include "game/actor/IPlayerControl.h"
#include "game/dungeon/CShopInfo.h"
#include "tests/game/save/SuspendedFloorFixture.h"

namespace {

using Fenwarrow::Dungeon::CChipInfo;
using Fenwarrow::Dungeon::CChipLayer;
using Fenwarrow::Dungeon::ChipEntry;
using Fenwarrow::Dungeon::CMonsterHouseInfo;
using Fenwarrow::Dungeon::CRoom;
using Fenwarrow::Dungeon::CShopInfo;
using Fenwarrow::Dungeon::ShopEntry;

class SuspendedShopFloor : public SuspendedFloor {
protected:
    void SetUp() override {
        SuspendedFloor::SetUp();
        useStandInLayers();
    }

    // The floor's one room split in two: a shop offering two items on the west, a monster house
    // on the east; and a visible chip layer drawing every cell from one chip texture.
    void furnish() {
        auto& map = floor_->getMap();
        map.clearRoom();
        CRoom* shopRoom = map.addRoom(CRoom(1, 1, 6, 8));
        shopRoom->roomType = 2;
        shopRoom->gates = {{7, 4}};
        auto shop = std::make_shared<CShopInfo>(*floor_);
        shop->setBGMPath(u"BGM/shop.ogg");
        shopRoom->shop = shop;
        CRoom* houseRoom = map.addRoom(CRoom(7, 1, 12, 8));
        houseRoom->roomType = 1;
        houseRoom->monsterHouse = std::make_shared<CMonsterHouseInfo>();
        std::u16string name = u"モンスターハウス";
        std::u16string music = u"BGM/house.ogg";
        std::copy(name.begin(), name.end(), houseRoom->monsterHouse->houseName.begin());
        std::copy(music.begin(), music.end(), houseRoom->monsterHouse->bgmPath.begin());
        map.assignRoomCells();
        for (const MapPoint point : {MapPoint{3, 7}, MapPoint{5, 8}}) {
            auto item = floor_->createItem(1, point);
            ASSERT_NE(item, nullptr);
            item->getStatus().setPrice(120 + point.x);
            shop->addItem(item.get());
        }

        auto layer = std::make_shared<CChipLayer>();
        layer->setLayerName(u"MapBackChip");
        layer->setVisible(true);
        auto chips = std::make_shared<CChipInfo>();
        chips->setTexturePath(u"Dungeon/TEST/title.bmp");
        ASSERT_TRUE(chips->loadTexture(world_->context.reader, renderer_->getTextureManager()));
        layer->getChipSet().getChipInfos().push_back(chips);
        layer->getEntries().assign(map.getCells().size(), ChipEntry{1, {}, 0, 0, 0});
        map.getChipLayers().push_back(layer);
    }

    static std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>> entriesOf(const CShopInfo& shop) {
        std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>> out;
        for (const ShopEntry& entry : shop.getEntries()) {
            out.emplace_back(entry.entryId, entry.x, entry.y, entry.price);
        }
        return out;
    }
};

TEST_F(SuspendedShopFloor, AResumedFloorIsPlayableDrawsItsChipsAndKeepsItsShopAndMonsterHouse) {
    newFloor(false);
    ASSERT_TRUE(runUntil([this] { return floor_->isInMain(); }));
    ASSERT_TRUE(holdInPlayersTurn());
    furnish();
    const auto& map = floor_->getMap();
    const auto entries = entriesOf(*floor_->getCurrentShopInfo());
    ASSERT_EQ(entries.size(), 2u);
    const CMonsterHouseInfo house = *map.getRoom(1)->monsterHouse;
    const std::string atSuspend = snapshot();
    ASSERT_TRUE(saves().saveSuspendedGame(*floor_));

    world_->gameData->reset();
    newFloor(true);
    ASSERT_TRUE(runUntil([this] { return floor_->isInMain(); }));
    ASSERT_TRUE(services_.sceneChanges.empty()) << floor_->getLoadError();
    EXPECT_EQ(snapshot(), atSuspend);

    // The event layer, then the player layer on top, which has the focus and so the turns.
    services_.layers.update();
    EXPECT_EQ(services_.layers.getLayerCount(), 2u);
    auto* playerLayer = dynamic_cast<DungeonTest::StandInLayer*>(floor_->getPlayerLayer());
    ASSERT_NE(playerLayer, nullptr);
    EXPECT_TRUE(playerLayer->isAlive()) << "the player layer was never added to the scene layers";
    EXPECT_TRUE(playerLayer->isFocused());
    const auto* eventLayer = dynamic_cast<DungeonTest::StandInLayer*>(floor_->getEventLayer());
    EXPECT_TRUE(eventLayer != nullptr && eventLayer->isAlive());

    // The chip layer comes back with its texture loaded, so the renderer draws its chips.
    const auto& resumed = floor_->getMap();
    ASSERT_EQ(resumed.getChipLayers().size(), 1u);
    const auto chips = resumed.getChipLayers().at(0)->getChipSet().getChipInfos().at(0);
    EXPECT_EQ(chips->getTexturePath(), u"Dungeon/TEST/title.bmp");
    EXPECT_NE(chips->getTexture(), nullptr);

    // Both records are back on their rooms; the shop finds its goods on the resumed floor.
    ASSERT_EQ(resumed.getRoomCount(), 2);
    const CRoom* shopRoom = resumed.getRoom(0);
    const CRoom* houseRoom = resumed.getRoom(1);
    EXPECT_EQ((std::array{shopRoom->roomType, houseRoom->roomType}), (std::array{2, 1}));
    EXPECT_EQ(shopRoom->gates, (std::vector<MapPoint>{{7, 4}}));
    ASSERT_NE(shopRoom->shop, nullptr);
    EXPECT_EQ(floor_->getCurrentShopInfo(), shopRoom->shop.get());
    EXPECT_EQ(entriesOf(*shopRoom->shop), entries);
    EXPECT_EQ(shopRoom->shop->getBGMPath(), u"BGM/shop.ogg");
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto* item = shopRoom->shop->findEntryItem(i);
        ASSERT_NE(item, nullptr) << i;
        EXPECT_EQ(item->getCell()->getPoint(), (MapPoint{std::get<1>(entries[i]), std::get<2>(entries[i])}));
    }
    EXPECT_EQ(shopRoom->shop->getTotalSellPrice(), 0);
    EXPECT_EQ(shopRoom->monsterHouse, nullptr);
    ASSERT_NE(houseRoom->monsterHouse, nullptr);
    EXPECT_EQ(std::memcmp(houseRoom->monsterHouse.get(), &house, sizeof(house)), 0);
    EXPECT_EQ(houseRoom->shop, nullptr);
    EXPECT_EQ(resumed.getCell({3, 7})->room, shopRoom);
    EXPECT_EQ(resumed.getCell({9, 7})->room, houseRoom);
}

}  // namespace
