// Ogg Vorbis files over hostile data, opened as the game opens its music: through the audio
// device's source factory (the page check, the headers and the "LOOP_START" comment), then
// decoded the way the source's streaming thread decodes, chunk by chunk up to the end and back
// to the loop point. A file is either refused with a silent source or decodes within bounds,
// with a loop point inside the track.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/audio/EntrySnapshotReader.h"
#include "engine/audio/IOrvexAudioSource.h"
#include "engine/audio/VorbisDecoder.h"
#include "engine/audio/XAudio2Device.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzAudioDevice.h"
#include "tests/fuzz/FuzzInputReader.h"

namespace {

using Orvex::AudioSystem::XAudio2::XAudio2Device;
namespace Vorbis = Orvex::AudioSystem::Vorbis;

using FuzzSupport::check;

constexpr char16_t kName[] = u"bgm\\m.ogg";
// Enough decoded chunks to pass several pages of a real track without letting one small input
// that expands into hours of sound take the fuzzer's time.
constexpr int kMaxReads = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    XAudio2Device* const device = FuzzSupport::audioDevice();
    check(device != nullptr);
    XAudio2Device& audio = *device;
    FuzzSupport::InputReader reader(kName, data, size);
    {
        const std::shared_ptr<Orvex::AudioSystem::IOrvexAudioSource> source =
            audio.createSource(kName, &reader, Orvex::AudioSystem::kSourceTypeVorbis);
        check(source != nullptr && !reader.isOpen());
        // The source's streaming thread starts on play and stops with the source.
        source->play();
        std::vector<float> mix(2 * 512);
        audio.getEngine()->pump(mix);
        source->stop();
    }

    Vorbis::EntrySnapshotReader snapshot;
    if (!snapshot.take(kName, reader)) {
        return 0;
    }
    Vorbis::VorbisDecoder decoder;
    if (!decoder.open(kName, snapshot)) {
        return 0;
    }
    check(decoder.getLoopStart() >= 0.0 && decoder.getFormat().blockAlign != 0);
    std::vector<uint8_t> block(4 * Vorbis::kDecodeChunkBytes);
    uint32_t got = 0;
    bool looped = false;
    for (int i = 0; i < kMaxReads; ++i) {
        if (!decoder.read(block.data(), static_cast<uint32_t>(block.size()), got)) {
            break;
        }
        check(got <= block.size() && got % decoder.getFormat().blockAlign == 0);
        if (decoder.isEndOfStream()) {
            if (looped || !decoder.seekTime(decoder.getLoopStart())) {
                break;
            }
            looped = true;
        }
    }
    return 0;
}
