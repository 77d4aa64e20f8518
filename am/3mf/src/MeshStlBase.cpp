/*
 * Holds the link between a mesh object and its triangle mesh, which it deletes only while it owns
 * it, and the property references of single triangles. The property map is made on first need, so
 * a mesh without properties carries none. Reading and writing are handed to new handlers that work
 * on this object.
 */
#include "am/3mf/MeshStlBase.h"

#include "MeshStlBaseHandlers.h"
#include "triangles/data/mesh/MStlBase.h"

namespace Format_3MF
{

MeshStlBase::MeshStlBase(MStlBase* mesh, Package* package, ModelFile* model)
    : _mesh(mesh), _package(package), _model(model)
{
}

MeshStlBase::~MeshStlBase()
{
    if (_ownsMesh)
        delete _mesh;
}

void MeshStlBase::SetStl(MStlBase* mesh, bool owned)
{
    // Setting the same mesh again must not delete it; then only the ownership changes.
    if (_ownsMesh && mesh != _mesh)
        delete _mesh;
    _mesh = mesh;
    _ownsMesh = owned;
}

MStlBase* MeshStlBase::GetStl(bool release)
{
    if (release)
        _ownsMesh = false;
    return _mesh;
}

void MeshStlBase::InitTriangleProperties()
{
    if (!_properties)
        _properties = std::make_unique<std::unordered_map<MStlTriangle const*, std::vector<TriangleProperty>>>();
}

std::vector<MeshStlBase::TriangleProperty> const* MeshStlBase::GetTriangleProperties(MStlTriangle const* triangle) const
{
    if (!_properties)
        return nullptr;
    auto const found = _properties->find(triangle);
    // An empty list counts as no properties, so callers get null for both.
    return found != _properties->end() && !found->second.empty() ? &found->second : nullptr;
}

void MeshStlBase::SetTriangleProperties(MStlTriangle const* triangle, std::vector<TriangleProperty> properties)
{
    InitTriangleProperties();
    (*_properties)[triangle] = std::move(properties);
}

ISAXPersistHelper* MeshStlBase::_CreateSaxHandlerRead(PackageReadContext* ctx)
{
    return new MeshStlBaseRead(this, ctx);
}

ISAXPersistHelper* MeshStlBase::_CreateSaxHandlerWrite(PackageWriteContext* ctx) const
{
    return new MeshStlBaseWrite(this, ctx);
}

} // namespace Format_3MF
