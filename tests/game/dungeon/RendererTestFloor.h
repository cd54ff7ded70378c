/*
 * Sets up a CDungeon on real game data for renderer tests. The packed archive supplies the dark
 * plane, icon strip and chip files, plus the scripts of the player and of a builder actor. The
 * mock renderer hands out a sprite drawer that logs the blend mode of each draw. Helpers lay out
 * maps from text rows, place enemies and items, and run the render queue, so queued draws reach
 * the recorder in the frame's order.
 */
#pragma once
// A floor for the renderer tests: real map, rules and game data, the dark plane, icon strip and
// one chip texture in a packed archive, and a renderer whose sprite drawer records each draw
// with the blend mode it was made in.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/actor/CPlayer.h"
#include "game/dungeon/CDungeon.h"
#include "game/gamedata/CGameDataManager.h"
#include "game/item/CItem.h"
#include "tests/engine/graphics/GraphicsTestDoubles.h"
#include "tests/game/dungeon/DungeonTestServices.h"
#include "tests/game/shell/GameTestContext.h"
#include "tests/game/shell/ScriptTestSupport.h"

namespace RendererTest {

using namespace Fenwarrow::Dungeon;

class BlendRecordingSpriteDraw : public Orvex::Graphics::Testing::RecordingSpriteDraw {
public:
    int32_t draw(Orvex::Graphics::IOrvexTexture* texture, const Orvex::Graphics::OxRect* destination,
                 const Orvex::Graphics::OxRect* source) override {
        // The blend mode in force is stored before delegating, so modes holds one entry per draw
        // or fill, in call order.
        modes.push_back(textureBlend);
        return RecordingSpriteDraw::draw(texture, destination, source);
    }
    int32_t drawFill(const float color[4], const Orvex::Graphics::OxRect* destination) override {
        modes.push_back(textureBlend);
        return RecordingSpriteDraw::drawFill(color, destination);
    }
    std::vector<uint32_t> modes;
};

struct Enemy : Fenwarrow::Actor::CActor {
    using CActor::CActor;
    // An actor of the tests' own that reports itself as kEnemy.
    int32_t getActorType() const override { return kEnemy; }
};

class RendererFloor : public ::testing::Test {
protected:
    void SetUp() override {
        const std::vector<uint8_t> bytes{1, 2, 3, 4};
        ScriptTest::openArchive(folder_, context_.reader,
                                {{u"Dungeon/DarkPlane.dds", bytes, false},
                                 {u"Dungeon/MapChip/MiniMap.png", bytes, false},
                                 {u"Chip/plain.png", bytes, false},
                                 {u"Chip/wall.png", bytes, false},
                                 {u"Actor/Player/HERO/setup.lua.lcd",
                                  ScriptTest::textBytes("function setActor(a) end function setup() end"), false},
                                 {u"Actor/Player/HERO/actor.lua.lcd", ScriptTest::textBytes("-- no hooks"), false},
                                 // An actor whose every update and draw lays out a wider map.
                                 {u"Actor/Enemy/BUILDER/setup.lua.lcd",
                                  ScriptTest::textBytes("function setActor(a) end function setup() end"), false},
                                 {u"Actor/Enemy/BUILDER/actor.lua.lcd",
                                  ScriptTest::textBytes("local function grow() local w, h = Map.getMapSize() "
                                                        "Map.create(32, w + 4, h) end "
                                                        "function Actor.onUpdate(dt) grow() end "
                                                        "function Actor.onDraw() grow() end"),
                                  false}});
        context_.provideAllModules();
        // Game data is built after the modules are provided, and it is set on the context before
        // the floor exists. SetUp stops if no player was made.
        gameData_ = std::make_unique<Fenwarrow::CGameDataManager>(context_);
        context_.gameData = gameData_.get();
        ASSERT_NE(gameData_->getPlayer(), nullptr);
        // The default is set before the floor and its map renderer are created, so any sprite
        // drawer they ask for is sprite_.
        ON_CALL(rig_.renderer, getSpriteDraw()).WillByDefault(::testing::Return(&sprite_));
        services_.renderer = &rig_.renderer;
        floor_ = std::make_unique<CDungeon>(services_);
        player_ = gameData_->getPlayer().get();
        floor_->setPlayer(gameData_->getPlayer());
        // The player is both the floor's player and a turn participant.
        floor_->addTurnParticipant(gameData_->getPlayer());
        floor_->getMapRenderer().create();
    }

