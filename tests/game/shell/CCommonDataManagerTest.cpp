/*
 * Tests CCommonDataManager start-up against a real packed archive holding three of the four common
 * textures. A stub texture manager builds each texture from the bytes of the open entry, and a
 * recording audio device hands out a new silent source for every request. The tests check that the
 * absent texture is reported and returned as null, and that out-of-range indices give null. They
 * also check that the caller gets its own texture reference, that the fifteen system sounds are
 * distinct sources, and that destroying the manager drops only its own references.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/OxNullAudioDevice.h"
#include "engine/audio/OxNullAudioSource.h"
#include "engine/io/OxPackedStreamReader.h"
#include "game/services/CCommonDataManager.h"
#include "tests/engine/io/TempFolder.h"
#include "tools/packer/OxArchivePacker.h"

namespace {

using Orvex::Graphics::IOrvexTexture;
using Orvex::Graphics::IOrvexTextureData;
using Orvex::IO::StreamIO::IOrvexStreamReader;

// A texture named after the bytes of the entry it was made from; counts its destruction.
class NamedTexture : public IOrvexTexture {
public:
    // The count starts at 1 for the creator's reference. destroyed_ refers to the manager's
    // counter, so the manager has to outlive every texture, which the fixture member ensures.
    NamedTexture(std::u16string name, int& destroyed) : name_(std::move(name)), destroyed_(destroyed) {}
    uint32_t retain() override { return ++count_; }
    // When the last reference goes, the texture counts itself as destroyed and deletes itself.
    // After that the returned 0 is the only thing a caller may use.
    uint32_t release() override {
        const uint32_t left = --count_;
        if (left == 0) {
            ++destroyed_;
            delete this;
        }
        return left;
    }
    uint32_t getRefCount() const override { return count_; }
    int32_t setData(IOrvexTextureData*) override { return -1; }
    IOrvexTextureData* getData() override { return nullptr; }
    uint32_t getWidth() const override { return 0; }
    uint32_t getHeight() const override { return 0; }
    const char16_t* getName() const override { return name_.c_str(); }

private:
    // The destructor is private, so release is the only way a texture is destroyed.
    ~NamedTexture() override = default;
    std::u16string name_;
    int& destroyed_;
    uint32_t count_ = 1;
};

// Makes textures from whatever entry the reader has open, as the renderer's manager does.
class ReaderTextureManager : public Orvex::Graphics::IOrvexTextureManager {
public:
    // The manager is a fixture member, not a counted object, so its own retain and release do
    // nothing.
    uint32_t retain() override { return 1; }
    uint32_t release() override { return 1; }
    uint32_t getRefCount() const override { return 1; }
    // Reads the whole open entry and widens each byte into one char16_t of the name, so the bytes
    // f, r, a, m, e give u"frame". With no reader, no open entry or a failed read it returns -1
    // and leaves out untouched.
    int32_t createTexture(IOrvexTexture** out, Reader* source) override {
        std::vector<uint8_t> bytes;
        if (source == nullptr || !source->isOpen() || !source->readToVector(bytes)) {
            return -1;
        }
        *out = new NamedTexture(std::u16string(bytes.begin(), bytes.end()), destroyed);
        return 0;
    }
    int32_t createTextureFromFile(IOrvexTexture**, const std::u16string*) override { return -1; }
    int32_t createRenderTargetTexture(IOrvexTexture**, uint32_t, uint32_t, uint32_t) override { return -1; }
    int32_t getTextureData(IOrvexTextureData**, Reader*) override { return -1; }
    int32_t getTextureDataFromFile(IOrvexTextureData**, const std::u16string*) override { return -1; }
    int32_t createRenderTargetData(IOrvexTextureData**, uint32_t, uint32_t, uint32_t) override { return -1; }
    int32_t saveTextureToFile(IOrvexTexture*, const std::u16string*) override { return -1; }
    void clear() override {}
    void releaseUnused() override {}
    bool contains(const std::u16string*) override { return false; }
    void releaseTexture(const std::u16string*) override {}
    // Keeps every name it is told is missing, so a test can compare the whole list.
    void reportMissingImage(const std::u16string& name) override { missing.push_back(name); }

    int destroyed = 0;
    std::vector<std::u16string> missing;
};

// Records what it is asked to make and gives a distinct silent source each time.
class RecordingDevice : public Orvex::AudioSystem::OxNullAudioDevice {
public:
    // reader is kept as a raw pointer only for comparison with the fixture's reader.
    struct Call {
        std::u16string name;
        IOrvexStreamReader* reader;
        uint32_t type;
    };
    // A new source is made per call, even for a repeated name, so the sources' addresses show
    // whether the manager keeps one per table slot.
    std::shared_ptr<Orvex::AudioSystem::IOrvexAudioSource> createSource(const std::u16string& name,
                                                                        IOrvexStreamReader* reader,
                                                                        uint32_t type) override {
        calls.push_back({name, reader, type});
        return std::make_shared<Orvex::AudioSystem::OxNullAudioSource>(type);
    }
    std::vector<Call> calls;
};

class CCommonDataManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every common texture but the condition icons, which start-up may go without.
        std::vector<Orvex::Packer::PackerEntry> entries = {
            {u"Common/Texture/GeneralWindow/Frame.png", {'f', 'r', 'a', 'm', 'e'}},
            {u"Common/Texture/GeneralWindow/Icon.png", {'i', 'c', 'o', 'n'}},
            {u"Common/Texture/Illusion/Item.tga", {'i', 't', 'e', 'm'}},
        };
        std::string error;
        // The archive is written into the temporary folder under the name that openArchives then
        // opens. A result of 0 from openArchives is taken as success.
        ASSERT_TRUE(Orvex::Packer::writeArchive(folder_ / "d000.bin", entries, {}, error)) << error;
        ASSERT_EQ(reader_.openArchives({u"d000.bin"}, Orvex::FileArchiver::OxArchiveOptions{}), 0u);
    }

    TempFolder folder_;
    Orvex::FileArchiver::OxPackedStreamReader reader_;
    ReaderTextureManager textures_;
    RecordingDevice device_;
};

// An empty string marks index 2 as the texture with no entry. The others are checked by name and
// by a reference count of 2, the manager's and the caller's. The caller's reference is released at
// once so later checks see only the manager's.
TEST_F(CCommonDataManagerTest, TexturesComeFromTheirEntriesAndAMissingOneIsNull) {
    Fenwarrow::CCommonDataManager data;
    ASSERT_TRUE(data.initialize(reader_, &textures_, device_));
    EXPECT_FALSE(reader_.isOpen()) << "every entry is closed again";
    // The manager names it on stderr.
    EXPECT_EQ(textures_.missing, std::vector<std::u16string>{u"Common/Texture/Condition.dds"});

    const std::u16string expected[] = {u"frame", u"icon", u"", u"item"};
    for (int32_t index = 0; index < 4; ++index) {
        IOrvexTexture* texture = data.getTexture(index);
        if (expected[index].empty()) {
            EXPECT_EQ(texture, nullptr) << index;
            continue;
        }
        ASSERT_NE(texture, nullptr) << index;
        EXPECT_EQ(std::u16string(texture->getName()), expected[index]);
        EXPECT_EQ(texture->getRefCount(), 2u) << "the caller holds a reference of its own";
        texture->release();
    }
    // One step below and one above the four slots, plus both int extremes, all have to give null
    // rather than reach outside the table.
    for (int32_t index : {-1, 4, INT_MAX, INT_MIN}) {
        EXPECT_EQ(data.getTexture(index), nullptr) << index;
    }
}

TEST_F(CCommonDataManagerTest, SystemSoundsFollowTheTableAsSourcesOfTheirOwn) {
    Fenwarrow::CCommonDataManager data;
    ASSERT_TRUE(data.initialize(reader_, &textures_, device_));

    // Slots 5 to 9 repeat se000. The set below still has to reach 15 entries, which shows that
    // each slot got its own source rather than a shared one per file.
    ASSERT_EQ(device_.calls.size(), 15u);
    const std::u16string names[15] = {u"SE/SystemSE/se000.wav", u"SE/SystemSE/se001.wav", u"SE/SystemSE/se002.wav",
                                      u"SE/SystemSE/se003.wav", u"SE/SystemSE/se004.wav", u"SE/SystemSE/se000.wav",
                                      u"SE/SystemSE/se000.wav", u"SE/SystemSE/se000.wav", u"SE/SystemSE/se000.wav",
                                      u"SE/SystemSE/se000.wav", u"SE/Jingle/jg000.wav",   u"SE/Jingle/jg001.wav",
                                      u"SE/Jingle/jg002.wav",   u"SE/Jingle/jg003.wav",   u"SE/Jingle/jg004.wav"};
    std::set<const void*> distinct;
    for (size_t i = 0; i < 15; ++i) {
        EXPECT_EQ(device_.calls[i].name, names[i]) << i;
        EXPECT_EQ(device_.calls[i].reader, &reader_) << i;
        EXPECT_EQ(device_.calls[i].type, Orvex::AudioSystem::kSourceTypeWave) << i;
        const auto source = data.getSystemSE(static_cast<int32_t>(i));
        ASSERT_NE(source, nullptr) << i;
        distinct.insert(source.get());
    }
    EXPECT_EQ(distinct.size(), 15u) << "5-9 can play at once beside 0";
    // The same bounds as the textures, moved to the fifteen sound slots.
    for (int32_t index : {-1, 15, INT_MAX, INT_MIN}) {
        EXPECT_EQ(data.getSystemSE(index), nullptr) << index;
    }
}

// The manager's destruction frees the two textures only it held, frame and item, so destroyed
// reaches 2. The icon survives with the caller's one reference until kept->release() frees it, and
// the count becomes 3.
TEST_F(CCommonDataManagerTest, DestructionReleasesTheTexturesButNotTheCallersReference) {
    IOrvexTexture* kept = nullptr;
    {
        Fenwarrow::CCommonDataManager data;
        ASSERT_TRUE(data.initialize(reader_, &textures_, device_));
        kept = data.getTexture(1);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(textures_.destroyed, 0);
    }
    EXPECT_EQ(textures_.destroyed, 2);
    EXPECT_EQ(kept->getRefCount(), 1u);
    kept->release();
    EXPECT_EQ(textures_.destroyed, 3);
}

}  // namespace
