/*
 * Builds, runs and tears down the game. initialize opens the data archives, creates graphics,
 * font, audio, common data, item factory, game data, replay and input, and then starts the game
 * thread. That thread requests the start-up scene and loops runFrame. Each frame runs as many
 * update passes as the replay's speed step asks, then draws through the render queue unless the
 * frame is skipped or late. The manager is also the scene-push listener that resets the setting
 * records, and it makes every script module over its own services. When the loop ends,
 * keepRunOnExit tries to suspend a floor still on top or records the ended run, and terminate
 * releases everything users-first.
 */
#include "game/shell/CGameManager.h"

#include <utility>

#include "engine/audio/OxAudioSystem.h"
#include "engine/font/OxBitmapFont.h"
#include "engine/font/OxBitmapFontLoader.h"
#include "engine/font/OxFontRenderer.h"
#include "engine/input/OxDI8GamePadDevice.h"
#include "engine/input/OxGamePadDevice.h"
#include "engine/input/OxInputSystem.h"
#include "engine/input/OxKeyboardDevice.h"
#include "engine/input/OxXAxisMinusBind.h"
#include "engine/input/OxXAxisPlusBind.h"
#include "engine/input/OxYAxisMinusBind.h"
#include "engine/input/OxYAxisPlusBind.h"
#include "engine/io/OxPathUtility.h"
#include "engine/system/OxEngineState.h"
#include "engine/system/OxStringConvert.h"
#include "engine/system/OxSystemFacade.h"
#include "engine/system/OxWideFormat.h"
#include "engine/serialization/OxSerializer.h"
#include "engine/timer/OxTimer.h"
#include "game/action/CItemAction.h"
#include "game/actor/CActor.h"
#include "game/condition/CConditionController.h"
#include "game/item/CItemFactory.h"
#include "game/layer/CSceneLayerManager.h"
#include "game/replay/CReplayController.h"
#include "game/save/CGameSaveController.h"
#include "game/save/CGameSerializer.h"
#include "game/adventure/CAdventureLayer.h"
#include "game/scene/CSceneFactory.h"
#include "game/scene/ExitRecord.h"
#include "game/scene/SceneServices.h"
#include "game/scene/SceneNumbers.h"
#include "game/dungeon/CDungeon.h"
#include "game/dungeon/ExitSuspend.h"
#include "game/scriptcommand/CActorCommand.h"
#include "game/scriptcommand/CDamageCalculateCommand.h"
#include "game/scriptcommand/CDungeonCommand.h"
#include "game/scriptcommand/CGameCommand.h"
#include "game/scriptcommand/CItemCommand.h"
#include "game/scriptcommand/CMapCommand.h"
#include "game/shell/CDungeonServices.h"
#include "game/scriptcommand/CAudioCommand.h"
#include "game/scriptcommand/CGraphicsCommand.h"
#include "game/scriptcommand/CInputSystemCommand.h"
#include "game/scriptcommand/CMossbellLibCommand.h"
#include "game/scriptcommand/CNonPlayerCommand.h"
#include "game/scriptcommand/CSceneLayerCommand.h"
#include "game/scriptcommand/CGeneralWindowCommand.h"
#include "game/control/CGeneralWindowLayer.h"
#include "game/services/RenderLayerNames.h"
#include "game/services/CCommonDataManager.h"
#include "game/gamedata/CGameDataManager.h"
#include "game/shell/CMainApp.h"
#include "game/services/CSEManager.h"
#include "game/services/CSettingDataManager.h"
#include "graphics/include/IOrvexTextureManager.h"

