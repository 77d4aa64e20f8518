#pragma once

#include "fileio/sax/MSAXPersistHelper.h"

class MStlBase;

// How textures are written.
struct MSaxStlTextureOptionsWrite
{
    bool structureOnly = false; // textures without triangle numbers, coordinates and image
};

// The persister of a mesh's textures inside the mesh's element. Texture content is not persisted by this
// library yet: Write adds nothing and HandleTag takes no element, so files without textures read and
// write unchanged and a "Textures" element of a file is skipped.
class MSaxStlTextureFactory : public MSAXPersistHelper<MStlBase>
{
public:
    // `mesh` is not owned and outlives the persister.
    explicit MSaxStlTextureFactory(MStlBase* mesh) : MSAXPersistHelper<MStlBase>(mesh) {}

    void SetOptionsWrite(MSaxStlTextureOptionsWrite const& options) { _options = options; }
    // Always true.
    bool Write(MSAXWriter& writer) const override;
    // Takes no element (false).
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;

private:
    MSaxStlTextureOptionsWrite _options;
};
