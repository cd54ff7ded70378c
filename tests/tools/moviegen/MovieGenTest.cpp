/*
 * Tests the movie generator by decoding what it writes: generateMovie returns Ogg bytes,
 * MovieReader splits them into pages and packets with libogg and decodes them with libtheora and
 * libvorbis, and the resulting DecodedMovie is what each test checks. The reader keeps all decoder
 * state for one file, so each decode() builds a fresh reader. Other tests paint single frames with
 * FramePainter directly, check option parsing and validation, and run the built tool as a separate
 * process.
 */
#include <gtest/gtest.h>

#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/kernel/Process.h"
#include "tools/moviegen/CommandLine.h"
#include "tools/moviegen/FramePainter.h"
#include "tools/moviegen/MovieError.h"
#include "tools/moviegen/MovieGenerator.h"

using namespace Orvex::Tools::MovieGen;

namespace {

// What a player sees when it reads the file page by page and decodes both streams.
struct DecodedMovie {
    int theoraStreams = 0;
    int vorbisStreams = 0;
    int otherStreams = 0;
    bool streamsBeginFirst = true;  // every stream-beginning page precedes every other page
    th_info video{};
    std::vector<uint64_t> frameHashes;  // FNV-1a over each frame's picture, all three planes
    // Stays -1 when no Theora packet carried a granule position.
    int64_t lastVideoFrame = -1;
    bool videoEnded = false;
    int channels = 0;
    long sampleRate = 0;
    // Stays -1 when no Vorbis packet carried a granule position.
    int64_t lastAudioGranule = -1;
    // Counts samples per channel, so two seconds of stereo at 44100 Hz adds up to about 88200, not
    // 176400.
    uint64_t decodedSamples = 0;
    // Largest absolute sample value over all channels, used to tell real sound from silence.
    float loudest = 0.0f;
    bool audioEnded = false;
    // Data pages in file order: stream kind (true = video) and the time their granule gives.
    std::vector<std::pair<bool, double>> dataPages;
};

// FNV-1a with the standard 64-bit offset basis and prime, over only the visible picture region of
// each plane. Planes 1 and 2 have their coordinates halved, so a 64x48 picture at 0,0 hashes 64x48
// luma bytes and 32x24 bytes of each chroma plane.
uint64_t hashPicture(const th_ycbcr_buffer planes, const th_info& info) {
    uint64_t hash = 14695981039346656037ull;
    for (int p = 0; p < 3; ++p) {
        const int shift = p == 0 ? 0 : 1;
        for (uint32_t y = info.pic_y >> shift; y < (info.pic_y + info.pic_height) >> shift; ++y) {
            for (uint32_t x = info.pic_x >> shift; x < (info.pic_x + info.pic_width) >> shift; ++x) {
                hash = (hash ^ planes[p].data[static_cast<ptrdiff_t>(y) * planes[p].stride + x]) * 1099511628211ull;
            }
        }
    }
    return hash;
}

// Owns every libogg, libtheora and libvorbis structure for one file and frees them in its
// destructor. Construct it, then call read() once.
class MovieReader {
public:
    // The whole file goes into the sync buffer at once, so read() finds every page in a single
    // pass. The info and comment structures must be initialised before the first header packet is
    // offered to them.
    explicit MovieReader(const std::vector<uint8_t>& file) {
        ogg_sync_init(&sync_);
        char* buffer = ogg_sync_buffer(&sync_, static_cast<long>(file.size()));
        std::copy(file.begin(), file.end(), buffer);
        ogg_sync_wrote(&sync_, static_cast<long>(file.size()));
        th_info_init(&movie.video);
        th_comment_init(&theoraComment_);
        vorbis_info_init(&vorbisInfo_);
        vorbis_comment_init(&vorbisComment_);
    }
    // The Vorbis DSP and block states are initialised only after all three Vorbis headers arrive,
    // so they are cleared only when vorbisReady_ shows that happened.
    ~MovieReader() {
        for (auto& [serial, stream] : streams_) ogg_stream_clear(&stream.state);
        if (theoraDecoder_) th_decode_free(theoraDecoder_);
        if (theoraSetup_) th_setup_free(theoraSetup_);
        th_comment_clear(&theoraComment_);
        th_info_clear(&movie.video);
        if (vorbisReady_) {
            vorbis_block_clear(&vorbisBlock_);
            vorbis_dsp_clear(&vorbisDsp_);
        }
        vorbis_comment_clear(&vorbisComment_);
        vorbis_info_clear(&vorbisInfo_);
        ogg_sync_clear(&sync_);
    }

