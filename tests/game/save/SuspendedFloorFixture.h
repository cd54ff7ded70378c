#pragma once
// A floor of four wandering enemies set up from its scripts in a game world of its own, with
// the suspend save controller over a temporary folder: the fixture of the suspend tests, which
// step the floor frame by frame and compare it as text.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>

#include "engine/font/OxFont.h"
#include "engine/random/OxRandomRange.h"
#include "engine/system/OxOrvexManager.h"
#include "engine/system/OxStringConvert.h"
#include "engine/thread/OxThreadManager.h"
#include "game/condition/CConditionController.h"
#include "game/dungeon/CDungeon.h"
#include "game/save/CGameSaveController.h"
#include "game/save/CSaveDataController.h"
#include "game/scriptcommand/CDungeonCommand.h"
#include "game/scriptcommand/CMapCommand.h"
#include "graphics/include/IOrvexGraphics.h"
#include "graphics/include/IOrvexRenderer.h"
#include "tests/engine/io/TempFolder.h"
#include "tests/game/dungeon/DungeonTestServices.h"
#include "tests/game/dungeon/FloorTestDoubles.h"
#include "tests/game/save/SaveTestWorld.h"
#include "tests/game/save/SavedFields.h"

namespace {

using Fenwarrow::Actor::CActor;
using Fenwarrow::Dungeon::CDungeon;
using Fenwarrow::Dungeon::MapPoint;

Fenwarrow::Dungeon::CDungeon* activeFloor = nullptr;
bool playerHolds = false;

CActor* actorArg(lua_State* L) { return CActor::findLiveActor(lua_touserdata(L, 1)); }

int gameEndTurn(lua_State* L) {
    if (CActor* actor = actorArg(L)) {
        actor->setTurnState(0);
    }
    return 0;
}

int gameHolding(lua_State* L) {
    lua_pushboolean(L, playerHolds ? 1 : 0);
    return 1;
}

std::string pointText(MapPoint point) { return std::to_string(point.x) + "," + std::to_string(point.y); }

void log(const std::string& line) { activeFloor->getLogManager().addLogMessage(Orvex::System::widen(line)); }

// One random step, where the floor lets the actor go; a strike of a random strength at a
// player next to it first. Every outcome goes into the floor's log.
int gameWander(lua_State* L) {
    CActor* actor = actorArg(L);
    if (actor == nullptr || activeFloor == nullptr || actor->getCell() == nullptr) {
        return 0;
    }
    auto& random = activeFloor->getServices().getGameContext().getRandomGenerator();
    const MapPoint from = actor->getCell()->getPoint();
    const auto& player = activeFloor->getPlayer();
    if (player != nullptr && player->getCell() != nullptr) {
        const MapPoint at = player->getCell()->getPoint();
        if (std::abs(at.x - from.x) <= 1 && std::abs(at.y - from.y) <= 1 && player->getStatus().getLife() > 4.0f) {
            const int32_t strength = Orvex::Random::getRange(random, 1, 2);
            player->getStatus().setLife(player->getStatus().getLife() - static_cast<float>(strength));
            log("strike " + std::to_string(strength) + " from " + pointText(from));
        }
    }
    const int32_t direction = Orvex::Random::getRange(random, 0, 7);
    const MapPoint to{from.x + CDungeon::kDirectionX[direction], from.y + CDungeon::kDirectionY[direction]};
    if (activeFloor->isMovable(actor, to, true)) {
        activeFloor->putCellObject(actor, to, false);
        log("step " + pointText(from) + " to " + pointText(to));
    } else {
        log("stay at " + pointText(from));
    }
    return 0;
}

// The player's own keys, the same in every run: east on even turns, west on odd ones, where
// the floor lets him go.
int gameStep(lua_State* L) {
    CActor* actor = actorArg(L);
    if (actor == nullptr || activeFloor == nullptr || actor->getCell() == nullptr) {
        return 0;
    }
    const int32_t dx = lua_tointeger(L, 2) % 2 == 0 ? 1 : -1;
    const MapPoint from = actor->getCell()->getPoint();
    const MapPoint to{from.x + dx, from.y};
    if (activeFloor->isMovable(actor, to, true)) {
        activeFloor->putCellObject(actor, to, false);
    }
    return 0;
}

// The floor functions above, added to the "Game" table of the state.
void addFloorFunctions(lua_State* L) {
    lua_getglobal(L, "Game");
    for (const auto& [name, function] : {std::pair{"endTurn", &gameEndTurn}, std::pair{"holding", &gameHolding},
                                         std::pair{"wander", &gameWander}, std::pair{"step", &gameStep}}) {
        lua_pushcfunction(L, function);
        lua_setfield(L, -2, name);
    }
    lua_pop(L, 1);
}

class FloorGameModule : public SaveTest::GameModule {
public:
    bool registerFunctions(Fenwarrow::CScriptController& controller) override {
        SaveTest::GameModule::registerFunctions(controller);
        addFloorFunctions(controller.getLuaState());
        return true;
    }
};

constexpr const char* kPlayer = R"lua(
Actor.Command = {}
memo = 0
function Actor.initialize(a) me = a end
function Actor.onTurn()
  if not Game.holding() then memo = memo + 1 Game.step(me, memo) Game.endTurn(me) end
end
function Actor.Command.serialize(n, s) Game.Serialize.setInteger(s, memo) end
function Actor.Command.deserialize(n, s) memo = Game.Serialize.getInteger(s) end
)lua";
constexpr const char* kEnemy = R"lua(
Actor.Command = {}
memo = 0
function Actor.initialize(a) me = a end
function Actor.onTurn() memo = memo + 3 Game.wander(me) Game.endTurn(me) end
function Actor.Command.serialize(s) Game.Serialize.setInteger(s, memo) end
function Actor.Command.deserialize(s) memo = Game.Serialize.getInteger(s) end
)lua";
constexpr const char* kSetup = R"lua(
function getBGM() return "BGM/none.ogg" end
function getResourceDirectory() return "" end
function getTitleImage() return "title.bmp" end
)lua";
constexpr const char* kFloor = R"lua(
function getFloorNumber() return 3 end
function getPrevScene() return 0 end
function getNextScene() return 0 end
function getPrevDungeon() return "" end
function getNextDungeon() return "" end
function getBackMovieFilePath() return "" end
function getMaxAutoGenerateEnemyCount() return 0 end
function getEnemyAutoGenerateTurnCount() return 0 end
function generate()
  Map.create(32, 14, 10)
  Map.clearRoom()
  Map.addRoom(1, 1, 12, 8)
  for y = 1, 8 do for x = 1, 12 do Map.Cell.setCellType(x, y, 1) end end
  Map.Cell.setCellType(6, 4, 2)
  Map.setStartPosition(2, 3)
