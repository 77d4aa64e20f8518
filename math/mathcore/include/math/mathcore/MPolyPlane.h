#pragma once

#include "math/mathcore/MMPlaneEq.h"
#include "math/mathcore/MMPoint3d.h"

#include <cmath>
#include <vector>

// The point shared by three planes. With p, q, r the normals and dp, dq, dr the constant terms,
// det = p . (q x r); when |det| < 2.220446049250313e-16 the planes meet in no single point: the result is
// false and x is left unchanged. Otherwise x = -(dp (q x r) + dq (r x p) + dr (p x q)) / det and true.
template <typename T>
bool PlaneIntersection(MMPoint3d<T>& x, MMPlaneEq<T> const& P, MMPlaneEq<T> const& Q, MMPlaneEq<T> const& R)
{
    MMPoint3d<T> const& p = P.GetNormal();
    MMPoint3d<T> const& q = Q.GetNormal();
    MMPoint3d<T> const& r = R.GetNormal();
    MMPoint3d<T> const qr = q.Cross(r);
    T const det = p.Dot(qr);
    if (std::fabs(det) < T(2.220446049250313e-16))
        return false;
    MMPoint3d<T> const rp = r.Cross(p);
    MMPoint3d<T> const pq = p.Cross(q);
    x = -(qr * P.D() + rp * Q.D() + pq * R.D()) / det;
    return true;
}

// A surface of planar faces that all contain one direction: the describing polyline swept along the
// direction. SetZeroPlane gives the direction and an origin (the zero plane passes through the origin
// perpendicular to the direction); AddPoint then appends the points of the describing polyline. Each
// point is kept as its projection onto the zero plane plus its height along the direction. Taken as a
// closed polygon the projected points give the faces: face i is the plane through projected points i
// and (i + 1) mod n, parallel to the direction. The describing polyline itself is open, with the
// segments 0 ... n - 2; positions along it are arc lengths between the points as added.
//
// Point and segment indices are unsigned short. An index outside the stored points reads nothing: the
// point, normal or vector answers are then (0, 0, 0) and the lengths 0. Const operations may run on
// several threads at once; AddPoint, Clear, SetZeroPlane and the setters need exclusive access.
class MPolyPlane
{
public:
    // Direction (0, 0, 0), no points, bottom height 0.
    MPolyPlane() = default;
    MPolyPlane(MPolyPlane const&) = default;
    MPolyPlane& operator=(MPolyPlane const&) = default;
    virtual ~MPolyPlane() = default;

    // True when the three per-point vectors have one length and, with two or more points, every face's
    // next point lies on the face within 2.220446049250313e-16.
    virtual bool _Sanity() const;

    // Stores the direction normalised (a zero direction stays zero) and the origin, and sets the zero
    // plane: normal = direction through the origin, normalised. Points already added are not moved.
    virtual void SetZeroPlane(MMPoint3d<double> const& direction, MMPoint3d<double> const& origin);
    // The height of the bottom along the direction (used by GetVectorToBottom).
    virtual void SetBottomHeight(double height);
    virtual MMPoint3d<double> GetDirection() const;
    virtual MMPoint3d<double> GetOrigin() const;

    // Appends p: its projection onto the zero plane (the origin of coordinates when the zero plane has
    // no normal) and its height, then recomputes the normals of the new closing face and of the face
    // from the previous point to the new one.
    virtual void AddPoint(MMPoint3d<double> const& p);
    // The projected point i.
    virtual MMPoint3d<double> GetPoint(unsigned short i) const;
    // The unit outward normal of face i (zero for a face of zero length).
    virtual MMPoint3d<double> GetNormal(unsigned short i) const;
    // Face i as a normalised plane: normal GetNormal(i) through GetPoint(i).
    virtual MMPlaneEq<double> GetPlane(unsigned short i) const;
    // The unit vector of the projected segment i (from point i to point i + 1).
    virtual MMPoint3d<double> GetPolylineSegmentUnitVector(unsigned short i) const;
    // Removes every point; direction, origin, zero plane and bottom height stay.
    virtual void Clear();
    // The number of points n.
    virtual int GetNumPoints() const;
    // The z range of the projected points; 8.9884e307 and -8.9884e307 when there is none.
    virtual void GetMinMaxZ(double& min, double& max) const;
    // n - 1 and n - 2 (negative for fewer than two points).
    virtual int GetNumSegments() const;
    virtual int GetLastSegment() const;

