#pragma once

#include "slices/slicedata/M2DSliceVectorTypeInfo.h"
#include "slices/slicedata/M2DSliceZArea.h"
#include "slices/slicer/ISliceable.h"
#include "slices/slicer/SliceTemplates.h"
#include "triangles/data/storage/MStlHybrid.h"

#include <cstdint>
#include <memory>

class M2DSlice;
class MMTransform;
class MStlBase;
class MStlBaseElementInfo;
class EdgeSlicerMask;
struct MStlGraphEdgeThickness;

// Cuts one mesh, optionally transformed, into one slice at one z area. It chooses once per mesh the
// slicers that fit the mesh's storage and transform and reuses them for every cut. A mesh whose storage
// state changes after the first cut must be set again, so that the slicers are rebuilt.
//
// Cuts: the plane cut of the triangles (standard and compact storage), the per-triangle outlines of
// non-solid geometry and the vectors (or points) of thin graph edges (standard storage), and the united
// section contours of thick graph edges (standard and compact storage), each plain or transformed.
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

    // A second slicer of the same mesh and transform that can cut other z areas at the same time on
    // another thread: it shares what this one took of the mesh (read only) and keeps its own sweep. Builds
    // this slicer's cuts first when they are not built yet; called on the thread that owns both, while
    // neither cuts. Null where the cuts have state that cannot be shared: storage other than standard, a
    // transform, graph edges, or per-triangle outlines.
    std::unique_ptr<MStlBaseOperatorCreateSlice> MakeSibling();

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
    void _SliceTrianglesCompact();
    void _SliceTrianglesCompactWithTranformation();
    void _SliceTrianglesToContoursStandard();
    void _SliceTrianglesToContoursStandardWithTransformation();
    void _SliceGraphsStandard();
    void _SliceGraphsStandardWithTranformation();

private:
    bool _IsTransformed() const;
    // Runs a plane-cut slicer of the given kinds into `target` through a temporary slice.
    template <class Source> void _SlicePlane();
    // Runs a compact-storage slicer over the given local source.
    template <class Source> void _SliceCompact(Source& source);
    // Runs the thin graph-edge slicer over the mesh source of the given kind.
    template <class Source> void _SliceGraphEdges();
    // Runs the triangle-to-contour slicer over the mesh source of the given kind.
    template <class Source> void _SliceOutlines();
    // The thick and thin graph-edge counts (and elementInfo) for the storage state.
    void _CountGraphEdges(MStlHybrid::MState state);
    // Raises both thickness values to at least thicknessMinimum.
    void _CorrectEdgeThickness(MStlGraphEdgeThickness& thickness) const;
    // The shared frame of every cut: a temporary slice with target's default types and typeInfo, a slice
    // target with the given switches handed to run, and the result moved into target.
    template <class Run>
    void _CutInto(bool contoursToVectors, bool vectorBlockPerContour, bool vectorsAsPoints, Run const& run);

    MStlBase const* mesh = nullptr;
    MMTransform const* transform = nullptr;
    MStlBaseElementInfo const* elementInfo = nullptr;
    M2DSliceZArea sliceArea;
    std::unique_ptr<ISliceOperator> triangleSlicer;
    std::unique_ptr<ISliceOperator> graphSlicer;
    std::unique_ptr<ISliceOperator> triangleToContourSlicer;
    // One slicer per thick graph edge that the cuts currently meet, in a mask over the mesh's graph edges
    // (null until first needed); made at the first cut that meets the edge and freed at the first beyond it.
    std::unique_ptr<EdgeSlicerMask> edgeSlicers;
    std::unique_ptr<ITemplateSliceArgument> meshSource;
    unsigned long thickEdgeCount = 0;
    unsigned long thinEdgeCount = 0;
    bool slicersBuilt = false;
};
