// The sample player's shop watch on a shop floor: goods picked up go back to the cells they lay
// on when the player answers the shopkeeper's question with "put them back", on the floor they
// were picked up on and on that floor suspended and resumed in between.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/dungeon/CShopInfo.h"
#include "game/scriptcommand/CActorCommand.h"
#include "game/scriptcommand/CGameCommand.h"
#include "game/scriptcommand/CItemCommand.h"
#include "tests/game/save/SuspendedFloorFixture.h"

namespace {

using Fenwarrow::Dungeon::CRoom;
using Fenwarrow::Dungeon::CShopInfo;

// "Game" as the game makes it, with the fixture's floor functions its enemies call.
class ShopGameModule : public Fenwarrow::ScriptCommand::CGameCommand {
public:
    using CGameCommand::CGameCommand;

    bool registerFunctions(Fenwarrow::CScriptController& controller) override {
        if (!CGameCommand::registerFunctions(controller)) {
            return false;
        }
        addFloorFunctions(controller.getLuaState());
        return true;
    }
};

constexpr int32_t kAnswerInt = 104;
constexpr int32_t kPutBack = 3;

class SuspendedShopGoods : public SuspendedFloor {
protected:
    void SetUp() override {
        SuspendedFloor::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // The sample player's script and its shop watch, over the fixture's archive.
        const auto source = [](const std::string& file) {
            return ScriptTest::readBytes(std::string(FENWARROW_CONTENT_DIR) + "/" + file);
        };
        const auto archive = folder_ / "d001.bin";
        std::string error;
        ASSERT_TRUE(
            Orvex::Packer::writeArchive(archive,
                                        {{u"Actor/Player/HERO/actor.lua.lcd", source("Actor/Player/HERO/actor.lua")},
                                         {u"Script/Lib/ShopWatch.lua.lcd", source("Script/Lib/ShopWatch.lua")}},
                                        {}, error))
            << error;
        auto& context = world_->context;
        ASSERT_EQ(
            context.reader.openArchives({TempFolder::engineForm(archive)}, Orvex::FileArchiver::OxArchiveOptions{}),
            0u);
        using Fenwarrow::ScriptModule;
        using namespace Fenwarrow::ScriptCommand;
        context.factories[ScriptModule::kGame] = [&context] { return std::make_shared<ShopGameModule>(context); };
        context.factories[ScriptModule::kActor] = [&context] { return std::make_shared<CActorCommand>(context); };
        context.factories[ScriptModule::kItem] = [&context] { return std::make_shared<CItemCommand>(context); };
        useStandInLayers();
        world_->gameData->reset();  // a player with the sample's script
    }

    // The floor's west part made a shop whose one gate is at (7, 4), offering two goods at
    // their own prices away from the door; the enemies wait in the east part.
    void furnish() {
        auto& map = floor_->getMap();
        map.clearRoom();
        CRoom* room = map.addRoom(CRoom(1, 1, 6, 8));
        room->roomType = 2;
        room->gates = {{7, 4}};
        auto shop = std::make_shared<CShopInfo>(*floor_);
        room->shop = shop;
        map.assignRoomCells();
        int32_t x = 9;
        for (const auto& actor : floor_->getTurnController().getParticipants()) {
            if (actor != floor_->getPlayer()) {
                ASSERT_TRUE(floor_->putCellObject(actor.get(), {x++, 2}, false));
            }
        }
        for (const auto& [cell, price] : kGoods) {
            auto item = floor_->createItem(1, cell);
            ASSERT_NE(item, nullptr);
            item->getStatus().setPrice(price);
            shop->addItem(item.get());
        }
    }

    // The player steps onto each good and picks it up, the shopkeeper naming its price, then
    // stands in the shop away from its door.
    void pickUpTheGoods() {
        const auto& player = floor_->getPlayer();
        for (const auto& [cell, price] : kGoods) {
            ASSERT_TRUE(floor_->putCellObject(player.get(), cell, false));
            frame();
            floor_->toPlayerItem(floor_->getCellItem(floor_->getMap().getCell(cell)).get());
            frame();
            EXPECT_EQ(floor_->getLogManager().getHistory().back(),
                      u"店主「そちらは" + Orvex::System::widen(std::to_string(price)) + u"円です。」");
        }
        ASSERT_TRUE(floor_->putCellObject(player.get(), {3, 3}, false));
        frame();
    }

    bool logged(const std::u16string& line) const {
        const auto& history = floor_->getLogManager().getHistory();
        return std::find(history.begin(), history.end(), line) != history.end();
    }

    static constexpr std::pair<MapPoint, int32_t> kGoods[] = {{{2, 7}, 102}, {{4, 8}, 104}};
};

TEST_F(SuspendedShopGoods, PutBackGoodsLieWhereTheyLayWhetherTheFloorWasSuspendedOrNot) {
    for (const bool suspend : {false, true}) {
        SCOPED_TRACE(suspend ? "suspended and resumed" : "played on");
        world_->gameData->reset();
        newFloor(false);
        ASSERT_TRUE(runUntil([this] { return floor_->isInMain(); }));
        ASSERT_TRUE(holdInPlayersTurn());
        furnish();
        ASSERT_NO_FATAL_FAILURE(pickUpTheGoods());
        if (suspend) {
            ASSERT_TRUE(saves().saveSuspendedGame(*floor_));
            world_->gameData->reset();
            newFloor(true);
            ASSERT_TRUE(runUntil([this] { return floor_->isInMain(); }));
            ASSERT_TRUE(services_.sceneChanges.empty()) << floor_->getLoadError();
            frame();
        }
        const auto& player = floor_->getPlayer();
        const CShopInfo* shop = floor_->getCurrentShopInfo();
        ASSERT_NE(shop, nullptr);
        ASSERT_EQ(player->getItemList().size(), 2u);
        ASSERT_EQ(shop->getTotalSellPrice(), 206);

        // Beside the door the shopkeeper asks; the warning story hands back "put them back".
        const std::size_t asked = services_.adventures.size();
        ASSERT_TRUE(floor_->putCellObject(player.get(), {6, 5}, false));
        frame();
        ASSERT_EQ(services_.adventures.size(), asked + 1) << "the shopkeeper did not ask at the door";
        EXPECT_EQ(services_.adventures.back(), u"Actor/NonPlayer/VNDR/Event/Warn.lua");
        world_->gameData->setGlobalInt(kAnswerInt, kPutBack);
        for (int i = 0; i < 3; ++i) {
            frame();
        }
        EXPECT_EQ(world_->gameData->getGlobalInt(kAnswerInt), 0);
        EXPECT_TRUE(player->getItemList().empty()) << "the goods stayed in the bag";
        EXPECT_EQ(shop->getTotalSellPrice(), 0) << "the goods are still on the bill";
        for (const auto& [cell, price] : kGoods) {
            const auto item = floor_->getCellItem(floor_->getMap().getCell(cell));
            EXPECT_TRUE(item != nullptr && item->getPrice() == price)
                << "no good of " << price << " at " << cell.x << "," << cell.y;
        }
        const auto& history = floor_->getLogManager().getHistory();
        EXPECT_EQ(std::count_if(history.begin(), history.end(),
                                [](const std::u16string& line) { return line.ends_with(u"を店に戻した。"); }),
                  2);
        EXPECT_FALSE(logged(u"店主「残りの品物は店の床に置いていってくださいね。」"));
    }
}

}  // namespace
