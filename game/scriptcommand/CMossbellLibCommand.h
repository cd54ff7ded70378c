#pragma once
// The "MossbellLib" module: scripts build and play sprite animations (textures cut into chips,
// a timeline of frames over them, named play ranges) on objects the module keeps or on the sprite
// of an actor or item their host lends them (its look), while that owner lives.
#include <memory>

#include "engine/animation/OxMADObject.h"
#include "engine/io/OxStreamIO.h"
#include "engine/system/shared_vector_ptr.h"
#include "game/services/CScriptCommandBase.h"
#include "graphics/include/IOrvexRenderer.h"

namespace Fenwarrow::ScriptCommand {

class CMossbellLibCommand : public CScriptCommandBase<CMossbellLibCommand> {
public:
    using Object = Orvex::MossbellLib::OxMADObject;

    // The renderer draws and makes textures; the reader opens texture files. Both must outlive
    // the module.
    CMossbellLibCommand(Orvex::Graphics::IOrvexRenderer* renderer, Orvex::IO::StreamIO::IOrvexStreamReader& reader)
        : renderer_(renderer), reader_(reader) {}

    bool registerFunctions(CScriptController& controller) override;

    Object* newObject();
    // Keeps an object its host made as one of the module's own (shared with the host), so that
    // the script reaches it as it reaches one it made.
    void keepObject(std::shared_ptr<Object> object);
    // False when the object is not one this module keeps.
    bool deleteObject(const Object* object);
    // The module's own object at that address; null for anything else.
    Object* findObject(const void* given) const;
    bool ownsObject(const Object* object) const { return findObject(object) != nullptr; }
    // The texture's index in the object, or -1 when the file does not open or no texture can be
    // made of it.
    int32_t addTexture(Object& object, const std::u16string& path);

    Orvex::Graphics::IOrvexRenderer* getRenderer() const { return renderer_; }

private:
    Orvex::Graphics::IOrvexRenderer* renderer_;
    Orvex::IO::StreamIO::IOrvexStreamReader& reader_;
    Orvex::System::shared_vector_ptr<Object> objects_;
};

}  // namespace Fenwarrow::ScriptCommand
