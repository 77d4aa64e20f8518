#include "triangles/io/MStlRawTriangleStlBase.h"

#include "MStlCornerTable.h"
#include "MStlRawTriangleStorages.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MeshWorkers.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace
{
// A count of triangles up to this many reserves room for them all; a larger one reserves nothing up
// front, and the pools then grow as triangles come.
constexpr unsigned long long MaxReservedTriangles = 999999;
// Batches of fewer triangles go one by one; a thread places the corners of this many triangles at
// least, and at most this many threads do (each of them goes through the hashes of all corners of the
// batch).
constexpr std::size_t MinBatch = 1024;
constexpr std::size_t MinTrianglesPerThread = 4096;
constexpr unsigned int MostPlacingThreads = 4;
// A triangle pool for this many triangles at least (and a thread for it) is made on a thread of the run.
constexpr std::size_t MinPooledTrianglesAside = 65536;
} // namespace

MStlRawTriangleTargetStlBase::MStlRawTriangleTargetStlBase(MStlBase* mesh) : _mesh(mesh) {}

void MStlRawTriangleTargetStlBase::StartAddingTriangles(MStlRawTrianglesContext const& context)
{
    // A storage that cannot be written keeps the target made before (if any).
    if (std::shared_ptr<IStlRawTriangleTarget> target = _CreateStorageTarget(_mesh))
        _target = std::move(target);
    if (_target)
        _target->StartAddingTriangles(context);
}

bool MStlRawTriangleTargetStlBase::AddTriangle(MStlRawTriangle const& raw, MStlFileTriangle const& file)
{
    return _target && _target->AddTriangle(raw, file);
}

void MStlRawTriangleTargetStlBase::AddTriangles(MStlRawTriangleBatch const& batch)
{
    if (_target)
        _target->AddTriangles(batch);
}

bool MStlRawTriangleTargetStlBase::AddSurface(std::string const& name)
{
    return _target && _target->AddSurface(name);
}

void MStlRawTriangleTargetStlBase::StopAddingTriangles()
{
    if (_target)
        _target->StopAddingTriangles();
}

void MStlRawTriangleTargetStlBase::AbortAddingTriangles()
{
    if (_target)
        _target->AbortAddingTriangles();
}

std::string MStlRawTriangleTargetStlBase::GetStorageError() const
{
    auto const* run = dynamic_cast<IStlStorageRunErrors const*>(_target.get());
    return run != nullptr ? run->GetStorageError() : std::string();
}

MStlRawTriangleTargetStandard::MStlRawTriangleTargetStandard(MStlBase* mesh)
    : _mesh(mesh), _points(std::make_unique<MStlCornerTable>())
{
}

MStlRawTriangleTargetStandard::~MStlRawTriangleTargetStandard()
{
    // A run not stopped keeps every triangle it took.
    try
    {
        _Finish();
    }
    catch (...)
    {
    }
    try
    {
        _EnterPending();
    }
    catch (...)
    {
    }
    _RestoreSortMode();
}

void MStlRawTriangleTargetStandard::_RestoreSortMode()
{
    if (!_sharing)
        return;
    _sharing = false;
    _points->Clear();
    // One sort at the end costs far less than keeping the list sorted through every insertion.
    _mesh->GetPointList().SetSortMode(_sortMode, false, false);
}

MStlPoint* MStlRawTriangleTargetStandard::_AddCorner(MMPoint3dIntegerTypes<long> const& corner)
{
    if (!_sharing)
        return _mesh->AddPoint(corner.x, corner.y, corner.z, false);
    return _points->FindOrAdd(corner, [&] { return _mesh->AddPoint(corner.x, corner.y, corner.z, false); });
}

