#pragma once
// The saves a run of the real program leaves in its run folder, read with the game's own code:
// whether each file is there, what the common save names as suspended, its traveller and its
// score ranking, and the suspend id at the head of the suspend save.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/serialization/OxSerializer.h"
#include "game/gamedata/CResultInfo.h"
#include "tests/support/SaveGameWorld.h"

namespace SmokeTest {

// The traveller a common save holds.
struct Traveller {
    int32_t level = 0;
    uint32_t money = 0;
    uint32_t items = 0;  // what he carries

    std::string describe() const;
};

// Common saves read by the game's own reader (CGameSerializer) into a small game of stand-ins
// (tests/support/SaveGameWorld.h): the player's scripts keep nothing of their own in a save, as
// the game's do not; every kind on the game's own item list (its set-up script, read from the
// built run folder's archives) is made as a plain item, which its record then fills; and every
// actor carries the game's own condition set, whose record the actor's holds.
class CommonSaveReader {
public:
    // The stand-in scripts are packed into `archive`; the game's item list is read from the
    // archives of `runFolder`.
    CommonSaveReader(const std::filesystem::path& archive, const std::filesystem::path& runFolder);

    // False when the stand-ins or the game's item list could not be made.
    bool ready() const { return ready_; }

    // Empty when the reader refuses the body. The ranking by score it held is kept in `ranking`.
    std::optional<Traveller> read(Orvex::Serialization::OxSerializer& body,
                                  std::vector<Fenwarrow::CResultInfo>& ranking);

private:
    SaveWorld::World world_;
    bool ready_ = false;
};

// The saves of a run folder, read as the game reads them.
struct Saves {
    bool suspendSave = false;                     // c001.bin
    bool pendingSuspend = false;                  // c001.bin.new
    bool pendingCommon = false;                   // c000.bin.new
    bool commonSave = false;                      // c000.bin
    std::string commonFault;                      // why c000.bin does not read
    bool suspendedFlag = false;                   // c000.bin's flag 15
    int32_t namedId = 0;                          // c000.bin's integer 16
    bool named = false;                           // flag 15 set and integer 16 not 0
    std::optional<uint32_t> suspendId;            // at the head of c001.bin's body, when it reads
    int32_t savedScene = -1;                      // c000.bin's integer 17: the scene it was written in
    std::optional<Traveller> traveller;           // c000.bin's, when it reads
    std::vector<Fenwarrow::CResultInfo> ranking;  // c000.bin's ranking by score, when it reads

    bool traces() const { return suspendSave || pendingSuspend || pendingCommon || named; }
    std::string describe() const;
};

Saves readSaves(const std::filesystem::path& folder, CommonSaveReader& reader);

}  // namespace SmokeTest
