/*
 * Draws through one graphics device into an off-screen render-target texture and brings it to the
 * window at present, either by presenting the target surface directly or by drawing it with the
 * sprite drawer onto the back buffer. setUpDevice must run after construction to fetch the back
 * buffer, make that target and bind it. Graphics objects register in a set guarded by the device
 * lock; reset tells each of them the device is lost, resets the device, then tells each it was
 * reset. Four boolean render states can be recorded while changed and put back in reverse order,
 * which the grid and sphere helpers use around their drawing.
 */
#include "graphics/OxRenderer.h"

#include <cmath>
#include <cstring>

#include "graphics/OxCamera.h"
#include "graphics/OxGeometry.h"
#include "graphics/OxGraphics.h"
#include "graphics/OxMeshDraw.h"
#include "graphics/OxParticles.h"
#include "graphics/OxSkinnedMesh.h"
#include "graphics/OxStaticMesh.h"
#include "graphics/OxGraphicsObject.h"
#include "graphics/OxMatrixMath.h"
#include "graphics/OxRenderCommandFactory.h"
#include "graphics/OxSpriteDraw.h"
#include "graphics/OxTextureData.h"
#include "graphics/OxTextureManager.h"

namespace Orvex::Graphics {

using namespace Platform::Gpu;

namespace {

// Indices 0 to 3 map to z test, z write, lighting and wireframe fill.
constexpr uint32_t kRenderStateCount = 4;

uint32_t mappedFilter(uint32_t filter) {
    // Any value outside the point-to-anisotropic range becomes none, both when filters are set and
    // when they are read back.
    return filter >= kOxFilterPoint && filter <= kOxFilterAnisotropic ? filter : kOxFilterNone;
}

// "+0.5 and truncate toward zero" of a float rectangle; null stays null.
bool toIntRect(const float* rect, IntRect& out) {
    if (rect == nullptr) {
        return false;
    }
    // Rounds by adding a half and truncating toward zero: 1.4 gives 1, 1.6 gives 2, and -0.7 gives
    // 0.
    out = IntRect{int32_t(rect[0] + 0.5f), int32_t(rect[1] + 0.5f), int32_t(rect[2] + 0.5f), int32_t(rect[3] + 0.5f)};
    return true;
}

}  // namespace

OxRenderer::OxRenderer(IOrvexGraphics* graphics)
    : graphics_(OxRefPtr<IOrvexGraphics>::share(graphics)), device_(graphics->getDevice()) {
    textureManager_ = OxRefPtr<OxTextureManager>::adopt(new OxTextureManager(this));
    spriteDraw_ = OxRefPtr<OxSpriteDraw>::adopt(new OxSpriteDraw(this, device_));
    commandFactory_ = OxRefPtr<OxRenderCommandFactory>::adopt(new OxRenderCommandFactory());
    defaultCamera_ = OxRefPtr<IOrvexCamera>::adopt(new OxCamera(graphics));
    // With no camera given, the default camera's projection and view matrices are applied at once.
    setCamera(nullptr);
    deviceLost_ = false;
    recording_ = false;
}

OxRenderer::~OxRenderer() {
    shutdown();
    {
        Thread::OxCriticalLock lock(deviceLock_);
        // The registry is emptied under the device lock, so objects unregistering later find
        // nothing to erase.
        registry_.clear();
    }
    recorded_.clear();
    // Released here, while the registry they unregister from still exists.
    sphere_.reset();
    camera_.reset();
    defaultCamera_.reset();
    commandFactory_.reset();
    spriteDraw_.reset();
    textureManager_.reset();
    graphics_.reset();
}

int32_t OxRenderer::setUpDevice() {
    // The back buffer is kept to present onto and to bind again before a reset.
    if (device_->getRenderTarget(0, backBuffer_.put()) < 0) {
        return kOxErrFailed;
    }
    OxViewportRect viewport;
    if (graphics_->getViewport(&viewport) < 0) {
        return kOxErrFailed;
    }
    // The render target is sized to the viewport, and all drawing goes to it until present.
    if (textureManager_->createRenderTargetTexture(renderTarget_.put(), viewport.width, viewport.height, 0) < 0) {
        (void)renderTarget_.detach();  // a failed creation hands out no reference
        return kOxErrFailed;
    }
    if (setRenderTarget(renderTarget_.get()) < 0) {
        return kOxErrFailed;
    }
    // The mip filter is set on sampler 0 only, while mag and min filters go to linear on every
    // stage.
    if (device_->setSamplerState(0, SamplerState::MipFilter, kFilterLinear) < 0) {
        return kOxErrFailed;
    }
    for (uint32_t stage = 0; stage < kSamplerCount; ++stage) {
        if (setTextureFilter(stage, kOxFilterLinear) < 0) {
            return kOxErrFailed;
        }
    }
    deviceLost_ = false;
    return kOxOk;
}

IOrvexTextureManager* OxRenderer::getTextureManager() { return textureManager_.get(); }

IOrvexSpriteDraw* OxRenderer::getSpriteDraw() { return spriteDraw_.get(); }

IOrvexRenderCommandFactory* OxRenderer::getRenderCommandFactory() { return commandFactory_.get(); }

void OxRenderer::registerObject(OxGraphicsObject* object) {
    Thread::OxCriticalLock lock(deviceLock_);
    registry_.insert(object);
}

void OxRenderer::unregisterObject(OxGraphicsObject* object) {
    Thread::OxCriticalLock lock(deviceLock_);
    registry_.erase(object);
}

size_t OxRenderer::registeredCount() {
    Thread::OxCriticalLock lock(deviceLock_);
    return registry_.size();
}

int32_t OxRenderer::shutdown() {
    sphere_.reset();
    renderTarget_.reset();
    backBuffer_.reset();
    textureManager_->clear();
    // Succeeds only when the reference count is below 2 after dropping the surfaces and emptying
    // the texture manager.
    return getRefCount() < 2 ? kOxOk : kOxErrFailed;
}

int32_t OxRenderer::reset(const OxGraphicsParameters* parameters) {
    // Without parameters the reset only goes ahead when the device reports it needs one; with
    // parameters it always goes ahead.
    if (parameters == nullptr && device_->testCooperativeLevel() != kErrDeviceNotReset) {
        return kOxErrFailed;
    }
    // The whole walk holds the device lock: worker threads make and release textures, which
    // wait for the reset to end.
    Thread::OxCriticalLock lock(deviceLock_);
    // Every registered object releases its default-pool resources before the device is reset.
    for (OxGraphicsObject* object : registry_) {
        object->onLostDevice();
    }
    if (backBuffer_ != nullptr) {
        // The back buffer is bound as target 0 again so the render-target texture's surface is no
        // longer bound, and then the kept reference is dropped.
        device_->setRenderTarget(0, backBuffer_.get());
    }
    backBuffer_.reset();
    PresentParameters pp;
    if (parameters != nullptr) {
        pp = OxGraphics::presentParameters(*parameters);
    } else if (device_->getPresentParameters(&pp) < 0) {
        return kOxErrFailed;
    }
    // On failure the objects stay without their default-pool resources and deviceLost_ keeps its
    // value.
    if (device_->reset(&pp) < 0) {
        return kOxErrFailed;
    }
    for (OxGraphicsObject* object : registry_) {
        object->onResetDevice();
    }
    // The back buffer is fetched again, since the old reference was dropped before the reset.
    device_->getRenderTarget(0, backBuffer_.put());
    deviceLost_ = false;
    return kOxOk;
}

int32_t OxRenderer::clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) {
    uint32_t deviceFlags = 0;
    // Bits 1, 2 and 4 pick target, stencil and z; e.g. flags 5 clears target and z, leaving
    // stencil.
    deviceFlags |= (flags & 1) != 0 ? uint32_t(kClearTarget) : 0u;
    deviceFlags |= (flags & 2) != 0 ? uint32_t(kClearStencil) : 0u;
    deviceFlags |= (flags & 4) != 0 ? uint32_t(kClearZBuffer) : 0u;
    return device_->clear(0, nullptr, deviceFlags, argb, z, stencil) < 0 ? kOxErrInvalidArgument : kOxOk;
}