void MStlRawTriangleTargetStandard::StartAddingTriangles(MStlRawTrianglesContext const& context)
{
    _Finish();
    _EnterPending();
    _withColors = context.withColors;
    _surface = nullptr;
    _addedStretches.clear();
    _started = true;
    _mainSurface = nullptr;
    _mainHadName = false;
    _mainName.clear();
    _surfacesBefore = _mesh->GetMainFeature()->GetNumSurfaces(false);
    // A modest count has its triangle pool made at its size once, rather than block by block while the
    // triangles are entered.
    if (context.numberOfTriangles <= MaxReservedTriangles)
    {
        // With several threads a thread of the run makes the pool while the first batch is read and its
        // points are made (the triangles of the batch wait for it): nothing else touches the pool
        // meanwhile.
        unsigned long const n = static_cast<unsigned long>(context.numberOfTriangles);
        if (TrevSDK::Triangles::Data::WorkerThreadCount(n, MinPooledTrianglesAside) > 1)
        {
            if (!_triangleWorkers)
                _triangleWorkers = std::make_unique<TrevSDK::Triangles::Data::MeshWorkerGroup>();
            _makingTriangles = _makingPool = true;
            _triangleWorkers->Start([this, n] { _mesh->SetTriangleBufferSize(n); });
        }
        else
            _mesh->SetTriangleBufferSize(n);
    }
    _mesh->SetKeepNeighbourInfo(false);
    _mesh->GetProperties().InvalidateExtremes();

    _RestoreSortMode();
    MStlPointList& list = _mesh->GetPointList();
    _sortMode = list.GetSortMode();
    _sharing = _sortMode != 0;
    if (_sharing)
    {
        // A closed mesh has about half as many points as triangles; the table grows past that. A known
        // count is the real one (a binary file's is bounded by the records the file holds), so the table
        // is made at its full size at once; another count reserves a capped amount only.
        unsigned long long const points = context.numberOfTriangles / 2 + 1;
        std::size_t const expected = static_cast<std::size_t>(
            context.countKnown ? points : std::min<unsigned long long>(points, 1ull << 21));
        _points->Reserve(list.GetNumberOfPoints() + expected);
        for (auto* node = list.GetFirstPoint(); node != nullptr; node = node->next)
        {
            MMPoint3dIntegerTypes<long> p;
            node->element.Get(p);
            _points->FindOrAdd(p, [node] { return &node->element; });
        }
        list.SetSortMode(0, false, false);
    }
    // Unsorted (mode 0) the list appends every new point at its tail.
    _oldPoints = list.GetNumberOfPoints();
    _oldTail = list.GetLastPoint();
}

bool MStlRawTriangleTargetStandard::AddSurface(std::string const& name)
{
    // Making the triangle pool touches no surface: the pool is waited for here only once a batch has
    // gone to the threads (its triangles belong to the surface before).
    if (!_makingPool || _makingPoints || _pointsMade)
        _Finish();
    _EnterPending();
    _surface =
        _surface == nullptr ? _mesh->GetMainSurface() : _mesh->GetMainFeature()->AddNewSurface(nullptr);
    if (_surface == nullptr)
        return false;
    if (_mainSurface == nullptr)
    {
        _mainSurface = _surface;
        _mainHadName = _surface->HasOwnName();
        if (_mainHadName)
            _mainName = _surface->GetName();
    }
    _surface->SetName(name.c_str());
    return true;
}

bool MStlRawTriangleTargetStandard::AddTriangle(MStlRawTriangle const& raw, MStlFileTriangle const&)
{
    _Finish();
    if (!_sharing)
        return _Enter(raw.corners, raw.color);
    if (_pendingCount == Ahead)
    {
        Pending const& first = _pending[_pendingFirst];
        _Enter(first.corners, first.color);
        _pendingFirst = (_pendingFirst + 1) % Ahead;
        --_pendingCount;
    }
    Pending& next = _pending[(_pendingFirst + _pendingCount) % Ahead];
    ++_pendingCount;
    for (int i = 0; i < 3; ++i)
    {
        next.corners[i] = raw.corners[i];
        _points->Prefetch(raw.corners[i]);
    }
    next.color = raw.color;
    // Sharing, two corners make one point exactly when their coordinates are equal: the mesh will refuse
    // the triangle (its corners still become points, in their turn).
    auto same = [](MMPoint3dIntegerTypes<long> const& a, MMPoint3dIntegerTypes<long> const& b) {
        return a.x == b.x && a.y == b.y && a.z == b.z;
    };
    return !same(raw.corners[0], raw.corners[1]) && !same(raw.corners[1], raw.corners[2]) &&
           !same(raw.corners[0], raw.corners[2]);
}

