#pragma once

#include "triangles/io/MStlRawTrianglePipeline.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class MStlBase;
class MStlCornerTable;
namespace TrevSDK::Triangles::Data
{
class MeshWorkerGroup;
}
struct MStlCornerSlot;
class MStlPoint;
class MStlSurface;
class MStlTriangle;
class MStlTriangleList;
template <class T> struct DLIST_ELEMENT;
template <class T> struct SLIST_ELEMENT;

// Reads the triangles of a mesh, whatever its storage, as raw triangles (corners in internal units,
// colours left alone). The storage is looked at once, at construction; a mesh whose storage cannot be
// read here gives a source that starts with false.
class MStlRawTriangleSourceStlBase : public IStlRawTriangleSource
{
public:
    // The mesh is not owned and must outlive the source.
    explicit MStlRawTriangleSourceStlBase(MStlBase const* mesh);
    // Hands on to the concrete source; false without one.
    bool StartGeneratingTriangles(MStlRawTrianglesContext& context) override;
    bool GenerateTriangle(MStlRawTriangle& raw, MStlFileTriangle& file) override;
    void StopGeneratingTriangles() override;
    // Why the last run ended early (the files of an on-disk storage could not be read), or empty.
    std::string GetStorageError() const;

private:
    MStlBase const* _mesh;
    std::shared_ptr<IStlRawTriangleSource> _source;
};

// The triangles of a mesh in standard storage: the main feature's surfaces (sub-features included)
// one after another, each surface's triangles in list order.
class MStlRawTriangleSourceStandard : public IStlRawTriangleSource
{
public:
    // The mesh is not owned and must outlive the source.
    explicit MStlRawTriangleSourceStandard(MStlBase const* mesh);
    // The count is the main feature's triangle count (known); stands on the first triangle; true.
    bool StartGeneratingTriangles(MStlRawTrianglesContext& context) override;
    // Copies the corners of the current triangle; false at the end. Colour and file triangle stay.
    bool GenerateTriangle(MStlRawTriangle& raw, MStlFileTriangle& file) override;
    void StopGeneratingTriangles() override {}

private:
    void _SkipEmptySurfaces();

    MStlBase const* _mesh;
    std::vector<MStlSurface*> _surfaces;
    std::size_t _surface = 0;
    DLIST_ELEMENT<MStlTriangle> const* _current = nullptr;
};

// Adds raw triangles to a mesh, whatever its storage; the concrete target is chosen at every
// StartAddingTriangles from the storage state the mesh has then.
class MStlRawTriangleTargetStlBase : public IStlRawTriangleTarget
{
public:
    // The mesh is not owned and must outlive the target.
    explicit MStlRawTriangleTargetStlBase(MStlBase* mesh);
    // The mesh the triangles go to.
    MStlBase* GetStl() const { return _mesh; }
    void StartAddingTriangles(MStlRawTrianglesContext const& context) override;
    // Hands on; false when no concrete target could be made for the mesh's storage, when the standard
    // storage refuses the triangle and when the storage failed.
    bool AddTriangle(MStlRawTriangle const& raw, MStlFileTriangle const& file) override;
    // Hands the batch on as it is.
    void AddTriangles(MStlRawTriangleBatch const& batch) override;
    bool AddSurface(std::string const& name) override;
    void StopAddingTriangles() override;
    // Hands on: the mesh keeps the content it had before the run, whatever its storage.
    void AbortAddingTriangles() override;
    // Why the storage did not take every triangle of the last run (the files of an on-disk storage
    // could not be written), or empty.
    std::string GetStorageError() const;

private:
    MStlBase* _mesh;
    std::shared_ptr<IStlRawTriangleTarget> _target;
};

// Adds raw triangles to a mesh in standard storage, after what it already holds. Corners with equal
// coordinates become one point where the mesh's sorted point list shares them (an existing point of the
// mesh included). During a run the list is kept unsorted and equal corners are found through a hash
// of the coordinates; StopAddingTriangles (or destruction) sorts it again once.
class MStlRawTriangleTargetStandard : public IStlRawTriangleTarget
{
public:
    // The mesh is not owned and must outlive the target.
    explicit MStlRawTriangleTargetStandard(MStlBase* mesh);
    // Restores the point list's sort mode when a run was not stopped.
    ~MStlRawTriangleTargetStandard() override;
    MStlRawTriangleTargetStandard(MStlRawTriangleTargetStandard const&) = delete;
    MStlRawTriangleTargetStandard& operator=(MStlRawTriangleTargetStandard const&) = delete;
    // Keeps the context's colour switch, reserves room for the context's count of triangles when it is
    // at most 999 999 (a larger count reserves nothing) and switches the per-point neighbour arrays off
    // until StopAddingTriangles.
    void StartAddingTriangles(MStlRawTrianglesContext const& context) override;
    // The first name goes to the mesh's main surface, each later one to a new surface of the main
    // feature; true.
    bool AddSurface(std::string const& name) override;
    // Adds the triangle to the current surface (the main surface before any AddSurface) with the raw
    // colour when colours are on, undefined otherwise; false when the mesh refuses it (two corners at
    // one point).
    bool AddTriangle(MStlRawTriangle const& raw, MStlFileTriangle const& file) override;
    // Takes the batch as AddTriangle one by one would; while corners share points, several threads of
    // the thread settings find the batch's corners in the table first. With more than one thread the
    // batch's points are then made on a thread of the run while the caller goes on (the next batch's
    // corners are found meanwhile), and its triangles on another one while the points of the next batch
    // are made; every other call of the run waits for both first, so the mesh gets the same points and
    // triangles in the same order. Not while anybody listens to the mesh.
    void AddTriangles(MStlRawTriangleBatch const& batch) override;
    // Sorts the point list again, rebuilds the neighbour arrays and trims them to size.
    void StopAddingTriangles() override;
    // Takes out again what the run added (triangles, points, surfaces, the main surface's name), then
    // stops as StopAddingTriangles does: the mesh holds what it held before the run.
    void AbortAddingTriangles() override;

private:
    // A triangle taken but not entered yet: its corners' table slots are being fetched meanwhile.
    struct Pending
    {
        MMPoint3dIntegerTypes<long> corners[3];
        MStlColor color;
    };
    static constexpr std::size_t Ahead = 16; // triangles taken before the first of them is entered
    // A batch being entered on the run's threads: the points of its corners and its colours.
    struct Entering
    {
        std::vector<MStlPoint*> points; // of each corner
        std::vector<MStlColor> colors;  // of each triangle, when the run takes colours
        std::size_t count = 0;          // triangles
    };

