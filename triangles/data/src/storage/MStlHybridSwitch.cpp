// The conversions between the three storages of MStlHybrid. Every conversion that touches the files does its
// file work before the first switch event, so that a failed read or write leaves the mesh in its old storage,
// untouched and without events. Conversions out of the files go through the compact storage.

#include "triangles/data/storage/MStlHybrid.h"

#include "masks/MStlMaskPermutation.h"
#include "storage/MStlHybridElements.h"

#include "triangles/data/attributes/MStlBasePosition.h"
#include "triangles/data/attributes/MStlColor.h"
#include "triangles/data/editing/MStlMarkTriangles.h"
#include "triangles/data/masks/MStlBaseMasks.h"
#include "triangles/data/masks/MStlColorMasks.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MStlBaseIndexed.h"
#include "triangles/data/storage/MStlCompactHybrid.h"
#include "triangles/data/storage/MStlOnDisk.h"
#include "triangles/data/topology/MStlGraph.h"
#include "triangles/data/topology/MStlSurfaceBorder.h"
#include "triangles/data/topology/MStlSurfaceList.h"

#include "common/progress/ProgressReporters.h"

#include <algorithm>
#include <vector>

using TrevSDK::Common::IncrementalProgressReporter;
namespace Elements = TrevSDK::Triangles::Data::HybridElements;
using TrevSDK::Triangles::Data::NoTargets;
using TrevSDK::Triangles::Data::PermuteMaskValues;
using TrevSDK::Triangles::Data::SetTarget;

namespace
{
// Finds the mesh point that was made from a compact vertex. The vertex's index field is read as a
// pointer, which holds just between ConvertToStlBase and the clearing of the compact storage. An
// index past the last vertex gives null, so callers can pass unchecked contour indices.
MStlPoint* LinkedPoint(MStlCompact const& compact, std::uint64_t index)
{
    if (index >= compact.GetNumVertices())
        return nullptr;
    return reinterpret_cast<MStlPoint*>(static_cast<std::uintptr_t>(compact.GetVertex(index).index));
}

// Bound to the same period as LinkedPoint, but without its range check: i must be below
// GetNumTriangles().
MStlTriangle* LinkedTriangle(MStlCompact const& compact, unsigned long i)
{
    return static_cast<MStlTriangle*>(compact.GetTriangle(i).data.link);
}

// k is 0, 1 or 2. IndexOf turns the stored corner into the vertex number that the files take.
unsigned long CornerIndex(MStlCompact::MTriangle const& t, int k)
{
    return MStlCompact::IndexOf(t.corners[k]);
}
} // namespace

// A value that names no storage returns false and leaves _state and _lastError as they were. For
// the three storages, false means that the file work failed and the mesh is still in its old
// storage.
bool MStlHybrid::SwitchTo(std::uint32_t state, Progress const& progress)
{
    switch (state)
    {
    case Standard:
        return SwitchToStandard(progress);
    case Compact:
        return SwitchToCompact(progress);
    case OnDisk:
        return SwitchToOnDisk(progress);
    default:
        return false;
    }
}

// From the compact storage no file is involved and the result is true. From the files, the compact
// storage is filled first, and then both ways share _CompactToStandard. Standard storage runs with
// the assert callbacks off, so even the early return turns them off.
bool MStlHybrid::SwitchToStandard(Progress const& progress)
{
    _lastError.clear();
    if (_state == Standard)
    {
        _EnableAssertCallbacks(false);
        return true;
    }
    if (_state == Compact)
    {
        IncrementalProgressReporter reporter(progress, "TrevSDK.Triangles.Data.MStlHybrid.SwitchToStandard",
                                             1000, false);
        _EnableAssertCallbacks(false);
        _RaiseSwitchEvent(STL_EVENT_STORAGE_SWITCH_BEGINS, Compact, Standard);
        _CompactToStandard(Compact, reporter.CreateNestedDelegate(1.0));
        _RaiseSwitchEvent(STL_EVENT_STORAGE_SWITCH_ENDS, Compact, Standard);
        return true;
    }
    // Unshared stored vertices are shared on the way, which doubles the work.
    IncrementalProgressReporter reporter(progress, "TrevSDK.Triangles.Data.MStlHybrid.SwitchToStandard",
                                         _onDisk->GetVerticesShared() ? 1000 : 2000, false);
    // Taken before the conversion and the events; _AfterLeavingOnDisk needs it at the end to
    // decide whether the files can be reused.
    bool const identity = _mesh->GetPosition().GetTransformationToWorld().IsIdentity();
    // The whole read happens while _state is still OnDisk. On failure _OnDiskIntoCompact has
    // already emptied the compact storage, so there is nothing left to roll back here.
    if (!_OnDiskIntoCompact(reporter.CreateNestedDelegate(0.5)))
        return false;
    _EnableAssertCallbacks(false);
    _RaiseSwitchEvent(STL_EVENT_STORAGE_SWITCH_BEGINS, OnDisk, Standard);
    _CompactToStandard(OnDisk, reporter.CreateNestedDelegate(0.5));
    _AfterLeavingOnDisk(identity);
    _RaiseSwitchEvent(STL_EVENT_STORAGE_SWITCH_ENDS, OnDisk, Standard);
    return true;
}

