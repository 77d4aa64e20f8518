// Positions and points of space in the coordinate system of the poly-plane sectors.

#include "math/mathcore/MPolyPlaneSectors.h"

#include <cmath>
#include <utility>

namespace
{

MMPoint3d<double> Unit(MMPoint3d<double> v)
{
    v.Normalise();
    return v;
}

} // namespace

double MPolyPlaneSectors::_OffsetInSector(MMPoint3d<double> const& q, unsigned s, double d) const
{
    unsigned short const index = static_cast<unsigned short>(s);
    MMPoint3d<double> const start =
        GetPointOnDerivedPolyline(index, d) + _direction * (q.Dot(_direction) - _Height(s));
    double offset = (start - q).Length();
    bool flag = false;
    DistanceToPlaneSegment(q, index, flag);
    // When the flag is raised, the first sector counts from zero instead of from the measured
    // distance. A lone sector takes this branch too, since s == 0 is tested first.
    if (flag)
    {
        unsigned const sectors = _SectorCount();
        if (s == 0)
            offset = 0.0;
        else if (s + 1 == sectors && _points.size() > 2)
            offset = GetLengthOfDescribingSegment(index);
    }
    return offset;
}

double MPolyPlaneSectors::DistanceBetweenPointsAlongDerivedPolyline(MMPoint3d<double> const& a,
                                                                    MMPoint3d<double> const& b, double d) const
{
    if (_SectorCount() == 0)
        return 0.0;
    bool outside = false, beyond = false;
    unsigned sa = SeekSector(a, outside, beyond);
    unsigned sb = SeekSector(b, outside, beyond);
    double oa = _OffsetInSector(a, sa, d);
    double ob = _OffsetInSector(b, sb, d);
    if (sa == sb)
        return std::fabs(ob - oa);
    // Offsets are swapped together with their sectors, so the result does not depend on the order
    // of a and b.
    if (sb < sa)
    {
        std::swap(sa, sb);
        std::swap(oa, ob);
    }
    // Adds the remainder of the first segment, the whole segments between and the offset in the
    // last. With lengths 10, 6 and 8, offset 4 in sector 0 and offset 3 in sector 2, that is 6 + 6
    // + 3 = 15.
    double distance = GetLengthOfDerivedSegment(static_cast<unsigned short>(sa), d) - oa;
    for (unsigned s = sa + 1; s < sb; ++s)
        distance += GetLengthOfDerivedSegment(static_cast<unsigned short>(s), d);
    return distance + ob;
}

// Unit direction from the focal point to the position, taken at zero-plane level because the focal
// point lies there. Without a focal point the lines across the sector do not converge, so the
// segment normal serves instead.
MMPoint3d<double> MPolyPlaneSectors::GetLineThroughFocalAtPositionAlongDescribingPolyline(double x) const
{
    unsigned short const s = GetSegmentAtPositionAlongDescribingPolyline(x);
    MMPoint3d<double> focal;
    if (!_FocalPoint(s, focal))
        return GetNormalAtPositionAlongDescribingPolyline(x);
    MMPoint3d<double> const onZeroPlane = GetPointAtPositionAlongDescribingPolyline(x) - _direction * _Height(s);
    return Unit(onZeroPlane - focal);
}

// Locates the position on the describing polyline, carries it over to the derived polyline at the
// given displacement, walks by shift along that and finally sets the height. The two unnamed
// parameters have no influence.
MMPoint3d<double> MPolyPlaneSectors::GetPointInPolyPlane(double position, double displacement, double height,
                                                        double shift, unsigned short, double) const
{
    if (_SectorCount() == 0)
        return GetPointOnDescribingPolyline(0) + _direction * (height - _Height(0));
    double rest;
    unsigned s = GetSegmentAtPositionAlongDescribingPolyline(position, rest);
    MMPoint3d<double> const u0 = Unit(GetSegmentVectorOnDerivedPolyline(static_cast<unsigned short>(s), 0.0));
    MMPoint3d<double> const L = GetLineThroughFocalAtPositionAlongDescribingPolyline(position);
    // L points away from the focal point, which may lie on either side of the segment. The sign
    // turns a positive displacement towards the side of the normal.
    double const sign = GetNormal(static_cast<unsigned short>(s)).Dot(L) > 0.0 ? 1.0 : -1.0;
    // The describing point of s is the common origin of both vectors below.
    MMPoint3d<double> const D = GetPointOnDerivedPolyline(static_cast<unsigned short>(s), displacement) -
                                GetPointOnDescribingPolyline(static_cast<unsigned short>(s));
    // Distance on the derived polyline from the start of segment s to the displaced position.
    double const t = (u0 * rest + L * (sign * displacement) - D).Length();

    unsigned const last = _SectorCount() - 1;
    double along = t;
    if (shift >= 0.0)
    {
        // Walks forward, using up whole segments. With lengths 5 and 7, along 4 and shift 3, the
        // sum 7 exceeds 5 and leaves 2 in the next segment. Past the last segment the walk stops
        // at its end.
        along += shift;
        for (;;)
        {
            double const length = GetLengthOfDerivedSegment(static_cast<unsigned short>(s), displacement);
            if (!(along > length))
                break;
            if (s == last)
            {
                along = length;
                break;
            }
            along -= length;
            ++s;
        }
    }
    else
    {
        // Walks backward. From 2 into segment 1 with shift -3, one unit remains at the joint, and
        // a previous length of 5 gives 4 in segment 0.
        double remaining = -shift;
        while (remaining > along)
        {
            if (s == 0)
            {
                along = 0.0;
                // The remainder must be cleared too, or the subtraction after the loop would move
                // the point before the start.
                remaining = 0.0;
                break;
            }
            remaining -= along;
            --s;
            along = GetLengthOfDerivedSegment(static_cast<unsigned short>(s), displacement);
        }
        along -= remaining;
    }
    unsigned short const finalSegment = static_cast<unsigned short>(s);
    // The derived point already contains the height of its describing point, so that height is
    // taken off before the requested one is added. It belongs to the segment reached after the
    // shift, not to the starting one.
    return GetPointOnDerivedPolyline(finalSegment, displacement) +
           Unit(GetSegmentVectorOnDerivedPolyline(finalSegment, displacement)) * along +
           _direction * (height - _Height(finalSegment));
}

