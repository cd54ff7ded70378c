-- The stairs down from the trial dungeon's first floor. The trial's clock runs on over the
-- floor below, so the turn they are taken at is kept in a global int for that floor to start
-- from; then on to it as the stairs always go.
Game.Action = {}

local CLOCK_INT = 105

function Game.Action.initialize(actor, item)
end

function Game.Action.startAction()
    Game.Data.setGlobalInt(CLOCK_INT, Dungeon.Turn.getTurnCount())
    Dungeon.requestNextDungeon()
end

function Game.Action.updateAction(dt)
    return false
end

function Game.Action.endAction()
end

function Game.Action.drawAction()
end