// The face group info goes even when the mesh is already compact or the read fails later. The
// assert callbacks are turned on after the last event, once the new storage is complete.
bool MStlHybrid::SwitchToCompact(Progress const& progress)
{
    _lastError.clear();
    _mesh->DeleteFaceGroupInfo();
    if (_state == Compact)
        return true;
    if (_state == OnDisk)
    {
        bool const identity = _mesh->GetPosition().GetTransformationToWorld().IsIdentity();
        if (!_OnDiskIntoCompact(progress))
            return false;
        _RaiseSwitchEvent(STL_EVENT_STORAGE_SWITCH_BEGINS, OnDisk, Compact);
        // _state changes before the converted event, so its listeners already meet a mesh that
        // counts as compact.
        _state = Compact;
        _RaiseSwitchEvent(STL_EVENT_STORAGE_CONVERTED, OnDisk, Compact);
        _AfterLeavingOnDisk(identity);
        _RaiseSwitchEvent(STL_EVENT_STORAGE_SWITCH_ENDS, OnDisk, Compact);
        _EnableAssertCallbacks(true);
        return true;
    }
    _RaiseSwitchEvent(STL_EVENT_STORAGE_SWITCH_BEGINS, Standard, Compact);
    _StandardToCompact(progress);
    // At this event both storages are filled and _state is still Standard. Listeners can therefore
    // still read the lists, which the next call empties.
    _RaiseSwitchEvent(STL_EVENT_STORAGE_CONVERTED, Standard, Compact);
    _OnSwitchedFromStandard(true);
    _state = Compact;
    _RaiseSwitchEvent(STL_EVENT_STORAGE_SWITCH_ENDS, Standard, Compact);
    _EnableAssertCallbacks(true);
    return true;
}

bool MStlHybrid::SwitchToOnDisk(Progress const& progress)
{
    _lastError.clear();
    _mesh->DeleteFaceGroupInfo();
    if (_state == OnDisk)
        return true;
    MState const from = _state;
    // Valid files already describe the mesh, for example when it left them without a waiting
    // transformation and nothing has invalidated them since. The write is then skipped, and with
    // it the one step that can make this switch return false.
    bool const reuse = _onDisk->_GetValidity().IsValid();
    if (from == Compact)
    {
        if (!reuse && !_WriteCompactToOnDisk(progress, nullptr))
            return false;
        // The compact storage is emptied after the converted event, so listeners of both events
        // still find its contents.
        _RaiseSwitchEvent(STL_EVENT_STORAGE_SWITCH_BEGINS, Compact, OnDisk);
        _RaiseSwitchEvent(STL_EVENT_STORAGE_CONVERTED, Compact, OnDisk);
        _compact->Clear();
        _mesh->GetColorMasks().DestroyMainTriangleColorMask();
    }
    else
    {
        if (!reuse && !_WriteStandardToOnDisk(progress))
            return false;
        _RaiseSwitchEvent(STL_EVENT_STORAGE_SWITCH_BEGINS, Standard, OnDisk);
        _RaiseSwitchEvent(STL_EVENT_STORAGE_CONVERTED, Standard, OnDisk);
        // The colours are in the colour file; the mask goes while it is still filed as a standard one.
        _mesh->GetColorMasks().DestroyMainTriangleColorMask();
        // Files that are reused were not converted again: the mask values still stand at the elements'
        // own indices.
        _OnSwitchedFromStandard(!reuse);
    }
    _state = OnDisk;
    _RaiseSwitchEvent(STL_EVENT_STORAGE_SWITCH_ENDS, from, OnDisk);
    _EnableAssertCallbacks(true);
    return true;
}

