/*
 * Copies the points, triangles, curves and graph edges of one mesh into another, either as a whole
 * or item by item. The tree copy decides which feature, surface, curve or graph receives an item,
 * while three masks over the source remember the partner of each point, triangle and edge. Every
 * vertex passes through one function that applies the transformation and reuses points already
 * made, so neighbouring triangles share their corners in the target too. Active cloners are
 * registered by mesh pair, which lets other code join a running copy and its maps. Changing the
 * transformation drops the point map, so the same items can be cloned again elsewhere.
 */
#include "triangles/data/persistence/MStlCloner.h"

#include "common/progress/ProgressReporters.h"
#include "math/mathcore/MMTransform.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/persistence/MStlBaseTreeCopy.h"
#include "triangles/data/topology/MStlFeature.h"
#include "triangles/data/topology/MStlFeatureItemCurve.h"
#include "triangles/data/topology/MStlGraph.h"
#include "triangles/data/topology/MStlSurface.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <utility>

using TrevSDK::Common::IncrementalProgressReporter;

namespace
{
char const* const kScope = "TrevSDK.Triangles.Data.MStlCloner.";

std::string Scope(char const* name)
{
    return std::string(kScope) + name;
}

// The registry of active cloners by (source, target), ordered by source then target.
struct Registry
{
    std::mutex lock;
    std::map<std::pair<MStlBase const*, MStlBase const*>, MStlCloner*> cloners;
};

// A function-local static is created on first use, and the language makes that initialisation
// thread-safe.
Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

// 1 / n as the share of one of n items (the whole when there is none).
double ShareOf(unsigned long n)
{
    return n > 0 ? std::min(1.0, 1.0 / static_cast<double>(n)) : 1.0;
}
} // namespace

// Works in double and cuts the result back to whole coordinates. Without a transformation, or when
// it fails, the coordinates stay as they were.
void MStlCloner::TransformationMMTransform::Transform(long& x, long& y, long& z) const
{
    if (_transform == nullptr)
        return;
    MMPoint3d<double> p(static_cast<double>(x), static_cast<double>(y), static_cast<double>(z));
    if (!_transform->Transform(p, false))
        return;
    // trunc rounds towards zero, so 2.9 becomes 2 and -2.9 becomes -2.
    x = static_cast<long>(std::trunc(p.x));
    y = static_cast<long>(std::trunc(p.y));
    z = static_cast<long>(std::trunc(p.z));
}

// Sets up empty maps indexed by the source's elements. Registration comes last, so that GetCloner
// cannot return a cloner whose maps do not exist yet.
MStlCloner::MStlCloner(MStlBase const& source, MStlBase& target) : _source(&source), _target(&target)
{
    MStlBase& owner = const_cast<MStlBase&>(source);
    // The masks belong to the source's mask set, which needs a non-const mesh; the geometry of the
    // source is not changed by this.
    _pointMap = std::make_unique<MDataMask<MStlPoint, MStlPoint*>>(owner.GetMasks(), nullptr);
    _triangleMap = std::make_unique<MDataMask<MStlTriangle, MStlTriangle*>>(owner.GetMasks(), nullptr);
    _edgeMap = std::make_unique<MDataMask<MStlGraphEdge, MStlGraphEdge*>>(owner.GetMasks(), nullptr);
    _treeCopy = std::make_unique<MStlBaseTreeCopy>(source, target);
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    registry.cloners[{_source, _target}] = this;
}

MStlCloner::~MStlCloner()
{
    _treeCopy.reset();
    _pointMap.reset();
    _triangleMap.reset();
    _edgeMap.reset();
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    // Removing the entry keeps later look-ups for this pair from returning a deleted cloner.
    registry.cloners.erase({_source, _target});
}

