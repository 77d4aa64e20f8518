/*
 * Cuts one mesh at one slice area and adds the result to a target slice. Slice builds the slicers
 * when needed and runs four passes: triangles at a plane, triangles as outlines, thin graph edges,
 * and graph edges with a thickness. The first three cut through _CutInto into a temporary slice;
 * the last cuts edge by edge and unites the areas. The storage state of the mesh and the transform
 * decide which template instance is built, and the passes cast back to that same instance. SetMesh
 * or SetTransform must therefore follow a change of either.
 */
#include "slices/slicer/MStlBaseOperatorCreateSlice.h"

#include "EdgeSlicerMask.h"
#include "GraphEdgeThicknesses.h"

#include "am/common/objects/Modules.h"
#include "math/mathcore/MMTransform.h"
#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceTypeEditing.h"
#include "slices/slicer/MSliceSourcesZOptimized.h"
#include "slices/slicer/MSliceTargetM2DSlice.h"
#include "slices/slicer/MStlCompactOperatorSlicerTemplate.h"
#include "slices/slicer/MStlOperatorGraphSlicerTemplate.h"
#include "slices/slicer/MStlOperatorSlicerTemplateEachTriangleToContour.h"
#include "slices/slicer/SlicerStlGraphEdge.h"
#include "slices/processing/M2DSliceBoolean.h"
#include "slices/processing/M2DSliceReduce.h"
#include "slices/slicer/MStlOperatorSlicerTemplate.h"
#include "triangles/data/attributes/MStlBaseElementInfo.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/storage/MStlCompactHybrid.h"
#include "triangles/data/storage/MStlHybrid.h"
#include "triangles/data/topology/MStlFeature.h"
#include "triangles/data/topology/MStlGraph.h"

#include <algorithm>
#include <stdexcept>
#include <typeinfo>

namespace
{
// The source is part of each slicer's type, so a slicer built for one source can't be used through
// another. Note that the order of the template arguments differs between these four.
template <class Source>
using PlaneSlicer = MStlOperatorSlicerTemplate<Source, MSliceTargetM2DSlice, MSliceMediumZ, float>;
template <class Source>
using GraphSlicer = MStlOperatorGraphSlicerTemplate<MSliceTargetM2DSlice, Source, MSliceMediumZ, float>;
template <class Source>
using OutlineSlicer = MStlOperatorSlicerTemplateEachTriangleToContour<MSliceTargetM2DSlice, Source, MSliceMediumZ, float>;
template <class Source>
using CompactSlicer = MStlCompactOperatorSlicerTemplate<Source, MSliceTargetM2DSlice, MSliceMediumZ, float>;
} // namespace

MStlBaseOperatorCreateSlice::MStlBaseOperatorCreateSlice() = default;

MStlBaseOperatorCreateSlice::~MStlBaseOperatorCreateSlice()
{
    // The slicers refer to the source: free them first.
    edgeSlicers.reset();
    triangleSlicer.reset();
    graphSlicer.reset();
    triangleToContourSlicer.reset();
    meshSource.reset();
}

// Drops the slicers even if the same mesh is set again. MSliceableStlBase relies on this after it
// has switched the storage of the mesh. The mesh is not owned and must outlive its use here.
void MStlBaseOperatorCreateSlice::SetMesh(MStlBase const* m)
{
    mesh = m;
    _ResetSlicers();
}

void MStlBaseOperatorCreateSlice::SetTransform(MMTransform const* t)
{
    transform = t;
    _ResetSlicers();
}

// An identity counts as no transform. The answer is worked out at each call, so a transform
// changed in place from identity to something else no longer matches the slicers until
// SetTransform is called.
bool MStlBaseOperatorCreateSlice::_IsTransformed() const { return transform != nullptr && !transform->IsIdentity(); }

void MStlBaseOperatorCreateSlice::_ResetSlicers()
{
    // Every slicer goes, the triangle-to-contour slicer included, so none outlives the source it reads.
    triangleSlicer.reset();
    graphSlicer.reset();
    triangleToContourSlicer.reset();
    meshSource.reset();
    edgeSlicers.reset();
    elementInfo = nullptr;
    // _CountGraphEdges only adds to these for edges with element info, so they must start from
    // zero.
    thickEdgeCount = thinEdgeCount = 0;
    slicersBuilt = false;
}

