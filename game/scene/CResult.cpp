/*
 * Shows the result of a dive, or one stored ranking entry, in two sliding text windows and, while
 * a replay records, asks whether to keep it. The constructor picks where the record comes from: a
 * ranking entry, a played-back replay's stored result, or the dive just ended. A dive's record is
 * added to the ranking and copied into the recording's info, so its playback shows the same one.
 * update moves through sliding, shown, asking and leaving on keys 5 or 11. finalize runs once,
 * before the scene changes or through recordOnExit: it carries or loses the player, saves the
 * common data and ends the replay.
 */
#include "game/scene/CResult.h"

#include <cstring>

#include "engine/scene/OxSceneController.h"
#include "engine/system/OxSystemFacade.h"
#include "engine/system/OxWideFormat.h"
#include "game/actor/CPlayer.h"
#include "game/gamedata/CGameDataManager.h"
#include "game/generalwindow/CGeneralWindow.h"
#include "game/item/CItem.h"
#include "game/replay/CReplayController.h"
#include "game/replay/CReplayInfo.h"
#include "game/scene/ResultRecord.h"
#include "game/scene/RunEnd.h"
#include "game/scene/SceneNumbers.h"
#include "game/services/CGameSetting.h"
#include "game/services/CSettingDataManager.h"
#include "game/services/IGameContext.h"
#include "game/services/RenderLayerNames.h"