// Last conversion step on both ways out of the files. The validity set here is what SwitchToOnDisk
// later reads to choose between reusing and rewriting the files.
void MStlHybrid::_AfterLeavingOnDisk(bool identity)
{
    // The files still describe the mesh when no transformation waited in the transformation to world.
    if (identity)
        _onDisk->_GetValidity().SetValidated();
    else
        _onDisk->_GetValidity().Invalidate();
    _mesh->GetPosition().Reset();
}

// --- Standard and compact ---

void MStlHybrid::_StandardToCompact(Progress const& progress)
{
    MStlCompactHybrid& compact = *_compact;
    // Filling the compact storage is no change to the mesh, so it must not invalidate the parent.
    // Both ways out of this method have to lift the block again.
    compact._TemporarilyBlockParentInvalidation(true);
    try
    {
        compact.Clear();
        compact.ConvertFromStlBase(_mesh, progress);
        _CurvesStandardToCompact();
    }
    catch (...)
    {
        // The mesh keeps its standard storage untouched.
        compact.Clear();
        // Lifted after the Clear, which must not invalidate the parent either, and before the
        // rethrow, which would otherwise leave the block in place for good.
        compact._TemporarilyBlockParentInvalidation(false);
        throw;
    }
    compact._TemporarilyBlockParentInvalidation(false);
}

// Saves each contour as a list of point numbers, because the points themselves are freed when the
// standard storage is emptied. The numbers serve as compact vertex indices:
// _CurvesCompactToStandard looks them up again through LinkedPoint.
void MStlHybrid::_CurvesStandardToCompact()
{
    // Must live until the loop is done, since PointNumber gives -1 for points that carry no
    // number.
    MStlBaseSetPointIndices numbering(_mesh, true, true);
    // Remembers which borders were up to date. A border without contours leaves no contour record,
    // so this list is the sole trace that it was valid.
    _storedBorders.clear();
    for (Elements::CurveGroup const& group : Elements::CurveGroups(*_mesh))
    {
        // A border that is out of date is not kept; it is recalculated when next asked for.
        if (group.border != nullptr)
        {
            if (!group.border->GetValidityBit().IsValid())
                continue;
            _storedBorders.push_back(group.border);
        }
        for (MStlSurfaceBorderContour* contour : group.contours)
        {
            _compact->StartNewContour(contour);
            MStlSurfaceBorderPoint* p = contour->GetFirstPoint();
            // The count ends the walk even if the links lead back to the first point, and the null
            // test ends it if the list is shorter. A point without a number gives -1, which
            // becomes 2^64 - 1 in the cast; that is never below the vertex count, so LinkedPoint
            // later drops it.
            for (unsigned long i = 0; i < contour->GetNumPoints() && p != nullptr; ++i, p = p->GetNext())
                _compact->AddContourPoint(
                    static_cast<std::uint64_t>(Elements::PointNumber(p->GetStlPoint())));
        }
    }
}

// Refills the contours after ConvertToStlBase, when the compact vertices lead to the new points.
// It appends, so it relies on the contours having been cleared when the standard storage was left.
void MStlHybrid::_CurvesCompactToStandard()
{
    MStlCompactHybrid const& compact = *_compact;
    auto const& points = compact.GetContourPoints();
    for (Elements::CurveGroup const& group : Elements::CurveGroups(*_mesh))
    {
        // Compares pointers. A valid border with no contours is found here and validated again,
        // though the loop below finds no record for it. A border that was out of date has neither
        // an entry nor a record and ends up invalid, so it is recalculated.
        bool restored = group.border != nullptr && std::find(_storedBorders.begin(), _storedBorders.end(),
                                                             group.border) != _storedBorders.end();
        for (MStlSurfaceBorderContour* contour : group.contours)
        {
            MStlCompactHybrid::MContour const* record = compact.FindContour(contour);
            if (record == nullptr)
                continue;
            restored = true;
            // Keeps the stored order. An index without a linked point is passed over, which
            // shortens the contour but does not break it.
            for (unsigned long i = 0; i < record->count; ++i)
                if (MStlPoint* p = LinkedPoint(compact, points[record->first + i]))
                    contour->InsertPointAtEnd(p);
        }
        if (group.border == nullptr)
            continue;
        if (restored)
            group.border->GetValidityBit().SetValidated();
        else
            group.border->GetValidityBit().Invalidate();
    }
}

