-- The shopkeeper settles up, asking first: what the player has put down in the shop is bought,
-- then the goods the player carries are paid for when the money suffices. Told over the floor
-- when the player speaks to the shopkeeper with something to settle; the log keeps the outcome.
local function tell(text)
    Dungeon.addLogMessage("店主「" .. text .. "」")
end

local ANSWERS = { "はい", "いいえ" }

local offered = Dungeon.Shop.getTotalBuyPrice()
if offered > 0 then
    local question = "店主「品物を" .. offered .. "円で買い取りましょう。よろしいですか？」"
    if ADV_choose(question, ANSWERS) == 0 then
        Dungeon.Shop.buyItem()
        tell(offered .. "円で買い取りました。")
    end
end
local owed = Dungeon.Shop.getTotalSellPrice()
if owed > 0 then
    if Game.Data.getPlayerMoney() < owed then
        ADV_say("店主「お代は" .. owed .. "円です。お金が足りませんよ。」")
    elseif ADV_choose("店主「お代は" .. owed .. "円です。お支払いになりますか？」", ANSWERS) == 0 then
        Dungeon.Shop.sellItem()
        tell(owed .. "円いただきます。まいどあり！")
    end
end
