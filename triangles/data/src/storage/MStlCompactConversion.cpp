/*
 * Copies a mesh between the linked form of MStlBase and the compact arrays. Towards the compact
 * form, points, surface triangles and graph edges are added in turn, and each element's mask index
 * is made to match its compact index. Towards the linked form, vertices are merged if needed and
 * added as points first; each vertex's index word then carries the address of its point, from
 * which the triangles are built. The compact object stays linked to the mesh afterwards, until
 * _ResetStlBaseLinks puts the index words back.
 */
#include "storage/MStlHybridElements.h"

#include "triangles/data/editing/MStlMarkTriangles.h"
#include "triangles/data/masks/MStlBaseMasks.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/storage/MStlCompact.h"
#include "triangles/data/topology/MStlGraph.h"
#include "triangles/data/topology/MStlSurface.h"
#include "triangles/data/topology/MStlSurfaceList.h"

#include "common/progress/ProgressReporters.h"

#include <unordered_map>

using TrevSDK::Common::IncrementalProgressReporter;

namespace
{
// Valid only once ConvertToStlBase has replaced the vertex's index with a point address; before
// that the word is a plain position.
MStlPoint* LinkedPoint(MStlCompact::MVertex const* v)
{
    return reinterpret_cast<MStlPoint*>(static_cast<std::uintptr_t>(v->index));
}

// The index maps of the mesh's point, triangle and graph-edge mask containers, on while it lives.
class IndexMaps
{
public:
    explicit IndexMaps(MStlBaseMasks& masks) : _masks(masks)
    {
        _masks.GetPointMasks().EnableMap();
        _masks.GetTriangleMasks().EnableMap();
        _masks.GetEdgeMasks().EnableMap();
    }
    // Done in the destructor so that the maps are switched off even if the conversion ends with an
    // exception.
    ~IndexMaps()
    {
        _masks.GetPointMasks().DisableMap();
        _masks.GetTriangleMasks().DisableMap();
        _masks.GetEdgeMasks().DisableMap();
    }
    IndexMaps(IndexMaps const&) = delete;
    IndexMaps& operator=(IndexMaps const&) = delete;

private:
    MStlBaseMasks& _masks;
};
} // namespace

void MStlCompact::ConvertFromStlBase(MStlBase* mesh, Progress const& progress)
{
    _EmptyBox();
    MStlPointList& points = mesh->GetPointList();
    unsigned long numPoints = 0;
    for (auto* node = points.GetFirstPoint(); node != nullptr; node = node->next)
        ++numPoints;
    std::vector<MStlSurface*> surfaces;
    mesh->GetMainFeature()->_CollectSurfaces(surfaces);
    unsigned long const numTriangles = mesh->GetNumTriangles();
    AllocateVertices(numPoints);
    AllocateTriangles(numTriangles);
    // Mark bytes travel when any triangle carries one.
    bool anyMarked = false;
    for (MStlSurface* surface : surfaces)
        for (auto* node = surface->GetBeginTriangle(); node != nullptr && !anyMarked; node = node->next)
            anyMarked = node->element.GetMarkByte() != 0;
    // Has to exist before the first triangle is added, because _AppendTriangle adds a mark entry
    // only to an existing array.
    if (anyMarked && !_marks)
        _marks = std::make_unique<MarkArray>();

    // Each element takes the mask index equal to its compact index (exchanging with the element that held
    // it), so that the mesh's masks address the compact elements afterwards.
    MStlBaseMasks& masks = mesh->GetMasks();
    IndexMaps const maps(masks);
    IncrementalProgressReporter reporter(progress, "TrevSDK.Triangles.Data.MStlCompact.ConvertFromStlBase",
                                         numPoints + numTriangles, false);
    std::unordered_map<MStlPoint const*, unsigned long> indexOf;
    indexOf.reserve(numPoints);
    // Gives the compact index of a point and adds the vertex on its first use, together with the
    // matching mask index. Later uses by triangles and edges get the stored index back.
    auto vertexOf = [&](MStlPoint const* p) {
        auto found = indexOf.find(p);
        if (found != indexOf.end())
            return found->second;
        unsigned long const k = AddVertex(p->GetX(), p->GetY(), p->GetZ());
        indexOf.emplace(p, k);
        masks.GetPointMasks().ForceMaskIndex(*const_cast<MStlPoint*>(p), k);
        return k;
    };
    // Points go first and in list order, so points that no triangle uses are carried over as well.
    for (auto* node = points.GetFirstPoint(); node != nullptr; node = node->next)
    {
        ++reporter;
        vertexOf(&node->element);
    }
    for (MStlSurface* surface : surfaces)
    {
        StartAddingSurfaceTriangles(surface);
        for (auto* node = surface->GetBeginTriangle(); node != nullptr; node = node->next)
        {
            ++reporter;
            MStlTriangle const& t = node->element;
            unsigned long const a = vertexOf(t.GetPoint(0));
            unsigned long const b = vertexOf(t.GetPoint(1));
            unsigned long const c = vertexOf(t.GetPoint(2));
            float const* n = t.GetNormal();
            unsigned long const added = AddTriangle(a, b, c, n[0], n[1], n[2]);
            masks.GetTriangleMasks().ForceMaskIndex(node->element, added);
            if (_marks && added < _marks->size())
                (*_marks)[added] = t.GetMarkByte();
        }
    }
    for (MStlGraph* graph : TrevSDK::Triangles::Data::HybridElements::Graphs(*mesh))
    {
        StartAddingGraphEdges(graph);
        for (auto* node = graph->GetFirstEdge(); node != nullptr; node = node->next)
        {
            MStlPoint const* p0 = node->element.GetPoint(0);
            MStlPoint const* p1 = node->element.GetPoint(1);
            // An edge lacking an end point is skipped and takes no compact index.
            if (p0 != nullptr && p1 != nullptr)
                masks.ForceMaskIndex(node->element, AddEdge(vertexOf(p0), vertexOf(p1)));
        }
    }
    // AddVertex cleared the flag if it ran without a sort list. The mesh's points are taken as
    // already shared, without comparing coordinates, so converting back does not merge them.
    _verticesShared = true;
    SetName(mesh->GetName() != nullptr ? mesh->GetName() : "");
}