    // Length of the describing polyline (0 with fewer than two points).
    virtual double GetLengthOfDescribingPolyline() const;
    // Point i as it was added: GetPoint(i) + height i * direction.
    virtual MMPoint3d<double> GetPointOnDescribingPolyline(unsigned short i) const;
    // Distance between describing points i and i + 1 (0 with one point or outside the segments).
    virtual double GetLengthOfDescribingSegment(unsigned short i) const;
    // Sum of the lengths of segments 0 ... k.
    virtual double GetCumulativeLengthToEndOfDescribingSegment(unsigned short k) const;
    // The segment holding position x: positions up to the end of segment 0 (negative ones included)
    // give 0, positions beyond the total length the last segment. rest is x less the length before
    // the segment.
    virtual unsigned short GetSegmentAtPositionAlongDescribingPolyline(double x) const;
    virtual unsigned short GetSegmentAtPositionAlongDescribingPolyline(double x, double& rest) const;
    // The point at position x: the last describing point at or beyond the total length, otherwise the
    // segment's start plus rest along the projected segment's unit vector.
    virtual MMPoint3d<double> GetPointAtPositionAlongDescribingPolyline(double x) const;
    // (height of the segment's start point - bottom height) * direction (no interpolation).
    virtual MMPoint3d<double> GetVectorToBottom(double x) const;
    // (height i - bottom height) * direction.
    virtual MMPoint3d<double> GetVectorToBottom(unsigned short i) const;
    // GetNormal and GetPolylineSegmentUnitVector of the segment holding x.
    virtual MMPoint3d<double> GetNormalAtPositionAlongDescribingPolyline(double x) const;
    virtual MMPoint3d<double> GetPolylineSegmentUnitVectorAtPositionAlongDescribingPolyline(double x) const;

    // Whether p lies in the infinite prism over the closed polygon, boundary included; false when empty.
    virtual bool IsInside(MMPoint3d<double> p) const;
    // False means the projected triangle certainly neither touches the faces nor lies inside.
    virtual bool TriangleIntersectRejection(MMPoint3d<double> a, MMPoint3d<double> b, MMPoint3d<double> c) const;
    // Whether an edge of the projected triangle properly crosses a polygon edge.
    virtual bool TriangleIntersects(MMPoint3d<double> a, MMPoint3d<double> b, MMPoint3d<double> c) const;
    // Whether the projected segment a-b properly crosses an edge of the closed polygon (touching at an
    // end is no crossing); false when empty.
    virtual bool LineIntersects(MMPoint3d<double> a, MMPoint3d<double> b) const;
    // Distance from p to segment i perpendicular to the direction, negative behind face i; outside is
    // set when the nearest point is an end of the segment. 0 and outside unchanged for a segment that
    // does not exist.
    virtual double DistanceToPlaneSegment(MMPoint3d<double> p, unsigned short i, bool& outside) const;

    // The unit normal of face i from the stored points.
    MMPoint3d<double> _ComputeNormal(unsigned short i) const;
    // The two coordinate axes (0 x, 1 y, 2 z) of the planar tests: the axis in which the direction is
    // largest is left out.
    void _IsInsideFindAxes(char& first, char& second) const;
    // Proper crossing of segments a-b and c-d on the planar axes (open intervals on both).
    bool _LineIntersects(MMPoint3d<double> const& a, MMPoint3d<double> const& b, MMPoint3d<double> const& c,
                         MMPoint3d<double> const& d) const;

protected:
    // p projected onto the zero plane along its normal ((0, 0, 0) without a normal).
    MMPoint3d<double> _ProjectToZeroPlane(MMPoint3d<double> const& p) const;
    // Whether i indexes a stored point, and a segment.
    bool _HasPoint(unsigned i) const { return i < _points.size(); }
    bool _HasSegment(unsigned i) const { return i + 1 < _points.size(); }
    // Height i (0 outside the points).
    double _Height(unsigned i) const { return _HasPoint(i) ? _heights[i] : 0.0; }

    MMPoint3d<double> _direction;
    MMPoint3d<double> _origin;
    MMPlaneEq<double> _zeroPlane;
    std::vector<MMPoint3d<double>> _points;
    std::vector<MMPoint3d<double>> _normals;
    std::vector<double> _heights;
    double _bottomHeight = 0.0;
};
