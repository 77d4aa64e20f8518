// Positions, points and lengths along the describing polyline of a poly plane.

#include "math/mathcore/MPolyPlane.h"

#include <algorithm>

// The height is added along _direction because _points holds the flattened point; an index without
// a point yields a default point instead of reading past the vectors.
MMPoint3d<double> MPolyPlane::GetPointOnDescribingPolyline(unsigned short i) const
{
    if (!_HasPoint(i))
        return MMPoint3d<double>();
    return _points[i] + _direction * _heights[i];
}

double MPolyPlane::GetLengthOfDescribingSegment(unsigned short i) const
{
    // One point has no segment to measure. The length is taken between lifted points, so a segment
    // that climbs along the direction counts as longer than its base.
    if (GetNumPoints() == 1 || !_HasSegment(i))
        return 0.0;
    return (GetPointOnDescribingPolyline(static_cast<unsigned short>(i + 1)) - GetPointOnDescribingPolyline(i))
        .Length();
}

double MPolyPlane::GetCumulativeLengthToEndOfDescribingSegment(unsigned short k) const
{
    int const last = GetNumSegments() - 1;
    double sum = 0.0;
    // k is inclusive, and a k past the last segment just yields the whole length. The comparison
    // is made in int because last is negative when there are no segments.
    for (int i = 0; i <= static_cast<int>(k) && i <= last; ++i)
        sum += GetLengthOfDescribingSegment(static_cast<unsigned short>(i));
    return sum;
}

double MPolyPlane::GetLengthOfDescribingPolyline() const
{
    if (GetNumSegments() < 1)
        return 0.0;
    return GetCumulativeLengthToEndOfDescribingSegment(static_cast<unsigned short>(GetLastSegment()));
}

// Walks forward until the running length reaches x. With segment lengths 3 and 4, x = 5 gives
// segment 1 and rest 2, while x = 3 stays in segment 0 with rest 3, since a joint belongs to the
// earlier segment. Nothing is clamped: x = 10 gives segment 1 with rest 7, and a negative x gives
// segment 0 with a negative rest.
unsigned short MPolyPlane::GetSegmentAtPositionAlongDescribingPolyline(double x, double& rest) const
{
    int index = 0;
    double length = GetLengthOfDescribingSegment(0);
    double cum = length;
    int const segments = GetNumSegments();
    while (x > cum && index < segments - 1)
    {
        ++index;
        length = GetLengthOfDescribingSegment(static_cast<unsigned short>(index));
        cum += length;
    }
    rest = x - (cum - length);
    return static_cast<unsigned short>(index);
}

unsigned short MPolyPlane::GetSegmentAtPositionAlongDescribingPolyline(double x) const
{
    double rest;
    return GetSegmentAtPositionAlongDescribingPolyline(x, rest);
}

MMPoint3d<double> MPolyPlane::GetPointAtPositionAlongDescribingPolyline(double x) const
{
    if (GetNumPoints() == 0)
        return MMPoint3d<double>();
    // From the end onwards the last point is returned, whose index equals the number of segments.
    // A negative x is not caught here and extends the first segment backwards.
    if (x >= GetLengthOfDescribingPolyline())
        return GetPointOnDescribingPolyline(static_cast<unsigned short>(std::max(0, GetNumSegments())));
    double rest;
    unsigned short const s = GetSegmentAtPositionAlongDescribingPolyline(x, rest);
    return GetPointOnDescribingPolyline(s) + GetPolylineSegmentUnitVector(s) * rest;
}

MMPoint3d<double> MPolyPlane::GetVectorToBottom(double x) const
{
    if (x >= GetLengthOfDescribingPolyline())
        return GetVectorToBottom(static_cast<unsigned short>(std::max(0, GetNumSegments())));
    return GetVectorToBottom(GetSegmentAtPositionAlongDescribingPolyline(x));
}

MMPoint3d<double> MPolyPlane::GetNormalAtPositionAlongDescribingPolyline(double x) const
{
    return GetNormal(GetSegmentAtPositionAlongDescribingPolyline(x));
}

MMPoint3d<double> MPolyPlane::GetPolylineSegmentUnitVectorAtPositionAlongDescribingPolyline(double x) const
{
    return GetPolylineSegmentUnitVector(GetSegmentAtPositionAlongDescribingPolyline(x));
}