int32_t OxRenderer::beginScene() {
    // Refuses while deviceLost_ is set; presentWith sets it and reset or setUpDevice clears it.
    if (deviceLost_ || device_->beginScene() < 0) {
        return kOxErrFailed;
    }
    return kOxOk;
}

int32_t OxRenderer::endScene() {
    // Ending a scene also stops recording and drops the recorded states without restoring them.
    recording_ = false;
    recorded_.clear();
    return device_->endScene() < 0 ? kOxErrFailed : kOxOk;
}

int32_t OxRenderer::presentWith(const IntRect* source, const IntRect* destination, WindowHandle overrideWindow) {
    // Needs setUpDevice to have succeeded, since both surfaces come from it.
    if (backBuffer_ == nullptr || renderTarget_ == nullptr) {
        return kOxErrFailed;
    }
    Result presented = kOk;
    if (const OxRefPtr<GpuSurface> target = targetOfBackBufferSize()) {
        // Drawn 1:1 and opaque, the target would cover the back buffer with its own pixels: the
        // device makes the frame from the target itself, one copy instead of two.
        presented = device_->presentSurface(target.get(), source, destination, overrideWindow);
    } else {
        // Otherwise the target is drawn opaque as one sprite into the back buffer inside its own
        // scene, and that is presented.
        device_->setRenderTarget(0, backBuffer_.get());
        if (beginScene() >= 0) {
            spriteDraw_->begin();
            spriteDraw_->setTextureBlendMode(OxTextureBlendModes::kOpaque);
            spriteDraw_->draw(renderTarget_.get(), nullptr, nullptr);
            spriteDraw_->end();
            endScene();
        }
        presented = device_->present(source, destination, overrideWindow);
    }
    // Only a device-lost result sets deviceLost_; other failures just return failed.
    if (presented == kErrDeviceLost) {
        deviceLost_ = true;
    }
    // The target is bound again for the next frame on both paths.
    setRenderTarget(renderTarget_.get());
    return presented < 0 ? kOxErrFailed : kOxOk;
}