    // Reads pages in file order. A beginning-of-stream page creates that stream's state, and one
    // arriving after any ordinary page clears streamsBeginFirst. Each page's packets go through
    // handle(), and a page that carried data adds its stream kind and time to dataPages.
    DecodedMovie read() {
        ogg_page page;
        bool sawOtherPage = false;
        while (ogg_sync_pageout(&sync_, &page) == 1) {
            const int serial = ogg_page_serialno(&page);
            if (ogg_page_bos(&page)) {
                if (sawOtherPage) movie.streamsBeginFirst = false;
                ogg_stream_init(&streams_[serial].state, serial);
            } else {
                // Any page without the beginning-of-stream flag counts as an ordinary page here,
                // including a stream's later header pages.
                sawOtherPage = true;
            }
            auto found = streams_.find(serial);
            if (found == streams_.end()) {
                // The page is skipped, so its packets are never decoded.
                ADD_FAILURE() << "page of a stream that never began";
                continue;
            }
            Stream& stream = found->second;
            ogg_stream_pagein(&stream.state, &page);
            ogg_packet packet;
            // The update is written as handle() || data so that handle() runs for every packet.
            // With the operands swapped, short-circuiting would skip packets once data was true.
            bool data = false;
            while (ogg_stream_packetout(&stream.state, &packet) == 1) data = handle(stream, packet) || data;
            // A granule of -1 means no packet finishes on this page, so the page gets no time.
            const int64_t granule = ogg_page_granulepos(&page);
            // The decoder context is needed to split a Theora granule into a frame number. For
            // example, frame 29 at 15/1 fps gives 29 * 1 / 15 ≈ 1.93 s.
            if (data && granule >= 0 && stream.kind == Kind::Theora && theoraDecoder_) {
                const double frame = static_cast<double>(th_granule_frame(theoraDecoder_, granule));
                movie.dataPages.emplace_back(true, frame * movie.video.fps_denominator / movie.video.fps_numerator);
            } else if (data && granule >= 0 && stream.kind == Kind::Vorbis) {
                // A Vorbis granule is a sample position, so 44100 at 44100 Hz gives 1.0 s.
                movie.dataPages.emplace_back(false, static_cast<double>(granule) / vorbisInfo_.rate);
            }
        }
        return movie;
    }

    DecodedMovie movie;

private:
    enum class Kind { Unknown, Theora, Vorbis, Other };
    struct Stream {
        ogg_stream_state state{};
        Kind kind = Kind::Unknown;
        // Number of header packets consumed so far. The first packet, which identifies the stream,
        // counts as 1.
        int headers = 0;
    };

    // Returns true for a data (not header) packet.
    bool handle(Stream& stream, ogg_packet& packet) {
        // The first packet of a stream decides its kind. It is tried as a Theora header (a
        // positive return), then as a Vorbis header (zero). If both refuse, the stream is counted
        // as Other and its later packets are ignored.
        if (stream.kind == Kind::Unknown) {
            if (th_decode_headerin(&movie.video, &theoraComment_, &theoraSetup_, &packet) > 0) {
                stream.kind = Kind::Theora;
                ++movie.theoraStreams;
            } else if (vorbis_synthesis_headerin(&vorbisInfo_, &vorbisComment_, &packet) == 0) {
                stream.kind = Kind::Vorbis;
                ++movie.vorbisStreams;
            } else {
                stream.kind = Kind::Other;
                ++movie.otherStreams;
            }
            stream.headers = 1;
            return false;
        }
        if (stream.kind == Kind::Theora) return handleTheora(stream, packet);
        if (stream.kind == Kind::Vorbis) return handleVorbis(stream, packet);
        return false;
    }