// Gives the colour of each triangle in the order of ForEachTriangle, so that entry i belongs to
// compact triangle i. Without a main colour mask the list is empty, which _WriteCompactToOnDisk
// takes as having no colours to store.
std::vector<MStlColor> MStlHybrid::_StandardColours() const
{
    std::vector<MStlColor> colours;
    if (_mesh->GetColorMasks().GetMainTriangleColorMask() == nullptr)
        return colours;
    colours.reserve(_compact->GetNumTriangles());
    _mesh->ForEachTriangle(
        [&](DLIST_ELEMENT<MStlTriangle>* node) { colours.push_back(node->element.GetColor()); });
    return colours;
}

// The second half of both ways into the standard storage. The order matters: ConvertToStlBase sets
// up the links, the curves and mask values are moved through them, and the Clear at the end
// destroys them. The parameter from serves the event alone, since _state is overwritten before the
// event is raised.
void MStlHybrid::_CompactToStandard(MState from, Progress const& progress)
{
    MStlCompactHybrid& compact = *_compact;
    // Has to come before the conversion, so that triangles meeting at a corner get one common
    // point instead of one each.
    if (!compact.AreVerticesShared())
        compact.ShareVertices(nullptr);
    // The mesh answers from its lists as soon as they are filled.
    _state = Standard;
    compact.ConvertToStlBase(_mesh, progress);
    _RaiseSwitchEvent(STL_EVENT_STORAGE_CONVERTED, from, Standard);
    _CurvesCompactToStandard();
    _mesh->GetMasks()._OnSwitchToStandard();
    _MoveMaskValuesToStandard();
    // The point list was refilled: cached geometry, positions and extremes are out of date.
    _mesh->InvalidateField(0);
    _mesh->InvalidateField(2);
    _mesh->InvalidateField(10);
    _mesh->InvalidateField(11);
    // Has to be asked before the Clear below, while the compact storage still tells whether it
    // holds marks.
    if (compact.GetMarkInfo() != nullptr)
    {
        _mesh->GetMarkTriangles().GetValidityField().Invalidate();
        _mesh->InvalidateField(7);
    }
    compact.Clear();
}

// In compact and on-disk storage mask values stand at the compact index of their element.
void MStlHybrid::_MoveMaskValuesToCompact()
{
    MStlBaseMasks& masks = _mesh->GetMasks();
    // k numbers the elements in the order they are visited, and that number is taken as their
    // compact index. The lists must therefore still be filled and in the order in which the
    // compact data was made.
    unsigned long k = 0;
    if (!masks.GetPointMasks().GetMasks().empty())
    {
        // The table maps old index to new index, so it is sized by the mask's own index range and
        // not by the number of points. If the first point in the list has mask index 7, entry 7
        // becomes 0 and its value moves from 7 to 0.
        std::vector<long> points = NoTargets(masks.GetPointMasks().GetIndexCount());
        for (auto* node = _mesh->GetPointList().GetFirstPoint(); node != nullptr; node = node->next)
            SetTarget(points, node->element.GetMaskIndex(), k++);
        PermuteMaskValues<MStlPoint>(masks.GetPointMasks(), points);
    }
    if (!masks.GetTriangleMasks().GetMasks().empty())
    {
        std::vector<long> triangles = NoTargets(masks.GetTriangleMasks().GetIndexCount());
        k = 0;
        _mesh->ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
            SetTarget(triangles, node->element.GetMaskIndex(), k++);
        });
        PermuteMaskValues<MStlTriangle>(masks.GetTriangleMasks(), triangles);
    }
    if (!masks.GetEdgeMasks().GetMasks().empty())
    {
        std::vector<long> edges = NoTargets(masks.GetEdgeMasks().GetIndexCount());
        // k is reset once and then runs on through all graphs: with graphs of 3 and 2 edges, the
        // second graph's edges get 3 and 4.
        k = 0;
        for (MStlGraph* graph : Elements::Graphs(*_mesh))
            for (auto* node = graph->GetFirstEdge(); node != nullptr; node = node->next)
                SetTarget(edges, node->element.GetMaskIndex(), k++);
        PermuteMaskValues<MStlGraphEdge>(masks.GetEdgeMasks(), edges);
    }
}

