-- The set-up every enemy kind shares: a kind's "setup.lua" names its numbers and its sheet, and
-- this defines the globals the set-up host calls (setActor, setup, setupAnimation).
Lua.require("Script.Lib.ActorLook")
Lua.require("Script.Lib.ConditionLook")
Lua.require("Script.Lib.EnemyAI")

EnemyKind = {}

-- kind: name, id, level, life, attack, defense, exp, turns, sheet; and either doze = true (it
-- sleeps in its room until the player comes) or prepare(enemy, status) for what else it needs.
function EnemyKind.define(kind)
    local enemy = nil

    function setActor(actor)
        enemy = actor
    end

    function setup()
        Actor.setName(enemy, kind.name)
        Actor.setActorID(enemy, kind.id)
        local status = Actor.Status
        status.setLevel(enemy, kind.level)
        status.setMaxLife(enemy, kind.life)
        status.setLife(enemy, kind.life)
        status.setAttack(enemy, kind.attack)
        status.setDefense(enemy, kind.defense)
        status.setEXP(enemy, kind.exp)
        status.setTurnCount(enemy, kind.turns)
        if kind.prepare then
            kind.prepare(enemy, status)
        end
        ActorLook.build(Actor.getBasicAnimation(enemy), kind.sheet, status.getDirection(enemy))
        ConditionLook.build(Actor.getConditionAnimation(enemy))
        if kind.doze then
            -- After the look, so that the sleeping pose plays on.
            EnemyAI.doze(enemy)
        end
    end

    -- A look of this kind on another actor (hallucination, transformation).
    function setupAnimation()
        ActorLook.build(Actor.getBasicAnimation(enemy), kind.sheet, Actor.Status.getDirection(enemy))
    end
end
