// The real program, headless, suspends the demo dive and resumes it, with the recorded keys of
// DemoDiveKeys.h on the seeded floors: the second floor is suspended from the menu in the shop,
// with the sword just put down; resumed, the dive plays on through the sale, the purchase, the
// goods put back at the door and the stairs into the third floor's monster house, where the program is ended by a
// signal (as a closed window ends it), which suspends that floor too; resumed again, the dive
// takes the last stairs and ends as the uninterrupted dive does. A suspend save is resumed once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/smoke/ArchiveImage.h"
#include "tests/smoke/DemoDiveKeys.h"
#include "tests/smoke/FrameImage.h"
#include "tests/smoke/ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using SmokeTest::Image;
using SmokeTest::Region;
using SmokeTest::suspendFromMenu;

// The title's first entry is "つづきから" when there is a floor to resume; the floor is up well
// before this read, and nothing moves on it before the player does.
constexpr int kResumedFloorUp = 1200;
// Reads the floor stands still before and after a suspend, for the frames compared across it.
constexpr int kStill = 400;
// The floor without the log at the bottom, which a resumed floor starts empty.
constexpr Region kFloor{0, 0, 800, 450};

// The entries of a key list ("read:Key+,read:Key-,...") from read `from` up to `to`, moved so
// that `from` falls on read `at`. The dive's stages fall where no key is held, so no press is
// cut in two.
std::string keysBetween(const std::string& list, int from, int to, int at) {
    std::string moved;
    std::istringstream entries(list);
    for (std::string entry; std::getline(entries, entry, ',');) {
        const size_t colon = entry.find(':');
        if (colon == std::string::npos) continue;
        const int read = std::stoi(entry.substr(0, colon));
        if (read >= from && read < to) {
            moved += std::to_string(read - from + at) + entry.substr(colon) + ",";
        }
    }
    return moved;
}

// Every 20th frame from `from` to `to`.
std::vector<int> framesFrom(int from, int to) {
    std::vector<int> frames;
    for (int frame = from / 20 * 20; frame <= to; frame += 20) frames.push_back(frame);
    return frames;
}

std::string frameList(const std::vector<int>& frames) {
    std::string list;
    for (const int frame : frames) list += (list.empty() ? "" : ",") + std::to_string(frame);
    return list;
}

size_t filesIn(const fs::path& folder) {
    if (!fs::is_directory(folder)) return 0;
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

class SuspendResume : public SmokeTest::RunFolderTest {
protected:
    void SetUp() override {
        SmokeTest::RunFolderTest::SetUp();
        fs::remove(runDirectory_ / "c000.bin");
        fs::remove(runDirectory_ / "c001.bin");
        fs::remove_all(runDirectory_ / "Replay");
        ASSERT_EQ(SmokeTest::addToPatchArchive(runDirectory_,
                                               SmokeTest::demoFloorChunks(SEEDED_CHUNK_DIR, {"Setup", "002", "003"})),
                  "");
    }

    // Runs the program with the keys, capturing `frames` into the folder "frames<number>"; when
    // `until` is given, the program is ended by SIGTERM once its output holds that text.
    SmokeTest::ProgramRun run(int number, const std::string& keys, const std::vector<int>& frames,
                              SmokeTest::SignalLater end = {}, const char* until = nullptr) {
        const fs::path captures = captureFolder(number);
        fs::create_directories(captures);
        const std::vector<std::string> environment = {
            "ORVEX_DEBUG_OUTPUT=1", "ORVEX_CAPTURE_FRAMES=" + frameList(frames),
            "ORVEX_CAPTURE_DIR=" + captures.string(), "ORVEX_INPUT_KEYS=" + keys};
        const std::chrono::seconds limit(400);
        if (until == nullptr) return SmokeTest::runProgram(FENWARROW_PROGRAM, runDirectory_, environment, limit, end);
        return SmokeTest::runProgramUntil(
            FENWARROW_PROGRAM, runDirectory_, environment, limit,
            [until](const std::string& output) { return output.find(until) != std::string::npos; }, SIGTERM,
            std::chrono::milliseconds(500));
    }

    fs::path captureFolder(int number) const { return runDirectory_ / ("frames" + std::to_string(number)); }

    // How far apart the floor stands in the closest pair of frames taken before a suspend (in
    // run `before`) and after its resume (in run `after`).
    double closestPair(int before, const std::vector<int>& framesBefore, int after,
                       const std::vector<int>& framesAfter) const {
        double best = 255;
        for (const int frame : framesBefore) {
            const Image image = SmokeTest::loadPng(captureFolder(before) / ("frame" + std::to_string(frame) + ".png"));
            if (image.width == 0) continue;
            best = std::min(best, SmokeTest::closestFrame(captureFolder(after), framesAfter, image, kFloor));
        }
        return best;
    }

    void expectNoFault(const SmokeTest::ProgramRun& run) const {
        ASSERT_TRUE(run.exited && run.exitCode == 0) << run.describe();
        for (const char* fault : {"could not be started", "Failed initialize dungeon", "Lua error", "cannot be resumed",
                                  "is not resumed", "cannot be read", "terminate called", "runtime error:"}) {
            EXPECT_EQ(run.output.find(fault), std::string::npos) << fault << "\n" << run.describe();
        }
    }
};

}  // namespace

