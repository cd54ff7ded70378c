#include "game/replay/CReplayController.h"

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/serialization/OxSerializer.h"
#include "game/replay/CReplayDevice.h"
#include "game/save/CSaveDataController.h"
#include "tests/engine/io/TempFolder.h"
#include "tests/engine/thread/DebugCapture.h"
#include "tests/game/replay/ReplayTestSupport.h"

namespace {

using namespace Fenwarrow::Replay;
namespace fs = std::filesystem;

class ReplayControllerTest : public ::testing::Test {
protected:
    // Records `steps` input steps and returns the frames the game saw, in order.
    std::vector<CReplayFrame> record(CReplayController& controller, uint32_t steps) {
        std::vector<CReplayFrame> seen;
        for (uint32_t i = 0; i < steps; ++i) {
            game.advance(busyPattern);
            controller.update();
            seen.push_back(CReplayInfo::makeFrame(game.live, game.playTime));
        }
        return seen;
    }

    std::vector<fs::path> filesIn(const std::string& directory) const {
        std::vector<fs::path> files;
        if (fs::exists(folder / directory)) {
            for (const auto& entry : fs::directory_iterator(folder / directory)) files.push_back(entry.path());
        }
        return files;
    }

    std::u16string onlyReplayFile() const {
        const auto files = filesIn("Replay");
        EXPECT_EQ(files.size(), 1u);
        return files.empty() ? u"" : u"Replay/" + Orvex::System::widen(files[0].filename().string());
    }