// Returns the active cloner of this exact pair, or null; swapping source and target makes a
// different key. The lock covers only the look-up, so the caller must make sure the cloner
// outlives its use of the pointer.
MStlCloner* MStlCloner::GetCloner(MStlBase const* source, MStlBase* target)
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    auto found = registry.cloners.find({source, target});
    return found != registry.cloners.end() ? found->second : nullptr;
}

// The transformation is kept as a pointer and must stay alive while vertices are cloned. Recorded
// points were placed with the previous transformation, so they are forgotten. With
// resetFeatureItems set, the next clone also gets new surfaces and curves instead of adding to the
// ones made before.
void MStlCloner::SetTransformation(Transformation const* transformation, bool resetFeatureItems)
{
    _transformation = transformation;
    _ResetTargetVertices();
    if (resetFeatureItems)
        _treeCopy->ResetDestinations();
}

MStlFeature* MStlCloner::SetTarget(MStlFeature const* source, MStlFeature* target)
{
    return _treeCopy->SetDestination(source, target);
}

void MStlCloner::ResetTargetFeatureItems()
{
    _treeCopy->ResetDestinations();
}

void MStlCloner::_ResetTargetVertices()
{
    _pointMap->Fill(nullptr);
}

// Gives the target point for a source point and creates it on the first request. Later requests
// return the recorded point, which keeps shared corners shared. If no point could be added, null
// is stored, so the next request tries again.
MStlPoint* MStlCloner::GetTargetVertex(MStlPoint const* point)
{
    if (point == nullptr)
        return nullptr;
    // This is a reference into the mask, so the assignment at the end records the result without a
    // second look-up.
    MStlPoint*& mapped = _pointMap->GetInfo(*point);
    if (mapped != nullptr)
        return mapped;
    long x = point->GetX(), y = point->GetY(), z = point->GetZ();
    if (_transformation != nullptr)
        _transformation->Transform(x, y, z);
    unsigned long const before = _target->GetPointList().GetNumberOfPoints();
    MStlPoint* made = _target->AddPoint(x, y, z, !_mergeEqualPoints);
    // With merging on, AddPoint may hand back a point the target already had. Only a grown point
    // count proves a new one, and only then are status and user flag copied; if the count stays at
    // 8, the existing point keeps its own values.
    if (made != nullptr && _target->GetPointList().GetNumberOfPoints() > before)
    {
        made->SetStatusByte(point->GetStatusByte());
        made->SetUserDefined(point->IsUserDefined());
    }
    mapped = made;
    return made;
}

MStlGraphEdge* MStlCloner::GetTargetEdge(MStlGraphEdge const* edge) const
{
    // An index beyond the mask means the edge has no entry, so it is treated as not cloned.
    if (edge == nullptr || edge->GetMaskIndex() >= _edgeMap->GetSize())
        return nullptr;
    return _edgeMap->GetInfo(*edge);
}

MStlTriangle* MStlCloner::GetTargetTriangle(MStlTriangle const* triangle) const
{
    if (triangle == nullptr || triangle->GetMaskIndex() >= _triangleMap->GetSize())
        return nullptr;
    return _triangleMap->GetInfo(*triangle);
}

// Clones the whole mesh in three steps that take a third of the progress each. The target is first
// switched to the storage state of the source, then the standard content is copied, then whatever
// the state needs in addition. Only the on-disk step can make the result false, and the
// notification is sent in either case.
bool MStlCloner::CloneStl(Progress progress)
{
    IncrementalProgressReporter reporter(progress, Scope("CloneStl"), 1000, false);
    MStlHybrid::MState const state = _source->GetHybrid().GetState();
    _target->GetHybrid().SwitchTo(state, reporter.CreateNestedDelegate(1.0 / 3.0));
    _target->SetName(_source->GetName());
    _CloneStandard(reporter.CreateNestedDelegate(1.0 / 3.0));
    bool ok = true;
    switch (state)
    {
    case MStlHybrid::Standard:
        _CloneMasks(reporter.CreateNestedDelegate(1.0 / 3.0));
        break;
    case MStlHybrid::Compact:
        _CloneCompact();
        break;
    case MStlHybrid::OnDisk:
        ok = _CloneOnDisk();
        break;
    }
    _Notify();
    return ok;
}

