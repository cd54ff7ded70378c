-- Equipping a weapon, shield or amulet. Three hosts run this, each once: the item menu's, when
-- the player equips the item, and two that dress the player again on every floor and after a
-- load. Every one has Actor and MossbellLib to draw the look; only the menu's has Dungeon, so the
-- equipping is told only where the floor is at hand.
local Common = Lua.require("Script.Lib.Common")

-- The body's motions (Script.Lib.ActorLook).
local MOTIONS = { "Walk_0", "Walk_1", "Walk_2", "Walk_3", "Walk_4", "Walk_5", "Walk_6", "Walk_7", "Sleep" }

function attach(player, item)
    if Dungeon then
        Dungeon.addLogMessage(string.format("<0:COLOR>%s</COLOR>は%sを装備した。", Common.PLAYER_NAME,
            Item.getDisplayName(item, true)))
    end
    local kind = Item.getItemType(item)
    local sprite = nil
    if kind == 2 then
        sprite = Actor.getWeaponAnimation(player)
    elseif kind == 1 then
        sprite = Actor.getShieldAnimation(player)
    end
    if sprite == nil then
        return
    end
    -- The equipment follows the body: a still chip of the item sheet, kept playing. The game
    -- turns it with the body to each motion by name, so every motion of the body is a range over
    -- that one frame; a motion it lacks would stop it and hide it.
    MossbellLib.clear(sprite)
    local texture = MossbellLib.addTexture(sprite, "Item/Texture/items.png")
    if texture == nil then
        return
    end
    local chip = MossbellLib.addChipData(sprite, texture)
    local column = kind == 2 and 0 or 1
    MossbellLib.ChipData.setChipRectangle(sprite, chip, column * 80, 0, 80, 80)
    local frame = MossbellLib.addAnimationData(sprite, chip, 1.0)
    MossbellLib.AnimationData.setDrawScale(sprite, -1, 0.5, 0.5)
    for _, motion in ipairs(MOTIONS) do
        local range = MossbellLib.addPlayRangeData(sprite, frame, frame)
        MossbellLib.setPlayRangeName(sprite, range, motion)
    end
    MossbellLib.setLoopPlay(sprite, true)
    MossbellLib.play(sprite)
end
