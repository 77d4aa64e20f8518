#include "triangles/io/MStlIndexedTriangleTarget.h"

#include "MStlCornerTable.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MStlCallback.h"
#include "triangles/data/mesh/MStlElementPools.h"
#include "triangles/data/mesh/MeshWorkers.h"
#include "triangles/io/MStlRawTriangle.h"
#include "triangles/io/MStlRawTriangleStlBase.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <type_traits>
#include <utility>

namespace
{
// Triangles entered at a time: large enough that handing a batch on costs nothing much, small enough
// that the last one, which the caller waits for, is short.
constexpr std::size_t BatchTriangles = 16384;

bool Same(MMPoint3dIntegerTypes<long> const& a, MMPoint3dIntegerTypes<long> const& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
} // namespace

MStlIndexedTriangleTarget::MStlIndexedTriangleTarget(MStlBase* mesh)
    : _mesh(mesh), _points(std::make_unique<MStlCornerTable>())
{
}

MStlIndexedTriangleTarget::~MStlIndexedTriangleTarget()
{
    try
    {
        _Wait();
        if (_indexed)
        {
            _MakeTriangles(_resolved);
            _Enter(_batch);
        }
    }
    catch (...)
    {
    }
    _RestoreSortMode();
}

void MStlIndexedTriangleTarget::_RestoreSortMode()
{
    if (!_indexed)
        return;
    _indexed = false;
    _points->Clear();
    std::vector<MStlPoint*>().swap(_vertexPoints);
    std::vector<std::uint32_t>().swap(_firstVertex);
    _batch = Batch();
    _entering = Batch();
    std::vector<MStlPoint*>().swap(_resolved);
    std::vector<MStlPoint*>().swap(_making);
    Vertices().swap(_vertices);
    _mesh->GetPointList().SetSortMode(_sortMode, false, false);
}

void MStlIndexedTriangleTarget::Start(unsigned long long expected)
{
    if (_started)
        Stop();
    if (_mesh == nullptr)
        return;
    _started = true;
    MStlPointList& list = _mesh->GetPointList();
    if (_mesh->GetHybrid().GetState() != MStlHybrid::Standard || list.GetSortMode() == 0)
    {
        // Unsorted, every corner is a point of its own; other storages have their own targets.
        _raw = std::make_unique<MStlRawTriangleTargetStlBase>(_mesh);
        MStlRawTrianglesContext context;
        context.withColors = false;
        context.countKnown = expected > 0;
        context.numberOfTriangles = expected;
        _raw->StartAddingTriangles(context);
        return;
    }
    _mesh->SetKeepNeighbourInfo(false);
    _mesh->GetProperties().InvalidateExtremes();
    _indexed = true;
    _decided = _threaded = false;
    _batch.reserve(3 * BatchTriangles);
    _sortMode = list.GetSortMode();
    _hadPoints = list.GetNumberOfPoints() > 0;
    _points->Reserve(list.GetNumberOfPoints());
    for (auto* node = list.GetFirstPoint(); node != nullptr; node = node->next)
    {
        MMPoint3dIntegerTypes<long> p;
        node->element.Get(p);
        _points->FindOrAdd(p, [node] { return &node->element; });
    }
    // Unsorted (mode 0) the list appends every new point at its tail; the sort comes back at the end.
    list.SetSortMode(0, false, false);
    // The triangle nodes of many triangles are made on the thread that makes the triangles later, while
    // the caller goes on with the vertices (which touch no triangle).
    if (expected >= 2 * BatchTriangles && _Threads() > 2)
    {
        _maker = std::make_unique<TrevSDK::Triangles::Data::MeshWorkerGroup>();
        _busy = true;
        _maker->Start(
            [this, expected] { _mesh->SetTriangleBufferSize(static_cast<unsigned long>(expected)); });
    }
    else
        _mesh->SetTriangleBufferSize(static_cast<unsigned long>(expected));
}

MStlPoint* MStlIndexedTriangleTarget::_PointOf(std::size_t v)
{
    MStlPoint*& point = _vertexPoints[v];
    if (point == nullptr)
    {
        Vertex const& p = _vertices[v];
        auto make = [&] { return _mesh->AddPoint(p.x, p.y, p.z, false); };
        if (_firstVertex.empty())
            point = _points->FindOrAdd(p, make);
        else
        {
            // The first vertex of the coordinates stands for all of them: a point made for it is the point
            // of the coordinates, so the table is asked only about the points the mesh had.
            MStlPoint*& first = _vertexPoints[_firstVertex[v]];
            if (first == nullptr)
                first = _hadPoints ? _points->FindOrAdd(p, make) : make();
            point = first;
        }
    }
    return point;
}

void MStlIndexedTriangleTarget::_FindFirstVertices()
{
    std::size_t const n = _vertices.size();
    if (n < 2 * BatchTriangles || n > UINT32_MAX)
        return;
    unsigned int const threads = TrevSDK::Triangles::Data::WorkerThreadCount(n, 65536);
    _firstVertex.resize(n);
    // Each thread keeps the vertices whose hash falls in its share: an open-addressing table of vertex
    // numbers, filled in list order, so that the first vertex of equal coordinates is the one found.
    std::vector<std::size_t> distinct(threads, 0);
    TrevSDK::Triangles::Data::RunOnWorkers(threads, [&](unsigned int share) {
        auto hashOf = [](Vertex const& p) {
            std::uint64_t h = static_cast<std::uint64_t>(p.x) * 0x9E3779B97F4A7C15ull;
            h = (h ^ (h >> 31) ^ static_cast<std::uint64_t>(p.y)) * 0xC2B2AE3D27D4EB4Full;
            h = (h ^ (h >> 29) ^ static_cast<std::uint64_t>(p.z)) * 0x165667B19E3779F9ull;
            return h ^ (h >> 32);
        };
        std::size_t capacity = 16;
        while (capacity < 2 * (n / threads + 1))
            capacity *= 2;
        std::vector<std::uint32_t> slots(capacity, UINT32_MAX);
        std::size_t const mask = capacity - 1;
        for (std::size_t v = 0; v < n; ++v)
        {
            std::uint64_t const hash = hashOf(_vertices[v]);
            if ((hash >> 32) % threads != share)
                continue;
            std::size_t at = static_cast<std::size_t>(hash) & mask;
            while (slots[at] != UINT32_MAX && !Same(_vertices[slots[at]], _vertices[v]))
                at = (at + 1) & mask;
            if (slots[at] == UINT32_MAX)
            {
                slots[at] = static_cast<std::uint32_t>(v);
                ++distinct[share];
            }
            _firstVertex[v] = slots[at];
        }
    });
    if (_hadPoints)
        return;
    // A point is made for each coordinates at most: the point nodes are made beforehand, on the worker
    // threads, instead of one block after another while the points are made.
    std::size_t points = 0;
    for (std::size_t d : distinct)
        points += d;
    MStlPointElementPool& pool = _mesh->GetMemoryPool().GetPointPool();
    std::size_t const free = pool.GetFreeList()->GetCount();
    if (free < points)
        pool._AllocateExtraPools(
            static_cast<unsigned long>((points - free + pool.GetBlockSize() - 1) / pool.GetBlockSize()));
}

void MStlIndexedTriangleTarget::_DropFirstVertices()
{
    if (_firstVertex.empty())
        return;
    for (std::size_t v = 0; v < _firstVertex.size() && v < _vertexPoints.size(); ++v)
        if (_firstVertex[v] == v && _vertexPoints[v] != nullptr)
        {
            MStlPoint* const point = _vertexPoints[v];
            _points->FindOrAdd(_vertices[v], [point] { return point; });
        }
    std::vector<std::uint32_t>().swap(_firstVertex);
}

template <class F> void MStlIndexedTriangleTarget::_ForEachTriangle(Batch const& batch, F const& f)
{
    if (_vertexPoints.size() < _vertices.size())
    {
        // The vertices are mostly new points: the table is made for all of them at once (it is asked
        // about the first vertices of coordinates only when the mesh had points).
        if (_vertexPoints.empty() && (_firstVertex.empty() || _hadPoints))
            _points->Reserve(_points->GetNumberOfPoints() + _vertices.size());
        _vertexPoints.resize(_vertices.size(), nullptr);
    }
    // Triangles mostly use vertices far apart in the list (a list sorted by coordinates, say): the
    // entries of the vertices of the triangles a few ahead are loaded meanwhile. The coordinates of a
    // vertex not used before are looked up in the table, mostly a miss of the cache too: those of the
    // triangles nearer ahead, whose entries have arrived, are loaded as well.
    constexpr std::size_t Ahead = 3 * 8;
    constexpr std::size_t EntriesAhead = 2 * Ahead;
    std::size_t const ahead = _firstVertex.empty() || _hadPoints ? Ahead : 0;
    MStlPoint* const* const entries = _vertexPoints.data();
    Vertex const* const coordinates = _vertices.data();
    std::uint32_t const* const firsts = _firstVertex.empty() ? nullptr : _firstVertex.data();
    for (std::size_t i = 0; i < ahead && i < batch.size(); ++i)
        if (_vertexPoints[batch[i]] == nullptr)
            _points->Prefetch(_vertices[batch[i]]);
    for (std::size_t i = 0; i + 2 < batch.size(); i += 3)
    {
        // Written out: a loop or a function that only loads into the cache is dropped as doing nothing.
        if (i + EntriesAhead + 2 < batch.size())
        {
            std::size_t const* const next = batch.data() + i + EntriesAhead;
            __builtin_prefetch(entries + next[0]);
            __builtin_prefetch(entries + next[1]);
            __builtin_prefetch(entries + next[2]);
            __builtin_prefetch(coordinates + next[0]);
            __builtin_prefetch(coordinates + next[1]);
            __builtin_prefetch(coordinates + next[2]);
            if (firsts != nullptr)
            {
                __builtin_prefetch(firsts + next[0]);
                __builtin_prefetch(firsts + next[1]);
                __builtin_prefetch(firsts + next[2]);
            }
        }
        for (std::size_t k = i + ahead; ahead != 0 && k < i + ahead + 3 && k < batch.size(); ++k)
            if (_vertexPoints[batch[k]] == nullptr)
                _points->Prefetch(_vertices[batch[k]]);
        MStlPoint* const p0 = _PointOf(batch[i]);
        MStlPoint* const p1 = _PointOf(batch[i + 1]);
        MStlPoint* const p2 = _PointOf(batch[i + 2]);
        f(p0, p1, p2);
    }
}

void MStlIndexedTriangleTarget::_Enter(Batch const& batch)
{
    _ForEachTriangle(batch, [this](MStlPoint* p0, MStlPoint* p1, MStlPoint* p2) {
        // Corners of different coordinates have different points: the mesh takes the triangle.
        if (DLIST_ELEMENT<MStlTriangle>* const node = _mesh->AddTriangle(p0, p1, p2, nullptr))
            node->element.ResetColor();
    });
}

void MStlIndexedTriangleTarget::_MakePoints(Batch const& batch, std::vector<MStlPoint*>& corners)
{
    // The lists' own fields share their cache lines with those the other thread reads: the loops keep
    // to the elements.
    corners.resize(batch.size());
    MStlPoint** out = corners.data();
    _ForEachTriangle(batch, [&out](MStlPoint* p0, MStlPoint* p1, MStlPoint* p2) {
        out[0] = p0;
        out[1] = p1;
        out[2] = p2;
        out += 3;
    });
}

void MStlIndexedTriangleTarget::_MakeTriangles(std::vector<MStlPoint*>& corners)
{
    MStlPoint* const* const first = corners.data();
    std::size_t const n = corners.size() / 3 * 3;
    for (MStlPoint* const* at = first; at != first + n; at += 3)
        if (DLIST_ELEMENT<MStlTriangle>* const node = _mesh->AddTriangle(at[0], at[1], at[2], nullptr))
            node->element.ResetColor();
    corners.clear();
}

void MStlIndexedTriangleTarget::_CopyVertices(std::vector<Vertex> const& vertices)
{
    if (_vertices.size() >= vertices.size())
        return;
    // Vertices come before the triangles that use them: mostly the whole list is copied once. The
    // triangles being made read no vertex.
    if (_busy && _worker)
        _worker->Wait();
    bool const first = _vertices.empty();
    // Vertices added later are looked up in the table, which must then know every point made.
    _DropFirstVertices();
    std::size_t const from = _vertices.size();
    std::size_t const count = vertices.size() - from;
    unsigned int const threads = TrevSDK::Triangles::Data::WorkerThreadCount(count, 65536);
    if (threads > 1)
    {
        // A long list is copied by the worker threads, each touching the memory of its share first.
        static_assert(std::is_trivially_copyable_v<Vertex>, "vertices are copied as bytes");
        _vertices.resize(vertices.size());
        TrevSDK::Triangles::Data::RunOnWorkers(threads, [&](unsigned int t) {
            std::size_t const begin = from + count * t / threads, end = from + count * (t + 1) / threads;
            std::memcpy(static_cast<void*>(_vertices.data() + begin), vertices.data() + begin,
                        (end - begin) * sizeof(Vertex));
        });
    }
    else
        _vertices.insert(_vertices.end(), vertices.begin() + static_cast<std::ptrdiff_t>(from),
                         vertices.end());
    if (first)
        _FindFirstVertices();
}

void MStlIndexedTriangleTarget::_Wait()
{
    if (!std::exchange(_busy, false))
        return;
    // The groups pass on what entering threw; both are waited for before either is thrown.
    std::exception_ptr failure;
    for (auto* group : {_worker.get(), _maker.get()})
        try
        {
            if (group != nullptr)
                group->Wait();
        }
        catch (...)
        {
            if (!failure)
                failure = std::current_exception();
        }
    if (failure)
        std::rethrow_exception(failure);
}

unsigned int MStlIndexedTriangleTarget::_Threads() const
{
    bool const listened =
        _mesh->_HasCallbacks(STL_EVENT_POINT_ADDED) || _mesh->_HasCallbacks(STL_EVENT_TRIANGLE_ADDED);
    return listened ? 1 : TrevSDK::Triangles::Data::WorkerThreadCount(3, 1);
}

void MStlIndexedTriangleTarget::_HandOn()
{
    if (!_decided)
    {
        _decided = true;
        unsigned int const threads = _Threads();
        _threaded = threads > 1;
        _split = threads > 2;
    }
    if (!_threaded)
    {
        _Enter(_batch);
        _batch.clear();
        return;
    }
    _Wait();
    std::swap(_batch, _entering);
    _batch.clear();
    if (!_worker)
        _worker = std::make_unique<TrevSDK::Triangles::Data::MeshWorkerGroup>();
    if (!_split)
    {
        _busy = true;
        _worker->Start([this] { _Enter(_entering); });
        return;
    }
    // The points of this batch are made while the triangles of the one before are: each kind is made
    // in the order of one thread, and the triangles of a batch only read the points made before it.
    std::swap(_resolved, _making);
    if (!_maker)
        _maker = std::make_unique<TrevSDK::Triangles::Data::MeshWorkerGroup>();
    _busy = true;
    if (!_making.empty())
        _maker->Start([this] { _MakeTriangles(_making); });
    _worker->Start([this] { _MakePoints(_entering, _resolved); });
}

bool MStlIndexedTriangleTarget::AddTriangle(std::vector<Vertex> const& vertices, std::size_t v0, std::size_t v1,
                                            std::size_t v2)
{
    if (!_started || v0 >= vertices.size() || v1 >= vertices.size() || v2 >= vertices.size())
        return false;
    Vertex const& a = vertices[v0];
    Vertex const& b = vertices[v1];
    Vertex const& c = vertices[v2];
    // Corners that meet would make one point twice: the mesh refuses such a triangle.
    if (Same(a, b) || Same(b, c) || Same(a, c))
        return false;
    if (!_indexed)
    {
        MStlRawTriangle raw;
        raw.corners[0] = a;
        raw.corners[1] = b;
        raw.corners[2] = c;
        return _raw && _raw->AddTriangle(raw, MStlFileTriangle());
    }
    _CopyVertices(vertices);
    _Take(v0, v1, v2);
    return true;
}

void MStlIndexedTriangleTarget::_Take(std::size_t v0, std::size_t v1, std::size_t v2)
{
    _batch.push_back(v0);
    _batch.push_back(v1);
    _batch.push_back(v2);
    if (_batch.size() == 3 * BatchTriangles)
        _HandOn();
}

std::size_t MStlIndexedTriangleTarget::AddTriangles(std::vector<Vertex> const& vertices,
                                                    std::int64_t const* corners, std::size_t count)
{
    std::size_t added = 0;
    auto const size = static_cast<std::uint64_t>(vertices.size());
    auto inList = [size](std::int64_t v) { return v >= 0 && static_cast<std::uint64_t>(v) < size; };
    if (!_started)
        return 0;
    if (!_indexed)
    {
        for (std::size_t i = 0; i < count; ++i, corners += 3)
            if (inList(corners[0]) && inList(corners[1]) && inList(corners[2]) &&
                AddTriangle(vertices, static_cast<std::size_t>(corners[0]),
                            static_cast<std::size_t>(corners[1]), static_cast<std::size_t>(corners[2])))
                ++added;
        return added;
    }
    // What AddTriangle does for each, with the list copied once.
    _CopyVertices(vertices);
    for (std::size_t i = 0; i < count; ++i, corners += 3)
    {
        if (!inList(corners[0]) || !inList(corners[1]) || !inList(corners[2]))
            continue;
        auto const v0 = static_cast<std::size_t>(corners[0]);
        auto const v1 = static_cast<std::size_t>(corners[1]);
        auto const v2 = static_cast<std::size_t>(corners[2]);
        Vertex const& a = vertices[v0];
        Vertex const& b = vertices[v1];
        Vertex const& c = vertices[v2];
        if (Same(a, b) || Same(b, c) || Same(a, c))
            continue;
        _Take(v0, v1, v2);
        ++added;
    }
    return added;
}

void MStlIndexedTriangleTarget::Stop()
{
    if (!_started)
        return;
    _started = false;
    if (!_indexed)
    {
        std::unique_ptr<MStlRawTriangleTargetStlBase> raw = std::move(_raw);
        if (raw)
            raw->StopAddingTriangles();
        return;
    }
    try
    {
        _Wait();
        _MakeTriangles(_resolved);
        _Enter(_batch);
    }
    catch (...)
    {
        _RestoreSortMode();
        throw;
    }
    // As the raw target: the neighbour arrays are rebuilt while the sort comes back.
    std::vector<MStlPoint*>().swap(_vertexPoints);
    std::vector<std::uint32_t>().swap(_firstVertex);
    _batch = Batch();
    _entering = Batch();
    std::vector<MStlPoint*>().swap(_resolved);
    std::vector<MStlPoint*>().swap(_making);
    _worker.reset();
    _maker.reset();
    _points->Clear();
    _mesh->SetKeepNeighbourInfo(true, [this] { _RestoreSortMode(); });
}
