// WAV files over hostile data, loaded as the game loads a sound effect: through the audio
// device's source factory, from an archive entry. A file the device takes is cached, plays and
// mixes on the manual-pump engine; one it refuses gives a silent source and is not cached.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/audio/IOrvexAudioSource.h"
#include "engine/audio/XAudio2Device.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzAudioDevice.h"
#include "tests/fuzz/FuzzInputReader.h"

namespace {

using Orvex::AudioSystem::XAudio2::XAudio2Device;

using FuzzSupport::check;

constexpr char16_t kName[] = u"se\\systemse\\se000.wav";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    XAudio2Device* const device = FuzzSupport::audioDevice();
    check(device != nullptr);
    XAudio2Device& audio = *device;
    FuzzSupport::InputReader reader(kName, data, size);
    {
        const std::shared_ptr<Orvex::AudioSystem::IOrvexAudioSource> source =
            audio.createSource(kName, &reader, Orvex::AudioSystem::kSourceTypeWave);
        check(source != nullptr && !reader.isOpen());
        if (audio.hasWave(kName)) {
            check(source->play());
            std::vector<float> mix(2 * 1024);
            for (int pass = 0; pass < 4; ++pass) {
                check(audio.getEngine()->pump(mix));
            }
            source->stop();
        }
    }
    audio.clearWaveCache();
    return 0;
}
