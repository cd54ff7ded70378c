// The suspend save "c001.bin" over hostile files, judged as the title judges it when it decides
// whether to offer "resume": the save controller's check against the common save's suspend id.
// The first byte chooses the form: an arbitrary file, or an arbitrary body inside a valid
// container. A wrapped body's first four bytes are taken as the id the common save records, so
// that the check passes and the resume goes on to read the floor, as choosing "resume" does.
// A save that is not offered is set aside (no "c001.bin" left to offer again), unless it reads
// whole and only its floor's set-up fails (this bare game has no pictures or floor scripts):
// that one stays for a game that has them. One that is offered stays until its resume reads or
// refuses it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/serialization/OxSerializer.h"
#include "engine/system/OxEngineState.h"
#include "engine/system/OxStringConvert.h"
#include "game/dungeon/CDungeon.h"
#include "game/save/CGameSaveController.h"
#include "game/save/CSaveDataController.h"
#include "platform/kernel/Process.h"
#include "tests/support/BareDungeonServices.h"
#include "tests/support/SaveGameWorld.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

namespace fs = std::filesystem;
using Fenwarrow::CGameSaveController;

using FuzzSupport::check;

// The saves live in the working folder, which is the engine's base folder: a scratch folder.
SaveWorld::World& world() {
    static SaveWorld::World* made = [] {
        const fs::path folder =
            fs::temp_directory_path() / ("orvex-fuzz-suspend-" + std::to_string(Platform::Kernel::processId()));
        fs::create_directories(folder);
        fs::current_path(folder);
        Orvex::System::engineState().baseDirectoryW = Orvex::System::widen(folder.string());
        const fs::path archive = folder / "scripts.bin";
        auto* w = new SaveWorld::World(archive.string(), Orvex::System::widen(archive.string()));
        check(w->ready);
        return w;
    }();
    return *made;
}

void clearFolder() {
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::current_path())) {
        if (entry.path().filename().string().rfind("c00", 0) == 0) {
            fs::remove(entry.path());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    SaveWorld::World& w = world();
    clearFolder();
    const bool wrapped = (data[0] & 1) != 0;
    uint32_t id = 1;
    if (wrapped) {
        Orvex::Serialization::OxSerializer body;
        body.writeBlock(data + 1, size - 1);
        Fenwarrow::CSaveDataController container;
        check(container.prepareHeader());
        check(container.writeContainer(body, CGameSaveController::kSuspendSavePath));
        if (size >= 5) {
            std::memcpy(&id, data + 1, 4);
        }
    } else {
        std::ofstream out("c001.bin", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    w.gameData->reset();
    w.gameData->setGlobalFlag(CGameSaveController::kSuspendedFlag, true);
    w.gameData->setGlobalInt(CGameSaveController::kSuspendIdInt, static_cast<int32_t>(id));

    CGameSaveController saves(w.context, w.settings, 0);
    check(saves.saveCommonData());
    static SaveWorld::BareDungeonServices services(w.context);
    Fenwarrow::Dungeon::CDungeon scratch(services);
    if (!saves.checkSuspendedGame(scratch)) {
        check(!fs::exists("c001.bin") || scratch.hasLoadSetUpFailed());
        return 0;
    }
    check(fs::exists("c001.bin") && id != 0);
    Fenwarrow::Dungeon::CDungeon floor(services);
    // The floor has no renderer, so even a sound one stops at set-up: never resumed here.
    check(!saves.loadSuspendedGame(floor));
    return 0;
}
