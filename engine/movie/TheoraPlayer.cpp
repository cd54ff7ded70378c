/*
 * Plays an Ogg file that holds a Theora video stream, and optionally a Vorbis sound stream, read
 * through an archive reader. open parses the headers and creates the decoders, GPU surfaces and
 * sound voice. It then starts a controller thread, which starts a video thread and an audio
 * thread, and a separate voice thread. The video thread converts decoded pictures into rgbFrame_
 * under frameLock_, and draw uploads each new picture and draws the quad. The audio thread fills a
 * ring of PCM entries that the voice thread hands to the voice. Both decoding threads share the
 * Ogg sync state under decodeLock_, and close stops and waits for every thread before freeing
 * anything.
 */
#include "engine/movie/TheoraPlayer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "engine/io/OxPathUtility.h"
#include "engine/movie/MoviePacing.h"
#include "engine/movie/PcmConversion.h"
#include "engine/movie/YuvToRgbTables.h"
#include "engine/system/OxStringConvert.h"
#include "platform/kernel/DebugOutput.h"

namespace Theora {

namespace {

namespace Kernel = Platform::Kernel;
namespace Gpu = Platform::Gpu;

// libvorbis decodes on the stack: the threads get far more than the small stacks once used.
constexpr size_t kThreadStackBytes = 512 * 1024;
// Bytes asked of the reader per feedSync call; a read that gives fewer, even zero, is passed on as
// it is.
constexpr uint32_t kFeedBytes = 4096;
// The ring holds 8 entries of 4096 16-bit samples, 8192 bytes each, which matches
// kVoiceBlockBytes, so takeAudio never cuts an entry short. One slot stays empty to tell a full
// ring from an empty one, so at most 7 entries hold sound at once.
constexpr uint32_t kRingEntries = 8;
constexpr uint32_t kRingEntrySamples = 4096;
// Eight voice blocks are reused in turn. The voice thread waits until fewer than 6 buffers are
// queued before filling the next block, and a slot comes back only 8 submissions later, so a block
// is not rewritten while still queued.
constexpr uint32_t kVoiceBlockCount = 8;
constexpr uint32_t kVoiceBlockBytes = 8192;
// Each block's data starts on a 4096-byte boundary inside storage of 8192 + 4095 bytes: a storage
// address 16 bytes past a boundary moves on by 4080.
constexpr uint32_t kVoiceBlockAlign = 4096;
constexpr uint32_t kMaxQueuedVoiceBuffers = 6;
constexpr float kVoiceVolume = 0.825f;
// A pre-transformed position (x, y, z, rhw), a diffuse colour and one texture coordinate pair make
// seven 4-byte fields, 28 bytes in all; the static_assert holds TexturedVertex to that size.
constexpr uint32_t kQuadFvf = Gpu::kFvfXyzRhw | Gpu::kFvfDiffuse | Gpu::kFvfTex1;
constexpr uint32_t kQuadStride = 28;
constexpr uint32_t kQuadVertices = 4;
static_assert(sizeof(Gpu::TexturedVertex) == kQuadStride);

// One line on stderr, whatever the debug setting, naming the movie and what is wrong with it.
void reportMovieFault(const std::string& name, const std::string& fault) {
    Kernel::errorOutput(Orvex::System::widen("Cannot play the movie " + name + ": " + fault));
}

}  // namespace

// A null clock is replaced with the system clock. With a null fault log, every failure to open the
// file is reported.
TheoraPlayer::TheoraPlayer(Gpu::GpuDevice* device, Platform::Audio::AudioEngine* engine,
                           std::shared_ptr<MovieClock> clock, std::shared_ptr<MovieFaultLog> faults)
    : device_(device),
      engine_(engine),
      clock_(clock ? std::move(clock) : MovieClock::system()),
      faults_(std::move(faults)) {}

TheoraPlayer::~TheoraPlayer() { close(); }

// Needs a reader and an idle player: open is refused while threads run or a reader is held. On
// success the reader stays open until close; on any failure after reader->open, close releases
// everything made so far.
bool TheoraPlayer::open(const std::u16string& path, Orvex::IO::StreamIO::IOrvexStreamReader* reader, int32_t x,
                        int32_t y, int32_t width, int32_t height) {
    if (reader == nullptr || controllerThread_ || reader_ != nullptr) {
        return false;
    }
    // Events left set by a previous run are cleared, so the new threads do not see a stop at once.
    stopEvent_.reset();
    voiceStopEvent_.reset();
    openFault_ = nullptr;
    const std::string name = Orvex::System::narrow(path);
    // The lines on stderr spell the archive entry as the user reads it, with '/'.
    name_ = Orvex::System::narrow(Orvex::IO::toSystemSpelling(path));
    damageReported_ = false;
    lastPageEnded_ = false;
    if (!reader->open(path)) {
        // Only this fault goes through the shared log, so a missing movie entered again is named
        // once a run; faults found after the file opens are reported every time.
        if (faults_ == nullptr || faults_->firstAsk(name_)) {
            reportMovieFault(name_, "the file cannot be opened");
        }
        return false;
    }
    reader_ = reader;
    // The steps run in order and stop at the first false. Surfaces need the picture size from the
    // decoders, the voice needs the Vorbis format, and the threads need everything before them.
    // Each step records its fault through refuse, and it is read here.
    if (!setUpDecoders() || !setUpSurfaces(x, y, width, height) || !setUpVoice() || !startThreads()) {
        reportMovieFault(name_, openFault_ != nullptr ? openFault_ : "unknown fault");
        close();
        return false;
    }
    const theora_info& video = *codecs_->videoInfo;
    char line[96];
    // The frame rate is the numerator over the denominator, so 30000 / 1001 prints 29.97; a zero
    // denominator prints 0.
    std::snprintf(line, sizeof line, "%ux%u, %.2f fps, ", pictureWidth_, pictureHeight_,
                  video.fps_denominator != 0 ? static_cast<double>(video.fps_numerator) / video.fps_denominator : 0.0);
    std::string text = "Movie " + name + " opened: " + line;
    if (hasAudio_) {
        const vorbis_info& audio = *codecs_->audioInfo;
        std::snprintf(line, sizeof line, "sound %ld Hz, %d channel(s)", audio.rate, audio.channels);
        text += line;
    } else {
        text += "no sound";
    }
    Kernel::debugOutput(Orvex::System::widen(text));
    return true;
}

// The atomic exchange lets exactly one caller see false; only open clears damageReported_ again.
void TheoraPlayer::reportDamage(const char* fault) {
    // Both decoding threads meet the damage, and a looping movie meets it on every pass.
    if (!damageReported_.exchange(true)) {
        reportMovieFault(name_, fault);
    }
}

// Records the fault for open to report and returns false, so a step can end with return
// refuse(...).
bool TheoraPlayer::refuse(const char* fault) {
    openFault_ = fault;
    return false;
}

// Returns false only for unreadable headers or a reserved chroma format. If the video decoder
// fails to start or the picture buffer cannot be allocated, hasVideo_ is cleared and setUpSurfaces
// then refuses. Failures on the sound side clear hasAudio_, and the movie plays without sound.
bool TheoraPlayer::setUpDecoders() {
    codecs_ = std::make_unique<MovieCodecs>();
    codecs_->sync.init(ogg_sync_init);
    codecs_->videoInfo.init(theora_info_init);
    codecs_->videoComment.init(theora_comment_init);
    codecs_->audioInfo.init(vorbis_info_init);
    codecs_->audioComment.init(vorbis_comment_init);
    if (!readHeaders()) {
        return refuse("no Theora or Vorbis headers, or damaged ones");
    }
    if (hasVideo_) {
        theora_info& info = *codecs_->videoInfo.get();
        // The picture's chroma planes: halved both ways (4:2:0), across only (4:2:2) or full size.
        switch (info.pixelformat) {
            case OC_PF_420:
                chromaShiftX_ = 1;
                chromaShiftY_ = 1;
                break;
            case OC_PF_422:
                chromaShiftX_ = 1;
                chromaShiftY_ = 0;
                break;
            case OC_PF_444:
                chromaShiftX_ = 0;
                chromaShiftY_ = 0;
                break;
            default:
                return refuse("the video stream has a reserved chroma format");
        }
        if (codecs_->videoDecoder.init([&info](theora_state* state) { return theora_decode_init(state, &info); })) {
            pictureWidth_ = info.frame_width;
            pictureHeight_ = info.frame_height;
            try {
                // Every pixel starts as opaque black until the first picture is converted.
                rgbFrame_.assign(static_cast<size_t>(pictureWidth_) * pictureHeight_, 0xFF000000u);
                // Built here so that an allocation failure shows up now, not inside the video
                // thread.
                YuvToRgbTables::instance();
            } catch (const std::bad_alloc&) {
                hasVideo_ = false;
            }
        } else {
            hasVideo_ = false;
        }
    }
    if (hasAudio_) {
        vorbis_info* info = codecs_->audioInfo.get();
        VorbisDsp& dsp = codecs_->audioDsp;
        if (dsp.init([info](vorbis_dsp_state* state) { return vorbis_synthesis_init(state, info); }) &&
            codecs_->audioBlock.init([&dsp](vorbis_block* block) { return vorbis_block_init(dsp.get(), block); })) {
            audioBufferCount_ = kRingEntries;
            audioBufferSamples_ = kRingEntrySamples;
            try {
                audioRing_.resize(audioBufferCount_);
                for (AudioEntry& entry : audioRing_) {
                    entry.data.resize(audioBufferSamples_);
                }
            } catch (const std::bad_alloc&) {
                audioRing_.clear();
                hasAudio_ = false;
            }
        } else {
            hasAudio_ = false;
        }
    }
    return true;
}

// Asks the reader for up to 4096 bytes into the sync buffer and records what arrived. Returns true
// only when some bytes came, so false means the end of data or no buffer. The read's own result is
// not checked; its byte count decides.
bool TheoraPlayer::feedSync() {
    char* buffer = ogg_sync_buffer(codecs_->sync.get(), kFeedBytes);
    uint32_t got = 0;
    if (buffer == nullptr) {
        return false;
    }
    reader_->read(buffer, kFeedBytes, &got);
    ogg_sync_wrote(codecs_->sync.get(), static_cast<long>(got));
    return got > 0;
}

void TheoraPlayer::queuePage() {
    // Pages of other streams are refused by the stream state (serial number) and so dropped.
    if (hasVideo_) {
        ogg_stream_pagein(codecs_->videoStream.get(), &page_);
    }
    if (hasAudio_) {
        ogg_stream_pagein(codecs_->audioStream.get(), &page_);
    }
}

// Reads from the start of the entry. For each beginning-of-stream page, a stream state tries its
// first packet as a Theora header and then as a Vorbis one, keeping the first stream of each kind;
// a stream matching neither is not kept. The first page of any other kind ends that phase and is
// queued, since it may already hold header packets.
bool TheoraPlayer::readHeaders() {
    if (!reader_->rewind()) {
        return false;
    }
    feedSync();
    MovieCodecs& codecs = *codecs_;
    ogg_packet packet{};
    // The pages that begin logical streams come first; the first packet of each tells its kind.
    for (;;) {
        const int result = ogg_sync_pageout(codecs.sync.get(), &page_);
        if (result == 0) {
            if (!feedSync()) {
                return false;
            }
            continue;
        }
        // A negative result means bytes were skipped to find a page boundary, so the loop asks
        // again.
        if (result < 0) {
            continue;
        }
        if (!ogg_page_bos(&page_)) {
            queuePage();
            break;
        }
        OggStream candidate;
        const int serial = ogg_page_serialno(&page_);
        candidate.init([serial](ogg_stream_state* stream) { return ogg_stream_init(stream, serial); });
        ogg_stream_pagein(candidate.get(), &page_);
        if (ogg_stream_packetout(candidate.get(), &packet) == 1) {
            if (!hasVideo_ && theora_decode_header(codecs.videoInfo.get(), codecs.videoComment.get(), &packet) >= 0) {
                codecs.videoStream.take(candidate);
                hasVideo_ = true;
            } else if (!hasAudio_ &&
                       vorbis_synthesis_headerin(codecs.audioInfo.get(), codecs.audioComment.get(), &packet) >= 0) {
                codecs.audioStream.take(candidate);
                hasAudio_ = true;
            }
        }
    }

    // Then the remaining two header packets of each chosen stream.
    int videoHeaders = hasVideo_ ? 1 : 3;
    // The identification header was taken in the first phase, so counting starts at 1; an absent
    // stream starts at 3 and needs nothing. Theora and Vorbis each have three headers:
    // identification, comment and setup.
    int audioHeaders = hasAudio_ ? 1 : 3;
    // Drains each stream's queued packets. While either still lacks headers, one more page is
    // pulled, or more bytes are fed, and the loop goes round again. An invalid header packet or a
    // hole in a stream fails the whole open.
    while (videoHeaders < 3 || audioHeaders < 3) {
        while (videoHeaders < 3) {
            const int result = ogg_stream_packetout(codecs.videoStream.get(), &packet);
            if (result < 0) {
                return false;
            }
            if (result == 0) {
                break;
            }
            if (theora_decode_header(codecs.videoInfo.get(), codecs.videoComment.get(), &packet) < 0) {
                return false;
            }
            ++videoHeaders;
        }
        while (audioHeaders < 3) {
            const int result = ogg_stream_packetout(codecs.audioStream.get(), &packet);
            if (result < 0) {
                return false;
            }
            if (result == 0) {
                break;
            }
            if (vorbis_synthesis_headerin(codecs.audioInfo.get(), codecs.audioComment.get(), &packet) < 0) {
                return false;
            }
            ++audioHeaders;
        }
        if (videoHeaders >= 3 && audioHeaders >= 3) {
            break;
        }
        // A negative result (skipped bytes) is ignored, and the next pass asks again.
        const int result = ogg_sync_pageout(codecs.sync.get(), &page_);
        if (result > 0) {
            queuePage();
        } else if (result == 0 && !feedSync()) {
            return false;
        }
    }
    return true;
}

// Needs a device and a decodable video stream. The picture is written on the CPU side into a
// system-memory surface, copied into a render-target texture, and drawn as a strip of four
// vertices: top-right, bottom-right, top-left, bottom-left. A width or height of 0 or less uses
// the picture's own, so a 640x360 picture with width 0 gets a quad 640 wide.
bool TheoraPlayer::setUpSurfaces(int32_t x, int32_t y, int32_t width, int32_t height) {
    // Without a Theora stream there is no picture, so nothing can be made to draw it into.
    if (device_ == nullptr) {
        return refuse("no graphics device to show it on");
    }
    if (!hasVideo_ || pictureWidth_ == 0 || pictureHeight_ == 0) {
        return refuse("no Theora video stream that can be decoded");
    }
    if (device_->createOffscreenPlainSurface(pictureWidth_, pictureHeight_, Gpu::kFormatA8R8G8B8, Gpu::kPoolSystemMem,
                                             systemSurface_.put()) < 0 ||
        device_->createTexture(pictureWidth_, pictureHeight_, 1, Gpu::kUsageRenderTarget, Gpu::kFormatA8R8G8B8,
                               Gpu::kPoolDefault, videoTexture_.put()) < 0) {
        return refuse("the picture's surfaces cannot be created");
    }
    const float left = static_cast<float>(x);
    const float top = static_cast<float>(y);
    const float w = static_cast<float>(width > 0 ? static_cast<uint32_t>(width) : pictureWidth_);
    const float h = static_cast<float>(height > 0 ? static_cast<uint32_t>(height) : pictureHeight_);
    const Gpu::TexturedVertex quad[kQuadVertices] = {{left + w, top, 0, 1, 0xFFFFFFFFu, 1, 0},
                                                     {left + w, top + h, 0, 1, 0xFFFFFFFFu, 1, 1},
                                                     {left, top, 0, 1, 0xFFFFFFFFu, 0, 0},
                                                     {left, top + h, 0, 1, 0xFFFFFFFFu, 0, 1}};
    void* data = nullptr;
    if (device_->createVertexBuffer(kQuadVertices * kQuadStride, Gpu::kUsageWriteOnly, kQuadFvf, Gpu::kPoolDefault,
                                    vertexBuffer_.put()) < 0 ||
        vertexBuffer_->lock(0, 0, &data, 0) < 0) {
        return refuse("the picture's vertex buffer cannot be created");
    }
    std::memcpy(data, quad, sizeof(quad));
    // Without its texture the picture is scaled every frame instead of once: slower, the same.
    scaled_.setUp(x, y, static_cast<uint32_t>(w), static_cast<uint32_t>(h));
    scaledKept_ = false;
    // refuse returns false, so a failed unlock still fails the step after its fault is recorded.
    return vertexBuffer_->unlock() >= 0 || refuse("the picture's vertex buffer cannot be filled");
}

// A movie without usable sound passes with no voice. Otherwise a 16-bit PCM voice matches the
// stream: stereo at 44100 Hz has a blockAlign of 4 and 176400 bytes a second.
bool TheoraPlayer::setUpVoice() {
    const vorbis_info& audioInfo = *codecs_->audioInfo;
    if (!hasAudio_ || audioInfo.channels <= 0) {
        return true;
    }
    if (engine_ == nullptr) {
        return refuse("it has sound and there is no sound device");
    }
    voiceContext_ = std::make_unique<StreamingVoiceContext>();
    Platform::Audio::WaveFormat format;
    format.formatTag = Platform::Audio::kWaveFormatPcm;
    format.channels = static_cast<uint16_t>(audioInfo.channels);
    format.samplesPerSec = static_cast<uint32_t>(audioInfo.rate);
    format.blockAlign = static_cast<uint16_t>(format.channels * 2);
    format.avgBytesPerSec = format.samplesPerSec * format.blockAlign;
    format.bitsPerSample = 16;
    if (!Platform::Audio::audioSucceeded(engine_->createSourceVoice(&voice_, format, 0, 1.0f, voiceContext_.get()))) {
        voice_ = nullptr;
        return refuse("the sound device refuses its sound format");
    }
    voiceBlocks_.resize(kVoiceBlockCount);
    for (VoiceBlock& block : voiceBlocks_) {
        block.storage = std::make_unique<uint8_t[]>(kVoiceBlockBytes + kVoiceBlockAlign - 1);
        const auto address = reinterpret_cast<uintptr_t>(block.storage.get());
        block.data = block.storage.get() + ((kVoiceBlockAlign - address % kVoiceBlockAlign) % kVoiceBlockAlign);
    }
    return true;
}

// playing_ is set before the controller starts. If the voice thread fails to start, the controller
// is already running; open then calls close, which stops the controller and waits for it.
bool TheoraPlayer::startThreads() {
    playing_ = true;
    controllerThread_ = Kernel::startThread([this] { controllerThread(); }, kThreadStackBytes);
    if (!controllerThread_) {
        playing_ = false;
        return refuse("its threads cannot be started");
    }
    Kernel::setThreadPriorityLowest(*controllerThread_);
    // Set before the voice thread starts; the thread clears it as its last step.
    voiceThreadRunning_ = 1;
    voiceThread_ = Kernel::startThread([this] { voiceThread(); }, kThreadStackBytes);
    if (!voiceThread_) {
        voiceThreadRunning_ = 0;
        return refuse("its threads cannot be started");
    }
    return true;
}

// The millisecond difference is cut to 32 bits before scaling, so 2500 ms gives 2.5 seconds.
double TheoraPlayer::elapsedSeconds() const {
    return static_cast<double>(static_cast<uint32_t>(clock_->nowMs() - startTime_.load())) / 1000.0;
}

// Callers hold decodeLock_, because the sync state and page_ are shared by both streams. Returns
// the next packet of the stream, pulling pages and feeding bytes as needed; a page of the other
// stream is queued into it on the way. At the end of data a looping movie rewinds and goes on, and
// rewoundWithoutData ends the loop when a rewind yields no bytes, so an empty file cannot spin
// forever.
bool TheoraPlayer::readPacket(ogg_stream_state& stream, ogg_packet& packet) {
    bool rewoundWithoutData = false;
    for (;;) {
        const int result = ogg_stream_packetout(&stream, &packet);
        if (result > 0) {
            return true;
        }
        if (result < 0) {
            continue;  // a gap in the stream: the packets after it follow
        }
        const int pageResult = ogg_sync_pageout(codecs_->sync.get(), &page_);
        if (pageResult > 0) {
            // Remembered so that the end of data can tell a properly finished stream from a cut
            // one.
            lastPageEnded_ = ogg_page_eos(&page_) != 0;
            queuePage();
            continue;
        }
        if (pageResult < 0) {
            // Bytes skipped: no page starts there, or its checksum does not match. The picture
            // and sound go on after the gap.
            reportDamage("a damaged Ogg page");
            continue;
        }
        if (feedSync()) {
            rewoundWithoutData = false;
            continue;
        }
        // The end of the file data: a page left incomplete, or no page that ends the stream,
        // means the file was cut short and the movie ends early.
        const ogg_sync_state& sync = *codecs_->sync.get();
        // fill above returned means the sync buffer holds bytes that never formed a whole page.
        if (sync.fill > sync.returned || !lastPageEnded_) {
            reportDamage("the file is cut short; the movie ends early");
        }
        // A file that gives nothing even after a rewind has ended for good.
        if (!loop_ || rewoundWithoutData || !reader_->rewind()) {
            return false;
        }
        // After a rewind the header pages come round again; the decoders refuse their packets.
        rewoundWithoutData = true;
    }
}

// Starts a decoding thread for each stream present. It then waits until stop is set or every
// started decoding thread has ended, rebuilding the wait list each round to leave ended threads
// out. It returns only after joining both decoding threads, so whoever waits on the controller
// knows they are finished.
void TheoraPlayer::controllerThread() {
    playing_ = true;
    if (hasAudio_) {
        audioThread_ = Kernel::startThread([this] { audioThread(); }, kThreadStackBytes);
    }
    if (hasVideo_) {
        videoThread_ = Kernel::startThread([this] { videoThread(); }, kThreadStackBytes);
        if (videoThread_) {
            Kernel::setThreadPriorityLowest(*videoThread_);
        }
    }
    for (;;) {
        std::vector<Kernel::Waitable*> objects{&stopEvent_};
        for (const auto& thread : {videoThread_, audioThread_}) {
            if (thread && !thread->isSignalled()) {
                objects.push_back(thread.get());
            }
        }
        // One entry means only the stop event is left: no decoding thread is still running, and
        // the movie is over.
        if (objects.size() == 1 || stopEvent_.isSignalled()) {
            break;
        }
        Kernel::waitForAny(objects, Kernel::kInfinite);
    }
    playing_ = false;
    for (const auto& thread : {videoThread_, audioThread_}) {
        if (thread) {
            Kernel::waitForOne(*thread, Kernel::kInfinite);
        }
    }
}

void TheoraPlayer::videoThread() {
    // Elapsed time counts from the moment decoding starts, not from open.
    startTime_ = clock_->nowMs();
    double lastShown = 0.0;
    double previousTime = 0.0;
    // Until the decoder has decoded a picture it has none to give: asked anyway it hands back
    // planes that point nowhere. A file cut short may hold nothing past its headers.
    bool pictureDecoded = false;
    const YuvToRgbTables& tables = YuvToRgbTables::instance();
    theora_state* decoder = codecs_->videoDecoder.get();
    const theora_info& info = *codecs_->videoInfo;
    while (!stopEvent_.isSignalled()) {
        double frameTime = 0.0;
        {
            // The packet points into the stream's buffer, which the audio thread's next page
            // may move: read and decode under the one lock.
            std::lock_guard<std::recursive_mutex> lock(decodeLock_);
            ogg_packet packet{};
            if (!readPacket(*codecs_->videoStream.get(), packet)) {
                break;
            }
            // Header packets met again on a loop's next pass are refused (negative).
            if (theora_decode_packetin(decoder, &packet) == 0 && packet.bytes > 0) {
                // Only a packet with data marks a picture as available; in Theora, a zero-byte
                // packet repeats the previous frame.
                pictureDecoded = true;
            }
            // The presentation time, in seconds, of the last packet given to the decoder.
            frameTime = theora_granule_time(decoder, decoder->granulepos);
        }
        // A looping movie starts its times again: so does its clock.
        if (frameTime < previousTime) {
            // Shifts the start so that elapsed time equals this frame's time: a frame at 0.04 s
            // puts startTime_ 40 ms before now.
            startTime_ = clock_->nowMs() - static_cast<uint32_t>(frameTime * 1000.0);
            lastShown = 0.0;
        }
        previousTime = frameTime;

        // Every packet is decoded whether or not its frame is shown, so the decoder stays in step;
        // showing only converts the current picture.
        if (pictureDecoded && shouldShowFrame(frameTime, elapsedSeconds(), lastShown)) {
            yuv_buffer picture{};
            int decoded;
            {
                std::lock_guard<std::recursive_mutex> lock(decodeLock_);
                decoded = theora_decode_YUVout(decoder, &picture);
            }
            // After a damaged page the decoder may have no picture yet to give (no key frame
            // since the gap): the last picture then stays.
            if (decoded == 0 && picture.y != nullptr && picture.u != nullptr && picture.v != nullptr) {
                // Converted under frameLock_ straight into rgbFrame_, using the picture's offset
                // inside the coded frame. The serial bump tells draw that a new picture is there.
                YuvPlanes planes;
                planes.y = picture.y;
                planes.u = picture.u;
                planes.v = picture.v;
                planes.yStride = picture.y_stride;
                planes.uvStride = picture.uv_stride;
                planes.chromaShiftX = chromaShiftX_;
                planes.chromaShiftY = chromaShiftY_;
                std::lock_guard<std::mutex> lock(frameLock_);
                tables.convert(planes, info.offset_x, info.offset_y, pictureWidth_, pictureHeight_, rgbFrame_.data(),
                               pictureWidth_);
                ++pictureSerial_;
            }
            // lastShown moves on even when no picture came out, so pacing carries on past a gap.
            lastShown = elapsedSeconds();
            shownFrames_.fetch_add(1);
        }
        const uint32_t wait = frameWaitMs(frameTime, elapsedSeconds());
        // The wait ends early when stop is set, and that ends the loop.
        if (wait > 0 && clock_->waitForStop(stopEvent_, wait)) {
            break;
        }
    }
    // With sound, the video thread does not set stop: the controller keeps waiting while the audio
    // thread runs.
    if (!hasAudio_) {
        stopEvent_.set();  // the movie is over
    }
}

// Decodes Vorbis into the ring, one entry of kRingEntrySamples samples at a time. It writes only
// writeIndex_, while takeAudio moves readIndex_; bufferConsumed_ and bufferFilled_ wake each side.
// Returns on stop or at the end of data.
void TheoraPlayer::audioThread() {
    if (stopEvent_.isSignalled()) {
        return;
    }
    const uint32_t channels = static_cast<uint32_t>(codecs_->audioInfo->channels);
    vorbis_dsp_state* dsp = codecs_->audioDsp.get();
    vorbis_block* block = codecs_->audioBlock.get();
    do {
        // The ring is full when moving the write index on would meet the read index: with 8
        // entries, write 6 and read 7 is full.
        while ((writeIndex_ + 1u) % audioBufferCount_ == readIndex_) {
            // Any result other than the first object (bufferConsumed_) means stop was set or the
            // wait failed, so the thread leaves.
            if (Kernel::waitForAny({&bufferConsumed_, &stopEvent_}, Kernel::kInfinite) != Kernel::kWaitObject0) {
                return;
            }
        }
        AudioEntry& entry = audioRing_[writeIndex_];
        uint32_t filled = 0;
        while (filled < audioBufferSamples_) {
            float** pcm = nullptr;
            int frames;
            {
                std::lock_guard<std::recursive_mutex> lock(decodeLock_);
                // pcmout hands over the samples decoded so far; more come only after another
                // packet is decoded.
                frames = vorbis_synthesis_pcmout(dsp, &pcm);
            }
            if (frames > 0) {
                uint32_t written = 0;
                // convertToPcm16 fills at most the entry's remaining space and reports the frames
                // used and the samples written. Only the used frames are released, so any rest
                // goes into the next entry.
                const uint32_t used = convertToPcm16(pcm, channels, static_cast<uint32_t>(frames),
                                                     entry.data.data() + filled, audioBufferSamples_ - filled, written);
                filled += written;
                std::lock_guard<std::recursive_mutex> lock(decodeLock_);
                vorbis_synthesis_read(dsp, static_cast<int>(used));
                continue;
            }
            // With no samples left, the next packet is decoded. The lock is held to the end of the
            // pass, so readPacket and vorbis_synthesis see a stable stream buffer.
            std::lock_guard<std::recursive_mutex> lock(decodeLock_);
            ogg_packet packet{};
            if (!readPacket(*codecs_->audioStream.get(), packet)) {
                return;  // end of the data: a partly filled entry is dropped
            }
            // A packet that vorbis_synthesis refuses, such as a header met again after a loop, is
            // skipped.
            if (vorbis_synthesis(block, &packet) == 0) {
                vorbis_synthesis_blockin(dsp, block);
            }
        }
        // Two bytes per 16-bit sample: a full entry of 4096 samples is 8192 bytes.
        entry.byteCount = filled * 2;
        // The index moves only once the entry is complete, so takeAudio never sees a half-filled
        // entry.
        writeIndex_ = static_cast<uint8_t>((writeIndex_ + 1u) % audioBufferCount_);
        bufferFilled_.set();
    } while (!stopEvent_.isSignalled());
}

// Copies the oldest filled entry into the voice block, at most kVoiceBlockBytes, and frees its
// slot. Blocks while the ring is empty; returns false only when stop is set or the wait fails.
bool TheoraPlayer::takeAudio(VoiceBlock& block) {
    while (readIndex_ == writeIndex_) {
        if (Kernel::waitForAny({&bufferFilled_, &stopEvent_}, Kernel::kInfinite) != Kernel::kWaitObject0) {
            return false;
        }
    }
    const AudioEntry& entry = audioRing_[readIndex_];
    const uint32_t bytes = std::min(entry.byteCount, kVoiceBlockBytes);
    std::memcpy(block.data, entry.data.data(), bytes);
    block.byteCount = static_cast<int32_t>(bytes);
    readIndex_ = static_cast<uint8_t>((readIndex_ + 1u) % audioBufferCount_);
    bufferConsumed_.set();
    return true;
}

// Starts the voice, then loops: wait while 6 or more buffers are queued, take the next ring entry
// into the next of the 8 blocks, and submit it. voiceStopEvent_ ends the loop between steps; a
// block of no bytes ends it too and stops the voice.
void TheoraPlayer::voiceThread() {
    if (voice_ != nullptr) {
        voice_->start();
        voice_->setVolume(kVoiceVolume);
    }
    bool endedByEmptyBlock = false;
    while (!voiceStopEvent_.isSignalled()) {
        bool stopped = false;
        while (voice_ != nullptr) {
            Platform::Audio::VoiceState state;
            voice_->getState(&state);
            if (state.buffersQueued < kMaxQueuedVoiceBuffers) {
                break;
            }
            // bufferEndEvent, from the voice's context, wakes the wait when a queued buffer
            // finishes, so the queue count is checked again.
            if (Kernel::waitForAny({&voiceStopEvent_, &voiceContext_->bufferEndEvent()}, Kernel::kInfinite) ==
                Kernel::kWaitObject0) {
                stopped = true;
                break;
            }
        }
        // Taking audio fails only once the movie is stopped: then there is nothing more to feed.
        if (stopped || voiceBlocks_.empty() || !takeAudio(voiceBlocks_[voiceBlockIndex_])) {
            break;
        }
        VoiceBlock& block = voiceBlocks_[voiceBlockIndex_];
        // The index moves on before the block is checked, so the next take always uses the
        // following slot.
        voiceBlockIndex_ = (voiceBlockIndex_ + 1) % kVoiceBlockCount;
        if (block.byteCount <= 0) {
            endedByEmptyBlock = true;
            break;
        }
        Platform::Audio::AudioBuffer buffer;
        buffer.audioBytes = static_cast<uint32_t>(block.byteCount);
        buffer.audioData = block.data;
        voice_->submitSourceBuffer(buffer);
    }
    if (endedByEmptyBlock && voice_ != nullptr) {
        voice_->stop();
    }
    // Cleared only after the voice has been stopped, as the thread's last step.
    voiceThreadRunning_ = 0;
}

// Uploads the RGB picture only when its serial differs from the one last kept. It then sets up a
// textured, alpha-blended draw of the quad and draws either the kept scaled copy or the strip
// itself.
void TheoraPlayer::draw() {
    if (systemSurface_ == nullptr || videoTexture_ == nullptr || vertexBuffer_ == nullptr) {
        return;
    }
    uint32_t serial = 0;
    {
        std::lock_guard<std::mutex> lock(frameLock_);
        // Read under frameLock_, because the video thread bumps it.
        serial = pictureSerial_;
    }
    // The picture goes to the device only when the decoder has given a new one.
    if (!scaledKept_ || serial != scaledSerial_) {
        // A new upload makes the kept scaled copy stale.
        scaledKept_ = false;
        Gpu::LockedRect locked;
        if (systemSurface_->lockRect(&locked, nullptr, 0) < 0) {
            return;
        }
        {
            // Row by row: the surface's rows may be wider than the picture.
            std::lock_guard<std::mutex> lock(frameLock_);
            // Read again under the lock held for the copy, so the serial kept matches the rows
            // copied even if a newer picture arrived after the check.
            serial = pictureSerial_;
            auto* target = static_cast<uint8_t*>(locked.bits);
            for (uint32_t row = 0; row < pictureHeight_; ++row) {
                // Rows lie pitch bytes apart on the surface but pictureWidth_ pixels (4 bytes
                // each) apart in rgbFrame_.
                std::memcpy(target + static_cast<size_t>(row) * static_cast<size_t>(locked.pitch),
                            rgbFrame_.data() + static_cast<size_t>(row) * pictureWidth_, pictureWidth_ * 4u);
            }
        }
        if (systemSurface_->unlockRect() < 0) {
            return;
        }
        Orvex::Graphics::OxRefPtr<Gpu::GpuSurface> level;
        if (videoTexture_->getSurfaceLevel(0, level.put()) < 0) {
            return;
        }
        // Copies the system-memory surface to the texture's top level on the device.
        device_->updateSurface(systemSurface_.get(), nullptr, level.get(), nullptr);
    }

    device_->setStreamSource(0, vertexBuffer_.get(), 0, kQuadStride);
    device_->setFvf(kQuadFvf);
    device_->setTexture(0, videoTexture_.get());
    // Texture colour and alpha are each multiplied by the vertices' diffuse colour, opaque white,
    // then blended over the screen by source alpha.
    device_->setTextureStageState(0, Gpu::StageState::ColorOp, Gpu::kOpModulate);
    device_->setTextureStageState(0, Gpu::StageState::ColorArg1, Gpu::kArgTexture);
    device_->setTextureStageState(0, Gpu::StageState::ColorArg2, Gpu::kArgDiffuse);
    device_->setTextureStageState(0, Gpu::StageState::AlphaOp, Gpu::kOpModulate);
    device_->setTextureStageState(0, Gpu::StageState::AlphaArg1, Gpu::kArgTexture);
    device_->setTextureStageState(0, Gpu::StageState::AlphaArg2, Gpu::kArgDiffuse);
    device_->setRenderState(Gpu::RenderState::AlphaBlendEnable, 1);
    device_->setRenderState(Gpu::RenderState::SrcBlend, Gpu::kBlendSrcAlpha);
    device_->setRenderState(Gpu::RenderState::DestBlend, Gpu::kBlendInvSrcAlpha);
    // The scaled draw is made once per picture; every frame copies it (the same pixels).
    if (scaled_.isSetUp() && !scaledKept_) {
        // Two triangles: the quad's strip, drawn into the kept texture with the states set above.
        scaledKept_ = scaled_.render(2);
        // Records which picture the kept copy shows, so the next new serial forces a fresh render.
        scaledSerial_ = serial;
    }
    // When no copy is kept, or its draw fails, the strip itself is drawn below.
    const bool copied = scaledKept_ && scaled_.draw();
    // The picture's own texture stays bound, as after a draw of the strip.
    device_->setTexture(0, videoTexture_.get());
    if (!copied) {
        device_->drawPrimitive(Gpu::kPrimitiveTriangleStrip, 0, 2);
    }
}

// Only signals; each thread notices at its next wait or check.
void TheoraPlayer::stop() {
    voiceStopEvent_.set();
    stopEvent_.set();
}

// Waits for the voice thread before the voice and its blocks go, destroys the voice before its
// context and blocks, and frees the GPU objects. It then joins the controller and the decoding
// threads, and only after that frees the decoders and closes the reader they read through.
void TheoraPlayer::close() {
    stop();
    // Every wait of the player's threads also watches the stop events, so once they are set the
    // threads end by themselves; nothing below is freed before they have.
    if (voiceThread_) {
        Kernel::waitForOne(*voiceThread_, Kernel::kInfinite);
        voiceThread_.reset();
    }
    // The voice may still hold buffers in the voice blocks and call the context: destroy it
    // (which waits for its callbacks) before either goes.
    if (voice_ != nullptr) {
        voice_->stop();
        voice_->flushSourceBuffers();
        voice_->destroyVoice();
        voice_ = nullptr;
    }
    voiceContext_.reset();
    voiceBlocks_.clear();
    vertexBuffer_.reset();
    scaled_.release();
    scaledKept_ = false;
    systemSurface_.reset();
    videoTexture_.reset();
    if (controllerThread_) {
        Kernel::waitForOne(*controllerThread_, Kernel::kInfinite);
        controllerThread_.reset();
    }
    // The controller waits on these itself; here their handles are waited on once more and
    // released.
    for (auto* thread : {&videoThread_, &audioThread_}) {
        if (*thread) {
            Kernel::waitForOne(**thread, Kernel::kInfinite);
            thread->reset();
        }
    }
    releaseAll();
}

// rgbFrame_ is freed under frameLock_, the lock that draw copies under.
void TheoraPlayer::releaseAll() {
    {
        std::lock_guard<std::mutex> lock(frameLock_);
        rgbFrame_.clear();
        rgbFrame_.shrink_to_fit();
    }
    codecs_.reset();
    // Closing the reader's entry ends its session, so another thread's open of that reader can go
    // on.
    if (reader_ != nullptr) {
        reader_->close();
        reader_ = nullptr;
    }
    // The ring and its indices go back to zero, ready for another open.
    audioRing_.clear();
    audioBufferCount_ = 0;
    audioBufferSamples_ = 0;
    writeIndex_ = 0;
    readIndex_ = 0;
    voiceBlockIndex_ = 0;
    hasVideo_ = false;
    hasAudio_ = false;
    playing_ = false;
}

}  // namespace Theora
