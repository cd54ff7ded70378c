-- Set-up of ビッグスライム (level 2), dozing in its room until the player comes.
Lua.require("Script.Lib.EnemyKind")

EnemyKind.define({
    name = "ビッグスライム", id = 101, level = 2, life = 14, attack = 5, defense = 2, exp = 12, turns = 1,
    sheet = "Actor/Enemy/SLIM/slim.png", doze = true,
})
