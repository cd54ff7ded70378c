/*
 * Turns an Ogg Vorbis stream, pulled through a stream reader, into 16-bit PCM by giving
 * libvorbisfile four static callbacks that treat the reader as a file. open binds the reader,
 * reads the headers, takes the loop point from the comments and fills in the PCM format. read then
 * decodes in fixed chunks until the stream ends, and seekTime moves to a time and clears the end
 * mark. close frees the libvorbisfile state and closes the reader, and the decoder cannot be
 * opened again afterwards. checkOggPages stands apart: it walks raw bytes page by page to tell
 * whether a whole file is a complete Ogg stream.
 */
#include "engine/audio/VorbisDecoder.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace Orvex::AudioSystem::Vorbis {
namespace {

using IO::StreamIO::IOrvexStreamReader;

// scanLoopStart skips, without copying or parsing, any comment of this many bytes or more.
constexpr size_t kMaxCommentBytes = 256;
constexpr std::string_view kLoopStartKey = "LOOP_START";

// Comment field names are compared without regard to ASCII case.
bool sameKey(std::string_view key, std::string_view wanted) {
    // The lengths are compared first so std::equal never reads past the end of wanted;
    // "loop_start" matches, while "LOOP_STARTX" does not.
    return key.size() == wanted.size() && std::equal(key.begin(), key.end(), wanted.begin(), [](char a, char b) {
               return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
           });
}

}  // namespace

// The whole input is copied into one libogg sync buffer, so a check needs memory for a second copy
// of the bytes.
bool checkOggPages(const uint8_t* data, size_t size, std::string& fault) {
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(size));
    if (buffer == nullptr) {
        ogg_sync_clear(&sync);
        fault = "too large to check";
        return false;
    }
    std::memcpy(buffer, data, size);
    ogg_sync_wrote(&sync, static_cast<long>(size));
    size_t offset = 0;
    bool ended = false;
    ogg_page page;
    // ogg_sync_pageseek returns the byte count of one whole page, a negative count of skipped
    // bytes, or 0 when the bytes left do not hold a complete page; the loop runs until 0.
    for (long n; (n = ogg_sync_pageseek(&sync, &page)) != 0;) {
        if (n < 0) {
            // Skipped bytes: no page starts here, or its checksum does not match.
            fault = offset == 0 ? "not an Ogg stream" : "a damaged Ogg page at byte " + std::to_string(offset);
            ogg_sync_clear(&sync);
            return false;
        }
        // Each page overwrites the flag, so after the loop it holds the end-of-stream mark of the
        // last whole page only.
        ended = ogg_page_eos(&page) != 0;
        // offset counts the bytes taken by whole pages; pages of 4096 and 3000 bytes give 7096.
        offset += static_cast<size_t>(n);
    }
    ogg_sync_clear(&sync);
    if (offset == 0) {
        fault = "not an Ogg stream";
        return false;
    }
    // With size 7200 and offset 7096, the 104 trailing bytes are an incomplete page; offset equal
    // to size but no end mark on the last page means the final page is absent.
    if (offset < size || !ended) {
        fault = "the stream is cut short (" + std::to_string(size) + " bytes, " +
                (offset < size ? "the last page is incomplete" : "no page ends the stream") + ")";
        return false;
    }
    return true;
}

VorbisDecoder::VorbisDecoder() = default;

VorbisDecoder::~VorbisDecoder() { close(); }

void VorbisDecoder::FileCloser::operator()(OggVorbis_File* file) const {
    ov_clear(file);
    delete file;
}

// Answers libvorbisfile's fread-style request by handing out only whole items that fit before the
// end of the reader; a short read from the reader returns 0, which libvorbisfile takes as the end
// of the data.
size_t VorbisDecoder::readCallback(void* destination, size_t size, size_t count, void* source) {
    auto* reader = static_cast<IOrvexStreamReader*>(source);
    uint32_t position = 0;
    if (size == 0 || !reader->tell(position)) {
        return 0;
    }
    const uint32_t total = reader->getSize();
    if (position >= total) {
        return 0;
    }
    // With size 1, count 4096 and 1000 bytes left, n is 1000; with size 4 and 3 bytes left, n is
    // 0.
    const size_t n = std::min<size_t>((total - position) / size, count);
    if (n == 0) {
        return 0;
    }
    uint32_t got = 0;
    const auto wanted = static_cast<uint32_t>(n * size);
    reader->read(destination, wanted, &got);
    return got == wanted ? n : 0;
}

// Maps the stdio whence codes onto the reader; 0 reports success and -1 failure, as libvorbisfile
// expects.
int VorbisDecoder::seekCallback(void* source, ogg_int64_t offset, int whence) {
    auto* reader = static_cast<IOrvexStreamReader*>(source);
    // Only the low 32 bits count: no file of ours reaches 4 GiB.
    const auto low = static_cast<uint32_t>(static_cast<uint64_t>(offset));
    bool done = false;
    switch (whence) {
        case SEEK_SET:
            done = reader->seek(low);
            break;
        case SEEK_CUR:
            done = reader->skip(static_cast<int32_t>(low));
            break;
        case SEEK_END:
            done = reader->seek(reader->getSize() + low);
            break;
        default:
            return -1;
    }
    return done ? 0 : -1;
}

