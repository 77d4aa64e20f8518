#include "triangles/io/MStlIndexedTriangleTarget.h"

#include "MStlCornerTable.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MStlCallback.h"
#include "triangles/data/mesh/MeshWorkers.h"
#include "triangles/io/MStlRawTriangle.h"
#include "triangles/io/MStlRawTriangleStlBase.h"

#include <algorithm>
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
            _Enter(_batch);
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
    _batch = Batch();
    _entering = Batch();
    std::vector<Vertex>().swap(_vertices);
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
    _mesh->SetTriangleBufferSize(static_cast<unsigned long>(expected));
    _mesh->SetKeepNeighbourInfo(false);
    _mesh->GetProperties().InvalidateExtremes();
    _indexed = true;
    _decided = _threaded = false;
    _batch.reserve(3 * BatchTriangles);
    _sortMode = list.GetSortMode();
    _points->Reserve(list.GetNumberOfPoints());
    for (auto* node = list.GetFirstPoint(); node != nullptr; node = node->next)
    {
        MMPoint3dIntegerTypes<long> p;
        node->element.Get(p);
        _points->FindOrAdd(p, [node] { return &node->element; });
    }
    // Unsorted (mode 0) the list appends every new point at its tail; the sort comes back at the end.
    list.SetSortMode(0, false, false);
}

MStlPoint* MStlIndexedTriangleTarget::_PointOf(std::size_t v)
{
    MStlPoint*& point = _vertexPoints[v];
    if (point == nullptr)
    {
        Vertex const& p = _vertices[v];
        point = _points->FindOrAdd(p, [&] { return _mesh->AddPoint(p.x, p.y, p.z, false); });
    }
    return point;
}

void MStlIndexedTriangleTarget::_Enter(Batch const& batch)
{
    if (_vertexPoints.size() < _vertices.size())
    {
        // The vertices are mostly new points: the table is made for all of them at once.
        if (_vertexPoints.empty())
            _points->Reserve(_points->GetNumberOfPoints() + _vertices.size());
        _vertexPoints.resize(_vertices.size(), nullptr);
    }
    for (std::size_t i = 0; i + 2 < batch.size(); i += 3)
    {
        MStlPoint* const p0 = _PointOf(batch[i]);
        MStlPoint* const p1 = _PointOf(batch[i + 1]);
        MStlPoint* const p2 = _PointOf(batch[i + 2]);
        // Corners of different coordinates have different points: the mesh takes the triangle.
        if (DLIST_ELEMENT<MStlTriangle>* const node = _mesh->AddTriangle(p0, p1, p2, nullptr))
            node->element.ResetColor();
    }
}

void MStlIndexedTriangleTarget::_CopyVertices(std::vector<Vertex> const& vertices)
{
    if (_vertices.size() >= vertices.size())
        return;
    // Vertices come before the triangles that use them: mostly the whole list is copied once.
    _Wait();
    _vertices.insert(_vertices.end(), vertices.begin() + static_cast<std::ptrdiff_t>(_vertices.size()),
                     vertices.end());
}

void MStlIndexedTriangleTarget::_Wait()
{
    // The group passes on what entering threw.
    if (std::exchange(_busy, false))
        _worker->Wait();
}

void MStlIndexedTriangleTarget::_HandOn()
{
    if (!_decided)
    {
        _decided = true;
        bool const listened =
            _mesh->_HasCallbacks(STL_EVENT_POINT_ADDED) || _mesh->_HasCallbacks(STL_EVENT_TRIANGLE_ADDED);
        _threaded = !listened && TrevSDK::Triangles::Data::WorkerThreadCount(2, 1) > 1;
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
    _busy = true;
    _worker->Start([this] { _Enter(_entering); });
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
    _batch.push_back(v0);
    _batch.push_back(v1);
    _batch.push_back(v2);
    if (_batch.size() == 3 * BatchTriangles)
        _HandOn();
    return true;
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
        _Enter(_batch);
    }
    catch (...)
    {
        _RestoreSortMode();
        throw;
    }
    // As the raw target: the neighbour arrays are rebuilt while the sort comes back.
    std::vector<MStlPoint*>().swap(_vertexPoints);
    _batch = Batch();
    _entering = Batch();
    _worker.reset();
    _points->Clear();
    _mesh->SetKeepNeighbourInfo(true, [this] { _RestoreSortMode(); });
}