// Picks the slicer types by storage and transform. In standard storage the slicers share one
// source, which selects the triangles or edges near the height before a cut.
void MStlBaseOperatorCreateSlice::_MakeAppropriateSlicers()
{
    _ResetSlicers();
    // Has to follow the reset, which clears the flag.
    slicersBuilt = true;
    MStlHybrid::MState const state = mesh->GetHybrid().GetState();
    // Sorts the edges into thick and thin with the thicknessMinimum of this moment. A later change
    // of that option does not sort them again until the slicers are rebuilt.
    _CountGraphEdges(state);
    if (state != MStlHybrid::Standard)
    {
        // No z-sorted source outside standard storage: the graph slicer has none (thin edges are cut
        // in standard storage only) and a mesh on disk has no triangle slicer.
        if (state == MStlHybrid::Compact)
        {
            // Compact slicers are made without a source; _SliceCompact lends them one for the
            // length of each cut.
            if (_IsTransformed())
                triangleSlicer = std::make_unique<CompactSlicer<MSliceSourceStlCompactTransformed>>();
            else
                triangleSlicer = std::make_unique<CompactSlicer<MSliceSourceStlCompact>>();
        }
        if (_IsTransformed())
            graphSlicer = std::make_unique<GraphSlicer<MSliceSourceStlStandardTransformedZOptimized>>();
        else
            graphSlicer = std::make_unique<GraphSlicer<MSliceSourceStlStandardZOptimized>>();
        return;
    }
    if (_IsTransformed())
    {
        auto source = std::make_unique<MSliceSourceStlStandardTransformedZOptimized>(mesh, transform);
        triangleSlicer = std::make_unique<PlaneSlicer<MSliceSourceStlStandardTransformedZOptimized>>(source.get());
        triangleToContourSlicer =
            std::make_unique<OutlineSlicer<MSliceSourceStlStandardTransformedZOptimized>>(source.get(), 100);
        graphSlicer = std::make_unique<GraphSlicer<MSliceSourceStlStandardTransformedZOptimized>>(source.get());
        // The slicers hold the plain pointer taken above. Moving the unique_ptr changes the owner
        // but not the address, so they stay valid as long as meshSource does.
        meshSource = std::move(source);
    }
    else
    {
        auto source = std::make_unique<MSliceSourceStlStandardZOptimized>(mesh);
        triangleSlicer = std::make_unique<PlaneSlicer<MSliceSourceStlStandardZOptimized>>(source.get());
        triangleToContourSlicer = std::make_unique<OutlineSlicer<MSliceSourceStlStandardZOptimized>>(source.get(), 100);
        graphSlicer = std::make_unique<GraphSlicer<MSliceSourceStlStandardZOptimized>>(source.get());
        meshSource = std::move(source);
    }
}

// Makes a second operator for the same mesh, with slicers already built. It returns null unless
// the mesh is in standard storage, has no effective transform and no graph edges, and is not cut
// into outlines. Target and slice area are not copied: the caller sets them on the sibling.
std::unique_ptr<MStlBaseOperatorCreateSlice> MStlBaseOperatorCreateSlice::MakeSibling()
{
    if (mesh == nullptr || mesh->GetHybrid().GetState() != MStlHybrid::Standard || _IsTransformed())
        return nullptr;
    if (!slicersBuilt)
        _MakeAppropriateSlicers();
    auto const* source = dynamic_cast<MSliceSourceStlStandardZOptimized const*>(meshSource.get());
    // With both edge counts at zero the sibling needs no element info and no edge slicers, so none
    // are handed over.
    if (source == nullptr || thickEdgeCount != 0 || thinEdgeCount != 0 || options.trianglesToContours)
        return nullptr;
    auto sibling = std::make_unique<MStlBaseOperatorCreateSlice>();
    sibling->mesh = mesh;
    sibling->transform = transform;
    sibling->options = options;
    sibling->mergeTypeInfo = mergeTypeInfo;
    sibling->typeInfo = typeInfo;
    // The sibling works on a source object of its own, copied from the one already built, because
    // UpdateTriangles sets a source to the height of the current cut.
    auto shared = std::make_unique<MSliceSourceStlStandardZOptimized>(*source);
    auto plane = std::make_unique<PlaneSlicer<MSliceSourceStlStandardZOptimized>>(shared.get());
    // Both operators cut the same mesh, so the sibling's plane slicer is told to use marks of its
    // own.
    plane->UseOwnMarks(const_cast<MStlBase*>(mesh));
    sibling->triangleSlicer = std::move(plane);
    sibling->triangleToContourSlicer =
        std::make_unique<OutlineSlicer<MSliceSourceStlStandardZOptimized>>(shared.get(), 100);
    sibling->graphSlicer = std::make_unique<GraphSlicer<MSliceSourceStlStandardZOptimized>>(shared.get());
    sibling->meshSource = std::move(shared);
    // Keeps the sibling's first Slice from discarding the copied source and building a new one.
    sibling->slicersBuilt = true;
    return sibling;
}

