/*
 * Lists the player's items in pages of list windows, plus one page for the item at the player's
 * feet. For a chosen item it fills an action window with the entries that fit the item's type,
 * curse, lock and place. Each entry's handler carries the item's shared pointer and does its work
 * through the player, the floor, the action manager or the layer manager; most handlers then hide
 * the action window and back out of this screen through finish. update sends the keys to whichever
 * state is in front (the description window, the action window or the page list), and draw shows
 * that same state over the page.
 */
#include "game/menu/CItemMenu.h"

#include <algorithm>

#include "engine/system/OxWideFormat.h"
#include "game/action/CActionManager.h"
#include "game/action/CPopItemAction.h"
#include "game/action/CPushItemAction.h"
#include "game/action/CTakeItemAction.h"
#include "game/action/CTimerAction.h"
#include "game/action/CUseItemAction.h"
#include "game/action/IActionContext.h"
#include "game/actor/CActor.h"
#include "game/dungeon/CDungeon.h"
#include "game/gamedata/CGameDataManager.h"
#include "game/item/CItem.h"
#include "game/item/CItemFactory.h"
#include "game/layer/CSceneLayerManager.h"
#include "game/menu/CGameMenu.h"
#include "game/menu/CItemRules.h"
#include "game/menu/CRenameLayer.h"
#include "game/services/CScriptController.h"
#include "game/services/IGameContext.h"
#include "game/services/ScriptArguments.h"