OxRefPtr<GpuSurface> OxRenderer::targetOfBackBufferSize() {
    // Returns level 0 of the render target only when its width and height match the back buffer's;
    // otherwise null.
    OxTextureData* data = textureDataOf(renderTarget_.get());
    if (data == nullptr || data->getDXTexture() == nullptr) {
        return {};
    }
    auto surface = OxRefPtr<GpuSurface>::adopt(data->getDXTexture()->getSurfaceLevel(0));
    if (surface == nullptr) {
        return {};
    }
    // The sizes only: reading the pixels would make the device draw what it still holds.
    SurfaceDesc target, back;
    if (surface->getDesc(&target) < 0 || backBuffer_->getDesc(&back) < 0 || target.width != back.width ||
        target.height != back.height) {
        return {};
    }
    return surface;
}

int32_t OxRenderer::present() { return presentWith(nullptr, nullptr, 0); }

int32_t OxRenderer::presentRect(WindowHandle overrideWindow, const float* source, const float* destination) {
    IntRect src, dst;
    const bool hasSource = toIntRect(source, src);
    const bool hasDestination = toIntRect(destination, dst);
    return presentWith(hasSource ? &src : nullptr, hasDestination ? &dst : nullptr, overrideWindow);
}

int32_t OxRenderer::applyRenderState(uint32_t index, bool value) {
    Result result = kOk;
    switch (index) {
        case 0:
            result = device_->setRenderState(RenderState::ZEnable, value ? 1 : 0);
            break;
        case 1:
            result = device_->setRenderState(RenderState::ZWriteEnable, value ? 1 : 0);
            break;
        case 2:
            result = device_->setRenderState(RenderState::Lighting, value ? 1 : 0);
            break;
        default:
            result = device_->setRenderState(RenderState::FillMode, value ? kFillWireframe : kFillSolid);
            break;
    }
    return result < 0 ? kOxErrFailed : kOxOk;
}