bool MStlRawTriangleTargetStandard::_Enter(MMPoint3dIntegerTypes<long> const* corners, MStlColor const& color)
{
    MStlPoint* p[3];
    for (int i = 0; i < 3; ++i)
        p[i] = _AddCorner(corners[i]);
    return _EnterTriangle(p, color);
}

void MStlRawTriangleTargetStandard::AddTriangles(MStlRawTriangleBatch const& batch)
{
    std::size_t const n = batch.Size();
    unsigned int const threads =
        std::min(MostPlacingThreads, TrevSDK::Triangles::Data::WorkerThreadCount(n, MinTrianglesPerThread));
    if (!_sharing || n < MinBatch)
    {
        for (std::size_t i = 0; i < n; ++i)
            AddTriangle(batch.raw[i], batch.file[i]);
        return;
    }
    _EnterPending();
    _slots.resize(3 * n);
    if (!_workers)
        _workers = std::make_unique<TrevSDK::Triangles::Data::MeshWorkerGroup>();
    // While the batches before are entered this thread alone places the corners: the threads entering
    // them and the ones reading the next batch keep the other cores busy, so a thread placing beside
    // it would wait for a core at each of the steps they share, and the caller with it.
    bool placed = _makingPoints && _points->PlaceBeside(batch.raw.data(), n, _slots.data(), _pointsAtMost);
    _WaitForPoints();
    if (!placed && !_points->Place(batch.raw.data(), n, _slots.data(), threads, _workers.get()))
    {
        _Finish();
        for (std::size_t i = 0; i < n; ++i)
            _Enter(batch.raw[i].corners, batch.raw[i].color);
        return;
    }
    // Listeners of what entering raises are told on the thread that changes the mesh, in the order of
    // entering one by one (each triangle after its new points).
    bool const listened =
        _mesh->_HasCallbacks(STL_EVENT_POINT_ADDED) || _mesh->_HasCallbacks(STL_EVENT_TRIANGLE_ADDED);
    if (threads < 2 || listened)
    {
        _Finish();
        _EnterPlaced(batch.raw.data(), n, _slots.data());
        return;
    }
    // The batch before has its points: its triangles are made on the second thread (once those of the
    // batch before it are), while the first makes the points of this batch.
    if (std::exchange(_makingTriangles, false))
    {
        _makingPool = false;
        _triangleWorkers->Wait();
    }
    if (std::exchange(_pointsMade, false))
    {
        if (!_triangleWorkers)
            _triangleWorkers = std::make_unique<TrevSDK::Triangles::Data::MeshWorkerGroup>();
        Entering const& made = _entering[_making];
        _makingTriangles = true;
        _triangleWorkers->Start([this, &made] { _MakeTriangles(made); });
    }
    _making = 1 - _making;
    Entering& entering = _entering[_making];
    entering.count = n;
    entering.points.resize(3 * n);
    // The colours are kept only when the run takes them (a pass over the whole batch).
    entering.colors.resize(_withColors ? n : 0);
    if (_withColors)
        for (std::size_t i = 0; i < n; ++i)
            entering.colors[i] = batch.raw[i].color;
    _wideCorners.clear();
    for (std::size_t c = 0; c < 3 * n; ++c)
        if (_slots[c] == nullptr)
            _wideCorners.emplace_back(c, batch.raw[c / 3].corners[c % 3]);
    _enteredSlots.swap(_slots);
    _pointsAtMost = _points->GetNumberOfPoints() + 3 * n;
    _makingPoints = true;
    _workers->Start([this, &entering] { _MakePoints(entering); });
}

void MStlRawTriangleTargetStandard::_WaitForPoints()
{
    // The group passes on what making them threw.
    if (std::exchange(_makingPoints, false))
    {
        _workers->Wait();
        _pointsMade = true;
    }
}

