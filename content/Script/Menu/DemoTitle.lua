-- The title screen: the picture over the looping movie, the logo with its glint, the title
-- music and the menu. "update" returns what the player chose; the scene carries it out and
-- answers loads and saves through "setResult" (0 success, anything else failure).

local Common = Lua.require("Script.Lib.Common")
local Anim = Lua.dofile("Script/Lib/Anim.lua")
local CODE = Common.TITLE

local MENU_X, MENU_Y = 280, 284
local SKY_BOTTOM = 240
local SKY_STRIPS = 12
local MESSAGE_SECONDS = 2.5

local picture = nil
local logo = nil
local menu = nil
local replays = nil    -- the list of replay files while it is open
local question = nil   -- the question before a new game throws away a suspended one, while open
local message = nil    -- a text window telling the outcome of a choice
local messageLeft = 0.0
local chosen = CODE.NONE
local pending = nil    -- what "setResult" will report on
local replayName = ""
local suspendedGame = false  -- "つづきから" is offered
local replayEntry = 3  -- the index of "リプレイ", which carries no callback

local function showMessage(text)
    GeneralWindow.setText(message, text)
    messageLeft = MESSAGE_SECONDS
end

local function choose(code)
    chosen = code
end

local function closeReplays()
    if replays ~= nil then
        GeneralWindow.deleteWindow(replays)
        replays = nil
    end
end

local function chooseReplay(name)
    replayName = name
    closeReplays()
    choose(CODE.REPLAY)
end