// Both events are raised on the source. A plain copy also takes over the material and passes the
// target as the mesh; otherwise the source is passed first and the target second.
void MStlCloner::_Notify()
{
    MStlBase& source = const_cast<MStlBase&>(*_source);
    MStlCallBackEventParameters parameters;
    if (_mode == eCloneCopy)
    {
        _target->SetMaterial(_source->GetMaterial());
        parameters.m_stl = _target;
        source._RaiseEvent(STL_EVENT_COPIED, parameters);
        return;
    }
    parameters.m_stl = &source;
    parameters.m_stl2 = _target;
    source._RaiseEvent(STL_EVENT_ADDED_TO_OTHER, parameters);
}

void MStlCloner::_CloneStandard(Progress progress)
{
    IncrementalProgressReporter reporter(progress, Scope("_CloneStandard"), 1000, false);
    // The target gets a texture factory of its own; the textures follow through the listeners.
    if (_source->GetTextureFactory() != nullptr)
        _target->GetTextureFactory(true);
    // Points go first, so that points used by no triangle, curve or edge are copied too. The later
    // stages then find their vertices already in the map.
    _ClonePoints(reporter.CreateNestedDelegate(0.25));
    _CloneSurfacesFeature(reporter.CreateNestedDelegate(0.25));
    _CloneCurvesFeature(reporter.CreateNestedDelegate(0.25));
    _CloneGraphsFeature(reporter.CreateNestedDelegate(0.25));
}

void MStlCloner::_ClonePoints(Progress progress)
{
    MStlPointList& points = _target->GetPointList();
    IncrementalProgressReporter reporter(progress, Scope("_ClonePoints"),
                                         _source->GetPointList().GetNumberOfPoints(), false);
    // An empty target takes its points unsorted (no look-ups) and is sorted once at the end.
    if (points.GetNumberOfPoints() == 0)
        points.SetSortMode(0, false, false);
    for (auto it = _source->BeginPoint(); it != _source->EndPoint(); ++it)
    {
        GetTargetVertex(&*it);
        ++reporter;
    }
    // Sort mode 1 is set whether or not the target was empty at the start.
    points.SetSortMode(1, false, false);
}

void MStlCloner::_CloneSurfacesFeature(Progress progress)
{
    if (_source->GetMainFeature() != nullptr)
        _CloneFeature(*_source->GetMainFeature(), std::move(progress));
}

void MStlCloner::_CloneCurvesFeature(Progress progress)
{
    if (_source->GetCurvesFeature() != nullptr)
        _CloneFeature(*_source->GetCurvesFeature(), std::move(progress));
}

void MStlCloner::_CloneGraphsFeature(Progress progress)
{
    if (_source->GetGraphsFeature() != nullptr)
        _CloneFeature(*_source->GetGraphsFeature(), std::move(progress));
}

// Copies only the surface branch. Without the point stage, the target receives just the vertices
// its triangles refer to. The curve and graph variants below work the same way.
void MStlCloner::CloneSurfaces(Progress progress)
{
    IncrementalProgressReporter reporter(progress, Scope("CloneSurfaces"), 1000, false);
    _CloneSurfacesFeature(reporter.CreateNestedDelegate(1.0));
}

void MStlCloner::CloneCurves(Progress progress)
{
    IncrementalProgressReporter reporter(progress, Scope("CloneCurves"), 1000, false);
    _CloneCurvesFeature(reporter.CreateNestedDelegate(1.0));
}

void MStlCloner::CloneGraphs(Progress progress)
{
    IncrementalProgressReporter reporter(progress, Scope("CloneGraphs"), 1000, false);
    _CloneGraphsFeature(reporter.CreateNestedDelegate(1.0));
}

