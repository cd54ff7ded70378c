#include "game/dungeon/ExitSuspend.h"

#include <string>

#include "engine/system/OxEngineState.h"
#include "engine/system/OxSystemFacade.h"
#include "engine/system/OxWideFormat.h"
#include "game/dungeon/CDungeon.h"

namespace Fenwarrow::Dungeon {
namespace {

// The worker is looked at this often (real time) while it sets the floor up.
constexpr uint32_t kWorkerPollMs = 100;

void say(const std::u16string& what) { Orvex::System::errorOutput(u"c001.bin: " + what); }

// What becomes of a dive whose floor could not be brought into play: a resumed floor deletes the
// suspend save it came from only once it is in play, so that save still holds the dive.
std::u16string notSuspended(const CDungeon& floor) {
    return floor.isResuming() ? u"the suspend it is resumed from stays and is offered at the next start"
                              : u"the dive is not suspended";
}

// Why a floor in one of the states that end a dive has nothing to suspend; empty for the others.
std::u16string diveOver(const CDungeon& floor) {
    if (floor.isDefeated()) {
        return u"the traveller has fallen";
    }
    if (floor.isInMeltdown()) {
        return u"the floor's turn limit has run out";
    }
    if (floor.isExiting()) {
        return Orvex::System::formatWide(u"the floor is being left for scene %d", floor.getRequestedScene());
    }
    return {};
}

}  // namespace

ExitSuspendOutcome suspendOnExit(const std::function<std::shared_ptr<CDungeon>()>& floorInPlay,
                                 const std::function<bool()>& step, const ExitSuspendLimits& limits) {
    uint32_t playSteps = 0;
    uint32_t loadingSteps = 0;
    uint32_t workerWaitedMs = 0;
    for (;;) {
        const std::shared_ptr<CDungeon> floor = floorInPlay();
        if (floor == nullptr) {
            return ExitSuspendOutcome::kNoFloor;
        }
        if (const std::u16string why = diveOver(*floor); !why.empty()) {
            if (floor->isExiting() && floor->wasSuspended()) {
                return ExitSuspendOutcome::kAlreadySuspended;
            }
            say(why + u"; the dive is over and nothing is suspended");
            return ExitSuspendOutcome::kDiveOver;
        }
        if (floor->isBetweenActions()) {
            // The saves said on stderr what could not be written.
            switch (floor->getServices().suspendGame(*floor)) {
                case IDungeonServices::SuspendResult::kWritten:
                    return ExitSuspendOutcome::kSuspended;
                case IDungeonServices::SuspendResult::kPlayback:
                    return ExitSuspendOutcome::kPlayback;
                case IDungeonServices::SuspendResult::kFailed:
                    break;
            }
            say(u"the floor cannot be suspended; the program ends and the dive is lost");
            Orvex::System::recordExitFailure();
            return ExitSuspendOutcome::kFailed;
        }
        // A floor being set up is waited for: its worker in real time (nothing is stepped
        // meanwhile), then its loading screen by steps of its own.
        switch (floor->waitForWorker(kWorkerPollMs)) {
            case CDungeon::WorkerState::kIdle:
                break;
            case CDungeon::WorkerState::kBusy:
                workerWaitedMs += kWorkerPollMs;
                if (workerWaitedMs >= limits.workerMs) {
                    say(Orvex::System::formatWide(u"the floor was still being set up %u ms after the program's end; ",
                                                  workerWaitedMs) +
                        notSuspended(*floor));
                    return ExitSuspendOutcome::kNotSuspended;
                }
                continue;
            case CDungeon::WorkerState::kEnded:
                say(u"the floor's worker ended before it had set the floor up; " + notSuspended(*floor));
                return ExitSuspendOutcome::kNotSuspended;
        }
        const bool loading = floor->isLoading();
        uint32_t& spent = loading ? loadingSteps : playSteps;
        const uint32_t limit = loading ? limits.loadingSteps : limits.playSteps;
        if (spent >= limit) {
            say(loading ? Orvex::System::formatWide(
                              u"the floor's loading screen did not end within %u of its steps after the program's "
                              u"end; ",
                              limit) +
                              notSuspended(*floor)
                        : Orvex::System::formatWide(
                              u"the floor did not come to rest between actions within %u of its steps after the "
                              u"program's end; the dive is not suspended",
                              limit));
            return ExitSuspendOutcome::kNotSuspended;
        }
        ++spent;
        // The player's turn is looked for before each step, so no key read here starts a move.
        if (!step()) {
            say(u"the game could not step the floor on after the program's end; " + notSuspended(*floor));
            return ExitSuspendOutcome::kNotSuspended;
        }
    }
}

}  // namespace Fenwarrow::Dungeon
