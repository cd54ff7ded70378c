#include "game/menu/CReserveMenu.h"

#include "game/action/IActionContext.h"
#include "game/dungeon/CDungeon.h"
#include "game/gamedata/CGameDataManager.h"
#include "game/menu/CGameMenu.h"
#include "game/services/CSettingDataManager.h"
#include "game/services/IGameContext.h"

namespace Fenwarrow::SceneLayer {

namespace {
constexpr uint32_t kKeyCancel = 6;
// Wide enough for "中断して終わる" in the list's font.
constexpr float kListWidth = 240.0f;
}  // namespace

CReserveMenu::CReserveMenu(CGameMenu& owner) : CMenuBase(owner), confirmWindow_(createMenuWindow()) {
    if (const std::shared_ptr<CGeneralWindow>& window = getWindow()) {
        placeWindow(*window, CGeneralWindow::kModeList, 100.0f, 250.0f, kListWidth, 40.0f);
        for (const char16_t* label : {u"中断して終わる", u"断念する"}) {
            window->addListItemEx(
                label, [this](CGeneralWindow::CListItem*, int32_t) { onEntryChosen(); }, 0);
        }
        window->setSelectItemIndex(0);
        window->focused = true;
    }
    if (confirmWindow_) {
        placeWindow(*confirmWindow_, CGeneralWindow::kModeList, 256.0f, 220.0f, 430.0f, 200.0f);
        confirmWindow_->showTitle = true;
        confirmWindow_->title = u"本当によろしいですか？";
        for (const char16_t* label : {u"はい", u"いいえ"}) {
            confirmWindow_->addListItemEx(
                label, [this](CGeneralWindow::CListItem*, int32_t index) { onConfirm(index); }, 0);
        }
        confirmWindow_->setSelectItemIndex(0);
        confirmWindow_->focused = false;
    }
}

void CReserveMenu::update(float elapsedSeconds) {
    if (isKeyPushed(kKeyCancel)) {
        if (!confirming_) {
            getOwner().back();
            playSystemSE(CGameMenu::kSoundCancel);
        } else {
            // Back to the list, still inside this screen.
            confirming_ = false;
            if (confirmWindow_) {
                confirmWindow_->setSelectItemIndex(0);
            }
        }
        return;
    }
    const std::shared_ptr<CGeneralWindow> window = getWindow();
    if (window) {
        window->focused = !confirming_;
    }
    if (confirmWindow_) {
        confirmWindow_->focused = confirming_;
    }
    if (window) {
        window->update(elapsedSeconds);
    }
    if (confirming_ && confirmWindow_) {
        confirmWindow_->update(elapsedSeconds);
    }
}

void CReserveMenu::draw() {
    if (getWindow()) {
        getWindow()->draw();
    }
    if (confirming_ && confirmWindow_) {
        confirmWindow_->draw();
    }
}

void CReserveMenu::onEntryChosen() {
    const std::shared_ptr<CGeneralWindow>& window = getWindow();
    if (!window || !window->focused) {
        return;
    }
    confirming_ = true;
    chosenEntry_ = window->getSelectedItemIndex();
    playSystemSE(CGameMenu::kSoundDecide);
}

void CReserveMenu::onConfirm(int32_t index) {
    if (!confirmWindow_ || !confirmWindow_->focused) {
        return;
    }
    if (index == 0) {
        if (chosenEntry_ == kEntrySuspend) {
            suspend();
        } else {
            giveUp();
        }
    } else if (index == 1) {
        confirming_ = false;
    }
}

void CReserveMenu::suspend() {
    Dungeon::CDungeon* floor = getOwner().getContext().getCurrentDungeon();
    // A suspend that cannot be written leaves the player on the floor; the menus are closed as
    // backing out of them would, so the next one opens afresh at the root.
    confirming_ = false;
    getOwner().closeAll();
    if (floor != nullptr) {
        // Written at the start of the next frame, between the player's turns rather than from
        // inside one.
        floor->postDeferredCall([floor] { floor->suspendToTitle(); });
    }
}

void CReserveMenu::giveUp() {
    chosenEntry_ = 1;
    Action::IActionContext& context = getOwner().getContext();
    if (Dungeon::CDungeon* floor = context.getCurrentDungeon()) {
        floor->requestExitScene(kSceneResult);
        // The result scene reads the give-up from the result record.
        if (CSettingDataManager* settings = floor->getServices().getSettingDataManager()) {
            settings->getResultSetting().flags[kResultGaveUp] = 1;
        }
    }
    if (CGameDataManager* data = context.getGameContext().getGameDataManager()) {
        data->stopBGM();
    }
    getOwner().closeAll();
}

}  // namespace Fenwarrow::SceneLayer