TEST_F(SuspendResume, TheDiveSuspendedFromTheMenuAndByClosingResumesOnceAndEndsAsItWouldHave) {
    const SmokeTest::DemoDive dive = SmokeTest::demoDive();
    const fs::path suspendSave = runDirectory_ / "c001.bin";

    // The shop floor, suspended from the menu; the title comes back and is left by "おわる".
    const int suspendRead = dive.shopPut + kStill;
    const std::vector<int> shopBefore = framesFrom(dive.shopPut + 20, suspendRead);
    const SmokeTest::ProgramRun shop = run(1,
                                           keysBetween(dive.keys, 0, dive.shopPut, 0) + suspendFromMenu(suspendRead) +
                                               SmokeTest::quitFromTitle(suspendRead + 900),
                                           shopBefore);
    expectNoFault(shop);
    EXPECT_NE(shop.output.find("Suspended the floor to c001.bin."), std::string::npos) << shop.describe();
    ASSERT_TRUE(fs::exists(suspendSave)) << shop.describe();
    EXPECT_EQ(shop.output.find("Dive ended"), std::string::npos) << "a suspend ends no dive\n" << shop.describe();
    // The suspended run's recording is kept at once as a replay of its own, no chunk left over.
    EXPECT_EQ(filesIn(runDirectory_ / "Replay"), 1u);
    EXPECT_EQ(filesIn(runDirectory_ / "Temp"), 0u);

    // Resumed: the floor as it was; then the sale, the purchase, the goods put back at the door
    // and the stairs, into the monster house, where the program is ended as a closed window ends
    // it.
    const int floor3At = kResumedFloorUp + kStill;
    const int houseAt = floor3At + dive.monsterHouse - dive.shopPut;
    const std::vector<int> shopAfter = framesFrom(kResumedFloorUp, floor3At);
    const std::vector<int> houseBefore = framesFrom(houseAt + 20, houseAt + kStill);
    std::vector<int> captures = shopAfter;
    captures.insert(captures.end(), houseBefore.begin(), houseBefore.end());
    const SmokeTest::ProgramRun house = run(
        2, SmokeTest::pressKey(300, "Z") + keysBetween(dive.keys, dive.shopPut, dive.monsterHouse, floor3At), captures,
        {SIGTERM, std::chrono::milliseconds(500),
         captureFolder(2) / ("frame" + std::to_string(houseBefore.back()) + ".png")});
    expectNoFault(house);
    EXPECT_LT(closestPair(1, shopBefore, 2, shopAfter), 3.0) << "the resumed shop floor stands as it was suspended";
    EXPECT_NE(house.output.find("Suspended the floor to c001.bin."), std::string::npos) << house.describe();
    ASSERT_TRUE(fs::exists(suspendSave)) << house.describe();
    EXPECT_EQ(filesIn(runDirectory_ / "Replay"), 1u) << "a resumed run is not recorded";
    const fs::path houseSave = runDirectory_ / "c001.bin.kept";
    fs::copy_file(suspendSave, houseSave);

    // Resumed again: the last stairs, the story and the result of the same dive as played
    // without a suspend (the sword's 300 less the tag's 260, the same belongings).
    const int stairsAt = kResumedFloorUp + kStill;
    const std::vector<int> houseAfter = framesFrom(kResumedFloorUp, stairsAt);
    const SmokeTest::ProgramRun stairs =
        run(3, SmokeTest::pressKey(300, "Z") + keysBetween(dive.keys, dive.monsterHouse, dive.result, stairsAt),
            houseAfter, {}, "Dive ended");
    expectNoFault(stairs);
    EXPECT_LT(closestPair(2, houseBefore, 3, houseAfter), 3.0) << "the resumed monster house stands as it was";
    EXPECT_NE(stairs.output.find("Dive ended: floor 3,"), std::string::npos) << stairs.describe();
    EXPECT_NE(stairs.output.find("money 40, items 300\n"), std::string::npos) << stairs.describe();
    EXPECT_FALSE(fs::exists(suspendSave)) << "a resumed floor's save is gone";

    // The same save again: refused with a line, set aside, and the title starts without it.
    fs::rename(houseSave, suspendSave);
    const SmokeTest::ProgramRun again = run(4, "", {}, {}, "Title faded in.");
    ASSERT_TRUE(again.exited && again.exitCode == 0) << again.describe();
    EXPECT_NE(again.output.find("c001.bin"), std::string::npos) << again.describe();
    EXPECT_NE(again.output.find("the suspended game was probably resumed or ended"), std::string::npos)
        << again.describe();
    EXPECT_FALSE(fs::exists(suspendSave));
    EXPECT_TRUE(fs::exists(runDirectory_ / "c001.bin.bad"));
}
