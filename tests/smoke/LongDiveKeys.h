#pragma once
// The recorded keys (ORVEX_INPUT_KEYS, counted in the game's keyboard reads) of a long dive
// through the demo dungeon on the seeded floors that DemoDiveKeys.h describes, begun from a
// common save that knows every item and carries a traveller's belongings: "ロード" on the
// title (below "はじめから", where the cursor starts), then "はじめから". The new game keeps what the save carried (a
// tag, a shield and a sword) and hides its drugs again, so this dive learns them as it goes:
// - 1F: the sword beside the start picked up and equipped; along the corridor and in by the
//   stairs' room's gate, down its left side past the room's monsters, picking up a cake and
//   the green drug on the way to the stairs;
// - 2F: the green drug named "あお" at the start; the shop left aside: along the corridor into
//   the right room and down into the stairs' room, where "あお" is drunk and becomes known as
//   "回復薬", and the purple drug is picked up beside the water;
// - 3F: the shield carried in equipped, the purple drug drunk (known as "霊薬"), then the demo
//   dive's way through the monster house to the last stairs, the story and the result, where
//   the replay is kept.
// Nothing of the shop is touched, and no fight is sought.
#include <string>

#include "tests/smoke/DemoDiveKeys.h"

namespace SmokeTest {

inline std::string longDiveKeys() {
    DemoDiveKeys keys;
    // The title's menu starts on "はじめから": down to "ロード", load, the message read on, up to
    // "はじめから"; the first floor is up well before the reads that follow.
    keys.press({"Down"}, 3, 17).press({"Z"}, 3, 77).press({"Z"}, 3, 57).press({"Up"}, 3, 37).press({"Z"}, 3, 897);
    // 1F: the sword left of the start picked up, and equipped from the item list's last row
    // (the cursor wraps upwards from the first).
    keys.step("Left");
    keys.menu("S").menu("Z").menu("Up").menu("Z").menu("Z").wait(60);
    // Up out of the room, along the corridor, and step by step into the stairs' room by its
    // gate: down over the cake and the green drug, one step across onto the stairs: "すすむ".
    keys.step("Right").walk("Up", 6).walk("Right", 9).walk("Down", 3).step("Right", 7).step("Down", 2);
    keys.press({"W", "Down", "Right"}, 6, 40).wait(200).menu("Z").wait(700);
    // 2F: the green drug (the list's last) named: "名前" is its fourth action; on the soft
    // keyboard "あ", four right "お", up onto "カナ" below it and two right to "決定".
    keys.menu("S").menu("Z").menu("Up").menu("Z").menu("Down").menu("Down").menu("Down").menu("Z").wait(60);
    keys.menu("Z");
    for (int i = 0; i < 4; ++i) keys.menu("Right");
    keys.menu("Z").menu("Up").menu("Right").menu("Right");
    keys.menu("Z").wait(60);
    // Out of the first room's gate and along the row below the shop into the right room, down
    // into the stairs' room; "あお" drunk there ("飲む", its first action).
    keys.walk("Right", 6).walk("Down", 4).step("Right", 15).step("Down", 5);
    keys.menu("S").menu("Z").menu("Up").menu("Z").menu("Z").wait(120);
    // Down the diagonal to the purple drug beside the water, right to the stairs: "すすむ".
    for (int i = 0; i < 3; ++i) keys.press({"W", "Down", "Left"}, 6, 40);
    keys.step("Right", 4).wait(200).menu("Z").wait(700);
    // 3F: the shield (the list's second row) equipped, the purple drug (the last) drunk.
    keys.menu("S").menu("Z").menu("Down").menu("Z").menu("Z").wait(60);
    keys.menu("S").menu("Z").menu("Up").menu("Z").menu("Z").wait(120);
    // The demo dive's way: the bottom corridor, the middle room, up to the monster house's bottom
    // gate and one step across to the stairs: "すすむ".
    for (int i = 0; i < 4; ++i) keys.press({"W", "Down", "Left"}, 6, 40);
    keys.walk("Left", 20).walk("Up", 7).step("Right").walk("Up", 4).walk("Right", 8).step("Up", 2);
    keys.press({"W", "Up", "Left"}, 6, 40).wait(200).menu("Z");
    // The story's three lines read on; the result slid in, on to the replay prompt, "はい".
    keys.wait(400).menu("Z").wait(90).menu("Z").wait(150).menu("Z");
    keys.wait(400).menu("Z").wait(90).menu("Z").wait(90).menu("Z");
    keys.wait(300);
    return keys.list();
}

}  // namespace SmokeTest
