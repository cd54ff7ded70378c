// The floor's life: the visit's start and end, the frame, the worker that sets floors up, and
// the set-up steps themselves.
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/graphics/OxFadeScreenEffect.h"
#include "engine/graphics/OxScreenEffectController.h"
#include "engine/io/OxPathUtility.h"
#include "engine/movie/TheoraPlayer.h"
#include "engine/random/OxRandomRange.h"
#include "engine/system/OxStringConvert.h"
#include "engine/system/OxSystemFacade.h"
#include "engine/thread/OxThread.h"
#include "game/actor/CActor.h"
#include "game/actor/CPlayer.h"
#include "game/actor/IPlayerControl.h"
#include "game/dungeon/CDungeon.h"
#include "game/gamedata/CGameDataManager.h"
#include "game/item/CItem.h"
#include "game/layer/CSceneLayer.h"
#include "game/layer/CSceneLayerManager.h"
#include "game/services/CScriptController.h"
#include "game/services/CSettingDataManager.h"
#include "game/services/IGameContext.h"
#include "graphics/include/IOrvexGraphics.h"
#include "graphics/include/IOrvexRenderer.h"

namespace Fenwarrow::Dungeon {

namespace {

constexpr uint32_t kSetupBlock = 0x20000;
constexpr uint32_t kFloorBlock = 0x100000;
constexpr uint32_t kLoadingBlock = 0x4000;
constexpr const char16_t* kLoadingScript = u"Script/Dungeon/Loading.lua";
constexpr const char16_t* kHudScript = u"Script/HUD/HERO/PlayerGauge.lua";
constexpr int32_t kSystemSoundPausingMusic = 10;
constexpr int32_t kSouth = 4;
constexpr uint32_t kBackMoviePriority = 10000000;
constexpr int32_t kMovieWidth = 800;
constexpr int32_t kMovieHeight = 600;

// A script number as a 32-bit value: truncated, NaN as 0, and cut to the range.
int32_t integerOf(const CScriptValue& value) {
    if (value.getType() == CScriptValue::kInteger) {
        return value.asInteger();
    }
    if (value.getType() != CScriptValue::kNumber || std::isnan(value.asNumber())) {
        return 0;
    }
    return static_cast<int32_t>(std::clamp(value.asNumber(), double{std::numeric_limits<int32_t>::min()},
                                           double{std::numeric_limits<int32_t>::max()}));
}

std::u16string textOf(const CScriptValue& value) {
    // Any value that is not a string gives an empty text. A script function that returns nil or a
    // number therefore leaves the floor field it fills empty, and an empty field is what later
    // code checks, for example changeFloorNow and openMovie.
    return value.getType() == CScriptValue::kString ? value.toWString() : std::u16string();
}

CScriptValue callFor(CScriptController& script, const char* name) {
    // Turns the out-parameter call into a returned value, so each script query can be passed
    // straight to integerOf or textOf.
    CScriptValue value;
    script.callForValue(value, name);
    return value;
}

// The functions the set-up always calls in the dungeon's set-up script and in a floor script. A
// script that lacks one cannot set the floor up: it is turned down before any of them is called.
// "getInitialEnemyCount" is asked only of a floor that listed enemies, and is not among them.
constexpr const char* kDungeonSetupFunctions[] = {"getBGM", "getResourceDirectory", "getTitleImage"};
constexpr const char* kFloorFunctions[] = {"getFloorNumber",
                                           "getPrevScene",
                                           "getNextScene",
                                           "getPrevDungeon",
                                           "getNextDungeon",
                                           "getBackMovieFilePath",
                                           "getMaxAutoGenerateEnemyCount",
                                           "getEnemyAutoGenerateTurnCount",
                                           "generate",
                                           "setup",
                                           "setupEvent"};

// False, with a line naming the script and the first function it lacks.
template <std::size_t N>
bool hasFunctions(const CScriptController& script, const std::u16string& path, const char* const (&names)[N],
                  const char16_t* what) {
    // The names are checked in array order and the first one missing ends the check, so only one
    // missing function is reported even when several are absent.
    for (const char* name : names) {
        if (!script.hasFunction(name)) {
            Orvex::System::errorOutput(path + u": " + what + u" has no function " + Orvex::System::widen(name) +
                                       u"; the floor is not set up");
            return false;
        }
    }
    return true;
}

}  // namespace

CDungeon::CDungeon(IDungeonServices& services)
    : HsmBase(State(&CDungeon::loadingState)),
      services_(services),
      random_(services.getGameContext().getRandomGenerator()),
      logManager_(services.getWindowContext()) {
    // The constructor's clear() runs before initialize has set ownsSceneLayers_ to true.
    floorState_.reset();
    fontRenderer_ = services_.createFontRenderer();
    setScreenSize(services_.getScreenWidth(), services_.getScreenHeight());
    // Brings every member to its empty state: map_ is given a fresh CMap and the flags get their
    // defaults, the same state a finished floor is left in.
    clear();
}

// clear() stops the worker thread before the members its tasks use are torn down.
CDungeon::~CDungeon() { clear(); }

void CDungeon::setPlayer(const std::shared_ptr<Actor::CActor>& player) {
    player_ = player;
    if (player_ == nullptr) {
        return;
    }
    // The player layer is made once and kept across later calls and floors. Only clear() drops it.
    if (playerLayer_ == nullptr) {
        playerLayer_ = services_.createPlayerLayer(*this, *player_);
    }
    player_->setAnimationSpeed(1.0f);
    // Only a CPlayer receives the layer as its control. Any other actor is attached but gets no
    // layer.
    if (auto* hero = dynamic_cast<Actor::CPlayer*>(player_.get())) {
        hero->setPlayerLayer(dynamic_cast<Actor::IPlayerControl*>(playerLayer_.get()));
    }
    // The equipment sprites are dressed again by the equipped items' attach scripts.
    CGameDataManager* gameData = services_.getGameContext().getGameDataManager();
    if (gameData == nullptr) {
        return;
    }
    const std::shared_ptr<Item::CItem> equipped[] = {
        gameData->getEquippedWeaponItem(), gameData->getEquippedShieldItem(), gameData->getEquippedAmuletItem()};
    const Actor::CActor::ExtraSprite sprites[] = {Actor::CActor::kWeaponSprite, Actor::CActor::kShieldSprite};
    // There are three equipped slots but only two sprites. Example: slot 2, the amulet, fails slot
    // < 2, so no sprite is cleared for it and its item is still attached.
    for (std::size_t slot = 0; slot < std::size(equipped); ++slot) {
        if (slot < std::size(sprites) && player_->getExtraSprite(sprites[slot]) != nullptr) {
            player_->getExtraSprite(sprites[slot])->clear();
        }
        if (equipped[slot] != nullptr) {
            player_->attachItem(equipped[slot].get(), true);
        }
    }
}

bool CDungeon::initialize() {
    // Set before clear() so that this clear, unlike the one in the constructor, also empties the
    // scene layer manager.
    ownsSceneLayers_ = true;
    clear();
    // Textures and waves that nothing uses any longer are released before this floor loads its
    // own.
    if (Orvex::Graphics::IOrvexRenderer* renderer = services_.getRenderer()) {
        if (Orvex::Graphics::IOrvexTextureManager* textures = renderer->getTextureManager()) {
            textures->releaseUnused();
        }
    }
    if (const auto audio = services_.getGameContext().getAudioDevice()) {
        audio->releaseUnusedWaves();
    }
    mapRenderer_.create();
    actionManager_ = services_.createActionManager();
    if (actionManager_ == nullptr) {
        Orvex::System::errorOutput(u"dungeon: the floor has no action queue");
        return false;
    }
    turnController_.reset();
    if (!logManager_.createWindow(fontRenderer_)) {
        Orvex::System::errorOutput(u"dungeon: the log window cannot be made");
        return false;
    }

    worker_ = std::make_shared<Orvex::Thread::OxThread>();
    workerEnded_ = false;
    // The lambda captures this. workerEnded_ turns true only when runTasks returns, and
    // waitForWorker reads it to tell a stopped worker from a busy one.
    worker_->setFunction([this] {
        runTasks();
        workerEnded_ = true;
    });
    // The floor stops it when it is done with it: at the program's end the floor may still
    // have to be set up before it is suspended.
    worker_->setStoppedByOwnerOnly();
    // Suspended before it starts, the same state runTasks enters when its queue runs dry. postTask
    // resumes it.
    worker_->suspend(0);
    if (worker_->start() != 0) {
        Orvex::System::errorOutput(u"dungeon: the floor worker does not start");
        worker_.reset();
        return false;
    }
    start();

    CSettingDataManager* settings = services_.getSettingDataManager();
    if (settings == nullptr) {
        return false;
    }
    CDungeonSetting& setting = settings->getDungeonSetting();
    // scriptPath is a fixed buffer. The path ends at the first NUL, or covers the whole buffer if
    // it holds none.
    const std::u16string path(setting.scriptPath.data(),
                              std::find(setting.scriptPath.begin(), setting.scriptPath.end(), u'\0'));
    if (setting.resume) {
        // A suspended floor resumes once: the next visit starts its dungeon script again. The
        // saves are read at the first update, once the scene is on top of the stack and the
        // settings it resets on arrival are what the suspend save will bring back.
        setting.resume = false;
        resuming_ = true;
        // Runs at the first update() on the game thread, not on the worker.
        postDeferredCall([this] { beginResume(); });
        return true;
    }
    if (path.empty()) {
        Orvex::System::errorOutput(u"dungeon: the dungeon settings name no dungeon script");
        return false;
    }
    // The path is copied into the task, so the dungeon set-up runs on the worker thread, off the
    // game thread.
    postTask([this, path] { setupDungeon(path); });
    return true;
}

void CDungeon::update() {
    // Actors removed during the previous frame are dropped first, before any deferred call or
    // event handler sees the list.
    dropRemovedActors();
    std::vector<Task> calls;
    {
        std::lock_guard<std::mutex> lock(deferredLock_);
        // The queue is swapped out under the lock and run without it. A call that posts another
        // deferred call therefore adds it to the fresh queue, and it runs at the next update
        // rather than this one.
        calls.swap(deferredCalls_);
    }
    // Deferred calls are released when calls goes out of scope at the end of update(). A deferred
    // call that only holds a script reference therefore frees that script here on the game thread.
    for (Task& call : calls) {
        call();
    }
    pauseMusicForSystemSound();
    dispatch(CDungeonEvent{kEventUpdate});
}

void CDungeon::draw() { dispatch(CDungeonEvent{kEventDraw}); }

void CDungeon::pauseMusicForSystemSound() {
    CGameDataManager* gameData = services_.getGameContext().getGameDataManager();
    const auto sound = services_.getSystemSE(kSystemSoundPausingMusic);
    const auto music = gameData != nullptr ? gameData->getBGMSource() : nullptr;
    if (sound == nullptr || music == nullptr) {
        return;
    }
    // Example: while system sound 10 plays, a playing BGM is paused. Once that sound is no longer
    // playing, a paused BGM is resumed on the next update, whoever paused it.
    if (sound->getState() == Orvex::AudioSystem::kAudioStatePlaying) {
        if (music->getState() == Orvex::AudioSystem::kAudioStatePlaying) {
            music->pause();
        }
    } else if (music->getState() == Orvex::AudioSystem::kAudioStatePaused) {
        music->resume();
    }
}

void CDungeon::clear() {
    // The movie goes first, then the worker is stopped, so no set-up task is still running while
    // the state below is reset.
    releaseMovie();
    if (worker_ != nullptr) {
        worker_->stop();
    }
    // The shared layer manager is emptied only when this floor owns the layers, which is from
    // initialize() on.
    SceneLayer::CSceneLayerManager* layers = ownsSceneLayers_ ? services_.getSceneLayerManager() : nullptr;
    if (layers != nullptr) {
        layers->clear();
    }
    if (player_ != nullptr) {
        // The player outlives the floor object; it must not keep reaching for this floor's layer.
        if (auto* hero = dynamic_cast<Actor::CPlayer*>(player_.get())) {
            hero->setPlayerLayer(nullptr);
        }
        // The player is taken off the floor's actor list before the reference is dropped.
        removeActor(player_.get());
        player_.reset();
    }
    playerLayer_.reset();
    eventLayer_.reset();
    dropRemovedActors();
    dropFadeCallback();
    // map_ is replaced rather than reset, so it always points at a map, even an empty one.
    map_ = std::make_unique<CMap>();
    mapRenderer_.release();
    miniMapRenderer_.release();
    if (actionManager_ != nullptr) {
        actionManager_->clear();
    }
    actionManager_.reset();
    turnController_.reset();
    logManager_.reset();
    floorState_.reset();
    resetEventScript();
    requestedScene_ = 0;
    setupStopped_ = false;
    {
        std::lock_guard<std::mutex> lock(deferredLock_);
        // Pending deferred calls are dropped without running. Script references they hold are
        // released here, on the thread that calls clear().
        deferredCalls_.clear();
    }
    // The worker stopped above is released only after the deferred calls are gone, because those
    // calls capture this.
    worker_.reset();
    tasks_.clear();
    idleEvent_.reset();
    resetLoadingRecord();
    {
        std::lock_guard<std::mutex> lock(loadingLock_);
        loadingScript_.reset();
    }
    hudScript_.reset();
    hudVisible_ = true;
    items_.clear();
    enemyList_.clear();
    meltdownAction_.reset();
    verifySuspendData_ = true;
    resumeToFinish_ = false;
    resuming_ = false;
    suspended_ = false;
}

void CDungeon::postTask(std::function<void()> task) {
    // Before initialize(), or after the worker failed to start, the task is dropped silently.
    if (worker_ == nullptr) {
        return;
    }
    Orvex::Thread::OxCriticalLock lock(worker_->getMonitor());
    tasks_.push_back(std::move(task));
    // The idle event is reset under the monitor together with the push, so waitForWorker waits
    // again for this new task.
    idleEvent_.reset();
    worker_->resume();
}

void CDungeon::postDeferredCall(std::function<void()> call) {
    // Safe to call from the worker. The call runs on the game thread at the next update().
    std::lock_guard<std::mutex> lock(deferredLock_);
    deferredCalls_.push_back(std::move(call));
}

CDungeon::WorkerState CDungeon::waitForWorker(uint32_t ms) {
    // Tasks count as pending while they run, because runTasks pops a task only after it finishes.
    const auto busy = [this] {
        if (worker_ == nullptr) {
            return false;
        }
        Orvex::Thread::OxCriticalLock lock(worker_->getMonitor());
        return !tasks_.empty();
    };
    if (!busy()) {
        return WorkerState::kIdle;
    }
    if (!workerEnded_) {
        // The worker sets the event as it runs out of tasks. Only its remembered state tells
        // the loading screen that the worker is done; a wait here takes nothing of that.
        idleEvent_.wait(ms);
    }
    // The queue is checked again after the wait, because the worker may have emptied it while this
    // thread waited.
    if (!busy()) {
        return WorkerState::kIdle;
    }
    // kEnded means the thread function returned, for example when the worker was stopped, with
    // tasks still queued. Such tasks will never run.
    return workerEnded_ ? WorkerState::kEnded : WorkerState::kBusy;
}

void CDungeon::runTasks() {
    Orvex::IO::StreamIO::IOrvexStreamReader& reader = services_.getGameContext().getArchiveReader();
    while (worker_->keepRunning()) {
        // While the shared archive reader is open, the worker waits in 10 ms polls and leaves at
        // once if a stop is requested. The reader is opened by loadTitleImage, which runs on this
        // thread and closes it before returning.
        while (reader.isOpen()) {
            if (worker_->waitForStop(10)) {
                return;
            }
        }
        Task task;
        {
            Orvex::Thread::OxCriticalLock lock(worker_->getMonitor());
            if (!tasks_.empty()) {
                // The task is copied, not moved out, so it stays at the front and keeps the queue
                // non-empty while it runs. waitForWorker relies on this.
                task = tasks_.front();
            }
        }
        if (task) {
            task();
        }
        Orvex::Thread::OxCriticalLock lock(worker_->getMonitor());
        // The front is popped only if a task actually ran. An empty queue, found when the worker
        // was resumed with nothing to do, pops nothing.
        if (!tasks_.empty() && task) {
            tasks_.pop_front();
        }
        // With the queue empty, the worker signals idle and suspends until postTask resumes it.
        // Otherwise it loops straight on to the next task.
        if (tasks_.empty()) {
            idleEvent_.set();
            worker_->suspend(0);
        } else {
            worker_->resume();
        }
    }
}

void CDungeon::requestExitScene(int32_t scene) {
    // The scene is stored before the transition, so exitState can read which scene to leave for.
    requestedScene_ = scene;
    transition(State(&CDungeon::exitState));
}

void CDungeon::requestPrevDungeon() {
    // A nonzero scene number takes precedence over the path. With both unset, changeFloor receives
    // an empty path, and changeFloorNow does nothing with it.
    if (floorState_.prevScene != 0) {
        requestExitScene(floorState_.prevScene);
    } else {
        changeFloor(getFloorText(floorState_.prevDungeonPath));
    }
}

void CDungeon::requestNextDungeon() {
    if (floorState_.nextScene != 0) {
        requestExitScene(floorState_.nextScene);
    } else {
        changeFloor(getFloorText(floorState_.nextDungeonPath));
    }
}

void CDungeon::changeFloor(const std::u16string& scriptPath) {
    // The path is copied into the call, and the switch happens on the game thread at the next
    // update().
    postDeferredCall([this, scriptPath] { changeFloorNow(scriptPath); });
}

void CDungeon::changeFloorNow(const std::u16string& scriptPath) {
    if (scriptPath.empty()) {
        return;
    }
    // Enters loadingState before the task is queued, so the loading state is in place while the
    // worker sets the floor up.
    transition(State(&CDungeon::loadingState));
    // Example: "Dungeon/Cave/B2.lua" yields "Dungeon/Cave/". If that matches the stored
    // dungeonDirectory, only the floor script is run, and the BGM and title image stay as they
    // are. A different directory runs the dungeon's Setup.lua again.
    if (Orvex::IO::getParentDirectory(scriptPath) + u"/" != getFloorText(floorState_.dungeonDirectory)) {
        postTask([this, scriptPath] { setupDungeon(scriptPath); });
    } else {
        postTask([this, scriptPath] { setupFloor(scriptPath); });
    }
}

void CDungeon::doEventScript(const std::u16string& scriptPath) {
    // Changes state on the calling thread first. The script is loaded on the worker, and
    // eventScriptRunning_ turns true only once it is ready.
    transition(State(&CDungeon::eventState));
    postTask([this, scriptPath] { setupEventScript(scriptPath); });
}

bool CDungeon::doAdventureScript(const std::u16string& story, uintptr_t first, uintptr_t second) {
    // The log is cleared even when the adventure layer then cannot be opened.
    logManager_.clear();
    std::shared_ptr<SceneLayer::CSceneLayer> layer = services_.createAdventureLayer(story, first, second);
    SceneLayer::CSceneLayerManager* layers = services_.getSceneLayerManager();
    // Fails if the layer cannot be made, if there is no layer manager, or if adding the layer is
    // refused. Each case is reported with the same story line.
    if (layer == nullptr || layers == nullptr || !layers->addLayer(layer)) {
        Orvex::System::errorOutput(u"Adventure not opened: " + story + u"\n");
        return false;
    }
    return true;
}

void CDungeon::setBackgroundColor(uint32_t colour) {
    // Stored in floorState_ so that the end of setupFloor applies the value the floor scripts left
    // behind.
    floorState_.backgroundColor = colour;
    services_.setClearColour(colour);
}

void CDungeon::openMovie(const std::u16string& path, uint32_t drawPriority, bool loop) {
    // The previous movie is always released first, so an empty path or a missing reader leaves the
    // floor with no movie at all.
    releaseMovie();
    Orvex::IO::StreamIO::IOrvexStreamReader* reader = services_.getMovieReader();
    Orvex::Graphics::IOrvexRenderer* renderer = services_.getRenderer();
    // A movie the player cannot open, it names (once a run); the floor goes on without it.
    if (path.empty() || reader == nullptr || renderer == nullptr || renderer->getGraphics() == nullptr) {
        return;
    }
    const auto audio = services_.getGameContext().getAudioDevice();
    const auto engine = audio != nullptr ? audio->getEngine() : nullptr;
    movie_ = std::make_unique<Theora::TheoraPlayer>(renderer->getGraphics()->getDevice(), engine.get(),
                                                    Theora::MovieClock::system(), services_.getMovieFaultLog());
    movie_->setLoop(loop);
    movieDrawPriority_ = drawPriority;
    if (!movie_->open(path, reader, 0, 0, kMovieWidth, kMovieHeight)) {
        releaseMovie();  // the player has named the movie and the fault
    }
}

void CDungeon::releaseMovie() {
    if (movie_ != nullptr) {
        movie_->stop();
        movie_->close();
        movie_.reset();
    }
    // A priority of 0 stands for no movie.
    movieDrawPriority_ = 0;
}

bool CDungeon::isMoviePlaying() const { return movie_ != nullptr && movie_->isPlaying(); }

void CDungeon::resetLoadingRecord() {
    loadingStart_ = 0.0f;
    // These flags are stored without loadingLock_. clear() calls this function only after it has
    // stopped the worker.
    loadingReady_.store(false, std::memory_order_release);
    titleLoaded_.store(false, std::memory_order_release);
    releaseTitleTexture();
}

void CDungeon::releaseTitleTexture() { titleTexture_.reset(); }

void CDungeon::resetEventScript() {
    eventScriptRunning_.store(false, std::memory_order_release);
    eventScript_.reset();
}

void CDungeon::setupDungeon(const std::u16string& scriptPath) {
    // Runs on the worker. floorState_ is cleared first, so a set-up that stops part way leaves
    // only the fields filled up to the failing step.
    floorState_.reset();
    // The old loading script may still be on screen: it is let go of on the game thread.
    std::shared_ptr<CScriptController> oldLoading;
    {
        std::lock_guard<std::mutex> lock(loadingLock_);
        loadingReady_.store(false, std::memory_order_release);
        titleLoaded_.store(false, std::memory_order_release);
        // The old loading script is swapped out under the lock. This thread now holds a reference
        // to it.
        oldLoading.swap(loadingScript_);
        loadingStart_ = 0.0f;
        releaseTitleTexture();
    }
    if (oldLoading != nullptr) {
        // The empty lambda holds that reference. When the lambda is dropped after running in
        // update(), the old script is destroyed on the game thread.
        postDeferredCall([oldLoading] {});
    }
    // Drops the worker's own reference, so the deferred call is left as the only holder.
    oldLoading.reset();
    setFloorText(floorState_.floorScriptPath, scriptPath);
    const std::u16string directory = Orvex::IO::getParentDirectory(scriptPath) + u"/";
    setFloorText(floorState_.dungeonDirectory, directory);
    // The resource directory defaults to the script's own directory. A non-empty
    // getResourceDirectory result replaces it below.
    setFloorText(floorState_.resourceDirectory, directory);

    IGameContext& context = services_.getGameContext();
    CScriptController setup(context);
    // Example: "Dungeon/Cave/B1.lua" yields the directory "Dungeon/Cave/" and the set-up script
    // "Dungeon/Cave/Setup.lua".
    const std::u16string setupPath = directory + u"Setup.lua";
    if (!setup.loadScript(setupPath, kSetupBlock) || !setup.runMain()) {
        Orvex::System::errorOutput(setupPath +
                                   u": the dungeon set-up script cannot be loaded; the floor is not set up");
        stopSetup();
        return;
    }
    if (!hasFunctions(setup, setupPath, kDungeonSetupFunctions, u"the dungeon set-up script")) {
        stopSetup();
        return;
    }
    // getBGM is called twice. currentBgmPath and bgmPath start out equal, and setupFloor copies
    // bgmPath back into currentBgmPath on each floor.
    setFloorText(floorState_.currentBgmPath, textOf(callFor(setup, "getBGM")));
    setFloorText(floorState_.bgmPath, textOf(callFor(setup, "getBGM")));
    if (CGameDataManager* gameData = context.getGameDataManager()) {
        gameData->playBGM(getFloorText(floorState_.bgmPath), false);
    }
    const std::u16string resources = textOf(callFor(setup, "getResourceDirectory"));
    if (!resources.empty()) {
        setFloorText(floorState_.resourceDirectory, resources);
    }
    // The title image name is joined onto the resource directory, either the script's directory or
    // the one the set-up script chose.
    setFloorText(floorState_.titleImagePath,
                 getFloorText(floorState_.resourceDirectory) + textOf(callFor(setup, "getTitleImage")));
    if (!loadTitleImage(getFloorText(floorState_.titleImagePath))) {
        Orvex::System::errorOutput(getFloorText(floorState_.titleImagePath) +
                                   u": the dungeon's title image cannot be loaded; the floor is not set up");
        stopSetup();
        return;
    }
    // A new dungeon goes on to set up its first floor from the same script path.
    setupFloor(scriptPath);
}

bool CDungeon::loadTitleImage(const std::u16string& path) {
    Orvex::Graphics::IOrvexRenderer* renderer = services_.getRenderer();
    Orvex::Graphics::IOrvexTextureManager* textures = renderer != nullptr ? renderer->getTextureManager() : nullptr;
    Orvex::IO::StreamIO::IOrvexStreamReader& reader = services_.getGameContext().getArchiveReader();
    // The shared archive reader is used on the worker. It is closed on every path after a
    // successful open, which ends runTasks' wait on it.
    if (textures == nullptr || !reader.open(path)) {
        return false;
    }
    Orvex::Graphics::OxRefPtr<Orvex::Graphics::IOrvexTexture> texture;
    // Creation counts as successful only when the result is non-negative and a texture was
    // actually produced.
    const bool made = textures->createTexture(texture.put(), &reader) >= 0 && texture != nullptr;
    reader.close();
    if (!made) {
        return false;
    }
    // The texture and its flag are published together under loadingLock_, the lock setupDungeon
    // takes to release the texture.
    std::lock_guard<std::mutex> lock(loadingLock_);
    titleTexture_ = std::move(texture);
    titleLoaded_.store(true, std::memory_order_release);
    return true;
}

void CDungeon::stopSetup() {
    // Called from the worker. Leaving the floor is deferred to the game thread, where
    // requestExitScene changes state.
    postDeferredCall([this] { leaveUnsetFloor(u"dungeon: the floor cannot be set up"); });
}

void CDungeon::leaveUnsetFloor(const std::u16string& why) {
    // Several failures during one set-up lead to a single exit. The guard is lifted only by
    // clear().
    if (setupStopped_) {
        return;
    }
    setupStopped_ = true;
    resuming_ = false;
    Orvex::System::errorOutput(why + u"; the game goes back to the title");
    if (CGameDataManager* gameData = services_.getGameContext().getGameDataManager()) {
        gameData->stopBGM();
    }
    requestExitScene(kSceneTitle);
}

void CDungeon::setupFloor(const std::u16string& scriptPath) {
    IGameContext& context = services_.getGameContext();
    CGameDataManager* gameData = context.getGameDataManager();
    // Each floor starts with no movie and background colour 0. The floor scripts may set a new
    // colour, and it is applied at the end.
    releaseMovie();
    floorState_.backgroundColor = 0;
    if (Orvex::Graphics::IOrvexRenderer* renderer = services_.getRenderer()) {
        if (Orvex::Graphics::IOrvexTextureManager* textures = renderer->getTextureManager()) {
            textures->releaseUnused();
        }
    }
    if (const auto audio = context.getAudioDevice()) {
        audio->releaseUnusedWaves();
    }
    // The dungeon's BGM is restored, so a track the previous floor changed does not carry over.
    floorState_.currentBgmPath = floorState_.bgmPath;
    if (gameData != nullptr) {
        gameData->playBGM(getFloorText(floorState_.bgmPath), false);
    }
    // Per-floor settings get their defaults before the floor script runs, so a script that leaves
    // them alone gets these values.
    floorState_.showMiniMap = 1;
    floorState_.miniMapOffsetX = 0.0f;
    floorState_.miniMapOffsetY = 0.0f;
    floorState_.enableDarkness = 1;
    floorState_.robber = 0;
    floorState_.maxAutoGenerateEnemyCount = 0;
    floorState_.enemyAutoGenerateTurnCount = 0;
    resetEventScript();
    if (player_ != nullptr) {
        // The player is taken off the old floor here and put back on the new one through setPlayer
        // and addTurnParticipant below.
        removeActor(player_.get());
    }
    if (actionManager_ != nullptr) {
        actionManager_->clear();
    }
    turnController_.reset();
    items_.clear();
    enemyList_.clear();
    if (SceneLayer::CSceneLayerManager* layers = services_.getSceneLayerManager()) {
        layers->clear();
    }
    logManager_.reset();
    if (gameData != nullptr && gameData->getPlayer() != nullptr) {
        setPlayer(gameData->getPlayer());
        addTurnParticipant(player_);
    }
    // A fresh map is in place before the floor script's generate fills it.
    map_ = std::make_unique<CMap>();

    CScriptController floor(context);
    if (!floor.loadScript(scriptPath, kFloorBlock)) {
        Orvex::System::errorOutput(scriptPath + u": the floor script cannot be loaded; the floor is not set up");
        stopSetup();
        return;
    }
    if (!attachScriptModules(floor, context,
                             {ScriptModule::kGame, ScriptModule::kMap, ScriptModule::kDungeon, ScriptModule::kItem,
                              ScriptModule::kActor, ScriptModule::kDamageCalculate})) {
        Orvex::System::errorOutput(scriptPath + u": a module of the floor script cannot be attached");
        stopSetup();
        return;
    }
    floor.runMain();
    // The main chunk has run, so the check sees the functions it defined.
    if (!hasFunctions(floor, scriptPath, kFloorFunctions, u"the floor script")) {
        stopSetup();
        return;
    }
    setFloorText(floorState_.floorScriptPath, scriptPath);
    floorState_.floorNumber = integerOf(callFor(floor, "getFloorNumber"));
    floorState_.prevScene = integerOf(callFor(floor, "getPrevScene"));
    floorState_.nextScene = integerOf(callFor(floor, "getNextScene"));
    setFloorText(floorState_.prevDungeonPath, textOf(callFor(floor, "getPrevDungeon")));
    setFloorText(floorState_.nextDungeonPath, textOf(callFor(floor, "getNextDungeon")));
    setFloorText(floorState_.backMoviePath, textOf(callFor(floor, "getBackMovieFilePath")));
    floorState_.maxAutoGenerateEnemyCount = integerOf(callFor(floor, "getMaxAutoGenerateEnemyCount"));
    floorState_.enemyAutoGenerateTurnCount = integerOf(callFor(floor, "getEnemyAutoGenerateTurnCount"));
    // The loading screen is set up once the floor number and paths are known, because its
    // initialize receives them, and before generate runs.
    if (!setupLoadingScreen()) {
        Orvex::System::errorOutput(std::u16string(kLoadingScript) + u": the loading screen cannot be set up");
        stopSetup();
        return;
    }
    floor.callVoid("generate");
    // Rooms are assigned their cells after generate and before anything is placed, since random
    // rooms and the start position rely on the map generate built.
    map_->assignRoomCells();
    // The HUD is given player_, which setupFloor has already set from the game data.
    if (!setupHUD()) {
        Orvex::System::errorOutput(std::u16string(kHudScript) + u": the HUD cannot be set up");
        stopSetup();
        return;
    }
    if (player_ != nullptr) {
        if (!forcePutCellObject(player_.get(), map_->getStartPosition())) {
            // A failed placement is only logged, and set-up carries on to track the player.
            Orvex::System::debugOutput(u"filed put cell player.\n");
        }
        track(player_.get(), std::nullopt);
        player_->getStatus().setDirection(kSouth);
        player_->playMotion(u"Walk", true, true, true);
    }
    // The floor's setup runs after the player stands on the map and before the layers and the
    // mini-map are made.
    floor.callVoid("setup");
    stackFloorLayers();
    miniMapRenderer_.create();
    // Enemies are placed only when the floor listed folders. Otherwise getInitialEnemyCount is
    // never called.
    if (!enemyList_.empty()) {
        // A negative count places nobody.
        const int32_t count = std::max(0, integerOf(callFor(floor, "getInitialEnemyCount")));
        for (int32_t i = 0; i < count; ++i) {
            CRoom* room = getRandomRoom();
            const MapPoint point = getRandomRoomPoint(room, true);
            // Example: with 3 folders the index is drawn from 0 to 2. The size is read again on
            // each pass, so folders added by enemy scripts can be chosen.
            const int32_t index = Orvex::Random::getRange(random_, 0, static_cast<int32_t>(enemyList_.size()) - 1);
            // A copy: the enemy's set-up script may add to the list.
            const std::u16string folder = enemyList_[static_cast<std::size_t>(index)];
            createEnemy(folder, point);
        }
    }
    // setupEvent runs after the enemies are placed.
    floor.callVoid("setupEvent");
    // The movie, background colour and darkness are applied last, so values the floor's scripts
    // set during generate, setup and setupEvent take effect.
    openMovie(getFloorText(floorState_.backMoviePath), kBackMoviePriority, true);
    setBackgroundColor(floorState_.backgroundColor);
    mapRenderer_.setDarknessEnabled(floorState_.enableDarkness != 0);
}

void CDungeon::stackFloorLayers() {
    if (SceneLayer::CSceneLayerManager* layers = services_.getSceneLayerManager()) {
        // A new event layer is made on each floor. The player layer is reused, and both are added
        // after setupFloor has emptied the layer manager.
        eventLayer_ = services_.createEventLayer();
        if (eventLayer_ != nullptr && !layers->addLayer(eventLayer_)) {
            Orvex::System::errorOutput(u"dungeon: the event layer cannot be set up");
        }
        if (playerLayer_ != nullptr && !layers->addLayer(playerLayer_)) {
            Orvex::System::errorOutput(u"dungeon: the player layer cannot be set up");
        }
    }
}

bool CDungeon::setupLoadingScreen() {
    IGameContext& context = services_.getGameContext();
    // The new script is loaded, initialized and given its floor values before it is published, so
    // the loading screen never sees a half-set-up script.
    auto script = std::make_shared<CScriptController>(context);
    if (!script->loadScript(kLoadingScript, kLoadingBlock) ||
        !attachScriptModules(*script, context, {ScriptModule::kGraphics, ScriptModule::kGame})) {
        return false;
    }
    script->runMain();
    std::vector<CScriptValue> results;
    script->callFunction(results, "initialize", 0,
                         {CScriptValue(getFloorText(floorState_.floorScriptPath)),
                          CScriptValue(getFloorText(floorState_.dungeonDirectory)),
                          CScriptValue(getFloorText(floorState_.resourceDirectory)),
                          CScriptValue::fromInteger(floorState_.floorNumber)});
    std::shared_ptr<CScriptController> old;
    {
        std::lock_guard<std::mutex> lock(loadingLock_);
        // The new script replaces the old one under the lock, and loadingReady_ is set in the same
        // locked section.
        old = std::exchange(loadingScript_, script);
        loadingReady_.store(true, std::memory_order_release);
    }
    if (old != nullptr) {
        // The replaced script is released on the game thread, as in setupDungeon.
        postDeferredCall([old] {});
    }
    return true;
}

bool CDungeon::setupHUD() {
    IGameContext& context = services_.getGameContext();
    // Cleared first, so a failed load leaves the floor with no HUD script rather than the previous
    // floor's.
    hudScript_.reset();
    auto script = std::make_shared<CScriptController>(context);
    if (!script->loadScript(kHudScript, kSetupBlock) ||
        !attachScriptModules(
            *script, context,
            {ScriptModule::kGraphics, ScriptModule::kDungeon, ScriptModule::kGame, ScriptModule::kActor})) {
        return false;
    }
    script->runMain();
    std::vector<CScriptValue> results;
    // The player is handed over as a raw pointer, which is null when there is no player.
    script->callFunctionWithArg(results, "setPlayer", 0, CScriptValue(static_cast<void*>(player_.get())));
    hudScript_ = script;
    return true;
}

void CDungeon::setupEventScript(const std::u16string& scriptPath) {
    // eventScriptRunning_ stays false until the new script has loaded and run its main. Any
    // failure below leaves it false and eventScript_ empty.
    resetEventScript();
    IGameContext& context = services_.getGameContext();
    auto script = std::make_shared<CScriptController>(context);
    if (!script->loadScript(scriptPath, kSetupBlock)) {
        Orvex::System::errorOutput(scriptPath + u": the event script cannot be loaded");
        return;
    }
    // Garbage collection is stopped for this Lua state before any module is attached or the main
    // chunk runs.
    lua_gc(script->getLuaState(), LUA_GCSTOP, 0);
    if (!attachScriptModules(*script, context, {ScriptModule::kGraphics, ScriptModule::kMossbellLib})) {
        Orvex::System::errorOutput(scriptPath + u": a module of the event script cannot be attached");
        return;
    }
    // The remaining modules are attached where the game has them.
    for (ScriptModule module : {ScriptModule::kActor, ScriptModule::kDungeon, ScriptModule::kAudio, ScriptModule::kGame,
                                ScriptModule::kItem, ScriptModule::kMap, ScriptModule::kDamageCalculate}) {
        // Each remaining module is attached on its own, and its result is not checked, so one
        // module that fails to attach does not keep the others from being attached.
        attachScriptModules(*script, context, {module});
    }
    script->runMain();
    eventScript_ = script;
    eventScriptRunning_.store(true, std::memory_order_release);
}

}  // namespace Fenwarrow::Dungeon
