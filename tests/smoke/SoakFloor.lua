-- Appended to the soak's copies of the demo dungeon's three floor scripts. Random keys seldom
-- cross a floor to its stairs, so the floor gets a second stairs down in the start's room, two
-- or three cells from the start, which a walk soon passes over; on the last floor they lead out
-- of the dungeon as the floor's own stairs do. The rest is the floor's own: a layout drawn at
-- random as in the game, its enemies, items, shop and monster house. Every floor set up is
-- written to stderr, where the soak counts the floors entered.
local soakSetUpFloor = setup
function setup()
    local done = soakSetUpFloor()
    -- The generated floors keep their start in `floor`, the fixed layout in START_X and START_Y;
    -- only the last floor names an EXIT_SCRIPT.
    local startX, startY = START_X, START_Y
    if floor ~= nil then
        startX, startY = floor.start[1], floor.start[2]
    end
    local startRoom = Map.Cell.getRoom(startX, startY)
    -- In line with the start first, where the first walk the right way passes over them, then
    -- anywhere two or three steps off; a cell that is not floor or already holds an item
    -- refuses the stairs, and the next is tried.
    local inLine, offLine = {}, {}
    for dy = -3, 3 do
        for dx = -3, 3 do
            local distance = math.abs(dx) + math.abs(dy)
            if distance >= 2 and distance <= 3 and startRoom ~= nil
                and Map.Cell.getRoom(startX + dx, startY + dy) == startRoom then
                local cells = (dx == 0 or dy == 0) and inLine or offLine
                cells[#cells + 1] = { startX + dx, startY + dy }
            end
        end
    end
    local stairs = nil
    for _, cells in ipairs({ inLine, offLine }) do
        while stairs == nil and #cells > 0 do
            local cell = table.remove(cells, Lua.Random.getRange(1, #cells))
            stairs = Dungeon.createItem(700, cell[1], cell[2])
        end
    end
    if stairs ~= nil and EXIT_SCRIPT ~= nil then
        Item.setItemActionScriptFileName(stairs, EXIT_SCRIPT)
    end
    -- Stepped on, they are taken at once, without the question whose answer random keys mostly
    -- miss (the floor's own stairs still ask).
    if stairs ~= nil then
        Item.Status.setAnotherOption(stairs, 0)
    end
    -- A traveller of fifteen life falls to the first slime that follows it before random keys
    -- find any stairs: entering the dungeon, it gets four times as much, so dives go deeper.
    local player = Dungeon.getPlayer()
    if player ~= nil and getFloorNumber() == 1 then
        Actor.Status.setMaxLife(player, 60)
        Actor.Status.setLife(player, 60)
    end
    io.stderr:write(string.format("Soak: floor %d set up\n", getFloorNumber()))
    return done
end