-- The replay files in "Replay/", newest name last.
local function replayFiles()
    local names = {}
    for _, name in ipairs(Lua.dir("Replay/*.lrd")) do
        if name ~= "." and name ~= ".." then
            names[#names + 1] = name
        end
    end
    table.sort(names)
    return names
end

-- A replay's row: the time it was kept, read from its name ("replayYYYYMMDDhhmmss.lrd"); a
-- name of another form stands as it is.
local function replayLabel(name)
    local year, month, day, hour, minute, second =
        string.match(name, "^replay(%d%d%d%d)(%d%d)(%d%d)(%d%d)(%d%d)(%d%d)%.lrd$")
    if year == nil then
        return name
    end
    return string.format("%s/%s/%s %s:%s:%s", year, month, day, hour, minute, second)
end

local function openReplays()
    local names = replayFiles()
    if #names == 0 then
        showMessage("リプレイがありません。")
        return
    end
    replays = GeneralWindow.newWindow("Default")
    GeneralWindow.setWindowMode(replays, 1)
    GeneralWindow.setShowTitle(replays, true)
    GeneralWindow.setTitle(replays, "リプレイ")
    GeneralWindow.setLocation(replays, 200, 120)
    -- A list's rows start 76 pixels down under a title, 36 without; 24 more keep the last row
    -- clear of the bottom edge.
    GeneralWindow.setWindowSize(replays, 460, 100 + 40 * math.min(#names, 8))
    for _, name in ipairs(names) do
        GeneralWindow.addListItemEx(replays, replayLabel(name), chooseReplay, name)
    end
    GeneralWindow.setSelectItemIndex(replays, #names - 1)
end

local function closeQuestion()
    if question ~= nil then
        GeneralWindow.deleteWindow(question)
        question = nil
    end
end

local function answerQuestion(yes)
    closeQuestion()
    if yes then
        choose(CODE.NEW_GAME)
    end
end

-- A new game ends the suspended one for good: the player is asked first. The cursor starts on
-- "いいえ", and the cancel key answers so too.
local function askBeforeNewGame()
    question = GeneralWindow.newWindow("Default")
    GeneralWindow.setWindowMode(question, 1)
    GeneralWindow.setShowTitle(question, true)
    GeneralWindow.setTitle(question, "中断したゲームは消えます。本当によろしいですか？")
    -- Under a title a list's rows start 76 pixels down; 24 more keep the last row clear of the
    -- bottom edge.
    GeneralWindow.setLocation(question, 60, 200)
    GeneralWindow.setWindowSize(question, 680, 180)
    GeneralWindow.addListItemEx(question, "はい", answerQuestion, true)
    GeneralWindow.addListItemEx(question, "いいえ", answerQuestion, false)
    GeneralWindow.setSelectItemIndex(question, 1)
end

local function chooseNewGame()
    if suspendedGame then
        askBeforeNewGame()
    else
        choose(CODE.NEW_GAME)
    end
end

-- A suspended game that can be resumed comes first, as "つづきから".
local function buildMenu(suspended)
    local entries = suspended and 7 or 6
    menu = GeneralWindow.newWindow("Default")
    GeneralWindow.setWindowMode(menu, 1)
    GeneralWindow.setShowTitle(menu, false)
    GeneralWindow.setLocation(menu, MENU_X, MENU_Y - (entries - 6) * 40)
    GeneralWindow.setWindowSize(menu, 240, 60 + 40 * entries)
    replayEntry = entries - 3
    if suspended then
        GeneralWindow.addListItemEx(menu, "つづきから", choose, CODE.RESUME)
    end
    GeneralWindow.addListItemEx(menu, "はじめから", chooseNewGame)
    GeneralWindow.addListItemEx(menu, "ロード", choose, CODE.LOAD)
    GeneralWindow.addListItemEx(menu, "セーブ", choose, CODE.SAVE)
    GeneralWindow.addListItem(menu, "リプレイ")
    GeneralWindow.addListItemEx(menu, "おまけ", choose, CODE.EXTRAS)
    GeneralWindow.addListItemEx(menu, "おわる", choose, CODE.QUIT)
    GeneralWindow.setSelectItemIndex(menu, 0)

    message = GeneralWindow.newWindow("Default")
    GeneralWindow.setWindowMode(message, 0)
    GeneralWindow.setShowTitle(message, false)
    GeneralWindow.setLocation(message, 200, 180)
    GeneralWindow.setWindowSize(message, 400, 80)
end

-- The cursor starts on the first entry: "つづきから" when it is offered, else "はじめから".
-- The first argument, whether a common save was read, changes nothing in the menu.
function initialize(_, hasSuspendedGame)
    suspendedGame = hasSuspendedGame and true or false
    picture = Graphics.createTextureFromFile("Menu/Title/title.png")
    logo = MossbellLib.newObject()
    Anim.buildStrip(logo, "Menu/Title/logo.png", 512, 128, { 2.6, 0.12 }, "Glint")
    buildMenu(suspendedGame)
    Game.System.playBGM("BGM/bgm001.ogg", false)
end

-- A new game does not know its drugs: each shows a look of its own until the player names it.
local UNKNOWN_DRUGS = {
    { 620, "みどりの薬" },
    { 630, "むらさきの薬" },
}
local function hideDrugs()
    Game.Data.resetUnidentifiedItemInfo()
    for _, drug in ipairs(UNKNOWN_DRUGS) do
        Game.Data.addUnidentifiedItemInfo(drug[1], drug[2], true)
    end
end

-- A window over the menu takes the keys; the cancel key closes it.
local function updateOrCancel(window, close, seconds)
    if InputSystem.isPush(InputSystem.getVirtualKey(), Common.KEY.CANCEL) then
        close()
    else
        GeneralWindow.update(window, seconds)
    end
end

-- The list entry "リプレイ" carries no callback: the list of files opens from here.
local function menuDecided()
    return GeneralWindow.getSelectedItemIndex(menu) == replayEntry
        and InputSystem.isPush(InputSystem.getVirtualKey(), Common.KEY.DECIDE)
end

function update(dt)
    local seconds = tonumber(dt) or 0
    MossbellLib.update(logo, seconds)
    if messageLeft > 0 then
        messageLeft = messageLeft - seconds
        if messageLeft <= 0 or InputSystem.isPush(InputSystem.getVirtualKey(), Common.KEY.DECIDE) then
            messageLeft = 0
            return CODE.ACKNOWLEDGE
        end
        return CODE.NONE
    end
    if question ~= nil then
        updateOrCancel(question, closeQuestion, seconds)
    elseif replays ~= nil then
        updateOrCancel(replays, closeReplays, seconds)
    else
        GeneralWindow.update(menu, seconds)
        if menuDecided() then
            openReplays()
        end
    end
    local code = chosen
    chosen = CODE.NONE
    if code == CODE.NEW_GAME then
        hideDrugs()
    end
    pending = code
    return code
end

function setResult(result)
    local ok = tonumber(result) == 0
    if pending == CODE.LOAD then
        showMessage(ok and "ロードしました。" or "ロードできませんでした。")
    elseif pending == CODE.SAVE then
        showMessage(ok and "セーブしました。" or "セーブできませんでした。")
    elseif pending == CODE.REPLAY and not ok then
        showMessage("リプレイを読めませんでした。")
    end
    pending = nil
end

function getReplayFileName()
    return replayName
end

-- Called from the frame's render queue: everything is drawn at once.
function draw()
    if picture ~= nil then
        -- The sky lets the movie through, less and less towards the horizon; the land below is
        -- solid.
        local strip = SKY_BOTTOM / SKY_STRIPS
        for i = 0, SKY_STRIPS - 1 do
            local top = i * strip
            local alpha = 0.6 + 0.4 * (i + 1) / SKY_STRIPS
            Graphics.SpriteDraw.draw(picture, 0, top, 800, top + strip, 0, top, 800, top + strip, 0,
                                     1.0, 1.0, 1.0, alpha)
        end
        Graphics.SpriteDraw.draw(picture, 0, SKY_BOTTOM, 800, 600, 0, SKY_BOTTOM, 800, 600, 0, 1.0, 1.0, 1.0, 1.0)
    end
    MossbellLib.draw(logo, 144, 40)
    GeneralWindow.draw(menu)
    if replays ~= nil then
        GeneralWindow.draw(replays)
    end
    if question ~= nil then
        GeneralWindow.draw(question)
    end
    if messageLeft > 0 then
        GeneralWindow.draw(message)
    end
end
