-- The robber story: told when the player walks out of a shop with goods not paid for. The
-- floor has already called the guards and changed the music; two guards arrive at once, in
-- rooms drawn at random, since the floor's own arrivals wait for its turn count and for room
-- under its head count.
local GUARD = "Actor/Enemy/GURD/GURD01/"
local GUARDS = 2

ADV_say("店主「あっ！　お代をまだいただいていませんよ！」")
ADV_say("店主「泥棒だー！　番人さん、お願いします！」")
ADV_wait(0.5)
ADV_say("どこからか番人たちが駆けつけてくる……！")
for _ = 1, GUARDS do
    local x, y = Dungeon.getRandomRoomPoint(Dungeon.getRandomRoom(), true)
    if x ~= nil and x >= 0 then
        Dungeon.arrivalActor(GUARD, x, y)
    end
end