    TempFolder folder;
    ReplayTestGame game;
};

TEST_F(ReplayControllerTest, RecordingSpillsChunksOf602Frames) {
    CReplayController controller(game);
    controller.setMode(CReplayController::kModeRecording);
    const auto seen = record(controller, 602);
    EXPECT_TRUE(controller.getInfo()->getFrames().empty());
    EXPECT_EQ(controller.getFrameIndex(), 0u);
    CReplayInfo chunk;
    ASSERT_TRUE(loadReplayFile(chunk, u"Temp/replay000000.tmp"));
    EXPECT_EQ(chunk.getFrames(), seen);
    EXPECT_EQ(chunk.getSeed(), game.random.getSeed());

    record(controller, 1);
    EXPECT_EQ(controller.getInfo()->getFrames().size(), 1u);
    EXPECT_EQ(controller.getChunkIndex(), 1u);
    EXPECT_EQ(filesIn("Temp").size(), 1u);
}

TEST_F(ReplayControllerTest, AFinishedRunBecomesOneReplayThatPlaysBack) {
    CReplayController controller(game);
    const uint32_t seed = game.random.getSeed();
    controller.setMode(CReplayController::kModeRecording);
    controller.getInfo()->setDungeonScript(u"Dungeon/DEMO10/00/00/001.lua");
    const auto seen = record(controller, 1300);
    EXPECT_EQ(controller.getStepCount(), 1300u);
    // What the result scene does at the end of a recorded run.
    controller.mergeTempChunks();
    ASSERT_TRUE(controller.saveReplay());
    controller.clear();
    EXPECT_TRUE(filesIn("Temp").empty());

    ASSERT_TRUE(controller.loadReplay(onlyReplayFile()));
    const auto info = controller.getInfo();
    EXPECT_EQ(info->getSeed(), seed);
    EXPECT_EQ(info->getDungeonScript(), u"Dungeon/DEMO10/00/00/001.lua");
    EXPECT_EQ(info->getPlayerName(), u"テスター");
    ASSERT_EQ(info->getFrames(), seen);

    controller.setMode(CReplayController::kModePlayback);
    controller.start();
    for (std::size_t i = 0; i < seen.size(); ++i) {
        controller.update();
        ASSERT_EQ(CReplayInfo::makeFrame(*controller.getVirtualKey(), seen[i].playTime), seen[i]) << i;
        ASSERT_EQ(controller.getState(), CReplayController::kStateRunning);
        ASSERT_EQ(controller.getStepCount(), i + 1);
    }
    controller.update();  // one step past the end: the last frame again, and finished
    EXPECT_EQ(controller.getStepCount(), seen.size());
    EXPECT_EQ(CReplayInfo::makeFrame(*controller.getVirtualKey(), seen.back().playTime), seen.back());
    EXPECT_EQ(controller.getState(), CReplayController::kStateFinished);
    EXPECT_EQ(controller.getSpeedStep(), 1u);
}

// A replay plays back from the game data its run began with, whatever the player's holds by
// then; the player's own comes back as it was once the playback is cleared, whatever the
// playback did to the game data in play.
TEST_F(ReplayControllerTest, APlaybackStartsWhereItsRunDidAndGivesThePlayersDataBack) {
    CReplayController controller(game);
    game.gameData = {'s', 't', 'a', 'r', 't'};
    controller.setMode(CReplayController::kModeRecording);
    game.gameData = {'r', 'u', 'n'};            // what the run makes of it
    const auto seen = record(controller, 700);  // a chunk, and frames after it
    controller.mergeTempChunks();
    ASSERT_TRUE(controller.saveReplay());
    controller.clear();
    const std::u16string file = onlyReplayFile();

    const std::vector<uint8_t> own{'o', 'w', 'n'};
    game.gameData = own;
    ASSERT_TRUE(controller.loadReplay(file));
    ASSERT_EQ(controller.getInfo()->getFrames(), seen);
    ASSERT_TRUE(controller.startPlayback());
    EXPECT_EQ(game.gameData, (std::vector<uint8_t>{'s', 't', 'a', 'r', 't'}));
    EXPECT_TRUE(controller.isPlayerDataAside());
    EXPECT_EQ(controller.getMode(), CReplayController::kModePlayback);
    EXPECT_EQ(controller.getState(), CReplayController::kStateRunning);
    game.gameData = {'p', 'l', 'a', 'y', 'e', 'd'};
    controller.clear();
    EXPECT_EQ(game.gameData, own);
    EXPECT_FALSE(controller.isPlayerDataAside());
    const int restores = game.restores;
    controller.clear();
    EXPECT_EQ(game.restores, restores);  // given back once

    // A replay written without its start plays from the game data in play, which still comes
    // back as it was.
    CReplayInfo bare;
    ASSERT_TRUE(loadReplayFile(bare, file));
    bare.setStartData({});
    ASSERT_TRUE(saveReplayFile(bare, u"Replay/bare.lrd"));
    ASSERT_TRUE(controller.loadReplay(u"Replay/bare.lrd"));
    ASSERT_TRUE(controller.startPlayback());
    EXPECT_EQ(game.gameData, own);
    game.gameData = {'p', 'l', 'a', 'y', 'e', 'd'};
    controller.reset();
    EXPECT_EQ(game.gameData, own);

    // A start that cannot be read: nothing plays, and the player's data is in play again.
    bare.setStartData(game.unreadable);
    ASSERT_TRUE(saveReplayFile(bare, u"Replay/unreadable.lrd"));
    ASSERT_TRUE(controller.loadReplay(u"Replay/unreadable.lrd"));
    DebugCapture said;
    EXPECT_FALSE(controller.startPlayback());
    EXPECT_EQ(game.gameData, own);
    EXPECT_FALSE(controller.isPlayerDataAside());
    EXPECT_EQ(controller.getMode(), CReplayController::kModeOff);
    EXPECT_EQ(controller.getState(), CReplayController::kStateStopped);
    EXPECT_TRUE(said.contains(u"Replay/unreadable.lrd: the replay is not played"));
}

TEST_F(ReplayControllerTest, ARunCutShortIsSavedAtTheNextStart) {
    std::vector<CReplayFrame> seen;
    {
        CReplayController controller(game);
        controller.setMode(CReplayController::kModeRecording);
        seen = record(controller, 1250);  // two chunks on disk, 46 frames lost with the process
    }
    seen.resize(1204);
    const std::vector<uint8_t> start = game.gameData;
    game.gameData = {'l', 'a', 't', 'e', 'r'};
    // "Replay" cannot become a directory: the recovered run has nowhere to go, so its chunks stay.
    folder.writeFile("Replay", {1});
    { CReplayController controller(game); }
    EXPECT_EQ(filesIn("Temp").size(), 2u);

    fs::remove(folder / "Replay");
    CReplayController controller(game);
    EXPECT_TRUE(filesIn("Temp").empty());
    CReplayInfo recovered;
    ASSERT_TRUE(loadReplayFile(recovered, onlyReplayFile()));
    EXPECT_EQ(recovered.getFrames(), seen);
    EXPECT_EQ(recovered.getStartData(), start);
    // The controller's own replay is a fresh one for the next run.
    EXPECT_TRUE(controller.getInfo()->getFrames().empty());
    EXPECT_EQ(controller.getInfo()->getSeed(), game.random.getSeed());
}

// What stands at a chunk's name, or at the name the chunk is written under first, and is no file
// goes once, at the start, with a line: it is not refused again at every reset (each new game
// resets), and the run's chunk is written and takes its name.
TEST_F(ReplayControllerTest, WhatIsNoFileAtAChunksNameGoesOnceAtTheStart) {
    using Make = void (*)(const fs::path&);
    const Make folderAt = [](const fs::path& at) { fs::create_directories(at / "inside"); };
    const Make pipeAt = [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); };
    const Make linkAt = [](const fs::path& at) { fs::create_symlink("nowhere", at); };
    const std::u16string unfinished =
        u"Temp/replay000000.tmp.new: a replay file left unfinished by a program that was stopped cannot be used ";
    const struct {
        const char* name;
        Make make;
        std::u16string line;
        bool keptAside;
    } cases[] = {
        {"replay000000.tmp", folderAt,
         u"Temp/replay000000.tmp: the replay chunk is refused: it is a directory, not a file; it is kept as "
         u"Temp/replay000000.tmp.bad",
         true},
        {"replay000000.tmp", pipeAt,
         u"Temp/replay000000.tmp: the replay chunk is refused: it is a named pipe, not a file; it is removed", false},
        {"replay000000.tmp", linkAt,
         u"Temp/replay000000.tmp: the replay chunk is refused: it is a symbolic link to nothing; it is removed", false},
        {"replay000000.tmp.new", folderAt,
         unfinished + u"(it is a directory, not a file); it is kept as Temp/replay000000.tmp.new.bad", true},
        {"replay000000.tmp.new", pipeAt, unfinished + u"(it is a named pipe, not a file); it is removed", false},
        {"replay000000.tmp.new", linkAt, unfinished + u"(it is a symbolic link to nothing); it is removed", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + Orvex::System::narrow(c.line));
        fs::remove_all(folder / "Temp");
        fs::remove_all(folder / "Replay");
        fs::create_directories(folder / "Temp");
        c.make(folder / "Temp" / c.name);
        DebugCapture said;
        CReplayController controller(game);
        controller.reset();
        controller.reset();
        EXPECT_EQ(said.lines(), std::vector<std::u16string>{c.line});
        EXPECT_EQ(fs::is_directory(folder / "Temp" / (std::string(c.name) + ".bad") / "inside"), c.keptAside);
        controller.setMode(CReplayController::kModeRecording);
        const auto seen = record(controller, 602);
        CReplayInfo chunk;
        ASSERT_TRUE(loadReplayFile(chunk, u"Temp/replay000000.tmp"));
        EXPECT_EQ(chunk.getFrames(), seen);
        EXPECT_EQ(said.lines().size(), 1u);
    }
}