// Throws if mesh or target is missing and otherwise returns 0. With clear false the new geometry
// is added to what the target already holds.
int MStlBaseOperatorCreateSlice::Slice(bool clear)
{
    if (mesh == nullptr || target == nullptr)
        throw std::invalid_argument("Mesh slice operator needs a mesh and a target slice");
    if (clear)
        target->Clear();
    // Without a triangle slicer (a mesh on disk has none) the slicers are built again, so that a mesh
    // brought back from disk is cut.
    if (!slicersBuilt || triangleSlicer == nullptr)
        _MakeAppropriateSlicers();
    _SliceTriangles();
    _SliceTrianglesToContours();
    _SliceGraphs();
    _SliceGraphsToContours();
    return 0;
}

void MStlBaseOperatorCreateSlice::_SliceTriangles()
{
    // Outlines take the place of the plane cut only if both options are set; trianglesToContours
    // on a solid mesh changes nothing here.
    if (options.notSolid && options.trianglesToContours)
        return;
    // Goes by the storage state of now, while the slicers date from when they were built. If the
    // mesh went from standard to compact in between without SetMesh, the cast in _SliceCompact
    // throws std::bad_cast.
    switch (mesh->GetHybrid().GetState())
    {
    case MStlHybrid::Compact:
        if (_IsTransformed())
            _SliceTrianglesCompactWithTranformation();
        else
            _SliceTrianglesCompact();
        break;
    case MStlHybrid::Standard:
        if (_IsTransformed())
            _SliceTrianglesStandardWithTranformation();
        else
            _SliceTrianglesStandard();
        break;
    default:
        break;
    }
}

void MStlBaseOperatorCreateSlice::_SliceTrianglesToContours()
{
    if (!(options.notSolid && options.trianglesToContours) || mesh->GetHybrid().GetState() != MStlHybrid::Standard)
        return;
    if (_IsTransformed())
        _SliceTrianglesToContoursStandardWithTransformation();
    else
        _SliceTrianglesToContoursStandard();
}

// Decides whether the two graph passes have work to do. Without element info no edge has a
// thickness, so all are thin and elementInfo stays null, which also ends _SliceGraphsToContours
// early.
void MStlBaseOperatorCreateSlice::_CountGraphEdges(MStlHybrid::MState state)
{
    MStlFeature const* graphs = mesh->GetGraphsFeature();
    unsigned long const n = state == MStlHybrid::Standard ? (graphs != nullptr ? graphs->GetNumEdges() : 0)
                                                          : mesh->GetHybrid().GetCompact().GetNumEdges();
    if (n == 0)
        return;
    auto const* dependency = MStlBaseElementInfoStlDependency::GetDependency(mesh, false);
    elementInfo = dependency != nullptr ? &dependency->GetElementInfo() : nullptr;
    if (elementInfo == nullptr)
    {
        thickEdgeCount = 0;
        thinEdgeCount = mesh->GetHybrid().GetNumberOfEdges();
    }
    else
    {
        std::int64_t const m = options.graphToContours.thicknessMinimum;
        auto count = [&](MStlGraphEdgeThickness const& t) {
            // One positive diameter is enough for a thick edge. With a minimum of 0, diameters 0
            // and 200 are thick and 0 and 0 are thin; with a minimum of 50 both edges are thick.
            if (std::max<std::int64_t>(t.m_diameter1, m) > 0 || std::max<std::int64_t>(t.m_diameter2, m) > 0)
                ++thickEdgeCount;
            else
                ++thinEdgeCount;
        };
        ForEachGraphEdgeThickness(*mesh, *elementInfo, count);
    }
    // Thin edges need the z-sorted source, which exists in standard storage only, so elsewhere
    // they are left out.
    if (thinEdgeCount != 0 && state != MStlHybrid::Standard)
        thinEdgeCount = 0;
}

void MStlBaseOperatorCreateSlice::_SliceGraphs()
{
    if (!TrevAM::ModuleEnabled(TrevAM::eModule::Graphs) || thinEdgeCount == 0 || mesh->GetHybrid().GetState() != MStlHybrid::Standard)
        return;
    if (_IsTransformed())
        _SliceGraphsStandardWithTranformation();
    else
        _SliceGraphsStandard();
}

