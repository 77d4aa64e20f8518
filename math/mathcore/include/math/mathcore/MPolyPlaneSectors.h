#pragma once

#include "math/mathcore/MPolyPlane.h"

#include <stdexcept>
#include <vector>

// Thrown when the focal point of a sector does not exist (its two sector planes are parallel).
class MPolyPlaneException : public std::exception
{
public:
    char const* what() const noexcept override { return "focal point does not exist"; }
};

// A poly plane used as a curvilinear coordinate system along its describing polyline. Every point gets a
// sector plane containing the direction (perpendicular to the first and last segment, bisecting the
// interior corners); sector i, between sector planes i and i + 1, is the region of space belonging to
// segment i (sector 0 and the last sector reach beyond the ends). Neighbouring sector planes meet the
// zero plane in the sector's focal point. A derived polyline is the describing polyline displaced
// sideways by a displacement, with mitred corners; positive displacements lie on the side the face
// normals point to. A point of space is addressed by its position along the describing polyline, its
// displacement and its height along the direction.
//
// With fewer than two points there are no sectors: SeekSector answers 0 with outside set, and the
// position and distance operations answer 0. Indices outside the sectors or points read nothing.
class MPolyPlaneSectors : public MPolyPlane
{
public:
    // An empty poly plane, displacements unbounded, no sector planes.
    MPolyPlaneSectors() = default;
    MPolyPlaneSectors(MPolyPlaneSectors const&) = default;
    // Rebuilds this from the source's zero plane and describing points, then copies its displacements;
    // the bottom height of this stays.
    MPolyPlaneSectors& operator=(MPolyPlaneSectors const& source);
    ~MPolyPlaneSectors() override = default;

    // True with fewer than two points; otherwise every sector plane normal matches its rule within a
    // squared distance of 2.220446049250313e-16.
    bool _Sanity() const override;
    // MPolyPlane::AddPoint, then the new sector plane, the recomputed previous one and both displacements.
    void AddPoint(MMPoint3d<double> const& p) override;
    // MPolyPlane::Clear, no sector planes, displacements unbounded.
    void Clear() override;

    // Recomputes the positive displacement (the smallest non-negative signed distance of a focal point
    // to its segment) and the negative one (the negative distance closest to zero).
    void _ComputePosNegDisplacements();
    double GetPositiveDisplacement() const { return _positiveDisplacement; }
    double GetNegativeDisplacement() const { return _negativeDisplacement; }
    // Sector plane j (all zeros outside the points).
    MMPlaneEq<double> GetSectorPlane(unsigned short j) const;

    // The sector of p: among the sectors whose bounding planes admit p (within 2.220446049250313e-14)
    // the one nearest by |DistanceToPlaneSegment|, the lower index on ties. outside is true, and the
    // result 0 with beyond unchanged, when no sector admits p; beyond tells whether p lies farther from
    // its segment than the nearest focal point on its side.
    unsigned short SeekSector(MMPoint3d<double> const& p, bool& outside, bool& beyond) const;
    // The focal point of sector i; throws MPolyPlaneException when it does not exist.
    MMPoint3d<double> GetFocalPoint(unsigned short i) const;
    // Describing point j displaced by d (clamped above by the positive displacement) along the sector
    // plane's side vector, divided by the mitre factor of j.
    MMPoint3d<double> GetPointOnDerivedPolyline(unsigned short j, double d) const;
    // Derived point i + 1 - derived point i.
    MMPoint3d<double> GetSegmentVectorOnDerivedPolyline(unsigned short i, double d) const;
    // Its length (0 with one point).
    double GetLengthOfDerivedSegment(unsigned short i, double d) const;
    // Sum of the derived lengths of segments 0 ... k.
    double GetCumulativeLengthToEndOfDerivedSegment(unsigned short k, double d) const;
    // Distance between a and b measured along the derived polyline at displacement d.
    double DistanceBetweenPointsAlongDerivedPolyline(MMPoint3d<double> const& a, MMPoint3d<double> const& b,
                                                     double d) const;
    // The unit vector from the focal point of the sector at position x to the point at x brought down
    // onto the zero plane; the face normal there when the focal point does not exist.
    MMPoint3d<double> GetLineThroughFocalAtPositionAlongDescribingPolyline(double x) const;
    // The point at (position, displacement, height), walked shift further along the derived polyline.
    // The last two arguments are not used.
    MMPoint3d<double> GetPointInPolyPlane(double position, double displacement, double height, double shift,
                                          unsigned short, double) const;
    // The position along the describing polyline to which p belongs (see SeekSector for the flags).
    double SeekPositionAlongDescribingPolyline(MMPoint3d<double> const& p, bool& outside, bool& beyond) const;
    // The same; height becomes (p - GetPoint(s)) . direction for p's sector s.
    double SeekPositionAlongDescribingPolyline(MMPoint3d<double> const& p, bool& outside, bool& beyond,
                                               double& height) const;
    // Signed distance of p to the face of its sector (outside every sector: the first face, or the
    // last segment's when p is strictly nearer to the last describing point than to the first).
    double DistanceToPolyPlane(MMPoint3d<double> const& p) const;

private:
    // Number of sectors (segments), 0 with fewer than two points.
    unsigned _SectorCount() const { return _points.size() < 2 ? 0u : static_cast<unsigned>(_points.size() - 1); }
    // The sector plane normal j by its rule.
    MMPoint3d<double> _SectorNormal(unsigned j) const;
    // The mitre factor of point j (1 at the ends).
    double _MitreFactor(unsigned j) const;
    // The focal point of sector i; false when it does not exist.
    bool _FocalPoint(unsigned i, MMPoint3d<double>& out) const;
    double _ClampedDisplacement(double d) const { return d < _positiveDisplacement ? d : _positiveDisplacement; }
    // Offset of q from the derived start point of its sector s (for the distance along the polyline).
    double _OffsetInSector(MMPoint3d<double> const& q, unsigned s, double d) const;

    double _positiveDisplacement = 1.7976931348623157e308;
    double _negativeDisplacement = -1.7976931348623157e308;
    std::vector<MMPlaneEq<double>> _sectorPlanes;
};
