#pragma once

// The raw-triangle sources and targets of the mesh storages other than the standard one. Only the
// facades of MStlRawTriangleStlBase.h make them, from the storage state the mesh has.
#include "triangles/io/MStlRawTriangleStlBase.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class MStlBase;
class MStlCompactHybrid;
class MStlColorMaskTriangles;
class MStlOnDisk;
class MStlSurface;

// A source or target whose storage can fail underneath it (files of the on-disk storage): the first
// failure of the last run, empty when there was none.
class IStlStorageRunErrors
{
public:
    virtual ~IStlStorageRunErrors() = default;
    virtual std::string const& GetStorageError() const = 0;
};

// The triangles of a mesh in compact storage, in index order (the storage's surface runs are
// contiguous, so this is also surface order).
class MStlRawTriangleSourceCompact : public IStlRawTriangleSource
{
public:
    // Neither the mesh nor its storage is owned; both must outlive the source.
    MStlRawTriangleSourceCompact(MStlBase const* mesh, MStlCompactHybrid const& storage);
    // The count is the storage's triangle count (known); starts at index 0; true.
    bool StartGeneratingTriangles(MStlRawTrianglesContext& context) override;
    // The corners of the next triangle; false once every triangle was given. Colour and file
    // triangle stay as they are.
    bool GenerateTriangle(MStlRawTriangle& raw, MStlFileTriangle& file) override;
    void StopGeneratingTriangles() override {}

private:
    MStlBase const* _mesh;
    MStlCompactHybrid const* _storage;
    std::uint64_t _next = 0;
    std::uint64_t _count = 0;
};

// Replaces the content of a mesh in compact storage with the triangles of a run; they all go to the
// first surface of the main feature. Corners are shared through the storage's sorted vertex set when
// the storage's share-on-add flag is set, else every corner becomes a vertex of its own. The triangles
// of a run are held aside and enter the storage only when the run stops, so that a failed run leaves
// the content as it was.
class MStlRawTriangleTargetCompact : public IStlRawTriangleTarget
{
public:
    // Neither the mesh nor its storage is owned; both must outlive the target.
    MStlRawTriangleTargetCompact(MStlBase* mesh, MStlCompactHybrid& storage);
    // Keeps the context's colour switch and starts an empty run; the storage is not touched yet.
    void StartAddingTriangles(MStlRawTrianglesContext const& context) override;
    // Holds the triangle (degenerate ones included) for the commit; true.
    bool AddTriangle(MStlRawTriangle const& raw, MStlFileTriangle const& file) override;
    // Commits the run: clears the storage, switches vertex sharing to the share-on-add flag, with
    // colours makes the mesh's main triangle colour mask when missing, appends the held triangles with
    // their raw colours when colours are on, switches vertex sharing off and widens the mesh's cached
    // extremes by the storage's box.
    void StopAddingTriangles() override;
    // Drops the held triangles; the storage keeps its content.
    void AbortAddingTriangles() override;

private:
    void _Append(MStlRawTriangle const& raw, MStlColorMaskTriangles* colors);

    MStlBase* _mesh;
    MStlCompactHybrid* _storage;
    bool _withColors = false;
    bool _running = false;
    // A deque grows without moving what it holds: no copy of the whole run while it grows.
    std::deque<MStlRawTriangle> _held;
};

// The triangles of a mesh in on-disk storage: the surfaces of the main feature and its sub-features one
// after another, each surface's triangles in stored order.
class MStlRawTriangleSourceOnDisk : public IStlRawTriangleSource, public IStlStorageRunErrors
{
public:
    // Neither the mesh nor its storage is owned; both must outlive the source.
    MStlRawTriangleSourceOnDisk(MStlBase const* mesh, MStlOnDisk& storage);
    // The count is the storage's triangle count (known), the box that of its vertices; opens the
    // storage for reading. False when it cannot be opened.
    bool StartGeneratingTriangles(MStlRawTrianglesContext& context) override;
    // The corners of the next triangle; false at the end and when the files cannot be read (the
    // storage error then tells why). Colour and file triangle stay as they are.
    bool GenerateTriangle(MStlRawTriangle& raw, MStlFileTriangle& file) override;
    // Closes the storage's files.
    void StopGeneratingTriangles() override;
    std::string const& GetStorageError() const override { return _error; }

private:
    bool _Fail();

    MStlBase const* _mesh;
    MStlOnDisk* _storage;
    std::vector<MStlSurface*> _surfaces;
    std::size_t _surface = 0;
    std::uint64_t _inSurface = 0; // triangles of the current surface
    std::uint64_t _next = 0;      // index of the next triangle in it
    bool _open = false;
    std::string _error;
};

// Replaces the content of a mesh in on-disk storage with the triangles of a run; they all go to the
// first surface of the main feature and every triangle gets three vertices of its own. The run is
// written to the storage's spare files: the old content stays until StopAddingTriangles commits the
// new one, and a failed or aborted run leaves it as it was.
class MStlRawTriangleTargetOnDisk : public IStlRawTriangleTarget, public IStlStorageRunErrors
{
public:
    // Neither the mesh nor its storage is owned; both must outlive the target.
    MStlRawTriangleTargetOnDisk(MStlBase* mesh, MStlOnDisk& storage);
    // Opens the storage's spare files for writing, with triangle colours when the context asks.
    void StartAddingTriangles(MStlRawTrianglesContext const& context) override;
    // Appends the corners as three vertices, the triangle and, with colours, the raw colour; false
    // once the storage has failed.
    bool AddTriangle(MStlRawTriangle const& raw, MStlFileTriangle const& file) override;
    // Commits the run when the storage took every triangle: the new content replaces the old one and
    // the mesh's cached geometry (extremes included) is marked out of date. Otherwise the write is
    // discarded, the old content stays and the storage error tells why.
    void StopAddingTriangles() override;
    // Discards the write; the storage keeps the content it had before the run.
    void AbortAddingTriangles() override;
    std::string const& GetStorageError() const override { return _error; }

private:
    void _Fail();
    void _RemoveMadeSurface();

    MStlBase* _mesh;
    MStlOnDisk* _storage;
    MStlSurface* _madeSurface = nullptr; // made by this run for a main feature without surfaces
    bool _withColors = false;
    bool _open = false;
    std::uint64_t _nextVertex = 0;
    std::string _error;
};

// The source of the storage the mesh is in now, or null when that storage cannot be read.
std::shared_ptr<IStlRawTriangleSource> _CreateStorageSource(MStlBase const* mesh);
// The target of the storage the mesh is in now, or null when that storage cannot be written.
std::shared_ptr<IStlRawTriangleTarget> _CreateStorageTarget(MStlBase* mesh);
