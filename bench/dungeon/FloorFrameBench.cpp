// One busy floor frame through the software device at 800 x 600: the map view's update and draw
// (three chip layers over the 11 x 9 window: ground chips, auto-tiled walls and an additive glow
// layer), 30 actors and 20 items with 128 x 128 sprites, the darkness outside the player's room,
// the mini-map over the whole 40 x 30 floor, the render queue run, and present. Timed in the
// thread's CPU time. Run pinned to one core, e.g.
//   taskset -c 3 bench_floor_frame --benchmark_repetitions=9 --benchmark_report_aggregates_only
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchMachine.h"
#include "engine/audio/OxNullAudioDevice.h"
#include "engine/graphics/OxRenderQueue.h"
#include "engine/io/OxPackedStreamReader.h"
#include "engine/random/OxMT19937RandomGenerator.h"
#include "engine/system/OxEngineState.h"
#include "engine/system/OxOrvexManager.h"
#include "engine/system/OxStringConvert.h"
#include "game/actor/CPlayer.h"
#include "game/dungeon/CDungeon.h"
#include "game/gamedata/CGameDataManager.h"
#include "game/item/CItem.h"
#include "game/services/CScriptCommandBase.h"
#include "game/services/CScriptController.h"
#include "game/actor/IActorConditions.h"
#include "game/services/IGameContext.h"
#include "game/services/ScriptCommandTable.h"
#include "graphics/include/IOrvexGraphics.h"
#include "graphics/include/IOrvexRenderer.h"
#include "tools/packer/OxArchivePacker.h"
#include "tests/support/BareDungeonServices.h"

namespace {

using namespace Fenwarrow::Dungeon;

// Side of a map cell in pixels; the chip textures are sized in cells, so ground.png is 4 x 3 cells
// (320 x 240 pixels), wall.png 4 x 4 and glow.png 4 x 1.
constexpr uint32_t kCell = 80;
// Floor width in cells; the third column of rooms ends at x = 2 * 13 + 10 = 36, inside it.
constexpr int32_t kWidth = 40;
// Floor height in cells; the third row of rooms ends at y = 2 * 10 + 8 = 28, inside it.
constexpr int32_t kHeight = 30;

// A 32-bit bottom-up bitmap filled with a pattern and an alpha ramp.
std::vector<uint8_t> bitmap(uint32_t width, uint32_t height) {
    // 54 header bytes (the 14-byte file header and the 40-byte info header) followed by 4 bytes
    // per texel; the size_t cast keeps width * height * 4 from being worked out in 32 bits.
    std::vector<uint8_t> bytes(54 + static_cast<std::size_t>(width) * height * 4, 0);
    // Copies a value's four bytes, as the host stores them, into the buffer at the given offset.
    auto put32 = [&bytes](std::size_t at, uint32_t value) { std::memcpy(&bytes[at], &value, 4); };
    bytes[0] = 'B';
    bytes[1] = 'M';
    // Whole file size in the file header, e.g. 54 + 1024 * 1024 * 4 for the dark plane.
    put32(2, static_cast<uint32_t>(bytes.size()));
    // Offset of the texel data: directly after the two headers.
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    // A positive height marks the rows as stored bottom row first.
    put32(22, height);
    // One colour plane; the compression field at offset 30 stays zero.
    bytes[26] = 1;
    // 32 bits per texel, so every row is a multiple of four bytes and needs no padding.
    bytes[28] = 32;
    put32(34, width * height * 4);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            // The top byte ramps with (x * 7 + y * 3) & 0xFF and the low byte is 0x40; for x = 10,
            // y = 5 the texel is 0x550A0540.
            const uint32_t texel = ((x * 7 + y * 3) & 0xFF) << 24 | (x & 0xFF) << 16 | (y & 0xFF) << 8 | 0x40;
            // Texel (x, y) sits at 54 + (y * width + x) * 4; the rows follow one another without
            // gaps.
            put32(54 + (static_cast<std::size_t>(y) * width + x) * 4, texel);
        }
    }
    return bytes;
}

