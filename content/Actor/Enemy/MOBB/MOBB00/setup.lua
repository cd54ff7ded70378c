-- Set-up of チビモッブリー, the young モッブリー of the first floor: the same look, but it hits for
-- one or two against a new player's fifteen life and falls to two blows, so that meeting two
-- monsters at once is a fight and not a death. It is worth as much as a grown one, so the player
-- reaches the next floor as strong as before.
Lua.require("Script.Lib.EnemyKind")

EnemyKind.define({
    name = "チビモッブリー", id = 109, level = 1, life = 5, attack = 2, defense = 0, exp = 6, turns = 1,
    sheet = "Actor/Enemy/MOBB/mobb.png", doze = true,
})