void MStlRawTriangleTargetStandard::_Finish()
{
    // The first failure is passed on once both threads are done with the mesh; a batch whose points
    // were made gets its triangles then.
    std::exception_ptr failure;
    try
    {
        _WaitForPoints();
    }
    catch (...)
    {
        failure = std::current_exception();
    }
    if (std::exchange(_makingTriangles, false))
    {
        _makingPool = false;
        try
        {
            _triangleWorkers->Wait();
        }
        catch (...)
        {
            if (!failure)
                failure = std::current_exception();
        }
    }
    bool const made = std::exchange(_pointsMade, false);
    if (failure)
        std::rethrow_exception(failure);
    if (made)
        _MakeTriangles(_entering[_making]);
}

void MStlRawTriangleTargetStandard::_MakePoints(Entering& entering)
{
    // The corners are resolved in order, so that points are made in the order of first appearance as
    // one by one; the slots and the points' places of the corners ahead are loaded meanwhile. A corner
    // with a slot has its coordinates there.
    constexpr std::size_t SlotsAhead = 128, PlacesAhead = 64;
    MStlCornerSlot* const* const slots = _enteredSlots.data();
    std::size_t const corners = 3 * entering.count;
    auto wide = _wideCorners.cbegin();
    for (std::size_t c = 0; c < corners; ++c)
    {
        if (c + SlotsAhead < corners && slots[c + SlotsAhead] != nullptr)
            __builtin_prefetch(slots[c + SlotsAhead]);
        if (c + PlacesAhead < corners)
            if (MStlPoint* const* place = _points->PointPlace(slots[c + PlacesAhead]))
                __builtin_prefetch(place);
        MStlCornerSlot* const slot = slots[c];
        MMPoint3dIntegerTypes<long> const corner =
            slot != nullptr ? MMPoint3dIntegerTypes<long>{slot->x, slot->y, slot->z} : (wide++)->second;
        entering.points[c] = _points->Resolve(
            slot, corner, [&] { return _mesh->AddPoint(corner.x, corner.y, corner.z, false); });
    }
}

void MStlRawTriangleTargetStandard::_MakeTriangles(Entering const& entering)
{
    // The corner points of the triangles a little ahead are loaded meanwhile.
    constexpr std::size_t Ahead = 8;
    std::size_t const n = entering.count;
    MStlPoint* const* const points = entering.points.data();
    for (std::size_t i = 0; i < n; ++i)
    {
        if (i + Ahead < n)
            for (std::size_t k = 0; k < 3; ++k)
                __builtin_prefetch(points[3 * (i + Ahead) + k]);
        _EnterTriangle(points + 3 * i, _withColors ? entering.colors[i] : MStlColor());
    }
}

void MStlRawTriangleTargetStandard::_EnterPlaced(MStlRawTriangle const* triangles, std::size_t n,
                                                 MStlCornerSlot* const* slots)
{
    // The corners are entered in order, so that points are made in the order of first appearance as
    // one by one; the slots, the points' places and the points of the triangles ahead are loaded
    // meanwhile.
    constexpr std::size_t SlotsAhead = 16, PlacesAhead = 8, PointsAhead = 4;
    std::size_t const corners = 3 * n;
    for (std::size_t i = 0; i < n; ++i)
    {
        std::size_t const c = 3 * i;
        for (std::size_t k = 0; k < 3; ++k)
        {
            if (c + 3 * SlotsAhead + k < corners && slots[c + 3 * SlotsAhead + k] != nullptr)
                __builtin_prefetch(slots[c + 3 * SlotsAhead + k]);
            if (c + 3 * PlacesAhead + k < corners)
                if (MStlPoint* const* place = _points->PointPlace(slots[c + 3 * PlacesAhead + k]))
                    __builtin_prefetch(place);
            if (c + 3 * PointsAhead + k < corners)
                if (MStlPoint* const* place = _points->PointPlace(slots[c + 3 * PointsAhead + k]))
                    __builtin_prefetch(*place);
        }
        MStlRawTriangle const& raw = triangles[i];
        MStlPoint* p[3];
        for (std::size_t k = 0; k < 3; ++k)
            p[k] = _points->Resolve(slots[c + k], raw.corners[k], [&] {
                return _mesh->AddPoint(raw.corners[k].x, raw.corners[k].y, raw.corners[k].z, false);
            });
        _EnterTriangle(p, raw.color);
    }
}