    MStlPoint* _AddCorner(MMPoint3dIntegerTypes<long> const& corner);
    bool _Enter(MMPoint3dIntegerTypes<long> const* corners, MStlColor const& color);
    bool _EnterTriangle(MStlPoint* const* points, MStlColor const& color);
    // Makes the points and triangles of placed corners in order (slots as Place left them).
    void _EnterPlaced(MStlRawTriangle const* triangles, std::size_t count, MStlCornerSlot* const* slots);
    // The two steps of entering a placed batch on the run's threads: the points of its corners in order
    // (from _enteredSlots and _wideCorners), then its triangles.
    void _MakePoints(Entering& entering);
    void _MakeTriangles(Entering const& entering);
    // Waits for the points being made; throws what their thread threw.
    void _WaitForPoints();
    // Waits for every batch being entered and enters the triangles of one whose points are made; throws
    // what a thread of it threw.
    void _Finish();
    // Enters the taken triangles in the order they came.
    void _EnterPending();
    void _RestoreSortMode();
    void _RemoveAdded();

    MStlBase* _mesh;
    bool _withColors = true;
    MStlSurface* _surface = nullptr;
    bool _sharing = false;      // the list was sorted: equal corners share one point
    unsigned int _sortMode = 0; // the sort mode to restore while _sharing
    std::unique_ptr<MStlCornerTable> _points; // equal corners to their point while _sharing
    // While _sharing triangles go through this ring, so that the table's slots of the corners of the
    // next triangles are on their way from memory while one is entered; the order stays the same.
    Pending _pending[Ahead];
    std::size_t _pendingFirst = 0, _pendingCount = 0;
    std::vector<MStlCornerSlot*> _slots; // of the corners of the batch being added
    // A placed batch is entered in two steps on two threads of the run: one makes the points of its
    // corners in order (while _makingPoints, on _workers), the other then makes its triangles (while
    // _makingTriangles, on _triangleWorkers) while the first goes on with the points of the next batch.
    // Each step keeps what it needs, since the caller reuses its batch: the slots of the corners whose
    // points are being made, the coordinates of the corners without a slot (with their numbers), and for
    // each of the two batches in hand the points of its corners and its colours.
    std::vector<MStlCornerSlot*> _enteredSlots;
    std::vector<std::pair<std::size_t, MMPoint3dIntegerTypes<long>>> _wideCorners;
    Entering _entering[2];
    unsigned int _making = 0;       // the one of _entering whose points are made last
    bool _makingPoints = false;     // points of _entering[_making] being made
    bool _pointsMade = false;       // _entering[_making] has its points, its triangles are not started
    bool _makingTriangles = false;  // triangles of _entering[1 - _making] (or the run's triangle pool)
    bool _makingPool = false;       // the task of _makingTriangles makes the run's triangle pool
    std::size_t _pointsAtMost = 0;
    // What the run added, for AbortAddingTriangles: the list holds no sort during a run, so new points
    // follow the tail it had at the start; every triangle goes to the tail of its surface's list, so the
    // run's triangles are the last ones of the lists, kept as the stretches the run filled in turn (a list
    // and its number of new triangles) rather than one entry per triangle.
    std::vector<std::pair<MStlTriangleList*, unsigned long>> _addedStretches;
    SLIST_ELEMENT<MStlPoint>* _oldTail = nullptr;
    unsigned long _oldPoints = 0;
    unsigned long _surfacesBefore = 0;
    bool _started = false;
    MStlSurface* _mainSurface = nullptr;
    std::string _mainName;
    bool _mainHadName = false;
    // The threads of the run's batches, kept from its first batch to its end (last: they go first, and
    // wait for the batch being entered).
    std::unique_ptr<TrevSDK::Triangles::Data::MeshWorkerGroup> _workers;
    std::unique_ptr<TrevSDK::Triangles::Data::MeshWorkerGroup> _triangleWorkers;
};
