#pragma once
// Seeded random keys (ORVEX_INPUT_KEYS, counted in the game's keyboard reads) of a player on a
// floor: walks and runs (onto items and stairs), blows, turns in place, shots, the item menu and
// the menu's other entries opened and left, cancels for nothing, a look at the map, pauses. The
// keys cannot see the screen: a menu they open they close again with cancels, so that what comes
// next starts from the floor.
#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>

namespace SmokeTest {

class RandomFloorKeys {
public:
    // Keys from read `read` on, drawn from the generator seeded with `seed`.
    RandomFloorKeys(uint32_t seed, int read) : random_(seed), read_(read) {}

    // One thing a player does, drawn by weight: mostly walking and running (onto items, which
    // are picked up, and onto stairs, which ask "すすむ" and take a push), then fighting and the
    // item menu. On floors with stairs down a few cells from their start (the soak's,
    // SoakFloor.lua) the steps and the pushes after them take the keys down the floors.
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

    void wait(int reads) { read_ += reads; }

    // The read after the keys so far.
    int read() const { return read_; }
    const std::string& list() const { return list_; }

protected:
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

    std::mt19937 random_;
    int read_;
    std::string list_;
};

}  // namespace SmokeTest
