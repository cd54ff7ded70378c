/*
 * Forwards each call to its Platform::Kernel counterpart with the same arguments and returns that
 * result unchanged, so game code names only these functions while the platform layer does the
 * work. Nothing is kept here between calls, and no call needs another to have been made first.
 */
#include "engine/system/OxSystemFacade.h"

#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/MessageBox.h"
#include "platform/kernel/NativeThread.h"
#include "platform/kernel/PrivateProfile.h"

namespace Orvex::System {

void debugOutput(std::u16string_view text) { Platform::Kernel::debugOutput(text); }

void errorOutput(std::u16string_view text) { Platform::Kernel::errorOutput(text); }

bool isDiagnosticSwitchSet(const char* variable) { return Platform::Kernel::isSwitchSet(variable); }

std::u16string profileReadProblem(std::u16string_view path) { return Platform::Kernel::profileReadProblem(path); }

bool profileExists(std::u16string_view path) { return Platform::Kernel::profileExists(path); }

std::optional<std::u16string> getProfileValue(std::u16string_view section, std::u16string_view key,
                                              std::u16string_view path) {
    return Platform::Kernel::getPrivateProfileValue(section, key, path);
}

void sleepMilliseconds(uint32_t milliseconds) { Platform::Kernel::sleepMs(milliseconds); }

void showMessageBox(std::u16string_view text, std::u16string_view caption) {
    Platform::Kernel::showMessageBox(text, caption);
}

uint32_t getProfileInt(std::u16string_view section, std::u16string_view key, int32_t defaultValue,
                       std::u16string_view path) {
    return Platform::Kernel::getPrivateProfileInt(section, key, defaultValue, path);
}

// The `out` and `bufferSize` arguments pass straight through; the count returned is the one the
// platform call reports.
uint32_t getProfileString(std::u16string_view section, std::u16string_view key, std::u16string_view defaultValue,
                          std::u16string& out, uint32_t bufferSize, std::u16string_view path) {
    return Platform::Kernel::getPrivateProfileString(section, key, defaultValue, out, bufferSize, path);
}

// Returns the platform call's success flag as it is.
bool writeProfileString(std::u16string_view section, std::u16string_view key, std::u16string_view value,
                        std::u16string_view path) {
    return Platform::Kernel::writePrivateProfileString(section, key, value, path);
}

}  // namespace Orvex::System