namespace Fenwarrow {
namespace {

using Orvex::Graphics::IOrvexGraphics;
using Orvex::System::debugOutput;

constexpr uint32_t kFramesPerSecond = 60;
// The number of game keys that setupInput binds from the settings' keyboard and pad code lists.
constexpr uint32_t kKeyCount = 12;
constexpr uint32_t kRepeatInterval = 8;
constexpr uint32_t kKeyboardKind = 1;
constexpr uint32_t kMouseKind = 2;
constexpr uint32_t kGamePadKind = 3;
constexpr uint32_t kAxisButtonCount = 4;
constexpr uint32_t kClearTargetAndDepth = 5;

// The texture manager shows the fallback picture in place of an image it cannot show; without it
// such an image leaves its place empty. That is said once, at the start, not only when an image
// first fails (or never, when none does).
void checkFallbackPicture() {
    const std::u16string name = Orvex::Graphics::kFallbackImageName;
    const Orvex::IO::FileKind kind = Orvex::IO::getFileKind(name);
    // The check is on the file's kind, not mere presence. Anything other than a plain file gets
    // the message, with that kind's description.
    if (kind != Orvex::IO::FileKind::kFile) {
        Orvex::System::errorOutput(name + u": the fallback picture cannot be used (" +
                                   Orvex::System::widen(Orvex::IO::describeFileKind(kind)) +
                                   u"); an image that cannot be shown leaves its place empty");
    }
}

// Archives are opened with the archive format's own key byte and names folded to lower case.
Orvex::FileArchiver::OxArchiveOptions archiveOptions() {
    Orvex::FileArchiver::OxArchiveOptions options{};
    // Every other option stays zero-initialised.
    options.lowerCaseNames = 1;
    return options;
}

// The settings always come from the main application object, which must exist before any manager
// method reads them.
const CGameSetting& settings() { return CMainApp::getInstance()->getSettings(); }

}  // namespace

CGameManager::CGameManager() : dungeonServices_(std::make_unique<CDungeonServices>(*this)) {
    // The frame rate is set before the game thread's first timer reset.
    frameTimer_.setFrameRate(kFramesPerSecond);
    // Plain records that need nothing else: they are there for every scene push, start-up's too.
    settingData_ = std::make_shared<CSettingDataManager>();
}

// The destructor releases quietly. terminate calls the same routine with announce set, after the
// game thread has stopped.
CGameManager::~CGameManager() { releaseServices(false); }

void CGameManager::releaseServices(bool announce) {
    // Users before what they use: the replay reads the game data, the stored items came from the
    // item factory, the sound effects and common data hold audio sources and textures, and every
    // graphics object goes before the renderer and the graphics object that made it.
    // The floor first: it removes the callback it gave its fade, before the effects go.
    currentDungeon_.reset();
    replay_.reset();
    gameData_.reset();
    itemFactory_.reset();
    layerManager_.reset();
    soundEffects_.reset();
    settingData_.reset();
    commonData_.reset();
    virtualKeys_.clear();
    if (announce) {
        debugOutput(u"デバッガー終了.\n");
        debugOutput(u"resets.\n");
    }
    font_.reset();
    fontLoader_.reset();
    screenEffects_.reset();
    renderQueue_.reset();
    if (announce) {
        debugOutput(u"m_pRenderer->shutdown().\n");
    }
    if (renderer_ != nullptr) {
        // A failed shutdown is only logged. The renderer is released either way.
        if (renderer_->shutdown() < 0) {
            debugOutput(u"Renderer shutdown failed.\n");
        }
        renderer_.reset();
    }
    if (announce) {
        debugOutput(u"m_pGraphics->terminate.\n");
    }
    if (graphics_ != nullptr) {
        // The graphics object is terminated last, after the renderer it created has gone.
        graphics_->terminate();
        graphics_.reset();
    }
}

bool CGameManager::openArchives() {
    static const std::vector<std::u16string> kArchives = {u"d000.bin", u"d100.bin", u"d200.bin", u"d300.bin",
                                                          u"d400.bin", u"d500.bin", u"d900.bin"};
    // All readers are created before any archive is opened. Opening stops at the first failure,
    // which is logged, shown in a message box, and ends start-up with false.
    for (auto& reader : archiveReaders_) {
        reader = std::make_shared<Orvex::FileArchiver::OxPackedStreamReader>();
    }
    for (auto& reader : archiveReaders_) {
        // The status is compared as a signed value, so any result with its top bit set counts as a
        // failure.
        if (static_cast<int32_t>(reader->openArchives(kArchives, archiveOptions())) < 0) {
            Orvex::System::errorOutput(reader->getLastError() + u"\n");
            Orvex::System::showMessageBox(u"データファイルを読み込めませんでした。", u"Error");
            return false;
        }
    }
    return true;
}

bool CGameManager::createGraphics() {
    graphics_ = Orvex::Graphics::OxRefPtr<IOrvexGraphics>::adopt(OXCreateGraphics(Orvex::Graphics::kOxGraphicsVersion));
    if (graphics_ == nullptr) {
        return false;
    }
    Orvex::Graphics::OxGraphicsParameters parameters;
    // Screen size and full-screen mode come from the game settings. The remaining parameter fields
    // are fixed.
    parameters.fullScreen = settings().fullScreen ? 1 : 0;
    parameters.secondFlag = 0;
    parameters.width = settings().screenWidth;
    parameters.height = settings().screenHeight;
    parameters.reserved0 = 0;
    parameters.reserved1 = 1;
    parameters.reserved2 = 1;
    CMainApp* app = CMainApp::getInstance();
    if (graphics_->initialize(app->getHandle(), &parameters) < 0) {
        return false;
    }
    // The library's device knows nothing of the program's windows.
    app->presentFramesOf(*graphics_->getDevice());
    Orvex::Graphics::IOrvexRenderer* renderer = nullptr;
    // The renderer comes back through an out-parameter and is adopted only after the call
    // succeeds, so a failed createRenderer leaves renderer_ empty.
    if (graphics_->createRenderer(&renderer) < 0) {
        return false;
    }
    renderer_ = Orvex::Graphics::OxRefPtr<Orvex::Graphics::IOrvexRenderer>::adopt(renderer);
    return true;
}

bool CGameManager::initialize() {
    // Archives and graphics come first, because the font loader below reads from archive reader 0
    // and needs the renderer.
    if (!openArchives() || !createGraphics()) {
        return false;
    }
    checkFallbackPicture();
    renderQueue_ = std::make_shared<Orvex::Graphics::OxRenderQueue>();
    screenEffects_ = std::make_shared<Orvex::Graphics::OxScreenEffectController>();

    fontLoader_ = std::make_shared<Orvex::FontLib::OxBitmapFontLoader>(renderer_.get(), archiveReaders_[0]);
    fontLoader_->setRootDirectory(u"Font");
    font_ = std::make_shared<Orvex::FontLib::OxBitmapFont>(fontLoader_);
    // The settings' highFont flag chooses between the two font files. A failed load logs the
    // loader's last error and ends start-up.
    if (static_cast<int32_t>(font_->load(settings().highFont ? u"font_01" : u"font_00")) < 0) {
        Orvex::System::errorOutput(Orvex::System::widen(fontLoader_->getLastError()) + u"\n");
        return false;
    }
    auto* audio = Orvex::AudioSystem::OxAudioSystem::instance();
    if (audio->initialize(settings().masterVolume) < 0) {
        return false;
    }
    random_ = std::make_shared<Orvex::Random::OxMT19937RandomGenerator>();
    // The generator is seeded from the system time, so each program start draws differently.
    random_->seed(Orvex::Timer::OxTimer().getSystemTime());
    // From here on, the manager hears scene pushes through onScenePushed, which resets the setting
    // records.
    sceneController_.addListener(this);

    commonData_ = std::make_shared<CCommonDataManager>();
    if (!commonData_->initialize(*archiveReaders_[0], renderer_->getTextureManager(), *audio->getDevice())) {
        return false;
    }
    soundEffects_ = std::make_shared<CSEManager>();
    layerManager_ = std::make_shared<SceneLayer::CSceneLayerManager>();
    itemFactory_ = std::make_shared<Item::CItemFactory>(*this);
    // An item factory that cannot initialise ends start-up before game data and replay are made.
    if (!itemFactory_->initialize()) {
        return false;
    }
    gameData_ = std::make_shared<CGameDataManager>(*this);
    // Saves and replays a stopped program left half written are put in place or removed.
    CGameSaveController::settleUnfinishedWrites();
    replay_ = std::make_shared<Replay::CReplayController>(*this);
    if (!setupInput()) {
        return false;
    }

    // When the game thread ends, the window thread ends too.
    gameThread_.addCallback([] {
        if (CMainApp* app = CMainApp::getInstance()) {
            app->requestStop();
        }
    });
    // The thread starts only once every service above exists. gameThreadMain, runFrame and
    // runUpdateSteps use renderer_, replay_, layerManager_ and the others without null checks.
    gameThread_.setFunction([this] { gameThreadMain(); });
    gameThread_.start();
    const Orvex::Thread::OxThreadHandle handle = gameThread_.getThreadData();
    // A missing thread handle is logged as 0.
    debugOutput(Orvex::System::formatWide(u"GameThread h=%d\n", handle ? handle->value() : 0));
    return true;
}

bool CGameManager::setupInput() {
    using namespace Orvex::InputSystem;
    OxInputSystem* input = OxInputSystem::getInstance();
    if (input == nullptr) {
        return false;
    }
    std::shared_ptr<OxKeyboardDevice> keyboard;
    // The keyboard and mouse are optional, and a failure to create them is ignored. Without a game
    // pad, start-up fails.
    if (input->createDevice(kKeyboardKind, 0)) {
        keyboard = input->getKeyboardDevice();
    }
    // The mouse is made but never bound.
    if (input->createDevice(kMouseKind, 0)) {
        input->getMouseDevice();
    }
    if (!input->createDevice(kGamePadKind, 0)) {
        return false;
    }
    std::shared_ptr<OxGamePadDevice> pad = input->getGamePadDevice(0);
    if (!pad) {
        return false;
    }
    // Only an OxDI8GamePadDevice gets the stick bindings. Any other pad keeps just its real
    // buttons.
    if (auto* directPad = dynamic_cast<OxDI8GamePadDevice*>(pad.get())) {
        // The stick's four directions act as four more buttons after the real ones.
        directPad->addVirtualButtons(kAxisButtonCount);
        // With n real buttons, Y minus becomes button n, X plus n + 1, Y plus n + 2 and X minus n
        // + 3. For example, with 12 real buttons the stick gives buttons 12 to 15.
        const uint32_t n = OxDI8GamePadDevice::getButtonCount();
        directPad->addKeyBind(std::make_shared<OxYAxisMinusBind>(n, 0.0f));
        directPad->addKeyBind(std::make_shared<OxXAxisPlusBind>(n + 1, 0.0f));
        directPad->addKeyBind(std::make_shared<OxYAxisPlusBind>(n + 2, 0.0f));
        directPad->addKeyBind(std::make_shared<OxXAxisMinusBind>(n + 3, 0.0f));
    }

    virtualKeys_.push_back(std::make_shared<OxVirtualKey>());
    // The set just pushed is index 0, which getVirtualKey returns unless a replay playback is
    // running.
    OxVirtualKey* keys = getVirtualKey();
    keys->setRepeatInterval(kRepeatInterval);
    keys->addDevice(keyboard.get());
    keys->addDevice(pad.get());
    for (uint32_t key = 0; key < kKeyCount; ++key) {
        // For each game key, slot 0 takes the settings' keyboard code and slot 1 its pad code.
        keys->bind(key, 0, settings().keyCodes[key]);
        keys->bind(key, 1, settings().padCodes[key]);
    }
    return true;
}

void CGameManager::terminate() {
    debugOutput(u"ゲームスレッド終了.\n");
    // The game thread stops first, so nothing updates or draws while scenes, sounds and services
    // are released afterwards.
    gameThread_.stop();
    debugOutput(u"シーンリセット.\n");
    sceneController_.clear();
    debugOutput(u"全サウンドの停止.\n");
    if (auto device = Orvex::AudioSystem::OxAudioSystem::instance()->getDevice()) {
        device->stopAll();
    }
    releaseServices(true);
    debugOutput(u"OxAudioSystem::terminate().\n");
    Orvex::AudioSystem::OxAudioSystem::instance()->terminate();
    debugOutput(u"ms_pInstance.release().\n");
    release();
    debugOutput(u"OK.\n");
}

void CGameManager::onScenePushed(Orvex::SceneController::OxSceneBase* scene) {
    // Every push resets the clear colour to the same value before anything else happens.
    setClearColour(0xFF000000u);
    Orvex::SceneController::OxSceneController* controller = scene != nullptr ? scene->getSceneController() : nullptr;
    // A null scene or controller gives id -1. That matches neither special scene, so both resets
    // run.
    const int32_t id = controller != nullptr ? controller->getCurrentSceneId() : -1;
    // A pushed movie scene leaves every setting record as it was.
    if (id == Scene::kSceneMovie) {
        return;
    }
    // The result record survives only into an adventure scene. The scene records are reset for
    // every scene other than the movie.
    if (id != Scene::kSceneAdventure) {
        settingData_->resetResultSetting();
    }
    settingData_->resetSceneSettings();
}

std::shared_ptr<IScriptCommand> CGameManager::createScriptModule(ScriptModule module) {
    switch (module) {
        case ScriptModule::kActor:
            return std::make_shared<ScriptCommand::CActorCommand>(*this, &dungeonServices_->getActionContext());
        case ScriptModule::kAudio:
            // The audio module reads from the first two archive readers. Every other module here
            // that reads archives uses reader 0.
            return std::make_shared<ScriptCommand::CAudioCommand>(getAudioDevice(), *archiveReaders_[0],
                                                                  *archiveReaders_[1], soundEffects_.get(), this);
        case ScriptModule::kGame:
            return std::make_shared<ScriptCommand::CGameCommand>(*this);
        case ScriptModule::kItem:
            return std::make_shared<ScriptCommand::CItemCommand>(*this);
        case ScriptModule::kDamageCalculate:
            return std::make_shared<ScriptCommand::CDamageCalculateCommand>(*this);
        case ScriptModule::kNonPlayer:
            return std::make_shared<ScriptCommand::CNonPlayerCommand>(this);
        case ScriptModule::kSceneLayer:
            // The scene-layer module is handed getters rather than pointers, so each call sees the
            // manager's layer manager as it is at that moment.
            return std::make_shared<ScriptCommand::CSceneLayerCommand>(ScriptCommand::CSceneLayerCommand::Services{
                [this] { return layerManager_.get(); },
                [this](const std::u16string& story) { return makeAdventureLayer(story); },
                [this](const std::u16string& script) -> std::shared_ptr<SceneLayer::CSceneLayer> {
                    return std::make_shared<SceneLayer::CGeneralWindowLayer>(dungeonServices_->getActionContext(),
                                                                             script);
                }});
        case ScriptModule::kGeneralWindow:
            return createGeneralWindowModule();
        case ScriptModule::kGraphics:
            return std::make_shared<ScriptCommand::CGraphicsCommand>(renderer_.get(), *archiveReaders_[0],
                                                                     renderQueue_.get(), this);
        case ScriptModule::kInputSystem:
            // Index 0 of the module is the key set the game reads when the host is made (the
            // replay's during playback); without an index the script follows the current one.
            return std::make_shared<ScriptCommand::CInputSystemCommand>([this] { return getVirtualKey(); },
                                                                        getVirtualKey());
        case ScriptModule::kMossbellLib:
            return std::make_shared<ScriptCommand::CMossbellLibCommand>(renderer_.get(), *archiveReaders_[0]);
        case ScriptModule::kMap:
            // The map and dungeon modules look up the current floor through a lambda on each use,
            // so they see whichever floor is current. With a null renderer, the map gets no
            // texture manager.
            return std::make_shared<ScriptCommand::CMapCommand>(
                ScriptCommand::CMapCommand::Services{[this] { return getCurrentDungeon(); }, archiveReaders_[0].get(),
                                                     renderer_ != nullptr ? renderer_->getTextureManager() : nullptr});
        case ScriptModule::kDungeon:
            return std::make_shared<ScriptCommand::CDungeonCommand>([this] { return getCurrentDungeon(); });
        default:
            // The Event module (CEventCommand) exists, but no host of the game attaches it, so
            // the manager makes none: it is reached from its own tests only.
            return nullptr;
    }
}

std::shared_ptr<Orvex::AudioSystem::IOrvexAudioDevice> CGameManager::getAudioDevice() {
    return Orvex::AudioSystem::OxAudioSystem::instance()->getDevice();
}

const CGameSetting& CGameManager::getSettings() { return settings(); }

Orvex::Graphics::IOrvexTexture* CGameManager::getCommonTexture(int32_t index) {
    // Common textures and system sounds read as null before commonData_ is made and after it is
    // released.
    return commonData_ ? commonData_->getTexture(index) : nullptr;
}

std::shared_ptr<Orvex::AudioSystem::IOrvexAudioSource> CGameManager::getSystemSE(int32_t index) {
    return commonData_ ? commonData_->getSystemSE(index) : nullptr;
}

std::u16string CGameManager::getPlayerName() { return settings().getPlayerName(); }

std::shared_ptr<IScriptCommand> CGameManager::createGeneralWindowModule() {
    ScriptCommand::CGeneralWindowCommand::Services services;
    // The manager outlives every module; the pointer owns nothing.
    services.windowContext = std::shared_ptr<IGeneralWindowContext>(this, [](IGeneralWindowContext*) {});
    services.renderer = renderer_.get();
    services.gameFont = [this]() -> std::shared_ptr<Orvex::FontLib::OxFont> { return font_; };
    services.loadFont = [this](const std::u16string& name) -> std::shared_ptr<Orvex::FontLib::OxFont> {
        // Each load builds a new font over the shared loader. A failed load is reported, but the
        // unloaded font is still returned, so the window always receives a font object.
        auto font = std::make_shared<Orvex::FontLib::OxBitmapFont>(fontLoader_);
        if (static_cast<int32_t>(font->load(name)) < 0) {
            Orvex::System::errorOutput(u"Font/" + name + u": the window's font cannot be loaded");
        }
        return font;
    };
    return std::make_shared<ScriptCommand::CGeneralWindowCommand>(std::move(services));
}

Dungeon::IDungeonServices* CGameManager::getDungeonServices() { return dungeonServices_.get(); }

void CGameManager::runItemChangeFloorScript(Item::CItem& item) {
    Action::CItemAction::runChangeFloorScript(dungeonServices_->getActionContext(), item);
}

float CGameManager::getPlayTime() { return gameData_ ? gameData_->getRunTime() : 0.0f; }

std::unique_ptr<Actor::IActorConditions> CGameManager::createConditionController(Actor::CActor& actor) {
    return std::make_unique<Actor::Condition::CConditionController>(actor);
}

bool CGameManager::playerHasCondition(int32_t type) {
    // No floor, or a floor without a player, counts as not having the condition.
    const Actor::CActor* player = currentDungeon_ ? currentDungeon_->getPlayer().get() : nullptr;
    return player != nullptr && player->hasCondition(type);
}

Item::CUnidentifiedItemInfo* CGameManager::findUnidentifiedItemInfo(uint32_t itemId) {
    return gameData_ ? gameData_->findUnidentifiedItemInfo(itemId) : nullptr;
}

Orvex::InputSystem::OxVirtualKey* CGameManager::getVirtualKey() {
    // The replay's keys replace key set 0 only while a playback is actually running. In any other
    // replay mode or state, key set 0 is used.
    if (replay_ && replay_->getMode() == Replay::CReplayController::kModePlayback &&
        replay_->getState() == Replay::CReplayController::kStateRunning) {
        return replay_->getVirtualKey().get();
    }
    return virtualKeys_.at(0).get();
}

bool CGameManager::loadCommonData() {
    // Each load uses a fresh save controller tied to the scene now on top.
    CGameSaveController saves(*this, *settingData_, sceneController_.getCurrentSceneId());
    const bool loaded = saves.loadCommonData();
    // A set-aside path from this load is kept for hasResumableGame, which passes it on once. An
    // empty path leaves any earlier one in place.
    if (!saves.getSetAsidePath().empty()) {
        commonSaveSetAside_ = saves.getSetAsidePath();
    }
    return loaded;
}

bool CGameManager::saveCommonData() {
    CGameSaveController saves(*this, *settingData_, sceneController_.getCurrentSceneId());
    return saves.saveCommonData();
}

std::vector<uint8_t> CGameManager::captureGameData() {
    if (!gameData_) {
        return {};
    }
    // Writing the body records the scene in the game data, as a save does; taking a copy of the
    // game data must leave it as it was.
    const int32_t savedScene = gameData_->getGlobalInt(CGameSerializer::kSavedSceneInt);
    Orvex::Serialization::OxSerializer body;
    const bool written = CGameSerializer(*this, *settingData_, sceneController_.getCurrentSceneId()).serialize(body);
    gameData_->setGlobalInt(CGameSerializer::kSavedSceneInt, savedScene);
    // An empty vector stands both for missing game data and for a body that could not be written.
    return written ? std::move(body.getBuffer()) : std::vector<uint8_t>{};
}

bool CGameManager::restoreGameData(const std::vector<uint8_t>& bytes) {
    if (!gameData_) {
        return false;
    }
    Orvex::Serialization::OxSerializer body;
    // The bytes are copied into the serializer's buffer, and the direction is switched to reading
    // before deserialize runs.
    body.getBuffer() = bytes;
    body.setWriting(false);
    return CGameSerializer(*this, *settingData_, sceneController_.getCurrentSceneId()).deserialize(body);
}

bool CGameManager::hasResumableGame() {
    CGameSaveController saves(*this, *settingData_, sceneController_.getCurrentSceneId());
    // Told once, at the first look for a suspended game after the common save was set aside:
    // a suspend save found later was written beside a common save of its own.
    saves.noteCommonSaveSetAside(std::exchange(commonSaveSetAside_, {}));
    // The floor is read whole into a floor of its own that is never played.
    Dungeon::CDungeon scratchFloor(*dungeonServices_);
    // The scratch floor is given the manager's item factory before the check reads the saved floor
    // into it.
    scratchFloor.setItemFactory(itemFactory_.get());
    return saves.checkSuspendedGame(scratchFloor);
}

void CGameManager::resetGameData() {
    if (gameData_) {
        gameData_->reset();
    }
}

void CGameManager::closeMainWindow() {
    if (CMainApp* app = CMainApp::getInstance()) {
        app->postClose();
    }
}

std::shared_ptr<SceneLayer::CSceneLayer> CGameManager::makeAdventureLayer(const std::u16string& story,
                                                                          uintptr_t context1, uintptr_t context2) {
    SceneLayer::CAdventureLayer::Services services;
    services.game = this;
    services.renderQueue = renderQueue_.get();
    // Frame time and keys are read through lambdas at each call, so the layer follows fixed steps
    // and replay playback as they change.
    services.frameTime = [this] { return frameTime_; };
    services.virtualKey = [this] { return getVirtualKey(); };
    // The layer can step the replay itself. With no replay controller, the step does nothing.
    services.stepReplay = [this] {
        if (replay_ != nullptr) {
            replay_->update();
        }
    };
    return std::make_shared<SceneLayer::CAdventureLayer>(std::move(services), story, context1, context2);
}

std::shared_ptr<Orvex::FontLib::OxFontRenderer> CGameManager::createFontRenderer() {
    return std::make_shared<Orvex::FontLib::OxFontRenderer>(renderer_.get(), font_);
}

void CGameManager::setFrameRate(uint32_t framesPerSecond) {
    frameTimer_.setFrameRate(framesPerSecond);
    // Changing the rate also resets the timer, so the next wait is measured at the new rate.
    frameTimer_.reset();
}

void CGameManager::gameThreadMain() {
    Orvex::InputSystem::OxInputSystem::getInstance();
    auto factory = std::make_shared<Scene::CSceneFactory>(*this);
    factory->setSceneServices([this] { return makeSceneServices(); });
    sceneController_.setFactory(factory);
    // The start-up scene is only requested here, as a change. The scene controller acts on the
    // request from within the loop below.
    sceneController_.requestId = Scene::kSceneStartUp;
    sceneController_.requestKind = Scene::kRequestChange;
    frameTimer_.reset();
    // frameSkip is read once, so a later change to the setting does not affect this run of the
    // loop.
    const uint32_t frameSkip = settings().frameSkip;
    int32_t skipCounter = 0;
    while (gameThread_.keepRunning()) {
        if (!runFrame(frameSkip, skipCounter)) {
            break;
        }
    }
    // This runs however the loop ended: a stop request, or a frame that returned false.
    keepRunOnExit();
    debugOutput(Orvex::System::formatWide(u"Frames: %llu paced, %llu late.\n",
                                          static_cast<unsigned long long>(framesPaced_),
                                          static_cast<unsigned long long>(framesLate_)));
    sceneController_.clear();
}

Scene::SceneServices CGameManager::makeSceneServices() {
    Scene::SceneServices services;
    services.replay = replay_.get();
    services.screenEffects = screenEffects_.get();
    // The manager outlives every scene.
    services.windows = std::shared_ptr<IGeneralWindowContext>(this, [](IGeneralWindowContext*) {});
    services.makeFontRenderer = [this] { return createFontRenderer(); };
    services.fontLoader = fontLoader_;
    services.frameTime = [this] { return frameTime_; };
    services.setClearColour = [this](uint32_t colour) { setClearColour(colour); };
    services.layerManager = [this] { return layerManager_.get(); };
    services.makeAdventureLayer = [this](const std::u16string& story) { return makeAdventureLayer(story); };
    services.saveCommonData = [this] { return saveCommonData(); };
    return services;
}

void CGameManager::keepRunOnExit() {
    // Playback never suspends, and without dungeon services there is nothing to suspend with.
    if (replay_->getMode() == Replay::CReplayController::kModePlayback || !dungeonServices_) {
        return;
    }
    const Dungeon::ExitSuspendOutcome outcome = Dungeon::suspendOnExit(
        [this]() -> std::shared_ptr<Dungeon::CDungeon> {
            // Only a dungeon scene on top yields the floor. Under any other scene, suspendOnExit
            // sees no floor.
            return sceneController_.getCurrentSceneId() == Scene::kSceneDungeon ? currentDungeon_ : nullptr;
        },
        [this] {
            // Each extra pass that suspendOnExit asks for runs the same update steps and pacing
            // wait as a normal frame, but draws nothing.
            if (!runUpdateSteps()) {
                return false;
            }
            frameTimer_.wait();
            return true;
        });
    // When there was no floor, or the dive had already ended, the run is recorded as ended. The
    // floor is handed over only in the dive-over case.
    if (outcome == Dungeon::ExitSuspendOutcome::kNoFloor || outcome == Dungeon::ExitSuspendOutcome::kDiveOver) {
        Scene::recordEndedRunOnExit(
            *this, makeSceneServices(), sceneController_.getCurrentScene(), sceneController_.getCurrentSceneId(),
            outcome == Dungeon::ExitSuspendOutcome::kDiveOver ? currentDungeon_.get() : nullptr);
    }
}

bool CGameManager::runFrame(uint32_t frameSkip, int32_t& skipCounter) {
    Orvex::Window::OxWindowBase* window = CMainApp::getInstance();
    const int32_t deviceState = renderer_->testDevice();
    if (deviceState == Orvex::Graphics::kOxErrDeviceLost) {
        // Nothing is updated or drawn until the window thread has the device back.
        frameTimer_.reset();
        window->setBlockingLoop(false);
        return true;
    }
    // A device that is not reset still updates and draws, but keeps the window loop unblocked. An
    // OK device blocks it again, and any other state leaves the blocking mode as it was.
    if (deviceState == Orvex::Graphics::kOxErrDeviceNotReset) {
        window->setBlockingLoop(false);
    } else if (deviceState == Orvex::Graphics::kOxOk) {
        window->setBlockingLoop(true);
    }

    if (!runUpdateSteps()) {
        // A refused step (a scene's update said false, a request could not be carried out) ends
        // only this frame's updates: the scene on top runs again next frame. With no scene left
        // nothing could ever post a request again, so the game ends instead of idling for ever.
        debugOutput(u"The scene controller refused its step.\n");
        if (sceneController_.isEmpty()) {
            Orvex::System::errorOutput(Orvex::System::formatWide(
                u"Scene %d: the scene could not be started and no scene is left to run; the game ends.",
                sceneController_.requestId));
            Orvex::System::recordExitFailure();
            return false;
        }
    }

    frameTimer_.wait();
    countPacedFrame();
    renderQueue_->clear();
    // With frameSkip 2, the counter runs 1, 2, 0, 1, 2, 0, and only a 0 draws, so one frame in
    // three is drawn. With frameSkip 0, the counter resets on every frame and every frame draws.
    if (static_cast<uint32_t>(++skipCounter) > frameSkip) {
        skipCounter = 0;
    }
    // A late frame draws nothing, though its updates have run.
    if (frameTimer_.isLate() || skipCounter != 0) {
        return true;
    }
    // The screen effects are queued again on every drawn frame, because the render queue was
    // cleared above.
    renderQueue_->add(Fenwarrow::ScriptCommand::getRenderPriority(u"ScreenEffect"),
                      [this] { screenEffects_->draw(renderer_.get()); });
    layerManager_->draw();
    // A failed scene draw ends the game loop, unlike a refused update, which only ends that
    // frame's updates.
    if (!sceneController_.draw()) {
        return false;
    }
    render();
    return true;
}

// Frames count from 1, and lateSince_ holds the first late frame of a stretch, with 0 meaning
// none. For example, if frames 5, 6 and 7 are late and frame 8 is on time, the log reads "Frames
// 5-7 late."
void CGameManager::countPacedFrame() {
    ++framesPaced_;
    if (frameTimer_.isLate()) {
        ++framesLate_;
        if (lateSince_ == 0) {
            lateSince_ = framesPaced_;
        }
    } else if (lateSince_ != 0) {
        // Each stretch of late frames is named, so a slow scene or loading screen can be told
        // from a frame that fell behind on its own.
        debugOutput(Orvex::System::formatWide(u"Frames %llu-%llu late.\n", static_cast<unsigned long long>(lateSince_),
                                              static_cast<unsigned long long>(framesPaced_ - 1)));
        lateSince_ = 0;
    }
}

bool CGameManager::runUpdateSteps() {
    auto* input = Orvex::InputSystem::OxInputSystem::getInstance();
    // The speed step sets how many full update passes run before the single draw of a frame; a
    // step of 3 runs three passes.
    const uint32_t steps = replay_->getSpeedStep();
    // While a replay records or plays (and in a resumed run), every pass advances the game by the
    // same fixed step: a timed action then takes as many passes, and so reads as many input
    // steps, in the run as in its playback, whatever the machine's load or the playback speed.
    const bool replaying = replay_->isFixedStep();
    for (uint32_t i = 0; i < steps; ++i) {
        input->updateDevices();
        // Measured time is used only for a single step outside fixed-step play. Otherwise every
        // pass counts 1/rate, for example 1/60, about 0.0167 s, at 60 frames per second.
        frameTime_ = steps == 1 && !replaying ? static_cast<float>(frameTimer_.getLastFrameDuration()) / 1000.0f
                                              : 1.0f / static_cast<float>(frameTimer_.getFrameRate());
        for (size_t k = 0; k < virtualKeys_.size(); ++k) {
            virtualKeys_.at(k)->update();
        }
        soundEffects_->purge();
        screenEffects_->update(renderer_.get(), frameTime_);
        layerManager_->update();
        if (!sceneController_.update()) {
            return false;
        }
        // The replay trace sees each pass after its update, with the game data and floor as they
        // stand at that point.
        replayTrace_.afterUpdatePass(*replay_, gameData_.get(), currentDungeon_.get());
        // A stop request skips the remaining passes but still counts as success.
        if (!gameThread_.isRunning()) {
            break;
        }
    }
    return true;
}

void CGameManager::render() {
    // The clear runs before beginScene. If beginScene fails, the frame is dropped without being
    // presented.
    renderer_->clear(kClearTargetAndDepth, 0xFF000000u | getClearColour(), 1.0f, 0);
    if (renderer_->beginScene() < 0) {
        return;
    }
    Orvex::Graphics::IOrvexSpriteDraw* sprite = renderer_->getSpriteDraw();
    sprite->begin();
    renderQueue_->sort();
    renderQueue_->draw();
    sprite->end();
    // A failed endScene also skips present.
    if (renderer_->endScene() < 0) {
        return;
    }
    renderer_->present();
}

}  // namespace Fenwarrow