end
function setup() Dungeon.addEnemyList("Actor/Enemy/TEST/") end
function getInitialEnemyCount() return 4 end
function setupEvent() end
)lua";
constexpr const char* kLoading = "function initialize() end function update(t) return false end function draw() end";
constexpr const char* kHud = "function setPlayer(p) end function update(t) end function draw() end";

std::vector<Orvex::Packer::PackerEntry> floorEntries() {
    using ScriptTest::textBytes;
    return {{u"Actor/Player/HERO/actor.lua.lcd", textBytes(kPlayer)},
            {u"Actor/Enemy/TEST/actor.lua.lcd", textBytes(kEnemy)},
            {u"Dungeon/TEST/Setup.lua.lcd", textBytes(kSetup)},
            {u"Dungeon/TEST/title.bmp", DungeonTest::bitmap()},
            {u"Dungeon/TEST/001.lua.lcd", textBytes(kFloor)},
            {u"Script/Dungeon/Loading.lua.lcd", textBytes(kLoading)},
            {u"Script/HUD/HERO/PlayerGauge.lua.lcd", textBytes(kHud)}};
}

// Later archive entries of the same name replace the world's own.
std::vector<Orvex::Packer::PackerEntry> withFloorScripts() {
    std::vector<Orvex::Packer::PackerEntry> entries;
    for (auto& entry : SaveTest::archiveEntries()) {
        bool replaced = false;
        for (const auto& floor : floorEntries()) {
            replaced = replaced || floor.name == entry.name;
        }
        if (!replaced) {
            entries.push_back(entry);
        }
    }
    return entries;
}