int32_t OxRenderer::setRenderState(uint32_t index, bool value) {
    // Indices 0 to 3 are accepted, so applyRenderState's default case only ever sees 3.
    if (index >= kRenderStateCount) {
        return kOxErrInvalidArgument;
    }
    if (recording_) {
        // Each change while recording pushes the old value, so restoring in reverse leaves the
        // earliest one: set index 1 false over true, then true over false, and the restore applies
        // false then true.
        bool old = false;
        if (getRenderState(index, &old) >= 0) {
            recorded_.push_back({index, uint8_t(old ? 1 : 0)});
        }
    }
    return applyRenderState(index, value);
}

int32_t OxRenderer::getRenderState(uint32_t index, bool* out) {
    if (index >= kRenderStateCount || out == nullptr) {
        return kOxErrInvalidArgument;
    }
    static constexpr RenderState kStates[] = {RenderState::ZEnable, RenderState::ZWriteEnable, RenderState::Lighting,
                                              RenderState::FillMode};
    uint32_t value = 0;
    if (device_->getRenderState(kStates[index], &value) < 0) {
        return kOxErrFailed;
    }
    *out = index == 3 ? value == kFillWireframe : value == 1;
    return kOxOk;
}

void OxRenderer::beginRecordStates() { recording_ = true; }

void OxRenderer::restoreRecordedStates() {
    recording_ = false;
    // Reverse order makes a state changed twice end at the value it had before the first change.
    for (auto it = recorded_.rbegin(); it != recorded_.rend(); ++it) {
        applyRenderState(it->index, it->oldValue != 0);
    }
    recorded_.clear();
}

int32_t OxRenderer::setTextureFilter(uint32_t stage, uint32_t filter) {
    const uint32_t mapped = mappedFilter(filter);
    // Mag and min filters always get the same value.
    if (device_->setSamplerState(stage, SamplerState::MagFilter, mapped) < 0 ||
        device_->setSamplerState(stage, SamplerState::MinFilter, mapped) < 0) {
        return kOxErrFailed;
    }
    return kOxOk;
}

uint32_t OxRenderer::getTextureFilter(uint32_t stage) {
    uint32_t mag = 0, min = 0;
    if (device_->getSamplerState(stage, SamplerState::MagFilter, &mag) < 0 ||
        device_->getSamplerState(stage, SamplerState::MinFilter, &min) < 0 || mag != min) {
        return kOxFilterNone;
    }
    return mappedFilter(mag);
}

int32_t OxRenderer::setRenderTarget(IOrvexTexture* texture) {
    OxTextureData* data = textureDataOf(texture);
    // Only texture data of type 1 with a device texture is accepted as a target; its level-0
    // surface is bound as target 0.
    if (data == nullptr || data->getType() != 1 || data->getDXTexture() == nullptr) {
        return kOxErrInvalidArgument;
    }
    const auto surface = OxRefPtr<GpuSurface>::adopt(data->getDXTexture()->getSurfaceLevel(0));
    return surface != nullptr && device_->setRenderTarget(0, surface.get()) >= 0 ? kOxOk : kOxErrFailed;
}

int32_t OxRenderer::setTexture(uint32_t stage, IOrvexTexture* texture) {
    if (texture == nullptr) {
        return kOxErrInvalidArgument;
    }
    OxTextureData* data = textureDataOf(texture);
    // Types 0 and 1 are accepted, other types fail.
    if (data == nullptr || data->getType() > 1 || data->getDXTexture() == nullptr) {
        return kOxErrFailed;
    }
    return device_->setTexture(stage, data->getDXTexture()->getTexture()) < 0 ? kOxErrFailed : kOxOk;
}

