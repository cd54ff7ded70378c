#pragma once
#include <string_view>

namespace Platform::Kernel {

// A blocking message box with one OK button, shown only where a display exists, so headless runs
// never block on it. Its text goes to the debug output: the caller has said what failed on the
// error output already, in one line, and the box's words would only say it again.
void showMessageBox(std::u16string_view text, std::u16string_view caption);

}  // namespace Platform::Kernel
