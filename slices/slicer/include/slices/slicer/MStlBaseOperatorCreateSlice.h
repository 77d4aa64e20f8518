#pragma once

#include "slices/slicedata/M2DSliceVectorTypeInfo.h"
#include "slices/slicedata/M2DSliceZArea.h"
#include "slices/slicer/ISliceable.h"
#include "slices/slicer/SliceTemplates.h"

#include <cstdint>
#include <memory>

class M2DSlice;
class MMTransform;
class MStlBase;

// Cuts one mesh, optionally transformed, into one slice at one z area. It chooses once per mesh the
// slicers that fit the mesh's storage and transform and reuses them for every cut. A mesh whose storage
// state changes after the first cut must be set again, so that the slicers are rebuilt.
//
// Built so far: the plane cut of meshes in standard storage (plain and transformed). The cuts of meshes
// in compact storage, the per-triangle contours of non-solid geometry and the cuts of thin and thick
// graph edges are steps of their own that cut nothing yet (TODO(issue 33): their slicers).
class MStlBaseOperatorCreateSlice : public ISliceOperator
{
public:
    MStlBaseOperatorCreateSlice();
    ~MStlBaseOperatorCreateSlice() override;
    MStlBaseOperatorCreateSlice(MStlBaseOperatorCreateSlice const&) = delete;
    MStlBaseOperatorCreateSlice& operator=(MStlBaseOperatorCreateSlice const&) = delete;

    // Store the mesh / the transform (not owned; null for none) and free every slicer.
    void SetMesh(MStlBase const* mesh);
    void SetTransform(MMTransform const* transform);
    void SetSliceArea(M2DSliceZArea const& area) { sliceArea = area; }
    void SetGraphToContourThicknessMinimum(std::int64_t v) { options.graphToContours.thicknessMinimum = v; }
    void SetGraphToContourTolerance(std::int64_t v) { options.graphToContours.tolerance = v; }
    void SetGraphToContourToleranceMinimal(std::int64_t v) { options.graphToContours.toleranceMinimal = v; }

    // Cuts the mesh at the slice area into `target` (cleared first when asked); the status (0)
    // is used by no caller. Throws std::invalid_argument without a mesh or a target.
    int Slice(bool clear) override;

    M2DSlice* target = nullptr;                // the slice to fill, not owned
    StlBaseSliceOptions options;
    bool mergeTypeInfo = true;                 // merge typeInfo into the slice's default types (else replace)
    M2DSliceVectorTypeInfo typeInfo;           // type given to what is produced

protected:
    void _MakeAppropriateSlicers();
    void _ResetSlicers();
    void _SliceTriangles();
    void _SliceTrianglesToContours();
    void _SliceGraphs();
    void _SliceGraphsToContours();
    void _SliceTrianglesStandard();
    void _SliceTrianglesStandardWithTranformation();
    void _SliceTrianglesCompact() {}
    void _SliceTrianglesCompactWithTranformation() {}
    void _SliceTrianglesToContoursStandard() {}
    void _SliceTrianglesToContoursStandardWithTransformation() {}
    void _SliceGraphsStandard() {}
    void _SliceGraphsStandardWithTranformation() {}

private:
    bool _IsTransformed() const;
    // Runs a plane-cut slicer of the given kinds into `target` through a temporary slice.
    template <class Source> void _SlicePlane();

    MStlBase const* mesh = nullptr;
    MMTransform const* transform = nullptr;
    M2DSliceZArea sliceArea;
    std::unique_ptr<ISliceOperator> triangleSlicer;
    std::unique_ptr<ITemplateSliceArgument> meshSource;
    unsigned long thickEdgeCount = 0;
    unsigned long thinEdgeCount = 0;
};
