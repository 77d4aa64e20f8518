#pragma once

#include "triangles/data/storage/MStlCompact.h"

#include <map>
#include <memory>
#include <vector>

class MStlBase;
class MStlSurface;
class MStlGraph;
class MStlSurfaceBorderContour;

// The compact storage of a mesh in compact state: files triangles per surface, edges per graph and
// contour points per border contour as contiguous runs, marks the parent mesh's validity, keeps the
// parent's masks sized to the compact elements and converts back into the right surfaces.
class MStlCompactHybrid : public MStlCompact
{
public:
    // The run of triangles added for one surface.
    struct MSurface
    {
        MStlSurface* surface = nullptr;
        unsigned long first = 0;
        unsigned long count = 0;
    };
    // The run of edges added for one graph.
    struct MGraph
    {
        MStlGraph* graph = nullptr;
        unsigned long first = 0;
        unsigned long count = 0;
    };
    // The run of entries in the contour-point array of one contour.
    struct MContour
    {
        unsigned long first = 0;
        unsigned long count = 0;
    };
    using ContourPointArray = MBlockArray<std::uint64_t, 1024>;

    // An empty storage of `parent` (not owned, outlives the storage); additions mark the parent's
    // validity fields.
    explicit MStlCompactHybrid(MStlBase* parent);
    ~MStlCompactHybrid() override;

    // The base Clear and the records; the contour-point array is kept.
    void Clear() override;
    // Starts a new run for the surface (an earlier run of it stays in the vector).
    void StartAddingSurfaceTriangles(MStlSurface* surface) override;
    // Starts a new run for the graph.
    void StartAddingGraphEdges(MStlGraph* graph) override;
    // As in the base, into the current surface run; without one a run of no surface is started.
    unsigned long AddTriangle(unsigned long a, unsigned long b, unsigned long c, float nx, float ny,
                              float nz) override;
    unsigned long AddTriangle(unsigned long a, unsigned long b, unsigned long c) override;
    // As in the base, into the current graph run; without one a run of no graph is started.
    unsigned long AddEdge(unsigned long a, unsigned long b) override;
    // The parent mesh's name.
    std::string GetName() const override;
    void SetName(std::string const& name) override;

    // Starts a contour run at the end of the contour-point array; returns it (owned by this storage).
    MContour* StartNewContour(MStlSurfaceBorderContour* contour);
    // Appends a vertex index to the current contour run (one is started for no contour when none exists).
    void AddContourPoint(std::uint64_t vertex);

    MStlBase* GetParentStlBase() const { return _parent; }
    // Widens the parent's cached extremes by this storage's box (nothing without vertices).
    void UpdateParentBoundingBox();
    // Flips every triangle (corners 0 and 1 swapped) and marks the parent's fields 0 and 1.
    void _Invert();
    // Traces the open and non-manifold edges of the compact triangles into new contours of the parent's
    // bad-edge border (vertex indices in the contour-point array). Shares the vertices first. Each walk is
    // bounded by the number of triangle edges.
    void _CalculateBadEdges(Progress const& progress);
    // True: additions mark only the storage's own validity; false: the parent's again.
    void _TemporarilyBlockParentInvalidation(bool block);

    std::vector<std::unique_ptr<MSurface>> const& GetSurfaceRecords() const { return _surfaces; }
    std::vector<std::unique_ptr<MGraph>> const& GetGraphRecords() const { return _graphs; }
    std::vector<std::unique_ptr<MContour>> const& GetContourRecords() const { return _contours; }
    // The latest run of a surface, graph or contour, or null.
    MSurface const* FindSurface(MStlSurface const* surface) const;
    MGraph const* FindGraph(MStlGraph const* graph) const;
    MContour const* FindContour(MStlSurfaceBorderContour* contour) const;
    ContourPointArray const& GetContourPoints() const { return _contourPoints; }

protected:
    void _ConvertTrianglesToStlBase(MStlBase* mesh, Progress const& progress) override;
    void _ConvertEdgesToStlBase(MStlBase* mesh) override;
    void _OnTransformed() override;
    // Contour points follow the merged vertices.
    void _OnVerticesShared(std::vector<std::uint64_t> const& newIndexOfOld) override;

private:
    void _ClearMaps();
    void _BeforeTriangle();

    MStlBase* _parent;
    ContourPointArray _contourPoints;
    std::vector<std::unique_ptr<MSurface>> _surfaces;
    std::vector<std::unique_ptr<MGraph>> _graphs;
    std::vector<std::unique_ptr<MContour>> _contours;
    std::map<MStlSurface const*, MSurface*> _surfaceMap;
    std::map<MStlGraph const*, MGraph*> _graphMap;
    std::map<MStlSurfaceBorderContour*, MContour*> _contourMap;
    MSurface* _currentSurface = nullptr;
    MGraph* _currentGraph = nullptr;
    MContour* _currentContour = nullptr;
};
