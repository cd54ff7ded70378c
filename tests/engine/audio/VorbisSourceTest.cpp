/*
 * Tests Vorbis decoding and streamed Vorbis sources. Each test encodes a generated stereo sweep,
 * with chosen comment strings, into Ogg Vorbis bytes and stores them in an in-memory archive. It
 * then either opens a VorbisDecoder directly or asks the device of the ManualDeviceTest fixture
 * for a source, and advances the mix by hand with pump(). The tests cover LOOP_START parsing,
 * refusal of damaged files with one stderr line, sample-exact looping against a decoded reference,
 * the streaming thread's life across play, pause and stop, and a real-time run on SDL's dummy
 * driver.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "engine/audio/OxAudioSystem.h"
#include "engine/audio/VorbisDecoder.h"
#include "engine/audio/XAudio2SourceVorbis.h"
#include "tests/engine/audio/AudioTestSupport.h"
#include "tools/soundgen/SoundEncoding.h"

namespace {

using namespace Orvex::AudioSystem;
using Orvex::AudioSystem::Vorbis::VorbisDecoder;
using XAudio2::XAudio2SourceVorbis;

// A stereo tone sweep at the output rate, so that the mix lines up sample for sample.
SoundGen::PcmClip sweep(double seconds) {
    // Sample rate matches the mixer so no resampling shifts samples; the data is interleaved
    // left/right, two int16 values per frame.
    SoundGen::PcmClip clip;
    clip.sampleRate = AudioTest::kOutputRate;
    clip.channels = 2;
    // Truncated toward zero; sweep(0.0) yields no frames at all, which the empty-stream test
    // relies on.
    const auto frames = static_cast<size_t>(seconds * clip.sampleRate);
    double phase = 0.0;
    for (size_t i = 0; i < frames; ++i) {
        // Phase advances by 2π·f/rate, where f rises linearly from 200 Hz at the first frame
        // toward 800 Hz at the last; for example, halfway through (i = frames/2) f is 500 Hz.
        phase += 6.283185307179586 * (200.0 + 600.0 * static_cast<double>(i) / frames) / clip.sampleRate;
        // Amplitude 12000 stays well inside the int16 range, so neither rounding nor negation can
        // overflow.
        const auto value = static_cast<int16_t>(std::lround(std::sin(phase) * 12000.0));
        clip.samples.push_back(value);
        // The right channel is the left negated, so a swapped or merged channel shows up as a
        // mismatch.
        clip.samples.push_back(static_cast<int16_t>(-value));
    }
    return clip;
}

std::vector<uint8_t> oggWith(const std::vector<std::string>& comments, double seconds = 0.2) {
    // The comment strings reach the decoder, which reads LOOP_START from them through
    // getLoopStart; the default clip is 0.2 s long.
    return SoundGen::encodeVorbis(sweep(seconds), 0.3f, comments);
}

// Decodes a whole file into samples.
std::vector<int16_t> decodeAll(AudioTest::MemoryArchive& archive, const std::u16string& name) {
    VorbisDecoder decoder;
    EXPECT_TRUE(decoder.open(name, archive));
    // 64 KiB output buffer; read reports the bytes written in got and returns false once nothing
    // more comes.
    std::vector<uint8_t> block(0x10000);
    std::vector<int16_t> samples;
    uint32_t got = 0;
    while (decoder.read(block.data(), static_cast<uint32_t>(block.size()), got)) {
        const size_t old = samples.size();
        // got counts bytes and each sample is two bytes, so got / 2 int16 values are appended.
        samples.resize(old + got / 2);
        std::memcpy(samples.data() + old, block.data(), got);
    }
    return samples;
}

TEST(VorbisDecoderTest, LoopStartComment) {
    // "LOOP_START=0.1" is 14 characters, so padding brings the comment to exactly 300 bytes; the
    // table expects 0.0, meaning a comment of that length is not taken.
    const std::string longComment = "LOOP_START=0.1" + std::string(300 - 14, ' ');
    struct Case {
        const char* what;
        std::vector<std::string> comments;
        double loopStart;
    };
    // The file lasts 0.2 s.
    const Case cases[] = {
        {"plain", {"LOOP_START=0.125"}, 0.125},
        {"none", {"TITLE=x"}, 0.0},
        {"lower-case key", {"loop_start=0.125"}, 0.125},
        {"mixed-case key", {"Loop_Start=0.0625"}, 0.0625},
        {"longer key", {"LOOP_START_B=0.125"}, 0.0},
        {"300-byte comment", {longComment}, 0.0},
        {"later one wins", {"LOOP_START=0.05", "LOOP_START=0.1"}, 0.1},
        {"failed conversion keeps the earlier value", {"LOOP_START=0.05", "LOOP_START=abc"}, 0.05},
        {"negative", {"LOOP_START=-1.5"}, 0.0},
        {"past the end", {"LOOP_START=12.5"}, 0.0},
        {"at the end", {"LOOP_START=0.2"}, 0.0},
        {"not a number", {"LOOP_START=nan"}, 0.0},
    };
    // Each case gets a fresh archive and decoder, so one case's comment cannot leak into the next.
    for (const Case& c : cases) {
        AudioTest::MemoryArchive archive;
        archive.files[u"m.ogg"] = oggWith(c.comments);
        VorbisDecoder decoder;
        ASSERT_TRUE(decoder.open(u"m.ogg", archive)) << c.what;
        EXPECT_DOUBLE_EQ(decoder.getLoopStart(), c.loopStart) << c.what;
    }
}

TEST(VorbisDecoderTest, ReadsWholeChunksAndCannotReopen) {
    AudioTest::MemoryArchive archive;
    // Two seconds of 16-bit stereo is far more than one 64 KiB read, so the first read can fill
    // the buffer.
    archive.files[u"m.ogg"] = oggWith({}, 2.0);
    VorbisDecoder decoder;
    ASSERT_TRUE(decoder.open(u"m.ogg", archive));
    EXPECT_FALSE(decoder.open(u"m.ogg", archive)) << "already open";
    const auto& format = decoder.getFormat();
    EXPECT_EQ(format.channels, 2);
    EXPECT_EQ(format.samplesPerSec, AudioTest::kOutputRate);
    EXPECT_EQ(format.blockAlign, 4);
    EXPECT_EQ(format.avgBytesPerSec, 4 * AudioTest::kOutputRate);
    EXPECT_EQ(format.bitsPerSample, 16);

    std::vector<uint8_t> block(0x10000);
    uint32_t got = 0;
    // With room for only 4095 bytes, read returns false instead of writing a partial chunk.
    EXPECT_FALSE(decoder.read(block.data(), 4095, got)) << "room for less than one chunk";
    ASSERT_TRUE(decoder.read(block.data(), 0x10000, got));
    // 65536 − 4095 = 61441, so the read must leave less than one 4096-byte chunk of the buffer
    // unused.
    EXPECT_GE(got, 61441u);
    EXPECT_LE(got, 65536u);

    // Closing releases the archive entry; afterwards open is refused, read succeeds with zero
    // bytes, the stream reports its end and seeking fails.
    decoder.close();
    EXPECT_FALSE(archive.isOpen());
    EXPECT_FALSE(decoder.open(u"m.ogg", archive)) << "a closed decoder stays closed";
    ASSERT_TRUE(decoder.read(block.data(), 0x10000, got));
    EXPECT_EQ(got, 0u);
    EXPECT_TRUE(decoder.isEndOfStream());
    EXPECT_FALSE(decoder.seekTime(0.0));
}

class VorbisSourceTest : public AudioTest::ManualDeviceTest {
protected:
    // Stores the bytes under one fixed name, replacing any earlier file there, and requests a
    // Vorbis source for it.
    std::shared_ptr<IOrvexAudioSource> load(std::vector<uint8_t> bytes) {
        archive_.files[u"BGM\\m.ogg"] = std::move(bytes);
        return device_->createSource(u"BGM\\m.ogg", &archive_, kSourceTypeVorbis);
    }
};

TEST_F(VorbisSourceTest, MalformedFilesGiveNullSources) {
    std::vector<uint8_t> good = oggWith({});
    // 0x5A filler, the first 200 bytes of a good file, a bare RIFF/WAVE header and an empty file
    // are each refused.
    std::vector<uint8_t> garbage(4000, 0x5A);
    std::vector<uint8_t> truncated(good.begin(), good.begin() + 200);
    std::vector<uint8_t> wav = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    for (const auto& bytes : {garbage, truncated, wav, std::vector<uint8_t>{}}) {
        auto source = load(bytes);
        EXPECT_TRUE(source->isNull());
        EXPECT_EQ(source->getSourceType(), kSourceTypeVorbis);
        // Even a failed open must leave no archive entry open.
        EXPECT_FALSE(archive_.isOpen());
    }
    // A name absent from the archive also gives a null source instead of a null pointer.
    EXPECT_TRUE(device_->createSource(u"missing.ogg", &archive_, kSourceTypeVorbis)->isNull());
}

// Half a file, a page with a flipped byte or garbage would play up to the damage (or loop on what
// comes before it) without a word: each is refused, and one line on stderr names the file and
// the fault however often the music is asked for.
TEST_F(VorbisSourceTest, DamagedMusicIsRefusedWithOneLineNamingIt) {
    const std::vector<uint8_t> good = oggWith({}, 1.0);
    std::vector<uint8_t> flipped = good;
    // Flips bit 0x10 of the byte three quarters of the way in, so the start of the file stays
    // intact.
    flipped[good.size() * 3 / 4] ^= 0x10;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* fault;
    };
    const Case cases[] = {
        {"half", std::vector<uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2)),
         "the stream is cut short"},
        {"flipped byte", flipped, "a damaged Ogg page at byte "},
        {"garbage", std::vector<uint8_t>(4000, 0x5A), "not an Ogg stream"},
    };
    for (const Case& c : cases) {
        // Each case is stored under its own name, so the once-per-name message is checked
        // separately for every fault.
        const std::u16string name = u"BGM\\" + std::u16string(c.what, c.what + std::strlen(c.what)) + u".ogg";
        archive_.files[name] = c.bytes;
        ::testing::internal::CaptureStderr();
        // Three requests for the same broken file must still produce only one stderr line.
        for (int frame = 0; frame < 3; ++frame) {
            EXPECT_TRUE(device_->createSource(name, &archive_, kSourceTypeVorbis)->isNull()) << c.what;
        }
        const std::string said = ::testing::internal::GetCapturedStderr();
        // The archive name uses a backslash, but the reported path is expected with a forward
        // slash.
        const std::string line = "Cannot play the sound file BGM/" + std::string(c.what) + ".ogg: " + c.fault;
        const size_t at = said.find(line);
        EXPECT_NE(at, std::string::npos) << c.what << ": " << said;
        // Searching again from just past the first match catches any second "Cannot play" line.
        EXPECT_EQ(said.find("Cannot play", at + 1), std::string::npos) << c.what << ": said more than once\n" << said;
    }
    archive_.files[u"BGM\\good.ogg"] = good;
    // The intact bytes load, so each refusal above comes from the damage alone.
    EXPECT_FALSE(device_->createSource(u"BGM\\good.ogg", &archive_, kSourceTypeVorbis)->isNull());
}

TEST_F(VorbisSourceTest, LoopsExactlyAtTheLoopStartSample) {
    struct Case {
        const char* what;
        const char* comment;
        double seconds;
        size_t loopFrame;
    };
    // A loop point the track never reaches plays the whole track, then loops from its start.
    const Case cases[] = {{"inside the track", "LOOP_START=0.5", 1.5, AudioTest::kOutputRate / 2},
                          {"past the end", "LOOP_START=7.5", 0.5, 0},
                          {"negative", "loop_start=-2", 0.5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        archive_.files[u"ref.ogg"] = oggWith({c.comment}, c.seconds);
        // The reference is the decoder's own output, not the sweep, because Vorbis is lossy and
        // only decoded samples can match exactly.
        const std::vector<int16_t> reference = decodeAll(archive_, u"ref.ogg");
        const size_t frames = reference.size() / 2;
        // The loop frame must lie inside the decoded track, or the slice below would start past
        // its end.
        ASSERT_GT(frames, c.loopFrame);

        auto source = load(archive_.files[u"ref.ogg"]);
        ASSERT_FALSE(source->isNull());
        ASSERT_TRUE(source->play());
        EXPECT_EQ(source->getState(), kAudioStatePlaying);
        // The expected stream: the whole file, then the part from the loop point, twice.
        std::vector<int16_t> expected(reference.begin(), reference.end());
        for (int pass = 0; pass < 2; ++pass) {
            // Samples are interleaved, so frame n starts at sample 2n; for the first case the
            // expected stream is 1.5 + 1.0 + 1.0 = 3.5 s long.
            expected.insert(expected.end(), reference.begin() + 2 * c.loopFrame, reference.end());
        }
        // One extra frame is pumped to absorb the one-frame delay of the mix.
        const std::vector<float> out = pump(static_cast<uint32_t>(expected.size() / 2 + 1));
        // The mix runs one frame behind the source, at the master volume 0.5.
        const float scale = 0.5f / 32768.0f;
        size_t worst = 0;
        float worstError = 0.0f;
        for (size_t i = 0; i < expected.size(); ++i) {
            // out holds interleaved stereo floats, so the one-frame delay is an offset of two.
            const float error = std::fabs(out[i + 2] - expected[i] * scale);
            if (error > worstError) {
                worstError = error;
                worst = i;
            }
        }
        // Allows an error of two int16 steps after scaling, for the conversion between integer and
        // float.
        EXPECT_LE(worstError, 2.0f * scale) << "first mismatch near frame " << worst / 2 << " of " << frames;
        EXPECT_EQ(source->getState(), kAudioStatePlaying);
        source->stop();
    }
}

TEST_F(VorbisSourceTest, StopEndsTheThreadAndLeavesTheSourceSilent) {
    auto source = load(oggWith({"LOOP_START=0.1"}, 1.0));
    // The cast to the concrete stream type exposes its streaming thread, which the interface does
    // not.
    auto& stream = static_cast<XAudio2SourceVorbis&>(*source);
    ASSERT_TRUE(source->play());
    EXPECT_TRUE(stream.getThread().getThreadData()) << "the streaming thread runs";
    source->play();  // ignored while playing
    for (int i = 0; i < 20; ++i) {
        // Each pump lets the streaming thread refill, so twenty pumps run the 1 s file past its
        // loop point several times.
        pump(4800);  // wakes the streaming thread for refills
    }
    EXPECT_EQ(source->getState(), kAudioStatePlaying);
    source->pause();
    EXPECT_EQ(source->getState(), kAudioStatePaused);
    // Paused output must be exactly zero, not merely quiet.
    for (float sample : pump(480)) {
        ASSERT_EQ(sample, 0.0f);
    }
    source->resume();
    EXPECT_EQ(source->getState(), kAudioStatePlaying);

    EXPECT_TRUE(source->stop());
    EXPECT_EQ(source->getState(), kAudioStateStopped);
    EXPECT_FALSE(stream.getThread().getThreadData()) << "the thread has ended";
    // setLoopCount is accepted while stopped although a stream ignores the count.
    EXPECT_TRUE(source->setLoopCount(3)) << "allowed when stopped, no effect on a stream";
    pump(10);
    // Played again, the stopped stream starts and counts as playing, and is silent.
    EXPECT_TRUE(source->play());
    EXPECT_EQ(source->getState(), kAudioStatePlaying);
    for (float sample : pump(4800)) {
        ASSERT_EQ(sample, 0.0f) << "a stopped stream cannot play again";
    }
    EXPECT_EQ(source->getState(), kAudioStatePlaying);
    // A stopped stream reports playing after play, yet stays silent and starts no new thread.
    EXPECT_FALSE(stream.getThread().getThreadData()) << "no thread is started again";
    source->pause();
    EXPECT_EQ(source->getState(), kAudioStatePaused);
    EXPECT_TRUE(source->stop());
    EXPECT_EQ(source->getState(), kAudioStateStopped);
}

TEST_F(VorbisSourceTest, StreamWithoutAudioStopsInsteadOfSpinning) {
    // sweep(0.0) has no frames, so the encoded stream carries no audio.
    auto source = load(SoundGen::encodeVorbis(sweep(0.0), 0.3f, {}));
    if (source->isNull()) {
        GTEST_SKIP() << "the decoder refuses a stream without audio";
    }
    // Play finds nothing to stream and fails instead of looping forever on an empty decode.
    EXPECT_FALSE(source->play());  // returns: the empty pass after the seek stops the stream
    EXPECT_EQ(source->getState(), kAudioStateStopped);
    EXPECT_FALSE(static_cast<XAudio2SourceVorbis&>(*source).getThread().getThreadData());
}

// A headless run: SDL's dummy driver pulls the mix in real time on its own thread.
TEST(HeadlessMusic, PlaysForASecondThroughTheAudioSystem) {
    // Overwrite flag 0 keeps any SDL_AUDIODRIVER already set in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The manager is created before the audio system and destroyed only after it has been
    // terminated and released.
    auto root = std::make_unique<Orvex::OxOrvexManager>();
    AudioTest::MemoryArchive archive;
    archive.files[u"BGM\\m.ogg"] = oggWith({"LOOP_START=0.25"}, 0.5);
    OxAudioSystem* system = OxAudioSystem::instance();
    system->initialize();
    auto device = system->getDevice();
    ASSERT_TRUE(device->getEngine()) << "the dummy driver always opens";
    auto source = device->createSource(u"BGM\\m.ogg", &archive, kSourceTypeVorbis);
    ASSERT_FALSE(source->isNull());
    ASSERT_TRUE(source->play());
    // One second covers the 0.5 s file playing through and then looping from 0.25 s more than
    // once.
    std::this_thread::sleep_for(std::chrono::seconds(1));  // several loops of the half-second file
    EXPECT_EQ(source->getState(), kAudioStatePlaying);
    device->stopAll();
    EXPECT_EQ(source->getState(), kAudioStateStopped);
    // Teardown runs in reverse order of creation: source, device, system, manager, then the thread
    // manager.
    source.reset();
    device.reset();
    system->terminate();
    OxAudioSystem::release();
    root.reset();
    Orvex::Thread::OxThreadManager::release();
}

}  // namespace