// The reverse of _MoveMaskValuesToCompact: each value moves from the compact index of its element
// to the mask index of the newly made element. It needs the links, so it has to run between
// ConvertToStlBase and the clearing of the compact storage.
void MStlHybrid::_MoveMaskValuesToStandard()
{
    MStlCompactHybrid const& compact = *_compact;
    MStlBaseMasks& masks = _mesh->GetMasks();
    if (!masks.GetPointMasks().GetMasks().empty())
    {
        // Here the old index is the compact one, so the table has one entry for each vertex. If
        // vertex 5 became a point with mask index 2, entry 5 is 2. Vertices without a linked point
        // keep the initial no-target entry.
        std::vector<long> points = NoTargets(compact.GetNumVertices());
        for (unsigned long i = 0; i < compact.GetNumVertices(); ++i)
            if (MStlPoint const* p = LinkedPoint(compact, i))
                SetTarget(points, i, p->GetMaskIndex());
        PermuteMaskValues<MStlPoint>(masks.GetPointMasks(), points);
    }
    if (!masks.GetTriangleMasks().GetMasks().empty())
    {
        std::vector<long> triangles = NoTargets(compact.GetNumTriangles());
        for (unsigned long i = 0; i < compact.GetNumTriangles(); ++i)
            if (MStlTriangle const* t = LinkedTriangle(compact, i))
                SetTarget(triangles, i, t->GetMaskIndex());
        PermuteMaskValues<MStlTriangle>(masks.GetTriangleMasks(), triangles);
    }
    if (masks.GetEdgeMasks().GetMasks().empty())
        return;
    std::vector<long> edges = NoTargets(compact.GetNumEdges());
    for (auto const& record : compact.GetGraphRecords())
    {
        if (record->graph == nullptr)
            continue;
        // Edges have no link of their own, so they are matched by position: in a record with first
        // 10 and count 3, the second edge of the graph takes the value at index 11. The walk ends
        // at the shorter of the two.
        auto* node = record->graph->GetFirstEdge();
        for (unsigned long j = 0; j < record->count && node != nullptr; ++j, node = node->next)
            SetTarget(edges, record->first + j, node->element.GetMaskIndex());
    }
    PermuteMaskValues<MStlGraphEdge>(masks.GetEdgeMasks(), edges);
}

// Empties the standard storage once its contents are held elsewhere. The parameter converted tells
// whether a conversion has just run; if not, the mask values still have to be moved here.
void MStlHybrid::_OnSwitchedFromStandard(bool converted)
{
    // Must come first, because it reads the mask indices from the points, triangles and edges that
    // are removed below.
    if (!converted)
        _MoveMaskValuesToCompact();
    _mesh->GetMasks()._OnSwitchToCompactOnDisk();
    // The surface, graph and contour objects themselves stay and lose just their contents. Their
    // addresses are the keys under which the compact storage and the files find their blocks
    // again.
    for (MStlSurface* surface : Elements::Surfaces(*_mesh))
    {
        surface->ClearSurface();
        surface->ClearBorder();
    }
    for (MStlGraph* graph : Elements::Graphs(*_mesh))
        graph->ClearGraph();
    if (MStlGraphFeature* graphs = _mesh->GetGraphsFeature())
        graphs->GetPool().Clear();
    // Contours are emptied before the curve memory is freed, and the point list goes after
    // everything that refers to points, so nothing is left pointing into released memory on the
    // way.
    for (Elements::CurveGroup const& group : Elements::CurveGroups(*_mesh))
        for (MStlSurfaceBorderContour* contour : group.contours)
            contour->Clear();
    _mesh->GetMemoryPool().FreeAllCurves();
    _mesh->GetPointList().ClearList();
    _mesh->ClearMemoryPool();
    _mesh->OptimiseMemory();
}

// --- The files ---