// Raises both diameters to the minimum and never lowers them: with a minimum of 80, diameters 0
// and 200 become 80 and 200. It writes to its argument, so callers pass a copy and the element
// info stays unchanged.
void MStlBaseOperatorCreateSlice::_CorrectEdgeThickness(MStlGraphEdgeThickness& t) const
{
    long const m = static_cast<long>(options.graphToContours.thicknessMinimum);
    t.m_diameter1 = std::max(t.m_diameter1, m);
    t.m_diameter2 = std::max(t.m_diameter2, m);
}

// Cuts each thick edge as a body of its own, collects the areas in result and unites them before
// they reach the target. Edge slicers are kept from one slice to the next under the key of their
// edge, which saves setting them up again at each height.
void MStlBaseOperatorCreateSlice::_SliceGraphsToContours()
{
    if (!TrevAM::ModuleEnabled(TrevAM::eModule::Graphs) || elementInfo == nullptr || thickEdgeCount == 0)
        return;
    MStlHybrid::MState const state = mesh->GetHybrid().GetState();
    if (state != MStlHybrid::Standard && state != MStlHybrid::Compact)
        return;
    std::int64_t const z = sliceArea.zEffective;
    M2DSliceContourLayer result;
    // Lives until _ResetSlicers, because its keys and slicers hold for the present mesh, storage
    // and transform only.
    if (!edgeSlicers)
        edgeSlicers = std::make_unique<EdgeSlicerMask>(*mesh);
    auto cut = [&](unsigned long key, MMPoint3d<double> const& a, MMPoint3d<double> const& b,
                   MStlGraphEdgeThickness thickness, long ownTolerance) {
        SlicerStlGraphEdge const* slicer = edgeSlicers->Find(key);
        std::unique_ptr<SlicerStlGraphEdge> unkept;
        if (slicer == nullptr)
        {
            _CorrectEdgeThickness(thickness);
            // A tolerance in the options beats the edge's own, and the minimum applies to either.
            // With option 0, own value 5 and minimum 10, the edge is cut with 10.
            std::int64_t tolerance = options.graphToContours.tolerance > 0 ? options.graphToContours.tolerance
                                                                           : ownTolerance;
            tolerance = std::max(tolerance, options.graphToContours.toleranceMinimal);
            SlicerStlGraphEdge working;
            working.Set(a, b, &thickness, transform, static_cast<long>(tolerance));
            // Tests the height on a local object first, so an edge that misses the plane costs
            // neither an allocation nor the plane orientation.
            if (z < working.GetZMin() || z > working.GetZMax())
                return;
            auto made = std::make_unique<SlicerStlGraphEdge>(working);
            made->CalculatePlaneOrientation();
            slicer = made.get();
            // Anything Store hands back stays owned here until the lambda ends, so slicer remains
            // valid for the cut below.
            unkept = edgeSlicers->Store(key, std::move(made));
        }
        // Frees a kept slicer once the plane has left its edge: a range of 100 to 500 is dropped
        // at z = 600. If a later slice comes back into the range, the slicer is built again.
        if (z < slicer->GetZMin() || z > slicer->GetZMax())
        {
            edgeSlicers->Free(key);
            return;
        }
        // The edge slicer fills a whole slice through a context, so each edge gets an empty one
        // and only its border is taken over.
        M2DSlice temporary;
        temporary.GetZArea() = target->GetZArea();
        ISliceable::ContextSlice context;
        context.target = &temporary;
        context.targets.push_back(&temporary);
        context.zArea = sliceArea;
        slicer->SliceContext(context);
        result.Add(*temporary.GetBorderUpdate(), true);
    };
    if (state == MStlHybrid::Compact)
    {
        MStlCompact const& compact = mesh->GetHybrid().GetCompact();
        for (unsigned long i = 0; i < compact.GetNumEdges(); ++i)
        {
            // The position in the compact edge list serves as key and also finds thickness and
            // tolerance, so all three refer to the same edge.
            MStlCompact::MEdge const& e = compact.GetEdge(i);
            cut(i, MMPoint3d<double>(double(e.ends[0]->x), double(e.ends[0]->y), double(e.ends[0]->z)),
                MMPoint3d<double>(double(e.ends[1]->x), double(e.ends[1]->y), double(e.ends[1]->z)),
                elementInfo->GetEdgeThickness(i), elementInfo->GetEdgeTolerance(i));
        }
    }
    else if (MStlFeature const* graphs = mesh->GetGraphsFeature())
        for (unsigned long g = 0; g < graphs->GetNumGraphs(false); ++g)
            for (auto const* e = graphs->GetGraph(g)->GetFirstEdge(); e != nullptr; e = e->next)
            {
                MStlPoint const* p0 = e->element.GetPoint(0);
                MStlPoint const* p1 = e->element.GetPoint(1);
                // Here the mask index is the key, while compact storage uses the list position.
                // Keys of the two storages must not meet in one mask, which the reset in SetMesh
                // prevents.
                cut(e->element.GetMaskIndex(),
                    MMPoint3d<double>(double(p0->GetX()), double(p0->GetY()), double(p0->GetZ())),
                    MMPoint3d<double>(double(p1->GetX()), double(p1->GetY()), double(p1->GetZ())),
                    elementInfo->GetEdgeThickness(e->element), elementInfo->GetEdgeTolerance(e->element));
            }
    // Without any edge at this height the border of the target is left alone.
    if (result.GetFirstContour() == nullptr)
        return;
    // Edges that meet at a node overlap there, and the union turns them into one area. It covers
    // the edges only: contours from the triangle passes are already in the target and take no
    // part.
    M2DSliceUtilities::ReduceContourLayer(result);
    M2DSliceUtilities::BooleanUnify(result, 0, nullptr);
    target->GetBorderUpdate()->Add(result, true);
}