// A whole chunk whose rename a stopped program never made, and a directory at the chunk's own
// name: the directory goes aside first, so that the chunk takes its name and its run is saved.
TEST_F(ReplayControllerTest, AWholeUnfinishedChunkTakesItsNameFromADirectory) {
    std::vector<CReplayFrame> seen;
    {
        CReplayController cutShort(game);
        cutShort.setMode(CReplayController::kModeRecording);
        seen = record(cutShort, 602);
    }
    fs::rename(folder / "Temp/replay000000.tmp", folder / "Temp/replay000000.tmp.new");
    fs::create_directories(folder / "Temp/replay000000.tmp/inside");
    DebugCapture said;
    CReplayController controller(game);
    EXPECT_EQ(said.lines(), std::vector<std::u16string>{u"Temp/replay000000.tmp: the replay chunk is refused: it is "
                                                        u"a directory, not a file; it is kept as "
                                                        u"Temp/replay000000.tmp.bad"});
    CReplayInfo recovered;
    ASSERT_TRUE(loadReplayFile(recovered, onlyReplayFile()));
    EXPECT_EQ(recovered.getFrames(), seen);
    EXPECT_EQ(filesIn("Temp"), std::vector<fs::path>{folder / "Temp/replay000000.tmp.bad"});
}

// The chunks are the only copy of a run on disk until its replay file exists: a merge whose
// replay cannot be written (or a program stopped between the two) loses nothing.
TEST_F(ReplayControllerTest, ChunksAreDeletedOnlyOnceTheReplayIsWrittenOrDeclined) {
    CReplayController controller(game);
    controller.setMode(CReplayController::kModeRecording);
    const auto seen = record(controller, 1300);
    folder.writeFile("Replay", {1});
    controller.mergeTempChunks();
    EXPECT_EQ(controller.getInfo()->getFrames(), seen);
    {
        DebugCapture said;
        EXPECT_FALSE(controller.saveReplay());
        EXPECT_TRUE(said.contains(u": the replay cannot be written (Replay/replay"));
        EXPECT_TRUE(said.contains(u".lrd.new cannot be created: Not a directory)"));
    }
    EXPECT_EQ(filesIn("Temp").size(), 2u);

    fs::remove(folder / "Replay");
    ASSERT_TRUE(controller.saveReplay());
    EXPECT_TRUE(filesIn("Temp").empty());
    CReplayInfo saved;
    ASSERT_TRUE(loadReplayFile(saved, onlyReplayFile()));
    EXPECT_EQ(saved.getFrames(), seen);

    // A player who declines the replay lets its chunks go.
    controller.reset();
    controller.setMode(CReplayController::kModeRecording);
    record(controller, 700);
    controller.mergeTempChunks();
    EXPECT_EQ(filesIn("Temp").size(), 1u);
    controller.deleteMergedChunks();
    EXPECT_TRUE(filesIn("Temp").empty());
}

