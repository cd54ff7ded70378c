#pragma once
// One replay: the random seed the run started from, its header texts, one frame record per
// input step and the run's result record. Stored whole (a replay file) or a chunk of frames at
// a time (a chunk file) in the save container.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/replay/ReplayRecords.h"
#include "game/gamedata/CResultInfo.h"

namespace Orvex::InputSystem {
class OxVirtualKey;
}
namespace Orvex::Random {
class IOrvexRandomGenerator;
}
namespace Orvex::Serialization {
class OxSerializer;
}

namespace Fenwarrow::Replay {

class CReplayInfo {
public:
    // Field sizes in UTF-16 code units, terminator included.
    static constexpr std::size_t kDungeonScriptUnits = 128;
    static constexpr std::size_t kVersionUnits = 64;
    static constexpr std::size_t kPlayerNameUnits = 64;
    // A blank replay (seed 0, empty texts) to read a file into; nothing is seeded.
    CReplayInfo();
    // A new replay of the run about to start: see initialize.
    CReplayInfo(Orvex::Random::IOrvexRandomGenerator& random, const std::u16string& playerName);

    // Seed from the system clock, which reseeds the game's generator at once; no dungeon
    // script, no frames, a cleared result; version "1.00"; the player name (cut to its
    // field); the calendar time now.
    void initialize(Orvex::Random::IOrvexRandomGenerator& random, const std::u16string& playerName);

    // Cut to 127 code units; the rest of the field is zero.
    void setDungeonScript(const std::u16string& path);
    std::u16string getDungeonScript() const;
    std::u16string getVersion() const;
    std::u16string getPlayerName() const;

    uint32_t getSeed() const { return seed_; }
    uint32_t getTimeStamp() const { return timeStamp_; }

    // The seed, dungeon script, version, player name, time stamp and start data of another replay.
    void copyHeaderFrom(const CReplayInfo& other);

    // The game data the run began with (the common save's body), which its playback starts from
    // whatever the player's own save holds then. Empty in a replay written without it: such a
    // replay plays from the game data in play, as it always did.
    const std::vector<uint8_t>& getStartData() const { return startData_; }
    void setStartData(std::vector<uint8_t> data) { startData_ = std::move(data); }

    // Asks each key, in this order, isRepeat, isReleased, isPushed, isDown, getHoldCount.
    static CReplayFrame makeFrame(Orvex::InputSystem::OxVirtualKey& keys, float playTime);
    void appendFrame(Orvex::InputSystem::OxVirtualKey& keys, float playTime);

    std::vector<CReplayFrame>& getFrames() { return frames_; }
    const std::vector<CReplayFrame>& getFrames() const { return frames_; }
    // The run's result record, filled when a recorded run ends; all zero until then.
    CResultInfo& getResult() { return result_; }
    const CResultInfo& getResult() const { return result_; }

    // Writes the replay body: the fields in their order, then (when there is any) the start data
    // as its mark, its byte count and its bytes, a section that readers of the bare body never
    // reach. Always true.
    bool serialize(Orvex::Serialization::OxSerializer& serializer) const;
    // Reads a replay body; false, with what is wrong in `why` (when given), when the fields end
    // early, the start data is cut short or bytes follow that are none of the body's (the
    // replay is then not to be used). Start data written before it carried its mark, as its
    // byte count and bytes ending the body exactly, is read as well.
    bool deserialize(Orvex::Serialization::OxSerializer& serializer, std::string* why = nullptr);
    // The same, except that the frames go to the end of `frames` and the replay's own list is
    // left empty; on failure `frames` is as it was. Merging chunks decodes them in place so.
    bool deserialize(Orvex::Serialization::OxSerializer& serializer, std::vector<CReplayFrame>& frames,
                     std::string* why = nullptr);

private:
    // Decodes count saved frame records (none when records is null) onto the end of frames.
    static void appendFrames(const uint8_t* records, std::size_t count, std::vector<CReplayFrame>& frames);
    // Reads what follows the result record into the start data: what is wrong with it, or empty.
    std::string readStartData(Orvex::Serialization::OxSerializer& serializer);

    uint32_t seed_ = 0;
    std::vector<CReplayFrame> frames_;
    std::array<char16_t, kDungeonScriptUnits> dungeonScript_{};
    CResultInfo result_{};
    std::array<char16_t, kVersionUnits> version_{};
    std::array<char16_t, kPlayerNameUnits> playerName_{};
    uint32_t timeStamp_ = 0;
    std::vector<uint8_t> startData_;
};

// A replay or chunk file: the container holding one replay body. Why a write failed (the file,
// the step and the system's reason) goes to `error` when it is given.
bool saveReplayFile(const CReplayInfo& info, const std::u16string& path, std::string* error = nullptr);
// False unless the file is a valid container holding a whole replay body; info is then unchanged.
bool loadReplayFile(CReplayInfo& info, const std::u16string& path);
// Reads a chunk file as loadReplayFile does, except that its frames are appended to `frames`
// (`header` gets the rest); on failure `frames` is as it was.
bool loadReplayChunk(CReplayInfo& header, std::vector<CReplayFrame>& frames, const std::u16string& path);

}  // namespace Fenwarrow::Replay