namespace Fenwarrow::Scene {

namespace {

// Read from the game archive in initialize and drawn full screen behind the windows on a meltdown.
constexpr const char16_t* kMeltdownBackground = u"Menu/Result/meltdown_back.png";
// System sound indices that jingle passes to getSystemSE: the first for a cleared record, the
// second for any other.
constexpr int32_t kJingleCleared = 14;
constexpr int32_t kJingleOther = 12;

// The text stops at the first zero unit of the fixed-size array.
std::u16string settingText(const std::array<char16_t, kResultTextUnits>& text) {
    return std::u16string(text.data(), std::char_traits<char16_t>::length(text.data()));
}

// What the dive ended with is told in full: the kind is identified and the item's own hidden
// strength is shown, and the text carries the item's icon as the inventory shows it.
std::u16string equipmentText(const std::shared_ptr<Item::CItem>& item) {
    // Nothing equipped gives an empty text.
    if (item == nullptr) {
        return {};
    }
    // Both steps change the item itself, and they run before the record is built, so the ranking
    // keeps the identified name.
    item->identify();
    item->getStatus().setUnidentified(false);
    return item->getDisplayName(true);
}

}  // namespace

// When a ranking entry is asked for but not found, record_ stays as resetResultRecord left it.
CResult::CResult(ISceneContext& context, Services services) : context_(context), services_(std::move(services)) {
    resetResultRecord(record_);
    const CResultSetting& setting = context_.getSettingDataManager()->getResultSetting();
    nextScene_ = setting.nextScene;
    meltdown_ = setting.flags[kResultMeltdown] != 0;
    CGameDataManager* gameData = context_.getGameContext().getGameDataManager();
    if (nextScene_ == kSceneExtra) {
        viewOnly_ = true;
        if (const CResultInfo* stored =
                gameData != nullptr ? findRankingRecord(*gameData, setting.rankingIndex) : nullptr) {
            // The stored entry is copied byte for byte over the reset record.
            std::memcpy(static_cast<void*>(&record_), stored, sizeof record_);
        }
    } else if (services_.replay != nullptr && services_.replay->getMode() == Replay::CReplayController::kModePlayback &&
               services_.replay->getInfo() != nullptr) {
        std::memcpy(static_cast<void*>(&record_), &services_.replay->getInfo()->getResult(), sizeof record_);
        // A replay whose stored result was never filled in shows nothing: the scene starts in the
        // leaving state and update leaves at once.
        nothingToShow_ = record_.valid == 0;
    } else if (gameData != nullptr) {
        fillFromDive(*gameData);
    }
    // A playback reports its end state too, so its line can be compared with the one the recording
    // wrote.
    if (!viewOnly_ && gameData != nullptr) {
        reportEndState(*gameData, setting.lastFloorNumber);
    }
    buildWindows();
    if (viewOnly_) {
        stepCounter_ = 0;
        scrollOffset_ = 0.0f;
    }
    if (nothingToShow_) {
        state_ = kStateLeaving;
    }
}

CResult::~CResult() = default;

// The state the dive ended in, on the debug output: a recorded dive and its playback must end
// in the same one, which is how a replay is checked against its run.
void CResult::reportEndState(CGameDataManager& gameData, int32_t floorNumber) {
    std::u16string items;
    int32_t level = 0;
    float life = 0.0f;
    int32_t turns = 0;
    const std::shared_ptr<Actor::CPlayer>& player = gameData.getPlayer();
    if (player != nullptr) {
        for (const auto& item : player->getItemList()) {
            items += Orvex::System::formatWide(u" %u", item->getItemID());
        }
        level = player->getStatus().getLevel();
        life = player->getStatus().getLife();
        turns = player->getStatus().getTurnCount();
    }
    Orvex::System::debugOutput(Orvex::System::formatWide(
        u"Dive ended: floor %d, rounds %u, player turns %d, level %d, life %.2f, money %d, items%s", floorNumber,
        gameData.getRunTurns(), turns, level, life, gameData.getPlayerMoney(), items));
}

void CResult::fillFromDive(CGameDataManager& gameData) {
    const CResultSetting& setting = context_.getSettingDataManager()->getResultSetting();
    // The equipment texts are made before resetResultRecord clears the record.
    const std::u16string weapon = equipmentText(gameData.getEquippedWeaponItem());
    const std::u16string shield = equipmentText(gameData.getEquippedShieldItem());
    const std::u16string amulet = equipmentText(gameData.getEquippedAmuletItem());
    resetResultRecord(record_);
    record_.flags[kRecordGaveUp] = setting.flags[kResultGaveUp];
    record_.flags[kRecordReturned] = setting.flags[kResultReturned];
    record_.flags[kRecordR30Cleared] = setting.flags[kResultR30Cleared];
    record_.flags[kRecordR99Cleared] = setting.flags[kResultR99Cleared];
    record_.flags[kRecordMeltdown] = setting.flags[kResultMeltdown];
    record_.cleared = setting.flags[kResultTT23Cleared];
    record_.value = setting.lastFloorNumber;
    CResultInfo::setText(record_.text3, settingText(setting.lastFloorName));
    record_.valid = 1;

    // Sum of each carried item's total price, used by the score; for example two items priced 100
    // and 250 give 350.
    uint32_t itemPrices = 0;
    const std::shared_ptr<Actor::CPlayer>& player = gameData.getPlayer();
    if (player != nullptr) {
        for (const auto& item : player->getItemList()) {
            itemPrices += static_cast<uint32_t>(item->getTotalPrice());
        }
    }
    record_.score = computeResultScore(record_.flags[kRecordR30Cleared] != 0, record_.flags[kRecordR99Cleared] != 0,
                                       record_.cleared != 0, record_.value, gameData.getPlayerMoney(), itemPrices);
    record_.money = gameData.getPlayerMoney();
    if (player != nullptr) {
        CResultInfo::setText(record_.playerName, player->getName());
        const Actor::CActorStatus& status = player->getStatus();
        record_.status = CResultActorStatus{status.getDirection(),
                                            status.getTurnCount(),
                                            status.getLevel(),
                                            status.getMaxLife(),
                                            status.getLife(),
                                            status.getMaxHungerPoint(),
                                            status.getHungerPoint(),
                                            status.getMaxForce(),
                                            status.getForce(),
                                            status.getAttack(),
                                            status.getDefense(),
                                            status.getPower(),
                                            status.getEXP(),
                                            status.getCategoryBits(),
                                            status.getStabilityBits(),
                                            static_cast<uint8_t>(status.getShown() ? 1 : 0),
                                            {}};
    }
    CResultInfo::setText(record_.text1, settingText(setting.damageSourceName));
    CResultInfo::setText(record_.text2, settingText(setting.damageName));
    CResultInfo::setText(record_.weaponText, weapon);
    CResultInfo::setText(record_.shieldText, shield);
    CResultInfo::setText(record_.amuletText, amulet);
    // Without a replay controller or a current frame, playTime keeps its reset value.
    if (services_.replay != nullptr) {
        if (const Replay::CReplayFrame* frame = services_.replay->getCurrentFrame()) {
            record_.playTime = frame->playTime;
        }
    }
    record_.turnCount = static_cast<int32_t>(gameData.getRunTurns());
    gameData.addRankingRecord(record_);
    // This stored copy is what the constructor reads back for this replay's playback.
    if (isRecording() && services_.replay->getInfo() != nullptr) {
        services_.replay->getInfo()->getResult() = record_;
    }
}

void CResult::buildWindows() {
    // All three windows share one font renderer; with no factory they get a null one.
    const std::shared_ptr<Orvex::FontLib::OxFontRenderer> font =
        services_.makeFontRenderer ? services_.makeFontRenderer() : nullptr;
    auto makeWindow = [&](uint32_t mode, float width, float height) {
        auto window = std::make_shared<CGeneralWindow>(services_.windows);
        window->create(font);
        window->setWindowMode(mode);
        const float size[2] = {width, height};
        window->setWindowSize(size);
        return window;
    };
    resultWindow_ = makeWindow(CGeneralWindow::kModeText, 800.0f, 184.0f);
    resultWindow_->showTitle = true;
    resultWindow_->title = u"<#255:POSX>今回の挑戦結果";
    // The body texts are built from record_ as it stands after the constructor has filled it.
    resultWindow_->text = resultBodyText(record_);

    statusWindow_ = makeWindow(CGeneralWindow::kModeText, 800.0f, 264.0f);
    statusWindow_->showTitle = false;
    statusWindow_->text = statusBodyText(record_);

    replayPrompt_ = makeWindow(CGeneralWindow::kModeList, 550.0f, 184.0f);
    replayPrompt_->x = 125.0f;
    replayPrompt_->y = 150.0f;
    replayPrompt_->showTitle = true;
    replayPrompt_->title = u"今回のリプレイを保存しますか？";
    // The first item ("はい") sets saveReplay_ to true and the second to false; the choice counts
    // only once the prompt calls it.
    const auto choose = [this](CGeneralWindow::CListItem*, int32_t index) { saveReplay_ = index == 0; };
    replayPrompt_->addListItemEx(u"はい", choose, 0);
    replayPrompt_->addListItemEx(u"いいえ", choose, 0);
    replayPrompt_->setSelectItemIndex(0);
}

bool CResult::isRecording() const {
    return services_.replay != nullptr && services_.replay->getMode() == Replay::CReplayController::kModeRecording;
}

// A ranking view never asks, whatever the controller's mode.
bool CResult::asksAboutReplay() const { return !viewOnly_ && isRecording(); }

std::shared_ptr<Orvex::AudioSystem::IOrvexAudioSource> CResult::jingle() const {
    if (services_.windows == nullptr) {
        return nullptr;
    }
    // With no window services there is no jingle to play or stop.
    return services_.windows->getSystemSE(isResultCleared(record_) ? kJingleCleared : kJingleOther);
}

bool CResult::initialize() {
    if (services_.replay != nullptr) {
        // The controller is stopped before anything else; the constructor has already read its
        // current frame's play time.
        services_.replay->stop();
    }
    if (meltdown_) {
        Orvex::IO::StreamIO::IOrvexStreamReader& reader = context_.getGameContext().getArchiveReader();
        if (!reader.open(kMeltdownBackground)) {
            Orvex::System::debugOutput(u"Not open logo file.");
            Orvex::System::errorOutput(u"Menu/Result/meltdown_back.png: the meltdown background cannot be opened");
            // A failure here returns false before the BGM is stopped or the jingle plays.
            return false;
        }
        Orvex::Graphics::IOrvexRenderer* renderer = context_.getRenderer();
        Orvex::Graphics::IOrvexTextureManager* textures = renderer != nullptr ? renderer->getTextureManager() : nullptr;
        // The texture counts as made only when the call reports success and a texture was actually
        // set.
        const bool made =
            textures != nullptr && textures->createTexture(background_.put(), &reader) >= 0 && background_ != nullptr;
        // The reader is closed whether or not the texture was made.
        reader.close();
        if (!made) {
            Orvex::System::debugOutput(u"Failed logo texture creation.");
            Orvex::System::errorOutput(
                u"Menu/Result/meltdown_back.png: the meltdown background is not a readable image");
            return false;
        }
    }
    // A ranking view leaves the music playing and plays no jingle.
    if (viewOnly_) {
        return true;
    }
    if (CGameDataManager* gameData = context_.getGameContext().getGameDataManager()) {
        gameData->stopBGM();
    }
    if (const auto sound = jingle(); sound != nullptr && !nothingToShow_) {
        sound->play();
    }
    return true;
}

bool CResult::update() {
    if (nothingToShow_) {
        leave();
        return true;
    }
    // While sliding, the offset moves by scrollStep_ each update until it is zero or below, then
    // it is set to zero and the windows count as shown.
    if (state_ == kStateSliding) {
        if (scrollOffset_ > 0.0f) {
            if (--stepCounter_ <= 0) {
                stepCounter_ = stepInterval_;
            }
            scrollOffset_ += scrollStep_;
        } else {
            scrollOffset_ = 0.0f;
            state_ = kStateShown;
        }
    }
    resultWindow_->x = 0.0f;
    resultWindow_->y = scrollOffset_;
    statusWindow_->x = 0.0f;
    // The status window sits 200 pixels below the result window's top: its 184-pixel height plus a
    // 16-pixel gap.
    statusWindow_->y = scrollOffset_ + 200.0f;

    // Without a frame-time service the windows are updated with zero elapsed time.
    const float elapsed = services_.frameTime ? services_.frameTime() : 0.0f;
    resultWindow_->update(elapsed);
    statusWindow_->update(elapsed);
    if (state_ == kStateAsking) {
        // The prompt is updated before the key check in the same frame.
        replayPrompt_->update(elapsed);
    }

    Orvex::InputSystem::OxVirtualKey* keys = context_.getVirtualKey();
    if (keys == nullptr || !(keys->isPushed(5) || keys->isPushed(11))) {
        return true;
    }
    // A push during the slide ends it at once. When no replay is to be asked about, it goes
    // straight to leaving, so the next push leaves.
    if (scrollOffset_ > 0.0f) {
        scrollOffset_ = 0.0f;
        state_ = asksAboutReplay() ? kStateShown : kStateLeaving;
        return true;
    }
    switch (state_) {
        case kStateShown:
            state_ = asksAboutReplay() ? kStateAsking : kStateLeaving;
            break;
        case kStateAsking:
            state_ = kStateLeaving;
            break;
        case kStateLeaving:
            leave();
            break;
        default:
            break;
    }
    return true;
}

void CResult::leave() {
    if (getSceneController() != nullptr) {
        // A next scene of 0 means the title.
        getSceneController()->changeScene(nextScene_ != 0 ? nextScene_ : kSceneTitle);
    }
}

bool CResult::draw() {
    if (nothingToShow_) {
        return true;
    }
    // The lambda reads state_ when the queue is drawn, so the prompt shows only if the state is
    // still asking then.
    context_.getRenderQueue()->add(ScriptCommand::getRenderPriority(u"BackGround"), [this] {
        Orvex::Graphics::IOrvexRenderer* renderer = context_.getRenderer();
        if (meltdown_ && background_ && renderer != nullptr && renderer->getSpriteDraw() != nullptr) {
            const CGameSetting& settings = context_.getSettings();
            // The background is stretched over the screen size from the game settings.
            const Orvex::Graphics::OxRect screen{0.0f, 0.0f, static_cast<float>(settings.screenWidth),
                                                 static_cast<float>(settings.screenHeight)};
            renderer->getSpriteDraw()->draw(background_.get(), &screen, nullptr);
        }
        resultWindow_->draw();
        statusWindow_->draw();
        if (state_ == kStateAsking) {
            replayPrompt_->draw();
        }
    });
    return true;
}

bool CResult::finalize() {
    // Runs at most once; a ranking view changes nothing.
    if (viewOnly_ || finalized_) {
        return true;
    }
    finalized_ = true;
    if (const auto sound = jingle()) {
        sound->stop();
    }
    // A playback's game data is not the player's: it goes when the playback is cleared below, and
    // the player's own comes back as it was, with its suspended game and its save on disk.
    const bool playback = services_.replay != nullptr && services_.replay->isPlayerDataAside();
    CGameDataManager* gameData = playback ? nullptr : context_.getGameContext().getGameDataManager();
    CSettingDataManager* settings = context_.getSettingDataManager();
    if (gameData != nullptr) {
        const bool returned = record_.flags[kRecordReturned] != 0;
        // A dive that cleared R30 or R99, or returned, keeps its items on a new player; any other
        // dive goes through loseTraveller.
        if (record_.flags[kRecordR30Cleared] != 0 || record_.flags[kRecordR99Cleared] != 0 || returned) {
            // The new player carries the items over in the same order, so the equipment indices
            // still point at the same items. Each is carried as a picked-up item is, listening to
            // the player's events (a cake rots, a frozen item thaws on the next floor).
            Orvex::System::shared_vector_ptr<Item::CItem> items;
            // The item list is taken before createPlayer replaces the player.
            if (gameData->getPlayer() != nullptr) {
                items = gameData->getPlayer()->getItemList();
            }
            gameData->createPlayer();
            if (const std::shared_ptr<Actor::CPlayer>& player = gameData->getPlayer()) {
                // The list replaces whatever the set-up gave.
                const Orvex::System::shared_vector_ptr<Item::CItem> given = player->getItemList();
                // The loop runs over `given`, taken before any removal, rather than over the list
                // that removeItem changes; clear then empties whatever is left.
                for (const auto& item : given) {
                    player->removeItem(item.get());
                }
                player->getItemList().clear();
                for (const auto& item : items) {
                    player->addItem(item);
                }
            }
            if (returned) {
                // A returned player starts the world map in boot mode 1 with no money.
                settings->getWorldMapSetting().bootMode = 1;
                gameData->setPlayerMoney(0);
            }
        } else {
            loseTraveller(*gameData, *settings);
        }
        closeRun(*gameData);
    }
    // A save that fails says so itself, naming the file and why.
    if (!playback && !services_.saveCommonData) {
        Orvex::System::errorOutput(u"c000.bin: the common save after the result was not written (no save service)");
    } else if (!playback) {
        services_.saveCommonData();
    }
    if (services_.replay != nullptr) {
        // Whatever the answer, the recording ends here: a controller left recording would go on
        // recording the world map and the next scenes into chunks of a replay nobody kept.
        services_.replay->mergeTempChunks();
        if (!saveReplay_) {
            services_.replay->deleteMergedChunks();
        } else if (isRecording() && !services_.replay->saveReplay()) {
            // The chunks written so far stay in Temp/ and become a replay at the next start.
            Orvex::System::errorOutput(
                u"Replay/: the replay of this dive could not be saved; the chunks written so far are kept and "
                u"become a replay at the next start");
        }
        // Clearing the controller also drops a playback's game data, as the comment above the
        // playback check says.
        services_.replay->clear();
    }
    return true;
}

// Called when the program ends while the result is still up. It finalizes with the replay not kept
// and returns true only when it did so. A ranking view, an already finalized result, an empty
// result or a playback returns false and changes nothing.
bool CResult::recordOnExit() {
    const bool playback = services_.replay != nullptr && services_.replay->isPlayerDataAside();
    if (viewOnly_ || finalized_ || nothingToShow_ || playback) {
        return false;
    }
    saveReplay_ = false;
    finalize();
    Orvex::System::errorOutput(
        u"c000.bin: the program ended before the dive's result was left; the run is recorded as the result records "
        u"it, and its replay, not asked about, is not kept");
    return true;
}

}  // namespace Fenwarrow::Scene
