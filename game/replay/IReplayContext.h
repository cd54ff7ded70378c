#pragma once
// What the replay code reaches of the running game. The game manager provides it and must
// outlive the replay controller.
#include <cstdint>
#include <string>
#include <vector>

namespace Orvex::Random {
class IOrvexRandomGenerator;
}
namespace Orvex::InputSystem {
class OxVirtualKey;
}

namespace Fenwarrow::Replay {

class IReplayContext {
public:
    virtual ~IReplayContext() = default;
    // The game's random generator, which a new replay seeds.
    virtual Orvex::Random::IOrvexRandomGenerator& getRandomGenerator() = 0;
    // The player name of the game settings.
    virtual std::u16string getPlayerName() = 0;
    // The game data's play-time counter, in seconds.
    virtual float getPlayTime() = 0;
    // The first live key set, whatever the replay mode.
    virtual Orvex::InputSystem::OxVirtualKey& getLiveVirtualKey() = 0;
    // The game data in play, as the common save's body; empty when it cannot be written.
    virtual std::vector<uint8_t> captureGameData() = 0;
    // Replaces the game data in play by such a body; false when the body cannot be read, the game
    // data then being reset. The caller says what failed.
    virtual bool restoreGameData(const std::vector<uint8_t>& body) = 0;
};

}  // namespace Fenwarrow::Replay