// Projects p onto the zero plane, carries it along the line through the focal point to the base
// segment, and converts the place found there into a length on the describing polyline.
double MPolyPlaneSectors::SeekPositionAlongDescribingPolyline(MMPoint3d<double> const& p, bool& outside,
                                                              bool& beyond) const
{
    unsigned const sectors = _SectorCount();
    if (sectors == 0)
    {
        outside = true;
        return 0.0;
    }
    unsigned short const s = SeekSector(p, outside, beyond);
    double const total = GetLengthOfDescribingPolyline();
    // No sector encloses p, so the position snaps to the nearer end of the polyline; equal
    // distances choose the start.
    if (outside)
    {
        double const toFirst = (p - GetPointOnDescribingPolyline(0)).Length();
        double const toLast = (p - GetPointOnDescribingPolyline(static_cast<unsigned short>(sectors))).Length();
        return toLast < toFirst ? total : 0.0;
    }
    bool flag = false;
    DistanceToPlaneSegment(p, s, flag);
    if (flag)
    {
        if (s == 0)
            return 0.0;
        if (s + 1u == sectors)
            return total;
    }
    MMPoint3d<double> const A = GetPoint(s);
    MMPoint3d<double> const B = GetPoint(static_cast<unsigned short>(s + 1));
    MMPoint3d<double> const q = _ProjectToZeroPlane(p);
    MMPlaneEq<double> const& zero = _zeroPlane;
    MMPoint3d<double> C;
    if (!_FocalPoint(s, C))
    {
        // A substitute for the focal point is placed so that the line from q crosses the segment
        // at a right angle in x and y: for A = (0, 0) and B = (4, 0) it lies at q + (0, -4). A
        // segment with nearly constant x uses the x axis instead.
        C = std::fabs(A.x - B.x) < 1.4901161193847656e-07 ? q + MMPoint3d<double>(1, 0, 0)
                                                          : q + MMPoint3d<double>(B.y - A.y, A.x - B.x, 0);
        if (zero.C() == 0.0)
            C = MMPoint3d<double>();
        else
            C.z = -(zero.A() * C.x + zero.B() * C.y + zero.D()) / zero.C();
    }
    // The fan plane contains q, C and the zero-plane normal. Its intersection with the face and
    // the zero plane is the foot of q on the line from A to B.
    MMPoint3d<double> const fanNormal = Unit((q - C).Cross(zero.GetNormal()));
    MMPlaneEq<double> const fan(C, fanNormal);
    MMPlaneEq<double> const face(A, GetNormal(s));
    MMPoint3d<double> X = q;
    PlaneIntersection<double>(X, zero, fan, face);

    MMPoint3d<double> const ab = B - A;
    double const ab2 = ab.Dot(ab);
    // w is 0 at A and 1 at B. Only the outer sectors can overshoot an end of the polyline, and the
    // length check keeps the division away from a vanishing segment.
    if ((s == 0 || s + 1u == sectors) && ab2 >= 1.4901161193847656e-08)
    {
        double const w = (X - A).Dot(ab) / ab2;
        if (s == 0 && w < 0.0)
            return 0.0;
        if (s + 1u == sectors && w > 1.0)
            return GetCumulativeLengthToEndOfDescribingSegment(s);
    }
    double const abLength = std::sqrt(ab2);
    // Scales from base length to describing length, which differ when the segment climbs. With
    // base length 3 and describing length 5, a foot 1.5 from A gives 2.5.
    double result = abLength > 0.0 ? (X - A).Length() * GetLengthOfDescribingSegment(s) / abLength : 0.0;
    if (s > 0)
        result += GetCumulativeLengthToEndOfDescribingSegment(static_cast<unsigned short>(s - 1));
    return result;
}

double MPolyPlaneSectors::SeekPositionAlongDescribingPolyline(MMPoint3d<double> const& p, bool& outside,
                                                              bool& beyond, double& height) const
{
    double const position = SeekPositionAlongDescribingPolyline(p, outside, beyond);
    // Separate flags keep the second search from overwriting the caller's results.
    bool o = false, b = false;
    unsigned short const s = SeekSector(p, o, b);
    height = (p - GetPoint(s)).Dot(_direction);
    return position;
}

// Keeps the sign of the plane distance. Outside the sectors the face at the nearer end of the
// polyline is used, and the distance refers to its whole plane, not just the segment.
double MPolyPlaneSectors::DistanceToPolyPlane(MMPoint3d<double> const& p) const
{
    unsigned const sectors = _SectorCount();
    if (sectors == 0)
        return 0.0;
    bool outside = false, beyond = false;
    unsigned short s = SeekSector(p, outside, beyond);
    if (outside)
    {
        double const toFirst = (p - GetPointOnDescribingPolyline(0)).Length();
        double const toLast = (p - GetPointOnDescribingPolyline(static_cast<unsigned short>(sectors))).Length();
        s = toLast < toFirst ? static_cast<unsigned short>(sectors - 1) : 0;
    }
    return GetPlane(s).Distance(p);
}
