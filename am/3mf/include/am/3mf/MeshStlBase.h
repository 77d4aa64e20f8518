#pragma once

#include "am/3mf/Materials.h"
#include "am/3mf/Object.h"

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

class MStlBase;
class MStlTriangle;
class MStlTexture;

namespace Format_3MF
{

class Package;
class ModelFile;
class Texture2D;

/// The content of an object that carries a triangle mesh (standard storage), written as the
/// "vertices" and "triangles" of its "mesh" element, in XML or as binary records.
class MeshStlBase : public Item, public IReferenced
{
public:
    /// One property reference of a triangle: a group and the indices of its three corners.
    struct TriangleProperty
    {
        IPropertyGroup* group = nullptr;
        std::int32_t p1 = -1;
        std::int32_t p2 = -1;
        std::int32_t p3 = -1;
    };

    /// A mesh object around `mesh` (not owned; may be null) of `model` in `package`.
    MeshStlBase(MStlBase* mesh, Package* package, ModelFile* model);
    ~MeshStlBase() override;

    /// Sets the mesh; a mesh owned so far is deleted when it is another one.
    void SetStl(MStlBase* mesh, bool owned);
    /// The mesh; with `release` the caller takes it.
    MStlBase* GetStl(bool release);
    bool GetOwnStl() const { return _ownsMesh; }
    /// The mesh, ownership unchanged.
    MStlBase* GetMesh() const { return _mesh; }
    Package* GetPackage() const { return _package; }
    ModelFile* GetModelFile() const { return _model; }
    Object* GetOwningObject() const { return _owner; }
    void SetOwningObject(Object* owner) { _owner = owner; }

    /// Creates the per-triangle property references when there are none.
    void InitTriangleProperties();
    /// The property references of a triangle; null when it has none.
    std::vector<TriangleProperty> const* GetTriangleProperties(MStlTriangle const* triangle) const;
    /// Sets the property references of a triangle (InitTriangleProperties first).
    void SetTriangleProperties(MStlTriangle const* triangle, std::vector<TriangleProperty> properties);
    bool HasTriangleProperties() const { return _properties != nullptr; }

    ISAXPersistHelper* _CreateSaxHandlerRead(PackageReadContext* ctx) override;
    ISAXPersistHelper* _CreateSaxHandlerWrite(PackageWriteContext* ctx) const override;
    /// Turns the mesh's triangle colours and textures into property groups of the model part (with
    /// texture resources and image parts in the package) and per-triangle references; a triangle with
    /// a colour and textures refers to a multi-property group.
    void _OnStartWriting(PackageWriteContext* ctx) override;
    void _OnStopWriting(PackageWriteContext*) override {}
    void _OnStartReading(PackageReadContext*) override {}
    /// Applies the references read: colours, and texture coordinates on mesh textures.
    void _OnStopReading(PackageReadContext* ctx) override;
    /// Applies one reference to one triangle (multi-properties layer by layer).
    void _AssignProperty(MStlTriangle& triangle, TriangleProperty const& property);
    /// The mesh texture for a read texture, made on first use with the texture's picture and named
    /// after its part's file name.
    MStlTexture* GetTexture(Texture2D* texture);

    /// Textures made on the mesh while reading.
    std::map<Texture2D*, MStlTexture*> textures;

private:
    MStlBase* _mesh;
    Package* _package;
    ModelFile* _model;
    Object* _owner = nullptr;
    std::unique_ptr<std::unordered_map<MStlTriangle const*, std::vector<TriangleProperty>>> _properties;
    bool _ownsMesh = false;
};

} // namespace Format_3MF
