#include "engine/movie/ScaledPicture.h"

namespace Theora {

namespace Gpu = Platform::Gpu;

ScaledPicture::ScaledPicture(Gpu::GpuDevice* device) : device_(device) {}

bool ScaledPicture::setUp(int32_t x, int32_t y, uint32_t width, uint32_t height) {
    release();
    if (device_ == nullptr || x < 0 || y < 0 || width == 0 || height == 0) {
        return false;
    }
    // The texture reaches from the target's corner, so that the quad is drawn into it at the very
    // coordinates it has on screen and samples the same texels.
    const uint32_t textureWidth = uint32_t(x) + width;
    const uint32_t textureHeight = uint32_t(y) + height;
    if (device_->createTexture(textureWidth, textureHeight, 1, Gpu::kUsageRenderTarget, Gpu::kFormatA8R8G8B8,
                               Gpu::kPoolDefault, texture_.put()) < 0 ||
        texture_->getSurfaceLevel(0, level_.put()) < 0) {
        release();
        return false;
    }
    // Pixel centres sit on whole coordinates: the corners half a pixel up and left put every
    // pixel's centre on its texel's centre.
    const float left = float(x) - 0.5f;
    const float top = float(y) - 0.5f;
    const float right = left + float(width);
    const float bottom = top + float(height);
    const float u0 = float(x) / float(textureWidth);
    const float v0 = float(y) / float(textureHeight);
    // A fan (drawn as one rectangle) turning the same way as the strip's triangles.
    fan_[0] = {right, top, 0, 1, 0xFFFFFFFFu, 1, v0};
    fan_[1] = {right, bottom, 0, 1, 0xFFFFFFFFu, 1, 1};
    fan_[2] = {left, bottom, 0, 1, 0xFFFFFFFFu, u0, 1};
    fan_[3] = {left, top, 0, 1, 0xFFFFFFFFu, u0, v0};
    return true;
}

void ScaledPicture::release() {
    level_.reset();
    texture_.reset();
}

bool ScaledPicture::render(uint32_t primitives) {
    if (level_ == nullptr) {
        return false;
    }
    Orvex::Graphics::OxRefPtr<Gpu::GpuSurface> screen;
    Gpu::Viewport viewport;
    Gpu::IntRect scissor{};
    uint32_t blend = 0;
    uint32_t alphaTest = 0;
    if (device_->getRenderTarget(0, screen.put()) < 0 || device_->getViewport(&viewport) < 0 ||
        device_->getScissorRect(&scissor) < 0 ||
        device_->getRenderState(Gpu::RenderState::AlphaBlendEnable, &blend) < 0 ||
        device_->getRenderState(Gpu::RenderState::AlphaTestEnable, &alphaTest) < 0 ||
        device_->setRenderTarget(0, level_.get()) < 0) {
        return false;
    }
    device_->setRenderState(Gpu::RenderState::AlphaBlendEnable, 0);
    device_->setRenderState(Gpu::RenderState::AlphaTestEnable, 0);
    const bool drawn = device_->drawPrimitive(Gpu::kPrimitiveTriangleStrip, 0, primitives) >= 0;
    device_->setRenderState(Gpu::RenderState::AlphaBlendEnable, blend);
    device_->setRenderState(Gpu::RenderState::AlphaTestEnable, alphaTest);
    // A new target resets the viewport and the scissor rectangle: both are put back.
    const bool restored = device_->setRenderTarget(0, screen.get()) >= 0 && device_->setViewport(&viewport) >= 0 &&
                          device_->setScissorRect(&scissor) >= 0;
    return drawn && restored;
}

bool ScaledPicture::draw() {
    if (texture_ == nullptr || device_->setTexture(0, texture_.get()) < 0) {
        return false;
    }
    return device_->drawPrimitiveUp(Gpu::kPrimitiveTriangleFan, 2, fan_, sizeof(Gpu::TexturedVertex)) >= 0;
}

}  // namespace Theora
