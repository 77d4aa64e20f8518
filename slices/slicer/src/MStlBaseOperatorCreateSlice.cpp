#include "slices/slicer/MStlBaseOperatorCreateSlice.h"

#include "math/mathcore/MMTransform.h"
#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceTypeEditing.h"
#include "slices/slicer/MSliceSourcesZOptimized.h"
#include "slices/slicer/MSliceTargetM2DSlice.h"
#include "slices/slicer/MStlOperatorSlicerTemplate.h"
#include "triangles/data/mesh/MStlBase.h"

#include <stdexcept>
#include <typeinfo>

namespace
{
template <class Source>
using PlaneSlicer = MStlOperatorSlicerTemplate<Source, MSliceTargetM2DSlice, MSliceMediumZ, float>;
} // namespace

MStlBaseOperatorCreateSlice::MStlBaseOperatorCreateSlice() = default;

MStlBaseOperatorCreateSlice::~MStlBaseOperatorCreateSlice()
{
    // The slicers refer to the source: free them first.
    triangleSlicer.reset();
    meshSource.reset();
}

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

bool MStlBaseOperatorCreateSlice::_IsTransformed() const { return transform != nullptr && !transform->IsIdentity(); }

void MStlBaseOperatorCreateSlice::_ResetSlicers()
{
    // Every slicer goes, the triangle-to-contour slicer included, so none outlives the source it reads.
    triangleSlicer.reset();
    meshSource.reset();
    thickEdgeCount = thinEdgeCount = 0;
}

void MStlBaseOperatorCreateSlice::_MakeAppropriateSlicers()
{
    _ResetSlicers();
    MStlHybrid::MState const state = mesh->GetHybrid().GetState();
    // Graph edges are counted as thin until their slicers exist; they are cut by no step yet.
    thinEdgeCount = state == MStlHybrid::Standard && mesh->GetGraphsFeature() != nullptr
                        ? mesh->GetGraphsFeature()->GetNumEdges()
                        : 0;
    if (state != MStlHybrid::Standard)
        return;
    if (_IsTransformed())
    {
        auto source = std::make_unique<MSliceSourceStlStandardTransformedZOptimized>(mesh, transform);
        triangleSlicer = std::make_unique<PlaneSlicer<MSliceSourceStlStandardTransformedZOptimized>>(source.get());
        meshSource = std::move(source);
    }
    else
    {
        auto source = std::make_unique<MSliceSourceStlStandardZOptimized>(mesh);
        triangleSlicer = std::make_unique<PlaneSlicer<MSliceSourceStlStandardZOptimized>>(source.get());
        meshSource = std::move(source);
    }
}

int MStlBaseOperatorCreateSlice::Slice(bool clear)
{
    if (mesh == nullptr || target == nullptr)
        throw std::invalid_argument("Mesh slice operator needs a mesh and a target slice");
    if (clear)
        target->Clear();
    if (!triangleSlicer)
        _MakeAppropriateSlicers();
    _SliceTriangles();
    _SliceTrianglesToContours();
    _SliceGraphs();
    _SliceGraphsToContours();
    return 0;
}

void MStlBaseOperatorCreateSlice::_SliceTriangles()
{
    if (options.notSolid && options.trianglesToContours)
        return;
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

void MStlBaseOperatorCreateSlice::_SliceGraphs()
{
    if (thinEdgeCount == 0 || mesh->GetHybrid().GetState() != MStlHybrid::Standard)
        return;
    if (_IsTransformed())
        _SliceGraphsStandardWithTranformation();
    else
        _SliceGraphsStandard();
}

void MStlBaseOperatorCreateSlice::_SliceGraphsToContours()
{
    // Thick graph edges: nothing is counted as thick until their slicer exists.
}

template <class Source> void MStlBaseOperatorCreateSlice::_SlicePlane()
{
    auto& slicer = dynamic_cast<PlaneSlicer<Source>&>(*triangleSlicer);
    auto& source = dynamic_cast<Source&>(*meshSource);
    std::int64_t const z = sliceArea.zEffective;
    source.UpdateTriangles(z, z);
    MSliceMediumZ const medium{z, z, z, 1};

    M2DSlice temporary;
    M2DSliceUtilities::CopyDefaultTypeInfo(temporary, *target);
    {
        M2DSliceTempDefaultTypeBackup backup(temporary, typeInfo, mergeTypeInfo);
        MSliceTargetM2DSlice sliceTarget(&temporary);
        sliceTarget.m_contours_to_vectors = options.notSolid;
        sliceTarget.m_vector_block_per_contour = options.vectorBlockPerContour;
        sliceTarget.m_vectors_as_points = options.sliceGraphToPoints;
        slicer.SetTarget(&sliceTarget);
        slicer.SetMedium(&medium);
        slicer.Slice(true);
        slicer.SetTarget(nullptr);
        slicer.SetMedium(nullptr);
        target->Add(temporary, true);
    }
}

void MStlBaseOperatorCreateSlice::_SliceTrianglesStandard() { _SlicePlane<MSliceSourceStlStandardZOptimized>(); }

void MStlBaseOperatorCreateSlice::_SliceTrianglesStandardWithTranformation()
{
    _SlicePlane<MSliceSourceStlStandardTransformedZOptimized>();
}