bool MStlHybrid::_WriteStandardToOnDisk(Progress const& progress)
{
    IncrementalProgressReporter reporter(
        progress, "TrevSDK.Triangles.Data.MStlHybrid._ConvertTrianglesStandardToOnDisk", 2, false);
    // The compact storage serves as a carrier here: it is filled, written out and emptied again
    // while _state stays Standard.
    _StandardToCompact(reporter.CreateNestedDelegate(0.5));
    ++reporter;
    // Read from the triangles after the conversion, because the list is sized by the compact
    // triangle count and is used with compact indices.
    std::vector<MStlColor> const colours = _StandardColours();
    bool const written = _WriteCompactToOnDisk(reporter.CreateNestedDelegate(0.5), &colours);
    // Emptied whether or not the write succeeded, since the mesh goes on either from its lists or
    // from the files.
    _compact->Clear();
    return written;
}

// Writes vertices, triangles, edges, colours, marks and contours, in that order. A null colours
// means that the main colour mask is already indexed by compact triangle and is read directly;
// otherwise the given list is used, even if it is empty. Failures end in _Fail, and the compact
// storage is left unchanged.
bool MStlHybrid::_WriteCompactToOnDisk(Progress const& progress, std::vector<MStlColor> const* colours)
{
    MStlCompactHybrid const& compact = *_compact;
    MStlOnDisk& disk = *_onDisk;
    if (!disk.OpenWrite(compact.AreVerticesShared()))
        return _Fail(disk.GetError());
    unsigned long const numVertices = compact.GetNumVertices();
    IncrementalProgressReporter reporter(progress,
                                         "TrevSDK.Triangles.Data.MStlHybrid._ConvertTrianglesCompactToOnDisk",
                                         compact.GetNumTriangles() + numVertices, false);
    disk.StartAddingVertices();
    for (unsigned long i = 0; i < numVertices; ++i)
    {
        ++reporter;
        MStlCompact::MVertex const& v = compact.GetVertex(i);
        disk.AddVertex(static_cast<long>(v.x), static_cast<long>(v.y), static_cast<long>(v.z));
    }
    // Triangle blocks first, in file order of the surfaces; triangles filed under no surface last.
    std::vector<unsigned long> order;
    // Lists the compact index of each triangle in the order written, so that colours and marks can
    // follow in the same order. If surface A has the record first 4, count 2 and the unfiled
    // triangles have first 0, count 4, order becomes 4, 5, 0, 1, 2, 3.
    order.reserve(compact.GetNumTriangles());
    std::vector<MStlSurface*> surfaces = Elements::Surfaces(*_mesh);
    surfaces.push_back(nullptr);
    for (MStlSurface* surface : surfaces)
    {
        MStlCompactHybrid::MSurface const* record = compact.FindSurface(surface);
        // The null entry stands for the unfiled triangles and is left out when there are none. A
        // real surface without a record still gets its block, with no triangles in it.
        if (record == nullptr && surface == nullptr)
            continue;
        disk.StartAddingSurfaceTriangles(surface);
        for (unsigned long j = 0; record != nullptr && j < record->count; ++j)
        {
            ++reporter;
            MStlCompact::MTriangle const& t = compact.GetTriangle(record->first + j);
            disk.AddSurfaceTriangle(CornerIndex(t, 0), CornerIndex(t, 1), CornerIndex(t, 2));
            order.push_back(record->first + j);
        }
    }
    std::vector<MStlGraph*> graphs = Elements::Graphs(*_mesh);
    // Edges filed under no graph are handled like the unfiled triangles above, with a null entry
    // at the end.
    graphs.push_back(nullptr);
    for (MStlGraph* graph : graphs)
    {
        MStlCompactHybrid::MGraph const* record = compact.FindGraph(graph);
        if (record == nullptr && graph == nullptr)
            continue;
        disk.StartAddingGraphEdges(graph);
        for (unsigned long j = 0; record != nullptr && j < record->count; ++j)
        {
            MStlCompact::MEdge const& e = compact.GetEdge(record->first + j);
            disk.AddGraphEdge(MStlCompact::IndexOf(e.ends[0]), MStlCompact::IndexOf(e.ends[1]));
        }
    }
    MStlColorMaskTriangles const* mask = _mesh->GetColorMasks().GetMainTriangleColorMask();
    // Reads as two cases: with a given list it must hold something, without one there must be a
    // main colour mask.
    if (colours != nullptr ? !colours->empty() : mask != nullptr)
    {
        disk.StartAddingTriangleColors();
        // Writes one colour for each triangle written, with a default colour where the source is
        // too short. Leaving one out would shift the colours of the triangles after it.
        for (unsigned long i : order)
        {
            MStlColor colour;
            if (colours != nullptr)
                colour = i < colours->size() ? (*colours)[i] : MStlColor();
            else if (i < mask->GetSize())
                colour = mask->GetInfo(i);
            disk.AddColor(colour);
        }
    }
    if (MStlCompact::MarkArray const* marks = compact.GetMarkInfo())
    {
        disk.StartAddingTriangleMarks();
        for (unsigned long i : order)
            disk.AddMark(i < marks->size() ? (*marks)[i] : 0);
    }
    auto const& points = compact.GetContourPoints();
    for (Elements::CurveGroup const& group : Elements::CurveGroups(*_mesh))
        for (MStlSurfaceBorderContour* contour : group.contours)
        {
            MStlCompactHybrid::MContour const* record = compact.FindContour(contour);
            // Out-of-date borders were not recorded, so their contours get no entry in the files.
            if (record == nullptr)
                continue;
            disk.StartNewContour(contour);
            for (unsigned long i = 0; i < record->count; ++i)
                disk.AddContourPoint(static_cast<unsigned long>(points[record->first + i]));
        }
    // The files count as written when Close succeeds; if it fails, their contents are discarded.
    if (!disk.Close())
    {
        disk._Clear();
        return _Fail(disk.GetError());
    }
    return true;
}

