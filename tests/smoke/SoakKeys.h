#pragma once
// Seeded random keys for the soak (ORVEX_INPUT_KEYS, counted in the game's keyboard reads) that
// play the demo dungeon on and on: the keys of a player who walks, fights, picks up, uses and
// throws, takes the stairs and opens the menus, in dives one after another.
//
// The keys cannot see the screen, so they come in cycles that bring any dive to an end and the
// next one about whatever happened in between: each cycle starts a new game from the title
// (which also does from the world map a cleared dungeon leads to), plays at random for a stretch,
// gives up through the menu, and pushes through the result. A dive that ends sooner (the
// traveller dies) leaves the random keys on the title until the cycle's end; they may choose any
// entry there, the last of which quits the program (the soak then starts it again).
#include <cstdint>

#include "tests/smoke/RandomFloorKeys.h"

namespace SmokeTest {

class SoakKeys : public RandomFloorKeys {
public:
    // Keys up to read `lastRead` from the generator seeded with `seed`. `cycleReads` is the
    // stretch of random play in each cycle.
    SoakKeys(uint32_t seed, int lastRead, int cycleReads) : RandomFloorKeys(seed, 1) {
        // The title takes its first keys some 650 reads in under AddressSanitizer (the program's
        // start takes seconds while the reads go on at the clock's rate); keys before it are lost.
        wait(kTitleReads);
        while (read_ < lastRead) {
            newGameFromTitle();
            const int playUntil = read_ + cycleReads;
            int nextSteer = read_ + kSteerReads;
            while (read_ < playUntil) {
                playAtRandom();
                if (read_ >= nextSteer) {
                    steerTheTitle();
                    nextSteer = read_ + kSteerReads;
                }
            }
            giveUp();
            throughTheResult();
        }
    }

private:
    // The title's cursor is on "はじめから": the first push starts the game and the rest fall on
    // the loading floor, where they change nothing. With a suspended game (the random keys may
    // choose "中断して終わる") the cursor is on "つづきから": the first push resumes it. On the
    // world map, the first entry dives into the demo dungeon. On a floor the keys are blows and a
    // step.
    void steerTheTitle() {
        menu("Z");
        wait(30);
        menu("Z");
        wait(30);
        menu("Up");
        menu("Z");
    }
    // The floor is up well within the wait.
    void newGameFromTitle() {
        steerTheTitle();
        wait(400);
    }

    // The menu's last entry is the reserve menu: "断念する" (its second entry) and "はい".
    // Cancels first close whatever menu the random keys left open.
    void giveUp() {
        cancelAll();
        menu("S");
        menu("Up");
        menu("Z");
        menu("Down");
        menu("Z");
        wait(60);
        menu("Z");
    }

    // The result slides in and asks whether to keep the replay ("はい" is first): pushes carry
    // it on to the title, or after a cleared dungeon to the world map.
    void throughTheResult() {
        wait(400);
        for (int push = 0; push < 4; ++push) {
            menu("Z");
            wait(60);
        }
        wait(300);
    }

    // A traveller who dies leaves the random keys on the title: the title's keys come again
    // after this many reads of random play, so that a new game follows (on a floor they are
    // play like the rest, but not so often that they crowd out the walking).
    static constexpr int kSteerReads = 700;
    // Reads before the first keys: the logo and the title's start.
    static constexpr int kTitleReads = 900;
};

}  // namespace SmokeTest
