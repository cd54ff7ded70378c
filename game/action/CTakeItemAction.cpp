/*
 * Resolves an actor stepping onto an item in a single start call. The action is finished at once,
 * and any longer work is pushed as a new action. The checks run in a fixed order: burnout from
 * equipment, items used when taken, a full pack, the player's cancel key, then the pick-up.
 * tryTakeItem and checkEquippedItemAbility are static, so other code can use them without the
 * action.
 */
#include "game/action/CTakeItemAction.h"

#include "engine/input/OxVirtualKey.h"
#include "engine/random/OxRandomRange.h"
#include "engine/system/shared_from.h"
#include "game/action/CActionManager.h"
#include "game/action/CItemAction.h"
#include "game/action/CScriptingAction.h"
#include "game/action/IActionContext.h"
#include "game/actor/CActor.h"
#include "game/dungeon/CDungeon.h"
#include "game/item/CItem.h"
#include "game/services/IGameContext.h"

namespace Fenwarrow::Action {

CTakeItemAction::CTakeItemAction(IActionContext& context, Actor::CActor* actor, Item::CItem* item)
    : context_(context), actor_(actor), item_(item), held_(Orvex::System::sharedFrom(item)) {}

bool CTakeItemAction::checkEquippedItemAbility(const Actor::CActor* actor, uint32_t ability) {
    // Non-players never qualify. Empty slots are skipped, and the first of weapon, shield and
    // amulet carrying the ability answers true.
    if (actor == nullptr || actor->getActorType() != Actor::CActor::kPlayer) {
        return false;
    }
    for (const std::shared_ptr<Item::CItem>& item :
         {actor->getEquippedWeaponItem(), actor->getEquippedShieldItem(), actor->getEquippedAmuletItem()}) {
        if (item != nullptr && item->getStatus().checkAbility(ability)) {
            return true;
        }
    }
    return false;
}

bool CTakeItemAction::tryTakeItem(IActionContext& context, Actor::CActor* actor, Item::CItem* item) {
    Dungeon::CDungeon* floor = context.getCurrentDungeon();
    // The pointer is checked against the live-actor set before the actor is read, so a destroyed
    // actor is refused.
    if (Actor::CActor::findLiveActor(actor) == nullptr || item == nullptr || floor == nullptr) {
        return false;
    }
    if (actor->getStatus().getStabilityState(kCannotLiftBit)) {
        floor->getLogManager().addLogMessage(item->getDisplayName(true) + u"は重くて拾う事が出来ない。");
        return false;
    }
    // Reached only when the lift is allowed: the item moves, then the sound plays. A refused lift
    // leaves the item where it lies.
    floor->toPlayerItem(item);
    context.playSystemSE(kPickUpSound);
    return true;
}

void CTakeItemAction::logSteppedOn() {
    if (Dungeon::CDungeon* floor = context_.getCurrentDungeon()) {
        floor->getLogManager().addLogMessage(item_->getDisplayName(true) + u"の上に乗った。");
    }
}

void CTakeItemAction::start() {
    // Marked done first, so every return below leaves the action finished, whatever it pushed.
    setActive(false);
    CActionManager* actions = context_.getActionManager();
    Dungeon::CDungeon* floor = context_.getCurrentDungeon();
    if (Actor::CActor::findLiveActor(actor_) == nullptr || item_ == nullptr || actions == nullptr || floor == nullptr) {
        return;
    }
    // Burns when a roll from 1 to 100 is at most kBurnoutChance: with 20, a roll of 20 burns and
    // 21 does not. The burn script gets the actor, and nothing more happens to the item here.
    if (checkEquippedItemAbility(actor_, kBurnoutAbility) &&
        Orvex::Random::getRange(context_.getGameContext().getRandomGenerator(), 1, 100) <= kBurnoutChance) {
        actions->pushAction(std::make_shared<CScriptingAction>(context_, kBurnoutScript, actor_));
        return;
    }
    // The dash stops only once burnout is ruled out.
    context_.stopPlayerDash();
    // This check comes before the pack check, so such an item is used even when the pack is full.
    if (item_->getStatus().getUseIfTaken()) {
        actions->pushAction(std::make_shared<CItemAction>(context_, actor_, item_));
        return;
    }
    // With kMaxCarriedItems at 20, an actor carrying 20 items is refused and one carrying 19 goes
    // on.
    if (actor_->getItemList().size() >= static_cast<std::size_t>(kMaxCarriedItems)) {
        floor->getLogManager().addLogMessage(u"持ち物が一杯で持てない。");
        logSteppedOn();
        return;
    }
    Orvex::InputSystem::OxVirtualKey* keys = context_.getVirtualKey();
    // Only the player can choose to stand on an item; any other actor always tries to lift it.
    const bool stepOnly =
        actor_->getActorType() == Actor::CActor::kPlayer && keys != nullptr && keys->isDown(kVirtualKeyCancel);
    if (stepOnly) {
        logSteppedOn();
        return;
    }
    tryTakeItem(context_, actor_, item_);
}

}  // namespace Fenwarrow::Action
