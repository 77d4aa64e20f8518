/*
 * Holds a mesh's geometry as flat arrays of vertices, triangles and edges, with records on top
 * that say which run of an array belongs to which surface, graph or border contour. Adding data
 * means starting a run and then appending to it; the last run started takes the additions. Masks
 * of the parent mesh grow along with the arrays, and changes are reported to the parent's validity
 * object. On the way back to ordinary mesh elements, the runs are walked in order to hand
 * triangles and edges to their owners.
 */
#include "triangles/data/storage/MStlCompactHybrid.h"

#include "triangles/data/editing/MStlMarkTriangles.h"
#include "triangles/data/masks/MStlBaseMasks.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/topology/MStlGraph.h"
#include "triangles/data/topology/MStlSurface.h"

#include "common/progress/ProgressReporters.h"

using TrevSDK::Common::IncrementalProgressReporter;

namespace
{
// While converting, the index field of a vertex is read as the address of its MStlPoint, so these
// addresses must have been stored there beforehand.
MStlPoint* LinkedPoint(MStlCompact::MVertex const* v)
{
    return reinterpret_cast<MStlPoint*>(static_cast<std::uintptr_t>(v->index));
}
} // namespace

MStlCompactHybrid::MStlCompactHybrid(MStlBase* parent) : _parent(parent)
{
    // Invalidations go to the parent mesh, and both this pointer and the one captured below are
    // raw, so the parent has to outlive this storage.
    _SetValidityTarget(&parent->GetValidity());
    vertexAdded.connect([parent](MStlCompact& storage, unsigned long) {
        parent->GetMasks()._ForcePointSize(storage.GetNumVertices() + 1, true);
    });
}

MStlCompactHybrid::~MStlCompactHybrid()
{
    MStlCompact::Clear();
    _ClearMaps();
}

void MStlCompactHybrid::Clear()
{
    MStlCompact::Clear();
    _ClearMaps();
}

// The maps and the current pointers refer to records owned by the three vectors, so all of them
// are reset together; otherwise a lookup or the next addition would reach a destroyed record.
void MStlCompactHybrid::_ClearMaps()
{
    _surfaces.clear();
    _graphs.clear();
    _contours.clear();
    _surfaceMap.clear();
    _graphMap.clear();
    _contourMap.clear();
    _currentSurface = nullptr;
    _currentGraph = nullptr;
    _currentContour = nullptr;
}

void MStlCompactHybrid::StartAddingSurfaceTriangles(MStlSurface* surface)
{
    // The run begins at the present triangle count: with 12 triangles stored it gets first 12, and
    // three additions make it cover 12 to 14. Each record has its own allocation because the map
    // and _currentSurface keep raw pointers that must survive growth of the vector.
    _surfaces.push_back(std::make_unique<MSurface>(MSurface{surface, GetNumTriangles(), 0}));
    _currentSurface = _surfaces.back().get();
    _surfaceMap[surface] = _currentSurface;
}

void MStlCompactHybrid::StartAddingGraphEdges(MStlGraph* graph)
{
    _graphs.push_back(std::make_unique<MGraph>(MGraph{graph, GetNumEdges(), 0}));
    _currentGraph = _graphs.back().get();
    _graphMap[graph] = _currentGraph;
}

void MStlCompactHybrid::_BeforeTriangle()
{
    _parent->GetMasks()._ForceTriangleSize(GetNumTriangles() + 1, true);
    // A triangle added before any run was started goes into a run with a null surface, so the
    // conversion, which walks the runs, still reaches it.
    if (_currentSurface == nullptr)
        StartAddingSurfaceTriangles(nullptr);
    ++_currentSurface->count;
}

unsigned long MStlCompactHybrid::AddTriangle(unsigned long a, unsigned long b, unsigned long c, float nx,
                                             float ny, float nz)
{
    _BeforeTriangle();
    return MStlCompact::AddTriangle(a, b, c, nx, ny, nz);
}

unsigned long MStlCompactHybrid::AddTriangle(unsigned long a, unsigned long b, unsigned long c)
{
    _BeforeTriangle();
    return MStlCompact::AddTriangle(a, b, c);
}

unsigned long MStlCompactHybrid::AddEdge(unsigned long a, unsigned long b)
{
    _parent->GetMasks()._ForceEdgeSize(GetNumEdges() + 1, true);
    // Edges without a started graph are counted under a null graph; _ConvertEdgesToStlBase later
    // passes over that run.
    if (_currentGraph == nullptr)
        StartAddingGraphEdges(nullptr);
    ++_currentGraph->count;
    return MStlCompact::AddEdge(a, b);
}

std::string MStlCompactHybrid::GetName() const
{
    char const* name = _parent->GetName();
    return name != nullptr ? name : "";
}

void MStlCompactHybrid::SetName(std::string const& name)
{
    _parent->SetName(name.c_str());
}

MStlCompactHybrid::MContour* MStlCompactHybrid::StartNewContour(MStlSurfaceBorderContour* contour)
{
    _contours.push_back(std::make_unique<MContour>(MContour{_contourPoints.size(), 0}));
    _currentContour = _contours.back().get();
    _contourMap[contour] = _currentContour;
    return _currentContour;
}