// A chunk that cannot be written keeps its frames in memory; the next chunk written carries
// them under the same number, so the merged run is whole and without a gap.
TEST_F(ReplayControllerTest, AChunkThatCannotBeWrittenKeepsItsFrames) {
    CReplayController controller(game);
    controller.setMode(CReplayController::kModeRecording);
    folder.writeFile("Temp", {1});
    DebugCapture said;
    const auto first = record(controller, 602);
    EXPECT_EQ(said.lines(), std::vector<std::u16string>{u"Temp/replay000000.tmp: the replay chunk could not be written "
                                                        u"(Temp/replay000000.tmp.new cannot be created: Not a "
                                                        u"directory); its frames are kept in memory"});
    EXPECT_EQ(controller.getInfo()->getFrames(), first);
    EXPECT_EQ(controller.getChunkIndex(), 0u);

    fs::remove(folder / "Temp");
    auto seen = first;
    for (const auto& frame : record(controller, 610)) seen.push_back(frame);
    EXPECT_EQ(controller.getInfo()->getFrames().size(), 8u);
    // The frames that waited for their chunk count as steps all the same.
    EXPECT_EQ(controller.getStepCount(), 1212u);
    CReplayInfo chunk;
    ASSERT_TRUE(loadReplayFile(chunk, u"Temp/replay000000.tmp"));
    EXPECT_EQ(chunk.getFrames().size(), 1204u);
    controller.mergeTempChunks();
    EXPECT_EQ(controller.getInfo()->getFrames(), seen);
}

