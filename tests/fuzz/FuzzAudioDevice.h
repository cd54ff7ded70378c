#pragma once
// The audio device the sound fuzzers load through: the engine's own, on the manual-pump engine
// (mixed only when asked, so a fuzz run never waits on a sound card).
#include <memory>

#include "engine/audio/XAudio2Device.h"
#include "engine/system/OxOrvexManager.h"

namespace FuzzSupport {

// Made once; the engine root and the device stay for the program's life (reachable, so no leak
// is said). Null when the device cannot start.
inline Orvex::AudioSystem::XAudio2::XAudio2Device* audioDevice() {
    using Orvex::AudioSystem::XAudio2::XAudio2Device;
    static Orvex::OxOrvexManager* const root = new Orvex::OxOrvexManager();
    static std::shared_ptr<XAudio2Device>* const device = new std::shared_ptr<XAudio2Device>(
        std::make_shared<XAudio2Device>(Platform::Audio::EngineOptions{Platform::Audio::OutputMode::Manual, 22050}));
    static const bool ready = root != nullptr && (*device)->initialize();
    return ready ? device->get() : nullptr;
}

}  // namespace FuzzSupport