namespace Fenwarrow::SceneLayer {

namespace {

constexpr uint32_t kKeyRight = 1;
constexpr uint32_t kKeyLeft = 3;
constexpr uint32_t kKeyDecide = 5;
constexpr uint32_t kKeyCancel = 6;
constexpr uint32_t kKeySort = 10;
constexpr float kEquipWaitSeconds = 0.5f;
constexpr uint32_t kAttachScriptMemory = 0x20000;

// Breaks every line of the text after at most `width` characters.
std::u16string wrapLines(const std::u16string& text, std::size_t width) {
    std::u16string out;
    std::size_t column = 0;
    for (char16_t c : text) {
        if (c == u'\n') {
            out += c;
            column = 0;
            continue;
        }
        if (column == width) {
            out += u'\n';
            column = 0;
        }
        out += c;
        ++column;
    }
    return out;
}

}  // namespace

// The three windows are made once and reused for every item. Each may be null, and every later use
// checks for that.
CItemMenu::CItemMenu(CGameMenu& owner)
    : CMenuBase(owner),
      actionWindow_(createMenuWindow()),
      infoWindow_(createMenuWindow()),
      compareWindow_(createMenuWindow()) {
    if (actionWindow_) {
        placeWindow(*actionWindow_, CGeneralWindow::kModeList, 580.0f, 95.0f, 210.0f, 64.0f);
    }
    if (infoWindow_) {
        placeWindow(*infoWindow_, CGeneralWindow::kModeText, 20.0f, 140.0f, 760.0f, 450.0f);
        infoWindow_->showTitle = true;
    }
    if (compareWindow_) {
        placeWindow(*compareWindow_, CGeneralWindow::kModeText, 580.0f, 400.0f, 210.0f, 200.0f);
    }
}

// The floor is whatever the context holds at the moment of the call; every caller in this file
// checks it for null.
Dungeon::CDungeon* CItemMenu::getFloor() const { return getOwner().getContext().getCurrentDungeon(); }

// Null when there is no floor, no player or no cell.
std::shared_ptr<Item::CItem> CItemMenu::getFeetItem() const {
    Dungeon::CDungeon* floor = getFloor();
    const Dungeon::CMapCell* cell = getPlayer() != nullptr ? getPlayer()->getCell() : nullptr;
    return floor != nullptr && cell != nullptr ? floor->getCellItem(cell) : nullptr;
}

// Compares addresses with the three slot items, so only this very object counts, not another item
// of the same kind.
bool CItemMenu::isEquipped(const Item::CItem& item) const {
    const Actor::CActor* player = getPlayer();
    return player != nullptr &&
           (player->getEquippedWeaponItem().get() == &item || player->getEquippedShieldItem().get() == &item ||
            player->getEquippedAmuletItem().get() == &item);
}

// The mouth counts as sealed when any bit of kMouthSealedBits is set in the stability bits.
bool CItemMenu::isMouthSealed() const {
    return getPlayer() != nullptr && (getPlayer()->getStatus().getStabilityBits() & kMouthSealedBits) != 0;
}

// Every entry starts with an icon or a space so that the names line up. An equipped blessed item
// shows both icons, with an offset tag between them.
std::u16string CItemMenu::buildEntryText(const Item::CItem& item) const {
    const std::u16string name = item.getDisplayName(true);
    const bool blessed = item.getStatus().getBlessed();
    if (isEquipped(item)) {
        return blessed ? u"<#Blessed:HICON><#-1:OFFSET><#Equipped:HICON>" + name : u"<#Equipped:HICON>" + name;
    }
    return blessed ? u"<#Blessed:HICON>" + name : u" " + name;
}

// Each page holds up to kItemsPerPage items. pageCount rounds up and is at least 1, so
// 2*kItemsPerPage+1 items give 3 pages, and an empty list still shows one empty page.
void CItemMenu::buildPages(const std::u16string& caption, bool withFeet) {
    pages_.clear();
    auto makePage = [this](const std::u16string& title) {
        std::shared_ptr<CGeneralWindow> page = createMenuWindow();
        if (page) {
            placeWindow(*page, CGeneralWindow::kModeList, 5.0f, 95.0f, 570.0f, 505.0f);
            page->showTitle = true;
            page->title = title;
        }
        pages_.push_back(page);
        return page;
    };
    const std::size_t pageCount = std::max<std::size_t>(1, (items_.size() + kItemsPerPage - 1) / kItemsPerPage);
    for (std::size_t p = 0; p < pageCount; ++p) {
        // Without a caption, the page titles are numbered from 1.
        std::shared_ptr<CGeneralWindow> page =
            makePage(caption.empty() ? Orvex::System::formatWide(u"持ち物%d", static_cast<int32_t>(p + 1)) : caption);
        if (!page) {
            continue;
        }
        for (std::size_t i = p * kItemsPerPage; i < std::min(items_.size(), (p + 1) * kItemsPerPage); ++i) {
            const std::shared_ptr<Item::CItem>& item = items_[i];
            // Null entries are skipped, so a page may hold fewer entries than the items it covers.
            if (!item) {
                continue;
            }
            // The handler captures the item's shared pointer, which keeps the item alive for as
            // long as the entry exists, even if the item leaves the list.
            page->addListItemEx(
                buildEntryText(*item), [this, item](CGeneralWindow::CListItem*, int32_t) { onItemChosen(item); }, 0);
        }
    }
    // The feet page is added even when nothing lies there, so it can still be paged to and shows
    // empty. Its entry never gets the equipped icon.
    if (withFeet) {
        std::shared_ptr<CGeneralWindow> page = makePage(u"足元");
        if (std::shared_ptr<Item::CItem> item = getFeetItem(); page && item) {
            const std::u16string name = item->getDisplayName(true);
            page->addListItemEx(
                item->getStatus().getBlessed() ? u"<#Blessed:HICON>" + name : u" " + name,
                [this, item](CGeneralWindow::CListItem*, int32_t) { onItemChosen(item); }, 0);
        }
    }
    if (!pages_.empty() && pages_.front()) {
        pages_.front()->setSelectItemIndex(0);
    }
}

// Always builds the numbered captions and the feet page, from items_ as it stands.
void CItemMenu::rebuildList() { buildPages(u"", true); }

// Every opening starts on the first page, with only the list in front.
void CItemMenu::onOpen() {
    rebuildList();
    pageIndex_ = 0;
    actionShown_ = false;
    infoShown_ = false;
    compareShown_ = false;
    if (std::shared_ptr<CGeneralWindow> page = currentPage()) {
        page->setSelectItemIndex(0);
    }
}

std::shared_ptr<CGeneralWindow> CItemMenu::currentPage() const {
    return pageIndex_ >= 0 && static_cast<std::size_t>(pageIndex_) < pages_.size()
               ? pages_[static_cast<std::size_t>(pageIndex_)]
               : nullptr;
}

void CItemMenu::update(float elapsedSeconds) {
    // The windows' updates may run a handler that rebuilds the pages; hold what is updated.
    if (infoShown_) {
        // While the description is shown, decide and cancel both close it; any other key lets its
        // window step.
        if (isKeyPushed(kKeyCancel)) {
            infoShown_ = false;
            playSystemSE(CGameMenu::kSoundCancel);
        } else if (isKeyPushed(kKeyDecide)) {
            infoShown_ = false;
            playSystemSE(CGameMenu::kSoundDecide);
        } else if (infoWindow_) {
            infoWindow_->update(elapsedSeconds);
        }
    } else if (actionShown_) {
        // Cancel leaves the action window, but the window still steps this frame with its focus
        // off.
        if (isKeyPushed(kKeyCancel)) {
            if (actionWindow_) {
                actionWindow_->focused = false;
            }
            actionShown_ = false;
            compareShown_ = false;
            playSystemSE(CGameMenu::kSoundCancel);
        }
        if (const std::shared_ptr<CGeneralWindow> window = actionWindow_) {
            window->update(elapsedSeconds);
        }
    } else {
        // With nothing over the list, the page takes back the focus that onItemChosen took away.
        if (std::shared_ptr<CGeneralWindow> page = currentPage()) {
            page->focused = true;
        }
        const int32_t pageCount = static_cast<int32_t>(pages_.size());
        // Cancel backs out of this screen before the sound plays. This object stays alive in the
        // owner's menus_, so the call that follows is still valid.
        if (isKeyPushed(kKeyCancel)) {
            getOwner().back();
            playSystemSE(CGameMenu::kSoundCancel);
        } else if (isKeyRepeat(kKeyLeft) && pageCount > 0) {
            // Left wraps from the first page to the last: with 3 pages, index 0 becomes 2. Right
            // below wraps index 2 back to 0.
            pageIndex_ = pageIndex_ - 1 < 0 ? pageCount - 1 : pageIndex_ - 1;
            if (std::shared_ptr<CGeneralWindow> page = currentPage()) {
                page->setSelectItemIndex(0);
            }
            playSystemSE(CGameMenu::kSoundCursor);
        } else if (isKeyRepeat(kKeyRight) && pageCount > 0) {
            pageIndex_ = pageIndex_ + 1 >= pageCount ? 0 : pageIndex_ + 1;
            if (std::shared_ptr<CGeneralWindow> page = currentPage()) {
                page->setSelectItemIndex(0);
            }
            playSystemSE(CGameMenu::kSoundCursor);
        } else if (isKeyPushed(kKeySort)) {
            // After a rebuild, pages_ always holds at least one entry, so clamping the index to
            // the last page never takes it below 0.
            if (CGameDataManager* data = getOwner().getContext().getGameContext().getGameDataManager()) {
                data->sortPlayerItems();
            }
            rebuildList();
            pageIndex_ = std::min<int32_t>(pageIndex_, static_cast<int32_t>(pages_.size()) - 1);
            playSystemSE(CGameMenu::kSoundDecide);
        }
    }
    // The current page and the compare window step in every state, so they keep running underneath
    // the other windows.
    if (const std::shared_ptr<CGeneralWindow> page = currentPage()) {
        page->update(elapsedSeconds);
    }
    if (compareWindow_) {
        compareWindow_->update(elapsedSeconds);
    }
}

// The description is drawn alone. Otherwise the page is drawn first, then the compare and action
// windows on top of it.
void CItemMenu::draw() {
    if (infoShown_) {
        if (infoWindow_) {
            infoWindow_->draw();
        }
        return;
    }
    if (std::shared_ptr<CGeneralWindow> page = currentPage()) {
        page->draw();
    }
    if (compareShown_ && compareWindow_) {
        compareWindow_->draw();
    }
    if (actionShown_ && actionWindow_) {
        actionWindow_->draw();
    }
}

// The handler is moved into the list entry, and the entry calls it without passing on the entry or
// the index.
void CItemMenu::addAction(const std::u16string& label, std::function<void()> handler) {
    if (actionWindow_) {
        actionWindow_->addListItemEx(
            label, [handler = std::move(handler)](CGeneralWindow::CListItem*, int32_t) { handler(); }, 0);
    }
}

// Refills the action window for this item and sizes it at 64 plus 40 per entry, so four entries
// give 64 + 160 = 224. It then moves the focus from the page to the action window and fills the
// compare window. compareShown_ records whether there was a value or a price to show.
void CItemMenu::onItemChosen(const std::shared_ptr<Item::CItem>& item) {
    if (!actionWindow_ || !item) {
        return;
    }
    actionWindow_->clearListItem();
    fillActions(item);
    const float size[2] = {210.0f, 64.0f + 40.0f * static_cast<float>(actionWindow_->getListItemCount())};
    actionWindow_->setWindowSize(size);
    actionWindow_->setSelectItemIndex(0);
    if (std::shared_ptr<CGeneralWindow> page = currentPage()) {
        page->focused = false;
    }
    actionWindow_->focused = true;
    actionShown_ = true;
    const auto [text, filled] = buildCompareText(*item);
    if (compareWindow_) {
        compareWindow_->text = text;
    }
    compareShown_ = filled;
}

// The order is equip entries, then type actions, then naming or description, so the closing entry
// always comes last.
void CItemMenu::fillActions(const std::shared_ptr<Item::CItem>& item) {
    addEquipEntries(item);
    addItemActions(item);
    addClosingEntries(item);
}

void CItemMenu::addEquipEntries(const std::shared_ptr<Item::CItem>& item) {
    // The feet item gets no equip entries, and neither does any item outside the three equipment
    // types.
    if (item == getFeetItem() || getPlayer() == nullptr) {
        return;
    }
    std::shared_ptr<Item::CItem> equipped;
    switch (item->getItemType()) {
        case Item::CItem::kShield:
            equipped = getPlayer()->getEquippedShieldItem();
            break;
        case Item::CItem::kWeapon:
            equipped = getPlayer()->getEquippedWeaponItem();
            break;
        case Item::CItem::kAmulet:
            equipped = getPlayer()->getEquippedAmuletItem();
            break;
        default:
            return;
    }
    // An equipped cursed item cannot be taken off. A different item can be equipped only if it is
    // not locked and the item now in that slot is not cursed.
    if (equipped == item) {
        if (!item->getStatus().getCurse()) {
            addAction(u"はずす", [this, item] { unequip(item); });
        }
    } else if (!ItemRules::isLocked(*item) && !(equipped && equipped->getStatus().getCurse())) {
        addAction(u"装備", [this, item] { equip(item); });
    }
}

void CItemMenu::addItemActions(const std::shared_ptr<Item::CItem>& item) {
    // An item with a cell lies on the floor; an item without one is carried.
    const bool onFloor = item->getCell() != nullptr;
    if (onFloor && !ItemRules::isNoPickUp(*item)) {
        addAction(u"ひろう", [this, item] { pickUp(item); });
    }
    const bool cursed = item->getStatus().getCurse();
    // Cursed or locked items get no use entries, though further down they may still be thrown or
    // put down.
    if (!cursed && !ItemRules::isLocked(*item)) {
        auto use = [this, item] { useItem(item); };
        switch (item->getItemType()) {
            case Item::CItem::kTag:
                addAction(u"使う", use);
                break;
            case Item::CItem::kCard:
                // A card that needs a target opens the player's item list instead of being used at
                // once.
                if (ItemRules::needsTarget(*item)) {
                    addAction(u"使う", [this, item] { openTargetList(item, 0); });
                } else {
                    addAction(u"使う", use);
                }
                break;
            case Item::CItem::kHollow:
                // The peek entry is left out only for a kPeekLimitedHolderId holder with no uses
                // left. useItem counts those uses down whenever an item inside such a holder is
                // used.
                if (!(item->getItemID() == kPeekLimitedHolderId && item->getStatus().getUseCount() == 0)) {
                    addAction(u"のぞく", [this, item] { openTargetList(item, 1); });
                }
                if (!item->getPushScriptFileName().empty()) {
                    addAction(u"入れる", [this, item] { openTargetList(item, 2); });
                }
                if (!item->getActionScriptFileName().empty()) {
                    addAction(u"使う", use);
                }
                break;
            case Item::CItem::kMoney:
            case Item::CItem::kPower:
                addAction(u"拾う", use);
                break;
            case Item::CItem::kCake:
                addAction(u"食べる", use);
                break;
            case Item::CItem::kDrug:
                addAction(u"飲む", use);
                break;
            case Item::CItem::kOther: {
                // The label follows the item's direction value: 1 and 2 get their own labels, and
                // any other value gets the plain use label.
                const int32_t direction = ItemRules::getDirection(*item);
                addAction(direction == 1 ? u"もどる" : direction == 2 ? u"すすむ" : u"使う", use);
                break;
            }
            case Item::CItem::kTrap:
                addAction(u"ふむ", use);
                break;
            default:
                break;
        }
    }
    // An equipped cursed item stops here, so it can be neither thrown nor put down.
    if (cursed && isEquipped(*item)) {
        return;
    }
    if (!item->getThrowScriptFileName().empty()) {
        addAction(u"投げる", [this, item] { dropItem(item, "doThrowItem"); });
    }
    // Putting down and exchanging are only offered for carried items. Exchanging also needs an
    // item at the feet that can be picked up.
    if (!onFloor) {
        addAction(u"置く", [this, item] { dropItem(item, "doPutItem"); });
        if (std::shared_ptr<Item::CItem> feet = getFeetItem(); feet && !ItemRules::isNoPickUp(*feet)) {
            addAction(u"交換", [this, item] { exchange(item); });
        }
    }
}

void CItemMenu::addClosingEntries(const std::shared_ptr<Item::CItem>& item) {
    const int32_t type = item->getItemType();
    // An unidentified item that is not a shield or a weapon can be named instead of described.
    if (type != Item::CItem::kShield && type != Item::CItem::kWeapon && item->getUnidentified()) {
        addAction(u"名前", [this, item] { rename(item); });
    } else {
        addAction(u"説明", [this, item] { showDescription(*item); });
    }
    addAction(u"閉じる", [this] { hideActionWindow(); });
}

void CItemMenu::hideActionWindow() {
    if (actionWindow_) {
        actionWindow_->focused = false;
    }
    actionShown_ = false;
    compareShown_ = false;
}

// Ends an action: it hides the action window and closes this screen through the owner, which
// resumes the screen below.
void CItemMenu::finish() {
    hideActionWindow();
    getOwner().back();
}

// The pick-up, equip and unequip handlers set turn state 0 after queuing their action. useItem and
// dropItem set nothing and leave the turn to the player command.
void CItemMenu::endPlayerTurn() {
    if (getPlayer() != nullptr) {
        getPlayer()->setTurnState(0);
    }
}

void CItemMenu::callPlayerCommand(const char* command, const std::vector<void*>& arguments) {
    if (getPlayer() != nullptr) {
        getPlayer()->callCommand(command, arguments);
    }
}

void CItemMenu::pushTimerAction() {
    Action::IActionContext& context = getOwner().getContext();
    if (Action::CActionManager* actions = context.getActionManager()) {
        actions->pushAction(std::make_shared<Action::CTimerAction>(context, kEquipWaitSeconds));
    }
}

void CItemMenu::useItem(const std::shared_ptr<Item::CItem>& item) {
    // A sealed mouth blocks only the items that use it. In that case a log line is written and the
    // menu closes without any command.
    if (isMouthSealed() && ItemRules::usesMouth(*item)) {
        if (Dungeon::CDungeon* floor = getFloor()) {
            floor->getLogManager().addLogMessage(u"今は口が使えない！");
        }
        finish();
        return;
    }
    // An item used from inside a kPeekLimitedHolderId holder spends one of the holder's uses, and
    // the count never goes below 0.
    if (Item::CItem* holder = item->getHolder(); holder != nullptr && holder->getItemID() == kPeekLimitedHolderId) {
        const uint32_t count = holder->getStatus().getUseCount();
        holder->getStatus().setUseCount(count > 0 ? count - 1 : 0);
    }
    // Hold the item while the script uses it up.
    const std::shared_ptr<Item::CItem> keep = item;
    // finish runs before the command, so the menu has already closed when the script acts.
    finish();
    callPlayerCommand("doItem", {keep.get()});
}

// Brings the item into the player's hands first: it is taken off if equipped, moved from its
// holder into the player's items, or lifted from the floor. Only then is the throw or put command
// called with it.
void CItemMenu::dropItem(const std::shared_ptr<Item::CItem>& item, const char* command) {
    Actor::CActor* player = getPlayer();
    if (player == nullptr) {
        finish();
        return;
    }
    if (isEquipped(*item)) {
        player->detachEquippedItem(item.get(), true);
    }
    if (item->getHolder() != nullptr) {
        // An empty result from removeFromHolder leaves the player's items as they were.
        if (std::shared_ptr<Item::CItem> taken = item->removeFromHolder()) {
            player->addItem(taken);
        }
    } else if (item->getCell() != nullptr) {
        if (Dungeon::CDungeon* floor = getFloor()) {
            floor->toPlayerItem(item.get());
        }
    }
    const std::shared_ptr<Item::CItem> keep = item;
    finish();
    callPlayerCommand(command, {keep.get()});
}

void CItemMenu::pickUp(const std::shared_ptr<Item::CItem>& item) {
    Action::IActionContext& context = getOwner().getContext();
    // Picking up is queued as an action. Without an action manager or a player, nothing is queued
    // and the turn is kept.
    if (Action::CActionManager* actions = context.getActionManager(); actions != nullptr && getPlayer() != nullptr) {
        actions->pushAction(std::make_shared<Action::CTakeItemAction>(context, getPlayer(), item.get()));
        endPlayerTurn();
    }
    finish();
}

void CItemMenu::unequip(const std::shared_ptr<Item::CItem>& item) {
    if (getPlayer() != nullptr) {
        getPlayer()->detachEquippedItem(item.get(), true);
        pushTimerAction();
        endPlayerTurn();
    }
    finish();
}

void CItemMenu::equip(const std::shared_ptr<Item::CItem>& item) {
    Actor::CActor* player = getPlayer();
    if (player == nullptr) {
        finish();
        return;
    }
    switch (item->getItemType()) {
        case Item::CItem::kShield:
            player->setEquippedShieldItem(item.get());
            player->getExtraSprite(Actor::CActor::kShieldSprite)->clear();
            break;
        case Item::CItem::kWeapon:
            player->setEquippedWeaponItem(item.get());
            player->getExtraSprite(Actor::CActor::kWeaponSprite)->clear();
            break;
        case Item::CItem::kAmulet:
            player->setEquippedAmuletItem(item.get());
            break;
        default:
            break;
    }
    IGameContext& game = getOwner().getContext().getGameContext();
    if (!item->getAttachScriptFileName().empty()) {
        // The script runs once, here. Besides the modules that tell the equipping, the host has
        // the actor and sprite modules: the look was cleared above, and without them nothing
        // would draw it again before the next floor.
        CScriptController script(game);
        // If the script fails to load, or its main fails, the attach call is skipped; the timer,
        // the turn end and the closing below still run.
        if (script.loadScript(item->getAttachScriptFileName(), kAttachScriptMemory)) {
            for (ScriptModule module : {ScriptModule::kGame, ScriptModule::kDungeon, ScriptModule::kAudio,
                                        ScriptModule::kItem, ScriptModule::kActor, ScriptModule::kMossbellLib}) {
                if (std::shared_ptr<IScriptCommand> command = game.createScriptModule(module)) {
                    script.attachCommand(std::move(command));
                }
            }
            if (script.runMain()) {
                // Both objects are lent to the Lua state before attach receives them as raw
                // pointers.
                ScriptArguments::lendObject(script.getLuaState(), player);
                ScriptArguments::lendObject(script.getLuaState(), item.get());
                std::vector<CScriptValue> results;
                script.callFunction(
                    results, "attach", 0,
                    {CScriptValue(static_cast<void*>(player)), CScriptValue(static_cast<void*>(item.get()))});
            }
        }
    }
    pushTimerAction();
    endPlayerTurn();
    finish();
}

// Swaps the carried item with the one at the feet. The feet item moves to the player first, then
// the carried item is put down through dropItem, which closes the menu. If the player cannot lift,
// a log line is written and nothing moves.
void CItemMenu::exchange(const std::shared_ptr<Item::CItem>& item) {
    Dungeon::CDungeon* floor = getFloor();
    std::shared_ptr<Item::CItem> feet = getFeetItem();
    Actor::CActor* player = getPlayer();
    if (floor == nullptr || !feet || player == nullptr) {
        finish();
        return;
    }
    if (player->getStatus().getStabilityState(Action::CTakeItemAction::kCannotLiftBit)) {
        floor->getLogManager().addLogMessage(feet->getDisplayName(false) + u"は" + u"重くて拾う事が出来ない。");
        finish();
        return;
    }
    floor->toPlayerItem(feet.get());
    playSystemSE(Action::CTakeItemAction::kPickUpSound);  // heard as any pick-up is
    dropItem(item, "doPutItem");
}

void CItemMenu::rename(const std::shared_ptr<Item::CItem>& item) {
    Dungeon::CDungeon* floor = getFloor();
    CSceneLayerManager* layers = floor != nullptr ? floor->getServices().getSceneLayerManager() : nullptr;
    if (layers != nullptr) {
        // The rename layer joins the stack at the layer manager's next update, while the menu
        // closes right away.
        layers->addLayer(std::make_shared<CRenameLayer>(getOwner().getContext(), item.get()));
    }
    finish();
}

// kind 0 chooses a card's target from the player's items; 1 lists the holder's contents for taking
// out, with each item's own actions offered too; any other value chooses an item from the player's
// list to put in. Each list replaces this screen on the stack, with the matching action waiting
// for the choice.
void CItemMenu::openTargetList(const std::shared_ptr<Item::CItem>& item, int32_t kind) {
    Action::IActionContext& context = getOwner().getContext();
    Actor::CActor* player = getPlayer();
    if (player == nullptr) {
        return;
    }
    ItemList playerItems(player->getItemList().begin(), player->getItemList().end());
    hideActionWindow();
    switch (kind) {
        case 0:
            getOwner().openItemMenu(u"SimpleActionItemMenu", true, playerItems, u"",
                                    std::make_shared<Action::CUseItemAction>(context, player, item.get(), nullptr),
                                    false);
            break;
        case 1: {
            ItemList contents(item->getItemList().begin(), item->getItemList().end());
            getOwner().openItemMenu(u"SimpleActionItemMenu", true, contents, item->getDisplayName(false),
                                    std::make_shared<Action::CPopItemAction>(context, player, item.get(), nullptr),
                                    true);
            break;
        }
        default:
            getOwner().openItemMenu(u"SimpleActionItemMenu", true, playerItems, u"",
                                    std::make_shared<Action::CPushItemAction>(context, player, item.get(), nullptr),
                                    false);
            break;
    }
}

// For a shield or weapon, the first line shows its defence or attack, using the base value while
// unidentified. The second line shows the difference from the item equipped in that slot, and only
// for an identified item: attack 7 against an equipped 5 gives an up mark with 2, against 9 a down
// mark with 2, and equal values give dashes. filled tells whether anything was written, a shop
// price included.
std::pair<std::u16string, bool> CItemMenu::buildCompareText(const Item::CItem& item) const {
    std::u16string first;
    std::u16string second;
    bool filled = false;
    const int32_t type = item.getItemType();
    if ((type == Item::CItem::kShield || type == Item::CItem::kWeapon) && getPlayer() != nullptr) {
        const bool hidden = item.getStatus().getUnidentified();
        const Item::CItemStatus& status = item.getStatus();
        const int32_t value = type == Item::CItem::kShield ? (hidden ? status.getBaseDefense() : status.getDefense())
                                                           : (hidden ? status.getBaseAttack() : status.getAttack());
        first = Orvex::System::formatWide(type == Item::CItem::kShield ? u" 防御%d" : u" 攻撃%d", value);
        filled = true;
        const std::shared_ptr<Item::CItem> equipped =
            type == Item::CItem::kShield ? getPlayer()->getEquippedShieldItem() : getPlayer()->getEquippedWeaponItem();
        if (equipped && !hidden) {
            const int32_t other =
                type == Item::CItem::kShield ? equipped->getStatus().getDefense() : equipped->getStatus().getAttack();
            if (value > other) {
                second = Orvex::System::formatWide(u" <1:COLOR>↑%d</COLOR>", value - other);
            } else if (value < other) {
                second = Orvex::System::formatWide(u" <3:COLOR>↓%d</COLOR>", other - value);
            } else {
                second = u"  ---";
            }
        }
    }
    // Both lines are always written, even when empty, so a price always sits on the third line.
    std::u16string text = Orvex::System::formatWide(u"%s\n%s\n", first, second);
    if (item.getStatus().isShopItem()) {
        text = Orvex::System::formatWide(u"%s%6d円", text, item.getPrice());
        filled = true;
    }
    return {text, filled};
}

std::u16string CItemMenu::buildDescription(const Item::CItem& item, const Item::CItemFactory* factory) {
    // Both headings are always written, so every description has the same layout. The first
    // lists the named categories, besides every actor alike (0), that the item's weights favour.
    std::u16string bonuses;
    const auto& weights = item.getCategoryWeights();
    // A null factory leaves the category list empty.
    for (std::size_t category = 1; factory != nullptr && category < weights.size(); ++category) {
        const std::u16string name = factory->getCategoryName(static_cast<int32_t>(category));
        if (weights[category] > 0.0f && !name.empty()) {
            bonuses += name + u"\n";
        }
    }
    std::u16string abilities;
    const Item::CItemStatus& status = item.getStatus();
    // A slot holding 0 has no ability, and an ability whose name comes back null is left out.
    for (uint32_t slot = 0; slot < status.getSlotCount(); ++slot) {
        const uint32_t ability = status.getSlotAbility(slot);
        if (ability == 0) {
            continue;
        }
        if (const char16_t* name = Item::CItemFactory::getSlotAbilityName(static_cast<int32_t>(ability))) {
            abilities += std::u16string(name) + u"\n";
        }
    }
    const std::u16string text = item.getAboutText() + u"\n\n種族特効：\n" + bonuses + u"\n\n能力：\n" + abilities;
    // The whole text, headings included, is wrapped at kDescriptionLineLength characters.
    return wrapLines(text, kDescriptionLineLength);
}

// The title adds attack for a weapon and defence for a shield to the plain name. The action window
// is hidden after the text is set, and update then keeps the description in front until decide or
// cancel is pushed.
void CItemMenu::showDescription(const Item::CItem& item) {
    if (!infoWindow_) {
        hideActionWindow();
        return;
    }
    const std::u16string name = item.getDisplayName(false);
    switch (item.getItemType()) {
        case Item::CItem::kWeapon:
            infoWindow_->title = Orvex::System::formatWide(u"%s 攻%d", name, item.getStatus().getAttack());
            break;
        case Item::CItem::kShield:
            infoWindow_->title = Orvex::System::formatWide(u"%s 防%d", name, item.getStatus().getDefense());
            break;
        default:
            infoWindow_->title = name;
            break;
    }
    infoWindow_->text = buildDescription(item, getOwner().getContext().getGameContext().getItemFactory());
    infoShown_ = true;
    hideActionWindow();
}

}  // namespace Fenwarrow::SceneLayer
