/*
 * Gives iterator access to the vertices and triangles of a mesh kept on disk, reading values when
 * an iterator is dereferenced. The container holds a class-wide lock and the open files for its
 * lifetime, so iterators may be dereferenced only while it exists. Failed reads end in a
 * std::runtime_error.
 */
#include "analysis/nesting/PartContainerOnDisk.h"

#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/storage/MStlOnDisk.h"

#include <stdexcept>
#include <string>

namespace
{
// Reading moves the storage's file positions, which is why the reads are not const; the container owns
// those positions for its life under the class lock.
MStlOnDisk& StorageOf(MStlBase const& mesh)
{
    return const_cast<MStlBase&>(mesh).GetHybrid().GetOnDisk();
}

[[noreturn]] void FailRead(MStlOnDisk const& storage, std::string const& what)
{
    std::string message = "on-disk mesh storage: cannot read " + what;
    if (!storage.GetError().empty())
        message += ": " + storage.GetError();
    throw std::runtime_error(message);
}

MMPoint3dIntegerTypes<long> ReadVertex(MStlOnDisk& storage, unsigned long index)
{
    long x = 0, y = 0, z = 0;
    if (!storage.GetVertex(index, x, y, z, true))
        FailRead(storage, "vertex " + std::to_string(index) + " of " + std::to_string(storage.GetNumVertices()));
    return MMPoint3dIntegerTypes<long>(x, y, z);
}
} // namespace

MMPoint3dIntegerTypes<long> ContainerVertexIterator::operator*() const
{
    return ReadVertex(StorageOf(*_mesh), _index);
}

// Each dereference costs four reads, one for the vertex indices and three for the vertices, and
// returns values, so a caller should keep the result instead of repeating it.
std::array<MMPoint3dIntegerTypes<long>, 3> ContainerTriangleIterator::operator*() const
{
    MStlOnDisk& storage = StorageOf(*_mesh);
    unsigned long a = 0, b = 0, c = 0;
    if (!storage.GetTriangle(_index, a, b, c))
        FailRead(storage, "triangle " + std::to_string(_index));
    return {ReadVertex(storage, a), ReadVertex(storage, b), ReadVertex(storage, c)};
}

// The lock is taken before the storage is touched. If the body throws, the lock member is still
// released, but the destructor does not run.
PartContainerOnDisk::PartContainerOnDisk(MStlBase const& mesh)
    : _mesh(mesh), _lock(StdBase::StaticLocking<PartContainerOnDisk>::mg_mutex)
{
    if (mesh.GetHybrid().GetState() != MStlHybrid::OnDisk)
        throw std::logic_error("PartContainerOnDisk: the mesh is not in on-disk storage");
    MStlOnDisk& storage = StorageOf(mesh);
    if (!storage.OpenRead())
        FailRead(storage, "its files");
}

// The files close while the lock is still held, because members are destroyed after this body.
PartContainerOnDisk::~PartContainerOnDisk()
{
    StorageOf(_mesh).Close();
}

// The index equals the vertex count, one past the last vertex, so this iterator serves for
// comparison only.
ContainerVertexIterator PartContainerOnDisk::EndVertex() const
{
    return ContainerVertexIterator(_mesh.GetHybrid().GetOnDisk().GetNumVertices(), _mesh);
}

ContainerTriangleIterator PartContainerOnDisk::EndTriangle() const
{
    return ContainerTriangleIterator(_mesh.GetHybrid().GetOnDisk().GetNumTriangles(), _mesh);
}
