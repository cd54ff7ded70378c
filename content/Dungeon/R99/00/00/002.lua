-- The trial dungeon, second and last floor: a quiet room, no enemies, and the clock of the
-- floor above running on from the turn its stairs were taken at (kept in a global int by their
-- script), with its warnings and the meltdown at turn 1000. Its stairs end the trial as cleared
-- and lead to the result, then back to the world map.

local STAIRS_DOWN = 700
local EXIT_SCRIPT = "Script/Item/Action/ExitR99.lua"
local RESULT_SCENE = 10
local CLOCK_INT = 105
-- Where the first floor's clock starts, for a floor entered with no turn kept.
local START_TURN = 898

local Room = nil

function getFloorNumber() return 2 end
function getPrevScene() return 0 end
function getNextScene() return RESULT_SCENE end
function getPrevDungeon() return "" end
function getNextDungeon() return "" end
function getBackMovieFilePath() return "" end
function getMaxAutoGenerateEnemyCount() return 0 end
function getEnemyAutoGenerateTurnCount() return 1 end
function getInitialEnemyCount() return 0 end

function generate()
    Room = Lua.dofile("Dungeon/R99/00/00/Room.lua")
    Room.build()
    return true
end

function setup()
    -- These stairs record the cleared trial before they leave the floor.
    local stairs = Dungeon.createItem(STAIRS_DOWN, Room.STAIRS[1], Room.STAIRS[2])
    if stairs then
        Item.setItemActionScriptFileName(stairs, EXIT_SCRIPT)
    end
    local kept = Game.Data.getGlobalInt(CLOCK_INT)
    Dungeon.Turn.setTurnCount(kept > 0 and kept or START_TURN)
    return true
end

function setupEvent()
    return false
end
