-- Appended to the first floor's script for the tests of a dive's end: the floor's own stairs
-- lead out of the demo dungeon as the last floor's do, to the story and then the result, so
-- that a cleared dive takes one floor instead of three.
function getNextScene() return 8 end
function getNextDungeon() return "" end

local ownSetup = setup
function setup()
    local createItem = Dungeon.createItem
    Dungeon.createItem = function(id, x, y)
        local item = createItem(id, x, y)
        if item and id == STAIRS_DOWN then
            Item.setItemActionScriptFileName(item, "Script/Item/Action/ExitDEMO10.lua")
        end
        return item
    end
    local done = ownSetup()
    Dungeon.createItem = createItem
    return done
end