// Clones a feature with everything below it, depth first. The item lists are copied up front, so a
// list that changes during cloning does not disturb the loops.
void MStlCloner::_CloneFeature(MStlFeature const& feature, Progress progress)
{
    MStlFeature& source = const_cast<MStlFeature&>(feature);
    IncrementalProgressReporter reporter(progress, Scope("_CloneFeature"), 1000, false);
    std::vector<MStlFeature*> const features = source.GetFeatureList()._GetItems();
    std::vector<MStlSurface*> const surfaces = source.GetSurfaceList()._GetItems();
    std::vector<MStlFeatureItemCurveSet*> const sets = source.GetCurveSetList()._GetItems();
    std::vector<MStlFeatureItemCurve*> const curves = source.GetCurveList()._GetItems();
    std::vector<MStlGraph*> const graphs = source.GetGraphList()._GetItems();
    // An empty feature has no item that would create its partner as an owner, so it is requested
    // here; otherwise it would be missing in the target.
    if (features.empty() && surfaces.empty() && sets.empty() && curves.empty() && graphs.empty())
        _treeCopy->GetDestination(&feature, true);

    // Five stages of a fifth each: sub-features, surfaces, curve sets, curves, graphs.
    auto stage = [&](char const* name, auto const& items, auto&& cloneOne) {
        IncrementalProgressReporter part(reporter.CreateNestedDelegate(0.2), Scope(name), 1000, false);
        // With 4 surfaces, each one gets a quarter of the stage's fifth, which is 0.05 of the
        // feature's progress.
        double const share = ShareOf(static_cast<unsigned long>(items.size()));
        for (auto* item : items)
            cloneOne(*item, part.CreateNestedDelegate(share));
    };
    stage("_CloneFeature.1", features, [&](MStlFeature const& f, Progress p) { _CloneFeature(f, p); });
    stage("_CloneFeature.2", surfaces, [&](MStlSurface const& s, Progress p) { _CloneSurface(s, p); });
    stage("_CloneFeature.3", sets,
          [&](MStlFeatureItemCurveSet const& s, Progress p) { _CloneCurveSet(s, p); });
    stage("_CloneFeature.4", curves, [&](MStlFeatureItemCurve const& c, Progress p) { _CloneCurve(c, p); });
    stage("_CloneFeature.5", graphs, [&](MStlGraph const& g, Progress p) { _CloneGraph(g, p); });
}

// When merging, all triangles go to the target's main surface and no surface partner is created or
// recorded.
MStlSurface* MStlCloner::_TargetSurfaceOf(MStlSurface const* surface)
{
    if (_mergeSurfaceAndGraphs)
        return _target->GetMainSurface();
    return _treeCopy->GetDestination(surface, true);
}

void MStlCloner::_CloneSurface(MStlSurface const& surface, Progress progress)
{
    IncrementalProgressReporter reporter(progress, Scope("_CloneSurface"), surface.GetNumTriangles(), false);
    MStlSurface* target = _TargetSurfaceOf(&surface);
    if (target == nullptr)
        return;
    for (auto const* node = surface.GetTriangleList().GetHead(); node != nullptr; node = node->next)
    {
        _CloneTriangle(target, &node->element);
        ++reporter;
    }
}

// Clones a single triangle into the partner of its own surface. Existing clones are not looked up:
// a second call adds another triangle, and the map then holds the newer one.
MStlTriangle* MStlCloner::CloneTriangle(MStlTriangle const* triangle)
{
    if (triangle == nullptr)
        return nullptr;
    MStlSurface* target = _TargetSurfaceOf(triangle->GetSurface());
    return target != nullptr ? _CloneTriangle(target, triangle) : nullptr;
}

