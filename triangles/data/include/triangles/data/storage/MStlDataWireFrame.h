#pragma once

#include "triangles/data/topology/MStlSurfaceBorder.h"

#include <memory>

class MStlBase;
class MStlPoint;
class MStlTriangle;

namespace TrevSDK::Common
{
class IProgressDelegate;
}

// The single-precision dot product of two triangles' stored unit normals, formed as
// (x * x' + y * y') + z * z'.
float NORMAL_PRODUCT(MStlTriangle const* a, MStlTriangle const* b);

// The crease wireframe of a mesh: its feature edges (edges where two triangles meet at more than the
// feature angle, and edges without a single consistently oriented neighbour) as the closed contours of
// a border. The mesh is thought of as cut along its feature edges into smooth regions; each contour runs
// once around one region, in the direction of the region's triangle edges, so a crease lies in two
// contours and a crease that fades out inside a smooth area is walked out and back.
// The border's validity bit ("Wireframe") sits on the mesh's validity field 1: any topological change
// puts the wireframe out of date, and `Validate` recomputes it.
class MStlDataWireFrame : public MStlSurfaceBorder
{
public:
    using Progress = std::shared_ptr<TrevSDK::Common::IProgressDelegate>;

    // An empty, non-topological wireframe of `mesh` (not owned; the mesh owns its wireframe): enabled,
    // instant update off, angle GetDefaultAngle().
    explicit MStlDataWireFrame(MStlBase* mesh);
    ~MStlDataWireFrame() override = default;

    // Makes another mesh the wireframe's mesh: the contours are emptied and the validity bit moves to
    // that mesh's field 1 (out of date).
    void SetStl(MStlBase* mesh);

    // The feature angle in degrees. Setting it does not put the wireframe out of date.
    void SetAngle(float angle) { _angle = angle; }
    float GetAngle() const { return _angle; }
    // The angle of wireframes made afterwards (30 degrees at start).
    static void SetDefaultAngle(float angle);
    static float GetDefaultAngle();
    // Whether recalculation reports progress (true at start).
    static void SetStatusUpdateNeeded(bool needed);
    static bool GetStatusUpdateNeeded();

    // The angle of wireframes made afterwards (degrees) and whether recalculation reports progress.
    static float m_default_angle;
    static bool m_status_update_needed;

    // While disabled, recalculations only empty the border (and leave it out of date).
    void SetEnabled(bool enabled) { _enabled = enabled; }
    bool IsEnabled() const { return _enabled; }

    // Unless forced, returns at once when the wireframe is up to date; otherwise recomputes it.
    void Validate(bool force, Progress const& progress = nullptr);
    // Recomputes the contours from the triangles of the mesh's main feature (standard storage) and marks
    // the wireframe up to date. Leaves edge-visited bits (1 << edge) in the triangles' status bytes.
    void Recalculate() override { _Recalculate(nullptr); }
    void _Recalculate(Progress const& progress);

    // Edge k of t is a feature edge: no neighbour across it (open, non-manifold or inconsistently
    // oriented) or one whose normal makes a dot product with t's of at most the neighbour cache's cosine.
    bool IsFeatureEdge(MStlTriangle& t, unsigned char k);

    // Fills the border with the mesh's open and non-manifold edges (edges without exactly one triangle
    // on each side) instead of the feature edges. Leaves the validity bit as it is.
    void CreateBadEdges();

    // Follows triangle events 1 (added) and 2 (about to be removed) while instant update is on.
    void _OnStlBaseEvent(MStlCallBackEventID id, MStlCallBackEventParameters const& parameters) override;
    // Incremental updates for one added / about-to-be-removed triangle.
    void OnTriangleAdded(MStlTriangle* triangle);
    void OnTriangleRemove(MStlTriangle* triangle);

    // The four contour edits of the incremental update; each acts on the first match (contours in
    // border order, each from its first point) and then marks the wireframe up to date.
    // A new closed contour P, Q, R.
    void _InsertContour(MStlPoint* p, MStlPoint* q, MStlPoint* r);
    // Deletes the first three-point contour holding P, Q, R in this cyclic order.
    void _ReduceContour(MStlPoint* p, MStlPoint* q, MStlPoint* r);
    // Inserts P after the first border point on Q whose next point is on R.
    void _InsertPointBetween(MStlPoint* p, MStlPoint* q, MStlPoint* r);
    // Removes P at the first border point on Q followed by points on P and R.
    void _ReducePointBetween(MStlPoint* p, MStlPoint* q, MStlPoint* r);

private:
    // Traces the contour that starts with feature edge k of t; false when it hit its step bound.
    bool _TraceFeatureContour(MStlTriangle& t, int k, unsigned long bound);
    bool _TraceBadEdgeContour(MStlTriangle& t, int k, unsigned long bound);

    bool _enabled = true;
    float _angle;
};