class SuspendedFloor : public ::testing::Test {
protected:
    void SetUp() override {
        playerHolds = false;
        ScriptTest::openArchive(folder_, world_->context.reader, [] {
            auto entries = withFloorScripts();
            auto floor = floorEntries();
            entries.insert(entries.end(), floor.begin(), floor.end());
            return entries;
        }());
        auto& context = world_->context;
        context.factories[Fenwarrow::ScriptModule::kGame] = [] { return std::make_shared<FloorGameModule>(); };
        context.factories[Fenwarrow::ScriptModule::kMap] = [] {
            Fenwarrow::ScriptCommand::CMapCommand::Services services;
            services.currentFloor = [] { return activeFloor; };
            return std::make_shared<Fenwarrow::ScriptCommand::CMapCommand>(services);
        };
        context.factories[Fenwarrow::ScriptModule::kDungeon] = [] {
            return std::make_shared<Fenwarrow::ScriptCommand::CDungeonCommand>([] { return activeFloor; });
        };
        world_->gameData->reset();  // a player from the floor scripts
        graphics_ = OXCreateGraphics(Orvex::Graphics::kOxGraphicsVersion);
        ASSERT_NE(nullptr, graphics_);
        Orvex::Graphics::OxGraphicsParameters parameters;
        parameters.width = 160;
        parameters.height = 120;
        ASSERT_EQ(Orvex::Graphics::kOxOk, graphics_->initialize(0, &parameters));
        ASSERT_EQ(Orvex::Graphics::kOxOk, graphics_->createRenderer(&renderer_));
        services_.renderer = renderer_;
        services_.windowContext = std::make_shared<DungeonTest::SilentWindowContext>();
        services_.fontRenderer =
            std::make_shared<Orvex::FontLib::OxFontRenderer>(renderer_, std::make_shared<DungeonTest::NoGlyphFont>());
        services_.readSuspended = [this](Orvex::Serialization::OxSerializer& floorPart) {
            return saves().readSuspendedGame(floorPart);
        };
        services_.finishResumed = [this](CDungeon& floor, bool resumed) { saves().finishResume(floor, resumed); };
        Fenwarrow::setSettingText(services_.settings.getDungeonSetting().scriptPath, u"Dungeon/TEST/001.lua");
    }

    void TearDown() override {
        activeFloor = nullptr;
        floor_.reset();
        world_.reset();
        services_.fontRenderer.reset();
        if (renderer_ != nullptr) {
            renderer_->shutdown();
            renderer_->release();
        }
        if (graphics_ != nullptr) {
            graphics_->terminate();
            graphics_->release();
        }
        root_.reset();
        Orvex::Thread::OxThreadManager::release();
    }

    Fenwarrow::CGameSaveController saves() {
        return Fenwarrow::CGameSaveController(world_->context, services_.settings, 7);
    }

    // Layers that stand in for the player's and the events': the player's turn waits for keys
    // only with his layer on top, in focus, so a floor with them plays.
    void useStandInLayers() {
        services_.makePlayerLayer = [](CDungeon&, CActor&) {
            return std::make_shared<DungeonTest::StandInLayer>("player");
        };
        services_.makeEventLayer = [] { return std::make_shared<DungeonTest::StandInLayer>("event"); };
    }

    // The body of the suspend save on disk.
    std::vector<uint8_t> suspendBody() {
        SaveTest::OxSerializer data;
        Fenwarrow::CSaveDataController container;
        EXPECT_TRUE(container.readContainer(data, u"c001.bin"));
        return data.getBuffer();
    }

    // A suspend save file of that body, written as the game writes one.
    std::vector<uint8_t> suspendFileWith(const std::vector<uint8_t>& body) {
        SaveTest::OxSerializer data;
        data.writeBlock(body.data(), body.size());
        Fenwarrow::CSaveDataController writer;
        writer.prepareHeader();
        EXPECT_TRUE(writer.writeContainer(data, u"c001.tmp.bin"));
        std::vector<uint8_t> file = folder_.readFile("c001.tmp.bin");
        std::filesystem::remove(folder_ / "c001.tmp.bin");
        return file;
    }

    // Where the cell objects of a suspend body of the floor in play start with the player's
    // identity: after the suspend id, the state record, the enemy list and the turn count.
    std::size_t playerIdentityAt() const {
        std::size_t at = 4 + sizeof(Fenwarrow::Dungeon::FloorState) + 4;
        for (const std::u16string& folder : floor_->getEnemyList()) {
            at += 2 * (folder.size() + 1);
        }
        return at + 4;
    }

    // The body with another player's identity.
    std::vector<uint8_t> withPlayerIdentity(std::vector<uint8_t> body, uint32_t identity) const {
        std::memcpy(body.data() + playerIdentityAt(), &identity, sizeof(identity));
        return body;
    }

