-- Set-up of モッブリー (level 1), dozing in its room until the player comes.
Lua.require("Script.Lib.EnemyKind")

EnemyKind.define({
    name = "モッブリー", id = 110, level = 1, life = 10, attack = 3, defense = 1, exp = 6, turns = 1,
    sheet = "Actor/Enemy/MOBB/mobb.png", doze = true,
})
