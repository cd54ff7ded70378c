// Images (PNG, TGA, DDS, BMP and whatever else the bytes claim to be) over hostile data, loaded
// as the game loads a picture: an archive entry opened by name and handed to the graphics
// library's texture manager. A picture either loads with a size inside the device's limits or is
// refused (no fallback image here, so no picture); the manager then lets it go again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "graphics/OxGraphics.h"
#include "graphics/include/IOrvexRenderer.h"
#include "graphics/include/IOrvexTexture.h"
#include "graphics/include/IOrvexTextureManager.h"
#include "graphics/include/OxRefPtr.h"
#include "platform/gpu/GpuDeviceSupport.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzInputReader.h"

namespace {

using namespace Orvex::Graphics;

using FuzzSupport::check;

constexpr char16_t kName[] = u"common\\texture\\title.png";
constexpr uint32_t kMaxSide = Platform::Gpu::DeviceSupport::kMaxTextureSize;

IOrvexTextureManager& textures() {
    static IOrvexTextureManager* made = [] {
        // The object the graphics library's entry point makes, for the program's life.
        IOrvexGraphics* graphics = new OxGraphics();
        OxGraphicsParameters parameters;
        parameters.width = 64;
        parameters.height = 48;
        check(graphics->initialize(0, &parameters) == kOxOk);
        IOrvexRenderer* renderer = nullptr;
        check(graphics->createRenderer(&renderer) == kOxOk);
        return renderer->getTextureManager();
    }();
    return *made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    IOrvexTextureManager& manager = textures();
    FuzzSupport::InputReader reader(kName, data, size);
    check(reader.open(kName));
    {
        OxRefPtr<IOrvexTexture> texture;
        if (manager.createTexture(texture.put(), &reader) >= 0) {
            check(texture != nullptr);
            check(texture->getWidth() >= 1 && texture->getWidth() <= kMaxSide);
            check(texture->getHeight() >= 1 && texture->getHeight() <= kMaxSide);
        }
    }
    reader.close();
    manager.releaseUnused();
    const std::u16string name = kName;
    check(!manager.contains(&name));
    return 0;
}
