#pragma once

#include "common/threads/StaticLocking.h"
#include "math/mathcore/MMPoint3d.h"

#include <boost/thread/locks.hpp>

#include <array>

class MStlBase;

/// Walks the vertices of a mesh in on-disk storage by index; each vertex is read when dereferenced.
class ContainerVertexIterator
{
public:
    ContainerVertexIterator(unsigned long index, MStlBase const& mesh) : _index(index), _mesh(&mesh) {}
    /// The vertex through the mesh's own transform, truncated to integers (internal units). Throws
    /// std::runtime_error when the storage cannot give it (a damaged or unreadable storage).
    MMPoint3dIntegerTypes<long> operator*() const;
    ContainerVertexIterator& operator++()
    {
        ++_index;
        return *this;
    }
    /// Compares the indices only, not the meshes.
    bool operator!=(ContainerVertexIterator const& other) const { return _index != other._index; }
    unsigned long GetIndex() const { return _index; }

private:
    unsigned long _index;
    MStlBase const* _mesh;
};

/// Walks the triangles of a mesh in on-disk storage by index.
class ContainerTriangleIterator
{
public:
    ContainerTriangleIterator(unsigned long index, MStlBase const& mesh) : _index(index), _mesh(&mesh) {}
    /// The triangle's three corners, in the order of its stored vertex indices, each read as by
    /// ContainerVertexIterator. Throws std::runtime_error when the storage cannot give them, also for a
    /// vertex index at or past the vertex count.
    std::array<MMPoint3dIntegerTypes<long>, 3> operator*() const;
    ContainerTriangleIterator& operator++()
    {
        ++_index;
        return *this;
    }
    bool operator!=(ContainerTriangleIterator const& other) const { return _index != other._index; }
    unsigned long GetIndex() const { return _index; }

private:
    unsigned long _index;
    MStlBase const* _mesh;
};

/// Read access to the vertices and triangles of a mesh held in on-disk storage, without loading it back
/// into memory. One class-wide recursive lock serialises every reader of on-disk meshes: a container holds
/// it from construction to destruction, so a second thread waits until the first has destroyed all of its
/// containers, while one thread may hold several. The mesh must stay in on-disk storage and alive while a
/// container lives; iterators are valid only while their container lives; a container is not shared
/// between threads.
class PartContainerOnDisk
{
public:
    /// Takes the class lock, then opens the mesh's on-disk storage for reading. Throws std::logic_error
    /// when the mesh is not in on-disk storage and std::runtime_error when its files cannot be opened
    /// (the lock is released again in both cases).
    explicit PartContainerOnDisk(MStlBase const& mesh);
    /// Closes the storage, then releases the lock.
    ~PartContainerOnDisk();
    PartContainerOnDisk(PartContainerOnDisk const&) = delete;
    PartContainerOnDisk& operator=(PartContainerOnDisk const&) = delete;

    ContainerVertexIterator BeginVertex() const { return ContainerVertexIterator(0, _mesh); }
    ContainerVertexIterator EndVertex() const;
    ContainerTriangleIterator BeginTriangle() const { return ContainerTriangleIterator(0, _mesh); }
    ContainerTriangleIterator EndTriangle() const;

private:
    MStlBase const& _mesh;
    boost::unique_lock<boost::recursive_mutex> _lock;
};
