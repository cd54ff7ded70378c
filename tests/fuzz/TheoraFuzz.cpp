// Ogg Theora movies over hostile data, played by the movie player the game plays its logo and
// title movies with: the headers, the decoder set-up and the first frames, decoded by the
// player's own threads and converted into its picture by draws, on a clock that never waits.
// A movie is either refused at opening, with the entry closed again, or plays and closes with
// every thread stopped and the entry closed.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "engine/movie/MovieClock.h"
#include "engine/movie/TheoraPlayer.h"
#include "platform/audio/AudioEngine.h"
#include "platform/gpu/GpuDevice.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzInputReader.h"

namespace {

namespace Gpu = Platform::Gpu;
namespace Audio = Platform::Audio;

using FuzzSupport::check;

constexpr char16_t kName[] = u"Movie\\logo.ogv";
// Draws per movie: the first pictures only, so that a long movie costs no more than a short one.
constexpr int kDraws = 6;

// Time moves only when the player waits, and at once: every frame is due when asked for.
class InstantClock : public Theora::MovieClock {
public:
    uint32_t nowMs() override { return now_.load(); }
    bool waitForStop(Platform::Kernel::KernelEvent& stop, uint32_t ms) override {
        now_ += ms;
        std::this_thread::yield();
        return stop.isSignalled();
    }

private:
    std::atomic<uint32_t> now_{1000};
};

struct Outputs {
    Outputs() {
        Gpu::PresentParameters parameters;
        parameters.backBufferWidth = 64;
        parameters.backBufferHeight = 48;
        device = new Gpu::GpuDevice(0, Gpu::kCreateMultithreaded, parameters);
        engine = Audio::AudioEngine::create({Audio::OutputMode::Manual, 22050});
        check(engine->createMasteringVoice(&master) == Audio::kAudioOk);
    }
    Gpu::GpuDevice* device = nullptr;
    std::shared_ptr<Audio::AudioEngine> engine;
    Audio::MasteringVoice* master = nullptr;
};

Outputs& outputs() {
    static Outputs* made = new Outputs();  // for the program's life
    return *made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Outputs& out = outputs();
    FuzzSupport::InputReader reader(kName, data, size);
    Theora::TheoraPlayer player(out.device, out.engine.get(), std::make_shared<InstantClock>());
    if (!player.open(kName, &reader, 0, 0, 0, 0)) {
        check(!reader.isOpen());
        return 0;
    }
    std::vector<float> mix(2 * 256);
    for (int i = 0; i < kDraws && player.isPlaying(); ++i) {
        std::this_thread::yield();
        if (player.hasAudio()) {
            out.engine->pump(mix);
        }
        out.device->beginScene();
        player.draw();
        out.device->endScene();
    }
    player.stop();
    player.close();
    check(!player.isPlaying() && !reader.isOpen());
    return 0;
}
