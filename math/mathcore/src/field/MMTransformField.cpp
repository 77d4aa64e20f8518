/*
 * Unrolls a band along a polyline into a flat box, with x running along the polyline, y over the
 * height and z in depth. Building fills the sectors, then the start of each segment on the x axis,
 * then one transform per segment; later steps read what earlier ones stored. A forward point finds
 * its transform by sector lookup, a backward point by its x. Inverting just flips a flag that
 * exchanges these two paths, and a valid sector lock bypasses both searches.
 */
#include "math/mathcore/field/MMTransformField.h"

#include "math/mathcore/MMTransformStack.h"

#include <algorithm>
#include <cmath>

MMTransformField::MMTransformField(MMTransformField const& other)
    : MMTransform(other), _Sectors(other._Sectors), _XStart(other._XStart), _Polyline(other._Polyline),
      _BaseLevel(other._BaseLevel), _Height(other._Height), _Offset(other._Offset),
      _Inverted(other._Inverted), _LockedSector(other._LockedSector)
{
    // With the room reserved, storing a clone cannot reallocate, so a failed allocation cannot
    // lose the raw pointer just returned.
    _SectorTransforms.reserve(other._SectorTransforms.size());
    for (auto const& t : other._SectorTransforms)
        _SectorTransforms.emplace_back(t->Clone());
}

MMTransformField& MMTransformField::operator=(MMTransformField const& other)
{
    if (this != &other)
    {
        // The transforms are cloned into a temporary first, so a failure while cloning leaves this
        // object as it was. After the swaps the temporary releases the old ones.
        MMTransformField copy(other);
        _Sectors = copy._Sectors;
        _XStart.swap(copy._XStart);
        _Polyline.swap(copy._Polyline);
        _SectorTransforms.swap(copy._SectorTransforms);
        _BaseLevel = copy._BaseLevel;
        _Height = copy._Height;
        _Offset = copy._Offset;
        _Inverted = copy._Inverted;
        _LockedSector = copy._LockedSector;
    }
    return *this;
}

MMTransformField::~MMTransformField() = default;

MMTransformField* MMTransformField::Clone() const
{
    return new MMTransformField(*this);
}

bool MMTransformField::ConvertToFloat16(float*) const
{
    return false;
}

bool MMTransformField::Invert()
{
    _Inverted = !_Inverted;
    return true;
}

bool MMTransformField::IsIdentity() const
{
    return false;
}

// Resets the offset and builds from scratch. A sector lock is kept across the rebuild; _ValidLock
// ignores it if its index no longer exists.
void MMTransformField::MakeTransformation(std::vector<MMPoint3d<double>> const& polyline,
                                          MMPoint3d<double> const& direction, double height)
{
    _Offset = 0.0;
    _Height = height;
    try
    {
        _BuildSectors(polyline, direction);
        _RemakeTransformation();
    }
    catch (...)
    {
        // Unbuilt, never with fewer transforms than sectors.
        _DeleteTransforms(0);
        _Sectors.Clear();
        _XStart.clear();
        throw;
    }
}

// Fixes one sector for later transforms in both directions, so that points near a sector border
// are not split over two mappings. A point outside the sectors releases the lock by storing -1.
// The object changes although the method is const, so calls on a shared object affect its other
// users.
int MMTransformField::LockSector(MMPoint3d<double> const& p) const
{
    bool outside = false, beyond = false;
    const unsigned short sector = _Sectors.SeekSector(p, outside, beyond);
    _LockedSector = outside ? -1 : static_cast<int>(sector);
    return _LockedSector;
}

void MMTransformField::GetResultBoundingBox(double& xMin, double& xMax, double& yMin, double& yMax) const
{
    xMin = 0.0;
    xMax = _XStart.empty() ? 0.0 : _XStart.back();
    yMin = 0.0;
    yMax = _Height;
}

// Takes the smaller of the two displacements, so the range fits on both sides, after shortening
// each by one percent. The negative one is expected below zero: -10 and 20 with offset 1 give
// min(9.9, 19.8) - 1 = 8.9.
double MMTransformField::GetHalfZRange() const
{
    return std::min(-0.99 * _Sectors.GetNegativeDisplacement(), 0.99 * _Sectors.GetPositiveDisplacement()) -
           _Offset;
}