// A program stopped after the replay was written and before its chunks were deleted: the next
// start finds the run saved already (under whatever name) and only lets the chunks go.
TEST_F(ReplayControllerTest, ARunAlreadySavedFromItsChunksIsNotSavedAgain) {
    CReplayController controller(game);
    controller.setMode(CReplayController::kModeRecording);
    const auto seen = record(controller, 1300);
    std::vector<std::pair<fs::path, std::vector<uint8_t>>> chunks;
    for (const fs::path& chunk : filesIn("Temp")) {
        chunks.emplace_back(chunk, folder.readFile("Temp/" + chunk.filename().string()));
    }
    ASSERT_EQ(chunks.size(), 2u);
    controller.mergeTempChunks();
    ASSERT_TRUE(controller.saveReplay());
    // Renamed, so that a second save within the same second could not hide behind the first.
    const auto written = filesIn("Replay");
    ASSERT_EQ(written.size(), 1u);
    fs::rename(written[0], folder / "Replay/replay20100401153000.lrd");
    for (const auto& [chunk, bytes] : chunks) folder.writeFile("Temp/" + chunk.filename().string(), bytes);

    { CReplayController next(game); }
    EXPECT_TRUE(filesIn("Temp").empty());
    CReplayInfo saved;
    ASSERT_TRUE(loadReplayFile(saved, onlyReplayFile()));
    EXPECT_EQ(saved.getFrames(), seen);
}

// A program stopped while it wrote a replay leaves "<name>.new": a whole one becomes the replay
// it was meant to be (and its run is not recovered a second time from the chunks), a fragment
// is removed, in "Replay/" and in "Temp/" alike.
TEST_F(ReplayControllerTest, AnUnfinishedReplayFileIsFinishedOrRemovedAtTheNextStart) {
    CReplayController controller(game);
    controller.setMode(CReplayController::kModeRecording);
    const auto seen = record(controller, 700);
    controller.mergeTempChunks();
    fs::create_directories(folder / "Replay");
    ASSERT_TRUE(saveReplayFile(*controller.getInfo(), u"Replay/replay20100401153000.lrd.new"));
    folder.writeFile("Replay/replay20100401153100.lrd.new", {1, 2, 3});
    folder.writeFile("Temp/replay000001.tmp.new", {1, 2, 3});

    { CReplayController next(game); }
    EXPECT_TRUE(filesIn("Temp").empty());
    EXPECT_EQ(onlyReplayFile(), u"Replay/replay20100401153000.lrd");
    CReplayInfo saved;
    ASSERT_TRUE(loadReplayFile(saved, u"Replay/replay20100401153000.lrd"));
    EXPECT_EQ(saved.getFrames(), seen);
}

// Chunks of a run whose recovery failed stay on disk; the next run writes its chunks over the
// first of them. Its merge must stop at the first chunk that is not its own, or the earlier
// run's frames would be spliced into the middle of this one.
TEST_F(ReplayControllerTest, MergeStopsAtAChunkLeftByAnEarlierRun) {
    {
        CReplayController cutShort(game);
        cutShort.setMode(CReplayController::kModeRecording);
        record(cutShort, 602 * 3 + 5);
    }
    folder.writeFile("Replay", {1});  // the recovery at the next start cannot save
    CReplayController controller(game);
    EXPECT_EQ(filesIn("Temp").size(), 3u);
    controller.setMode(CReplayController::kModeRecording);
    const auto seen = record(controller, 602 + 9);
    controller.mergeTempChunks();
    EXPECT_EQ(controller.getInfo()->getFrames(), seen);
}

