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
#include <initializer_list>
#include <random>
#include <string>

namespace SmokeTest {

class SoakKeys {
public:
    // Keys up to read `lastRead` from the generator seeded with `seed`. `cycleReads` is the
    // stretch of random play in each cycle.
    SoakKeys(uint32_t seed, int lastRead, int cycleReads) : random_(seed) {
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

    const std::string& list() const { return list_; }

private:
    // Holds the keys together for `reads` reads, then waits `after` reads.
    void press(std::initializer_list<const char*> keys, int reads, int after) {
        for (const char* key : keys) {
            list_ += std::to_string(read_) + ":" + key + "+," + std::to_string(read_ + reads) + ":" + key + "-,";
        }
        read_ += reads + after;
    }
    // A menu key: pushed, then time for the window to follow (windows open at once; what a
    // choice starts, an item's use or a throw, may take longer and is waited for apart).
    void menu(const char* key) { press({key}, 4, 24); }
    void wait(int reads) { read_ += reads; }
    // Three cancels close whatever the keys left open: a command's window, the item list, the menu.
    void cancelAll() {
        menu("A");
        menu("A");
        menu("A");
    }
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    const char* direction() {
        static const char* const kDirections[] = {"Up", "Right", "Down", "Left"};
        return kDirections[between(0, 3)];
    }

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

    // One thing a player does, drawn by weight: mostly walking and running (onto items, which
    // are picked up, and onto stairs, which ask "すすむ" and take a push), then fighting and the
    // item menu. Each floor has stairs down a few cells from its start (SoakFloor.lua): the
    // steps and the pushes after them take the keys down the floors and out of the dungeon.
    void playAtRandom() {
        const int roll = between(0, 99);
        if (roll < 6) {
            // A look at the traveller's feet through the menu ("足元") and the first of what the
            // item there offers: stairs offer "すすむ" first, so this takes the stairs that a
            // walk stopped on and whose question was closed or cancelled.
            menu("S");
            menu("Down");
            menu("Z");
            menu("Z");
            menu("Z");
            wait(between(20, 60));
            cancelAll();
        } else if (roll < 36) {
            // A walk of one to eight steps (a step takes 20 reads held); often a push after it,
            // for the stairs' question or the enemy met. A walk that ends on stairs still held
            // moves the question's cursor between "すすむ" and "閉じる".
            press({direction()}, 4 + 20 * between(1, 8), between(10, 30));
            if (between(0, 1) == 0) {
                wait(between(20, 80));
                menu("Z");
            }
        } else if (roll < 50) {
            // A single step, let go before the question opens on stairs, so its cursor stays
            // on "すすむ" for the push that mostly follows.
            press({direction()}, 6, 30);
            if (between(0, 2) > 0) menu("Z");
        } else if (roll < 70) {
            // A run (the run key held with a direction), which crosses a room or follows a
            // corridor to its end at ten times a step's pace and so finds the stairs sooner than
            // steps do, and a shot.
            press({"A", direction()}, 40 + 20 * between(0, 4), 30);
            press({"Q"}, 3, 40);
        } else if (roll < 86) {
            // Blows, one to four, at the enemy beside the traveller: the turn key pushed alone
            // faces it.
            press({"X"}, 4, 10);
            for (int blow = between(1, 4); blow > 0; --blow) press({"Z"}, 3, between(20, 40));
        } else if (roll < 88) {
            // A turn in place, then a blow.
            press({"X", direction()}, 10, 30);
            press({"Z"}, 3, 30);
        } else if (roll < 93) {
            // The items: one of the first few, one of its commands (use or equip, throw, put
            // down, ...), and cancels back out of whatever the command left open.
            menu("S");
            menu("Z");
            for (int down = between(0, 4); down > 0; --down) menu("Down");
            menu("Z");
            for (int down = between(0, 2); down > 0; --down) menu("Down");
            menu("Z");
            wait(between(40, 160));
            cancelAll();
        } else if (roll < 95) {
            // The menu's other entries looked into and left.
            menu("S");
            for (int down = between(1, 3); down > 0; --down) menu("Down");
            menu("Z");
            wait(between(20, 80));
            menu("A");
            menu("A");
        } else if (roll < 97) {
            // Cancel pushed for nothing, as fingers do.
            menu("A");
        } else if (roll < 98) {
            // The map looked at while its key is held.
            press({"Space"}, between(30, 90), 30);
        } else {
            // A pause.
            wait(between(20, 120));
        }
    }

    // A traveller who dies leaves the random keys on the title: the title's keys come again
    // after this many reads of random play, so that a new game follows (on a floor they are
    // play like the rest, but not so often that they crowd out the walking).
    static constexpr int kSteerReads = 700;
    // Reads before the first keys: the logo and the title's start.
    static constexpr int kTitleReads = 900;

    std::mt19937 random_;
    int read_ = 1;
    std::string list_;
};

}  // namespace SmokeTest
