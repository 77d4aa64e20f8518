// Sector planes, focal points, displacements and the derived polylines of a poly plane.

#include "math/mathcore/MPolyPlaneSectors.h"

#include <cmath>

namespace
{

// Used with either sign as "no limit" until a focal point narrows the displacement range.
constexpr double kLargest = 1.7976931348623157e308;
// Below this magnitude a mitre factor means the polyline turns back on itself at the point.
constexpr double kVanishingMitre = 1e-12;

MMPoint3d<double> Unit(MMPoint3d<double> v)
{
    v.Normalise();
    return v;
}

} // namespace

MPolyPlaneSectors& MPolyPlaneSectors::operator=(MPolyPlaneSectors const& source)
{
    if (this == &source)
        return *this;
    // Rebuilds the polyline instead of copying the vectors, so the sector planes are derived
    // again. The direction and origin have to be in place before the first point is added.
    Clear();
    SetZeroPlane(source.GetDirection(), source.GetOrigin());
    int const n = source.GetNumPoints();
    // Passes the lifted points, since the base points alone would lose the heights.
    for (int i = 0; i < n; ++i)
        AddPoint(source.GetPointOnDescribingPolyline(static_cast<unsigned short>(i)));
    // Has to come after the loop, as each AddPoint recomputes both limits.
    _positiveDisplacement = source._positiveDisplacement;
    _negativeDisplacement = source._negativeDisplacement;
    return *this;
}

// Normal of the plane that separates the sectors at point j. An end point uses its only segment;
// an inner point uses the normalised sum of the arriving and leaving directions, which halves the
// corner. Arriving along (1, 0, 0) and leaving along (0, 1, 0) gives about (0.707, 0.707, 0).
MMPoint3d<double> MPolyPlaneSectors::_SectorNormal(unsigned j) const
{
    size_t const n = _points.size();
    if (n < 2 || j >= n)
        return MMPoint3d<double>();
    if (j == 0)
        return GetPolylineSegmentUnitVector(0);
    if (j == n - 1)
        return GetPolylineSegmentUnitVector(static_cast<unsigned short>(j - 1));
    return Unit(GetPolylineSegmentUnitVector(static_cast<unsigned short>(j - 1)) +
                GetPolylineSegmentUnitVector(static_cast<unsigned short>(j)));
}

void MPolyPlaneSectors::AddPoint(MMPoint3d<double> const& p)
{
    // The base class must store the point first, because _SectorNormal reads _points.
    MPolyPlane::AddPoint(p);
    size_t const n = _points.size();
    if (n == 1)
    {
        // A lone point has no segment to give a normal, so a default plane holds its slot and
        // keeps one plane per point.
        _sectorPlanes.emplace_back();
    }
    else
    {
        // The former end point has become an inner one, or the start of the first segment, so its
        // plane is replaced as well. Adding a third point appends plane 2 and rewrites plane 1,
        // while plane 0 stays valid.
        _sectorPlanes.emplace_back(_points[n - 1], _SectorNormal(static_cast<unsigned>(n - 1)));
        _sectorPlanes[n - 2] = MMPlaneEq<double>(_points[n - 2], _SectorNormal(static_cast<unsigned>(n - 2)));
    }
    _ComputePosNegDisplacements();
}

void MPolyPlaneSectors::Clear()
{
    MPolyPlane::Clear();
    _sectorPlanes.clear();
    _positiveDisplacement = kLargest;
    _negativeDisplacement = -kLargest;
}

bool MPolyPlaneSectors::_Sanity() const
{
    if (_points.size() < 2)
        return true;
    if (_sectorPlanes.size() != _points.size())
        return false;
    for (unsigned j = 0; j < _points.size(); ++j)
    {
        MMPoint3d<double> const diff = _sectorPlanes[j].GetNormal() - _SectorNormal(j);
        // The squared difference is compared, so normals may differ by about 1.5e-8 in length. The
        // negated test also rejects NaN.
        if (!(diff.Dot(diff) < 2.220446049250313e-16))
            return false;
    }
    return true;
}

MMPlaneEq<double> MPolyPlaneSectors::GetSectorPlane(unsigned short j) const
{
    return j < _sectorPlanes.size() ? _sectorPlanes[j] : MMPlaneEq<double>();
}

// The focal point of sector i is where its two bounding planes meet the zero plane. A false result
// means that the sector has none, which GetFocalPoint turns into an exception and the other
// callers handle as a case of its own.
bool MPolyPlaneSectors::_FocalPoint(unsigned i, MMPoint3d<double>& out) const
{
    if (i + 1 >= _sectorPlanes.size())
        return false;
    return PlaneIntersection<double>(out, _zeroPlane, _sectorPlanes[i], _sectorPlanes[i + 1]);
}

MMPoint3d<double> MPolyPlaneSectors::GetFocalPoint(unsigned short i) const
{
    MMPoint3d<double> focal;
    if (!_FocalPoint(i, focal))
        throw MPolyPlaneException();
    return focal;
}