// Gives a pass an empty slice to cut into and adds the outcome to the target. ClearTarget empties
// the slice it is bound to, so binding it to the real target could wipe out the results of earlier
// passes.
template <class Run>
void MStlBaseOperatorCreateSlice::_CutInto(bool contoursToVectors, bool vectorBlockPerContour, bool vectorsAsPoints,
                                          Run const& run)
{
    M2DSlice temporary;
    M2DSliceUtilities::CopyDefaultTypeInfo(temporary, *target);
    {
        // Must end before the temporary slice it refers to, hence the inner block; the result is
        // added to the target while the type is still in force.
        M2DSliceTempDefaultTypeBackup backup(temporary, typeInfo, mergeTypeInfo);
        MSliceTargetM2DSlice sliceTarget(&temporary);
        // The three switches are read inside the callbacks, so they must be set before run starts.
        sliceTarget.m_contours_to_vectors = contoursToVectors;
        sliceTarget.m_vector_block_per_contour = vectorBlockPerContour;
        sliceTarget.m_vectors_as_points = vectorsAsPoints;
        run(sliceTarget);
        target->Add(temporary, true);
    }
}

// Cuts the triangles at the single height zEffective. Source has to be the type that
// _MakeAppropriateSlicers used, or the casts throw std::bad_cast.
template <class Source> void MStlBaseOperatorCreateSlice::_SlicePlane()
{
    auto& slicer = dynamic_cast<PlaneSlicer<Source>&>(*triangleSlicer);
    auto& source = dynamic_cast<Source&>(*meshSource);
    std::int64_t const z = sliceArea.zEffective;
    // Brings the source to this height before the slicer reads it; without this the cut would work
    // from the triangles of the previous height.
    source.UpdateTriangles(z, z);
    MSliceMediumZ const medium{z, z, z, 1};
    // For a mesh that is not solid, the contours are turned into vectors by the target.
    _CutInto(options.notSolid, options.vectorBlockPerContour, options.sliceGraphToPoints,
             [&](MSliceTargetM2DSlice& sliceTarget) {
                 slicer.SetTarget(&sliceTarget);
                 slicer.SetMedium(&medium);
                 slicer.Slice(true);
                 // Target and medium are local to this call, so the slicer must not keep their
                 // addresses.
                 slicer.SetTarget(nullptr);
                 slicer.SetMedium(nullptr);
             });
}

// Works like _SlicePlane, but the source belongs to the caller and lives for one cut, so it is
// attached to the slicer and taken off again along with target and medium.
template <class Source> void MStlBaseOperatorCreateSlice::_SliceCompact(Source& source)
{
    auto& slicer = dynamic_cast<CompactSlicer<Source>&>(*triangleSlicer);
    // The cut writes the storage's triangle marks and builds its adjacency: its own working state.
    source.compact = const_cast<MStlCompactHybrid*>(&mesh->GetHybrid().GetCompact());
    // Neighbour information must be there before the slicer runs, as it belongs to the data the
    // cut works on.
    source.compact->EnableNeighbourInfo(true);
    std::int64_t const z = sliceArea.zEffective;
    MSliceMediumZ const medium{z, z, z, 1};
    _CutInto(options.notSolid, options.vectorBlockPerContour, false, [&](MSliceTargetM2DSlice& sliceTarget) {
        slicer.SetSource(&source);
        slicer.SetTarget(&sliceTarget);
        slicer.SetMedium(&medium);
        slicer.Slice(true);
        slicer.SetSource(nullptr);
        slicer.SetTarget(nullptr);
        slicer.SetMedium(nullptr);
    });
}