    // Where the sections that close a suspend body of the floor in play start: the generator's
    // state (a count, then the words), the log's history (a count, then each line and its
    // terminator) and the floor items' scripts (a count, then seven names an item).
    struct BodyTail {
        std::size_t random = 0;
        std::size_t log = 0;
        std::size_t scripts = 0;
    };
    BodyTail tailOf(const std::vector<uint8_t>& body) const {
        std::size_t scriptsSection = 4;
        for (const auto& item : floor_->getItems()) {
            for (const std::u16string* name :
                 {&item->getActionScriptFileName(), &item->getAttachScriptFileName(), &item->getThrowScriptFileName(),
                  &item->getPutScriptFileName(), &item->getPushScriptFileName(), &item->getPopScriptFileName(),
                  &item->getChangeFloorScriptFileName()}) {
                scriptsSection += 2 * (name->size() + 1);
            }
        }
        std::size_t logSection = 4;
        for (const std::u16string& line : floor_->getLogManager().getHistory()) {
            logSection += 2 * (line.size() + 1);
        }
        BodyTail tail;
        tail.scripts = body.size() - scriptsSection;
        tail.log = tail.scripts - logSection;
        tail.random = tail.log - (4 + 4 * world_->context.random.getState().size());
        return tail;
    }

    // The title's check of the suspend save, with a floor of its own to read it into.
    bool check() {
        CDungeon scratch(services_);
        scratch.setItemFactory(&world_->factory);
        return saves().checkSuspendedGame(scratch);
    }

    void newFloor(bool resume) {
        activeFloor = nullptr;
        floor_.reset();
        services_.settings.getDungeonSetting().resume = resume;
        floor_ = std::make_shared<CDungeon>(services_);
        floor_->setItemFactory(&world_->factory);
        activeFloor = floor_.get();
        ASSERT_TRUE(floor_->initialize());
    }

    void frame() {
        services_.frameTime = 0.1f;
        services_.milliseconds += 100;
        services_.effects.update(nullptr, 0.1f);
        floor_->update();
        floor_->draw();
        services_.queue.clear();
    }

    // Frames, bounded in time, until the condition holds.
    template <typename Done>
    bool runUntil(Done done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // The player stops in his turn, where a suspend would be asked for.
    bool holdInPlayersTurn() {
        playerHolds = true;
        const auto& player = world_->gameData->getPlayer();
        return runUntil(
            [&] { return floor_->getTurnController().getCurrent() == player && player->getTurnState() != 0; });
    }

    // Everything of the floor that play changes, as text.
    std::string snapshot() const {
        std::ostringstream out;
        const auto& turns = floor_->getTurnController();
        out << "turn " << turns.getTurnCount() << " current "
            << (turns.getCurrent() ? turns.indexOf(turns.getCurrent().get()) : 99) << "\n";
        for (const auto& actor : turns.getParticipants()) {
            const auto* cell = actor->getCell();
            out << Orvex::System::narrow(actor->getActorDirectory()) << " at "
                << (cell ? std::to_string(cell->x) + "," + std::to_string(cell->y) : "-") << " life "
                << actor->getStatus().getLife() << " state " << actor->getTurnState() << " memo "
                << SaveTest::memoOf(*actor) << " items " << actor->getItemList().size() << "\n";
        }
        for (const auto& item : floor_->getItems()) {
            const auto* cell = item->getCell();
            out << "item " << item->getItemID() << " " << Orvex::System::narrow(item->getName()) << " at "
                << (cell ? std::to_string(cell->x) + "," + std::to_string(cell->y) : "-") << "\n";
        }
        const auto& map = floor_->getMap();
        out << "map " << map.getWidth() << "x" << map.getHeight() << " rooms " << map.getRoomCount() << "\n";
        for (const auto& cell : map.getCells()) {
            out << cell.cellType << (cell.room != nullptr ? "r" : "") << cell.objectCount;
            for (std::size_t i = 0; i < cell.objectCount; ++i) {
                out << (cell.objects[i] != nullptr && cell.objects[i]->getCell() == &cell ? "+" : "?");
            }
        }
        return out.str();
    }

    // The same number of frames, each recorded, then the log lines they wrote.
    std::vector<std::string> play(int frames) {
        const std::size_t logged = floor_->getLogManager().getHistory().size();
        std::vector<std::string> states;
        for (int i = 0; i < frames; ++i) {
            frame();
            states.push_back(snapshot());
        }
        const auto& history = floor_->getLogManager().getHistory();
        for (std::size_t i = logged; i < history.size(); ++i) {
            states.push_back("log " + Orvex::System::narrow(history[i]));
        }
        return states;
    }

    std::unique_ptr<Orvex::OxOrvexManager> root_ = std::make_unique<Orvex::OxOrvexManager>();
    TempFolder folder_;
    std::unique_ptr<SaveTest::World> world_ = std::make_unique<SaveTest::World>(folder_);
    DungeonTest::TestDungeonServices services_{world_->context};
    Orvex::Graphics::IOrvexGraphics* graphics_ = nullptr;
    Orvex::Graphics::IOrvexRenderer* renderer_ = nullptr;
    std::shared_ptr<CDungeon> floor_;
};

}  // namespace
