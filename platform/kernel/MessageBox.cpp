/*
 * Shows an error box through SDL only where a display seems reachable, after always sending the
 * caption and text to the debug output.
 */
#include "platform/kernel/MessageBox.h"

#include <cstdlib>
#include <string>

#include <SDL.h>

#include "platform/kernel/CodePage.h"
#include "platform/kernel/DebugOutput.h"

namespace Platform::Kernel {
namespace {

bool displayAvailable() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    // The dummy and offscreen SDL drivers cannot show a window, whatever the display variables
    // say.
    if (driver != nullptr && (std::string_view(driver) == "dummy" || std::string_view(driver) == "offscreen")) {
        return false;
    }
    return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

std::string narrow(std::u16string_view text) {
    std::string out;
    // Text that cannot be converted is shown as "?".
    return wideToMultiByte(text, out) ? out : std::string("?");
}

}  // namespace

void showMessageBox(std::u16string_view text, std::u16string_view caption) {
    debugOutput(u"[" + std::u16string(caption) + u"] " + std::u16string(text));
    if (displayAvailable()) {
        const std::string narrowText = narrow(text);
        const std::string narrowCaption = narrow(caption);
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, narrowCaption.c_str(), narrowText.c_str(), nullptr);
    }
}

}  // namespace Platform::Kernel