int32_t OxRenderer::setWorldTransform(const float* t) {
    if (t == nullptr) {
        return kOxErrInvalidArgument;
    }
    Matrix m = Matrix::identity();
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            // t holds 12 floats: t[3j+i] goes to row i, column j of the upper 3x3, e.g. t[3] is
            // m[0][1], and t[9..11] fill row 3 as the translation, while column 3 keeps identity's
            // 0, 0, 0, 1.
            m.m[i][j] = t[3 * j + i];
        }
        m.m[3][j] = t[9 + j];
    }
    return device_->setTransform(kTransformWorld, &m) < 0 ? kOxErrFailed : kOxOk;
}

int32_t OxRenderer::getWorldTransform(float* out) {
    if (out == nullptr) {
        return kOxErrInvalidArgument;
    }
    Matrix m;
    if (device_->getTransform(kTransformWorld, &m) < 0) {
        return kOxErrFailed;
    }
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            // The inverse of setWorldTransform's layout, reading the same 12 entries.
            out[3 * j + i] = m.m[i][j];
        }
        out[9 + j] = m.m[3][j];
    }
    return kOxOk;
}

int32_t OxRenderer::setCamera(IOrvexCamera* camera) {
    IOrvexCamera* chosen = camera != nullptr ? camera : defaultCamera_.get();
    // The camera is dropped first, so a projection that fails leaves no camera set; the view
    // matrix's result is not checked.
    camera_.reset();
    // The camera's matrices are in the column-vector convention; the graphics object transposes.
    OxMatrix projection, view;
    chosen->getProjectionMatrix(&projection);
    chosen->getViewMatrix(&view);
    const int32_t result = graphics_->setProjectionMatrix(&projection);
    if (result < 0) {
        return result;
    }
    graphics_->setViewMatrix(&view);
    camera_ = OxRefPtr<IOrvexCamera>::share(chosen);
    return kOxOk;
}

