/*
 * The 3-D half of the software device: indexed drawing of untransformed vertices, the depth
 * buffer, and the clear that fills target and depth together. drawIndexedPrimitiveUp checks the
 * arguments and every index under the lock, then hands off to drawVertices3D. That function first
 * settles held draws and the frame record, builds transforms, lighting and material from the
 * device states, and transforms each vertex once into processed3D_. It then rasterizes the
 * primitives through rasterizer3D_ against the depth buffer, which is kept sized to the render
 * target. depthUniform_ stays true only until a draw may write depth.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gpu/AreaFill.h"
#include "platform/gpu/GpuDevice.h"
#include "platform/gpu/GpuDeviceSupport.h"

namespace Platform::Gpu {

using namespace DeviceSupport;

namespace {

// Index `i` is read as 16 bits for kFormatIndex16 and 32 bits otherwise, in host byte order.
// memcpy lets the array be unaligned; for example, 16-bit index 3 is bytes 6 and 7.
uint32_t indexAt(const void* indices, uint32_t format, uint64_t i) {
    if (format == kFormatIndex16) {
        uint16_t v = 0;
        std::memcpy(&v, static_cast<const unsigned char*>(indices) + i * 2, 2);
        return v;
    }
    uint32_t v = 0;
    std::memcpy(&v, static_cast<const unsigned char*>(indices) + i * 4, 4);
    return v;
}

}  // namespace

// Returns null without an auto depth-stencil. Otherwise the buffer follows the current render
// target, which must be set, and is remade at the far plane on any change of width or height.
std::vector<uint16_t>* GpuDevice::depthBuffer() {
    if (!parameters_.enableAutoDepthStencil) {
        return nullptr;
    }
    const PixelImage& target = *renderTarget_->pixels();
    if (depthWidth_ != target.width || depthHeight_ != target.height) {
        // A new size starts cleared to the far plane. One spare word after the last row lets the
        // wide shader read every pixel's word as four bytes.
        depth_.assign(size_t(target.width) * target.height + 1, 0xFFFF);
        depthWidth_ = target.width;
        depthHeight_ = target.height;
        depthUniform_ = true;
        depthUniformValue_ = 0xFFFF;
    }
    return &depth_;
}

// z is clamped to 0..1 and scaled to 0..65535. For example, 0.5 gives 32767.5, which lround rounds
// to 32768; 2.0 gives 65535.
uint16_t GpuDevice::depthValue(float z) { return uint16_t(std::lround(std::clamp(z, 0.0f, 1.0f) * 65535.0f)); }

void GpuDevice::clearArea(const IntRect& r, bool target, uint32_t argb, std::vector<uint16_t>* depth, float z) {
    // An empty width returns at once; an empty height simply runs no band.
    if (r.right <= r.left) {
        return;
    }
    PixelImage& image = *renderTarget_->pixels();
    // A target without alpha gets opaque alpha, so 0x00112233 is written as 0xFF112233.
    const uint32_t colour = image.hasAlpha() ? argb : (argb | 0xFF000000u);
    const size_t n = size_t(r.right - r.left);
    // Both buffers in bands of rows: the rows cleared last are then in the cache for both, where a
    // draw straight after the clear finds them.
    constexpr int32_t kBand = 8;
    for (int32_t y = r.top; y < r.bottom; y += kBand) {
        // The last band may be short: rows 0 to 20 are cleared as 8, 8 and 4.
        const size_t rows = size_t(std::min(kBand, r.bottom - y));
        if (depth != nullptr) {
            // Depth rows are depthWidth_ words apart, so the depth buffer must already match the
            // target's size.
            fillRows(depth->data() + ptrdiff_t(y) * depthWidth_ + r.left, depthWidth_, n, rows, depthValue(z));
        }
        if (target) {
            fillRows(image.row(uint32_t(y)) + r.left, image.width, n, rows, colour);
        }
    }
}

Result GpuDevice::drawIndexedPrimitiveUp(uint32_t type, uint32_t vertexCount, uint32_t primitiveCount,
                                         const void* indices, uint32_t indexFormat, const void* vertices,
                                         uint32_t stride) {
    Lock lock(mutex_);
    uint64_t indexCount = 0;
    // Any failed check refuses the whole call before any pixel is drawn. checkDraw gives the index
    // count implied by the type and primitive count.
    if (indices == nullptr || vertices == nullptr || vertexCount == 0 ||
        (indexFormat != kFormatIndex16 && indexFormat != kFormatIndex32) || untransformedVertexSize(states_.fvf) == 0 ||
        checkDraw(type, primitiveCount, stride, &indexCount) < 0) {
        return kErrInvalidCall;
    }
    // Every index is checked here, so vertex() below never reads past `processed`. With
    // vertexCount 4, an index of 4 is refused.
    for (uint64_t i = 0; i < indexCount; ++i) {
        if (indexAt(indices, indexFormat, i) >= vertexCount) {
            return kErrInvalidCall;
        }
    }
    drawVertices3D(type, primitiveCount, static_cast<const unsigned char*>(vertices), stride, vertexCount, indices,
                   indexFormat);
    return kOk;
}

void GpuDevice::drawVertices3D(uint32_t type, uint32_t primitiveCount, const unsigned char* bytes, uint32_t stride,
                               uint32_t vertexCount, const void* indices, uint32_t indexFormat) {
    if (recordFirst()) {
        drawRecordNow(true);  // a draw that is not recorded, into the record's target or from it
    }
    // Held sprite runs are written before the 3-D pixels so that draw order is kept.
    flushHeld();
    VertexLayout layout;
    // An unusable format draws nothing, but the held draws have already been written.
    if (!untransformedLayout(states_.fvf, &layout)) {
        return;
    }
    const auto& r = states_.render;
    Transform3D transform;
    // A transform never set counts as the identity.
    transform.world =
        states_.transforms.count(kTransformWorld) ? states_.transforms[kTransformWorld] : Matrix::identity();
    transform.view = states_.transforms.count(kTransformView) ? states_.transforms[kTransformView] : Matrix::identity();
    transform.projection =
        states_.transforms.count(kTransformProjection) ? states_.transforms[kTransformProjection] : Matrix::identity();
    Lighting3D& lighting = lighting3D_;
    // lighting3D_ is reused from draw to draw, so its lights must be cleared of the last draw's.
    lighting.lights.clear();
    lighting.enabled = r[size_t(RenderState::Lighting)] != 0;
    lighting.specularEnabled = r[size_t(RenderState::SpecularEnable)] != 0;
    const uint32_t ambient = r[size_t(RenderState::Ambient)];
    // The ARGB ambient becomes RGBA floats in 0..1. For example, 0xFF808080 gives about 0.502 for
    // each colour and 1.0 for alpha.
    lighting.globalAmbient = {((ambient >> 16) & 0xFF) / 255.0f, ((ambient >> 8) & 0xFF) / 255.0f,
                              (ambient & 0xFF) / 255.0f, (ambient >> 24) / 255.0f};
    lighting.material = states_.material;
    // Material sources name the vertex colours only while COLORVERTEX is on; the formats drawn here
    // carry no second colour, so that source falls back to the material.
    const bool colorVertex = r[size_t(RenderState::ColorVertex)] != 0;
    // Only the first vertex colour survives, and only with COLORVERTEX on; any other source value
    // uses the material.
    auto source = [&](RenderState state) {
        const uint32_t value = r[size_t(state)];
        return colorVertex && value == kMaterialSourceColor1 ? kMaterialSourceColor1 : kMaterialSourceMaterial;
    };
    lighting.diffuseSource = source(RenderState::DiffuseMaterialSource);
    lighting.ambientSource = source(RenderState::AmbientMaterialSource);
    lighting.emissiveSource = source(RenderState::EmissiveMaterialSource);
    lighting.specularSource = source(RenderState::SpecularMaterialSource);
    // Only directional lights that are enabled reach the pipeline. A light that was set but never
    // enabled has no entry and is skipped.
    for (const auto& [index, light] : states_.lights) {
        auto enabled = states_.lightEnabled.find(index);
        if (enabled != states_.lightEnabled.end() && enabled->second && light.type == kLightDirectional) {
            lighting.lights.push_back(light);
        }
    }
    const VertexProcessor processor(transform, lighting);
    std::vector<ClipVertex>& processed = processed3D_;
    // Each vertex is transformed once, however many indices name it.
    processed.resize(vertexCount);
    for (uint32_t i = 0; i < vertexCount; ++i) {
        processed[i] = processor.process(bytes + size_t(i) * stride, layout);
    }
    auto vertex = [&](uint64_t i) -> const ClipVertex& {
        return processed[indices != nullptr ? indexAt(indices, indexFormat, i) : i];
    };

    const PipelineState state = pipeline();
    // The target is told it changed before its pixels are written.
    state.target->changed();
    DepthState depth;
    depth.buffer = depthBuffer();
    depth.width = depthWidth_;
    depth.test = r[size_t(RenderState::ZEnable)] != 0;
    // Depth is written only when depth testing is also on.
    depth.write = depth.test && r[size_t(RenderState::ZWriteEnable)] != 0;
    depth.func = r[size_t(RenderState::ZFunc)];
    if (depth.write && depth.buffer != nullptr) {
        depthUniform_ = false;
    }
    rasterizer3D_.setSpecularEnabled(lighting.enabled && lighting.specularEnabled);
    rasterizer3D_.begin(state, depth);
    rasterizer3D_.mapVertices(processed.data(), processed.size(), viewport_);
    const bool wireframe = r[size_t(RenderState::FillMode)] == kFillWireframe;
    for (uint32_t i = 0; i < primitiveCount; ++i) {
        switch (type) {
            case kPrimitiveLineList:
                rasterizer3D_.drawLine(state, depth, viewport_, vertex(2 * uint64_t(i)), vertex(2 * uint64_t(i) + 1));
                break;
            case kPrimitiveLineStrip:
                rasterizer3D_.drawLine(state, depth, viewport_, vertex(i), vertex(i + 1));
                break;
            case kPrimitiveTriangleList:
                // The next triangle's vertices are prefetched only when another triangle follows.
                if (i + 1 < primitiveCount) {
                    rasterizer3D_.prefetch(state, depth, vertex(3 * uint64_t(i) + 3), vertex(3 * uint64_t(i) + 4),
                                           vertex(3 * uint64_t(i) + 5));
                }
                rasterizer3D_.drawTriangle(state, depth, viewport_, wireframe, vertex(3 * uint64_t(i)),
                                           vertex(3 * uint64_t(i) + 1), vertex(3 * uint64_t(i) + 2));
                break;
            case kPrimitiveTriangleFan:
                // A fan shares vertex 0; for example, triangle 2 uses vertices 0, 3 and 4.
                rasterizer3D_.drawTriangle(state, depth, viewport_, wireframe, vertex(0), vertex(i + 1), vertex(i + 2));
                break;
            default:  // strip: odd triangles are reversed to keep the winding
                if ((i & 1) == 0) {
                    rasterizer3D_.drawTriangle(state, depth, viewport_, wireframe, vertex(i), vertex(i + 1),
                                               vertex(i + 2));
                } else {
                    // Triangle 1 of a strip is drawn from vertices 2, 1, 3.
                    rasterizer3D_.drawTriangle(state, depth, viewport_, wireframe, vertex(i + 1), vertex(i),
                                               vertex(i + 2));
                }
                break;
        }
    }
    rasterizer3D_.mapVertices(nullptr, 0, viewport_);  // the array goes with this draw
}

}  // namespace Platform::Gpu
