/*
 * Turns a chip's stored texture path into a texture through the given reader and texture manager,
 * and reads or writes the chip's path and auto-tile byte.
 */
#include "game/dungeon/CChipInfo.h"

#include <utility>

#include "engine/serialization/OxSerializer.h"

namespace Fenwarrow::Dungeon {

bool CChipInfo::loadTexture(Orvex::IO::StreamIO::IOrvexStreamReader& reader,
                            Orvex::Graphics::IOrvexTextureManager* textureManager) {
    // Released first, so any failure below leaves the chip with no texture at all rather than its
    // old one.
    releaseTexture();
    if (textureManager == nullptr || texturePath_.empty()) {
        return false;
    }
    if (!reader.open(texturePath_)) {
        textureManager->reportMissingImage(texturePath_);
        return false;
    }
    Orvex::Graphics::OxRefPtr<Orvex::Graphics::IOrvexTexture> texture;
    const bool made = textureManager->createTexture(texture.put(), &reader) >= 0 && texture != nullptr;
    reader.close();
    if (made) {
        texture_ = std::move(texture);
    }
    return made;
}

bool CChipInfo::serialize(Orvex::Serialization::OxSerializer& serializer) {
    serializer.serializeWString(texturePath_);
    if (serializer.isWriting()) {
        serializer.writeByte(autoTile_);
        return true;
    }
    return serializer.readByte(autoTile_);
}

}  // namespace Fenwarrow::Dungeon
