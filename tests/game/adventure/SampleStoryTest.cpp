// The sample adventure system and its default story, run by the real layer. The window and
// picture modules are stand-ins that keep what the script shows.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/graphics/OxRenderQueue.h"
#include "engine/input/OxVirtualKey.h"
#include "game/adventure/CAdventureLayer.h"
#include "game/scriptcommand/CInputSystemCommand.h"
#include "game/services/CScriptController.h"
#include "tests/game/shell/GameTestContext.h"

namespace {

using Fenwarrow::SceneLayer::CAdventureLayer;

// One list shared by every setText call for the whole process. StoryRun clears it, so each run
// starts empty.
std::vector<std::string>& shownTexts() {
    static std::vector<std::string> texts;
    return texts;
}

// Pushes no results, so Lua sees the call return nothing.
int nothing(lua_State*) { return 0; }

// Every call returns the same handle, the address of one static int, as light userdata, so all
// windows the script makes are one window here.
int newWindow(lua_State* L) {
    static int window = 0;
    lua_pushlightuserdata(L, &window);
    return 1;
}

int setText(lua_State* L) {
    // The text comes from argument 2, and argument 1 is not read. lua_tostring gives nullptr for
    // values that are neither string nor number, and empty texts are skipped, so clearing a window
    // adds nothing to the list.
    if (const char* text = lua_tostring(L, 2); text != nullptr && *text != '\0') {
        shownTexts().push_back(text);
    }
    return 0;
}

std::vector<uint8_t> contentFile(const std::string& path) {
    // Reads the real content file under FENWARROW_CONTENT_DIR. A missing file fails the
    // expectation but still gives empty bytes, so the run goes on.
    std::ifstream in(std::string(FENWARROW_CONTENT_DIR) + "/" + path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Holds the list answers the script adds and the selection it sets. selected stays -1 until the
// script sets it.
struct ListWindow {
    std::vector<std::string> answers;
    int selected = -1;
};

ListWindow& listWindow() {
    static ListWindow window;
    return window;
}

int clearListItem(lua_State*) {
    listWindow().answers.clear();
    return 0;
}

int addListItem(lua_State* L) {
    listWindow().answers.push_back(lua_tostring(L, 2));
    return 0;
}

int setSelectItemIndex(lua_State* L) {
    listWindow().selected = static_cast<int>(lua_tointeger(L, 2));
    return 0;
}

// Returns only the last index the script set, because nothing here moves the selection.
int getSelectedItemIndex(lua_State* L) {
    lua_pushinteger(L, listWindow().selected);
    return 1;
}

int getListItemCount(lua_State* L) {
    lua_pushinteger(L, static_cast<lua_Integer>(listWindow().answers.size()));
    return 1;
}

// The real layer over the sample adventure system, telling `story` as story 2 (the number the
// world map sets), with the decide (5), cancel (6) and fast-forward (4) keys bound.
class StoryRun {
public:
    explicit StoryRun(const std::vector<uint8_t>& story) {
        // The archive holds the real system script and the shared library, plus the given story
        // under the name test.lua.
        ScriptTest::openArchive(folder_, game_.reader,
                                {{u"Script/ADV/ADVSystem.lua.lcd", contentFile("Script/ADV/ADVSystem.lua"), false},
                                 {u"Script/Lib/Common.lua.lcd", contentFile("Script/Lib/Common.lua"), false},
                                 {u"Script/ADV/test.lua.lcd", story, false}});
        game_.provideAllModules();
        using Fenwarrow::ScriptCommand::ScriptFunction;
        // These factories are set after provideAllModules and replace its GeneralWindow and
        // Graphics modules, so the script's calls reach the functions above.
        game_.factories[Fenwarrow::ScriptModule::kGeneralWindow] = [] {
            return std::make_shared<GameTest::TestModule>(
                "GeneralWindow", std::vector<ScriptFunction>{{"newWindow", &newWindow},
                                                             {"setText", &setText},
                                                             {"setWindowMode", &nothing},
                                                             {"setShowTitle", &nothing},
                                                             {"setWindowSize", &nothing},
                                                             {"setLocation", &nothing},
                                                             {"clearListItem", &clearListItem},
                                                             {"addListItem", &addListItem},
                                                             {"setSelectItemIndex", &setSelectItemIndex},
                                                             {"getSelectedItemIndex", &getSelectedItemIndex},
                                                             {"getListItemCount", &getListItemCount},
                                                             {"update", &nothing},
                                                             {"draw", &nothing}});
        };
        game_.factories[Fenwarrow::ScriptModule::kGraphics] = [] {
            return std::make_shared<GameTest::TestModule>(
                "Graphics", std::vector<ScriptFunction>{{"createTextureFromFile", &nothing}});
        };
        game_.factories[Fenwarrow::ScriptModule::kInputSystem] = [this] {
            // The real input command reads keys_, so the script sees the same key states that
            // frame writes.
            return std::make_shared<Fenwarrow::ScriptCommand::CInputSystemCommand>([this] { return &keys_; });
        };
        shownTexts().clear();
        // Resets the static list window so an earlier run's answers and selection cannot leak in.
        listWindow() = {};
        for (uint32_t key : {4u, 5u, 6u}) {
            // Keys 4, 5 and 6 are bound to 94, 95 and 96.
            keys_.bind(key, 90 + key, 0);
        }
        services_.game = &game_;
        services_.renderQueue = &queue_;
        // Each frame lasts 0.1 s, so ten frames make one second of script time.
        services_.frameTime = [] { return 0.1f; };
        services_.virtualKey = [this] { return &keys_; };
        layer_ = std::make_unique<CAdventureLayer>(services_);
        setUp_ = layer_->setup();
        // The story number the world map or the stairs would have set.
        luaL_dostring(
            layer_->getScript()->getLuaState(),
            "storyInt = 2\n"
            "Game = { Data = { getGlobalInt = function(slot) return slot == 100 and storyInt or 0 end,\n"
            "                  setGlobalInt = function(slot, value) if slot == 100 then storyInt = value end end } }");
    }

    bool setUp() const { return setUp_; }
    lua_Integer storyInt() {
        lua_State* L = layer_->getScript()->getLuaState();
        lua_getglobal(L, "storyInt");
        const lua_Integer value = lua_tointeger(L, -1);
        lua_pop(L, 1);
        return value;
    }
    CAdventureLayer& layer() { return *layer_; }

    // One frame with the key held down (or none).
    void frame(int key = -1) {
        keys_.swapBuffers();
        for (uint32_t each : {4u, 5u, 6u}) {
            // Only the given key is down, and the default of -1 leaves all three up.
            keys_.setDown(each, static_cast<int>(each) == key);
        }
        layer_->update();
    }

private:
    TempFolder folder_;
    GameTest::TestGameContext game_;
    Orvex::Graphics::OxRenderQueue queue_;
    Orvex::InputSystem::OxVirtualKey keys_;
    CAdventureLayer::Services services_;
    std::unique_ptr<CAdventureLayer> layer_;
    bool setUp_ = false;
};

TEST(SampleStory, TheDefaultStoryShowsItsLinesWaitsForKeysAndTimeAndEnds) {
    StoryRun run(contentFile("Script/ADV/test.lua"));
    ASSERT_TRUE(run.setUp());
    CAdventureLayer& layer = run.layer();
    auto frame = [&](bool push) { run.frame(push ? 5 : -1); };
    using Texts = std::vector<std::string>;
    // Ten frames, one second, pass before the first line is shown.
    for (int i = 0; i < 10; ++i) {
        frame(false);
    }
    EXPECT_EQ(shownTexts(), Texts{"旅の商人が、ふたつの洞窟の話をしてくれた。"});
    frame(true);
    frame(false);
    EXPECT_EQ(shownTexts().size(), 2u);
    frame(true);  // too early: each line ignores the key for a moment
    EXPECT_EQ(shownTexts().size(), 2u);
    for (int i = 0; i < 5; ++i) {
        frame(false);
    }
    // After five free frames the push is taken, and the story moves on to its timed wait. The loop
    // below waits at most 15 frames for the third line.
    frame(true);  // on to the timed wait, which needs no key
    for (int i = 0; i < 15 && shownTexts().size() < 3; ++i) {
        frame(false);
    }
    EXPECT_EQ(shownTexts().back(), "「その前に、階段を二度くだるんだな。」");
    EXPECT_TRUE(layer.isAlive());
    for (int i = 0; i < 5; ++i) {
        frame(false);
    }
    // Five frames after the timed wait, this push lets the story return, and the next frame ends
    // the layer.
    frame(true);  // the story returns
    frame(false);
    EXPECT_FALSE(layer.isAlive());
}

// A question holds the story until it is answered: the decide key takes the answer under the
// cursor, the cancel key the last one, and the fast-forward key held answers nothing.
TEST(SampleStory, AQuestionWaitsForItsAnswer) {
    const std::string story =
        "local answer = ADV_choose('買いますか？', { 'はい', 'いいえ' })\n"
        "ADV_say(answer == 0 and 'yes' or 'no')\n";
    // Each key gets a new StoryRun, whose constructor clears the shown texts and the list window.
    for (const int key : {5, 6}) {
        StoryRun run(ScriptTest::textBytes(story.c_str()));
        ASSERT_TRUE(run.setUp());
        run.frame();
        EXPECT_EQ(shownTexts(), std::vector<std::string>{"買いますか？"});
        // The story's number is used up: the robber's dialogue, opened by the floor without
        // one, finds 0 again.
        EXPECT_EQ(run.storyInt(), 0);
        EXPECT_EQ(listWindow().answers, (std::vector<std::string>{"はい", "いいえ"}));
        EXPECT_EQ(listWindow().selected, 0);
        // Thirty frames, three seconds, of key 4 held must leave the question open.
        for (int i = 0; i < 30; ++i) {
            run.frame(4);
        }
        EXPECT_EQ(shownTexts().size(), 1u) << "fast-forward answered the question";
        run.frame(key);
        // Decide (5) takes the answer at selection 0 and gives "yes". Cancel (6) takes the last of
        // the two answers, index 1, and gives "no".
        EXPECT_EQ(shownTexts().back(), key == 5 ? "yes" : "no");
        EXPECT_TRUE(run.layer().isAlive());
    }
}

}  // namespace