TEST_F(ReplayControllerTest, MergeStopsAtAGapOrAChunkOfAnotherRun) {
    CReplayController controller(game);
    controller.setMode(CReplayController::kModeRecording);
    const auto seen = record(controller, 602 * 2 + 5);
    // Chunk 2 left behind by an earlier run, and chunk 4 after a gap.
    CReplayInfo other(game.random, u"Other");
    other.getFrames().resize(3);
    ASSERT_TRUE(saveReplayFile(other, u"Temp/replay000002.tmp"));
    ASSERT_TRUE(saveReplayFile(*controller.getInfo(), u"Temp/replay000004.tmp"));

    controller.mergeTempChunks();
    EXPECT_EQ(controller.getInfo()->getFrames(), seen);
    EXPECT_EQ(controller.getInfo()->getPlayerName(), u"テスター");
    ASSERT_TRUE(controller.saveReplay());
    EXPECT_EQ(filesIn("Temp").size(), 2u);  // only the chunks merged are deleted
}

TEST_F(ReplayControllerTest, MergeStopsAtADamagedChunkAndKeepsNoneOfItsFrames) {
    CReplayController controller(game);
    controller.setMode(CReplayController::kModeRecording);
    const auto seen = record(controller, 602 * 3 + 5);
    // Chunk 1 loses the last byte of its result: every frame of it decodes, the chunk does not.
    Fenwarrow::CSaveDataController container;
    Orvex::Serialization::OxSerializer body;
    ASSERT_TRUE(container.readContainer(body, u"Temp/replay000001.tmp"));
    Orvex::Serialization::OxSerializer cut;
    cut.writeBlock(body.getBuffer().data(), body.getBuffer().size() - 1);
    container.prepareHeader();
    ASSERT_TRUE(container.writeContainer(cut, u"Temp/replay000001.tmp"));

    controller.mergeTempChunks();
    std::vector<CReplayFrame> expected(seen.begin(), seen.begin() + 602);
    expected.insert(expected.end(), seen.end() - 5, seen.end());
    EXPECT_EQ(controller.getInfo()->getFrames(), expected);
    ASSERT_TRUE(controller.saveReplay());
    EXPECT_EQ(filesIn("Temp").size(), 2u);  // the damaged chunk and the one after it stay
}

TEST_F(ReplayControllerTest, PlaybackSpeedFollowsTheTableFromTheNextStep) {
    CReplayController controller(game);
    controller.setMode(CReplayController::kModeRecording);
    controller.setSpeed(3);  // not in playback: ignored
    EXPECT_EQ(controller.getSpeedIndex(), 0u);
    record(controller, 40);
    controller.mergeTempChunks();
    ASSERT_TRUE(controller.saveReplay());
    ASSERT_TRUE(controller.loadReplay(onlyReplayFile()));
    controller.setMode(CReplayController::kModePlayback);
    controller.start();

    struct Step {
        uint32_t request;
        uint32_t index;
        uint32_t step;
    } steps[] = {{0u - 1u, 0, 1}, {1, 1, 2}, {2, 2, 4}, {3, 3, 8}, {4, 4, 16}, {5, 0, 1}, {9, 4, 16}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.request);
        const uint32_t before = controller.getSpeedStep();
        controller.setSpeed(s.request);
        EXPECT_EQ(controller.getSpeedIndex(), s.index);
        EXPECT_EQ(controller.getSpeedStep(), before);
        controller.update();
        EXPECT_EQ(controller.getSpeedStep(), s.step);
    }
}

