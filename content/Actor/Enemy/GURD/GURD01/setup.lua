-- Set-up of the shop guard, sent after a player who left a shop without paying: strong,
-- quick on its feet, never put to sleep or slowed.
Lua.require("Script.Lib.EnemyKind")

EnemyKind.define({
    name = "番人", id = 190, level = 20, life = 120, attack = 24, defense = 12, exp = 400, turns = 2,
    sheet = "Actor/Enemy/GURD/gurd.png",
    prepare = function(enemy, status)
        -- Proof against the conditions that test the stability state (sleep, slowness ...).
        status.setStabilityState(enemy, 4, true)
        -- Awake wherever it arrives: it is sent to chase, never to doze in a room.
        status.setCategory(enemy, 13, true)
    end,
})
