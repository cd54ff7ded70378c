#pragma once
// The fixture of the runs of the real program, headless, on damaged copies of the sample data:
// a run folder of its own, a run that quits from the title unless told otherwise, and what every
// run is judged by.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/smoke/ProgramRun.h"

namespace SmokeTest {

// Failed starts end in well under a second; a run that gets through to its normal end plays
// the logo movie first.
inline constexpr std::chrono::seconds kRunLimit{60};

// Lower case with '/' separators, so names compare the way the program spells them.
inline std::string foldName(std::string text) {
    std::replace(text.begin(), text.end(), '\\', '/');
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// How often `part` occurs in `text`.
inline std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

class DamagedData : public RunFolderTest {
protected:
    // `extra` entries go over the run's own environment.
    ProgramRun run(const std::vector<std::string>& extra = {}) {
        // Debug output off: the failure lines must not depend on it.
        // A run the damage did not stop quits from the title.
        std::vector<std::string> environment = {"ORVEX_DEBUG_OUTPUT=0", "ORVEX_INPUT_KEYS=" + quitFromTitle(300)};
        environment.insert(environment.end(), extra.begin(), extra.end());
        return runProgram(FENWARROW_PROGRAM, runDirectory_, environment, kRunLimit);
    }

    // Restores the pristine archive before the next damage.
    void restore(const std::string& archive) {
        std::filesystem::copy_file(std::filesystem::path(ORVEX_RUN_DIR) / archive, runDirectory_ / archive,
                                   std::filesystem::copy_options::overwrite_existing);
    }

    // The run ended by itself, through exit, without a sanitizer's word.
    static void expectOrderlyEnd(const ProgramRun& result, const std::string& what) {
        EXPECT_FALSE(result.timedOut) << what << ": " << result.describe();
        EXPECT_TRUE(result.exited) << what << ": " << result.describe();
        for (const char* report :
             {"Sanitizer", "runtime error:", "ThreadSanitizer", "Segmentation", "terminate called"}) {
            EXPECT_EQ(result.output.find(report), std::string::npos) << what << ": " << result.describe();
        }
    }

    // A failed start: status 1 and a line naming one of `names`.
    static void expectFailureNaming(const ProgramRun& result, const std::vector<std::string>& names,
                                    const std::string& what) {
        expectOrderlyEnd(result, what);
        EXPECT_EQ(result.exitCode, 1) << what << ": " << result.describe();
        const std::string output = foldName(result.output);
        const bool named = std::any_of(names.begin(), names.end(), [&](const std::string& name) {
            return output.find(foldName(name)) != std::string::npos;
        });
        EXPECT_TRUE(named) << what << ": no line names " << names.front() << "\n" << result.describe();
    }
};

}  // namespace SmokeTest