// Modules a script of this bench may ask for: empty tables.
class EmptyModule : public Fenwarrow::CScriptCommandBase<EmptyModule> {
public:
    // Keeps the pointer only; the names handed in come from a static table.
    explicit EmptyModule(const char* name) : name_(name) {}
    // Registers a script table under the module's name with no entries, so a script that refers to
    // the module finds a table there.
    bool registerFunctions(Fenwarrow::CScriptController& controller) override {
        Fenwarrow::ScriptCommand::registerScriptTable(controller.getLuaState(), {name_, {}, {}});
        return true;
    }

private:
    const char* name_;
};

// Game context with just what the floor needs: one archive reader (also handed out as the music
// reader), a generator, the game data once made and a silent audio device; the item factory and
// unidentified-item lookups answer null.
class FrameContext : public Fenwarrow::IGameContext {
public:
    Orvex::IO::StreamIO::IOrvexStreamReader& getArchiveReader() override { return reader; }
    Orvex::Random::IOrvexRandomGenerator& getRandomGenerator() override { return random; }
    std::shared_ptr<Fenwarrow::IScriptCommand> createScriptModule(Fenwarrow::ScriptModule module) override {
        // Indexed by the module's enumeration value, so the order of the names has to follow the
        // enumeration; a value past the end gets nullptr.
        static const char* const kNames[] = {"Actor", "Audio",         "DamageCalculate", "Dungeon",     "Event",
                                             "Game",  "GeneralWindow", "Graphics",        "InputSystem", "Item",
                                             "Map",   "NonPlayer",     "SceneLayer",      "MossbellLib"};
        const auto index = static_cast<std::size_t>(module);
        return index < std::size(kNames) ? std::make_shared<EmptyModule>(kNames[index]) : nullptr;
    }
    Fenwarrow::CGameDataManager* getGameDataManager() override { return gameData; }
    Fenwarrow::Item::CItemFactory* getItemFactory() override { return nullptr; }
    Fenwarrow::Item::CUnidentifiedItemInfo* findUnidentifiedItemInfo(uint32_t) override { return nullptr; }
    Orvex::IO::StreamIO::IOrvexStreamReader& getMusicReader() override { return reader; }
    // No conditions: nothing measured here plays a floor's turns.
    std::unique_ptr<Fenwarrow::Actor::IActorConditions> createConditionController(Fenwarrow::Actor::CActor&) override {
        return nullptr;
    }
    std::shared_ptr<Orvex::AudioSystem::IOrvexAudioDevice> getAudioDevice() override { return audio; }

    Orvex::FileArchiver::OxPackedStreamReader reader;
    Orvex::Random::OxMT19937RandomGenerator random;
    // Null until BusyFloor makes the game data and stores it here; the game data manager itself is
    // built with this context before that.
    Fenwarrow::CGameDataManager* gameData = nullptr;
    std::shared_ptr<Orvex::AudioSystem::IOrvexAudioDevice> audio =
        std::make_shared<Orvex::AudioSystem::OxNullAudioDevice>();
};

// Floor services over a bare base that is handed this object's context member; only the renderer,
// the render queue and the frame time are replaced.
class FrameServices : public SaveWorld::BareDungeonServices {
public:
    FrameServices() : BareDungeonServices(context) {}
    Orvex::Graphics::IOrvexRenderer* getRenderer() override { return renderer; }
    Orvex::Graphics::OxRenderQueue* getRenderQueue() override { return &queue; }
    // A fixed step, so each frame advances the animations by the same 1/60 s however long the
    // frame took.
    float getFrameTime() override { return 1.0f / 60.0f; }

    FrameContext context;
    // Null until BusyFloor starts the device and stores its renderer here.
    Orvex::Graphics::IOrvexRenderer* renderer = nullptr;
    Orvex::Graphics::OxRenderQueue queue;
};

// An actor that only reports itself as an enemy; it keeps CActor's constructors.
struct Enemy : Fenwarrow::Actor::CActor {
    using CActor::CActor;
    int32_t getActorType() const override { return kEnemy; }
};

