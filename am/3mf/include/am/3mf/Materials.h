#pragma once

#include "am/3mf/Object.h"
#include "am/3mf/PackageFile.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Format_3MF
{

class ModelFile;

/// Base of the property values that groups hold.
class IProperty
{
public:
    virtual ~IProperty() = default;
};

/// A base material of the 3MF core. Packed colours hold red in bits 0 to 7, green in 8 to
/// 15 and blue in 16 to 23.
struct BaseMaterial : IProperty
{
    BaseMaterial() = default;
    BaseMaterial(std::string n, unsigned int colour) : name(std::move(n)), displayColor(colour) {}
    std::string name;
    unsigned int displayColor = 0;
    /// Ordered by name alone: two materials of one name are the same entry of a group's index.
    bool operator<(BaseMaterial const& other) const { return name < other.name; }
};

/// A colour of a colour group (packed as above).
struct Color : IProperty
{
    Color() = default;
    explicit Color(unsigned int c) : color(c) {}
    unsigned int color = 0;
    bool operator<(Color const& other) const { return color < other.color; }
};

/// A texture coordinate of a texture-coordinate group.
struct Texture2DCoord : IProperty
{
    Texture2DCoord() = default;
    Texture2DCoord(float uu, float vv) : u(uu), v(vv) {}
    float u = 0.0f;
    float v = 0.0f;
    bool operator<(Texture2DCoord const& other) const { return u < other.u || (u == other.u && v < other.v); }
};

/// One entry of a multi-property group: a position in each of the group's property groups.
struct MultiProperty : IProperty
{
    MultiProperty() = default;
    explicit MultiProperty(std::vector<int> i) : indices(std::move(i)) {}
    std::vector<int> indices;
    bool operator<(MultiProperty const& other) const
    {
        if (indices.size() != other.indices.size())
            return indices.size() < other.indices.size();
        return indices < other.indices;
    }
};

/// A resource whose entries triangles refer to by position ("pid" with "p1" to "p3").
class IPropertyGroup : public IReferenced
{
public:
    /// The number of values; positions run from 0 below it.
    virtual std::size_t GetSize() const = 0;
};

/// A property group over values of type T, with an index that finds equal values again.
template <class T> class PropertyGroup : public IPropertyGroup
{
public:
    /// Appends `value` and answers its position. With `deduplicate` a value the index holds already
    /// answers the position recorded for it and nothing is appended.
    std::int32_t AddValue(T const& value, bool deduplicate)
    {
        std::int32_t const position = static_cast<std::int32_t>(values.size());
        if (deduplicate)
        {
            auto const [found, added] = index.emplace(value, position);
            if (!added)
                return found->second;
        }
        values.push_back(value);
        return position;
    }
    std::size_t GetSize() const override { return values.size(); }

    std::map<T, std::int32_t> index;
    std::deque<T> values;
};

class BaseMaterialGroup : public PropertyGroup<BaseMaterial>
{
};
class ColorGroup : public PropertyGroup<Color>
{
};
class Texture2DGroup : public PropertyGroup<Texture2DCoord>
{
public:
    tReferenceID textureId = -1; ///< the Texture2D the coordinates lie in
};
class MultiPropertyGroup : public PropertyGroup<MultiProperty>
{
public:
    std::vector<tReferenceID> propertyIds; ///< the combined groups, in layer order
};

/// The image part of a texture. Pixels are 64-bit cells holding a 32-bit colour as the mesh's bitmaps
/// do: red in bits 0 to 7, green 8 to 15, blue 16 to 23 and alpha 24 to 31. Written as PNG; a part read
/// is decoded from PNG, and an empty or undecodable part gives a 2 x 2 placeholder.
class Image2D : public IPackageFile
{
public:
    /// Sets the size; cells kept keep their values (no re-layout), cells added are 0.
    void Create(std::uint64_t width, std::uint64_t height);
    void SetPixel(std::uint64_t x, std::uint64_t y, std::uint64_t value) { pixels[y * width + x] = value; }
    std::uint64_t GetPixel(std::uint64_t x, std::uint64_t y) const { return pixels[y * width + x]; }
    /// The 2 x 2 checker of transparent black and opaque white.
    void MakePlaceholder();

    std::vector<std::uint64_t> pixels;
    std::uint64_t width = 0;
    std::uint64_t height = 0;

protected:
    void _OnRead(std::string const& path, PackageReadContext* ctx) override;
    bool _OnWrite(std::string const& path, PackageWriteContext* ctx) override;
};

/// A package file that reads and writes through another one (not owned).
class Image2DFile : public IPackageFile
{
public:
    explicit Image2DFile(IPackageFile* file) : _file(file) {}

protected:
    void _OnRead(std::string const& path, PackageReadContext* ctx) override { _file->Read(path, ctx); }
    bool _OnWrite(std::string const& path, PackageWriteContext* ctx) override { return _file->Write(path, ctx); }

private:
    IPackageFile* _file;
};

/// A 2D texture of the material extension: a resource with its image part.
class Texture2D : public IReferenced
{
public:
    struct Box
    {
        float u1 = 0.0f, u2 = 1.0f, v1 = 0.0f, v2 = 1.0f;
    };
    Image2D image;
    std::string path;        ///< "path": the image's part name
    std::string contentType; ///< "contenttype"
    std::string tileStyleU;  ///< kept, neither written nor read
    std::string tileStyleV;  ///< kept, neither written nor read
    Box box;
};

/// The property resources of one model part, each list in creation order (also the writing order).
class Materials
{
public:
    explicit Materials(ModelFile* model) : _model(model) {}
    Materials(Materials const&) = delete;
    Materials& operator=(Materials const&) = delete;

    ModelFile* GetModelFile() const { return _model; }
    /// The first multi-property group over exactly these ids; a new registered one when there is none.
    MultiPropertyGroup* GetMultiPropertyGroup(std::vector<tReferenceID> const& ids);
    /// The texture part name of a mesh texture's name: a safe base name, made unique among the textures
    /// of this part ("/3D/Textures2D/name.png", "/3D/Textures2D/name(2).png", ...).
    std::string UniqueTexturePath(std::string const& name) const;

    /// Declares the material namespace ("m") when a group other than base materials is there.
    void _OnStartWriting(PackageWriteContext* ctx);
    void _OnStopWriting(PackageWriteContext*) {}
    void _OnStartReading(PackageReadContext*) {}
    void _OnStopReading(PackageReadContext*) {}

    std::vector<std::unique_ptr<BaseMaterialGroup>> baseMaterials;
    std::vector<std::unique_ptr<ColorGroup>> colorGroups;
    std::vector<std::unique_ptr<Texture2D>> textures;
    std::vector<std::unique_ptr<Texture2DGroup>> textureGroups;
    std::vector<std::unique_ptr<MultiPropertyGroup>> multiProperties;

private:
    ModelFile* _model;
};

/// "#rrggbb" in lower case; the top byte is not written.
std::string EncodeColor(unsigned int const& color);
/// The packed colour of "#rrggbb" or "#rrggbbaa" (alpha ignored); 0 for a text without "#". A pair is
/// read up to its first character that is no hexadecimal digit (0 when it starts with one). Throws
/// Exception for a text of another length.
unsigned int DecodeColor(std::string const& text);
std::string FormatReferenced(IReferenced const& resource);
/// Fixed notation with four decimals (0.2500).
std::string FormatUVCoordinate(float const& value);
/// The values in decimal separated by single blanks.
std::string FormatIDs(std::vector<tReferenceID> const& ids);
std::string FormatIndices(std::vector<int> const& indices);

} // namespace Format_3MF
