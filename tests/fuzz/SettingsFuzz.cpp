// The settings file "config.ini" over hostile text, read by the game's own settings reader in a
// scratch working folder. Whatever the file holds, every setting ends inside its range, the
// player's name fits its field with its terminator, each device keeps a key per slot, and the
// four directions and decide (keys 0 to 3 and 5) have a key of their own on each device, so
// that the menus can be worked.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/input/OxKeyTable.h"
#include "game/services/CGameSetting.h"
#include "platform/kernel/Process.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

using Fenwarrow::CGameSetting;

using FuzzSupport::check;

// The reader takes "./config.ini" from the working folder: a scratch folder of this process.
void enterScratchFolder() {
    static const bool entered = [] {
        const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                             ("orvex-fuzz-settings-" + std::to_string(Platform::Kernel::processId()));
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
        return true;
    }();
    check(entered);
}

void checkMenuKeys(const std::vector<uint32_t>& codes, uint32_t deviceCount) {
    constexpr size_t kMenuKeys[] = {0, 1, 2, 3, 5};
    for (const size_t key : kMenuKeys) {
        check(codes[key] < deviceCount);
        for (const size_t other : kMenuKeys) {
            check(other == key || codes[other] != codes[key]);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    enterScratchFolder();
    {
        std::ofstream out("config.ini", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    CGameSetting settings;
    check(settings.load());
    check(settings.frameSkip <= CGameSetting::kMaxFrameSkip);
    check(settings.masterVolume >= 0.0f && settings.masterVolume <= 1.0f);
    const auto [width, height] = CGameSetting::getWindowSize(0);
    check(settings.windowWidth >= 1 && settings.windowWidth <= width && settings.windowHeight >= 1 &&
          settings.windowHeight <= height);
    check(std::find(settings.playerName.begin(), settings.playerName.end(), u'\0') != settings.playerName.end());
    check(settings.getPlayerName().size() < CGameSetting::kPlayerNameUnits);
    check(settings.keyCodes.size() == CGameSetting::kKeyCount && settings.padCodes.size() == CGameSetting::kKeyCount);
    checkMenuKeys(settings.keyCodes, Orvex::InputSystem::kKeyboardKeyCount);
    checkMenuKeys(settings.padCodes, CGameSetting::kPadButtonCount);
    return 0;
}