// The engine root lives for the whole run: the graphics classes read its base directory.
Orvex::OxOrvexManager& engineRoot() {
    // Built on the first call and destroyed at program exit, after every BusyFloor.
    static Orvex::OxOrvexManager root;
    return root;
}

// Sets up the measured floor once: writes an archive of made-up textures and scripts to a
// temporary folder and opens it, starts the software device at 800 x 600, then builds the floor
// with its layers, actors and items. Each call of frame() draws one frame; the destructor takes
// everything down again.
class BusyFloor {
public:
    BusyFloor() {
        // Called first so the root exists before the graphics are made.
        engineRoot();
        // A fixed name under the system's temporary folder; the destructor removes it.
        folder_ = std::filesystem::temp_directory_path() / "orvex-bench-floor-frame";
        std::filesystem::create_directories(folder_);
        const auto text = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
        // Textures as 32-bit bitmaps under the names the floor loads, plus the two scripts of the
        // player's actor folder.
        const std::vector<Orvex::Packer::PackerEntry> entries{
            {u"Dungeon/DarkPlane.dds", bitmap(1024, 1024)},
            {u"Dungeon/MapChip/MiniMap.png", bitmap(80, 10)},
            {u"Chip/ground.png", bitmap(4 * kCell, 3 * kCell)},
            {u"Chip/wall.png", bitmap(4 * kCell, 4 * kCell)},
            {u"Chip/glow.png", bitmap(4 * kCell, kCell)},
            {u"Sprite/body.png", bitmap(128, 128)},
            {u"Actor/Player/HERO/setup.lua.lcd", text("function setActor(a) end function setup() end")},
            {u"Actor/Player/HERO/actor.lua.lcd", text("-- no hooks")}};
        std::string error;
        // The error text is not read here; textures that then fail to load leave isComplete false,
        // and the benchmark skips.
        Orvex::Packer::writeArchive(folder_ / "d000.bin", entries, {}, error);
        // The engine spells OS paths wide, with backslashes.
        std::u16string archive = Orvex::System::widen((folder_ / "d000.bin").string());
        // E.g. /tmp/orvex-bench-floor-frame/d000.bin becomes
        // \tmp\orvex-bench-floor-frame\d000.bin.
        for (char16_t& c : archive) {
            c = c == u'/' ? u'\\' : c;
        }
        services_.context.reader.openArchives({archive}, Orvex::FileArchiver::OxArchiveOptions{});

        graphics_ = OXCreateGraphics(Orvex::Graphics::kOxGraphicsVersion);
        Orvex::Graphics::OxGraphicsParameters parameters;
        parameters.width = 800;
        parameters.height = 600;
        graphics_->initialize(0, &parameters);
        graphics_->createRenderer(&renderer_);
        // From here on the floor's services draw through this renderer.
        services_.renderer = renderer_;

        // Made before the floor, with its pointer put in the context, because populate takes the
        // player from it.
        gameData_ = std::make_unique<Fenwarrow::CGameDataManager>(services_.context);
        services_.context.gameData = gameData_.get();
        floor_ = std::make_unique<CDungeon>(services_);
        // Layout and population come before the two renderers' create calls, so the rooms, chip
        // layers and objects are in place when those are created.
        layOut();
        populate();
        floor_->getMapRenderer().create();
        floor_->getMiniMapRenderer().create();
        floor_->trackAllFloor(true);
    }

    // Takes things down in order: the floor first, since the actors and items were placed on it;
    // then the actors, items and game data; the shared body texture; the renderer before the
    // graphics object; the folder last.
    ~BusyFloor() {
        floor_.reset();
        actors_.clear();
        items_.clear();
        gameData_.reset();
        if (body_ != nullptr) {
            body_->release();
        }
        renderer_->shutdown();
        renderer_->release();
        graphics_->terminate();
        graphics_->release();
        std::filesystem::remove_all(folder_);
    }