    // Packets 2 and 3 finish the Theora headers, and the decoder is allocated after the third. If
    // that allocation fails, data packets still count as data but are not decoded.
    bool handleTheora(Stream& stream, ogg_packet& packet) {
        if (stream.headers < 3) {
            EXPECT_GT(th_decode_headerin(&movie.video, &theoraComment_, &theoraSetup_, &packet), 0);
            if (++stream.headers == 3) theoraDecoder_ = th_decode_alloc(&movie.video, theoraSetup_);
            return false;
        }
        if (!theoraDecoder_) return true;
        ogg_int64_t granule = -1;
        // An unchanged picture is coded as a duplicate of the one before (TH_DUPFRAME).
        const int result = th_decode_packetin(theoraDecoder_, &packet, &granule);
        EXPECT_TRUE(result == 0 || result == TH_DUPFRAME) << "frame " << movie.frameHashes.size();
        th_ycbcr_buffer planes;
        // A duplicate frame still yields the previous picture here, so frameHashes gets one entry
        // per data packet, and a repeated frame gives a hash equal to the one before.
        if (th_decode_ycbcr_out(theoraDecoder_, planes) == 0)
            movie.frameHashes.push_back(hashPicture(planes, movie.video));
        if (granule >= 0) movie.lastVideoFrame = th_granule_frame(theoraDecoder_, granule);
        if (packet.e_o_s) movie.videoEnded = true;
        return true;
    }

    // Vorbis also needs three header packets. The synthesis and block states can be set up only
    // once the third one has filled vorbisInfo_.
    bool handleVorbis(Stream& stream, ogg_packet& packet) {
        if (stream.headers < 3) {
            EXPECT_EQ(vorbis_synthesis_headerin(&vorbisInfo_, &vorbisComment_, &packet), 0);
            if (++stream.headers == 3) {
                vorbis_synthesis_init(&vorbisDsp_, &vorbisInfo_);
                vorbis_block_init(&vorbisDsp_, &vorbisBlock_);
                vorbisReady_ = true;
                movie.channels = vorbisInfo_.channels;
                movie.sampleRate = vorbisInfo_.rate;
            }
            return false;
        }
        if (vorbis_synthesis(&vorbisBlock_, &packet) == 0) vorbis_synthesis_blockin(&vorbisDsp_, &vorbisBlock_);
        float** pcm = nullptr;
        int count = 0;
        // Drains every sample the decoder has ready. vorbis_synthesis_read then marks them
        // consumed, without which pcmout would return the same samples forever.
        while ((count = vorbis_synthesis_pcmout(&vorbisDsp_, &pcm)) > 0) {
            for (int c = 0; c < vorbisInfo_.channels; ++c) {
                for (int i = 0; i < count; ++i) movie.loudest = std::max(movie.loudest, std::fabs(pcm[c][i]));
            }
            movie.decodedSamples += static_cast<uint64_t>(count);
            vorbis_synthesis_read(&vorbisDsp_, count);
        }
        if (packet.granulepos >= 0) movie.lastAudioGranule = packet.granulepos;
        if (packet.e_o_s) movie.audioEnded = true;
        return true;
    }

