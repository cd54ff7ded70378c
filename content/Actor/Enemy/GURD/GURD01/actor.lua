-- The shop guard's own script state: sent after a robber, it knows where the robber is. Out of
-- sight it walks the shortest way there over the floor's open cells (straight steps only, so it
-- never cuts a wall's corner); in sight or beside the robber the shared AI chases and strikes.
Lua.require("Script.Lib.EnemyAI")

local ATTACK_SCRIPT = "Script/Action/Attack.lua"
-- Straight steps as (dx, dy, the direction the shared AI numbers it with).
local STEPS = { { 0, -1, 0 }, { 1, 0, 2 }, { 0, 1, 4 }, { -1, 0, 6 } }

local self = nil

function Actor.initialize(actor)
    self = actor
end

-- The direction of the first straight step on a shortest way from (x, y) to (px, py) over cells
-- a body may stand on, or nil when there is no way.
local function wayTowards(x, y, px, py)
    local width, height = Map.getMapSize()
    if width == nil or width <= 0 then
        return nil
    end
    local function key(cx, cy)
        return cy * width + cx
    end
    -- Distances from the robber, spread until they reach the guard.
    local distance = { [key(px, py)] = 0 }
    local queue, head = { px, py }, 1
    while head < #queue and distance[key(x, y)] == nil do
        local cx, cy = queue[head], queue[head + 1]
        head = head + 2
        local reached = distance[key(cx, cy)] + 1
        for _, s in ipairs(STEPS) do
            local nx, ny = cx + s[1], cy + s[2]
            if nx >= 0 and ny >= 0 and nx < width and ny < height and distance[key(nx, ny)] == nil and
                Dungeon.isMovableCellType(self, nx, ny) then
                distance[key(nx, ny)] = reached
                queue[#queue + 1], queue[#queue + 2] = nx, ny
            end
        end
    end
    local best, bestDistance = nil, nil
    for _, s in ipairs(STEPS) do
        local d = distance[key(x + s[1], y + s[2])]
        if d ~= nil and (bestDistance == nil or d < bestDistance) then
            best, bestDistance = s[3], d
        end
    end
    return best
end

function Actor.onTurn()
    local x, y = Actor.getCellPoint(self)
    local player = Dungeon.getPlayer()
    if x ~= nil and player ~= nil and Actor.isAlive(player) then
        local px, py = Actor.getCellPoint(player)
        local near = px ~= nil and math.abs(px - x) <= 1 and math.abs(py - y) <= 1
        if px ~= nil and not near and not Dungeon.checkActorInSight(self, player) then
            local d = wayTowards(x, y, px, py)
            if d ~= nil and EnemyAI.step(self, x, y, d) then
                Actor.endTurn(self)
                return
            end
        end
    end
    EnemyAI.takeTurn(self, ATTACK_SCRIPT)
end

-- Nothing of its own to keep in a save.
Actor.Command = Actor.Command or {}
function Actor.Command.serialize() end
function Actor.Command.deserialize() end