    // Every texture the frame draws was made.
    bool isComplete() const {
        // Three layers, as layOut adds them, each with its one chip's texture loaded.
        bool chips = floor_->getMap().getChipLayers().size() == 3;
        for (const auto& layer : floor_->getMap().getChipLayers()) {
            chips = chips && layer->getChipSet().getChipInfos().at(0)->getTexture() != nullptr;
        }
        return chips && body_ != nullptr && floor_->getMapRenderer().getDarkPlane() != nullptr &&
               floor_->getMiniMapRenderer().getTexture() != nullptr;
    }

    // The number of render-queue entries drawn.
    std::size_t frame() {
        // The pre-increment makes frame 1 clear to 0xFF000001, frame 2 to 0xFF000000, and so on.
        renderer_->clear(1, Orvex::Bench::alternatingBlack(++frames_), 1.0f, 0);
        renderer_->beginScene();
        renderer_->getSpriteDraw()->begin();
        // The map view updates before anything draws; the mini-map's flags are reset before its
        // draw.
        floor_->getMapRenderer().update();
        floor_->getMiniMapRenderer().resetFlags();
        floor_->getMapRenderer().draw();
        floor_->getMiniMapRenderer().draw();
        // The entries queued this frame are sorted, then run.
        services_.queue.sort();
        services_.queue.draw();
        // Read before the clear, which empties the queue for the next frame.
        const std::size_t queued = services_.queue.size();
        services_.queue.clear();
        // Sprite drawing ends before the scene does; present comes last.
        renderer_->getSpriteDraw()->end();
        renderer_->endScene();
        renderer_->present();
        return queued;
    }

private:
    // Nine 10 x 8 rooms on a floor of walls, joined by corridors; the player in the middle room.
    void layOut() {
        CMap& map = floor_->getMap();
        map.create(kCell, kWidth, kHeight);
        // Clears the rooms before the nine below are added.
        map.clearRoom();
        for (CMapCell& cell : map.getCells()) {
            // Floor on columns 6, 19 and 32 and on rows 5, 15 and 25 makes the corridors; every
            // other cell starts as wall.
            cell.cellType = (cell.x % 13 == 6 || cell.y % 10 == 5) ? kCellFloor : kCellWall;
        }
        for (int32_t ry = 0; ry < 3; ++ry) {
            for (int32_t rx = 0; rx < 3; ++rx) {
                // For rx = ry = 1 the arguments are 14, 11, 23, 18: the middle room, where the
                // player stands at (19, 14).
                const CRoom room(rx * 13 + 1, ry * 10 + 1, rx * 13 + 10, ry * 10 + 8);
                for (int32_t y = room.top; y <= room.bottom; ++y) {
                    for (int32_t x = room.left; x <= room.right; ++x) {
                        map.getCell({x, y})->cellType = kCellFloor;
                    }
                }
                map.addRoom(room);
            }
        }
        map.assignRoomCells();
        // Ground on every cell, walls (auto-tiled) only on wall cells, glow on cells whose x + y
        // is a multiple of 3.
        addLayer(u"MapBackChip", u"Chip/ground.png", false, [](const CMapCell&) { return true; });
        addLayer(u"MapFrontChip", u"Chip/wall.png", true, [](const CMapCell& c) { return c.cellType == kCellWall; });
        addLayer(u"MapAddChip", u"Chip/glow.png", false, [](const CMapCell& c) { return (c.x + c.y) % 3 == 0; });
    }

    template <typename Where>
    void addLayer(const std::u16string& name, const std::u16string& texture, bool autoTile, Where where) {
        auto layer = std::make_shared<CChipLayer>();
        layer->setLayerName(name);
        layer->setVisible(true);
        auto info = std::make_shared<CChipInfo>();
        info->setTexturePath(texture);
        info->setAutoTile(autoTile);
        // Loaded now from the archive; a null texture here is what isComplete reports.
        info->loadTexture(services_.context.reader, renderer_->getTextureManager());
        layer->getChipSet().getChipInfos().push_back(info);
        for (const CMapCell& cell : floor_->getMap().getCells()) {
            ChipEntry entry;
            entry.enabled = where(cell) ? 1 : 0;
            entry.chipInfoIndex = 0;
            // The chip column cycles 0, 1, 2 along a row; row 0 of the texture throughout.
            entry.chipX = cell.x % 3;
            entry.chipY = 0;
            layer->getEntries().push_back(entry);
        }
        floor_->getMap().getChipLayers().push_back(layer);
    }

