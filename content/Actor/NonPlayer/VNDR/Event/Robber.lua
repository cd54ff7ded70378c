-- The robber story: told when the player walks out of a shop with goods not paid for. The
-- floor has already called the guards and changed the music; two guards arrive at once, since
-- the floor's own arrivals wait for its turn count and for room under its head count. They
-- arrive out of the thief's sight and hunt him down from there: never in the room he stands in,
-- never within a few cells of him, never on his screen, so that he has a moment to run for the
-- stairs or to ready himself for the fight.
local GUARD = "Actor/Enemy/GURD/GURD01/"
local GUARDS = 2
-- The fewest cells (steps in any of the eight directions) between a guard and the thief.
local NEAREST = 6
-- Points drawn in rooms at random for each guard before the farthest of them has to do.
local DRAWS = 40

-- A free cell for a guard, or nil when no room drawn has one. When no point drawn is out of
-- sight (a small floor), the farthest one outside the thief's room serves, else the farthest.
local function arrivalPoint(player)
    local px, py, ownRoom = nil, nil, nil
    if player ~= nil then
        px, py = Actor.getCellPoint(player)
        ownRoom = Dungeon.getRoomFromActor(player)
    end
    local bestX, bestY, bestScore = nil, nil, -1
    for _ = 1, DRAWS do
        local room = Dungeon.getRandomRoom()
        local x, y = Dungeon.getRandomRoomPoint(room, true)
        if x ~= nil and x >= 0 then
            if px == nil then
                return x, y
            end
            local distance = math.max(math.abs(x - px), math.abs(y - py))
            local elsewhere = room ~= ownRoom
            if elsewhere and distance >= NEAREST and not Dungeon.checkPointInActorSight(x, y, player) then
                return x, y
            end
            local score = distance + (elsewhere and 10000 or 0)
            if score > bestScore then
                bestX, bestY, bestScore = x, y, score
            end
        end
    end
    return bestX, bestY
end

ADV_say("店主「あっ！　お代をまだいただいていませんよ！」")
ADV_say("店主「泥棒だー！　番人さん、お願いします！」")
ADV_wait(0.5)
ADV_say("どこからか番人たちが駆けつけてくる……！")
local player = Dungeon.getPlayer()
for _ = 1, GUARDS do
    local x, y = arrivalPoint(player)
    if x ~= nil then
        Dungeon.arrivalActor(GUARD, x, y)
    end
end