bool MMTransformField::_PolylineOk(std::vector<MMPoint3d<double>> const& polyline,
                                   MMPoint3d<double> const& direction) const
{
    // Two points or fewer are accepted without looking at the direction. For longer polylines the
    // points must share one level along it, and the negated comparison below also rejects NaN.
    if (polyline.size() < 3)
        return true;
    const double level = direction.Dot(polyline.front());
    for (MMPoint3d<double> const& p : polyline)
        if (!(std::fabs(direction.Dot(p) - level) < 2.220446049250313e-15))
            return false;
    return true;
}

void MMTransformField::_BuildSectors(std::vector<MMPoint3d<double>> const& polyline,
                                     MMPoint3d<double> const& direction)
{
    _DeleteTransforms(0);
    _Sectors.Clear();
    // The argument may be the stored polyline itself, which then needs no copying.
    if (&polyline != &_Polyline)
        _Polyline = polyline;
    // The zero plane goes through the origin, not through the polyline. _BaseLevel records how far
    // the polyline lies from it, and _MakeTransformationView adds that distance back to the focal
    // point.
    _Sectors.SetZeroPlane(direction, MMPoint3d<double>(0, 0, 0));
    for (MMPoint3d<double> const& p : _Polyline)
        _Sectors.AddPoint(p);
    _BaseLevel = _Polyline.empty() ? 0.0 : _Sectors.GetDirection().Dot(_Polyline.front());
}

// Leaves one entry more than there are segments: entry j is where segment j starts and entry j + 1
// where it ends. Derived segments of length 4, 6 and 5 give 0, 4, 10, 15. The lengths depend on
// _Offset, so a changed offset needs a new table.
void MMTransformField::_ComputeXStart()
{
    _XStart.assign(1, 0.0);
    const int segments = _Polyline.size() < 2 ? 0 : static_cast<int>(_Polyline.size() - 1);
    for (int k = 0; k < segments; ++k)
        _XStart.push_back(
            _Sectors.GetCumulativeLengthToEndOfDerivedSegment(static_cast<unsigned short>(k), _Offset));
}

void MMTransformField::_DeleteTransforms(unsigned long capacityHint)
{
    _SectorTransforms.clear();
    _SectorTransforms.reserve(capacityHint);
}

// Places the viewpoint at the sector's focal point, with u along the segment and n along its
// normal, then inverts so that the matrix takes world points into that frame. Parallel sector
// planes end in an exception, which _RemakeTransformation catches.
bool MMTransformField::_MakeTransformationView(MMTransformMatrix& view, unsigned short j,
                                               std::vector<MMPoint3d<double>> const&) const
{
    const MMPoint3d<double> n = _Sectors.GetNormal(j);
    const MMPoint3d<double> u = _Sectors.GetPolylineSegmentUnitVector(j);
    const MMPoint3d<double> w = n.Cross(u);
    const MMPoint3d<double> origin = _Sectors.GetFocalPoint(j) + _Sectors.GetDirection() * _BaseLevel;
    view.MakeTransformation(origin, u, w, n);
    return view.Invert();
}

void MMTransformField::_MakeTransformationPerspective(MMTransformLinePerspective& perspective,
                                                      unsigned short j, MMTransformMatrix const& view) const
{
    const MMPoint3d<double> p0 = view(_Polyline[j], false);
    const MMPoint3d<double> p1 = view(_Polyline[j + 1], false);
    // The depth range lies around o with half-width r, and the bound nearer to depth 0 is passed
    // first on either side of the viewpoint. With r = 2, o = 5 gives 3 and 7, and o = -5 gives -3
    // and -7.
    const double o = p0.z + _Offset;
    const double r = GetHalfZRange();
    perspective.MakeTransformation(p0, p1, o > 0 ? o - r : r + o, o > 0 ? r + o : o - r, _Height);
}

// Carries x and y from -1..1 to their place in the flat box. Each PreMultiply adds a step applied
// after the earlier ones: add 1, scale by half the size, move to the segment start. For a segment
// from 10 to 25, x = 0 becomes 1, then 7.5, then 17.5.
void MMTransformField::_MakeTransformationXTranslation(MMTransformMatrix& placement, unsigned short j) const
{
    MMTransformMatrix scale, shift;
    placement.MakeTranslation(MMPoint3d<double>(1, 1, 0));
    scale.MakeScale3D((_XStart[j + 1] - _XStart[j]) / 2.0, _Height / 2.0, 1.0);
    placement.PreMultiply(scale);
    shift.MakeTranslation(MMPoint3d<double>(_XStart[j], 0, 0));
    placement.PreMultiply(shift);
}

