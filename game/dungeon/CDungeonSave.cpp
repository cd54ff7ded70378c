// The suspended floor: writing the floor in play and reading it back into a fresh floor object.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/serialization/OxSerializer.h"
#include "engine/system/OxStringConvert.h"
#include "engine/system/OxSystemFacade.h"
#include "game/actor/CActor.h"
#include "game/actor/CPlayer.h"
#include "game/dungeon/CDungeon.h"
#include "game/dungeon/CSerializeInfo.h"
#include "game/gamedata/CGameDataManager.h"
#include "game/item/CItem.h"
#include "game/save/SaveRecords.h"
#include "game/services/IGameContext.h"
#include "graphics/include/IOrvexRenderer.h"

namespace Fenwarrow::Dungeon {

namespace {

constexpr int32_t kSuspendIdInt = 16;
constexpr uint32_t kBackMoviePriority = 10000000;
// The least an actor record takes: an empty folder, the type, the motion, the lock, the
// cell-object and turn parts, the status, four empty sprites and no items.
constexpr uint32_t kMinActorBytes = 2 + 4 + 132 + 1 + 7 + 9 + 64 + 4 + 4 * 33;
// The random generator's state follows the floor as a section of its own: a count of words,
// then the words; the log's history follows: a count of lines, then the lines; then the floor
// items' scripts (below). A file without them (written before they were kept) still loads and
// plays on from whatever the generator holds, with an empty history and the items' own scripts.
constexpr uint32_t kMaxRandomStateWords = 4096;

// An item's scripts, which a floor script may give an item of its own (the last stairs of a
// dungeon, for instance). The item record restores an item from its kind alone, so the floor
// save keeps its items' scripts in a section of its own after the log.
struct ItemScript {
    const std::u16string& (Item::CItem::*get)() const;
    void (Item::CItem::*set)(const std::u16string&);
};
constexpr ItemScript kItemScripts[] = {
    {&Item::CItem::getActionScriptFileName, &Item::CItem::setActionScriptFileName},
    {&Item::CItem::getAttachScriptFileName, &Item::CItem::setAttachScriptFileName},
    {&Item::CItem::getThrowScriptFileName, &Item::CItem::setThrowScriptFileName},
    {&Item::CItem::getPutScriptFileName, &Item::CItem::setPutScriptFileName},
    {&Item::CItem::getPushScriptFileName, &Item::CItem::setPushScriptFileName},
    {&Item::CItem::getPopScriptFileName, &Item::CItem::setPopScriptFileName},
    {&Item::CItem::getChangeFloorScriptFileName, &Item::CItem::setChangeFloorScriptFileName},
};
constexpr uint32_t kItemScriptCount = sizeof(kItemScripts) / sizeof(kItemScripts[0]);

// How a refusal names the record at `index` (from 0) of a list of `count`: counted from 1, as a
// reader counts, and said so.
std::string nthRecord(const char* list, uint32_t index, uint32_t count) {
    return std::string(list) + " record " + std::to_string(index + 1) + " of " + std::to_string(count) +
           " (counted from 1)";
}

}  // namespace

bool CDungeon::saveFloor(Orvex::Serialization::OxSerializer& serializer) {
    CGameDataManager* gameData = services_.getGameContext().getGameDataManager();
    serializer.write32(gameData != nullptr ? gameData->getGlobalInt(kSuspendIdInt) : 0);
    serializer.writeBlock(&floorState_, sizeof(floorState_));
    serializer.write32(static_cast<uint32_t>(enemyList_.size()));
    for (const std::u16string& folder : enemyList_) {
        serializer.writeWString(folder);
    }
    serializer.write32(turnController_.getTurnCount());
    CSerializeInfo info;
    if (!saveCellObjects(serializer, info)) {
        return false;
    }
    if (!map_->serialize(serializer, info)) {
        Orvex::System::errorOutput(
            u"suspend save: the floor's map would not read back (a monster-house or shop "
            u"record, or a chip layer not the map's size); the floor is not saved");
        return false;
    }
    // The run's enemy-generation mark goes with the floor whose turns it counts.
    serializer.writeByte(gameData != nullptr && gameData->getEnemyGenerated() ? 1 : 0);
    // Without the generator's state a resumed floor would draw other numbers than the floor
    // that was suspended, and play other turns under the same keys.
    const std::vector<uint32_t> randomState = random_.getState();
    if (!randomState.empty()) {
        serializer.write32(static_cast<uint32_t>(randomState.size()));
        for (uint32_t word : randomState) {
            serializer.write32(word);
        }
        // The log's history follows: the log menu of the resumed floor reads what the player read.
        const std::vector<std::u16string>& history = logManager_.getHistory();
        serializer.write32(static_cast<uint32_t>(history.size()));
        for (const std::u16string& line : history) {
            serializer.writeWString(line);
        }
        serializer.write32(static_cast<uint32_t>(items_.size()));
        for (const auto& item : items_) {
            for (const ItemScript& script : kItemScripts) {
                serializer.writeWString(((*item).*script.get)());
            }
        }
    }
    return true;
}

bool CDungeon::saveCellObjects(Orvex::Serialization::OxSerializer& serializer, CSerializeInfo& info) {
    // Objects are numbered in the order written, so identities are unique whatever the size
    // of an address; 0 stays the empty slot.
    // Copies: an actor's serialize command is a script, which may add or remove actors and items.
    uint32_t next = 1;
    const auto participants = turnController_.getParticipants();
    const std::vector<std::shared_ptr<Item::CItem>> items = items_;
    for (const auto& actor : participants) {
        info.addActor(next++, actor);
    }
    for (const auto& item : items) {
        info.addItem(next++, item);
    }
    serializer.write32(info.findIdentity(player_.get()));
    serializer.write32(static_cast<uint32_t>(participants.size()));
    for (const auto& actor : participants) {
        serializer.write32(info.findIdentity(actor.get()));
        if (!serializeActor(serializer, *actor)) {
            return false;
        }
    }
    serializer.write32(static_cast<uint32_t>(items.size()));
    for (const auto& item : items) {
        serializer.write32(info.findIdentity(item.get()));
        if (!serializeItem(serializer, *item)) {
            return false;
        }
    }
    return true;
}

bool CDungeon::loadFloor(Orvex::Serialization::OxSerializer& serializer) {
    SavedFloorTail tail;
    return readFloor(serializer, true, tail) && putReadFloorInPlay(tail);
}

bool CDungeon::checkFloor(Orvex::Serialization::OxSerializer& serializer) {
    SavedFloorTail tail;
    if (!readFloor(serializer, false, tail)) {
        return false;
    }
    // What putting the floor into play would refuse: a generator state the generator does not
    // take (tried, then undone), a title image the archives do not hold.
    if (!tail.randomState.empty()) {
        const std::vector<uint32_t> current = random_.getState();
        if (!random_.setState(tail.randomState)) {
            loadError_ = "the random generator's state is not one the generator takes";
            return false;
        }
        random_.setState(current);
    }
    Orvex::IO::StreamIO::IOrvexStreamReader& reader = services_.getGameContext().getArchiveReader();
    const std::u16string titleImage = getFloorText(floorState_.titleImagePath);
    if (!reader.open(titleImage)) {
        loadSetUpFailed_ = true;
        loadError_ = "the floor's title image " + Orvex::System::narrow(titleImage) + " is not in the archives";
        return false;
    }
    reader.close();
    return true;
}

bool CDungeon::readFloor(Orvex::Serialization::OxSerializer& serializer, bool adoptPlayer, SavedFloorTail& tail) {
    loadError_.clear();
    loadStale_ = false;
    loadSetUpFailed_ = false;
    map_ = std::make_unique<CMap>();
    IGameContext& context = services_.getGameContext();
    CGameDataManager* gameData = context.getGameDataManager();
    uint32_t suspendId = 0;
    if (gameData == nullptr) {
        return refuseLoad("there is no game data to resume it into", 0);
    }
    if (!serializer.read32(suspendId)) {
        return refuseLoad("the suspend id ends early", 0);
    }
    if (verifySuspendData_ && static_cast<int32_t>(suspendId) != gameData->getGlobalInt(kSuspendIdInt)) {
        loadStale_ = true;
        return refuseLoad("it belongs to another suspended game (suspend id " + std::to_string(suspendId) + ")", 0);
    }
    FloorState state;
    if (!serializer.readBlock(&state, sizeof(state))) {
        return refuseLoad("the floor's state record ends early", serializer.getPosition());
    }
    floorState_ = state;
    const uint32_t enemiesStart = serializer.getPosition();
    uint32_t enemies = 0;
    if (!serializer.readCount(enemies, 2)) {
        return refuseLoad("the enemy list counts more entries than the body holds", enemiesStart);
    }
    for (uint32_t i = 0; i < enemies; ++i) {
        std::u16string folder;
        if (!serializer.readWString(folder)) {
            return refuseLoad("enemy list entry " + std::to_string(i) + " ends early", serializer.getPosition());
        }
        enemyList_.push_back(folder);
    }
    uint32_t turnCount = 0;
    if (!serializer.read32(turnCount)) {
        return refuseLoad("the turn count ends early", serializer.getPosition());
    }
    turnController_.setTurnCount(turnCount);
    // The whole stream is read before anything is set up, so a damaged file is refused before
    // the floor starts its music or screens.
    CSerializeInfo info;
    info.setFloor(this);
    if (!loadCellObjects(serializer, info, adoptPlayer)) {
        return false;
    }
    if (adoptPlayer) {
        // The floor owns the player from here, so that clearing it takes him off its cells.
        setPlayer(gameData->getPlayer());
    }
    const uint32_t mapStart = serializer.getPosition();
    if (!map_->serialize(serializer, info)) {
        return refuseLoad("the map cannot be read (its size, cells, rooms or chip layers)", mapStart);
    }
    uint8_t generated = 0;
    if (!serializer.readByte(generated)) {
        return refuseLoad("the enemy generation flag ends early", serializer.getPosition());
    }
    tail.enemyGenerated = generated != 0;
    if (serializer.getRemaining() > 0) {
        const uint32_t randomStart = serializer.getPosition();
        uint32_t words = 0;
        if (!serializer.readCount(words, 4) || words == 0 || words > kMaxRandomStateWords) {
            return refuseLoad("the random generator's state counts more words than the body holds", randomStart);
        }
        tail.randomState.resize(words);
        for (uint32_t& word : tail.randomState) {
            serializer.read32(word);
        }
    }
    if (serializer.getRemaining() > 0) {
        const uint32_t logStart = serializer.getPosition();
        uint32_t lines = 0;
        if (!serializer.readCount(lines, 2)) {
            return refuseLoad("the floor's log counts more lines than the body holds", logStart);
        }
        tail.history.resize(lines);
        for (std::u16string& line : tail.history) {
            if (!serializer.readWString(line)) {
                return refuseLoad("the floor's log ends early", logStart);
            }
        }
    }
    std::vector<std::u16string> itemScripts;
    if (serializer.getRemaining() > 0) {
        const uint32_t scriptsStart = serializer.getPosition();
        uint32_t count = 0;
        if (!serializer.read32(count) || count != items_.size()) {
            return refuseLoad("the floor items' scripts are not those of the floor's items", scriptsStart);
        }
        itemScripts.resize(std::size_t{count} * kItemScriptCount);
        for (std::u16string& name : itemScripts) {
            if (!serializer.readWString(name)) {
                return refuseLoad("the floor items' scripts end early", scriptsStart);
            }
        }
        if (serializer.getRemaining() != 0) {
            return refuseLoad("the floor items' scripts are followed by bytes that belong to nothing", scriptsStart);
        }
    }
    for (std::size_t i = 0; i < itemScripts.size(); ++i) {
        const ItemScript& script = kItemScripts[i % kItemScriptCount];
        ((*items_.at(i / kItemScriptCount)).*script.set)(itemScripts[i]);
    }
    return true;
}

bool CDungeon::putReadFloorInPlay(SavedFloorTail& tail) {
    IGameContext& context = services_.getGameContext();
    if (CGameDataManager* gameData = context.getGameDataManager()) {
        gameData->setEnemyGenerated(tail.enemyGenerated);
        gameData->playBGM(getFloorText(floorState_.currentBgmPath), false);
    }
    if (!loadTitleImage(getFloorText(floorState_.titleImagePath))) {
        loadSetUpFailed_ = true;
        loadError_ = "the floor's title image " + Orvex::System::narrow(getFloorText(floorState_.titleImagePath)) +
                     " cannot be loaded";
        return false;
    }
    if (!setupLoadingScreen() || !setupHUD()) {
        loadSetUpFailed_ = true;
        loadError_ = "the loading screen or the HUD cannot be set up";
        return false;
    }
    // The player's turns come from the focused player layer; without the layers the resumed
    // floor would wait for a turn that never ends.
    stackFloorLayers();
    // Textures are not saved, only their paths.
    Orvex::Graphics::IOrvexRenderer* renderer = services_.getRenderer();
    for (const std::u16string& path : map_->loadChipTextures(
             context.getArchiveReader(), renderer != nullptr ? renderer->getTextureManager() : nullptr)) {
        Orvex::System::errorOutput(u"c001.bin: the map chip texture " + path +
                                   u" cannot be loaded; its chips are not drawn");
    }
    // The screens are not saved: they are laid out again for the floor just read.
    mapRenderer_.reset();
    miniMapRenderer_.create();
    openMovie(getFloorText(floorState_.backMoviePath), kBackMoviePriority, true);
    setBackgroundColor(floorState_.backgroundColor);
    mapRenderer_.setDarknessEnabled(floorState_.enableDarkness != 0);
    logManager_.restoreHistory(std::move(tail.history));
    // Last, so that nothing of the set-up draws from the restored sequence.
    if (!tail.randomState.empty() && !random_.setState(tail.randomState)) {
        loadError_ = "the random generator's state is not one the generator takes";
        return false;
    }
    return true;
}

bool CDungeon::refuseLoad(const std::string& what, uint32_t at) {
    loadError_ = what + " (body byte " + std::to_string(at) + ")";
    return false;
}

bool CDungeon::loadCellObjects(Orvex::Serialization::OxSerializer& serializer, CSerializeInfo& info, bool adoptPlayer) {
    IGameContext& context = services_.getGameContext();
    CGameDataManager* gameData = context.getGameDataManager();
    const uint32_t playerStart = serializer.getPosition();
    uint32_t playerIdentity = 0;
    uint32_t actors = 0;
    if (!serializer.read32(playerIdentity) || !serializer.readCount(actors, 4 + kMinActorBytes)) {
        return refuseLoad("the actor list counts more actors than the body holds", serializer.getPosition());
    }
    info.setPlayerIdentity(playerIdentity);
    bool playerFound = false;
    for (uint32_t i = 0; i < actors; ++i) {
        const uint32_t start = serializer.getPosition();
        uint32_t identity = 0;
        std::shared_ptr<Actor::CActor> actor;
        // Identities are unique and never 0 (the empty slot); a file that repeats one would
        // put one object twice into the turn order or onto the map.
        if (!serializer.read32(identity) || identity == 0 || info.findCellObject(identity) != nullptr) {
            return refuseLoad(nthRecord("actor", i, actors) + " has no identity of its own", start);
        }
        if (!deserializeActor(serializer, context, actor)) {
            return refuseLoad(nthRecord("actor", i, actors) + " cannot be read (its actor, items or script data)",
                              start);
        }
        if (identity == playerIdentity) {
            // A floor whose player is no player would take no keys and could not be suspended
            // again: the dive would be gone.
            if (actor->getActorType() != Actor::CActor::kPlayer) {
                return refuseLoad("the player's identity " + std::to_string(playerIdentity) + " names " +
                                      nthRecord("actor", i, actors) + ", which is no player (actor type " +
                                      std::to_string(actor->getActorType()) + ")",
                                  playerStart);
            }
            playerFound = true;
            // The player lives on in the game data, which the common save restored just before.
            if (adoptPlayer && gameData != nullptr && gameData->getPlayer() != nullptr) {
                actor = gameData->getPlayer();
            }
        }
        actor->setCell(nullptr);
        info.addActor(identity, actor);
        turnController_.appendParticipant(actor, false);
    }
    if (!playerFound) {
        return refuseLoad("the player's identity " + std::to_string(playerIdentity) + " names no actor", playerStart);
    }
    uint32_t items = 0;
    if (!serializer.readCount(items, 4 + SaveRecords::kMinItemBytes)) {
        return refuseLoad("the floor's item list counts more items than the body holds", serializer.getPosition());
    }
    for (uint32_t i = 0; i < items; ++i) {
        const uint32_t start = serializer.getPosition();
        uint32_t identity = 0;
        std::shared_ptr<Item::CItem> item;
        if (!serializer.read32(identity) || identity == 0 || info.findCellObject(identity) != nullptr) {
            return refuseLoad(nthRecord("floor item", i, items) + " has no identity of its own", start);
        }
        if (!deserializeItem(serializer, context, item)) {
            return refuseLoad(nthRecord("floor item", i, items) + " cannot be read (an unknown item or a short record)",
                              start);
        }
        item->setCell(nullptr);
        info.addItem(identity, item);
        items_.push_back(item);
    }
    return true;
}

void CDungeon::beginResume() {
    auto floorPart = std::make_shared<Orvex::Serialization::OxSerializer>();
    if (!services_.readSuspendedGame(*floorPart)) {
        leaveUnsetFloor(u"c001.bin: the suspended game is not resumed");
        return;
    }
    postTask([this, floorPart] {
        const bool resumed = loadFloor(*floorPart);
        postDeferredCall([this, resumed] { endResume(resumed); });
    });
}

void CDungeon::endResume(bool resumed) {
    if (resumed) {
        resumeToFinish_ = true;
        return;
    }
    services_.finishResume(*this, false);
    leaveUnsetFloor(u"c001.bin: the suspended game is not resumed and no save is written");
}

}  // namespace Fenwarrow::Dungeon
