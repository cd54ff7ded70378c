/*
 * Implements the audio device: initialize starts the platform audio engine and one mastering voice
 * at the master volume, createSource turns a named file into a wave or a streamed Vorbis source,
 * and terminate tears both down. Every public method takes lock_, which guards the engine, the
 * mastering voice, the registered sources and the wave cache. A wave source loads the whole file
 * into a WaveContainer that waveCache_ also keeps by name, so waves no source holds can be pruned.
 * A source that cannot be made becomes a null source, and the reason is printed once per file
 * name.
 */
#include "engine/audio/XAudio2Device.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/audio/OxNullAudioSource.h"
#include "engine/audio/XAudio2Source.h"
#include "engine/audio/XAudio2SourceVorbis.h"
#include "engine/audio/WaveFile.h"
#include "engine/io/OxPathUtility.h"
#include "engine/system/OxCOMInitalize.h"
#include "engine/system/OxStringConvert.h"

namespace Orvex::AudioSystem::XAudio2 {
namespace {

using Thread::OxCriticalLock;

// Only this result from the COM initialiser makes initialize fail.
constexpr int32_t kComRefused = -1;
// Closes an opened reader on every way out of the WAV loader.
class OpenEntry {
public:
    explicit OpenEntry(IO::StreamIO::IOrvexStreamReader& reader) : reader_(reader) {}
    // The reader is closed when the guard leaves scope, after readWaveFile and the source's
    // initialize have finished with it.
    ~OpenEntry() { reader_.close(); }
    OpenEntry(const OpenEntry&) = delete;
    OpenEntry& operator=(const OpenEntry&) = delete;

private:
    IO::StreamIO::IOrvexStreamReader& reader_;
};

}  // namespace

void XAudio2Device::reportRefusedSound(const std::u16string& name, const std::string& fault) {
    // A sound asked for again and again is named once.
    if (!refusedSounds_.insert(name).second) {
        return;
    }
    // Converted to the system's path spelling and narrowed so the name can go through fprintf.
    const std::string shown = System::narrow(IO::toSystemSpelling(name));
    std::fprintf(stderr, "Cannot play the sound file %s: %s\n", shown.c_str(), fault.c_str());
    std::fflush(stderr);
}

XAudio2Device::XAudio2Device(const Platform::Audio::EngineOptions& options, float masterVolume)
    : options_(options), masterVolume_(masterVolume) {}

XAudio2Device::~XAudio2Device() { terminate(); }

bool XAudio2Device::initialize() {
    OxCriticalLock lock(lock_);
    // A thread unknown to the thread manager still gets its runtime; only a refusal fails.
    if (Utility::OxCOMInitalize::instance()->initialize() == kComRefused) {
        return false;
    }
    if (masteringVoice_ != nullptr) {
        masteringVoice_->destroyVoice();  // an earlier engine's output stops with it
        masteringVoice_ = nullptr;
    }
    engine_ = Platform::Audio::AudioEngine::create(options_);
    Platform::Audio::MasteringVoice* mastering = nullptr;
    if (!Platform::Audio::audioSucceeded(engine_->createMasteringVoice(&mastering, 0, 0))) {
        // Without an engine, createSource goes on to hand out null sources only.
        engine_.reset();
        return false;
    }
    masteringVoice_ = mastering;
    masteringVoice_->setVolume(masterVolume_);
    return true;
}

void XAudio2Device::terminate() {
    OxCriticalLock lock(lock_);
    // Only the cache's references are dropped; a source that holds a wave keeps its own.
    clearWaveCache();
    if (masteringVoice_ != nullptr) {
        masteringVoice_->destroyVoice();
        masteringVoice_ = nullptr;
    }
    // Sources still alive keep the engine until they are destroyed; it no longer plays.
    engine_.reset();
}

void XAudio2Device::update(float /*elapsed*/) {}

std::shared_ptr<IOrvexAudioSource> XAudio2Device::createSource(const std::u16string& name,
                                                               IO::StreamIO::IOrvexStreamReader* reader,
                                                               uint32_t sourceType) {
    OxCriticalLock lock(lock_);
    std::shared_ptr<IOrvexAudioSource> source;
    // A missing engine, a null reader, an unknown source type or a failed load all end in a null
    // source, so the caller never receives an empty pointer.
    if (engine_ && reader != nullptr) {
        if (sourceType == kSourceTypeWave) {
            source = createWaveSource(name, *reader);
        } else if (sourceType == kSourceTypeVorbis) {
            source = createVorbisSource(name, *reader);
        }
    }
    return source ? source : std::make_shared<OxNullAudioSource>(sourceType);
}

std::shared_ptr<IOrvexAudioSource> XAudio2Device::createWaveSource(const std::u16string& name,
                                                                   IO::StreamIO::IOrvexStreamReader& reader) {
    // The reader is opened here and closed by OpenEntry once loading is over, whatever the
    // outcome.
    if (!reader.open(name)) {
        reportRefusedSound(name, "the file cannot be opened");
        return nullptr;
    }
    OpenEntry entry(reader);
    std::string fault;
    const std::shared_ptr<WaveContainer> wave = readWaveFile(reader, fault);
    if (!wave) {
        reportRefusedSound(name, fault);
        return nullptr;
    }
    // shared_from_this needs the device itself to be owned by a shared_ptr when this runs.
    auto source = std::make_shared<XAudio2Source>(shared_from_this(), engine_, kSourceTypeWave);
    if (!source->initialize(wave)) {
        const Platform::Audio::WaveFormat& format = wave->getFormat();
        reportRefusedSound(name, "a format the sound engine cannot play (" + std::to_string(format.channels) +
                                     " channels, " + std::to_string(format.bitsPerSample) + " bits, block align " +
                                     std::to_string(format.blockAlign) + ")");
        return nullptr;
    }
    waveCache_.emplace(name, wave);  // an existing entry of that name stays
    return source;
}

std::shared_ptr<IOrvexAudioSource> XAudio2Device::createVorbisSource(const std::u16string& name,
                                                                     IO::StreamIO::IOrvexStreamReader& reader) {
    // Vorbis sources are streamed and never enter waveCache_; on failure the source itself
    // supplies the reason.
    auto source = std::make_shared<XAudio2SourceVorbis>(shared_from_this(), engine_);
    if (!source->open(name, reader)) {
        reportRefusedSound(name, source->getOpenFault());
        return nullptr;
    }
    return source;
}

std::shared_ptr<IOrvexAudioSource> XAudio2Device::createNullSource(uint32_t sourceType) {
    OxCriticalLock lock(lock_);
    return std::make_shared<OxNullAudioSource>(sourceType);
}

void XAudio2Device::clearWaveCache() {
    OxCriticalLock lock(lock_);
    waveCache_.clear();
}

void XAudio2Device::releaseUnusedWaves() {
    OxCriticalLock lock(lock_);
    std::vector<std::u16string> unused;
    for (const auto& [name, wave] : waveCache_) {
        // A use count of 1 means only the cache holds the wave, so no source is using it; names
        // are gathered first and erased afterwards so the map is not changed while it is walked.
        if (wave.use_count() == 1) {
            unused.push_back(name);
        }
    }
    for (const std::u16string& name : unused) {
        waveCache_.erase(name);
    }
}

bool XAudio2Device::hasWave(const std::u16string& name) {
    OxCriticalLock lock(lock_);
    return waveCache_.count(name) != 0;
}

void XAudio2Device::releaseWave(const std::u16string& name) {
    OxCriticalLock lock(lock_);
    const auto it = waveCache_.find(name);
    // The same rule as releaseUnusedWaves for one name: a wave that a source still holds stays
    // cached.
    if (it != waveCache_.end() && it->second.use_count() == 1) {
        waveCache_.erase(it);
    }
}

void XAudio2Device::stopAll() {
    OxCriticalLock lock(lock_);
    // The sources add and remove themselves through registerSource and unregisterSource, so the
    // list holds exactly those alive now.
    for (XAudio2Source* source : sources_) {
        source->stop();
    }
}

std::shared_ptr<Platform::Audio::AudioEngine> XAudio2Device::getEngine() {
    OxCriticalLock lock(lock_);
    // The caller gets shared ownership, so the engine outlives a later terminate for as long as
    // the caller keeps it.
    return engine_;
}

void XAudio2Device::registerSource(XAudio2Source* source) {
    OxCriticalLock lock(lock_);
    sources_.push_back(source);
}

void XAudio2Device::unregisterSource(XAudio2Source* source) {
    OxCriticalLock lock(lock_);
    // list::remove erases every copy of the pointer, so a source registered twice leaves no entry
    // behind.
    sources_.remove(source);
}

}  // namespace Orvex::AudioSystem::XAudio2
