// The floor view: camera, shake and cell placement each frame; the chip layers, the cell objects
// and the darkness as render-queue entries.
#include "game/dungeon/CMapRenderer.h"

#include <cmath>
#include <cstdlib>

#include "engine/graphics/OxRenderQueue.h"
#include "engine/random/OxRandomRange.h"
#include "game/actor/CPlayer.h"
#include "game/dungeon/CDungeon.h"
#include "game/dungeon/WallPiece.h"
#include "game/gamedata/CGameDataManager.h"
#include "game/services/IGameContext.h"
#include "game/services/RenderLayerNames.h"
#include "graphics/include/IOrvexRenderer.h"
#include "graphics/include/IOrvexSpriteDraw.h"

namespace Fenwarrow::Dungeon {

namespace {

// Loaded in create; when missing or unloadable, full darkness in drawDarkness draws no plane.
constexpr const char16_t* kDarkPlanePath = u"Dungeon/DarkPlane.dds";
constexpr float kBaseOffsetY = -32.0f;
// Actor and item priorities start in separate bands; drawObjects raises both by kRowStep per map
// row and kColumnStep per map cell it passes, never resetting, so the first cell visited gets
// 8500000 + 1000 + 10 = 8501010 for actors and each later cell a larger value.
constexpr uint32_t kActorStart = 8500000;
constexpr uint32_t kItemStart = 8750000;
constexpr uint32_t kRowStep = 1000;
constexpr uint32_t kColumnStep = 10;
constexpr float kDarkPlaneAlpha = 0.7f;
// 178 / 255 is about 0.698, the alpha of the black fill over cells outside the player's room.
constexpr float kOutOfRoomAlpha = 178.0f / 255.0f;

// Whole pixels: half up, then toward zero.
int32_t whole(float value) { return static_cast<int32_t>(value + 0.5f); }

// Only the kMapAddChip priority draws additively; drawChipLayer also picks its wall-piece rows by
// this mode.
uint32_t blendModeOf(uint32_t priority) {
    return priority == Orvex::Graphics::RenderPriority::kMapAddChip ? Orvex::Graphics::OxTextureBlendModes::kAdditive
                                                                    : Orvex::Graphics::OxTextureBlendModes::kAlphaBlend;
}

// Null without a game data manager; followFocus and drawDarkness compare against this pointer
// rather than the floor's own player.
Actor::CActor* gamePlayerOf(CDungeon& floor) {
    CGameDataManager* gameData = floor.getServices().getGameContext().getGameDataManager();
    return gameData != nullptr ? gameData->getPlayer().get() : nullptr;
}

}  // namespace

// floor_ is a reference, so the floor must outlive the renderer.
CMapRenderer::CMapRenderer(CDungeon& floor) : floor_(floor) {}

CMapRenderer::~CMapRenderer() = default;

void CMapRenderer::create() {
    // Dropped first so a failed load leaves no plane from an earlier floor; the reader is closed
    // only on the branch that opened it, and a negative createTexture result counts as failure.
    darkPlane_.reset();
    Orvex::Graphics::IOrvexRenderer* renderer = floor_.getServices().getRenderer();
    Orvex::Graphics::IOrvexTextureManager* textures = renderer != nullptr ? renderer->getTextureManager() : nullptr;
    Orvex::IO::StreamIO::IOrvexStreamReader& reader = floor_.getServices().getGameContext().getArchiveReader();
    if (textures != nullptr && reader.open(kDarkPlanePath)) {
        if (textures->createTexture(darkPlane_.put(), &reader) < 0) {
            darkPlane_.reset();
        }
        reader.close();
    } else if (textures != nullptr) {
        textures->reportMissingImage(kDarkPlanePath);
    }
    reset();
}

void CMapRenderer::release() {
    darkPlane_.reset();
    resetView();
    // The floor may be going away after the game's data: follow nobody rather than ask.
    focusActor_ = nullptr;
}

void CMapRenderer::reset() {
    resetView();
    focusActor_ = gamePlayerOf(floor_);
}

void CMapRenderer::resetView() {
    // Clears the whole Shake, interval and random mode included, so a script must set up a new
    // shake in full.
    cameraCellX_ = 0;
    cameraCellY_ = 0;
    baseOffset_ = {};
    drawOffset_ = {};
    drawOffsetCopy_ = {};
    screenDrawOffset_ = {};
    darknessEnabled_ = true;
    darkness_ = false;
    playerOnly_ = false;
    temporaryBlind_ = false;
    shake_ = {};
    forceDrawAll_ = false;
}

CMapRenderer::Origin CMapRenderer::getDrawOrigin() const {
    // The offsets add up before one rounding: a sum of 12.5 gives 13, while -2.7 gives -2, since
    // adding 0.5 and casting rounds toward zero. drawOffsetCopy_ is the copy update takes, so a
    // drawOffset_ change between update and draw shows a frame later.
    return {whole(baseOffset_.x + drawOffsetCopy_.x + shake_.offset.x + screenDrawOffset_.x),
            whole(baseOffset_.y + drawOffsetCopy_.y + shake_.offset.y + screenDrawOffset_.y)};
}

void CMapRenderer::followFocus() {
    // The focus may have left the floor (and be gone) since a script chose it: only a present
    // participant or the game's player is read; anything else hands the view back to the player.
    Actor::CActor* player = gamePlayerOf(floor_);
    // The turn controller is asked only about a focus other than the game's player; the player is
    // kept even when it takes no turns on this floor.
    if (focusActor_ == nullptr || (focusActor_ != player && !floor_.getTurnController().contains(focusActor_))) {
        focusActor_ = player;
    }
    // Standing on no cell (between floors, or placed nowhere) the camera stays where it was.
    if (focusActor_ == nullptr || focusActor_->getCell() == nullptr) {
        return;
    }
    // The camera cell is the one drawn at the origin, so the focus cell lands kFocusColumn columns
    // right and kFocusRow rows below it.
    cameraCellX_ = focusActor_->getCell()->x - kFocusColumn;
    cameraCellY_ = focusActor_->getCell()->y - kFocusRow;
}

void CMapRenderer::stepShake() {
    // No amplitude means no shake: the offset is cleared every frame until a script sets one.
    if (shake_.amplitudeX == 0.0f && shake_.amplitudeY == 0.0f) {
        shake_.offset = {};
        return;
    }
    shake_.counter += 1;
    // Reached, or passed when a script shortened the interval meanwhile.
    if (shake_.counter < shake_.interval) {
        return;
    }
    shake_.counter = 0;
    // Random shaking picks a fresh offset between 1 and each amplitude and never decays; it lasts
    // until the amplitudes are set to zero.
    if (shake_.random) {
        Orvex::Random::IOrvexRandomGenerator& random = floor_.getServices().getGameContext().getRandomGenerator();
        const float x = Orvex::Random::getRangeReal(random, 1.0f, shake_.amplitudeX);
        shake_.offset = {x, Orvex::Random::getRangeReal(random, 1.0f, shake_.amplitudeY)};
        return;
    }
    // Otherwise each step halves the amplitude and flips its side: from 8 on both axes the offsets
    // run -4, 2, -1, and the next step gives 0.5, which ends the shake.
    shake_.amplitudeX *= -0.5f;
    shake_.amplitudeY *= -0.5f;
    if (std::fabs(shake_.amplitudeX) < 1.0f && std::fabs(shake_.amplitudeY) < 1.0f) {
        // Keeps the interval and random mode; with zero amplitudes the next call takes the early
        // return.
        shake_ = Shake{shake_.interval, 0, 0.0f, 0.0f, shake_.random, {}};
        return;
    }
    shake_.offset = {shake_.amplitudeX, shake_.amplitudeY};
}

void CMapRenderer::update() {
    // The camera is settled first, since every draw position below depends on the camera cell.
    followFocus();
    CMap& map = floor_.getMap();
    const auto size = static_cast<float>(map.getCellSize());
    // The focus cell stands in the middle of the screen's width, whatever the cell size.
    const float middle = static_cast<float>(floor_.getScreenWidth()) / 2.0f;
    // Horizontally the focus column's left edge lands at half the screen width minus half a cell,
    // so that column is centred; vertically the map starts one cell above kBaseOffsetY.
    baseOffset_ = {middle - (static_cast<float>(kFocusColumn) + 0.5f) * size, kBaseOffsetY - size};
    drawOffsetCopy_ = drawOffset_;
    // These flags are cleared before the objects' updates below, so whatever those updates set
    // holds for this frame's draw.
    darkness_ = false;
    playerOnly_ = false;
    stepShake();

    const Origin origin = getDrawOrigin();
    // Every cell of the map gets a draw position, not only those in view; drawDarkness reads them
    // when covering cells.
    for (CMapCell& cell : map.getCells()) {
        cell.setDrawPosition(
            static_cast<float>(whole(static_cast<float>(origin.x) + static_cast<float>(cell.x - cameraCellX_) * size)),
            static_cast<float>(whole(static_cast<float>(origin.y) + static_cast<float>(cell.y - cameraCellY_) * size)));
    }
    const float elapsed = floor_.getServices().getFrameTime();
    // An object's update runs its script, which may move it to another cell, take objects off or
    // rebuild the whole map: the cell is looked up afresh, by its index, for every slot.
    for (std::size_t index = 0; index < map.getCells().size(); ++index) {
        // The index test sits in the slot loop too, so a map that shrank during an update ends the
        // scan at once.
        for (std::size_t slot = 0; slot < CMapCell::kObjectSlots && index < map.getCells().size(); ++slot) {
            if (CCellObject* object = map.getCells()[index].getObject(slot)) {
                object->update(elapsed);
            }
        }
    }
}

void CMapRenderer::draw() {
    Orvex::Graphics::OxRenderQueue* queue = floor_.getServices().getRenderQueue();
    if (queue == nullptr) {
        return;
    }
    const CMap::ChipLayerList& layers = floor_.getMap().getChipLayers();
    std::vector<std::u16string> names;
    names.reserve(layers.size());
    for (const auto& layer : layers) {
        // A null layer keeps an empty name, so names, priorities and layers stay aligned by index.
        names.push_back(layer != nullptr ? layer->getLayerName() : std::u16string());
    }
    const std::vector<uint32_t> priorities = ScriptCommand::getChipLayerPriorities(names);
    // Layers are queued from last to first; each entry captures the index, not the layer, so
    // drawChipLayer looks the layer up again when the queue runs.
    for (std::size_t i = layers.size(); i-- > 0;) {
        if (const auto layer = layers.at(i); layer != nullptr && layer->isVisible()) {
            queue->add(priorities[i], [this, i] { drawChipLayer(i); });
        }
    }
    queue->add(Orvex::Graphics::RenderPriority::kMapFrontChip, [this] { drawDarkness(); });
    drawObjects();
}

bool CMapRenderer::isCellShown(const Actor::CActor* player, int32_t x, int32_t y) const {
    // Drawing everything or darkness off shows every cell; otherwise the player's room sight
    // decides, and in darkness only the 3 x 3 cells around the player remain: with the player at
    // (5, 5), cell (6, 4) is shown and (7, 5) is not.
    if (forceDrawAll_ || !darknessEnabled_) {
        return true;
    }
    if (player == nullptr || !floor_.isPointInRoomSight(player, {x, y}, false)) {
        return false;
    }
    if (!darkness_) {
        return true;
    }
    const CMapCell* at = player->getCell();
    return at != nullptr && std::abs(x - at->x) <= 1 && std::abs(y - at->y) <= 1;
}

void CMapRenderer::drawObjects() {
    Orvex::Graphics::OxRenderQueue* queue = floor_.getServices().getRenderQueue();
    Orvex::Graphics::IOrvexRenderer* renderer = floor_.getServices().getRenderer();
    CMap& map = floor_.getMap();
    const Actor::CActor* player = floor_.getPlayer().get();
    // Blindness and the player-only mode both hide every object but the player.
    const bool onlyPlayer = playerOnly_ || temporaryBlind_;
    uint32_t actorPriority = kActorStart;
    uint32_t itemPriority = kItemStart;
    // From the bottom right up to the top left, so lower and more right-hand objects get the
    // smaller priorities and are drawn over the rest.
    for (int32_t y = lastRow(); y >= firstRow(); --y) {
        // Rows and columns outside the map do not raise the priorities while hidden cells inside
        // it do, so a priority depends only on the cell's place in the view.
        if (y < 0 || y >= map.getHeight()) {
            continue;
        }
        actorPriority += kRowStep;
        itemPriority += kRowStep;
        for (int32_t x = lastColumn(); x >= firstColumn(); --x) {
            if (map.getCell({x, y}) == nullptr) {
                continue;
            }
            actorPriority += kColumnStep;
            itemPriority += kColumnStep;
            if (!isCellShown(player, x, y)) {
                continue;
            }
            for (std::size_t slot = 0; slot < CMapCell::kObjectSlots; ++slot) {
                // An actor's draw runs its script, which may rebuild the map: the cell is looked
                // up afresh for every slot.
                const CMapCell* cell = map.getCell({x, y});
                CCellObject* object = cell != nullptr ? cell->getObject(slot) : nullptr;
                if (object == nullptr || !object->isVisible() || (onlyPlayer && object != player)) {
                    continue;
                }
                const int32_t type = object->getCellObjectType();
                // Only actors and items get a priority here; any other kind keeps its own.
                if (type == CCellObject::kActor) {
                    object->setDrawPriority(static_cast<int32_t>(actorPriority));
                } else if (type == CCellObject::kItem) {
                    object->setDrawPriority(static_cast<int32_t>(itemPriority));
                }
                object->draw(*queue, renderer);
            }
        }
    }
}

void CMapRenderer::drawChipLayer(std::size_t index) {
    CMap& map = floor_.getMap();
    // Scripts may have removed the layer since it was queued.
    const std::shared_ptr<CChipLayer> held = map.getChipLayers().at(index);
    Orvex::Graphics::IOrvexRenderer* renderer = floor_.getServices().getRenderer();
    if (playerOnly_ || temporaryBlind_ || held == nullptr || !held->isVisible() || renderer == nullptr ||
        renderer->getSpriteDraw() == nullptr) {
        return;
    }
    const CChipLayer& layer = *held;
    Orvex::Graphics::IOrvexSpriteDraw& sprite = *renderer->getSpriteDraw();
    const uint32_t mode = blendModeOf(ScriptCommand::getRenderPriority(layer.getLayerName()));
    sprite.setTextureBlendMode(mode);
    const Origin origin = getDrawOrigin();
    const auto size = static_cast<float>(map.getCellSize());
    const auto& infos = layer.getChipSet().getChipInfos();
    const auto& entries = layer.getEntries();
    for (int32_t r = firstRow(); r <= lastRow(); ++r) {
        for (int32_t c = firstColumn(); c <= lastColumn(); ++c) {
            const CMapCell* cell = map.getCell({c, r});
            // Entries are row-major like the cells: on a 40-wide map cell (3, 2) uses entry 83.
            const auto at =
                static_cast<std::size_t>(r) * static_cast<std::size_t>(map.getWidth()) + static_cast<std::size_t>(c);
            if (cell == nullptr || at >= entries.size()) {
                continue;
            }
            const ChipEntry& entry = entries[at];
            // Layers read from saves or filled by scripts may name a chip texture the set lacks.
            if (entry.enabled == 0 || entry.chipInfoIndex < 0 ||
                static_cast<std::size_t>(entry.chipInfoIndex) >= infos.size()) {
                continue;
            }
            const std::shared_ptr<CChipInfo> info = infos.at(static_cast<std::size_t>(entry.chipInfoIndex));
            if (info == nullptr || info->getTexture() == nullptr) {
                continue;
            }
            const float left = static_cast<float>(origin.x) + static_cast<float>(c - cameraCellX_) * size;
            const float top = static_cast<float>(origin.y) + static_cast<float>(r - cameraCellY_) * size;
            if (!info->isAutoTile()) {
                const Orvex::Graphics::OxRect destination{left, top, left + size, top + size};
                // Plain chips name their sheet cell: chip (2, 1) at size 32 is cut from (64, 32)
                // to (96, 64).
                const float sourceX = static_cast<float>(entry.chipX) * size;
                const float sourceY = static_cast<float>(entry.chipY) * size;
                const Orvex::Graphics::OxRect source{sourceX, sourceY, sourceX + size, sourceY + size};
                sprite.draw(info->getTexture(), &destination, &source);
                continue;
            }
            // Auto tiles draw only on wall and hard-wall cells, as four quarters chosen from which
            // of the eight neighbours are open.
            if (cell->cellType != kCellWall && cell->cellType != kCellHardWall) {
                continue;
            }
            const std::array<bool, 8> open = getWallNeighbours(map, c, r);
            for (int32_t quarter = 0; quarter < 4; ++quarter) {
                const WallRect to = getWallPieceDestRect(quarter, size, left, top);
                WallRect from = getWallPieceSourceRect(pickWallPiece(quarter, open), size);
                // The sheet holds the pieces again lower down for the layers' own looks.
                const bool leftHalf = quarter == 0 || quarter == 2;
                // Additive layers move right-hand quarters three cells down the sheet; other
                // layers move left-hand quarters two cells down, 64 pixels at size 32.
                const float shift = mode == Orvex::Graphics::OxTextureBlendModes::kAdditive
                                        ? (leftHalf ? 0.0f : 3.0f * size)
                                        : (leftHalf ? 2.0f * size : 0.0f);
                from.top += shift;
                from.bottom += shift;
                const Orvex::Graphics::OxRect destination{to.left, to.top, to.right, to.bottom};
                const Orvex::Graphics::OxRect source{from.left, from.top, from.right, from.bottom};
                sprite.draw(info->getTexture(), &destination, &source);
            }
        }
    }
    // Restores the sprite states so this layer's blend mode does not carry into later entries.
    sprite.resetStates();
}

void CMapRenderer::drawDarkness() {
    Orvex::Graphics::IOrvexRenderer* renderer = floor_.getServices().getRenderer();
    // Darkness is drawn only while the view follows the game's player; a focus on another actor
    // lifts it.
    if (forceDrawAll_ || !darknessEnabled_ || focusActor_ != gamePlayerOf(floor_) || renderer == nullptr ||
        renderer->getSpriteDraw() == nullptr) {
        return;
    }
    Orvex::Graphics::IOrvexSpriteDraw& sprite = *renderer->getSpriteDraw();
    sprite.setDiffuseColor(1.0f, 1.0f, 1.0f, kDarkPlaneAlpha);
    // In full darkness the dark plane is drawn with no destination or source rectangle, under the
    // diffuse alpha set above.
    if (darkness_) {
        if (darkPlane_) {
            sprite.draw(darkPlane_.get(), nullptr, nullptr);
        }
        sprite.resetStates();
        return;
    }
    const Actor::CActor* player = floor_.getPlayer().get();
    const CMapCell* at = player != nullptr ? player->getCell() : nullptr;
    const CRoom* room = at != nullptr ? at->room : nullptr;
    // With no room under the player, as in a corridor, nothing is covered.
    if (room != nullptr) {
        CMap& map = floor_.getMap();
        const auto size = static_cast<float>(map.getCellSize());
        const float black[4] = {0.0f, 0.0f, 0.0f, kOutOfRoomAlpha};
        for (int32_t y = lastRow(); y >= firstRow(); --y) {
            for (int32_t x = lastColumn(); x >= firstColumn(); --x) {
                const CMapCell* cell = map.getCell({x, y});
                const bool nearRoom =
                    x >= room->left - 1 && x <= room->right + 1 && y >= room->top - 1 && y <= room->bottom + 1;
                if (cell == nullptr || cell->room == room || nearRoom) {
                    continue;
                }
                // The cover uses the positions update stored, so it follows that frame's camera
                // and shake.
                const Orvex::Graphics::OxRect cover{cell->drawX, cell->drawY, cell->drawX + size, cell->drawY + size};
                sprite.drawFill(black, &cover);
            }
        }
    }
    sprite.resetStates();
}

}  // namespace Fenwarrow::Dungeon
