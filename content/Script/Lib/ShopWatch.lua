-- The shopkeeper's eye on the player, looked at on every frame of the player's turn: a price
-- named when goods are picked up, and a question at the shop's door while goods are unpaid,
-- asked before the player can walk out with them. The answer comes back through a global int
-- that the warning story sets. Where each good lay is asked of the floor's shop record, which
-- the suspend saves with the floor, never remembered here: this script's state is not saved, and
-- "put them back" must lay each good where it lay on a resumed floor too.
ShopWatch = {}

local SHOP_ROOM_TYPE = 2
local STORY_INT, WARN_STORY = 100, 4
local ANSWER_INT = 104
local ANSWER_PAY, ANSWER_LEAVE, ANSWER_PUT_BACK = 1, 2, 3
local WARN_PATH = "Actor/NonPlayer/VNDR/Event/Warn.lua"

local owedBefore = nil
local asked = false     -- the question was asked at the door the player stands at

local function keeperSays(text)
    Dungeon.addLogMessage("店主「" .. text .. "」")
end

local function shopRoomOf(player)
    local room = Dungeon.getRoomFromActor(player)
    if room ~= nil and Map.Room.getRoomType(room) == SHOP_ROOM_TYPE then
        return room
    end
    return nil
end

-- Next to one of the room's gates, one step from walking out.
local function atDoor(room, x, y)
    for i = 0, Map.getRoomGateCount(room) - 1 do
        local gx, gy = Map.getRoomGate(room, i)
        if gx ~= nil and math.abs(gx - x) <= 1 and math.abs(gy - y) <= 1 then
            return true
        end
    end
    return false
end

-- The goods in the player's bag the shop still offers, each with the cell it lay on.
local function carriedGoods(player)
    local goods = {}
    for i = 0, (Actor.Item.getItemCount(player) or 0) - 1 do
        local item = Actor.Item.getItem(player, i)
        local x, y = Dungeon.Shop.getItemCellPoint(item)
        if x ~= nil then
            goods[#goods + 1] = { item = item, x = x, y = y }
        end
    end
    return goods
end

local function putBack(player)
    for _, good in ipairs(carriedGoods(player)) do
        local name = Item.getDisplayName(good.item)
        local landed = Dungeon.putItem(good.item, good.x, good.y, true)
        if landed ~= nil and landed ~= -1 then
            Actor.Item.deleteItem(player, good.item)
            Dungeon.addLogMessage(name .. "を店に戻した。")
        end
    end
    if Dungeon.Shop.getTotalSellPrice() > 0 then
        keeperSays("残りの品物は店の床に置いていってくださいね。")
    end
end

local function answer(player, chosen)
    local owed = Dungeon.Shop.getTotalSellPrice()
    if owed <= 0 then
        return
    end
    if chosen == ANSWER_PAY then
        if Game.Data.getPlayerMoney() < owed then
            keeperSays("お代は" .. owed .. "円です。お金が足りませんよ。")
        else
            Dungeon.Shop.sellItem()
            keeperSays(owed .. "円いただきます。まいどあり！")
        end
    elseif chosen == ANSWER_PUT_BACK then
        putBack(player)
    end
end

function ShopWatch.update(player)
    local chosen = Game.Data.getGlobalInt(ANSWER_INT)
    if chosen ~= 0 then
        Game.Data.setGlobalInt(ANSWER_INT, 0)
        answer(player, chosen)
    end
    local owed = Dungeon.Shop.getTotalSellPrice()
    local room = nil
    if not Dungeon.checkRobber() then
        room = shopRoomOf(player)
    end
    if room ~= nil and owedBefore ~= nil and owed > owedBefore then
        keeperSays("そちらは" .. (owed - owedBefore) .. "円です。")
        -- Goods taken at the door are asked about again before the next step out.
        asked = false
    end
    owedBefore = owed
    if room == nil or owed <= 0 then
        asked = false
        return
    end
    local x, y = Actor.getCellPoint(player)
    if not atDoor(room, x, y) then
        asked = false
    elseif not asked then
        asked = true
        Game.Data.setGlobalInt(STORY_INT, WARN_STORY)
        Dungeon.Adventure.doAdventureScript(WARN_PATH, player, nil)
    end
end

return ShopWatch