TEST_F(ReplayControllerTest, StatesModesAndEmptyReplays) {
    CReplayController controller(game);
    using C = CReplayController;
    struct Transition {
        bool (C::*operation)();
        uint32_t from;
        uint32_t to;
    } transitions[] = {
        {&C::start, C::kStateStopped, C::kStateRunning},  {&C::start, C::kStatePaused, C::kStatePaused},
        {&C::pause, C::kStateRunning, C::kStatePaused},   {&C::pause, C::kStateStopped, C::kStateStopped},
        {&C::resume, C::kStatePaused, C::kStateRunning},  {&C::resume, C::kStateFinished, C::kStateFinished},
        {&C::finish, C::kStatePaused, C::kStateFinished}, {&C::stop, C::kStateFinished, C::kStateStopped},
    };
    for (const Transition& t : transitions) {
        controller.stop();
        if (t.from != C::kStateStopped) {
            controller.start();
            if (t.from == C::kStatePaused) controller.pause();
            if (t.from == C::kStateFinished) controller.finish();
        }
        ASSERT_EQ(controller.getState(), t.from);
        EXPECT_TRUE((controller.*t.operation)());
        EXPECT_EQ(controller.getState(), t.to);
    }

    // Mode off: the key table is a fresh snapshot of the live keys.
    game.advance([](uint32_t, uint32_t key) { return key == 2; });
    EXPECT_TRUE(controller.getVirtualKey()->isPushed(2));
    EXPECT_EQ(controller.getCurrentFrame(), nullptr);

    // Playback of a replay without frames finishes at the first step.
    controller.reset();
    controller.setMode(C::kModePlayback);
    controller.start();
    controller.update();
    EXPECT_EQ(controller.getState(), C::kStateFinished);
    EXPECT_EQ(controller.getCurrentFrame(), nullptr);

    // After clear() a script may still switch recording on: nothing is recorded, nothing breaks.
    controller.clear();
    controller.setMode(C::kModeRecording);
    controller.update();
    controller.recordFrame();
    EXPECT_NE(controller.getVirtualKey(), nullptr);
    EXPECT_EQ(controller.getInfo(), nullptr);

    EXPECT_FALSE(controller.loadReplay(u"Replay/missing.lrd"));
    EXPECT_TRUE(controller.getInfo()->getFrames().empty());
    EXPECT_FALSE(controller.loadDefaultReplay());
}

TEST_F(ReplayControllerTest, DeviceShowsTheCurrentFrame) {
    CReplayController controller(game);
    CReplayDevice device(controller);
    device.update();
    EXPECT_FALSE(device.isDown(0));
    EXPECT_EQ(device.getKeyCount(), 12u);
    EXPECT_EQ(device.getKind(), 3u);

    controller.setMode(CReplayController::kModeRecording);
    game.advance([](uint32_t, uint32_t key) { return key == 4; });
    controller.update();
    device.update();
    EXPECT_TRUE(device.isDown(4));
    EXPECT_TRUE(device.isPushed(4));
    EXPECT_FALSE(device.isDown(5));
    EXPECT_FALSE(device.isDown(12));
    controller.clear();  // the device keeps its own copy
    EXPECT_TRUE(device.isDown(4));
    device.update();
    EXPECT_FALSE(device.isDown(4));
}

// The game steps by a fixed step while a replay records or plays back, and in a resumed run
// until the next run begins.
TEST_F(ReplayControllerTest, ARecordedPlayedBackOrResumedRunStepsByTheFixedStep) {
    CReplayController controller(game);
    EXPECT_FALSE(controller.isFixedStep());
    for (uint32_t mode : {CReplayController::kModeRecording, CReplayController::kModePlayback}) {
        controller.setMode(mode);
        EXPECT_TRUE(controller.isFixedStep()) << mode;
    }
    controller.reset();
    EXPECT_FALSE(controller.isFixedStep());
    controller.setFixedStep(true);
    EXPECT_TRUE(controller.isFixedStep());
    controller.reset();
    EXPECT_FALSE(controller.isFixedStep()) << "a new run steps as its own mode says";
}

}  // namespace