    void TearDown() override {
        // The floor is released first, because it holds the player that the game data made.
        floor_.reset();
        gameData_.reset();
    }

    // Rows of text: '.' Floor, '#' Wall, ' ' None; rooms linked to their cells.
    void build(const std::vector<std::string>& rows, const std::vector<CRoom>& rooms, uint32_t cellSize = 32) {
        CMap& map = floor_->getMap();
        // Width comes from the first row and height from the number of rows, so every row must be
        // at least as long as the first.
        ASSERT_TRUE(map.create(cellSize, static_cast<int32_t>(rows[0].size()), static_cast<int32_t>(rows.size())));
        map.clearRoom();
        for (int32_t y = 0; y < map.getHeight(); ++y) {
            for (int32_t x = 0; x < map.getWidth(); ++x) {
                const char c = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
                // Any character other than '.' and '#' gives None.
                map.getCell({x, y})->cellType = c == '.' ? kCellFloor : c == '#' ? kCellWall : kCellNone;
            }
        }
        for (const CRoom& room : rooms) {
            map.addRoom(room);
        }
        // Cells are linked to rooms only after every room is added.
        map.assignRoomCells();
    }

    // An open floor of w x h with one room over all of it.
    void buildOpen(int32_t width, int32_t height, uint32_t cellSize = 32) {
        // Room corners are inclusive, so a 5 x 3 floor gets CRoom(0, 0, 4, 2).
        build(std::vector<std::string>(static_cast<std::size_t>(height),
                                       std::string(static_cast<std::size_t>(width), '.')),
              {CRoom(0, 0, width - 1, height - 1)}, cellSize);
    }

    Fenwarrow::Actor::CActor* enemyAt(MapPoint point) {
        auto enemy = std::make_shared<Enemy>(context_);
        // The floor takes the enemy as a turn participant and enemies_ keeps it alive. A failed
        // placement is reported without stopping the test.
        floor_->addTurnParticipant(enemy);
        EXPECT_TRUE(floor_->putCellObject(enemy.get(), point, false));
        enemies_.push_back(enemy);
        return enemy.get();
    }
    Fenwarrow::Item::CItem* itemAt(MapPoint point) {
        // items_ keeps each item alive. Unlike enemies, items are placed on their cell but not
        // added to the turn.
        items_.push_back(std::make_shared<Fenwarrow::Item::CItem>(context_, 1));
        EXPECT_TRUE(floor_->putCellObject(items_.back().get(), point, false));
        return items_.back().get();
    }

    // Runs what the floor queued, in the frame's order, and forgets it.
    void runQueue() {
        // Sorting first runs the draws in the queue's own order. Clearing afterwards stops the
        // next runQueue from drawing them again.
        services_.queue.sort();
        services_.queue.draw();
        services_.queue.clear();
    }

    TempFolder folder_;
    GameTest::TestGameContext context_;
    DungeonTest::TestDungeonServices services_{context_};
    Orvex::Graphics::Testing::RendererRig rig_;
    BlendRecordingSpriteDraw sprite_;
    std::unique_ptr<Fenwarrow::CGameDataManager> gameData_;
    std::unique_ptr<CDungeon> floor_;
    Fenwarrow::Actor::CActor* player_ = nullptr;
    std::vector<std::shared_ptr<Enemy>> enemies_;
    std::vector<std::shared_ptr<Fenwarrow::Item::CItem>> items_;
};

}  // namespace RendererTest