bool MStlRawTriangleTargetStandard::_EnterTriangle(MStlPoint* const* p, MStlColor const& color)
{
    DLIST_ELEMENT<MStlTriangle>* node = _mesh->AddTriangle(p[0], p[1], p[2], _surface);
    if (node == nullptr)
        return false;
    MStlTriangleList* const list = node->element.GetOwnerList();
    if (_addedStretches.empty() || _addedStretches.back().first != list)
        _addedStretches.emplace_back(list, 0);
    ++_addedStretches.back().second;
    if (_withColors)
        node->element.SetColor(color);
    else
        node->element.ResetColor();
    return true;
}

void MStlRawTriangleTargetStandard::_EnterPending()
{
    while (_pendingCount > 0)
    {
        Pending const& first = _pending[_pendingFirst];
        _pendingFirst = (_pendingFirst + 1) % Ahead;
        --_pendingCount;
        _Enter(first.corners, first.color);
    }
    _pendingFirst = 0;
}

void MStlRawTriangleTargetStandard::StopAddingTriangles()
{
    // Turning the neighbour information on (it was off since the start) rebuilds every point's triangle
    // array at its exact size, so nothing is left to truncate. The arrays are given out in the order the
    // points lie in memory, the order they were made in; the sort restored meanwhile does not merge and
    // only reorders the list, so it runs while the arrays are filled (with one thread just before). What
    // only the run needed goes first, so that the arrays and the sort find its memory free.
    try
    {
        _Finish();
    }
    catch (...)
    {
        // The batch could not be entered: the run is given up as the caller would on a failed add.
        AbortAddingTriangles();
        throw;
    }
    _EnterPending();
    for (Entering& entering : _entering)
        entering = Entering();
    std::vector<MStlCornerSlot*>().swap(_enteredSlots);
    std::vector<std::pair<std::size_t, MMPoint3dIntegerTypes<long>>>().swap(_wideCorners);
    std::vector<std::pair<MStlTriangleList*, unsigned long>>().swap(_addedStretches);
    std::vector<MStlCornerSlot*>().swap(_slots);
    _triangleWorkers.reset();
    _workers.reset();
    _points->Clear();
    _mesh->SetKeepNeighbourInfo(true, [this] { _RestoreSortMode(); });
    _started = false;
}

void MStlRawTriangleTargetStandard::_RemoveAdded()
{
    // Last added first, as the triangles came.
    for (auto it = _addedStretches.rbegin(); it != _addedStretches.rend(); ++it)
        for (unsigned long k = 0; k < it->second; ++k)
        {
            DLIST_ELEMENT<MStlTriangle>* const node = it->first->GetTail();
            it->first->_RemoveTriangleElement(node);
            it->first->_DeleteElement(node);
        }
    std::vector<std::pair<MStlTriangleList*, unsigned long>>().swap(_addedStretches);
    // The new points follow the old tail and are used by no triangle any more.
    MStlPointList& points = _mesh->GetPointList();
    while (points.GetNumberOfPoints() > _oldPoints)
        points.RemovePointAfter(MStlIteratorStlPoint(_oldTail));
    MStlSurfaceList* main = _mesh->GetMainFeature();
    while (main->GetNumSurfaces(false) > _surfacesBefore)
        main->RemoveSurface(main->GetSurface(main->GetNumSurfaces(false) - 1));
    // A main surface made by the run went with the surfaces above; one that was there keeps its name.
    if (_mainSurface != nullptr && _surfacesBefore > 0)
        _mainSurface->SetName(_mainHadName ? _mainName.c_str() : nullptr);
    _mainSurface = nullptr;
    _mesh->GetProperties().InvalidateExtremes();
}

void MStlRawTriangleTargetStandard::AbortAddingTriangles()
{
    // The triangles still waiting are dropped: they made nothing yet. Without a run started there is
    // nothing of it to take out.
    _pendingFirst = _pendingCount = 0;
    // What the batch being entered made goes with the rest; a failure of it ends the run all the same.
    try
    {
        _Finish();
    }
    catch (...)
    {
    }
    if (_started)
        _RemoveAdded();
    StopAddingTriangles();
}