MStlTriangle* MStlCloner::_CloneTriangle(MStlSurface* targetSurface, MStlTriangle const* triangle)
{
    MStlPoint* corners[3];
    // Swapping the first two corners reverses the orientation: a triangle A, B, C is added as B,
    // A, C.
    int const order[3] = {_invertSurfaces ? 1 : 0, _invertSurfaces ? 0 : 1, 2};
    for (int k = 0; k < 3; ++k)
        corners[k] = GetTargetVertex(triangle->GetPoint(order[k]));
    auto* node = targetSurface->GetTriangleList().AddTriangle(corners[0], corners[1], corners[2]);
    // If the list does not accept the triangle, null is returned and its map entry stays as it
    // was.
    if (node == nullptr)
        return nullptr;
    MStlTriangle* made = &node->element;
    _triangleMap->SetInfo(*triangle, made);
    made->CopyStateFrom(*triangle, true, true, true, false);
    // The visibility field is invalidated only when the flag really changes, so equal flags leave
    // it valid.
    if (_cloneVisibility && made->IsVisible() != triangle->IsVisible())
    {
        made->SetVisibleFlag(triangle->IsVisible());
        _target->InvalidateField(MStlValidity::Visibility);
    }
    return made;
}

// Copies a set contour by contour. The curves made here are not recorded in the tree copy, only
// the set itself is.
void MStlCloner::_CloneCurveSet(MStlFeatureItemCurveSet const& set, Progress progress)
{
    IncrementalProgressReporter reporter(progress, Scope("_CloneCurveSet"), 1000, false);
    MStlFeatureItemCurveSet* target = _treeCopy->GetDestination(&set, true);
    if (target == nullptr)
        return;
    double const share = ShareOf(set.GetNumContours());
    for (MStlSurfaceBorderContour* contour = set.GetFirstContour(); contour != nullptr;
         contour = contour->GetNextContour())
    {
        auto const* curve = dynamic_cast<MStlFeatureItemCurve const*>(contour);
        // The walk ends at the first contour that is not a curve; contours after it are not
        // copied.
        if (curve == nullptr)
            break;
        IncrementalProgressReporter part(reporter.CreateNestedDelegate(share), Scope("_CloneCurveSet.1"),
                                         curve->GetNumPoints(), false);
        MStlFeatureItemCurve* made = target->AddCurve(nullptr);
        if (made == nullptr)
            continue;
        made->SetName(curve->GetName());
        made->SetIsClosed(curve->IsClosed());
        MStlSurfaceBorderPoint* point = curve->GetFirstPoint();
        // The point count ends the loop, so it does not depend on a null link after the last
        // point.
        for (unsigned long i = 0; i < curve->GetNumPoints(); ++i, point = point->GetNext())
        {
            MStlSurfaceBorderPoint* added = made->InsertPointAtEnd(GetTargetVertex(point->GetStlPoint()));
            _CopyBorderPointValues(*point, added);
            ++part;
        }
    }
}

// Appends the points to the curve's partner. If that partner was filled by an earlier clone and
// destinations were not reset, the points are added behind the existing ones.
void MStlCloner::_CloneCurve(MStlFeatureItemCurve const& curve, Progress progress)
{
    IncrementalProgressReporter reporter(progress, Scope("_CloneCurve"), curve.GetNumPoints(), false);
    MStlFeatureItemCurve* target = _treeCopy->GetDestination(&curve, true);
    if (target == nullptr)
        return;
    target->SetIsClosed(curve.IsClosed());
    MStlSurfaceBorderPoint* point = curve.GetFirstPoint();
    for (unsigned long i = 0; i < curve.GetNumPoints(); ++i, point = point->GetNext())
    {
        MStlSurfaceBorderPoint* added = target->InsertPointAtEnd(GetTargetVertex(point->GetStlPoint()));
        _CopyBorderPointValues(*point, added);
        ++reporter;
    }
}