int32_t OxRenderer::drawLines(const float (*points)[3], uint32_t lineCount, uint32_t argb) {
    // points must hold two vertices per line, 2 times lineCount in all.
    if (points == nullptr && lineCount > 0) {
        return kOxErrInvalidArgument;
    }
    uint32_t lighting = 0, ambient = 0;
    device_->getRenderState(RenderState::Lighting, &lighting);
    device_->setRenderState(RenderState::Lighting, 0);
    device_->getRenderState(RenderState::Ambient, &ambient);
    // Lighting off and full ambient make the lines show the given color; the texture and both
    // shaders are cleared and stay cleared.
    device_->setRenderState(RenderState::Ambient, 0xFFFFFFFFu);
    Material material;
    // Each byte becomes a 0-to-1 channel, e.g. 0xFF919191 gives red, green and blue 145/255, about
    // 0.569, and alpha 1.
    const ColorValue color{((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
                           (argb >> 24) / 255.0f};
    material.diffuse = color;
    material.ambient = color;
    material.power = 1;
    device_->setMaterial(&material);
    device_->setTexture(0, nullptr);
    device_->setVertexShader(nullptr);
    device_->setPixelShader(nullptr);
    struct LineVertex {
        float x, y, z;
        uint32_t color;
    };
    std::vector<LineVertex> vertices(size_t(lineCount) * 2);
    for (size_t i = 0; i < vertices.size(); ++i) {
        vertices[i] = {points[i][0], points[i][1], points[i][2], argb};
    }
    int32_t result = kOxOk;
    if (device_->setFvf(kFvfXyz | kFvfDiffuse) < 0 ||
        device_->drawPrimitiveUp(kPrimitiveLineList, lineCount, vertices.data(), sizeof(LineVertex)) < 0) {
        result = kOxErrFailed;
    }
    // Only lighting and ambient are put back; material, texture, shaders and vertex format keep
    // what this set.
    device_->setRenderState(RenderState::Lighting, lighting);
    device_->setRenderState(RenderState::Ambient, ambient);
    return result;
}

// Draws, on the y=0 plane, 15 lines along x and 15 along z, from -70 to 70 at steps of 10, plus
// two black axes, with z writes off for the drawing and put back afterwards.
int32_t OxRenderer::drawGrid(uint32_t) {
    OxMatrix identity;
    for (int i = 0; i < 4; ++i) {
        identity.m[i][i] = 1;
    }
    graphics_->setWorldMatrix(&identity);
    beginRecordStates();
    setRenderState(1, false);
    float lines[15][2][3];
    for (int i = 0; i < 15; ++i) {
        // i = 0 gives -70 and i = 14 gives 70.
        const float z = -70.0f + 10.0f * i;
        lines[i][0][0] = -70, lines[i][0][1] = 0, lines[i][0][2] = z;
        lines[i][1][0] = 70, lines[i][1][1] = 0, lines[i][1][2] = z;
    }
    drawLines(&lines[0][0], 15, 0xFF919191u);
    for (int i = 0; i < 15; ++i) {
        const float x = -70.0f + 10.0f * i;
        lines[i][0][0] = x, lines[i][0][1] = 0, lines[i][0][2] = -70;
        lines[i][1][0] = x, lines[i][1][1] = 0, lines[i][1][2] = 70;
    }
    drawLines(&lines[0][0], 15, 0xFF919191u);
    const float axes[2][2][3] = {{{-70, 0, 0}, {70, 0, 0}}, {{0, 0, -70}, {0, 0, 70}}};
    drawLines(&axes[0][0], 2, 0xFF000000u);
    restoreRecordedStates();
    return kOxOk;
}

int32_t OxRenderer::drawBox(const OxOrientedBox* box, uint32_t argb) {
    if (box == nullptr) {
        return kOxErrInvalidArgument;
    }
    float corners[8][3];
    for (int k = 0; k < 8; ++k) {
        for (int c = 0; c < 3; ++c) {
            float v = box->center[c];
            for (int a = 0; a < 3; ++a) {
                // Bit a of corner k picks the side along axis a, e.g. k = 5 is center + h0*axis0 -
                // h1*axis1 + h2*axis2.
                const float sign = ((k >> a) & 1) != 0 ? 1.0f : -1.0f;
                v += sign * box->halfLength[a] * box->axis[a][c];
            }
            corners[k][c] = v;
        }
    }
    float edges[12][2][3];
    int n = 0;
    for (int k = 0; k < 8; ++k) {
        for (int a = 0; a < 3; ++a) {
            // Each edge is taken once, from a corner with bit a clear to the one with it set: 8
            // corners times 3 axes halved gives 12.
            if (((k >> a) & 1) == 0) {
                const int other = k | (1 << a);
                for (int c = 0; c < 3; ++c) {
                    edges[n][0][c] = corners[k][c];
                    edges[n][1][c] = corners[other][c];
                }
                ++n;
            }
        }
    }
    return drawLines(&edges[0][0], 12, argb);
}

int32_t OxRenderer::drawSphere(const OxSphere* sphere, uint32_t argb) {
    if (sphere == nullptr) {
        return kOxErrInvalidArgument;
    }
    // The unit sphere mesh is made once, 8 by 8, and cloned to position, normal and diffuse; later
    // calls reuse it.
    if (sphere_ == nullptr) {
        OxRefPtr<Platform::Gpux::XMesh> made;
        if (Platform::Gpux::createSphere(device_, 1.0f, 8, 8, made.put()) < 0 ||
            made->cloneMeshFvf(Platform::Gpux::kMeshManaged, kFvfXyz | kFvfNormal | kFvfDiffuse, nullptr,
                               sphere_.put()) < 0) {
            sphere_.reset();
            return kOxErrFailed;
        }
    }
    unsigned char* vertices = nullptr;
    if (sphere_->lockVertexBuffer(0, reinterpret_cast<void**>(&vertices)) < 0) {
        return kOxErrFailed;
    }
    for (uint32_t i = 0; i < sphere_->getNumVertices(); ++i) {
        // The color goes to byte 24 of each vertex, after three position floats and three normal
        // floats.
        std::memcpy(vertices + size_t(i) * sphere_->getNumBytesPerVertex() + 24, &argb, 4);
    }
    sphere_->unlockVertexBuffer();
    Matrix world = Matrix::identity();
    for (int i = 0; i < 3; ++i) {
        // The unit sphere is scaled by the radius and moved to the center.
        world.m[i][i] = sphere->radius;
        world.m[3][i] = sphere->center[i];
    }
    device_->setTransform(kTransformWorld, &world);
    beginRecordStates();
    // Drawn unlit and in wireframe; both states are recorded and put back, and ambient is restored
    // by hand.
    setRenderState(2, false);
    setRenderState(3, true);
    uint32_t ambient = 0;
    device_->getRenderState(RenderState::Ambient, &ambient);
    device_->setRenderState(RenderState::Ambient, 0xFFFFFFFFu);
    Material white;
    white.diffuse = white.ambient = white.specular = white.emissive = {1, 1, 1, 1};
    white.power = 0;
    device_->setMaterial(&white);
    device_->setTexture(0, nullptr);
    sphere_->drawSubset(0);
    restoreRecordedStates();
    device_->setRenderState(RenderState::Ambient, ambient);
    return kOxOk;
}

int32_t OxRenderer::drawMesh(IOrvexMesh* mesh) {
    if (mesh == nullptr) {
        // A null mesh gives the create-failed error; a mesh of an unknown type or without a
        // hierarchy gives failed.
        return kOxErrCreateFailed;
    }
    OxDXObject* hierarchy = nullptr;
    switch (mesh->getMeshType()) {
        case 1:
            hierarchy = static_cast<OxStaticMesh*>(static_cast<IOrvexStaticMesh*>(mesh))->hierarchy();
            break;
        case 2:
            hierarchy = static_cast<OxSkinnedMesh*>(static_cast<IOrvexSkinnedMesh*>(mesh))->hierarchy();
            break;
        default:
            break;
    }
    if (hierarchy == nullptr) {
        return kOxErrFailed;
    }
    device_->setVertexShader(nullptr);
    device_->setPixelShader(nullptr);
    // The world transform is set back to identity after the frames are drawn.
    MeshDraw::drawFrames(device_, *hierarchy, hierarchy->root());
    const Matrix identity = Matrix::identity();
    device_->setTransform(kTransformWorld, &identity);
    return kOxOk;
}

// Every container of the frame, then the subtree of its next sibling, then that of its first
// child; a sibling chain is walked in a loop (its children then go from the last sibling back).
int32_t OxRenderer::drawFrameTree(OxFrame* frame, OxGeometry& geometry) {
    OxDXObject* hierarchy = geometry.hierarchy();
    std::vector<OxFrame*> chain;
    // Siblings are walked in a loop and collected, so the recursion only goes down through
    // children.
    for (; frame != nullptr; frame = frame->next()) {
        for (auto* c = frame->getMeshContainer(); c != nullptr && hierarchy != nullptr; c = c->next) {
            MeshDraw::setGeometryStates(device_);
            MeshDraw::drawContainer(device_, *hierarchy, *static_cast<OxDXMeshContainer*>(c), geometry.library());
        }
        chain.push_back(frame);
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        drawFrameTree((*it)->child(), geometry);
    }
    return kOxOk;
}

int32_t OxRenderer::drawRenderObject(IOrvexRenderObject* object) {
    if (object == nullptr) {
        return kOxErrInvalidArgument;
    }
    // Only geometries have frames, and the world transform goes back to identity after them.
    auto* geometry = dynamic_cast<OxGeometry*>(object);
    if (geometry == nullptr) {
        return kOxErrFailed;  // only geometries have frames to draw
    }
    drawFrameTree(geometry->rootFrame(), *geometry);
    const Matrix identity = Matrix::identity();
    device_->setTransform(kTransformWorld, &identity);
    return kOxOk;
}

int32_t OxRenderer::testDevice() {
    // Lost and not-reset map to their own codes; any other result counts as usable.
    switch (device_->testCooperativeLevel()) {
        case kErrDeviceLost:
            return kOxErrDeviceLost;
        case kErrDeviceNotReset:
            return kOxErrDeviceNotReset;
        default:
            return kOxOk;
    }
}

}  // namespace Orvex::Graphics
