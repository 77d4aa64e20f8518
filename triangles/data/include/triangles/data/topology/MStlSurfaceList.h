#pragma once

#include "triangles/data/topology/MStlFeature.h"
#include "triangles/data/topology/MStlSurfaceBorder.h"

#include <cstdint>
#include <vector>

class MStlBase;
class MStlPoint;
template <class Index> class ManifoldNeighbourTable;

// The bad edges of a mesh (open edges, and non-manifold edges that the extension rule cannot continue)
// traced into contours that run against the triangles' edge direction. Out of date after every
// topological change (validity field 1).
class MStlSurfaceBorderBadEdges : public MStlSurfaceBorder
{
public:
    explicit MStlSurfaceBorderBadEdges(MStlBase* mesh);
    ~MStlSurfaceBorderBadEdges() override = default;

    // Retraces the border from the triangles of the main feature; marks it validated. Leaves edge-visited
    // bits (1 << edge) in the triangles' status bytes.
    void Recalculate() override;
    void _Calculate2(bool) { Recalculate(); }
    void _CreateBorderFromPointList();
    // The same border built from the surface borders instead: every surface border edge that no other
    // surface shares (no link edge) is a bad edge. Surface borders are brought up to date first; marks
    // the border validated. Not used by Recalculate.
    void _Calculate1();
    // Starts a contour with the bad edge from surface border point p to its successor (run the other way)
    // and follows the unlinked surface border edges backwards until the contour closes. Each surface point
    // taken over is linked to its counterpart until _Calculate1 clears the links.
    void _AddContourFromPoint(MStlSurfaceBorderPoint* p);
    // The first topological border point on the mesh point of `point` without a link edge, or null.
    MStlSurfaceBorderPoint* _FindNextBadEdge(MStlSurfaceBorderPoint* point) const;

    // While on, each trace keeps what it found across every manifold or open edge, and the next trace
    // searches again only the edges at a point whose triangles changed since (the points record that
    // themselves); the border comes out as a full trace gives it. For a run of edits between traces that
    // moves no point or triangle in memory (a pool compaction). Switching it (on or off) drops what was
    // kept; so does switching the mesh's neighbour information.
    void SetReusingVerdicts(bool on);
    bool IsReusingVerdicts() const { return _reusing; }
    // While verdicts are reused and none are kept yet, keeps what `table` (a manifold-only search of exactly
    // the mesh's triangles, listed in any order in `triangles`, whose largest mask index is `last`) found, as
    // a first trace keeps what it finds: the next trace then searches only around the points changed since.
    void _KeepVerdicts(std::vector<MStlTriangle*> const& triangles, unsigned long last,
                       ManifoldNeighbourTable<std::uint32_t> const& table);

private:
    // What the last trace found across the edges of one triangle, by its mask index.
    struct EdgeVerdicts
    {
        MStlTriangle const* triangle = nullptr;
        MStlPoint const* corners[3] = {nullptr, nullptr, nullptr};
        // Across each edge: the neighbour, null for an open edge; unknown edges (non-manifold, unlisted)
        // are not kept.
        MStlTriangle* across[3] = {nullptr, nullptr, nullptr};
        bool kept[3] = {false, false, false};
    };

    // Whether edge i of t is bad; otherwise `neighbour` is the triangle across it.
    bool _IsBadEdge(MStlTriangle& t, unsigned char i, MStlTriangle*& neighbour);
    // The trace over the triangles in mesh order (tables by position in the given index type).
    template <class Index> void _Trace(std::vector<MStlTriangle*> const& triangles, unsigned long last);
    // Keeps the verdicts of the searched triangles (listed in the table) and marks their points unchanged.
    template <class Table>
    void _KeepVerdictsOf(std::vector<MStlTriangle*> const& searched, Table const& table);
    // The step bound of _AddContourFromPoint's walks (the surface borders' point count plus one), kept
    // for the duration of _Calculate1; 0 outside it.
    unsigned long _walkBound = 0;
    bool _reusing = false;
    std::vector<EdgeVerdicts> _verdicts;
};

// The main feature of a mesh: surfaces and sub-features (no curves, no graphs) plus the bad-edge border,
// with operations over all surfaces of the tree.
class MStlSurfaceList : public MStlFeature
{
public:
    explicit MStlSurfaceList(MStlBase* mesh);
    ~MStlSurfaceList() override;

    // Empties the bad-edge border, then the feature.
    void ClearSurfaceList();
    // The bad-edge border; with recalculate (standard storage only) brought up to date first.
    MStlSurfaceBorder* GetBorderBadEdges(bool recalculate);
    // The bad-edge border's reuse of earlier edge verdicts (MStlSurfaceBorderBadEdges::SetReusingVerdicts).
    void SetBadEdgesReusingVerdicts(bool on) { _badEdges->SetReusingVerdicts(on); }
    bool IsBadEdgesReusingVerdicts() const { return _badEdges->IsReusingVerdicts(); }
    MStlSurfaceBorderBadEdges* _GetBorderBadEdges() const { return _badEdges; }
    // Whether every surface's triangles report their surface.
    bool CheckTrianglePositions() const;
    void ClearAllSurfaceBorders();
    // Recalculates every surface's border, valid or not.
    void CalculateAllSurfaceBorders();
    // Moves every border point on a onto b (dropping one that would make a zero-length edge when asked).
    virtual void ReplacePointByPoint(MStlPoint* a, MStlPoint* b, bool dropDegenerate);
    // Inserts p into every contour edge between a and b.
    virtual void InsertPointBetweenPointsOfCurves(MStlPoint* p, MStlPoint* a, MStlPoint* b);
    void RemoveFeature(MStlFeature* feature) override { MStlFeature::RemoveFeature(feature); }

private:
    MStlSurfaceBorderBadEdges* _badEdges;
};

// Splits every surface of the main feature into regions whose neighbouring normals differ by at most
// `angle` degrees; each region becomes a surface named like its source; emptied sources are removed.
void DivideStlInSurfaces(MStlBase* mesh, bool, float angle);