void MStlCompactHybrid::AddContourPoint(std::uint64_t vertex)
{
    if (_currentContour == nullptr)
        StartNewContour(nullptr);
    _contourPoints.Append(vertex);
    ++_currentContour->count;
}

MStlCompactHybrid::MSurface const* MStlCompactHybrid::FindSurface(MStlSurface const* surface) const
{
    auto found = _surfaceMap.find(surface);
    return found != _surfaceMap.end() ? found->second : nullptr;
}

MStlCompactHybrid::MGraph const* MStlCompactHybrid::FindGraph(MStlGraph const* graph) const
{
    auto found = _graphMap.find(graph);
    return found != _graphMap.end() ? found->second : nullptr;
}

MStlCompactHybrid::MContour const* MStlCompactHybrid::FindContour(MStlSurfaceBorderContour* contour) const
{
    auto found = _contourMap.find(contour);
    return found != _contourMap.end() ? found->second : nullptr;
}

void MStlCompactHybrid::UpdateParentBoundingBox()
{
    if (GetNumVertices() == 0)
        return;
    std::int64_t const* box = GetBoundingBox();
    _parent->_WidenExtremes(static_cast<long>(box[0]), static_cast<long>(box[1]), static_cast<long>(box[2]));
    _parent->_WidenExtremes(static_cast<long>(box[3]), static_cast<long>(box[4]), static_cast<long>(box[5]));
}

void MStlCompactHybrid::_OnTransformed()
{
    // Reads the storage's bounding box, which the caller must have refreshed; _OnVerticesMoved
    // does so before it gets here.
    UpdateParentBoundingBox();
    MStlValidity& validity = _parent->GetValidity();
    validity.Invalidate(0);
    validity.Invalidate(2);
    validity.Invalidate(10);
}

void MStlCompactHybrid::_Invert()
{
    if (GetNumTriangles() == 0)
        return;
    for (unsigned long i = 0; i < GetNumTriangles(); ++i)
    {
        MTriangle& t = GetTriangle(i);
        // Swapping two corners reverses the winding, (a, b, c) becoming (b, a, c), and the normal
        // has to be computed afterwards to point the other way.
        std::swap(t.corners[0], t.corners[1]);
        t._CalculateNormal();
    }
    if (IsVertexSharingEnabled())
        _RebuildSortList();
    _parent->GetValidity().Invalidate(0);
    _parent->GetValidity().Invalidate(1);
}

void MStlCompactHybrid::_TemporarilyBlockParentInvalidation(bool block)
{
    _SetValidityTarget(block ? &GetOwnValidity() : &_parent->GetValidity());
}

void MStlCompactHybrid::_ConvertTrianglesToStlBase(MStlBase* mesh, Progress const& progress)
{
    IncrementalProgressReporter reporter(
        progress, "TrevSDK.Triangles.Data.MStlCompactHybrid._ConvertTrianglesToStlBase", GetNumTriangles(),
        false);
    MarkArray const* marks = GetMarkInfo();
    bool marked = false;
    for (auto const& record : _surfaces)
        for (unsigned long j = 0; j < record->count; ++j)
        {
            ++reporter;
            MTriangle& t = GetTriangle(record->first + j);
            unsigned long const i = record->first + j;
            auto* node = mesh->AddTriangle(LinkedPoint(t.corners[0]), LinkedPoint(t.corners[1]),
                                           LinkedPoint(t.corners[2]), record->surface);
            t.data.link = node != nullptr ? static_cast<void*>(&node->element) : nullptr;
            if (node != nullptr && marks != nullptr && i < marks->size())
            {
                node->element.SetMarkByte((*marks)[i]);
                marked = true;
            }
        }
    if (marked)
        mesh->GetMarkTriangles().GetValidityField().Invalidate();
    // From here on FindSurface returns null until a new run is started, though the run records
    // themselves remain.
    _surfaceMap.clear();
}

void MStlCompactHybrid::_ConvertEdgesToStlBase(MStlBase*)
{
    for (auto const& record : _graphs)
    {
        if (record->graph == nullptr)
            continue;
        for (unsigned long j = 0; j < record->count; ++j)
        {
            MEdge const& e = GetEdge(record->first + j);
            record->graph->GetEdgeList().AddEdge(LinkedPoint(e.ends[0]), LinkedPoint(e.ends[1]));
        }
    }
    _graphMap.clear();
}

void MStlCompactHybrid::_OnVerticesShared(std::vector<std::uint64_t> const& newIndexOfOld)
{
    for (unsigned long i = 0; i < _contourPoints.size(); ++i)
    {
        // Contour points are stored as plain indices, so merging vertices has to renumber them
        // here: if old vertex 7 became 3, a point 7 turns into 3. Indices beyond the table stay
        // unchanged.
        std::uint64_t& p = _contourPoints[i];
        if (p < newIndexOfOld.size())
            p = newIndexOfOld[p];
    }
}
