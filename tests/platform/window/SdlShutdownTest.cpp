// SDL is shut down, whole, when the last of its users in the program goes, whichever that is.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/SdlAudioOutput.h"
#include "platform/kernel/SdlUse.h"
#include "platform/window/Window.h"

namespace Platform::Window {
namespace {

// Only SDL_Quit clears SDL's hints (with them goes the rest of its per-process state, such as its
// D-Bus connection): a hint still there shows that SDL was not shut down since it was set. It is
// set while no thread of SDL's runs, since SDL's own threads read the hints unguarded.
constexpr const char* kMarker = "ORVEX_TEST_SDL_IN_USE";

bool shutDownSinceMarked() { return SDL_GetHint(kMarker) == nullptr; }

LResult quietProcedure(WindowHandle, uint32_t, WParam, LParam) { return 0; }

// A sound output that delivers: its thread has started and rendered. (SDL's threads read SDL's
// hints unguarded as they start, while starting video writes them: the test lets each start end.)
std::unique_ptr<Audio::SdlAudioOutput> runningOutput() {
    auto rendered = std::make_shared<std::atomic<int>>(0);
    auto output = Audio::SdlAudioOutput::open([rendered](float* out, uint32_t frames) {
        std::fill_n(out, frames * 2, 0.0f);
        ++*rendered;
    });
    if (output != nullptr) {
        output->start();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (*rendered < 2 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_GE(*rendered, 2) << "the sound output does not render";
    }
    return output;
}

struct User {
    const char* name;
    uint32_t subsystems;  // what must still run while this user is there
    std::function<bool()> start;
    std::function<void()> stop;
};

// The program's users of SDL: the window (with the joystick subsystem for the pads, when the
// machine has one), the sound output, and a use of the wrapper as any other part would take.
std::vector<User> programUsers() {
    auto audio = std::make_shared<std::unique_ptr<Audio::SdlAudioOutput>>();
    auto other = std::make_shared<Kernel::SdlUse>();
    return {
        {"window", SDL_INIT_VIDEO | SDL_INIT_EVENTS,
         [] {
             registerClass({u"SdlShutdownTest", &quietProcedure, 0, 0});
             return createWindow(u"SdlShutdownTest", u"t", kStyleBorder, kUseDefault, kUseDefault, 64, 64, 0) != 0;
         },
         [] { releaseThreadWindows(); }},
        {"sound output", SDL_INIT_AUDIO,
         [audio] {
             *audio = runningOutput();
             return *audio != nullptr;
         },
         [audio] { audio->reset(); }},
        {"timer use", SDL_INIT_TIMER,
         [other] {
             *other = Kernel::SdlUse(SDL_INIT_TIMER);
             return other->held();
         },
         [other] { other->reset(); }},
    };
}

std::string orderText(const std::vector<User>& users, const std::vector<int>& order) {
    std::string text;
    for (const int index : order) {
        text += std::string(text.empty() ? "" : ", ") + users[index].name;
    }
    return text;
}

// Every order of starting the users, with every order of ending them: SDL stays up, with the
// subsystems of those still there, until the last goes, and then it is shut down.
TEST(SdlShutdownTest, TheLastUserToGoShutsSdlDownInEveryOrder) {
    const std::vector<User> users = programUsers();
    std::vector<int> starts(users.size());
    std::iota(starts.begin(), starts.end(), 0);
    do {
        std::vector<int> stops = starts;
        std::sort(stops.begin(), stops.end());
        do {
            SCOPED_TRACE("started: " + orderText(users, starts) + "; ended: " + orderText(users, stops));
            SDL_SetHint(kMarker, "1");
            for (const int index : starts) {
                ASSERT_TRUE(users[index].start()) << users[index].name << " does not start";
            }
            for (size_t step = 0; step < stops.size(); ++step) {
                users[stops[step]].stop();
                if (step + 1 < stops.size()) {
                    EXPECT_FALSE(shutDownSinceMarked())
                        << "SDL was shut down when " << users[stops[step]].name << " went, with others still there";
                    for (size_t later = step + 1; later < stops.size(); ++later) {
                        const User& user = users[stops[later]];
                        EXPECT_EQ(SDL_WasInit(user.subsystems), user.subsystems)
                            << user.name << " lost its subsystems when " << users[stops[step]].name << " went";
                    }
                }
            }
            EXPECT_EQ(SDL_WasInit(0), 0u) << "a subsystem still runs after every user went";
            EXPECT_TRUE(shutDownSinceMarked()) << "SDL was not shut down when the last user went";
        } while (std::next_permutation(stops.begin(), stops.end()));
    } while (std::next_permutation(starts.begin(), starts.end()));
}

// A window that cannot start says why with SDL's words and takes nothing from the sound output;
// with nobody else using SDL, the failed start leaves SDL shut down.
TEST(SdlShutdownTest, AWindowThatCannotStartLeavesOtherUsersAlone) {
    const std::string savedDriver = std::getenv("SDL_VIDEODRIVER") != nullptr ? std::getenv("SDL_VIDEODRIVER") : "";
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    ASSERT_TRUE(registerClass({u"SdlShutdownTest", &quietProcedure, 0, 0}));
    SDL_SetHint(kMarker, "1");
    auto audio = runningOutput();
    ASSERT_NE(audio, nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(createWindow(u"SdlShutdownTest", u"t", kStyleBorder, kUseDefault, kUseDefault, 64, 64, 0), 0u);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("No window can be opened: SDL video does not start ("), std::string::npos) << said;
    EXPECT_NE(said.find("no-such-driver"), std::string::npos) << "SDL's reason is missing: " << said;
    EXPECT_FALSE(shutDownSinceMarked()) << "the failed window shut SDL down under the sound output";
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), static_cast<uint32_t>(SDL_INIT_AUDIO));
    audio.reset();
    EXPECT_TRUE(shutDownSinceMarked());

    SDL_SetHint(kMarker, "1");
    testing::internal::CaptureStderr();
    EXPECT_EQ(createWindow(u"SdlShutdownTest", u"t", kStyleBorder, kUseDefault, kUseDefault, 64, 64, 0), 0u);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(SDL_WasInit(0), 0u);
    EXPECT_TRUE(shutDownSinceMarked()) << "a failed start with nobody else using SDL left it up";
    EXPECT_FALSE(isVideoRunning());
    releaseThreadWindows();
    if (savedDriver.empty()) {
        unsetenv("SDL_VIDEODRIVER");
    } else {
        setenv("SDL_VIDEODRIVER", savedDriver.c_str(), 1);
    }
}

}  // namespace
}  // namespace Platform::Window
