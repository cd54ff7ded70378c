-- Appended to the soak's copy of the demo dungeon's exit (the last floor's stairs): the soak
-- counts the dives that cleared the dungeon by this line on stderr.
local soakLeaveDungeon = Game.Action.startAction
function Game.Action.startAction()
    io.stderr:write("Soak: the demo dungeon cleared\n")
    soakLeaveDungeon()
end