// Cuts the thin edges. As lines they are taken over the whole layer, as points at one height.
template <class Source> void MStlBaseOperatorCreateSlice::_SliceGraphEdges()
{
    auto& slicer = dynamic_cast<GraphSlicer<Source>&>(*graphSlicer);
    auto& source = dynamic_cast<Source&>(*meshSource);
    std::int64_t const z = sliceArea.zEffective, bottom = sliceArea.zBottom, top = sliceArea.zTop;
    source.UpdateEdges(bottom, top);
    // With bottom 100, effective height 110 and top 120, points use {110, 110, 110, 1} and lines
    // {110, 100, 120, 1}. An edge crossing a single plane meets it in one point, which is why
    // AddVector can do with the start.
    MSliceMediumZ const medium = options.sliceGraphToPoints ? MSliceMediumZ{z, z, z, 1} : MSliceMediumZ{z, bottom, top, 1};
    _CutInto(options.notSolid, options.vectorBlockPerContour, options.sliceGraphToPoints,
             [&](MSliceTargetM2DSlice& sliceTarget) {
                 slicer.SetTarget(&sliceTarget);
                 slicer.SetMedium(&medium);
                 slicer.Slice(true);
                 slicer.SetTarget(nullptr);
                 slicer.SetMedium(nullptr);
             });
}

// Turns triangles into contours one by one over the layer from zBottom to zTop, not at a single
// plane, so the source is updated for that whole range.
template <class Source> void MStlBaseOperatorCreateSlice::_SliceOutlines()
{
    auto& slicer = dynamic_cast<OutlineSlicer<Source>&>(*triangleToContourSlicer);
    auto& source = dynamic_cast<Source&>(*meshSource);
    std::int64_t const z = sliceArea.zEffective, bottom = sliceArea.zBottom, top = sliceArea.zTop;
    source.UpdateTriangles(bottom, top);
    MSliceMediumZ const medium{z, bottom, top, 1};
    // Contours stay contours here even though this pass runs only with notSolid, where the plane
    // cut would turn them into vectors.
    _CutInto(false, false, false, [&](MSliceTargetM2DSlice& sliceTarget) {
        slicer.SetTarget(&sliceTarget);
        slicer.SetMedium(&medium);
        slicer.Slice(true);
        slicer.SetTarget(nullptr);
        slicer.SetMedium(nullptr);
    });
}

void MStlBaseOperatorCreateSlice::_SliceTrianglesToContoursStandard()
{
    _SliceOutlines<MSliceSourceStlStandardZOptimized>();
}

void MStlBaseOperatorCreateSlice::_SliceTrianglesToContoursStandardWithTransformation()
{
    _SliceOutlines<MSliceSourceStlStandardTransformedZOptimized>();
}

// This and the wrappers around it fix the source type. Their callers choose with _IsTransformed,
// the same test that _MakeAppropriateSlicers builds by, so type and slicer agree.
void MStlBaseOperatorCreateSlice::_SliceGraphsStandard() { _SliceGraphEdges<MSliceSourceStlStandardZOptimized>(); }

void MStlBaseOperatorCreateSlice::_SliceGraphsStandardWithTranformation()
{
    _SliceGraphEdges<MSliceSourceStlStandardTransformedZOptimized>();
}

void MStlBaseOperatorCreateSlice::_SliceTrianglesCompact()
{
    MSliceSourceStlCompact source;
    _SliceCompact(source);
}

void MStlBaseOperatorCreateSlice::_SliceTrianglesCompactWithTranformation()
{
    MSliceSourceStlCompactTransformed source;
    // Must be set before the cut, since _SliceCompact fills in only the storage.
    source.transform = transform;
    _SliceCompact(source);
}

void MStlBaseOperatorCreateSlice::_SliceTrianglesStandard() { _SlicePlane<MSliceSourceStlStandardZOptimized>(); }

void MStlBaseOperatorCreateSlice::_SliceTrianglesStandardWithTranformation()
{
    _SlicePlane<MSliceSourceStlStandardTransformedZOptimized>();
}