    ogg_sync_state sync_{};
    std::map<int, Stream> streams_;
    th_comment theoraComment_{};
    th_setup_info* theoraSetup_ = nullptr;
    th_dec_ctx* theoraDecoder_ = nullptr;
    vorbis_info vorbisInfo_{};
    vorbis_comment vorbisComment_{};
    vorbis_dsp_state vorbisDsp_{};
    vorbis_block vorbisBlock_{};
    bool vorbisReady_ = false;
};

// The reader is local, so all decoder state is freed before the copied result is returned.
DecodedMovie decode(const std::vector<uint8_t>& file) {
    MovieReader reader(file);
    return reader.read();
}

// Only size, frame count and rate are set; everything else keeps MovieOptions' defaults. The
// output path is never used, because generateMovie returns bytes rather than writing a file.
MovieOptions tiny(uint32_t width, uint32_t height, uint32_t frames, uint32_t fps) {
    MovieOptions o;
    o.outputPath = "unused.ogv";
    o.width = width;
    o.height = height;
    o.frameCount = frames;
    o.fps = fps;
    return o;
}

// Covers a single-frame movie too. Adjacent frames must hash differently, so a moving movie never
// codes a duplicate frame.
TEST(MovieGen, SilentMovieDecodesToTheRequestedFramesSizeAndRate) {
    const MovieOptions cases[] = {tiny(64, 48, 12, 10), tiny(160, 128, 5, 25), tiny(32, 32, 1, 15)};
    for (const MovieOptions& o : cases) {
        SCOPED_TRACE(std::to_string(o.width) + "x" + std::to_string(o.height) + " " + std::to_string(o.frameCount));
        const DecodedMovie movie = decode(generateMovie(o));
        EXPECT_EQ(movie.theoraStreams, 1);
        EXPECT_EQ(movie.vorbisStreams, 0);
        EXPECT_EQ(movie.otherStreams, 0);
        EXPECT_TRUE(movie.streamsBeginFirst);
        EXPECT_EQ(movie.video.pixel_fmt, TH_PF_420);
        EXPECT_EQ(movie.video.frame_width, o.width);
        EXPECT_EQ(movie.video.frame_height, o.height);
        EXPECT_EQ(movie.video.pic_width, o.width);
        EXPECT_EQ(movie.video.pic_height, o.height);
        EXPECT_EQ(movie.video.pic_x, 0u);
        EXPECT_EQ(movie.video.pic_y, 0u);
        // Compares the ratio, so a rate stored as 20/2 still passes for 10 fps.
        EXPECT_EQ(static_cast<double>(movie.video.fps_numerator) / movie.video.fps_denominator, o.fps);
        ASSERT_EQ(movie.frameHashes.size(), o.frameCount);
        EXPECT_EQ(movie.lastVideoFrame, static_cast<int64_t>(o.frameCount) - 1);
        EXPECT_TRUE(movie.videoEnded);
        for (size_t i = 1; i < movie.frameHashes.size(); ++i) {
            EXPECT_NE(movie.frameHashes[i], movie.frameHashes[i - 1]) << "frame " << i << " repeats the one before";
        }
    }
}

TEST(MovieGen, ChromaOptionSetsThePixelFormat) {
    const struct {
        uint32_t chroma;
        th_pixel_fmt format;
    } cases[] = {{420, TH_PF_420}, {422, TH_PF_422}, {444, TH_PF_444}};
    for (const auto& c : cases) {
        MovieOptions o = tiny(64, 48, 3, 10);
        o.chroma = c.chroma;
        const DecodedMovie movie = decode(generateMovie(o));
        EXPECT_EQ(movie.video.pixel_fmt, c.format) << c.chroma;
        EXPECT_EQ(movie.frameHashes.size(), 3u) << c.chroma;
    }
    // parseCommandLine takes the arguments without a program name.
    EXPECT_EQ(parseCommandLine({"--output", "m.ogv", "--chroma", "422"}).chroma, 422u);
}

// A still must decode to six identical pictures, while the same options without still must change
// between frames 0 and 1.
TEST(MovieGen, AStillMovieShowsTheSamePictureOnEveryFrame) {
    MovieOptions options = tiny(64, 48, 6, 10);
    options.still = true;
    const DecodedMovie movie = decode(generateMovie(options));
    ASSERT_EQ(movie.frameHashes.size(), 6u);
    for (size_t i = 1; i < movie.frameHashes.size(); ++i) {
        EXPECT_EQ(movie.frameHashes[i], movie.frameHashes[0]) << "frame " << i;
    }
    options.still = false;
    EXPECT_NE(decode(generateMovie(options)).frameHashes[1], movie.frameHashes[0]);

    // A still is a card: the ring in the middle, and no progress bar along the bottom.
    const FramePainter card(64, 48, 30, true, false);
    const FramePainter moving(64, 48, 30);
    YCbCrFrame still, first;
    card.paint(0, 10, still);
    moving.paint(0, 10, first);
    // Reads the luma plane, row-major with a stride equal to the frame width.
    const auto at = [](const YCbCrFrame& frame, size_t x, size_t y) { return frame.y[y * frame.width + x]; };
    EXPECT_GT(at(still, 32, 16), 150) << "the ring's top, in the middle";
    EXPECT_LT(at(first, 32, 16), 150) << "a moving logo starts a quarter of the way in";
    // Pixels 60 and 63 of the bottom row are equal in frame 0, where the progress bar has not
    // advanced that far.
    EXPECT_EQ(at(first, 63, 47), at(first, 60, 47)) << "the bar's empty part";
    // The last 64 luma bytes are exactly the bottom row of a 64-pixel-wide frame.
    EXPECT_NE(std::vector<uint8_t>(still.y.end() - 64, still.y.end()),
              std::vector<uint8_t>(first.y.end() - 64, first.y.end()))
        << "no bar on the still";
}

// The plain painter's brightest luma marks the logo, and the backdrop must stay below 70
// everywhere while frames 0 and 5 still differ.
TEST(MovieGen, ABackdropIsADimMovingGradientWithoutLogoOrBar) {
    auto brightest = [](const YCbCrFrame& frame) { return *std::max_element(frame.y.begin(), frame.y.end()); };
    const FramePainter plain(64, 48, 250);
    const FramePainter backdrop(64, 48, 250, false, true);
    YCbCrFrame first, second, shown;
    backdrop.paint(0, 10, first);
    backdrop.paint(5, 10, second);
    plain.paint(0, 10, shown);
    EXPECT_GT(brightest(shown), 150) << "the logo's ring is light";
    EXPECT_LT(brightest(first), 70) << "no ring, no bar, and a dim gradient";
    EXPECT_NE(first.y, second.y) << "the gradient still moves";
    EXPECT_TRUE(parseCommandLine({"--output", "m.ogv", "--backdrop"}).backdrop);
}

// 30 frames at 15 fps last two seconds, so the last audio granule must be 2 * rate, for example
// 88200 at 44100 Hz.
TEST(MovieGen, MovieWithSoundCarriesAVorbisTrackAsLongAsThePictures) {
    struct Case {
        uint32_t channels, rate;
    };
    for (const Case c : {Case{1, 22050}, Case{2, 44100}}) {
        SCOPED_TRACE(std::to_string(c.channels) + " channel(s)");
        MovieOptions o = tiny(160, 128, 30, 15);  // two seconds
        o.withSound = true;
        o.channels = c.channels;
        o.sampleRate = c.rate;
        const DecodedMovie movie = decode(generateMovie(o));
        EXPECT_EQ(movie.theoraStreams, 1);
        ASSERT_EQ(movie.vorbisStreams, 1);
        EXPECT_TRUE(movie.streamsBeginFirst);
        EXPECT_EQ(movie.frameHashes.size(), 30u);
        EXPECT_EQ(movie.channels, static_cast<int>(c.channels));
        EXPECT_EQ(movie.sampleRate, static_cast<long>(c.rate));
        EXPECT_EQ(movie.lastAudioGranule, int64_t{2} * c.rate);
        EXPECT_TRUE(movie.audioEnded);
        // The decoder's output may run up to a block past the final granule position.
        EXPECT_NEAR(static_cast<double>(movie.decodedSamples), 2.0 * c.rate, 4096.0);
        EXPECT_GT(movie.loudest, 0.1f);
        EXPECT_LE(movie.loudest, 1.0f);
        // Sound is interleaved with the pictures by time (within a frame), not appended after them.
        size_t videoPages = 0;
        double latest = 0.0;
        for (const auto& [isVideo, time] : movie.dataPages) {
            videoPages += isVideo ? 1 : 0;
            // A page may be at most one frame earlier than the latest time seen so far. At 15 fps
            // that is about 0.067 s.
            EXPECT_GE(time, latest - 1.0 / o.fps) << (isVideo ? "video" : "audio") << " page out of order";
            latest = std::max(latest, time);
        }
        // More than two video pages and at least one audio page ensure the ordering check compares
        // both kinds.
        EXPECT_GT(videoPages, 2u);
        EXPECT_GE(movie.dataPages.size() - videoPages, 1u);
    }
}

// Byte-identical output is required even with sound. A hue of 30 must change both the bytes and
// the decoded pictures.
TEST(MovieGen, SameOptionsGiveSameBytesAndTheHueChangesThePicture) {
    MovieOptions o = tiny(64, 48, 8, 10);
    o.withSound = true;
    const std::vector<uint8_t> first = generateMovie(o);
    EXPECT_EQ(generateMovie(o), first);
    o.hue = 30;
    const std::vector<uint8_t> other = generateMovie(o);
    EXPECT_NE(other, first);
    EXPECT_NE(decode(other).frameHashes, decode(first).frameHashes);
}

TEST(MovieGen, RefusesBadOptionsWithAClearMessage) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const std::vector<Case> cases = {
        {{"--width", "64"}, "--output is required"},
        {{"--output", "m.ogv", "--width", "100"}, "width 100 is not a multiple of 16"},
        {{"--output", "m.ogv", "--height", "0"}, "height 0"},
        {{"--output", "m.ogv", "--frames", "0"}, "frame count 0"},
        {{"--output", "m.ogv", "--fps", "0"}, "frame rate 0"},
        {{"--output", "m.ogv", "--hue", "360"}, "hue 360"},
        {{"--output", "m.ogv", "--sound", "--channels", "3"}, "channel count 3"},
        {{"--output", "m.ogv", "--sound", "--rate", "100"}, "sample rate 100"},
        {{"--output", "m.ogv", "--chroma", "411"}, "chroma 411 is not 420, 422 or 444"},
        {{"--output", "m.ogv", "--fps"}, "option --fps needs a value"},
        {{"--output", "m.ogv", "--fps", "2x"}, "\"2x\" is not a whole number"},
        {{"--output", "m.ogv", "--loop"}, "option --loop needs a value"},
        {{"--output", "m.ogv", "--codec", "x"}, "unknown option \"--codec\""},
    };
    // Each case passes if the thrown message contains its text. Parsing errors, such as a missing
    // value or an unknown option, must surface from parseCommandLine or checkOptions as a
    // MovieError.
    for (const Case& c : cases) {
        try {
            checkOptions(parseCommandLine(c.args));
            ADD_FAILURE() << c.message << ": accepted";
        } catch (const MovieError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
    // writeMovie has to report the path it failed to create rather than fail silently.
    MovieOptions unwritable = tiny(32, 32, 1, 10);
    unwritable.outputPath = "/nonexistent-orvex-dir/m.ogv";
    try {
        writeMovie(unwritable);
        ADD_FAILURE() << "wrote into a missing directory";
    } catch (const MovieError& error) {
        EXPECT_NE(std::string(error.what()).find("/nonexistent-orvex-dir/m.ogv: cannot create"), std::string::npos)
            << error.what();
    }
}

TEST(MovieGen, ProgramWritesTheMovieFile) {
    // The process id keeps concurrent test runs from sharing one file.
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("orvex-moviegen-" + std::to_string(Platform::Kernel::processId()) + ".ogv");
    // ORVEX_MOVIEGEN_TOOL is the tool's path. The output path is single-quoted for the shell, and
    // stdout is discarded.
    const std::string command = std::string(ORVEX_MOVIEGEN_TOOL) + " --output '" + path.string() +
                                "' --width 48 --height 32 --frames 3 --fps 12 --sound --channels 1 > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file is removed before any checks run, so a failing expectation leaves nothing behind in
    // the temp directory.
    std::filesystem::remove(path);
    const DecodedMovie movie = decode(bytes);
    EXPECT_EQ(movie.frameHashes.size(), 3u);
    EXPECT_EQ(movie.video.pic_width, 48u);
    EXPECT_EQ(movie.channels, 1);
}

}  // namespace
