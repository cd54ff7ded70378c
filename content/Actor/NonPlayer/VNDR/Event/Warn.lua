-- The shopkeeper's question at the shop's door while the player carries goods not paid for:
-- told over the floor. The answer goes back to the player's shop watch through global int 104
-- (1 pay, 2 walk out, 3 put the goods back), which acts on it when the floor resumes. The
-- cancel key chooses the last answer, so a player who only backs off puts the goods back.
local ANSWER_INT = 104

local owed = Dungeon.Shop.getTotalSellPrice()
local question = "店主「お客さん、お代の" .. owed .. "円がまだですよ。」"
local chosen = ADV_choose(question, { "払う", "払わずに出る", "品物を戻す" })
Game.Data.setGlobalInt(ANSWER_INT, chosen + 1)