    // Gives the object an animation over the shared body texture, set looping and playing so each
    // frame's update advances it.
    void dress(Fenwarrow::Dungeon::CCellObject& object) {
        const auto& animation = object.getAnimation();
        animation->addTexture(body_, u"Sprite/body.png");
        animation->create(128, 128, 0.1f);
        animation->setLoopPlay(true);
        animation->play();
    }

    void populate() {
        // The body texture is read once through the archive reader and shared by every sprite.
        services_.context.reader.open(u"Sprite/body.png");
        renderer_->getTextureManager()->createTexture(&body_, &services_.context.reader);
        services_.context.reader.close();
        const auto& player = gameData_->getPlayer();
        floor_->setPlayer(player);
        floor_->addTurnParticipant(player);
        // (19, 14) lies in the middle room, on corridor column 19.
        floor_->putCellObject(player.get(), {19, 14}, false);
        dress(*player);
        // Most actors and items stand around the player, inside the view.
        while (actors_.size() < 29) {
            auto enemy = std::make_shared<Enemy>(services_.context);
            const auto n = static_cast<int32_t>(actors_.size());
            // The first 20 stand on rows 11 and 13 at x 14 to 23 (n = 13 goes to (17, 13)); the
            // other nine go along row 2 at x 22 to 30.
            const MapPoint at = n < 20 ? MapPoint{14 + n % 10, 11 + n / 10 * 2} : MapPoint{2 + n, 2};
            if (floor_->putCellObject(enemy.get(), at, false)) {
                floor_->addTurnParticipant(enemy);
                dress(*enemy);
            }
            actors_.push_back(enemy);
        }
        for (int32_t n = 0; n < 20; ++n) {
            auto item = std::make_shared<Fenwarrow::Item::CItem>(services_.context, 1);
            // Items go on rows 12 and 14 at x 14 to 23; only a placed item is dressed and added to
            // the floor's items, but every one is kept.
            if (floor_->putCellObject(item.get(), {14 + n % 10, 12 + n / 10 * 2}, false)) {
                dress(*item);
                floor_->addFloorItem(item);
            }
            items_.push_back(item);
        }
    }

    std::filesystem::path folder_;
    // Declared before gameData_ and floor_, so its context and queue outlive them when the members
    // are destroyed.
    FrameServices services_;
    Orvex::Graphics::IOrvexGraphics* graphics_ = nullptr;
    Orvex::Graphics::IOrvexRenderer* renderer_ = nullptr;
    Orvex::Graphics::IOrvexTexture* body_ = nullptr;
    std::unique_ptr<Fenwarrow::CGameDataManager> gameData_;
    std::unique_ptr<CDungeon> floor_;
    // Counts the frames drawn; its parity picks the clear colour.
    uint64_t frames_ = 0;
    std::vector<std::shared_ptr<Enemy>> actors_;
    std::vector<std::shared_ptr<Fenwarrow::Item::CItem>> items_;
};

void BM_BusyFloorFrame(benchmark::State& state) {
    // Setup and teardown lie outside the timed loop.
    BusyFloor floor;
    if (!floor.isComplete()) {
        state.SkipWithError("the floor's textures were not made");
        return;
    }
    std::size_t queued = 0;
    for (auto _ : state) {
        queued = floor.frame();
    }
    // The queue size of the last frame drawn.
    state.counters["queued"] = static_cast<double>(queued);
}
// Reports the process's CPU time, in milliseconds.
BENCHMARK(BM_BusyFloorFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
