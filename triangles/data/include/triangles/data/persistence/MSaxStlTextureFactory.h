#pragma once

#include "fileio/sax/MSAXPersistHelper.h"

#include <cstdint>
#include <vector>

class MStlBase;
class MStlTexture;

// How textures are written.
struct MSaxStlTextureOptionsWrite
{
    bool structureOnly = false; // textures without triangle numbers, coordinates and image
};

// The persister of a mesh's textures inside the mesh's element: "Textures" with one "Texture" per
// ordinary texture that covers a triangle.
class MSaxStlTextureFactory : public MSAXPersistHelper<MStlBase>
{
public:
    // `mesh` is not owned and outlives the persister.
    explicit MSaxStlTextureFactory(MStlBase* mesh) : MSAXPersistHelper<MStlBase>(mesh) {}

    void SetOptionsWrite(MSaxStlTextureOptionsWrite const& options) { _options = options; }
    // Nothing without a texture factory; false when a texture could not be written.
    bool Write(MSAXWriter& writer) const override;
    // "Textures", and "Texture" inside it (a new texture whose content a pushed texture persister reads).
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;

private:
    MSaxStlTextureOptionsWrite _options;
};

// The persister of one texture's content. Reading checks every count against its blob before anything
// is allocated; a number naming no triangle, a short blob or more coordinate groups than numbers read is
// a read error of the mesh reader.
class MSaxStlTexture : public MSAXPersistHelper<MStlTexture>
{
public:
    MSaxStlTexture(MStlTexture* texture, MStlBase* mesh, MSaxStlTextureOptionsWrite const& options);

    // False when a blob cannot be had or a write fails.
    bool Write(MSAXWriter& writer) const override;
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    // Lists and border out of date; sizes that were not read come from the covered area.
    void InitAfterLoading() override;

private:
    bool _WriteNumbers(MSAXWriter& writer, std::vector<unsigned long> const& slots) const;
    void _ReadNumbers(MSAXReader& reader);
    void _ReadCoordinates(MSAXReader& reader);
    void _ReadPixels(MSAXReader& reader);

    MStlBase* _mesh;
    std::uint64_t _count = 0;
    std::uint64_t _width = 0;
    std::uint64_t _height = 0;
    float _aspect = 1.0f;
    bool _sizeURead = false;
    bool _sizeVRead = false;
    std::vector<unsigned long> _numbers; // the slot (mask index) of each number read, in file order
    MSaxStlTextureOptionsWrite _options;
};
