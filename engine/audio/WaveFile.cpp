/*
 * Reads a RIFF WAVE file from a stream reader into a WaveContainer that holds its PCM samples and
 * format. readWaveFile checks the 12-byte RIFF header, then walks the chunks by their length
 * fields, reading a 16-byte fmt chunk and returning at the first data chunk; every other chunk is
 * stepped over. Each refusal fills fault with a short reason and returns null. The helpers read
 * multi-byte fields as little-endian whatever the host's byte order.
 */
#include "engine/audio/WaveFile.h"

#include <array>
#include <cstring>

namespace Orvex::AudioSystem::XAudio2 {
namespace {

// "RIFF", a 32-bit size and "WAVE"; each chunk header after it is a 4-byte id and a 32-bit length.
constexpr uint32_t kRiffHeaderBytes = 12;
constexpr uint32_t kChunkHeaderBytes = 8;
// Only the plain PCM layout is played; a longer fmt chunk (extension fields) is refused.
constexpr uint32_t kFmtChunkBytes = 16;

// Little-endian: the bytes 0x44 0xAC give 0xAC44, which is 44100.
uint16_t u16At(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

uint32_t u32At(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// Seeks before every read so callers can read at any offset; a short read counts as failure.
bool readAt(IO::StreamIO::IOrvexStreamReader& reader, uint32_t position, void* out, uint32_t count) {
    uint32_t got = 0;
    return reader.seek(position) && reader.read(out, count, &got) && got == count;
}

// Non-printable bytes become '?' so the fault message stays readable text.
std::string chunkName(const uint8_t* id) {
    std::string name;
    for (int i = 0; i < 4; ++i) {
        name += id[i] >= 0x20 && id[i] < 0x7F ? static_cast<char>(id[i]) : '?';
    }
    return "\"" + name + "\"";
}

// The offsets follow the 16-byte PCM fmt layout of tag, channels, rate, byte rate, block align and
// bits; extraSize is 0 because that layout has no extension.
Platform::Audio::WaveFormat formatFrom(const uint8_t* fmt) {
    Platform::Audio::WaveFormat format;
    format.formatTag = u16At(fmt);
    format.channels = u16At(fmt + 2);
    format.samplesPerSec = u32At(fmt + 4);
    format.avgBytesPerSec = u32At(fmt + 8);
    format.blockAlign = u16At(fmt + 12);
    format.bitsPerSample = u16At(fmt + 14);
    format.extraSize = 0;
    return format;
}

}  // namespace

std::shared_ptr<WaveContainer> readWaveFile(IO::StreamIO::IOrvexStreamReader& reader, std::string& fault) {
    // Kept in 64 bits so that position + chunkSize below cannot wrap.
    const uint64_t size = reader.getSize();
    std::array<uint8_t, kRiffHeaderBytes> riff{};
    if (size < kRiffHeaderBytes || !readAt(reader, 0, riff.data(), kRiffHeaderBytes)) {
        fault = "shorter than a RIFF header";
        return nullptr;
    }
    if (std::memcmp(riff.data(), "RIFF", 4) != 0 || std::memcmp(riff.data() + 8, "WAVE", 4) != 0) {
        fault = "not a RIFF WAVE file";
        return nullptr;
    }
    bool haveFormat = false;
    Platform::Audio::WaveFormat format;
    uint64_t position = kRiffHeaderBytes;
    // A trailing piece shorter than a chunk header ends the walk. A 7-byte chunk at position 12
    // moves the walk to 12 + 8 + 7 + 1 = 28.
    while (position + kChunkHeaderBytes <= size) {
        std::array<uint8_t, kChunkHeaderBytes> header{};
        if (!readAt(reader, static_cast<uint32_t>(position), header.data(), kChunkHeaderBytes)) {
            fault = "unreadable chunk header";
            return nullptr;
        }
        const uint8_t* id = header.data();
        const uint32_t chunkSize = u32At(header.data() + 4);
        const uint64_t body = position + kChunkHeaderBytes;
        // Compared against the bytes left after the header so a huge length cannot wrap; body
        // never exceeds size because the loop condition ensured the header fits.
        if (chunkSize > size - body) {
            fault = "chunk " + chunkName(id) + " of " + std::to_string(chunkSize) + " bytes runs past the end";
            return nullptr;
        }
        if (std::memcmp(id, "fmt ", 4) == 0) {
            // A later fmt chunk replaces the format taken from an earlier one.
            if (chunkSize != kFmtChunkBytes) {
                fault = "fmt chunk of " + std::to_string(chunkSize) + " bytes (16 expected)";
                return nullptr;
            }
            std::array<uint8_t, kFmtChunkBytes> fmt{};
            if (!readAt(reader, static_cast<uint32_t>(body), fmt.data(), kFmtChunkBytes)) {
                fault = "unreadable fmt chunk";
                return nullptr;
            }
            format = formatFrom(fmt.data());
            if (format.formatTag != Platform::Audio::kWaveFormatPcm) {
                fault = "not PCM (format tag " + std::to_string(format.formatTag) + ")";
                return nullptr;
            }
            haveFormat = true;
        } else if (std::memcmp(id, "data", 4) == 0) {
            if (!haveFormat) {
                fault = "data chunk before any fmt chunk";
                return nullptr;
            }
            if (chunkSize == 0) {
                fault = "empty data chunk";
                return nullptr;
            }
            // The voice plays whole frames only: samples shorter than one would give a source
            // that never plays.
            if (chunkSize < format.blockAlign) {
                fault = "data chunk of " + std::to_string(chunkSize) + " bytes, less than one sample frame (" +
                        std::to_string(format.blockAlign) + " bytes)";
                return nullptr;
            }
            auto wave = std::make_shared<WaveContainer>();
            wave->setFormat(format);
            // The whole data chunk is read into memory in one call.
            wave->allocate(chunkSize);
            if (!readAt(reader, static_cast<uint32_t>(body), wave->getData(), chunkSize)) {
                fault = "unreadable data chunk";
                return nullptr;
            }
            return wave;
        }
        // Chunks are padded to an even length.
        position = body + chunkSize + (chunkSize & 1u);
    }
    // Reached when the chunks run out before any data chunk; the message names which chunk was
    // never found.
    fault = haveFormat ? "no data chunk" : "no fmt chunk";
    return nullptr;
}

}  // namespace Orvex::AudioSystem::XAudio2
