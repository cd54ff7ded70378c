// Checks the built sample data as the game reads it: the seven archives open with the game's
// options, every entry the start-up and the first scenes open is there under its stored
// lower-case name, and the entries are what their readers expect (chunks that load, fonts
// with their pages and glyphs, decodable textures of the right size, canonical WAV headers).
#include <map>

#include "tests/content/ContentArchiveFixture.h"

namespace ContentTest {
namespace {

TEST_F(ContentArchiveTest, EveryStartupEntryIsStoredUnderItsLowerCaseName) {
    // Case folding on, the way the game opens its archives.
    for (const char* name : kStartupEntries) {
        // readEntry already reports a missing entry. An entry that is present must also hold at
        // least one byte.
        Bytes data;
        if (readEntry(*reader_, name, data)) {
            EXPECT_FALSE(data.empty()) << name;
        }
    }
    // Without folding only the stored name matches: the packer wrote lower-case names.
    const auto exact = openReader(false);
    // Each name is folded with lowerBackslashed and opened on a reader that does no folding. The
    // open succeeds only when the archive holds exactly that lower-case, backslashed form.
    for (const char* name : kStartupEntries) {
        const std::string stored = lowerBackslashed(name);
        // Every stored name must fit within 64 UTF-16 code units.
        EXPECT_LE(wide(stored).size(), 64u) << stored;
        EXPECT_TRUE(exact->open(wide(stored))) << "not stored in lower case: " << stored;
        exact->close();
    }
}

TEST_F(ContentArchiveTest, EveryScriptChunkLoads) {
    // Loads each chunk without running it. A syntax or format error shows up as a failure that
    // names the entry, and each state is kept for TearDown.
    for (const char* name : kScripts) EXPECT_NE(loadChunk(name, false), nullptr) << name;
}

TEST_F(ContentArchiveTest, ItemSetupRegistersUniqueKindsWithFolders) {
    // Running the chunk only defines setup. The stubs below then call setup with a Game.Data that
    // raises an error on any read.
    lua_State* state = loadChunk("Script/Item/ItemSetup.lua.lcd", true);
    ASSERT_NE(state, nullptr);
    // Start-up runs this before the game data exist: Game.Data must stay untouched.
    ASSERT_TRUE(run(state,
                    "registered = {}\n"
                    "Game = { Data = setmetatable({}, { __index = function(_, k) error('Game.Data.' .. k) end }) }\n"
                    "function addItemInfo(factory, id, folder)\n"
                    "  assert(factory ~= nil, 'no factory')\n"
                    "  registered[#registered + 1] = { id = id, folder = folder }\n"
                    "end\n"
                    "function addCategoryName() end\n"
                    "setup(true)\n"));
    // Checks what setup recorded. There must be at least one kind, and each id must be a
    // non-negative integer: kind.id % 1 == 0 rejects 2.5. No id may appear twice. Each folder must
    // match ^Item/.+/$, so "Item/A/" passes and "Item//" fails because .+ needs at least one
    // character. Kind 20 must be among the kinds.
    ASSERT_TRUE(run(
        state,
        "local seen = {}\n"
        "assert(#registered > 0, 'no item kind registered')\n"
        "for _, kind in ipairs(registered) do\n"
        "  assert(type(kind.id) == 'number' and kind.id % 1 == 0 and kind.id >= 0, 'bad id')\n"
        "  assert(not seen[kind.id], 'duplicate id ' .. kind.id)\n"
        "  seen[kind.id] = true\n"
        "  assert(type(kind.folder) == 'string' and kind.folder:match('^Item/.+/$'), 'bad folder for ' .. kind.id)\n"
        "end\n"
        "assert(seen[20], 'the worn-out amulet 20 must be a registered kind')\n"));
}

// Every script an item kind names is in the archives, and every kind the player can carry names
// the script that puts it down: the item menu offers "置く" for each of them.
TEST_F(ContentArchiveTest, ItemKindsNameScriptsThatExist) {
    // The kind list is read first. Each addItemInfo call appends its folder, and the folders are
    // joined with newlines into one global, so C++ can fetch them as a single string.
    lua_State* kinds = loadChunk("Script/Item/ItemSetup.lua.lcd", true);
    ASSERT_NE(kinds, nullptr);
    ASSERT_TRUE(run(kinds,
                    "folders = {}\n"
                    "function addItemInfo(_, id, folder) folders[#folders + 1] = folder end\n"
                    "function addCategoryName() end\n"
                    "setup(true)\n"
                    "folderList = table.concat(folders, '\\n')\n"));
    lua_getglobal(kinds, "folderList");
    // lua_tostring gives null for nil. In that case folderList is empty, the loop checks nothing,
    // and only the count check at the end fails.
    const std::string folderList = lua_tostring(kinds, -1) != nullptr ? lua_tostring(kinds, -1) : "";
    std::istringstream folders(folderList);
    std::string folder;
    int checked = 0;
    while (std::getline(folders, folder)) {
        // Each folder ends with a slash, so appending setup.lua.lcd names the kind's set-up chunk.
        // The chunk is loaded without running so the stubs can go in first.
        lua_State* state = loadChunk(folder + "setup.lua.lcd", false);
        ASSERT_NE(state, nullptr) << folder;
        // Everything the set-up calls is recorded; only the script names and the category count.
        ASSERT_TRUE(
            run(state,
                "local any\n"
                "any = setmetatable({}, { __index = function() return any end, __call = function() return any end })\n"
                "setmetatable(_G, { __index = function() return any end })\n"
                "scripts, category = {}, -1\n"
                "Item = setmetatable({ Status = any }, { __index = function(_, name)\n"
                "  return function(_, value)\n"
                "    if name == 'setItemType' then category = value end\n"
                "    if name:match('ScriptFileName$') then scripts[name] = value end\n"
                "  end\n"
                "end })\n"));
        // The main chunk runs only after the stubs are set. Any global it reads falls back to
        // `any`, a table that returns itself when indexed or called, so unknown calls chain
        // without errors. Every Item method becomes a recorder.
        ASSERT_TRUE(call(state, 0, folder.c_str())) << folder;
        // category stays -1 when initialize never calls setItemType, and -1 counts as carried.
        // Every category except 7, 11 and 12 must set setItemPutScriptFileName.
        ASSERT_TRUE(run(state,
                        "initialize(true)\n"
                        "local carried = category ~= 7 and category ~= 11 and category ~= 12\n"
                        "missingPut = carried and scripts.setItemPutScriptFileName == nil\n"
                        "local names = {}\n"
                        "for _, path in pairs(scripts) do names[#names + 1] = path end\n"
                        "scriptList = table.concat(names, '\\n')\n"));
        lua_getglobal(state, "missingPut");
        EXPECT_FALSE(lua_toboolean(state, -1)) << folder << " can be carried but names no put script";
        lua_getglobal(state, "scriptList");
        // Each named path gets .lcd appended to name its archive entry, so a kind naming
        // Script/Item/Action/Stairs.lua is looked up as Script/Item/Action/Stairs.lua.lcd.
        std::istringstream scripts(lua_tostring(state, -1) != nullptr ? lua_tostring(state, -1) : "");
        std::string script;
        while (std::getline(scripts, script)) {
            Bytes chunk;
            EXPECT_TRUE(readEntry(*reader_, script + ".lcd", chunk)) << folder << " names " << script;
        }
        // Counts the folders whose checks ran. More than 10 are required, so an empty or cut-short
        // kind list cannot pass.
        ++checked;
    }
    EXPECT_GT(checked, 10);
}

TEST_F(ContentArchiveTest, PlayerSetupStaysOffFloorAndGameData) {
    // Loaded without running, so the main chunk sees the stubs below.
    lua_State* setup = loadChunk("Actor/Player/HERO/setup.lua.lcd", false);
    ASSERT_NE(setup, nullptr);
    // Modules the set-up may use record their calls; the floor modules and Game.Data fail.
    ASSERT_TRUE(run(
        setup,
        "calls = {}\n"
        "local function recorder(prefix)\n"
        "  return setmetatable({}, { __index = function(t, k)\n"
        "    local f = function(...) calls[prefix .. k] = { ... } end\n"
        "    rawset(t, k, f) return f end })\n"
        "end\n"
        "local forbidden = setmetatable({}, { __index = function(_, k) error('floor or game data used: ' .. k) end })\n"
        "Actor = recorder('Actor.') Actor.Status = recorder('Actor.Status.')\n"
        "MossbellLib = recorder('MossbellLib.') DamageCalculate = recorder('DamageCalculate.')\n"
        "Dungeon = forbidden Map = forbidden Game = { Data = forbidden }\n"
        "required = {}\n"
        "Lua = { require = function(name) required[name] = true end }\n"
        "ActorLook = { build = function(sprite, sheet) looks = (looks or 0) + 1 bodySheet = sheet end }\n"
        "ConditionLook = { build = function(sprite) marksBuilt = sprite end }\n"
        "function Actor.getConditionAnimation(a) return { of = a } end\n"
        "function Actor.Status.getDirection(a) return 4 end\n"));
    // The main chunk runs only after every stub is in place, so anything it does at load time
    // reaches the recorders and not real modules.
    ASSERT_TRUE(call(setup, 0, "setup.lua main chunk"));
    // setActor hands over the player table. setup must then give that table actor ID 1 and a name
    // and require both look libraries. It must build the condition marks from the table
    // getConditionAnimation returns, whose `of` field ties it back to the player, and build the
    // body exactly once. setupAnimation then builds the body a second time.
    ASSERT_TRUE(
        run(setup,
            "local player = {}\n"
            "setActor(player)\n"
            "setup()\n"
            "local id = calls['Actor.setActorID']\n"
            "assert(id and id[1] == player and id[2] == 1, 'the player must get actor ID 1')\n"
            "assert(calls['Actor.setName'] and calls['Actor.setName'][1] == player, 'the player needs a name')\n"
            "assert(required['Script.Lib.ConditionLook'] and marksBuilt and marksBuilt.of == player,\n"
            "  'the player needs its condition marks')\n"
            "assert(required['Script.Lib.ActorLook'] and looks == 1, 'the player needs its body')\n"
            "setupAnimation()\n"
            "assert(looks == 2, 'the player rebuilds its own look')\n"));
    // bodySheet is the sheet passed to the last ActorLook.build, and it must be a readable entry.
    // The pop returns the stack to where it was.
    lua_getglobal(setup, "bodySheet");
    Bytes sheet;
    EXPECT_TRUE(lua_tostring(setup, -1) != nullptr && readEntry(*reader_, lua_tostring(setup, -1), sheet));
    lua_pop(setup, 1);

    // A separate state for the actor script, so its own stub Actor table does not mix with the
    // set-up's recorders.
    lua_State* actor = loadChunk("Actor/Player/HERO/actor.lua.lcd", false);
    ASSERT_NE(actor, nullptr);
    ASSERT_TRUE(run(actor,
                    "Actor = { Status = {}, Event = {}, Command = {} }\n"
                    "Lua = { require = function(name) required = name end }\n"
                    "ShopWatch = { update = function(p) watched = p end }\n"));
    ASSERT_TRUE(call(actor, 0, "actor.lua main chunk"));
    // initialize must exist once the main chunk has run. It receives the player table that the
    // turn and command checks below compare against.
    ASSERT_TRUE(run(actor, "assert(type(Actor.initialize) == 'function') player = {} Actor.initialize(player)\n"));
    // Every frame of the player's turn the shopkeeper watches the player.
    ASSERT_TRUE(
        run(actor,
            "Actor.onTurn()\n"
            "assert(required == 'Script.Lib.ShopWatch' and watched == player, 'the shop watch sees the player')\n"));
    // The attack and shoot keys each queue their action and end the player's turn.
    ASSERT_TRUE(run(actor,
                    "pushed, ended = {}, 0\n"
                    "Actor.Action = { pushAction = function(a, path) pushed[#pushed + 1] = path end }\n"
                    "function Actor.endTurn(a) ended = ended + 1 end\n"
                    "Actor.Command.doActorAttack(0)\n"
                    "Actor.Command.doActorShoot(0)\n"
                    "assert(pushed[1] == 'Script/Action/Attack.lua', 'attack: ' .. tostring(pushed[1]))\n"
                    "assert(pushed[2] == 'Script/Action/Shoot.lua', 'shoot: ' .. tostring(pushed[2]))\n"
                    "assert(ended == 2, 'each command ends the turn')\n"));
}

// Equipping is told once, by the item menu's host, the only one with the floor; every host draws
// the look, and the hosts that dress the player again on every floor and after a load tell nothing.
TEST_F(ContentArchiveTest, EquippingIsToldOnlyWhereTheFloorIsAtHand) {
    lua_State* attach = loadChunk("Script/Item/Action/Attach.lua.lcd", false);
    ASSERT_NE(attach, nullptr);
    // The stub Lua.require returns the same table, holding the player's name, for any module. It
    // is installed before the main chunk runs.
    ASSERT_TRUE(run(attach, "Lua = { require = function() return { PLAYER_NAME = '旅人' } end }\n"));
    ASSERT_TRUE(call(attach, 0, "Attach.lua main chunk"));
    // Calls attach twice with the same stubs except Dungeon. With Dungeon present, exactly one
    // line is logged, equal to the expected colour-tagged text, and MossbellLib is called to draw.
    // With Dungeon set to nil, the log still holds one line, so the second call logged nothing,
    // and drawing still happened.
    ASSERT_TRUE(
        run(attach,
            "logged = {}\n"
            "local drawn = 0\n"
            "Item = { getDisplayName = function() return '銅の剣' end, getItemType = function() return 2 end }\n"
            "Actor = { getWeaponAnimation = function() return {} end }\n"
            "MossbellLib = setmetatable({}, { __index = function() return function() drawn = drawn + 1 end end })\n"
            "Dungeon = { addLogMessage = function(text) logged[#logged + 1] = text end }\n"
            "attach({}, {})\n"
            "assert(#logged == 1 and logged[1] == '<0:COLOR>旅人</COLOR>は銅の剣を装備した。',\n"
            "  'the menu tells the equipping: ' .. tostring(logged[1]))\n"
            "assert(drawn > 0, 'the menu draws the look')\n"
            "Dungeon = nil\n"
            "drawn = 0\n"
            "attach({}, {})\n"
            "assert(#logged == 1, 'dressing the player again tells nothing')\n"
            "assert(drawn > 0, 'dressing the player draws the look')\n"));
}

// The enemies' AI on stand-in modules: it attacks a neighbour, chases a player in sight around
// a blocked cell, wanders otherwise, and ends the turn on every path.
TEST_F(ContentArchiveTest, EnemyAIAttacksChasesOrWandersAndAlwaysEndsTheTurn) {
    lua_State* ai = loadChunk("Script/Lib/EnemyAI.lua.lcd", false);
    ASSERT_NE(ai, nullptr);
    // reset places the enemy at (5, 5) and the player at (px, py), or removes the player when px
    // is nil. It also sets whether the player is in sight and closes the cells named as "x,y".
    // isMovable answers true only when the step argument is given and the cell is open.
    ASSERT_TRUE(
        run(ai,
            "enemy, player = {}, {}\n"
            "pos = {}\n"
            "function reset(px, py, sight, blocked)\n"
            "  calls, pos[enemy], pos[player], inSight, closed = {}, {5, 5}, px and {px, py}, sight, blocked or {}\n"
            "end\n"
            "local function log(text) calls[#calls + 1] = text end\n"
            "Actor = { Status = {}, Action = {} }\n"
            "function Actor.getCellPoint(a) local p = pos[a] if p then return p[1], p[2] end end\n"
            "function Actor.isAlive(a) return true end\n"
            "function Actor.endTurn(a) assert(a == enemy) log('end') end\n"
            "function Actor.Status.setDirection(a, d) log('dir' .. d) end\n"
            "function Actor.Action.pushAction(a, path) log('push ' .. path) end\n"
            "function Actor.Action.doMove(a, dx, dy) log('move ' .. dx .. ',' .. dy) end\n"
            "Dungeon = {}\n"
            "function Dungeon.getPlayer() return pos[player] and player end\n"
            "function Dungeon.checkAttackPossible() return true end\n"
            "function Dungeon.checkActorInSight() return inSight end\n"
            "function Dungeon.isMovable(a, x, y, step) return step and not closed[x .. ',' .. y] end\n"
            "Lua = { Random = { getRange = function(lo, hi) return 2 end } }\n"));
    // The main chunk defines EnemyAI once. All the cases reuse this state, and reset clears the
    // call log between them.
    ASSERT_TRUE(call(ai, 0, "EnemyAI main chunk"));
    struct Case {
        const char* setup;
        const char* expected;
    } cases[] = {
        {"reset(6, 4, true)", "dir1 push Script/Action/Attack.lua end"},
        {"reset(8, 8, true)", "dir3 move 1,1 end"},
        {"reset(8, 8, true, { ['6,6'] = true })", "dir4 move 0,1 end"},
        {"reset(8, 8, false)", "dir2 move 1,0 end"},
        {"reset(nil)", "dir2 move 1,0 end"},
        {"reset(nil, nil, false, { ['5,4']=1, ['6,4']=1, ['6,5']=1, ['6,6']=1, ['5,6']=1, ['4,6']=1, ['4,5']=1, "
         "['4,4']=1 })",
         "end"},
    };
    for (const Case& c : cases) {
        // Appends the turn call and flattens the log with spaces, so each expected string lists
        // the calls in order, ending in "end".
        const std::string code = std::string(c.setup) +
                                 "\nEnemyAI.takeTurn(enemy, 'Script/Action/Attack.lua')\n"
                                 "result = table.concat(calls, ' ')\n";
        ASSERT_TRUE(run(ai, code.c_str())) << c.setup;
        lua_getglobal(ai, "result");
        EXPECT_STREQ(lua_tostring(ai, -1), c.expected) << c.setup;
        // Pops the result pushed above, so the stack does not grow across cases.
        lua_pop(ai, 1);
    }
}

// The berserk player's turn on stand-in modules: it strikes any neighbour (searching from a
// random direction), else steps somewhere it can, and does nothing without a cell or a way out.
TEST_F(ContentArchiveTest, BerserkMachineStrikesANeighbourOrStumbles) {
    // Run before the stubs exist, so the main chunk must only define AI.Machine and must not touch
    // Actor or Dungeon while it loads.
    lua_State* ai = loadChunk("Script/Actor/AI/AIMachine.lua.lcd", true);
    ASSERT_NE(ai, nullptr);
    ASSERT_TRUE(run(ai,
                    "player = {}\n"
                    "function reset(at, actors, blocked)\n"
                    "  calls, here, occupied, closed = {}, at, actors or {}, blocked or {}\n"
                    "end\n"
                    "local function log(text) calls[#calls + 1] = text end\n"
                    "Actor = { Status = {}, Action = {} }\n"
                    "function Actor.getCellPoint(a) if here then return here[1], here[2] end end\n"
                    "function Actor.isAlive(a) return true end\n"
                    "function Actor.Status.setDirection(a, d) assert(a == player) log('dir' .. d) end\n"
                    "function Actor.Action.pushAction(a, path) log('push ' .. path) end\n"
                    "function Actor.Action.doMove(a, dx, dy) log('move ' .. dx .. ',' .. dy) end\n"
                    "Dungeon = {}\n"
                    "function Dungeon.checkActorInCell(x, y) return occupied[x .. ',' .. y] end\n"
                    "function Dungeon.checkAttackPossible() return true end\n"
                    "function Dungeon.isMovable(a, x, y, step) return step and not closed[x .. ',' .. y] end\n"
                    "Lua = { Random = { getRange = function(lo, hi) return 2 end } }\n"));
    struct Case {
        const char* setup;
        const char* expected;
    } cases[] = {
        {"reset({5, 5}, { ['4,4'] = {} })", "dir7 push Script/Action/Attack.lua"},
        {"reset({5, 5}, { ['6,5'] = {}, ['4,4'] = {} })", "dir2 push Script/Action/Attack.lua"},
        {"reset({5, 5}, {}, { ['6,5'] = true })", "dir3 move 1,1"},
        {"reset(nil)", ""},
        {"reset({5, 5}, {}, { ['5,4']=1, ['6,4']=1, ['6,5']=1, ['6,6']=1, ['5,6']=1, ['4,6']=1, ['4,5']=1, "
         "['4,4']=1 })",
         ""},
    };
    for (const Case& c : cases) {
        // execution gets nil as its first argument and the player as its second. Unlike EnemyAI,
        // no end of turn is expected on any path.
        const std::string code = std::string(c.setup) +
                                 "\nAI.Machine.execution(nil, player)\n"
                                 "result = table.concat(calls, ' ')\n";
        ASSERT_TRUE(run(ai, code.c_str())) << c.setup;
        lua_getglobal(ai, "result");
        EXPECT_STREQ(lua_tostring(ai, -1), c.expected) << c.setup;
        lua_pop(ai, 1);
    }
}

// The level-change flash, held by a Mobbly that turned back: prepared and updated without a
// start, it hops the actor once, comes back to rest, and stays finished however long it is
// updated afterwards.
TEST_F(ContentArchiveTest, LevelChangeFlashHopsOnceAndStaysFinished) {
    // Loaded without running, so the Game and Actor stubs exist before the main chunk fills
    // Game.Action into the stub Game table.
    lua_State* flash = loadChunk("Script/Lib/Game/Action/Action/EnemyLevelUPAction.lua.lcd", false);
    ASSERT_NE(flash, nullptr);
    ASSERT_TRUE(run(flash,
                    "Game = {}\n"
                    "Actor = { setDrawOffset = function(a, x, y) assert(a == subject) offsetY = y end }\n"
                    "subject = {}\n"));
    ASSERT_TRUE(call(flash, 0, "flash main chunk"));
    // No start call is made. After an update of 0.2 the offset is negative, so the actor is
    // lifted. After 0.3 more, update returns false and the offset is back to 0. Clearing offsetY
    // then shows that ten later updates and drawAction leave it untouched, and initialize(nil)
    // must give an action that is already finished.
    ASSERT_TRUE(run(flash,
                    "Game.Action.initialize(subject)\n"
                    "assert(Game.Action.updateAction(0.2) == true, 'the hop runs')\n"
                    "assert(offsetY < 0, 'the actor is lifted')\n"
                    "assert(Game.Action.updateAction(0.3) == false, 'the hop ends')\n"
                    "assert(offsetY == 0, 'the actor is back on its cell')\n"
                    "offsetY = nil\n"
                    "for i = 1, 10 do assert(Game.Action.updateAction(0.1) == false) end\n"
                    "Game.Action.drawAction()\n"
                    "assert(offsetY == nil, 'a finished hop touches nothing')\n"
                    "Game.Action.initialize(nil)\n"
                    "assert(Game.Action.updateAction(0.1) == false, 'no actor, no hop')\n"));
}

// Each enemy and the shopkeeper sets itself up from its folder: a name, an ID of its own, and a
// body sprite with every motion the game plays; the enemies also get the condition marks the
// conditions show and doze, or stay awake; the shopkeeper's talk script is in the archives.
TEST_F(ContentArchiveTest, ActorFoldersSetUpANamedActorWithEveryMotion) {
    // The libraries the set-ups require, each loaded as a function under its module name.
    const std::vector<std::string> libraries = {"ActorLook", "ConditionLook", "EnemyAI", "EnemyKind"};
    // Each library is read from the archives once. Every set-up state then loads a fresh, unrun
    // copy of it.
    std::vector<Bytes> chunks(libraries.size());
    for (size_t i = 0; i < libraries.size(); ++i) {
        ASSERT_TRUE(readEntry(*reader_, "Script/Lib/" + libraries[i] + ".lua.lcd", chunks[i]));
    }
    // Seeded with 1, so no folder may reuse the player's ID. insert's second value is false for an
    // ID already taken.
    std::set<double> ids = {1};  // the player's
    for (const char* folder :
         {"Actor/Enemy/SLIM/SLIM01/", "Actor/Enemy/SLIM/SLIM02/", "Actor/Enemy/MOBB/MOBB00/",
          "Actor/Enemy/MOBB/MOBB01/", "Actor/Enemy/GURD/GURD01/", "Actor/NonPlayer/VNDR/VNDR01/"}) {
        SCOPED_TRACE(folder);
        lua_State* setup = loadChunk(std::string(folder) + "setup.lua.lcd", false);
        ASSERT_NE(setup, nullptr);
        // Builds the global table libraries, which maps each name "Script.Lib.X" to its compiled
        // chunk. The stub Lua.require looks the name up there and runs the chunk, and asserts on
        // any unknown module.
        lua_newtable(setup);
        for (size_t i = 0; i < libraries.size(); ++i) {
            // The chunk is pushed above the table, so lua_setfield at -2 stores the chunk in the
            // table and pops it.
            ASSERT_EQ(luaL_loadbuffer(setup, reinterpret_cast<const char*>(chunks[i].data()), chunks[i].size(),
                                      libraries[i].c_str()),
                      0);
            lua_setfield(setup, -2, ("Script.Lib." + libraries[i]).c_str());
        }
        lua_setglobal(setup, "libraries");
        // The stubs keep only what the checks need: the texture of each sprite, the play-range
        // names of each sprite in ranges, the Status setters in set, and indices from nextIndex
        // counting up from 0. addCondition records the condition type, whether the body's Sleep
        // range existed at that moment, and whether category bit 13 was on.
        ASSERT_TRUE(run(
            setup,
            "Lua = { require = function(name) assert(libraries[name], name)() end }\n"
            "ranges, set, textures = {}, {}, {}\n"
            "local count = 0\n"
            "local function nextIndex() count = count + 1 return count - 1 end\n"
            "MossbellLib = { ChipData = {}, addTexture = function(s, path) textures[s] = path end,\n"
            "  addChipData = nextIndex, addAnimationData = nextIndex, addPlayRangeData = nextIndex,\n"
            "  setPlayRangeName = function(s, range, name) ranges[s] = ranges[s] or {} ranges[s][name] = true end }\n"
            "setmetatable(MossbellLib, { __index = function() return function() end end })\n"
            "setmetatable(MossbellLib.ChipData, { __index = function() return function() end end })\n"
            "body, marks = {}, {}\n"
            "Actor = { Status = setmetatable({ getDirection = function() return 4 end,\n"
            "  setCategory = function(a, bit, on) if bit == 13 then wakeful = on end end },\n"
            "  { __index = function(_, k) return function(a, v) set[k] = v end end }) }\n"
            "function Actor.getBasicAnimation(a) return body end\n"
            "function Actor.getConditionAnimation(a) return marks end\n"
            "function Actor.setName(a, n) name = n end\n"
            "function Actor.setActorID(a, i) id = i end\n"
            "function Actor.setActionEventScriptFileName(a, path) talk = path end\n"
            "Actor.Condition = { addCondition = function(a, type)\n"
            "  added, posed, quietly = type, ranges[body] ~= nil and ranges[body].Sleep, wakeful end }\n"));
        ASSERT_TRUE(call(setup, 0, "setup.lua main chunk"));
        // setup must name the actor, set both life values, and define Walk_0 through Walk_7 and
        // Sleep on the body sprite.
        ASSERT_TRUE(run(setup,
                        "setActor({}) setup()\n"
                        "assert(type(name) == 'string' and #name > 0, 'no name')\n"
                        "assert(set.setMaxLife and set.setLife, 'no life')\n"
                        "for d = 0, 7 do assert(ranges[body]['Walk_' .. d], 'no Walk_' .. d) end\n"
                        "assert(ranges[body].Sleep, 'no Sleep')\n"
                        "texture, markSheet = textures[body], textures[marks]\n"));
        // Only enemy folders get the condition-mark and doze checks. The shopkeeper's path has no
        // "Enemy" in it.
        if (std::string(folder).find("Enemy") != std::string::npos) {
            EXPECT_TRUE(run(setup,
                            "for _, mark in ipairs({ 'Confusion', 'Drunken', 'Blind', 'Trip', 'Unhinged' }) do\n"
                            "  assert(ranges[marks] and ranges[marks][mark], 'no condition mark ' .. mark)\n"
                            "end\n"));
            // Each dozes in its room, its sleeping pose already built, the condition switched
            // on without a sleep roll of its own; but the guard, which chases and stays awake.
            EXPECT_TRUE(run(setup,
                            "local dozes = added == 11 and posed and quietly and not wakeful\n"
                            "assert(dozes or (added == nil and wakeful), 'neither dozes nor stays awake')\n"));
            // markSheet is the texture given to the marks sprite, and it must be an entry in the
            // archives.
            lua_getglobal(setup, "markSheet");
            Bytes sheet;
            EXPECT_TRUE(lua_tostring(setup, -1) != nullptr && readEntry(*reader_, lua_tostring(setup, -1), sheet));
            lua_pop(setup, 1);
        }
        lua_getglobal(setup, "id");
        // lua_tonumber gives 0 for a missing id, so the first actor that sets no ID takes 0, and a
        // second such actor fails here.
        EXPECT_TRUE(ids.insert(lua_tonumber(setup, -1)).second) << "the ID is taken";
        lua_getglobal(setup, "texture");
        Bytes sheet;
        EXPECT_TRUE(lua_tostring(setup, -1) != nullptr && readEntry(*reader_, lua_tostring(setup, -1), sheet));
        lua_getglobal(setup, "talk");
        Bytes talk;
        // Only an actor that set an action event script is checked for it. The path gets .lcd
        // appended, as the item scripts do.
        if (lua_tostring(setup, -1) != nullptr) {
            EXPECT_TRUE(readEntry(*reader_, std::string(lua_tostring(setup, -1)) + ".lcd", talk));
        }
        // Pops the id, texture and talk values pushed in this pass. markSheet was popped earlier
        // on its own.
        lua_pop(setup, 3);
    }
}

// Reads the binary font, checks its pages are in the same archive folder and that it has a
// glyph for every character the game's texts need, all on the first page: the game makes a
// page's texture when it first draws from it, so its own texts then cost one page.
void checkFont(OxPackedStreamReader& reader, const std::string& font, const std::u16string& needed) {
    SCOPED_TRACE(font);
    Bytes file;
    // The path is built with backslashes and resolved through the case-folding reader.
    ASSERT_TRUE(readEntry(reader, "Font\\" + font + "\\" + font + ".fnt", file));
    ASSERT_GE(file.size(), 4u);
    // The magic "BMF" with version byte 3. After it comes a series of blocks, each a one-byte
    // type, a four-byte little-endian size, and that many bytes.
    ASSERT_EQ(0, std::memcmp(file.data(), "BMF\x03", 4));
    std::vector<std::string> pages;
    std::map<uint32_t, uint8_t> glyphs;  // the page of each
    uint16_t fontSize = 0, lineHeight = 0;
    size_t at = 4;
    // Needs the 5-byte block header to fit inside the file, and a size of 0 ends the walk. For
    // example, a block at offset 4 with size 14 puts the next header at 4 + 5 + 14 = 23.
    while (at + 5 <= file.size()) {
        const uint8_t type = file[at];
        const uint32_t size = u32(file, at + 1);
        at += 5;
        if (size == 0) break;
        ASSERT_LE(at + size, file.size()) << "block " << int(type) << " runs past the end";
        // A type 1 block begins with the font size as a 16-bit value, and a type 2 block begins
        // with the line height.
        if (type == 1) fontSize = u16(file, at);
        if (type == 2) lineHeight = u16(file, at);
        // A type 3 block holds the page file names, each ended by a zero byte. getline with '\0'
        // splits them, and empty pieces are dropped.
        if (type == 3) {
            std::string names(reinterpret_cast<const char*>(&file[at]), size);
            std::istringstream split(names);
            for (std::string page; std::getline(split, page, '\0');) {
                if (!page.empty()) pages.push_back(page);
            }
        }
        if (type == 4) {
            // A type 4 block holds 20-byte glyph records: the character code in the first four
            // bytes, the page in byte 18 and the channel in byte 19. A later record for the same
            // code overwrites the earlier page.
            ASSERT_EQ(size % 20, 0u);
            for (size_t r = at; r < at + size; r += 20) {
                EXPECT_EQ(file[r + 19], 15) << "glyph " << u32(file, r) << " has a channel other than 15";
                glyphs[u32(file, r)] = file[r + 18];
            }
        }
        // Checked after the block is parsed, so a type outside 1 to 5 fails here and stops the
        // walk.
        ASSERT_GE(type, 1);
        ASSERT_LE(type, 5);
        at += size;
    }
    EXPECT_EQ(fontSize, 24);
    EXPECT_EQ(lineHeight, 30);
    ASSERT_FALSE(pages.empty());
    // Each page file must sit in the same folder as the .fnt file.
    for (const std::string& page : pages) {
        Bytes png;
        EXPECT_TRUE(readEntry(reader, "Font\\" + font + "\\" + page, png));
    }
    std::u16string missing;
    std::u16string later;
    for (char16_t unit : needed) {
        // Units below 0x20, which include any stray control characters, and U+21D2 need no glyph.
        if (unit < 0x20 || unit == u'\u21D2') continue;
        const auto glyph = glyphs.find(unit);
        if (glyph == glyphs.end()) {
            missing += unit;
        } else if (glyph->second != 0) {
            later += unit;
        }
    }
    EXPECT_TRUE(missing.empty()) << "no glyph for: " << Orvex::System::narrow(missing);
    EXPECT_TRUE(later.empty()) << "not on the first page: " << Orvex::System::narrow(later);
}

TEST_F(ContentArchiveTest, FontsHaveTheirPagesAndEveryNeededGlyph) {
    // Read from the content folder named by ORVEX_CONTENT_DIR, not from the archives, as raw UTF-8
    // bytes.
    std::ifstream charset(std::string(ORVEX_CONTENT_DIR) + "/Font/charset.txt", std::ios::binary);
    ASSERT_TRUE(charset) << "Font/charset.txt";
    std::ostringstream text;
    text << charset.rdbuf();
    // The game's fixed texts, the default player name, and printable ASCII.
    std::string needed = text.str() + "名無しの旅人";
    // Adds every printable ASCII character, from space up to '~'.
    for (char c = 0x20; c < 0x7F; ++c) needed += c;
    std::string lines;
    // Line ends are dropped, so the file's line breaks do not count as needed characters.
    for (char c : needed) {
        if (c != '\n' && c != '\r') lines += c;
    }
    // Converted once and checked against both fonts.
    const std::u16string wanted = wide(lines);
    checkFont(*reader_, "font_00", wanted);
    checkFont(*reader_, "font_01", wanted);
}

// Every image the game and its scripts open, with the format its name promises and the size
// its layout needs (map cells of 80 pixels; actor frames of 112 x 120).
struct Image {
    const char* name;
    int width, height;
};
// Names are written with forward slashes and mixed case, and they rely on the fixture's
// case-folding reader.
const Image kImages[] = {
    {"Common/Texture/GeneralWindow/Frame.png", 192, 192},
    {"Common/Texture/GeneralWindow/Icon.png", 256, 256},
    {"Common/Texture/Condition.dds", 256, 128},
    {"Common/Texture/Illusion/Item.tga", 80, 80},
    {"HUD/Arrow4.tga", 80, 136},
    {"HUD/Arrow8.tga", 80, 136},
    {"HUD/gauge.png", 256, 64},
    {"Dungeon/DarkPlane.dds", 1024, 1024},
    {"Dungeon/MapChip/MiniMap.png", 80, 10},
    {"Dungeon/DEMO10/00/00/title.png", 512, 512},
    {"Dungeon/R99/00/00/title.png", 512, 512},
    {"Dungeon/MapChip/ground.png", 320, 240},
    {"Dungeon/MapChip/wall_auto.png", 320, 320},
    {"Dungeon/MapChip/glow.png", 320, 80},
    {"Actor/Player/HERO/body.png", 1008, 480},
    {"Actor/Common/condition.png", 448, 320},
    {"Actor/Common/weapon.png", 1008, 480},
    {"Actor/Enemy/SLIM/slim.png", 1008, 480},
    {"Actor/Enemy/MOBB/mobb.png", 1008, 480},
    {"Actor/Enemy/GURD/gurd.png", 1008, 480},
    {"Actor/NonPlayer/VNDR/vndr.png", 1008, 480},
    {"Item/Texture/items.png", 320, 320},
    {"Item/Hollow/Hollow.tga", 128, 128},
    {"Menu/Title/title.png", 800, 600},
    {"Menu/Result/meltdown_back.png", 512, 512},
    {"WorldMap/map.png", 800, 600},
    {"ADV/bg.png", 800, 600},
    {"ADV/face.png", 256, 256},
};

// Returns false when tail is longer than text, so the compare never starts before the first
// character.
bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST_F(ContentArchiveTest, EveryImageHasItsFormatAndLayoutSize) {
    for (const Image& image : kImages) {
        SCOPED_TRACE(image.name);
        const std::string name = image.name;
        Bytes data;
        // A missing entry is already reported by readEntry, so the loop skips on to the next
        // image.
        if (!readEntry(*reader_, name, data)) continue;
        // DDS files are checked by their header fields, not decoded: the magic at 0, header size
        // 124 at 4, height at 12, width at 16, flags at 80, 32 bits per pixel at 88, and masks at
        // 92 and 104.
        if (endsWith(name, ".dds")) {
            // Uncompressed A8R8G8B8: 32 bits with the alpha, red, green and blue masks.
            ASSERT_GE(data.size(), 128u);
            EXPECT_EQ(0, std::memcmp(data.data(), "DDS ", 4));
            EXPECT_EQ(u32(data, 4), 124u);
            EXPECT_EQ(int(u32(data, 12)), image.height);
            EXPECT_EQ(int(u32(data, 16)), image.width);
            EXPECT_EQ(u32(data, 88), 32u);
            EXPECT_EQ(u32(data, 80) & 0x41u, 0x41u);
            EXPECT_EQ(u32(data, 92), 0x00FF0000u);
            EXPECT_EQ(u32(data, 104), 0xFF000000u);
            // The file must be the 128-byte header plus exactly 4 bytes per pixel. For 256 x 128
            // that is 128 + 131072 = 131200 bytes, so nothing may follow the pixels.
            EXPECT_EQ(data.size(), 128u + size_t(image.width) * image.height * 4);
            continue;
        }
        // Only the first four signature bytes are compared, and the file must be longer than 8
        // bytes.
        const bool png = data.size() > 8 && std::memcmp(data.data(), "\x89PNG", 4) == 0;
        // Checked in both directions: a .png name must hold a PNG, and PNG contents must carry a
        // .png name.
        EXPECT_EQ(png, endsWith(name, ".png")) << "the contents do not match the extension";
        if (endsWith(name, ".tga")) {
            ASSERT_GT(data.size(), 18u);
            // In the 18-byte TGA header, byte 2 is the image type and byte 16 is the pixel depth.
            EXPECT_EQ(data[2], 2) << "uncompressed true-colour TGA";
            EXPECT_EQ(data[16], 32) << "32 bits with alpha";
        }
        int w = 0, h = 0, components = 0;
        // Asks stb_image for 4 channels. components still reports how many channels the file
        // itself has, and that count must be 4.
        stbi_uc* pixels = stbi_load_from_memory(data.data(), int(data.size()), &w, &h, &components, 4);
        EXPECT_NE(pixels, nullptr) << stbi_failure_reason();
        stbi_image_free(pixels);
        EXPECT_EQ(w, image.width);
        EXPECT_EQ(h, image.height);
        EXPECT_EQ(components, 4) << "needs an alpha channel";
    }
}

TEST_F(ContentArchiveTest, SoundEffectsHaveTheCanonicalWaveHeader) {
    // Only the start-up entries under SE/ are checked. rfind at position 0 tests that prefix.
    for (const char* name : kStartupEntries) {
        const std::string entry = name;
        if (entry.rfind("SE/", 0) != 0) continue;
        SCOPED_TRACE(entry);
        Bytes wav;
        if (!readEntry(*reader_, entry, wav)) continue;
        // Must be longer than the 44 header bytes, so a header with no samples fails.
        ASSERT_GT(wav.size(), 44u);
        EXPECT_EQ(0, std::memcmp(wav.data(), "RIFF", 4));
        EXPECT_EQ(0, std::memcmp(wav.data() + 8, "WAVEfmt ", 8));
        // A fmt chunk of 16 bytes puts the data chunk header right after it, so the samples start
        // at byte 44.
        EXPECT_EQ(u32(wav, 16), 16u);
        EXPECT_EQ(u16(wav, 20), 1);  // PCM
        const uint16_t channels = u16(wav, 22), bits = u16(wav, 34);
        EXPECT_EQ(bits, 16);
        // Block align is channels times bytes per sample, and the byte rate at offset 28 is the
        // sample rate at offset 24 times that. For example, 22050 Hz stereo at 16 bits gives 4 and
        // 88200.
        EXPECT_EQ(u16(wav, 32), channels * bits / 8);
        EXPECT_EQ(u32(wav, 28), u32(wav, 24) * channels * bits / 8);
        // The data size at offset 40 must cover exactly the rest of the file after the 44-byte
        // header, so no other chunk may follow.
        EXPECT_EQ(u32(wav, 40), wav.size() - 44);
    }
}

}  // namespace
}  // namespace ContentTest
