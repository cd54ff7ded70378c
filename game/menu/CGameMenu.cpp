/*
 * Owns one instance of each menu screen, built once with this menu as its owner and looked up by
 * name, plus a stack of raw pointers to the screens that are open. openRoot starts the stack,
 * pushMenu is the shared path for every later screen, and back and closeAll pop it. current_
 * always matches the top entry, or is null when the stack is empty. The screens live in menus_ for
 * the menu's whole life, so the pointers in the stack stay valid.
 */
#include "game/menu/CGameMenu.h"

#include <algorithm>

#include "game/action/CItemHolderAction.h"
#include "game/action/IActionContext.h"
#include "game/menu/CExtraItemMenu.h"
#include "game/menu/CLogMenu.h"
#include "game/menu/CMenuBase.h"
#include "game/menu/COtherMenu.h"
#include "game/menu/CPlayerItemMenu.h"
#include "game/menu/CReserveMenu.h"
#include "game/menu/CRootMenu.h"
#include "game/menu/CSimpleActionItemMenu.h"

namespace Fenwarrow::SceneLayer {

CGameMenu::CGameMenu(Action::IActionContext& context, Actor::CActor* player) : context_(context), player_(player) {
    menus_[u"RootMenu"] = std::make_shared<CRootMenu>(*this);
    menus_[u"ItemMenu"] = std::make_shared<CPlayerItemMenu>(*this);
    menus_[u"ExtraItemMenu"] = std::make_shared<CExtraItemMenu>(*this);
    menus_[u"SimpleActionItemMenu"] = std::make_shared<CSimpleActionItemMenu>(*this);
    menus_[u"OtherMenu"] = std::make_shared<COtherMenu>(*this);
    menus_[u"ReserveMenu"] = std::make_shared<CReserveMenu>(*this);
    menus_[u"LogMenu"] = std::make_shared<CLogMenu>(*this);
}

CGameMenu::~CGameMenu() = default;

CMenuBase* CGameMenu::findMenu(const std::u16string& name) const {
    auto found = menus_.find(name);
    return found != menus_.end() ? found->second.get() : nullptr;
}

bool CGameMenu::openRoot() {
    if (!openStack_.empty()) {
        return false;
    }
    CMenuBase* root = findMenu(u"RootMenu");
    if (root == nullptr) {
        return false;
    }
    root->open();
    openStack_.push_back(root);
    current_ = root;
    return true;
}

// With replaceTop, the old top is closed and popped before prepare runs, so prepare sees the new
// screen before it is opened. The screen is then opened, pushed and made current.
bool CGameMenu::pushMenu(CMenuBase* menu, bool replaceTop, const std::function<void(CMenuBase&)>& prepare) {
    // A screen is only opened from another one.
    if (openStack_.empty() || menu == nullptr) {
        return false;
    }
    if (replaceTop) {
        openStack_.back()->close();
        openStack_.pop_back();
    }
    if (prepare) {
        prepare(*menu);
    }
    menu->open();
    openStack_.push_back(menu);
    current_ = menu;
    return true;
}

bool CGameMenu::openMenu(const std::u16string& name, bool replaceTop) {
    return pushMenu(findMenu(name), replaceTop, nullptr);
}

bool CGameMenu::openItemMenu(const std::u16string& name, bool replaceTop,
                             const std::vector<std::shared_ptr<Item::CItem>>& items, const std::u16string& caption,
                             std::shared_ptr<Action::CItemHolderAction> pendingAction, bool withItemActions) {
    // Only item-list screens can take a list; a name of any other kind of screen fails the cast
    // and returns false, as an unknown name does.
    auto* menu = dynamic_cast<CSimpleActionItemMenu*>(findMenu(name));
    if (menu == nullptr) {
        return false;
    }
    // The lambda captures by reference, which holds because pushMenu calls it before returning.
    // pendingAction is moved into prepare once.
    return pushMenu(menu, replaceTop,
                    [&](CMenuBase&) { menu->prepare(items, caption, std::move(pendingAction), withItemActions); });
}

// The screen below gets onResume and then open again; closeAll gives neither to any screen.
void CGameMenu::back() {
    if (openStack_.empty()) {
        return;
    }
    openStack_.back()->close();
    openStack_.pop_back();
    if (openStack_.empty()) {
        current_ = nullptr;
        return;
    }
    current_ = openStack_.back();
    current_->onResume();
    current_->open();
}

// Only the top screen steps; the screens below it stay open but are not updated.
void CGameMenu::update() {
    if (current_ != nullptr) {
        current_->update(context_.getFrameTime());
    }
}

void CGameMenu::draw() {
    // A screen may back out while drawing is collected; walk a copy.
    const std::vector<CMenuBase*> stack = openStack_;
    for (CMenuBase* menu : stack) {
        if (menu->isOpen()) {
            menu->draw();
        }
    }
}

void CGameMenu::closeAll() {
    while (!openStack_.empty()) {
        openStack_.back()->close();
        openStack_.pop_back();
    }
    current_ = nullptr;
}

}  // namespace Fenwarrow::SceneLayer
