/*
 * Keeps an actor asleep for a set number of turns. Attaching clears any dozing condition, sets the
 * counter to kDuration, forbids acting and lies the actor down. Each turn start spends one count
 * and heals while life is below its maximum. onDetach undoes all of this once the count runs out,
 * life is full, or the floor changes.
 */
#include "game/condition/CHibernationCondition.h"

#include "game/actor/CActor.h"
#include "game/condition/ConditionLooks.h"
#include "game/damage/CDamageCalculator.h"

namespace Fenwarrow::Actor::Condition {

// A second attach while the condition is active returns here, so the count is not restarted.
void CHibernationCondition::onAttach() {
    if (isActive()) {
        return;
    }
    getConditionController()->removeCondition(kConditionDozing);
    counter_ = kDuration;
    setMayAct(false);
    lieDown();
}

void CHibernationCondition::onDetach() {
    counter_ = 0;
    setMayAct(true);
    getUp();
}

void CHibernationCondition::onEnterTurn() {
    if (!isActive()) {
        return;
    }
    // The count drops before the heal, so a duration of N turns heals at most N-1 times.
    if (--counter_ <= 0) {
        onDetach();
        return;
    }
    const CActorStatus& status = getActor().getStatus();
    if (status.getLife() < status.getMaxLife()) {
        heal();
    } else {
        onDetach();
    }
}

void CHibernationCondition::onChangeFloor() {
    if (isActive()) {
        onDetach();
    }
}

void CHibernationCondition::heal() {
    CActor& actor = getActor();
    Damage::CDamageCalculator& calculator = Damage::CDamageCalculator::of(actor);
    Damage::CDamageParam& param = calculator.getParam();
    param.clear();
    param.kind = Damage::CDamageParam::kActorStatus;
    param.sourceType = Damage::CDamageParam::kSourceActor;
    param.originActor = &actor;
    param.actorStatus.life = kHeal;
    param.damageName = kHealName;
    // Like every other change through the calculator, a heal is followed up by the on-damage script.
    calculator.execute(damageWorld(actor), false);
}

}  // namespace Fenwarrow::Actor::Condition