// Reads the files into the compact storage and leaves _state to the caller. The mesh's own masks
// are touched after the files have been read and closed without error, so a failed read changes
// just the compact storage, which is emptied again.
bool MStlHybrid::_OnDiskIntoCompact(Progress const& progress)
{
    MStlOnDisk& disk = *_onDisk;
    MStlCompactHybrid& compact = *_compact;
    // The common way out once the compact storage is being filled: it closes the files, drops the
    // partial data and lifts the invalidation block. A failed OpenRead returns directly, because
    // nothing has been started by then.
    auto fail = [&](std::string const& reason) {
        disk.Close();
        compact.Clear();
        compact._TemporarilyBlockParentInvalidation(false);
        return _Fail(reason);
    };
    if (!disk.OpenRead())
        return _Fail(disk.GetError());
    compact.Clear();
    compact._TemporarilyBlockParentInvalidation(true);
    unsigned long const numVertices = disk.GetNumVertices();
    IncrementalProgressReporter reporter(progress,
                                         "TrevSDK.Triangles.Data.MStlHybrid._ConvertTrianglesOnDiskToCompact",
                                         numVertices + disk.GetNumTriangles(), false);
    compact.AllocateVertices(numVertices);
    long x, y, z;
    for (unsigned long i = 0; i < numVertices; ++i)
    {
        ++reporter;
        if (!disk.GetVertex(i, x, y, z, true))
            return fail(disk.GetError());
        compact.AddVertex(x, y, z);
    }
    compact._SetVerticesShared(disk.GetVerticesShared());
    compact.AllocateTriangles(disk.GetNumTriangles());

    // Colours and marks follow the stored triangle order: block after block as written.
    std::vector<MStlColor> colours;
    if (disk.StartGettingTriangleColors())
    {
        colours.reserve(disk.GetNumTriangles());
        MStlColor colour;
        while (disk.GetColor(colour))
            colours.push_back(colour);
    }
    std::vector<unsigned char> marks;
    if (disk.StartGettingTriangleMarks())
    {
        marks.reserve(disk.GetNumTriangles());
        unsigned char mark;
        while (disk.GetMark(mark))
            marks.push_back(mark);
    }
    // Both loops above simply stop at the first false, so the state of the files is checked before
    // the lists are used.
    if (!disk.IsGood())
        return fail(disk.GetError());
    std::vector<unsigned long> stored; // compact index -> stored triangle index
    stored.reserve(disk.GetNumTriangles());
    // Number of the first triangle of the current block, counted over all blocks in the files.
    std::uint64_t base = 0;
    std::vector<MStlSurface*> const surfaces = Elements::Surfaces(*_mesh);
    for (auto const& record : disk.GetSurfaceRecords())
    {
        // Blocks of surfaces that no longer exist are passed over; a later block of a surface wins.
        bool const known = record->surface == nullptr ||
                           std::find(surfaces.begin(), surfaces.end(), record->surface) != surfaces.end();
        // Compares addresses of records, not contents: of several blocks for one surface, just the
        // one that FindSurface returns is loaded.
        bool const latest = disk.FindSurface(record->surface) == record.get();
        if (known && latest)
        {
            disk.StartGettingSurfaceTriangles(record->surface);
            compact.StartAddingSurfaceTriangles(const_cast<MStlSurface*>(record->surface));
            unsigned long a, b, c;
            for (unsigned long j = 0; j < record->count; ++j)
            {
                ++reporter;
                if (!disk.GetSurfaceTriangle(j, record->surface, a, b, c))
                    return fail(disk.GetError());
                compact.AddTriangle(a, b, c);
                // Remembers where the triangle stood in the files, since passed-over blocks shift
                // the numbering. If a block of 3 is skipped and the next one has 2, compact
                // triangles 0 and 1 are stored triangles 3 and 4.
                stored.push_back(static_cast<unsigned long>(base + j));
            }
        }
        // Advances for skipped blocks as well, because their colours and marks are still in the
        // lists read above.
        base += record->count;
    }
    // Asks by live graph instead of going through the records, so edges of graphs that no longer
    // exist are not loaded.
    for (MStlGraph* graph : Elements::Graphs(*_mesh))
    {
        unsigned long const n = disk.StartGettingGraphEdges(graph);
        if (n == 0)
            continue;
        compact.StartAddingGraphEdges(graph);
        unsigned long a, b;
        for (unsigned long j = 0; j < n; ++j)
        {
            if (!disk.GetGraphEdge(j, graph, a, b))
                return fail(disk.GetError());
            compact.AddEdge(a, b);
        }
    }
    for (Elements::CurveGroup const& group : Elements::CurveGroups(*_mesh))
        for (MStlSurfaceBorderContour* contour : group.contours)
        {
            unsigned long const n = disk.StartGettingContourPoints(contour);
            if (n == 0)
                continue;
            compact.StartNewContour(contour);
            unsigned long index;
            for (unsigned long j = 0; j < n; ++j)
            {
                if (!disk.GetContourPoint(index))
                    return fail(disk.GetError());
                // The number is read in any case to keep the sequence in step, but one that names
                // no vertex is dropped. This also removes points that had no number when they were
                // saved.
                if (index < numVertices)
                    compact.AddContourPoint(index);
            }
        }
    // The last step that can fail. Everything below changes the mesh's masks and may therefore run
    // just after it.
    if (!disk.Close())
        return fail(disk.GetError());
    compact._TemporarilyBlockParentInvalidation(false);

    if (!colours.empty())
    {
        _mesh->InvalidateField(11);
        MStlColorMaskTriangles* mask = _mesh->GetColorMasks().CreateMainTriangleColorMask();
        // The mask has to reach its full size before the loop, which stops at GetSize() and would
        // otherwise leave triangles without their colour.
        _mesh->GetMasks()._ForceTriangleSize(compact.GetNumTriangles(), true);
        // t is the compact index and stored[t] the place in the files. With stored[0] equal to 3,
        // triangle 0 gets the fourth colour read; a missing colour becomes the default one.
        for (unsigned long t = 0; t < stored.size() && t < mask->GetSize(); ++t)
            mask->SetInfo(t, stored[t] < colours.size() ? colours[stored[t]] : MStlColor());
    }
    if (!marks.empty())
    {
        // Has to precede GetMarkInfo, whose result is used without a null test.
        compact.EnableMarkInfo(true);
        MStlCompact::MarkArray* info = compact.GetMarkInfo();
        for (unsigned long t = 0; t < stored.size() && t < info->size(); ++t)
            (*info)[t] = stored[t] < marks.size() ? marks[stored[t]] : 0;
    }
    // Done after the invalidation block is lifted and all vertices are in place, so that the
    // mesh's box is taken from the complete data.
    compact.UpdateParentBoundingBox();
    return true;
}