// Copies the value pair and the breakpoint flag of one curve point. A pair of 0 and 0.5 is stored,
// while 0 and 0 clears the target's values just as if the source had none.
void MStlCloner::_CopyBorderPointValues(MStlSurfaceBorderPoint const& source, MStlSurfaceBorderPoint* target)
{
    if (target == nullptr)
        return;
    if (source.HasPointValues())
    {
        double const u = source.GetU(), v = source.GetV();
        // A pair is stored only when a value differs from zero (a NaN differs).
        if (u != 0.0 || v != 0.0)
            target->SetPointValues(u, v);
        else
            target->ClearPointValues();
    }
    else
        target->ClearPointValues();
    target->SetStoredBreakpoint(const_cast<MStlSurfaceBorderPoint&>(source).IsBreakpoint());
}

// When merging, all edges go to the first graph of the target's graphs feature, which is added if
// there is none yet.
MStlGraph* MStlCloner::_TargetGraphOf(MStlGraph const* graph)
{
    if (!_mergeSurfaceAndGraphs)
        return _treeCopy->GetDestination(graph, true);
    MStlFeature* graphs = _target->GetGraphsFeature();
    if (graphs == nullptr)
        return nullptr;
    return graphs->GetNumGraphs(false) > 0 ? graphs->GetGraph(0) : graphs->AddNewGraph();
}

void MStlCloner::_CloneGraph(MStlGraph const& graph, Progress progress)
{
    MStlGraph* target = _TargetGraphOf(&graph);
    IncrementalProgressReporter reporter(progress, Scope("_CloneGraph"), graph.GetNumEdges(), false);
    if (target == nullptr)
        return;
    for (auto const* node = graph.GetFirstEdge(); node != nullptr; node = node->next)
    {
        _CloneEdge(target, &node->element);
        ++reporter;
    }
}

// Clones one edge into the partner of its graph. Null does not always mean that the edge has no
// partner, as an edge merged with an existing one also gives null.
MStlGraphEdge* MStlCloner::CloneEdge(MStlGraphEdge const* edge)
{
    if (edge == nullptr)
        return nullptr;
    MStlGraph* target = _TargetGraphOf(edge->GetGraph());
    return target != nullptr ? _CloneEdge(target, edge) : nullptr;
}

MStlGraphEdge* MStlCloner::_CloneEdge(MStlGraph* targetGraph, MStlGraphEdge const* edge)
{
    MStlPoint* first = GetTargetVertex(edge->GetFirstPoint());
    MStlPoint* second = GetTargetVertex(edge->GetSecondPoint());
    if (_mergeEqualGraphLines && _target->GetGraphsFeature() != nullptr)
    {
        if (auto* existing = _target->GetGraphsFeature()->FindEdge(first, second, true))
        {
            // The equal line already in the target becomes the partner of this edge. Null tells
            // that nothing was added; GetTargetEdge still returns the existing line.
            _edgeMap->SetInfo(*edge, &existing->element);
            return nullptr;
        }
    }
    auto* node = targetGraph->GetEdgeList().AddEdge(first, second);
    if (node == nullptr)
        return nullptr;
    MStlGraphEdge* made = &node->element;
    made->CopyElementInfo(*edge);
    _edgeMap->SetInfo(*edge, made);
    return made;
}

// Joins the registered cloner of this mesh pair or creates one for its own lifetime. Sharing the
// cloner means sharing its maps, so vertices cloned by either user are reused. Both pointers must
// be non-null when no cloner is registered, since they are then dereferenced.
MStlSharedCloner::MStlSharedCloner(MStlBase const* source, MStlBase* target)
    : _cloner(MStlCloner::GetCloner(source, target)), _owned(false)
{
    if (_cloner == nullptr)
    {
        _cloner = new MStlCloner(*source, *target);
        _owned = true;
    }
}

MStlSharedCloner::~MStlSharedCloner()
{
    // A borrowed cloner is left to its owner, which therefore has to outlive this object's use of
    // it.
    if (_owned)
        delete _cloner;
}
