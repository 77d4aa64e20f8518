#pragma once

#include "math/mathcore/MMPoint2d.h"
#include "math/mathcore/MMPoint3d.h"

class MMatrix3x3;
class MMTransformMatrix;

// Free functions on points, edges, planes and rotation parts. Directions need not be unit; a direction
// or edge whose length is not above DBL_EPSILON counts as degenerate and falls back as stated.
namespace TrevMathUtility
{

// Distance from p to the line through the origin along v; |v - p| for a degenerate v.
double DistanceToVector(MMPoint2d<double> const& p, MMPoint2d<double> const& v);
// Distance from p to the line through q along dir; |q - p| for a degenerate dir.
double DistanceToEdgePointDirection(MMPoint2d<double> const& p, MMPoint2d<double> const& q,
                                    MMPoint2d<double> const& dir);
double DistanceToEdgePointDirection(MMPoint3d<double> const& p, MMPoint3d<double> const& q,
                                    MMPoint3d<double> const& dir);
// Distance from p to the infinite line through a and b; |a - p| for a degenerate edge.
double DistanceToEdge(MMPoint2d<double> const& p, MMPoint2d<double> const& a, MMPoint2d<double> const& b);
double DistanceToEdge(MMPoint3d<double> const& p, MMPoint3d<double> const& a, MMPoint3d<double> const& b);
// Distance from p to the segment a-b.
double DistanceToSegment(MMPoint3d<double> const& p, MMPoint3d<double> const& a, MMPoint3d<double> const& b);

// Projection parameter t = ((p - a) . dir) / |dir|^2 of p on the edge a + t dir (0 for a degenerate dir).
double ProjectOnEdge(MMPoint3d<double> const& p, MMPoint3d<double> const& a, MMPoint3d<double> const& dir);
// Whether the foot lies inside the edge (0 <= t <= 1).
bool ProjectsOnEdge(MMPoint3d<double> const& p, MMPoint3d<double> const& a, MMPoint3d<double> const& dir);
// foot = a + t dir; returns whether it lies inside the edge.
bool ProjectOnEdge(MMPoint3d<double>& foot, MMPoint3d<double> const& p, MMPoint3d<double> const& a,
                   MMPoint3d<double> const& dir);
// distance = |a + t dir - p|; returns whether the foot lies inside the edge.
bool ProjectOnEdge(double& distance, MMPoint3d<double> const& p, MMPoint3d<double> const& a,
                   MMPoint3d<double> const& dir);
// All three outputs; returns whether the foot lies inside the edge.
bool ProjectOnEdge(double& distance, double& t, MMPoint3d<double>& foot, MMPoint3d<double> const& p,
                   MMPoint3d<double> const& a, MMPoint3d<double> const& dir);
// Replaces p by its projection onto the line a-b; false, p unchanged, for a degenerate edge; else
// whether the foot lies inside the edge.
bool PlaceOnEdge(MMPoint2d<double>& p, MMPoint2d<double> const& a, MMPoint2d<double> const& b);

// out = p projected onto the plane through the origin with normal n; nothing when n is degenerate. True.
bool ProjectOnPlaneThroughOrigin(MMPoint3d<double>& out, MMPoint3d<double> const& n,
                                 MMPoint3d<double> const& p);
// out = the projection of p onto the plane through o with normal n, relative to o (add o for the point
// itself); nothing when n is degenerate. True.
bool ProjectOnPlane(MMPoint3d<double>& out, MMPoint3d<double> const& n, MMPoint3d<double> const& o,
                    MMPoint3d<double> const& p);
// Cosine of the angle between a and b projected onto the plane with normal n, clamped to [-1, 1]; 0 when
// a projection vanishes.
double CosAngleInPlane(MMPoint3d<double> const& a, MMPoint3d<double> const& b, MMPoint3d<double> const& n);
// Counter-clockwise angle in radians in [0, 2 pi) from a to b seen from the side n points to.
double AngleInPlane(MMPoint3d<double> const& a, MMPoint3d<double> const& b, MMPoint3d<double> const& n);
// Angle between p2 - p1 and p4 - p3 (not clamped); pi / 2 for a (nearly) zero-length edge.
double EdgeAngle(MMPoint2d<double> const& p1, MMPoint2d<double> const& p2, MMPoint2d<double> const& p3,
                 MMPoint2d<double> const& p4);
// Cosine of that angle; 0 for a (nearly) zero-length edge.
double EdgeCosine(MMPoint2d<double> const& p1, MMPoint2d<double> const& p2, MMPoint2d<double> const& p3,
                  MMPoint2d<double> const& p4);
// Half the area of the parallelogram spanned by p2 - p1 and p4 - p3.
double EdgeArea3D(MMPoint3d<double> const& p1, MMPoint3d<double> const& p2, MMPoint3d<double> const& p3,
                  MMPoint3d<double> const& p4);

// Columns of unit length and rows pairwise orthogonal within 10 * DBL_EPSILON.
bool IsOrthonormal(MMatrix3x3 const& m);
// Replaces m by the nearest rotation through a quaternion (Shepperd's method); unchanged and true when
// already orthonormal; false, unchanged, when no quaternion can be formed.
bool MakeOrthonormal(MMatrix3x3& m);
// Makes the rotation part of t orthonormal (not reclassified, inverse not recomputed).
bool MakeOrthonormal(MMTransformMatrix& t);
// Makes the columns of the rotation part of t orthogonal keeping their diagonal scales; reclassifies t
// (inverse not recomputed). The diagonal elements must not be zero.
bool MakeOrthogonal(MMTransformMatrix& t);
// Whether the segments p1-p2 and p3-p4 intersect, with a tolerance on the orientations (a sine).
bool IntersectingSegmentsTesting(MMPoint2d<double> const& p1, MMPoint2d<double> const& p2,
                                 MMPoint2d<double> const& p3, MMPoint2d<double> const& p4, double tolerance);
// Every coordinate rounded to the nearest whole number, halves away from zero.
void Round(MMPoint3d<double>& p);

} // namespace TrevMathUtility