MMTransform* MMTransformField::_MakeOrthographic(unsigned short j) const
{
    const MMPoint3d<double> n = _Sectors.GetNormal(j);
    const MMPoint3d<double> u = _Sectors.GetPolylineSegmentUnitVector(j);
    MMTransformMatrix view;
    view.MakeTransformation(_Polyline[j], u, n.Cross(u), n);
    view.Invert();
    const MMPoint3d<double> p0 = view(_Polyline[j], false);
    const MMPoint3d<double> p1 = view(_Polyline[j + 1], false);
    const double h = p0.z + _Offset;
    const double g = -99.99 - _Offset;
    MMTransformMatrix projection;
    projection.MakeOrthoGraphicProjection(p0.x, p1.x, _Height, 0.0, h > 0 ? g + h : h - g,
                                          h > 0 ? h - g : g + h);
    return Concat(projection, view);
}

void MMTransformField::_RemakeTransformation()
{
    // Must come before the loop, since the placement of segment j reads entries j and j + 1.
    _ComputeXStart();
    const std::size_t segments = _Polyline.size() < 2 ? 0 : _Polyline.size() - 1;
    _DeleteTransforms(static_cast<unsigned long>(segments));
    for (std::size_t s = 0; s < segments; ++s)
    {
        const auto j = static_cast<unsigned short>(s);
        std::unique_ptr<MMTransform> piece;
        try
        {
            MMTransformMatrix view;
            _MakeTransformationView(view, j, _Polyline);
            MMTransformLinePerspective perspective;
            _MakeTransformationPerspective(perspective, j, view);
            // Concat hands over a new object, which piece owns. It is the right-hand operand that
            // acts first: the view, then the projection.
            piece.reset(Concat(perspective, view));
        }
        catch (MPolyPlaneException const&)
        {
            // Parallel sector planes have no focal point: the sector is seen orthographically.
            piece.reset(_MakeOrthographic(j));
        }
        MMTransformMatrix placement;
        _MakeTransformationXTranslation(placement, j);
        // piece is destroyed at the end of this pass, so the stored transform has to stand on its
        // own. The reserve made before the loop keeps this insertion from reallocating.
        _SectorTransforms.emplace_back(Concat(placement, *piece));
    }
}

int MMTransformField::_ValidLock() const
{
    return _LockedSector >= 0 && static_cast<std::size_t>(_LockedSector) < _SectorTransforms.size()
               ? _LockedSector
               : -1;
}

bool MMTransformField::_Transform(MMPoint3d<double>& out, MMPoint3d<double> const& in, bool direction) const
{
    return _Inverted ? _TransformBackward(out, in, direction) : _TransformForward(out, in, direction);
}

bool MMTransformField::_InverseTransform(MMPoint3d<double>& out, MMPoint3d<double> const& in,
                                         bool direction) const
{
    return _Inverted ? _TransformForward(out, in, direction) : _TransformBackward(out, in, direction);
}

bool MMTransformField::_TransformForward(MMPoint3d<double>& out, MMPoint3d<double> const& in,
                                         bool direction) const
{
    const int lock = _ValidLock();
    if (lock >= 0)
        return _SectorTransforms[lock]->Transform(out, in, direction);
    bool outside = false, beyond = false;
    const unsigned short sector = _Sectors.SeekSector(in, outside, beyond);
    // Points outside the sectors pass through unchanged and still count as a success. The size
    // test does the same for an object that has no transforms yet.
    if (outside || sector >= _SectorTransforms.size())
    {
        out = in;
        return true;
    }
    return _SectorTransforms[sector]->Transform(out, in, direction);
}

bool MMTransformField::_TransformBackward(MMPoint3d<double>& out, MMPoint3d<double> const& in,
                                          bool direction) const
{
    const int lock = _ValidLock();
    if (lock >= 0)
        return _SectorTransforms[lock]->InverseTransform(out, in, direction);
    if (_SectorTransforms.empty())
    {
        out = in;
        return true;
    }
    std::size_t i = 0;
    // Finds the first segment whose end is not before x. With starts 0, 10, 25, x = 10 belongs to
    // segment 0 and x = 12 to segment 1. An x below 0 uses the first segment; one past the end, or
    // NaN, uses the last.
    while (i + 1 < _SectorTransforms.size() && !(in.x <= _XStart[i + 1]))
        ++i;
    return _SectorTransforms[i]->InverseTransform(out, in, direction);
}
