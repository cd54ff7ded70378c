// Checks the built sample game's shop scripts as the game reads them, over stand-in modules: the
// price named at a pick-up, the shopkeeper's question at the door and what each answer does, the
// guards the robber story calls, and the guard's way to the robber.
#include "tests/content/ContentArchiveFixture.h"

namespace ContentTest {
namespace {

// A shop room (type 2) whose one gate is at (15, 6), a player carrying a list of items by name,
// the shop's record of the cell each good it offers lay on, and the floor's calls recorded in
// `world`.
constexpr const char* kShopWorld = R"(
world = { owed = 0, price = {}, items = {}, x = 13, y = 2, roomType = 2, money = 1000,
          robber = false, globals = {}, log = {}, adv = {}, put = {}, offered = {} }
local function logged(text) world.log[#world.log + 1] = text end
Dungeon = {
    Shop = { getTotalSellPrice = function() return world.owed end,
             sellItem = function() world.money = world.money - world.owed; world.owed = 0; world.offered = {} end,
             getItemCellPoint = function(item)
                 local cell = world.offered[item]
                 if cell then return cell[1], cell[2] end
             end },
    getRoomFromActor = function() return "room" end,
    checkRobber = function() return world.robber end,
    addLogMessage = logged,
    Adventure = { doAdventureScript = function(path) world.adv[#world.adv + 1] = path end },
    putItem = function(item, x, y, visible)
        world.put[#world.put + 1] = item .. "@" .. x .. "," .. y .. (visible and "" or " hidden")
        world.owed = world.owed - world.price[item]
        return x, y
    end,
}
Map = { Room = { getRoomType = function() return world.roomType end },
        getRoomGateCount = function() return 1 end,
        getRoomGate = function() return 15, 6 end }
Actor = { getCellPoint = function() return world.x, world.y end,
          Item = { getItemCount = function() return #world.items end,
                   getItem = function(_, i) return world.items[i + 1] end,
                   deleteItem = function(_, item)
                       for i, carried in ipairs(world.items) do
                           if carried == item then table.remove(world.items, i) return end
                       end
                   end } }
Item = { getDisplayName = function(item) return item end }
Game = { Data = { getGlobalInt = function(i) return world.globals[i] or 0 end,
                  setGlobalInt = function(i, v) world.globals[i] = v end,
                  getPlayerMoney = function() return world.money end } }
function pickUp(item, price, x, y)
    world.x, world.y = x, y
    world.items[#world.items + 1] = item
    world.offered[item] = { x, y }
    world.price[item] = price
    world.owed = world.owed + price
end
function frames(n) for _ = 1, n or 3 do ShopWatch.update("player") end end
)";

// A pick-up in the shop names the price once; walking next to the gate with goods unpaid asks
// once, and asks again only after the player stepped away from the door or took more goods
// there.
TEST_F(ContentArchiveTest, TheShopkeeperNamesThePriceAndAsksAtTheDoor) {
    lua_State* state = loadChunk("Script/Lib/ShopWatch.lua.lcd", false);
    ASSERT_NE(state, nullptr);
    lua_setglobal(state, "shopWatchChunk");
    ASSERT_TRUE(run(state, kShopWorld));
    ASSERT_TRUE(run(state, "shopWatchChunk()"));
    EXPECT_TRUE(run(state, R"(
        frames()
        assert(#world.log == 0 and #world.adv == 0)
        pickUp("剣", 500, 13, 2)
        frames()
        assert(#world.log == 1 and world.log[1] == "店主「そちらは500円です。」", world.log[1])
        world.x, world.y = 15, 5
        frames()
        assert(#world.adv == 1 and world.adv[1] == "Actor/NonPlayer/VNDR/Event/Warn.lua")
        assert(world.globals[100] == 4)
        world.x = 16
        frames()
        assert(#world.adv == 1, "asked again along the door")
        world.x, world.y = 16, 4
        frames()
        world.x, world.y = 15, 5
        frames()
        assert(#world.adv == 2, "not asked after stepping back to the door")
        pickUp("盾", 300, 15, 5)
        frames()
        assert(#world.adv == 3, "not asked about goods taken at the door")
        assert(world.log[#world.log] == "店主「そちらは300円です。」", world.log[#world.log])
    )"));
}

// Outside a shop room, after a robbery, or with nothing owed, nothing is said or asked.
TEST_F(ContentArchiveTest, TheShopkeeperKeepsQuietOutsideHisShop) {
    const char* const cases[] = {
        "world.roomType = 0",
        "world.robber = true",
    };
    for (const char* setting : cases) {
        SCOPED_TRACE(setting);
        lua_State* state = loadChunk("Script/Lib/ShopWatch.lua.lcd", false);
        ASSERT_NE(state, nullptr);
        lua_setglobal(state, "shopWatchChunk");
        ASSERT_TRUE(run(state, kShopWorld));
        ASSERT_TRUE(run(state, "shopWatchChunk()"));
        ASSERT_TRUE(run(state, setting));
        EXPECT_TRUE(run(state, R"(
            frames()
            pickUp("剣", 500, 15, 5)
            frames()
            assert(#world.log == 0 and #world.adv == 0)
        )"));
    }
}

// Each answer to the question, as the warning story hands it back through global int 104.
TEST_F(ContentArchiveTest, EachAnswerAtTheShopDoorSettlesAsChosen) {
    struct Case {
        int answer;
        int money;
        const char* expected;
    };
    const Case cases[] = {
        {1, 1000,
         "assert(world.owed == 0 and world.money == 200 and #world.items == 2 and "
         "world.log[#world.log] == '店主「800円いただきます。まいどあり！」')"},
        {1, 700,
         "assert(world.owed == 800 and world.money == 700 and "
         "world.log[#world.log] == '店主「お代は800円です。お金が足りませんよ。」')"},
        {2, 1000, "assert(world.owed == 800 and #world.items == 2 and #world.put == 0)"},
        {3, 1000,
         "assert(world.owed == 0 and #world.items == 0 and world.put[1] == '剣@13,2' and "
         "world.put[2] == '盾@17,3' and world.log[#world.log] == '盾を店に戻した。')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        lua_State* state = loadChunk("Script/Lib/ShopWatch.lua.lcd", false);
        ASSERT_NE(state, nullptr);
        lua_setglobal(state, "shopWatchChunk");
        ASSERT_TRUE(run(state, kShopWorld));
        ASSERT_TRUE(run(state, "shopWatchChunk()"));
        ASSERT_TRUE(run(state, ("world.money = " + std::to_string(c.money) +
                                "\nframes() pickUp('剣', 500, 13, 2) frames() pickUp('盾', 300, 17, 3) frames()"
                                "\nworld.x, world.y = 15, 5 frames()"
                                "\nworld.globals[104] = " +
                                std::to_string(c.answer) +
                                " frames()"
                                "\nassert(world.globals[104] == 0)")
                                   .c_str()));
        EXPECT_TRUE(run(state, c.expected));
    }
}

// The warning story hands back the answer chosen; the cancel key (the last answer) puts the
// goods back rather than making the player a thief.
TEST_F(ContentArchiveTest, TheWarningStoryHandsBackTheAnswerAndCancelPutsBack) {
    for (const int chosen : {0, 1, 2}) {
        SCOPED_TRACE(chosen);
        lua_State* state = loadChunk("Actor/NonPlayer/VNDR/Event/Warn.lua.lcd", false);
        ASSERT_NE(state, nullptr);
        ASSERT_TRUE(run(state, ("globals = {}\n"
                                "Game = { Data = { setGlobalInt = function(i, v) globals[i] = v end } }\n"
                                "Dungeon = { Shop = { getTotalSellPrice = function() return 800 end } }\n"
                                "function ADV_choose(question, answers)\n"
                                "  assert(question:find('800円', 1, true) and #answers == 3)\n"
                                "  last = answers[#answers]\n"
                                "  return " +
                                std::to_string(chosen) + " end\n")
                                   .c_str()));
        ASSERT_TRUE(call(state, 0, "warn"));
        EXPECT_TRUE(run(
            state, ("assert(globals[104] == " + std::to_string(chosen + 1) + " and last == '品物を戻す')").c_str()));
    }
}

// The robber story brings two guards at once, each into a free cell drawn in a room at random,
// out of the thief's sight: a point in the thief's room, within five cells of him or on his
// screen is drawn again; when none fits, the farthest point outside his room serves; with no
// free cell, none arrives. The thief stands at (10, 10) in room A.
TEST_F(ContentArchiveTest, TheRobberStoryBringsTheGuardsOutOfTheThiefsSight) {
    struct Case {
        const char* draws;  // {room, x, y} drawn in turn, over and over
        const char* sight;  // whether (x, y) is on the thief's screen
        const char* arrived;
    };
    const Case cases[] = {
        {"{'A', 30, 10}, {'B', 15, 14}, {'C', 30, 20}", "false", "30,20 30,20"},
        {"{'B', 17, 10}, {'C', 10, 16}", "math.abs(x - 10) < 8 and math.abs(y - 10) < 6", "10,16 10,16"},
        {"{'A', 30, 10}, {'B', 12, 11}, {'B', 13, 8}", "false", "13,8 13,8"},
        {"{'B', -1, -1}", "false", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draws);
        lua_State* state = loadChunk("Actor/NonPlayer/VNDR/Event/Robber.lua.lcd", false);
        ASSERT_NE(state, nullptr);
        ASSERT_TRUE(run(state, (std::string("draws, drawn, arrived = {") + c.draws +
                                "}, 0, {}\n"
                                "function ADV_say() end function ADV_wait() end\n"
                                "Actor = { getCellPoint = function(a) assert(a == 'thief') return 10, 10 end }\n"
                                "Dungeon = { getPlayer = function() return 'thief' end,\n"
                                "  getRoomFromActor = function(a) assert(a == 'thief') return 'A' end,\n"
                                "  getRandomRoom = function() drawn = drawn % #draws + 1 return draws[drawn][1] end,\n"
                                "  getRandomRoomPoint = function(room, free) assert(room == draws[drawn][1] and free)\n"
                                "    return draws[drawn][2], draws[drawn][3] end,\n"
                                "  checkPointInActorSight = function(x, y, a) assert(a == 'thief') return " +
                                c.sight +
                                " end,\n"
                                "  arrivalActor = function(folder, x, y) assert(folder == 'Actor/Enemy/GURD/GURD01/')\n"
                                "    arrived[#arrived + 1] = x .. ',' .. y end }\n")
                                   .c_str()));
        ASSERT_TRUE(call(state, 0, "robber"));
        ASSERT_TRUE(run(state, "result = table.concat(arrived, ' ')"));
        lua_getglobal(state, "result");
        EXPECT_STREQ(lua_tostring(state, -1), c.arrived);
        lua_pop(state, 1);
    }
}

// The guard walks the shortest way round a wall to a robber out of its sight; in sight, beside
// the robber or with no way there, the shared AI takes the turn. The floor, 5 x 3, "#" walls:
//   . . P . .
//   . # # # #
//   . . G . .
TEST_F(ContentArchiveTest, TheGuardWalksTheShortestWayToTheRobber) {
    struct Case {
        const char* setup;
        const char* expected;
    };
    const Case cases[] = {
        {"guard, robber, sight = {2, 2}, {2, 0}, false", "step6 end"},
        {"guard, robber, sight = {2, 2}, {2, 0}, true", "ai"},
        {"guard, robber, sight = {2, 2}, {3, 1}, false", "ai"},
        {"guard, robber, sight = {2, 2}, {2, 0}, false walls['0,1'] = true", "ai"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setup);
        lua_State* state = loadChunk("Actor/Enemy/GURD/GURD01/actor.lua.lcd", false);
        ASSERT_NE(state, nullptr);
        ASSERT_TRUE(run(state,
                        "calls, walls = {}, { ['1,1'] = true, ['2,1'] = true, ['3,1'] = true, ['4,1'] = true }\n"
                        "local function log(text) calls[#calls + 1] = text end\n"
                        "Lua = { require = function() end }\n"
                        "EnemyAI = { step = function(a, x, y, d) assert(a == 'guard' and x == 2 and y == 2)\n"
                        "                        log('step' .. d) return true end,\n"
                        "            takeTurn = function(a) log('ai') end }\n"
                        "Actor = { getCellPoint = function(a) local p = a == 'guard' and guard or robber\n"
                        "                                      return p[1], p[2] end,\n"
                        "          isAlive = function() return true end,\n"
                        "          endTurn = function(a) log('end') end }\n"
                        "Dungeon = { getPlayer = function() return 'robber' end,\n"
                        "            checkActorInSight = function() return sight end,\n"
                        "            isMovableCellType = function(a, x, y) return not walls[x .. ',' .. y] end }\n"
                        "Map = { getMapSize = function() return 5, 3 end }\n"));
        ASSERT_TRUE(call(state, 0, "guard"));
        ASSERT_TRUE(run(state, (std::string(c.setup) +
                                "\nActor.initialize('guard') Actor.onTurn()\nresult = table.concat(calls, ' ')")
                                   .c_str()));
        lua_getglobal(state, "result");
        EXPECT_STREQ(lua_tostring(state, -1), c.expected);
        lua_pop(state, 1);
    }
}

}  // namespace
}  // namespace ContentTest
