#pragma once
// The program ends (its window closed, a termination signal) while a floor is played: the floor
// is suspended, so that quitting never loses a dive. It can only be saved between actions, so it
// plays on, undrawn, until it gets there. How long it may take is counted in the floor's own
// update steps, not in wall time: a slow machine gets as many steps as a fast one, however long
// they take. A floor still being set up is waited for until it is in play; only its worker is
// waited for in real time, and only a worker that never finishes reaches that bound.
#include <cstdint>
#include <functional>
#include <memory>

namespace Fenwarrow::Dungeon {

class CDungeon;

struct ExitSuspendLimits {
    // Steps the floor in play gets to come to rest between actions: three seconds of play at 60
    // steps a second.
    uint32_t playSteps = 180;
    // Steps a loading screen whose worker is done gets to hold the screen and fade to play.
    uint32_t loadingSteps = 180;
    // Real time, in all, that the floor's worker is waited for while it sets the floor up.
    uint32_t workerMs = 20000;
};

enum class ExitSuspendOutcome {
    kNoFloor,           // no floor in play: nothing to suspend
    kPlayback,          // a replay plays back: it never suspends
    kSuspended,         // the floor was at rest and is written to the suspend save
    kAlreadySuspended,  // the menu suspended the floor, which is leaving for the title
    kDiveOver,          // defeated, in the meltdown or leaving: nothing to suspend
    kNotSuspended,      // the floor never came to rest or into play in time
    kFailed,            // at rest, but the saves could not be written
};

// `floorInPlay` answers the floor of the running dungeon scene (null when there is none) before
// each step; `step` runs one update pass of the game and paces it, false when the game could not
// step. Every outcome but a written suspend, a floor the menu suspended and no floor at all is
// said on stderr in one line naming the suspend save; a suspend that cannot be written is also
// recorded as the program's failure.
ExitSuspendOutcome suspendOnExit(const std::function<std::shared_ptr<CDungeon>()>& floorInPlay,
                                 const std::function<bool()>& step, const ExitSuspendLimits& limits = {});

}  // namespace Fenwarrow::Dungeon
