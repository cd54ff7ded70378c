-- The stairs out of the trial dungeon: the trial is recorded as cleared, the result that
-- follows goes on to the world map, and the floor is left for the scene the floor names (the
-- result). The trial is the sample's timed dive, so its clear also carries the flag that lets
-- the result enter the time and turn rankings (only a record with it goes there).
Game.Action = {}

local WORLD_MAP_SCENE = 9
-- How often the trial was cleared, for the world map's memo.
local TRIAL_CLEARS_INT = 103

function Game.Action.initialize(actor, item)
end

function Game.Action.startAction()
    Game.Setting.Result.setR99Cleared(true)
    Game.Setting.Result.setTT23Cleared(true)
    Game.Data.setGlobalInt(TRIAL_CLEARS_INT, Game.Data.getGlobalInt(TRIAL_CLEARS_INT) + 1)
    Game.Setting.Result.setLastFloorNumber(Dungeon.getFloorNumber())
    Game.Setting.Result.setLastFloorName("試練のダンジョン")
    Game.Setting.Result.setNextScene(WORLD_MAP_SCENE)
    Dungeon.requestNextDungeon()
end

function Game.Action.updateAction(dt)
    return false
end

function Game.Action.endAction()
end

function Game.Action.drawAction()
end
