/*
 * Answers almost every dungeon service with null, zero, false or nothing, so a floor can be built,
 * saved and loaded without a window, renderer or sound. The exceptions are the game context it is
 * built around and a fixed 800 by 600 screen. Its only state is the reference to that context,
 * which it does not own, so the context must outlive it. Code that asks it for a renderer, layer,
 * action manager, font renderer or effect gets null and has to do without.
 */
#pragma once
// A floor's services with nothing behind them but the game context: no drawing, screens,
// layers, sounds, actions or saves. For reading and writing floors outside a running game.
#include <memory>
#include <string>

#include "game/dungeon/IDungeonServices.h"
#include "game/services/IGameContext.h"

namespace SaveWorld {

class BareDungeonServices : public Fenwarrow::Dungeon::IDungeonServices {
public:
    using IActionManager = Fenwarrow::Dungeon::IActionManager;

    explicit BareDungeonServices(Fenwarrow::IGameContext& context) : context_(context) {}
    Fenwarrow::IGameContext& getGameContext() override { return context_; }
    std::shared_ptr<Fenwarrow::IGeneralWindowContext> getWindowContext() override { return nullptr; }
    std::shared_ptr<Orvex::FontLib::OxFontRenderer> createFontRenderer() override { return nullptr; }
    Orvex::Graphics::IOrvexRenderer* getRenderer() override { return nullptr; }
    Orvex::IO::StreamIO::IOrvexStreamReader* getMovieReader() override { return nullptr; }
    Orvex::Graphics::OxRenderQueue* getRenderQueue() override { return nullptr; }
    Orvex::Graphics::OxScreenEffectController* getScreenEffects() override { return nullptr; }
    Fenwarrow::SceneLayer::CSceneLayerManager* getSceneLayerManager() override { return nullptr; }
    std::shared_ptr<Fenwarrow::SceneLayer::CSceneLayer> createAdventureLayer(const std::u16string&, uintptr_t,
                                                                             uintptr_t) override {
        return nullptr;
    }
    std::shared_ptr<Fenwarrow::SceneLayer::CSceneLayer> createPlayerLayer(Fenwarrow::Dungeon::CDungeon&,
                                                                          Fenwarrow::Actor::CActor&) override {
        return nullptr;
    }
    std::shared_ptr<Fenwarrow::SceneLayer::CSceneLayer> createEventLayer() override { return nullptr; }
    Fenwarrow::CSettingDataManager* getSettingDataManager() override { return nullptr; }
    Orvex::InputSystem::OxVirtualKey* getVirtualKey() override { return nullptr; }
    std::shared_ptr<Orvex::AudioSystem::IOrvexAudioSource> getSystemSE(int32_t) override { return nullptr; }
    void setClearColour(uint32_t) override {}
    void changeScene(int32_t) override {}
    // Time stands still here: zero frame time here and zero milliseconds below.
    float getFrameTime() override { return 0.0f; }
    uint32_t getMilliseconds() override { return 0; }
    uint32_t getReplayMode() override { return 0; }
    // A fixed 800 by 600 screen, the same on every call.
    uint32_t getScreenWidth() override { return 800; }
    uint32_t getScreenHeight() override { return 600; }
    std::shared_ptr<IActionManager> createActionManager() override { return nullptr; }
    // Scripted and arrival actions are refused with false rather than queued, and no action
    // manager exists to queue them on.
    bool pushScriptedAction(IActionManager&, const std::u16string&, Fenwarrow::Actor::CActor*) override {
        return false;
    }
    bool pushArrivalAction(IActionManager&, const std::u16string&, Fenwarrow::Dungeon::MapPoint) override {
        return false;
    }
    std::shared_ptr<Fenwarrow::Dungeon::IFloorEffect> createScriptedEffect(const std::u16string&,
                                                                           Fenwarrow::Actor::CActor*) override {
        return nullptr;
    }
    // Reports that no suspended game could be read, so nothing is resumed through these services.
    bool readSuspendedGame(Orvex::Serialization::OxSerializer&) override { return false; }
    // Ending a resume does nothing here.
    void finishResume(Fenwarrow::Dungeon::CDungeon&, bool) override {}

private:
    // Held by reference, not owned.
    Fenwarrow::IGameContext& context_;
};

}  // namespace SaveWorld
