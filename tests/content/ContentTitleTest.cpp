// Checks the built sample game's title script as the game reads it, over stand-in modules whose
// list windows move and decide as the game's do: where the menu's cursor rests, and the question
// a new game asks before it throws away a suspended game.
#include "tests/content/ContentArchiveFixture.h"

namespace ContentTest {
namespace {

// The title's modules. A list window keeps its entries and cursor; its update moves the cursor
// round the list on up or down and calls the chosen entry's callback on decide (with its value,
// when it has one, and its index), as the game's list does. `frame(key)` is one update with the
// key pushed ("up", "down", "decide", "cancel" or nil) and gives what the script returned.
constexpr const char* kTitleWorld = R"(
pushed = {}
windows = {}
drugs = {}
local KEYS = { up = 0, down = 2, decide = 5, cancel = 6 }
GeneralWindow = {
    newWindow = function()
        local window = { items = {}, selected = -1, open = true }
        windows[#windows + 1] = window
        return window
    end,
    deleteWindow = function(window) window.open = false end,
    setWindowMode = function() end,
    setShowTitle = function() end,
    setTitle = function(window, text) window.title = text end,
    setText = function(window, text) window.text = text end,
    setLocation = function() end,
    setWindowSize = function() end,
    addListItem = function(window, label) window.items[#window.items + 1] = { label = label } end,
    addListItemEx = function(window, label, callback, value)
        window.items[#window.items + 1] = { label = label, callback = callback, value = value }
    end,
    setSelectItemIndex = function(window, index) window.selected = index end,
    getSelectedItemIndex = function(window) return window.selected end,
    update = function(window)
        local count = #window.items
        if pushed[KEYS.up] then
            window.selected = (window.selected - 1) % count
        elseif pushed[KEYS.down] then
            window.selected = (window.selected + 1) % count
        elseif pushed[KEYS.decide] then
            local item = window.items[window.selected + 1]
            if item.callback ~= nil and item.value ~= nil then
                item.callback(item.value, window.selected)
            elseif item.callback ~= nil then
                item.callback(window.selected)
            end
        end
    end,
    draw = function(window) window.drawn = true end,
}
InputSystem = {
    getVirtualKey = function() return "keys" end,
    isPush = function(_, key) return pushed[key] == true end,
}
Graphics = { createTextureFromFile = function() return "picture" end, SpriteDraw = { draw = function() end } }
MossbellLib = { newObject = function() return {} end, update = function() end, draw = function() end }
Game = {
    System = { playBGM = function() end },
    Data = {
        resetUnidentifiedItemInfo = function() drugs = {} end,
        addUnidentifiedItemInfo = function(id, name, hidden) drugs[#drugs + 1] = id end,
    },
}
local Anim = { buildStrip = function() end }
Lua = {
    require = function(name)
        assert(name == "Script.Lib.Common", name)
        return commonChunk()
    end,
    dofile = function() return Anim end,
    dir = function() return {} end,
}
function frame(key)
    pushed = {}
    if key ~= nil then pushed[KEYS[key]] = true end
    local code = update(1 / 60)
    pushed = {}
    return code
end
function menu() return windows[1] end
-- The question window, when one is open.
function question()
    local last = windows[#windows]
    if #windows > 2 and last.open then return last end
    return nil
end
)";

class ContentTitleTest : public ContentArchiveTest {
protected:
    // A fresh state with the stand-ins, the title script run and its "initialize" called.
    lua_State* startTitle(bool hasCommonSave, bool hasSuspendedGame) {
        lua_State* state = loadChunk("Script/Menu/DemoTitle.lua.lcd", false);
        if (state == nullptr) return nullptr;
        lua_setglobal(state, "titleChunk");
        Bytes common;
        if (!readEntry(*reader_, "Script/Lib/Common.lua.lcd", common)) return nullptr;
        if (luaL_loadbuffer(state, reinterpret_cast<const char*>(common.data()), common.size(), "Common") != 0) {
            ADD_FAILURE() << lua_tostring(state, -1);
            return nullptr;
        }
        lua_setglobal(state, "commonChunk");
        if (!run(state, kTitleWorld) || !run(state, "titleChunk()")) return nullptr;
        const std::string call = std::string("initialize(") + (hasCommonSave ? "true" : "false") + ", " +
                                 (hasSuspendedGame ? "true" : "false") + ")";
        if (!run(state, call.c_str())) return nullptr;
        return state;
    }
};

// The cursor rests on the first entry: "つづきから" when it is offered, else "はじめから",
// whether a common save exists or not.
TEST_F(ContentTitleTest, TheCursorRestsOnTheFirstEntry) {
    struct Case {
        bool save;
        bool suspended;
        const char* first;
    };
    for (const Case& c :
         {Case{false, false, "はじめから"}, Case{true, false, "はじめから"}, Case{true, true, "つづきから"}}) {
        SCOPED_TRACE(std::string("save ") + (c.save ? "yes" : "no") + ", suspended " + (c.suspended ? "yes" : "no"));
        lua_State* state = startTitle(c.save, c.suspended);
        ASSERT_NE(state, nullptr);
        const std::string check = std::string("assert(menu().selected == 0, menu().selected)\n") +
                                  "assert(menu().items[1].label == '" + c.first + "', menu().items[1].label)";
        EXPECT_TRUE(run(state, check.c_str()));
    }
}

// "はじめから" while "つづきから" is offered asks first, the cursor on "いいえ": "はい" gives the
// new game (its drugs hidden), "いいえ" and the cancel key close the question and the menu takes
// the keys again, where "はじめから" asks anew. Without a suspended game there is nothing to
// lose: "はじめから" starts at once.
TEST_F(ContentTitleTest, ANewGameAsksFirstOnlyOverASuspendedGame) {
    struct Case {
        const char* answer;
        const char* expected;
    };
    const Case cases[] = {
        {"assert(frame('up') == 0); code = frame('decide')",
         "assert(code == 1, code) assert(question() == nil) assert(#drugs == 2)"},
        {"code = frame('decide')",
         "assert(code == 0, code) assert(question() == nil) assert(#drugs == 0)\n"
         "assert(frame('decide') == 0) assert(question() ~= nil, 'the menu asks again')"},
        {"code = frame('cancel')",
         "assert(code == 0, code) assert(question() == nil) assert(#drugs == 0)\n"
         "assert(frame('decide') == 0) assert(question() ~= nil, 'the menu asks again')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        lua_State* state = startTitle(true, true);
        ASSERT_NE(state, nullptr);
        ASSERT_TRUE(run(state, R"(
            assert(frame('down') == 0 and menu().items[menu().selected + 1].label == 'はじめから')
            assert(frame('decide') == 0, 'no new game before the answer')
            local asked = question()
            assert(asked ~= nil, 'no question')
            assert(string.find(asked.title, '中断したゲームは消えます', 1, true), asked.title)
            assert(#asked.items == 2 and asked.items[1].label == 'はい' and asked.items[2].label == 'いいえ')
            assert(asked.selected == 1, asked.selected)
            draw()
            assert(asked.drawn, 'the question is drawn')
            -- While it is open the menu keeps its cursor.
            assert(frame('down') == 0 and frame('down') == 0)
            assert(menu().selected == 1 and asked.selected == 1)
        )"));
        EXPECT_TRUE(run(state, c.answer));
        EXPECT_TRUE(run(state, c.expected));
    }
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "no suspended game, a common save" : "nothing saved");
        lua_State* state = startTitle(save, false);
        ASSERT_NE(state, nullptr);
        EXPECT_TRUE(run(state, "assert(frame('decide') == 1) assert(#windows == 2) assert(#drugs == 2)"));
    }
}

}  // namespace
}  // namespace ContentTest