int VorbisDecoder::closeCallback(void* /*source*/) {
    return 0;  // the decoder closes the reader itself
}

long VorbisDecoder::tellCallback(void* source) {
    uint32_t position = 0;
    if (!static_cast<IOrvexStreamReader*>(source)->tell(position)) {
        return -1;
    }
    return static_cast<long>(position);
}

// The reader opens name here; if libvorbisfile rejects the headers it is closed again, otherwise
// it stays open until close.
bool VorbisDecoder::open(const std::u16string& name, IOrvexStreamReader& reader) {
    if (opened_ || !reader.open(name)) {
        return false;
    }
    const ov_callbacks callbacks{&VorbisDecoder::readCallback, &VorbisDecoder::seekCallback,
                                 &VorbisDecoder::closeCallback, &VorbisDecoder::tellCallback};
    // Owned by the unique_ptr from the start so the early return below frees the libvorbisfile
    // state.
    std::unique_ptr<OggVorbis_File, FileCloser> file(new OggVorbis_File{});
    const vorbis_info* info = nullptr;
    if (ov_open_callbacks(&reader, file.get(), nullptr, 0, callbacks) < 0 ||
        (info = ov_info(file.get(), -1)) == nullptr) {
        reader.close();
        return false;
    }
    file_ = std::move(file);
    // Reads the comments through file_, so it has to come after the move.
    scanLoopStart();
    format_ = {};
    format_.formatTag = Platform::Audio::kWaveFormatPcm;
    format_.channels = static_cast<uint16_t>(info->channels);
    format_.samplesPerSec = static_cast<uint32_t>(info->rate);
    // Output is 16-bit, so a frame takes 2 bytes per channel: stereo at 44100 Hz gives blockAlign
    // 4 and 176400 bytes per second.
    format_.blockAlign = static_cast<uint16_t>(format_.channels * 2);
    format_.avgBytesPerSec = format_.blockAlign * format_.samplesPerSec;
    format_.bitsPerSample = 16;
    reader_ = &reader;
    opened_ = true;
    endOfStream_ = false;
    return true;
}

void VorbisDecoder::scanLoopStart() {
    loopStart_ = 0.0;
    const vorbis_comment* comments = ov_comment(file_.get(), -1);
    if (comments == nullptr) {
        return;
    }
    // When several LOOP_START comments hold a number, the last one wins.
    for (int i = 0; i < comments->comments; ++i) {
        const auto length = static_cast<size_t>(comments->comment_lengths[i]);
        if (length >= kMaxCommentBytes || comments->user_comments[i] == nullptr) {
            continue;
        }
        const std::string comment(comments->user_comments[i], length);
        const size_t equals = comment.find('=');
        if (equals == std::string::npos || !sameKey(std::string_view(comment).substr(0, equals), kLoopStartKey)) {
            continue;
        }
        double value = 0.0;
        // sscanf reads only a leading number, so "LOOP_START=12.5s" yields 12.5; text with no
        // number leaves loopStart_ as it was.
        if (std::sscanf(comment.c_str() + equals + 1, "%lf", &value) == 1) {
            loopStart_ = value;
        }
    }
    // A loop point outside the track (negative, at or past its end, not a number) cannot be
    // reached by a seek: the whole track then loops from its start.
    const double length = ov_time_total(file_.get(), -1);
    // Written as a negated range test so that a NaN, which fails every comparison, is also reset.
    if (!(loopStart_ >= 0.0 && loopStart_ < length)) {
        loopStart_ = 0.0;
    }
}

bool VorbisDecoder::read(uint8_t* destination, uint32_t capacity, uint32_t& bytesRead) {
    bytesRead = 0;
    // ov_read is always asked for a full kDecodeChunkBytes, so the buffer must hold at least one
    // chunk.
    if (!opened_ || endOfStream_ || capacity < kDecodeChunkBytes) {
        return false;
    }
    if (!file_) {
        endOfStream_ = true;  // closed: nothing more will come
        return true;
    }
    uint32_t total = 0;
    do {
        int section = 0;
        // The arguments ask for little-endian (0), 16-bit words (2) and signed samples (1).
        const long got = ov_read(file_.get(), reinterpret_cast<char*>(destination + total),
                                 static_cast<int>(kDecodeChunkBytes), 0, 2, 1, &section);
        if (got <= 0) {
            // The end, or a decode error, which counts as the end.
            endOfStream_ = true;
            break;
        }
        total += static_cast<uint32_t>(got);
    } while (total + kDecodeChunkBytes <= capacity);
    bytesRead = total;
    return true;
}

bool VorbisDecoder::seekTime(double seconds) {
    if (!file_ || ov_time_seek(file_.get(), seconds) < 0) {
        return false;
    }
    // A seek that succeeds lets read decode again after the end was reached, as when looping back
    // to getLoopStart().
    endOfStream_ = false;
    return true;
}

void VorbisDecoder::close() {
    if (!file_) {
        return;  // opened_ stays set: a closed decoder is never opened again
    }
    // ov_clear runs while the reader is still open; the reader is closed only afterwards.
    file_.reset();
    reader_->close();
    reader_ = nullptr;
    format_ = {};
    endOfStream_ = false;
}

}  // namespace Orvex::AudioSystem::Vorbis
