-- The shopkeeper, spoken to: with something to settle (goods put down in the shop, goods
-- carried unpaid) the settling story asks the player first; otherwise a greeting. The talk
-- itself ends at once. The parameter is the actor talked to.
Game.Action = {}

local STORY_INT, SETTLE_STORY = 100, 3
local SETTLE_PATH = "Actor/NonPlayer/VNDR/Event/Settle.lua"

local keeper = nil

function Game.Action.initialize(actor)
    keeper = actor
end

function Game.Action.startAction()
    if Dungeon.Shop.getTotalBuyPrice() > 0 or Dungeon.Shop.getTotalSellPrice() > 0 then
        Game.Data.setGlobalInt(STORY_INT, SETTLE_STORY)
        Dungeon.Adventure.doAdventureScript(SETTLE_PATH, keeper, nil)
    else
        Dungeon.addLogMessage(Actor.getName(keeper) .. "「いらっしゃいませ。」")
    end
end

function Game.Action.updateAction(dt)
    return false
end

function Game.Action.endAction()
end

function Game.Action.drawAction()
end