void MStlCompact::ConvertToStlBase(MStlBase* mesh, Progress const& progress)
{
    unsigned long const work = _vertices.size() + _triangles.size();
    // Merging counts as much as the conversion itself. With 100 vertices and 200 triangles,
    // unshared, work is 300 and the maximum 600: merging gets half of the progress, the points up
    // to a sixth and the triangles a third.
    unsigned long maximum = _verticesShared ? work : 2 * work;
    if (maximum == 0)
        maximum = 1;
    IncrementalProgressReporter reporter(progress, "TrevSDK.Triangles.Data.MStlCompact.ConvertToStlBase",
                                         maximum, false);
    // Must come before the points are made, as the loop below creates one point for each vertex
    // and looks for no duplicates.
    if (!_verticesShared)
        ShareVertices(reporter.CreateNestedDelegate(static_cast<double>(work) / maximum));
    unsigned long const numTriangles = _triangles.size();
    mesh->SetTriangleBufferSize(numTriangles);
    // Neighbour info stays off while points and triangles are added and comes back on after the
    // last step.
    mesh->SetKeepNeighbourInfo(false);
    {
        IncrementalProgressReporter points(
            reporter.CreateNestedDelegate(static_cast<double>(_vertices.size()) / maximum),
            "TrevSDK.Triangles.Data.MStlCompact.ConvertToStlBase.1", _vertices.size(), false);
        MStlPointList& list = mesh->GetPointList();
        list.SetSortMode(0, false, false);
        for (unsigned long i = 0; i < _vertices.size(); ++i)
        {
            ++points;
            MVertex& v = _vertices[i];
            MStlPoint* p =
                list.AddPointAtEnd(static_cast<long>(v.x), static_cast<long>(v.y), static_cast<long>(v.z));
            // From here on the word is an address, so code that uses it as a position must wait
            // for _ResetStlBaseLinks.
            v.index = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p));
        }
        list.SetSortMode(1, false, false);
    }
    _linked = true;
    _ConvertTrianglesToStlBase(mesh,
                               reporter.CreateNestedDelegate(static_cast<double>(numTriangles) / maximum));
    _ConvertEdgesToStlBase(mesh);
    mesh->SetKeepNeighbourInfo(true);
    std::string const name = GetName();
    mesh->SetName(name.c_str());
}

// Needs the point addresses in the index words. Compact triangle i passes on mark i and keeps a
// link to its new element, or null if the mesh returned no node.
void MStlCompact::_ConvertTrianglesToStlBase(MStlBase* mesh, Progress const& progress)
{
    IncrementalProgressReporter reporter(
        progress, "TrevSDK.Triangles.Data.MStlCompact._ConvertTrianglesToStlBase", _triangles.size(), false);
    bool marked = false;
    for (unsigned long i = 0; i < _triangles.size(); ++i)
    {
        ++reporter;
        MTriangle& t = _triangles[i];
        auto* node = mesh->AddTriangle(LinkedPoint(t.corners[0]), LinkedPoint(t.corners[1]),
                                       LinkedPoint(t.corners[2]), static_cast<MStlSurface*>(nullptr));
        t.data.link = node != nullptr ? static_cast<void*>(&node->element) : nullptr;
        if (node != nullptr && _marks && i < _marks->size())
        {
            node->element.SetMarkByte((*_marks)[i]);
            marked = true;
        }
    }
    // Told once after the loop, and only if mark bytes were handed over.
    if (marked)
        mesh->GetMarkTriangles().GetValidityField().Invalidate();
}

void MStlCompact::_ConvertEdgesToStlBase(MStlBase*) {}