// Finds how far the polyline may be displaced to each side before a sector shrinks to its focal
// point. Signed distances of -3, -5 and 4 give the limits -3 and 4, the nearest on each side. A
// sector without a focal point sets no limit.
void MPolyPlaneSectors::_ComputePosNegDisplacements()
{
    _positiveDisplacement = kLargest;
    _negativeDisplacement = -kLargest;
    unsigned const sectors = _SectorCount();
    for (unsigned i = 0; i < sectors; ++i)
    {
        MMPoint3d<double> focal;
        if (!_FocalPoint(i, focal))
            continue;
        bool flag = false;
        double const e = DistanceToPlaneSegment(focal, static_cast<unsigned short>(i), flag);
        if (e < 0.0 && e > _negativeDisplacement)
            _negativeDisplacement = e;
        if (e >= 0.0 && e < _positiveDisplacement)
            _positiveDisplacement = e;
    }
}

// Cosine of the angle between the sector normal and the arriving segment: 1 at the ends, about
// 0.707 at a right-angled corner.
double MPolyPlaneSectors::_MitreFactor(unsigned j) const
{
    size_t const n = _points.size();
    if (j == 0 || j + 1 >= n)
        return 1.0;
    return _sectorPlanes[j].GetNormal().Dot(GetPolylineSegmentUnitVector(static_cast<unsigned short>(j - 1)));
}

MMPoint3d<double> MPolyPlaneSectors::GetPointOnDerivedPolyline(unsigned short j, double d) const
{
    if (!_HasPoint(j))
        return MMPoint3d<double>();
    double const mitre = _MitreFactor(j);
    double const clamped = _ClampedDisplacement(d);
    MMPoint3d<double> const base = GetPointOnDescribingPolyline(j);
    if (std::fabs(mitre) < kVanishingMitre)
    {
        // The polyline turns back here: the mitre lies at infinity, so the point is displaced square
        // to the arriving segment instead.
        MMPoint3d<double> const side =
            GetPolylineSegmentUnitVector(static_cast<unsigned short>(j - 1)).Cross(_direction);
        return base + side * clamped;
    }
    // The cross product runs sideways within the sector plane. Dividing by the mitre factor
    // lengthens the step so that the neighbouring segments end up displaced by the full amount: a
    // displacement of 1 at a right-angled corner moves the point by about 1.414.
    return base + _sectorPlanes[j].GetNormal().Cross(_direction) * (clamped / mitre);
}

MMPoint3d<double> MPolyPlaneSectors::GetSegmentVectorOnDerivedPolyline(unsigned short i, double d) const
{
    if (!_HasSegment(i))
        return MMPoint3d<double>();
    return GetPointOnDerivedPolyline(static_cast<unsigned short>(i + 1), d) - GetPointOnDerivedPolyline(i, d);
}

double MPolyPlaneSectors::GetLengthOfDerivedSegment(unsigned short i, double d) const
{
    if (_points.size() == 1)
        return 0.0;
    return GetSegmentVectorOnDerivedPolyline(i, d).Length();
}

double MPolyPlaneSectors::GetCumulativeLengthToEndOfDerivedSegment(unsigned short k, double d) const
{
    double sum = 0.0;
    unsigned const sectors = _SectorCount();
    // A k past the last sector yields the full derived length, and no sectors yield 0.
    for (unsigned i = 0; i <= k && i < sectors; ++i)
        sum += GetLengthOfDerivedSegment(static_cast<unsigned short>(i), d);
    return sum;
}

// Among the sectors whose bounding planes enclose p, picks the one with the nearest segment; on
// equal distances the lower index wins. If none encloses p, the result is 0 with outside set and
// beyond left unwritten, so callers must initialise beyond.
unsigned short MPolyPlaneSectors::SeekSector(MMPoint3d<double> const& p, bool& outside, bool& beyond) const
{
    outside = true;
    unsigned const sectors = _SectorCount();
    bool found = false;
    unsigned winner = 0;
    double best = 0.0;
    for (unsigned i = 0; i < sectors; ++i)
    {
        // The first sector is open at its start and the last at its end. The small tolerance lets
        // a point on a shared plane qualify for both neighbours instead of slipping between them
        // through rounding.
        bool const afterStart = i == 0 || _sectorPlanes[i].Distance(p) >= -2.220446049250313e-14;
        bool const beforeEnd = i + 1 == sectors || _sectorPlanes[i + 1].Distance(p) <= 2.220446049250313e-14;
        if (!afterStart || !beforeEnd)
            continue;
        bool flag = false;
        double const e = std::fabs(DistanceToPlaneSegment(p, static_cast<unsigned short>(i), flag));
        if (!found || e < best)
        {
            found = true;
            winner = i;
            best = e;
        }
    }
    if (!found)
        return 0;
    outside = false;
    // The search kept absolute distances only; the sign is needed here to choose the limit for p's
    // side.
    bool flag = false;
    double const e = DistanceToPlaneSegment(p, static_cast<unsigned short>(winner), flag);
    beyond = e < 0.0 ? e < _negativeDisplacement : e > _positiveDisplacement;
    return static_cast<unsigned short>(winner);
}
