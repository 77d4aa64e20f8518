#pragma once

// All hits of one infinite line with the triangles of a mesh, sorted along the line.
#include "math/mathcore/MMPoint3d.h"
#include "math/mathcore/MMTransformMatrix.h"

#include <set>

class MStlBase;
class MStlTriangle;

// One hit of the line.
struct RaycastIntersection
{
    MStlTriangle* triangle = nullptr; ///< the hit triangle (of the mesh)
    MMPoint3d<double> hitPoint;       ///< where, in mesh coordinates (internal units)
    double distance = 0.0;            ///< position along the line; larger is further in the ray direction
    char isAlongRay = 0;              ///< 1 when the triangle's normal points along the ray (the ray leaves)
};

// Order of hits: distance, hit point, the triangles' corner minima then maxima, their normals, and the
// mask index of their surfaces.
struct RaycastCompare
{
    bool operator()(RaycastIntersection const& a, RaycastIntersection const& b) const;
};

class MStlBaseOperatorRaycast
{
public:
    using Result = std::multiset<RaycastIntersection, RaycastCompare>;

    MStlBaseOperatorRaycast();
    virtual ~MStlBaseOperatorRaycast();

    // Forgets the mesh and empties the result; the ray and the path choice stay.
    virtual void ClearOperator();
    // Selects the cached-tree path instead of the projection path.
    virtual void SetUseMeshQueriesRaycast(bool on) { _useMeshQueries = on; }

    void SetStl(MStlBase* mesh) { _mesh = mesh; }
    // A point of the line and its direction (need not be unit), internal units.
    void SetRay(MMPoint3d<double> const& origin, MMPoint3d<double> const& direction)
    {
        _origin = origin;
        _direction = direction;
    }
    void GetRay(MMPoint3d<double>& origin, MMPoint3d<double>& direction) const
    {
        origin = _origin;
        direction = _direction;
    }

    // Adds the hits of the line to the result. The projection path writes every mesh point's status byte
    // (its side code around the line). No mesh: nothing.
    void Operate();
    // The operator's own result; valid until ClearOperator or destruction.
    Result const* GetResult() const { return &_result; }

private:
    void _DoRaycast();
    void _DoRaycastViaMeshQueries();
    void _ClassifyStlPoints();

    MStlBase* _mesh = nullptr;
    MMPoint3d<double> _origin{0, 0, 0};
    MMPoint3d<double> _direction{0, 0, 0};
    MMTransformMatrix _frame;
    Result _result;
    bool _useMeshQueries = false;
};

// Whether P lies inside the projected triangle p0 p1 p2 in the xy plane (1) or not (-1); `alongRay` gets 1
// for a counter-clockwise projection (normal along +z), 0 otherwise. Shared edges and corners belong to
// exactly one of the triangles that share them.
int _PositionOfPointToTriangle(MMPoint3d<double> const& p0, MMPoint3d<double> const& p1, MMPoint3d<double> const& p2,
                               MMPoint3d<double> const& P, char& alongRay);
