#pragma once
// A movie picture as its quad draws it on screen, kept in a texture of its own.
//
// A movie shows a new picture a few times a second, while the screen is drawn every frame: the
// picture's scaled, filtered draw is made once per picture into this texture, and each frame
// copies it to the screen texel for texel, with the blending the quad asks for. The pixels are
// the same as drawing the quad itself each frame: the stage's result is kept with its alpha
// (nothing blended, nothing tested), modulating it again by opaque white keeps it, and texel
// centres hit exactly reproduce the texels.
#include <cstdint>

#include "graphics/include/OxRefPtr.h"
#include "platform/gpu/GpuDevice.h"

namespace Theora {

class ScaledPicture {
public:
    explicit ScaledPicture(Platform::Gpu::GpuDevice* device);
    ScaledPicture(const ScaledPicture&) = delete;
    ScaledPicture& operator=(const ScaledPicture&) = delete;

    // Makes the texture for a quad covering x..x+width, y..y+height on screen; false when it
    // cannot be made (the picture is then drawn as before).
    bool setUp(int32_t x, int32_t y, uint32_t width, uint32_t height);
    void release();
    bool isSetUp() const { return texture_ != nullptr; }

    // Draws the bound triangle strip of `primitives` triangles with the device's states into the
    // texture, and leaves the device's render target, viewport, scissor rectangle and render
    // states as they were.
    bool render(uint32_t primitives);
    // Draws the kept picture at its place with the device's states (the texture of stage 0 is
    // replaced by the kept one: the caller binds its own again).
    bool draw();

private:
    Platform::Gpu::GpuDevice* const device_;
    Orvex::Graphics::OxRefPtr<Platform::Gpu::GpuTexture> texture_;
    Orvex::Graphics::OxRefPtr<Platform::Gpu::GpuSurface> level_;
    Platform::Gpu::TexturedVertex fan_[4] = {};
};

}  // namespace Theora
