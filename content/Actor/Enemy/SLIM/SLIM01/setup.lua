-- Set-up of スライム (level 1), dozing in its room until the player comes.
Lua.require("Script.Lib.EnemyKind")

EnemyKind.define({
    name = "スライム", id = 100, level = 1, life = 6, attack = 2, defense = 0, exp = 3, turns = 1,
    sheet = "Actor/Enemy/SLIM/slim.png", doze = true,
})
