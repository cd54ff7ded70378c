/*
 * Tests the image decoder and the texture loader built on it. decodeImage and readImageSize get
 * files written by stb's encoders, hand-built DDS headers and damaged copies of both, and must
 * return exact pixels packed as 0xAARRGGBB, the right alpha flag, or a refusal with a reason
 * before any large allocation. The TextureIOTest fixture creates a GPU system and device for each
 * test, plus a temporary directory that is removed on teardown. Its tests load textures from
 * memory and from files, check power-of-two padding and DDS channel conversion, read back a saved
 * PNG, and run the file loader in a child process against things that are not files.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <stb_image.h>
#include <stb_image_write.h>

#include "platform/gpux/ImageDecoder.h"
#include "platform/gpux/TextureIO.h"
#include "tests/support/HangGuard.h"

namespace Platform::Gpux {
namespace {

using Bytes = std::vector<uint8_t>;

// Encodes RGBA pixels with the stb writer, as an image tool would.
Bytes encode(const char* kind, int w, int h, int comp, const std::vector<uint8_t>& data) {
    // The stb writers hand back their output in pieces through the callback, and each piece is
    // appended here. Any kind other than "png" or "bmp" is written as TGA.
    Bytes out;
    auto sink = [](void* ctx, void* bytes, int size) {
        auto* v = static_cast<Bytes*>(ctx);
        v->insert(v->end(), static_cast<uint8_t*>(bytes), static_cast<uint8_t*>(bytes) + size);
    };
    if (std::strcmp(kind, "png") == 0) {
        // Only the PNG writer takes a row stride, and rows here are packed with no gaps.
        stbi_write_png_to_func(sink, &out, w, h, comp, data.data(), w * comp);
    } else if (std::strcmp(kind, "bmp") == 0) {
        stbi_write_bmp_to_func(sink, &out, w, h, comp, data.data());
    } else {
        stbi_write_tga_to_func(sink, &out, w, h, comp, data.data());
    }
    return out;
}

Bytes ddsHeader(uint32_t w, uint32_t h, uint32_t pfFlags, const char* code, uint32_t bits,
                std::array<uint32_t, 4> masks = {}) {
    // 128 bytes: the four-byte magic followed by the 124-byte DDS header, all zero except the
    // fields set below.
    Bytes b(128, 0);
    auto put = [&b](size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
    std::memcpy(b.data(), "DDS ", 4);
    put(4, 124);
    put(12, h);
    put(16, w);
    // Offset 76 starts the 32-byte pixel-format block. In its flags at 80, 0x4 marks a
    // four-character compression code, 0x40 an RGB layout and 0x1 an alpha mask.
    put(76, 32);
    put(80, pfFlags);
    if (code != nullptr) {
        std::memcpy(b.data() + 84, code, 4);
    }
    // The bit count and the four masks (red, green, blue, alpha) only matter for uncompressed
    // layouts. Compressed cases pass 0 and all-zero masks.
    put(88, bits);
    for (int i = 0; i < 4; ++i) {
        put(92 + 4 * i, masks[i]);
    }
    return b;
}

TEST(ImageDecoderTest, RecognisesFormatsByContentAndKeepsTheAlphaDistinction) {
    // Four RGBA pixels. The last one is 10, 20, 30 with alpha 40, which packs to 0x280A141E. The
    // RGB files carry the same colours and decode with alpha 0xFF.
    const std::vector<uint8_t> rgba = {255, 0, 0, 128, 0, 255, 0, 255, 0, 0, 255, 0, 10, 20, 30, 40};
    const std::vector<uint8_t> rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30};
    struct Case {
        const char* name;
        Bytes bytes;
        bool hasAlpha;
        uint32_t lastPixel;
    } cases[] = {
        {"png rgba", encode("png", 2, 2, 4, rgba), true, 0x280A141Eu},
        {"png rgb", encode("png", 2, 2, 3, rgb), false, 0xFF0A141Eu},
        {"bmp", encode("bmp", 2, 2, 3, rgb), false, 0xFF0A141Eu},
        {"tga rgba", encode("tga", 2, 2, 4, rgba), true, 0x280A141Eu},
    };
    for (const Case& c : cases) {
        DecodedImage image;
        std::string error;
        ASSERT_TRUE(decodeImage(c.bytes.data(), c.bytes.size(), image, error)) << c.name << ": " << error;
        EXPECT_EQ(2u, image.width) << c.name;
        EXPECT_EQ(c.hasAlpha, image.hasAlpha) << c.name;
        EXPECT_EQ(c.lastPixel, image.pixels[3]) << c.name;
        // Pixel 0 is pure red. It keeps its alpha of 128 only where the file has an alpha channel,
        // and files without one come out opaque.
        EXPECT_EQ(c.hasAlpha ? 0x80FF0000u : 0xFFFF0000u, image.pixels[0]) << c.name;
    }
}

TEST(ImageDecoderTest, ReadsUncompressedAndBlockCompressedDds) {
    // 32-bit with an alpha mask: one pixel 0x80112233.
    Bytes plain = ddsHeader(1, 1, 0x41, nullptr, 32, {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u});
    // The mask layout is B, G, R, A in memory, so these little-endian bytes read as 0x80112233.
    for (uint8_t b : {0x33, 0x22, 0x11, 0x80}) {
        plain.push_back(b);
    }
    // DXT1, 4x4: end points pure red (0xF800) and pure blue (0x001F), c0 > c1, texel 0 uses
    // index 0, texel 1 index 1, texel 2 index 2 (2/3 red), the rest index 3.
    Bytes dxt1 = ddsHeader(4, 4, 0x4, "DXT1", 0);
    // The index byte 0xE4 gives texels 0 to 3 the indices 0, 1, 2, 3, two bits each from the low
    // end. Index 2 is (2 x red + blue) / 3, which is 0xAA red and 0x55 blue. Index 3 is the
    // reverse, giving 0xFF5500AA.
    const uint8_t block1[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xFF, 0xFF, 0xFF};
    dxt1.insert(dxt1.end(), block1, block1 + 8);
    // DXT5, 4x4: alpha end points 255 and 0 (eight-step ramp); texel 0 index 0, texel 1 index 1.
    Bytes dxt5 = ddsHeader(4, 4, 0x4, "DXT5", 0);
    // Alpha indices take three bits each: 0x08 gives texel 0 index 0 (alpha 255) and texel 1 index
    // 1 (alpha 0). Both colour end points are 0xFFFF with all indices 0, so every texel is white.
    const uint8_t block5[16] = {255, 0, 0x08, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    dxt5.insert(dxt5.end(), block5, block5 + 16);

    DecodedImage image;
    std::string error;
    ASSERT_TRUE(decodeImage(plain.data(), plain.size(), image, error)) << error;
    EXPECT_TRUE(image.hasAlpha);
    EXPECT_EQ(0x80112233u, image.pixels[0]);
    ASSERT_TRUE(decodeImage(dxt1.data(), dxt1.size(), image, error)) << error;
    EXPECT_EQ(0xFFFF0000u, image.pixels[0]);
    EXPECT_EQ(0xFF0000FFu, image.pixels[1]);
    EXPECT_EQ(0xFFAA0055u, image.pixels[2]);
    EXPECT_EQ(0xFF5500AAu, image.pixels[3]);
    ASSERT_TRUE(decodeImage(dxt5.data(), dxt5.size(), image, error)) << error;
    EXPECT_EQ(0xFFu, image.pixels[0] >> 24);
    EXPECT_EQ(0x00u, image.pixels[1] >> 24);
    EXPECT_EQ(0xFFFFFFFFu, image.pixels[0]);

    struct Bad {
        const char* name;
        Bytes bytes;
        const char* reason;
    } bad[] = {
        {"truncated blocks", Bytes(dxt5.begin(), dxt5.end() - 1), "truncated"},
        {"short header", Bytes(dxt5.begin(), dxt5.begin() + 60), "header"},
        {"unknown compression", ddsHeader(4, 4, 0x4, "ATI2", 0), "DXT"},
        {"not an image", Bytes{'h', 'e', 'l', 'l', 'o'}, "not a readable image"},
    };
    for (const Bad& b : bad) {
        error.clear();
        EXPECT_FALSE(decodeImage(b.bytes.data(), b.bytes.size(), image, error)) << b.name;
        EXPECT_NE(std::string::npos, error.find(b.reason)) << b.name << ": " << error;
    }
}

// A file cut short or replaced by noise is refused with a reason in every format the game
// ships: none of them may come out as a picture padded with black. Reading the size alone
// refuses them too.
TEST(ImageDecoderTest, CutShortOrGarbageFilesAreRefusedInEveryFormat) {
    const int w = 16, h = 16;
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    for (size_t i = 0; i < rgba.size(); ++i) {
        rgba[i] = uint8_t(i * 29 + (i >> 5));
    }
    // Both masked flags (0x41) with 32-bit B, G, R, A pixels, so the raw RGBA bytes serve directly
    // as pixel data.
    Bytes dds = ddsHeader(w, h, 0x41, nullptr, 32, {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u});
    dds.insert(dds.end(), rgba.begin(), rgba.end());
    struct Format {
        const char* name;
        Bytes whole;
        // PNG ends with its 12-byte end chunk (zero length, type and checksum). The other formats
        // end with their pixel data.
        size_t trailer;  // bytes after the last of the pixel data
    } formats[] = {
        {"png", encode("png", w, h, 4, rgba), 12},
        {"bmp", encode("bmp", w, h, 3, std::vector<uint8_t>(rgba.begin(), rgba.begin() + w * h * 3)), 0},
        {"tga (run-length)", encode("tga", w, h, 4, rgba), 0},
        {"tga (plain)",
         [&] {
             // The writer's run-length switch is a global. It is turned off for this one file and
             // then set back on, so later TGA encodes compress again.
             stbi_write_tga_with_rle = 0;
             Bytes plain = encode("tga", w, h, 4, rgba);
             stbi_write_tga_with_rle = 1;
             return plain;
         }(),
         0},
        {"dds", dds, 0},
    };
    // One generator runs across all formats, so each format's garbage differs but the run is the
    // same every time.
    uint32_t seed = 45;
    for (const Format& f : formats) {
        DecodedImage image;
        std::string error;
        ASSERT_TRUE(decodeImage(f.whole.data(), f.whole.size(), image, error)) << f.name << ": " << error;
        uint32_t width = 0, height = 0;
        ASSERT_TRUE(readImageSize(f.whole.data(), f.whole.size(), width, height, error)) << f.name << ": " << error;
        EXPECT_EQ(uint32_t(w), width) << f.name;
        EXPECT_EQ(uint32_t(h), height) << f.name;
        Bytes garbage(f.whole.size());
        for (uint8_t& b : garbage) {
            seed = seed * 1103515245u + 12345u;
            b = uint8_t(seed >> 16);
        }
        const std::pair<const char*, Bytes> damaged[] = {
            {"cut to half", Bytes(f.whole.begin(), f.whole.begin() + std::ptrdiff_t(f.whole.size() / 2))},
            {"without its last pixel byte", Bytes(f.whole.begin(), f.whole.end() - std::ptrdiff_t(f.trailer + 1))},
            {"garbage", garbage},
            {"with its first 17 bytes only", Bytes(f.whole.begin(), f.whole.begin() + 17)},
        };
        for (const auto& [what, bytes] : damaged) {
            error.clear();
            EXPECT_FALSE(decodeImage(bytes.data(), bytes.size(), image, error)) << f.name << " " << what;
            EXPECT_FALSE(error.empty()) << f.name << " " << what;
            error.clear();
            // readImageSize must refuse the same damaged files that full decoding refuses, each
            // with a reason.
            EXPECT_FALSE(readImageSize(bytes.data(), bytes.size(), width, height, error)) << f.name << " " << what;
            EXPECT_FALSE(error.empty()) << f.name << " " << what;
        }
    }
}

// Plain 8-bit RGB and RGBA files are unfiltered by our own row reader: every filter type, split
// data chunks and the files it leaves to stb (grey, palette, a transparency key) give the
// pixels stb gives.
TEST(ImageDecoderTest, PngsOfEveryFilterAndKindReadAsStbReadsThem) {
    const int w = 13, h = 7;
    auto picture = [&](int comp) {
        std::vector<uint8_t> data(size_t(w) * h * size_t(comp));
        for (size_t i = 0; i < data.size(); ++i) {
            // The pattern gives neighbouring bytes and rows different values, so each PNG filter
            // type has real differences to encode.
            data[i] = uint8_t((i * 37 + i / 5 * 11) ^ (i >> 3));
        }
        return data;
    };
    struct Case {
        std::string name;
        Bytes bytes;
    };
    std::vector<Case> cases;
    for (int comp : {1, 2, 3, 4}) {
        for (int filter = 0; filter <= 4; ++filter) {
            // The forced filter is a global writer setting. The value -1 set after the loop
            // restores the writer's own choice for any later encode.
            stbi_write_force_png_filter = filter;
            cases.push_back({"comp " + std::to_string(comp) + " filter " + std::to_string(filter),
                             encode("png", w, h, comp, picture(comp))});
        }
    }
    stbi_write_force_png_filter = -1;
    // The first RGBA file with its data chunk split in two.
    {
        // Index 15 is comp 4 (the fourth comp value, times five filters) with filter 0.
        const Bytes& whole = cases[15].bytes;
        auto be = [](const uint8_t* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; };
        // The walk starts after the 8-byte signature. Each chunk is 12 bytes of length, type and
        // checksum plus its data, so it steps until the type field reads IDAT.
        size_t at = 8;
        while (std::memcmp(whole.data() + at + 4, "IDAT", 4) != 0) at += 12 + be(whole.data() + at);
        const uint32_t length = be(whole.data() + at);
        const uint32_t half = length / 2;
        auto chunk = [](const char* type, const uint8_t* data, uint32_t n) {
            Bytes c(12 + size_t(n), 0);  // the checksum stays zero: neither reader checks it
            for (int i = 0; i < 4; ++i) {
                c[size_t(i)] = uint8_t(n >> (24 - 8 * i));
            }
            std::memcpy(c.data() + 4, type, 4);
            std::memcpy(c.data() + 8, data, n);
            return c;
        };
        // Everything before the data chunk is kept, then come the two halves as separate chunks,
        // then everything after the old chunk's 12 + length bytes.
        Bytes split(whole.begin(), whole.begin() + std::ptrdiff_t(at));
        for (const Bytes& c :
             {chunk("IDAT", whole.data() + at + 8, half), chunk("IDAT", whole.data() + at + 8 + half, length - half)}) {
            split.insert(split.end(), c.begin(), c.end());
        }
        split.insert(split.end(), whole.begin() + std::ptrdiff_t(at + 12 + length), whole.end());
        cases.push_back({"rgba, data in two chunks", split});
    }
    for (const Case& c : cases) {
        int sw = 0, sh = 0, channels = 0;
        // Asking stb for 4 channels gives R, G, B, A bytes for every kind of file, while channels
        // reports what the file itself held.
        stbi_uc* expected = stbi_load_from_memory(c.bytes.data(), int(c.bytes.size()), &sw, &sh, &channels, 4);
        ASSERT_NE(nullptr, expected) << c.name;
        DecodedImage image;
        std::string error;
        ASSERT_TRUE(decodeImage(c.bytes.data(), c.bytes.size(), image, error)) << c.name << ": " << error;
        ASSERT_EQ(uint32_t(w), image.width);
        ASSERT_EQ(uint32_t(h), image.height);
        // Only grey with alpha (2) and RGBA (4) count as having alpha. Palette and
        // transparency-key files are expected to decode as opaque.
        EXPECT_EQ(channels == 2 || channels == 4, image.hasAlpha) << c.name;
        for (size_t i = 0; i < image.pixels.size(); ++i) {
            const stbi_uc* p = expected + i * 4;
            // stb's R, G, B, A bytes are repacked as 0xAARRGGBB. Alpha is forced to 255 when the
            // decoder says the image has none.
            const uint32_t want =
                uint32_t(image.hasAlpha ? p[3] : 255) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
            ASSERT_EQ(want, image.pixels[i]) << c.name << ", pixel " << i;
        }
        stbi_image_free(expected);
    }
}

TEST(ImageDecoderTest, PngSizesBeyondTheBoundAreRefusedFromTheHeader) {
    // A one-pixel file whose header claims 9000 x 9000 pixels: refused by the bound before a
    // picture of that size (324 MB) is asked for.
    Bytes png = encode("png", 1, 1, 4, {1, 2, 3, 4});
    // Width and height follow the 8-byte signature and the IHDR length and type, at offsets 16 and
    // 20. 0x2328 is 9000.
    for (size_t at : {16u, 20u}) {  // the header's width and height, big-endian
        png[at] = 0;
        png[at + 1] = 0;
        png[at + 2] = 0x23;
        png[at + 3] = 0x28;
    }
    DecodedImage image;
    std::string error;
    EXPECT_FALSE(decodeImage(png.data(), png.size(), image, error));
    EXPECT_NE(std::string::npos, error.find("9000x9000 is not supported")) << error;
    // Zero capacity shows that the pixel buffer was never reserved, not just that it was emptied
    // afterwards.
    EXPECT_EQ(0u, image.pixels.capacity());
}

// The general decoder makes room for a chunk as its length says before reading it: a chunk
// that claims more bytes than the file holds is refused first, so that a damaged length of a
// small file never asks for gigabytes.
TEST(ImageDecoderTest, PngChunksLongerThanTheFileAreRefusedBeforeTheDecoderMakesRoom) {
    struct Case {
        const char* name;
        int comp;  // grey goes to the general decoder at once, RGBA after our own reader
    } cases[] = {
        {"grey", 1},
        {"RGBA", 4},
    };
    for (const Case& c : cases) {
        Bytes png = encode("png", 4, 4, c.comp, std::vector<uint8_t>(size_t(16) * size_t(c.comp), 0x80));
        const char* data = "IDAT";
        const auto type = std::search(png.begin(), png.end(), data, data + 4);
        ASSERT_NE(png.end(), type) << c.name;
        // A length far beyond the file's few hundred bytes. It is written into the four bytes just
        // before the chunk type.
        const uint8_t length[4] = {0x7F, 0xFF, 0xFF, 0xF0};
        std::copy(length, length + 4, type - 4);
        DecodedImage image;
        std::string error;
        EXPECT_FALSE(decodeImage(png.data(), png.size(), image, error)) << c.name;
        EXPECT_NE(std::string::npos, error.find("a chunk runs past the end of the file")) << c.name << ": " << error;
    }
}

// Reading the size decodes nothing, so it walks a PNG's chunks itself: a file that ends between
// two chunks, before its end chunk, is refused as well as one whose chunk runs past the end.
TEST(ImageDecoderTest, ReadingTheSizeRefusesAPngWhoseChunksDoNotReachItsEndChunk) {
    const Bytes png = encode("png", 4, 4, 4, std::vector<uint8_t>(64, 0x80));
    Bytes longChunk = png;
    const char* data = "IDAT";
    const auto type = std::search(longChunk.begin(), longChunk.end(), data, data + 4);
    ASSERT_NE(longChunk.end(), type);
    const uint8_t length[4] = {0x7F, 0xFF, 0xFF, 0xF0};
    std::copy(length, length + 4, type - 4);
    const struct {
        const char* name;
        Bytes bytes;
        const char* reason;
    } cases[] = {
        {"without its end chunk", Bytes(png.begin(), png.end() - 12), "the file ends before its end chunk"},
        {"a chunk longer than the file", longChunk, "a chunk runs past the end of the file"},
        {"no picture", Bytes{'n', 'o', 'p', 'e'}, "not a readable image ("},
    };
    for (const auto& c : cases) {
        uint32_t width = 0, height = 0;
        std::string error;
        EXPECT_FALSE(readImageSize(c.bytes.data(), c.bytes.size(), width, height, error)) << c.name;
        // A position of 0 requires the error to begin with the reason, not merely contain it.
        EXPECT_EQ(0u, error.find(c.reason)) << c.name << ": " << error;
    }
}

TEST(ImageDecoderTest, DdsSizesAreCheckedBeforeAnythingIsAllocated) {
    struct Case {
        const char* name;
        Bytes bytes;
        const char* reason;
    } cases[] = {
        {"32-bit 8192x8192, header only", ddsHeader(8192, 8192, 0x40, nullptr, 32), "truncated"},
        {"DXT5 8192x8192, one block",
         [] {
             // 2048 x 2048 DXT5 blocks of 16 bytes each (64 MiB) are claimed, but only one block
             // follows the header.
             Bytes b = ddsHeader(8192, 8192, 0x4, "DXT5", 0);
             b.resize(b.size() + 16, 0);
             return b;
         }(),
         "truncated"},
        {"unknown format 4096x4096", ddsHeader(4096, 4096, 0x2, nullptr, 8), "pixel format"},
        {"wider than the bound", ddsHeader(8193, 1, 0x40, nullptr, 32), "not supported"},
        {"taller than the bound", ddsHeader(1, 0xFFFFFFFFu, 0x40, nullptr, 32), "not supported"},
    };
    for (const Case& c : cases) {
        DecodedImage image;
        std::string error;
        EXPECT_FALSE(decodeImage(c.bytes.data(), c.bytes.size(), image, error)) << c.name;
        EXPECT_NE(std::string::npos, error.find(c.reason)) << c.name << ": " << error;
        EXPECT_EQ(0u, image.pixels.capacity()) << c.name << ": nothing allocated for a refused file";
    }
}

struct TextureIOTest : ::testing::Test {
    // The system is created with the fixture and outlives the device. TearDown releases the device
    // first, then the system.
    Gpu::GpuSystem* system = Gpu::createGpuSystem(Gpu::kSdkVersion);
    Gpu::GpuDevice* device = nullptr;
    std::filesystem::path dir;
    void SetUp() override {
        Gpu::PresentParameters pp;
        pp.backBufferWidth = 16;
        pp.backBufferHeight = 16;
        ASSERT_EQ(Gpu::kOk, system->createDevice(0, Gpu::kDeviceHal, 0, 0, &pp, &device));
        // The random seed and the test name make the directory name distinct per test and per run.
        dir = std::filesystem::temp_directory_path() /
              ("gpux_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        Gpu::safeRelease(device);
        Gpu::safeRelease(system);
        std::filesystem::remove_all(dir);
    }
};

TEST_F(TextureIOTest, ImagesArePaddedToPowersOfTwoInTheTopLeftCorner) {
    struct Case {
        int comp;
        uint32_t format;
        uint32_t padding;
    } cases[] = {{4, Gpu::kFormatA8R8G8B8, 0x00000000u}, {3, Gpu::kFormatX8R8G8B8, 0xFF000000u}};
    for (const Case& c : cases) {
        // Every byte is 200 (0xC8). The 100 x 60 picture goes into a 128 x 64 texture, the next
        // powers of two up.
        std::vector<uint8_t> data(100 * 60 * size_t(c.comp), 200);
        const Bytes png = encode("png", 100, 60, c.comp, data);
        Gpu::GpuTexture* t = nullptr;
        ImageInfo info;
        ASSERT_EQ(Gpu::kOk, createTextureFromMemory(device, png.data(), png.size(), Gpu::kPoolManaged, &t, &info));
        Gpu::SurfaceDesc desc;
        t->getLevelDesc(0, &desc);
        EXPECT_EQ(128u, desc.width);
        EXPECT_EQ(64u, desc.height);
        EXPECT_EQ(c.format, desc.format);
        EXPECT_EQ(100u, info.width);
        const Gpu::PixelImage& image = *t->image();
        // Pixel (99, 59) is the image's last pixel. Column 100 and row 60 are the first padding
        // column and row.
        EXPECT_EQ(c.comp == 4 ? 0xC8C8C8C8u : 0xFFC8C8C8u, image.row(59)[99]);
        EXPECT_EQ(c.padding, image.row(59)[100]);
        EXPECT_EQ(c.padding, image.row(60)[0]);
        t->release();
    }
    const char junk[] = "not an image at all";
    Gpu::GpuTexture* t = nullptr;
    std::string error;
    EXPECT_EQ(kErrInvalidData,
              createTextureFromMemory(device, junk, sizeof junk, Gpu::kPoolManaged, &t, nullptr, &error));
    EXPECT_EQ(nullptr, t);
    EXPECT_FALSE(error.empty());
}

// Uncompressed DDS files go straight into the texture's rows: the common B, G, R, A layout is
// copied as it stands, any other layout converted channel by channel.
TEST_F(TextureIOTest, UncompressedDdsLandsInTheTextureRowsInEveryChannelLayout) {
    struct Case {
        const char* name;
        uint32_t pfFlags;
        uint32_t bits;
        std::array<uint32_t, 4> masks;  // red, green, blue, alpha
        // Only bits / 8 bytes of this value are copied into the file.
        uint32_t stored;                // the file's pixel value, little-endian
        uint32_t expected;
        uint32_t format;
    } cases[] = {
        {"A8R8G8B8",
         0x41,
         32,
         {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u},
         0x80112233u,
         0x80112233u,
         Gpu::kFormatA8R8G8B8},
        {"X8R8G8B8, no alpha mask",
         0x40,
         32,
         {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0},
         0x00112233u,
         0xFF112233u,
         Gpu::kFormatX8R8G8B8},
        {"A8B8G8R8",
         0x41,
         32,
         {0x000000FFu, 0x0000FF00u, 0x00FF0000u, 0xFF000000u},
         0x80332211u,
         0x80112233u,
         Gpu::kFormatA8R8G8B8},
        {"R8G8B8, 24-bit",
         0x40,
         24,
         {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0},
         0x112233u,
         0xFF112233u,
         Gpu::kFormatX8R8G8B8},
        {"A2R10G10B10",
         0x41,
         32,
         {0x3FF00000u, 0x000FFC00u, 0x000003FFu, 0xC0000000u},
         0x3u << 30 | 0x3FFu << 20 | 0x200u << 10 | 0u,
         0xFFFF8000u,
         Gpu::kFormatA8R8G8B8},
    };
    for (const Case& c : cases) {
        // 3 x 2 pixels, the last one `stored`, the others zero: a 4 x 2 texture with a column
        // of padding.
        Bytes file = ddsHeader(3, 2, c.pfFlags, nullptr, c.bits, c.masks);
        // 24-bit files have 3-byte pixels, so the six pixels take 18 bytes rather than 24.
        const size_t pixelBytes = c.bits / 8;
        file.resize(file.size() + 6 * pixelBytes, 0);
        std::memcpy(file.data() + file.size() - pixelBytes, &c.stored, pixelBytes);
        Gpu::GpuTexture* t = nullptr;
        ASSERT_EQ(Gpu::kOk, createTextureFromMemory(device, file.data(), file.size(), Gpu::kPoolManaged, &t)) << c.name;
        Gpu::SurfaceDesc desc;
        t->getLevelDesc(0, &desc);
        EXPECT_EQ(c.format, desc.format) << c.name;
        const Gpu::PixelImage& image = *t->image();
        // Pixel (2, 1) is the sixth and last pixel of the file, the one that holds `stored`. Pixel
        // (0, 1) is one of the zero pixels.
        EXPECT_EQ(c.expected, image.row(1)[2]) << c.name;
        EXPECT_EQ(c.format == Gpu::kFormatX8R8G8B8 ? 0xFF000000u : 0u, image.row(1)[0]) << c.name;
        EXPECT_EQ(c.format == Gpu::kFormatX8R8G8B8 ? 0xFF000000u : 0u, image.row(1)[3]) << c.name << ": padding";
        t->release();
    }
}

TEST_F(TextureIOTest, SavedPngReadsBackAsTheSurfaceAndFilesLoadByEnginePath) {
    Gpu::GpuTexture* rt = nullptr;
    ASSERT_EQ(Gpu::kOk,
              device->createTexture(3, 2, 1, Gpu::kUsageRenderTarget, Gpu::kFormatX8R8G8B8, Gpu::kPoolDefault, &rt));
    Gpu::LockedRect lr;
    rt->lockRect(0, &lr, nullptr, 0);
    // Index 4 is row 1, column 1 when rows are three pixels wide, the pixel checked after loading.
    // Its top byte is 0 here but expected back as 0xFF.
    static_cast<uint32_t*>(lr.bits)[4] = 0x00123456u;  // the X byte is not colour
    rt->unlockRect(0);
    Gpu::GpuSurface* level = nullptr;
    rt->getSurfaceLevel(0, &level);
    const std::u16string path = std::filesystem::path(dir / "shot.png").u16string();
    ASSERT_EQ(Gpu::kOk, saveSurfaceToPngFile(path, level));
    level->release();
    rt->release();

    // Back through the file loader, with the engine's backslash separators.
    std::u16string enginePath = path;
    for (char16_t& ch : enginePath) {
        ch = ch == u'/' ? u'\\' : ch;
    }
    Gpu::GpuTexture* loaded = nullptr;
    ASSERT_EQ(Gpu::kOk, createTextureFromFile(device, enginePath, Gpu::kPoolManaged, &loaded));
    EXPECT_EQ(0xFF123456u, loaded->image()->row(1)[1]);
    // Untouched render-target pixels come back as opaque black.
    EXPECT_EQ(0xFF000000u, loaded->image()->row(0)[0]);
    loaded->release();

    std::string error;
    EXPECT_LT(createTextureFromFile(device, u"missing\\none.png", Gpu::kPoolManaged, &loaded, nullptr, &error), 0);
    // The error names the file with forward slashes, so the loader has turned the backslashes into
    // separators.
    EXPECT_NE(std::string::npos, error.find("missing/none.png"));
}

// What stands in an image file's place and is not a file is refused with what it is, and never
// opened for good: a named pipe would wait for a writer. The child ends at the guard's limit on
// a regression instead of hanging.
TEST_F(TextureIOTest, WhatIsNotAFileIsRefusedWithoutWaiting) {
    ::mkfifo((dir / "pipe.png").c_str(), 0600);
    // A directory and a dangling symbolic link each stand in a file's place. The link points to a
    // relative name that is never created.
    std::filesystem::create_directory(dir / "folder.png");
    std::filesystem::create_symlink("nowhere.png", dir / "dangling.png");
    const struct {
        const char* name;
        const char* why;
    } cases[] = {{"pipe.png", "\" is not a file"},
                 {"folder.png", "\" is a directory, not a file"},
                 {"dangling.png", "\" is a symbolic link to nothing"},
                 {"none.png", "\" is missing"}};
    for (const auto& c : cases) {
        const std::u16string path = (dir / c.name).u16string();
        // Each case runs in a child process. The child prints the loader's error, or "loaded", to
        // stderr and leaves with _Exit(0), skipping destructors. The pattern must match the end of
        // that output, including the closing quote after the file's name.
        EXPECT_EXIT(
            {
                endThisProcessAfter(std::chrono::seconds(10));
                Gpu::GpuTexture* loaded = nullptr;
                std::string error;
                const bool refused =
                    createTextureFromFile(device, path, Gpu::kPoolManaged, &loaded, nullptr, &error) < 0;
                std::fputs((refused ? error : "loaded").c_str(), stderr);
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(0), std::string(c.name) + c.why + "$");
    }
}

}  // namespace
}  // namespace Platform::Gpux
