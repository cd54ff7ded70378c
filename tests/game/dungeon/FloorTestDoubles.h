#pragma once
// Small stand-ins that tests of a whole floor share: a title picture, a font without glyphs, a
// window context that draws and sounds nothing, and a layer that stands in for the floor's
// player and event layers.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/font/OxFont.h"
#include "game/actor/IPlayerControl.h"
#include "game/generalwindow/CGeneralWindow.h"
#include "game/layer/CSceneLayer.h"

namespace DungeonTest {

// A 2 x 2 24-bit bitmap.
inline std::vector<uint8_t> bitmap() {
    std::vector<uint8_t> bytes(54 + 16, 0);
    auto put32 = [&bytes](std::size_t at, uint32_t value) { std::memcpy(&bytes[at], &value, 4); };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, static_cast<uint32_t>(bytes.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, 2);
    put32(22, 2);
    bytes[26] = 1;
    bytes[28] = 24;
    put32(34, 16);
    return bytes;
}

class NoGlyphFont : public Orvex::FontLib::OxFont {
public:
    NoGlyphFont() {
        fontSize = 20;
        lineHeight = 24;
    }
    uint32_t load(const std::u16string&) override { return 0; }
};

class SilentWindowContext : public Fenwarrow::IGeneralWindowContext {
public:
    Orvex::Graphics::IOrvexRenderer* getRenderer() override { return nullptr; }
    Orvex::Graphics::IOrvexTexture* getCommonTexture(int32_t) override { return nullptr; }
    std::shared_ptr<Orvex::AudioSystem::IOrvexAudioSource> getSystemSE(int32_t) override { return nullptr; }
    Orvex::InputSystem::OxVirtualKey* getVirtualKey() override { return nullptr; }
};

// Stands in for the player's control layer or the event layer, and says which it is.
class StandInLayer : public Fenwarrow::SceneLayer::CSceneLayer, public Fenwarrow::Actor::IPlayerControl {
public:
    explicit StandInLayer(std::string kind) : kind(std::move(kind)) {}
    bool setup() override {
        alive = true;
        return true;
    }
    void update() override {}
    void onTurn(Fenwarrow::Dungeon::IActionManager&) override {}
    void clearContinuousMove() override {}
    bool isDashing() const override { return false; }
    std::string kind;
};

}  // namespace DungeonTest
