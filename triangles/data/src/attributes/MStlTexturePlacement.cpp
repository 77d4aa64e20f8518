// The placement tools of a texture: places of points, moving, turning and rescaling the placement,
// mirroring, stitching, baking and area preservation; the mapped points; interpolation at a point.

#include "triangles/data/attributes/MStlTexture.h"

#include "common/shared/MInternalUnits.h"
#include "triangles/data/attributes/MStlTextureFactory.h"
#include "triangles/data/mesh/MStlBase.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
constexpr double kPi = 3.14159265358979323846;
// Marks a place that has not been found. GetUV compares against it, so it must not occur as a real
// coordinate.
constexpr float kNone = FLT_MAX;

// Dividing by the larger part first keeps the squares from overflowing. For 3 and 4 the ratio is
// 0.75, and 4 * sqrt(1.5625) gives 5.
float Hypot(float u, float v)
{
    float const a = std::fabs(u), b = std::fabs(v);
    float const big = std::max(a, b), small = std::min(a, b);
    if (big == 0.0f)
        return 0.0f;
    float const r = small / big;
    return big * std::sqrt(1.0f + r * r);
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// Mapped points

void MStlTextureConditions::AddMappedPoint(MStlPoint const* point, MMPoint2d<float> place, bool scale)
{
    // Places are stored in bitmap size units. With scale set, the input counts as a fraction of
    // the image: 0.5 on a width of 20 is stored as 10.
    if (scale)
    {
        place.x *= static_cast<float>(_texture->GetBitmapSize(0));
        place.y *= static_cast<float>(_texture->GetBitmapSize(1));
    }
    _points.push_back({point, place});
}

// Points are matched by address, not by position, so an entry has to go when its point is removed;
// OnPointRemove does that.
std::vector<MStlTextureConditions::MappedPoint>::iterator MStlTextureConditions::_FindMappedPoint(MStlPoint const* point)
{
    return std::find_if(_points.begin(), _points.end(), [&](MappedPoint const& m) { return m.point == point; });
}

void MStlTextureConditions::OnPointRemove(MStlPoint* point)
{
    auto it = _FindMappedPoint(point);
    if (it != _points.end())
        _points.erase(it);
}

// ---------------------------------------------------------------------------------------------------------
// Places of points

int MStlTexture::GetUV(MStlPoint const* point, float& u, float& v, bool normalised) const
{
    // Returns 0 if all covered triangles around the point agree on its place, 1 if none gives a
    // place and 2 if they differ. After 1 both outputs are FLT_MAX, after 2 they hold the first
    // place found.
    u = v = kNone;
    if (point == nullptr)
        return 1;
    for (std::uint32_t i = 0; i < point->GetNumTriangles(); ++i)
    {
        MStlTriangle const& t = point->GetNeighbour(i)->element;
        MStlTextureCoordinates c;
        if (!GetCoordinates(&t, c, normalised))
            continue;
        int const k = t.GetPointIndex(point);
        if (k < 0)
            continue;
        // The first usable triangle sets the place and later ones are compared exactly, so even a
        // rounding difference counts as a seam.
        if (u == kNone)
        {
            u = c.u[k];
            v = c.v[k];
        }
        else if (u != c.u[k] || v != c.v[k])
            return 2;
    }
    return u == kNone ? 1 : 0;
}

// Weight w[k] belongs to corner k, and the three should add up to 1, which is not checked. Weights
// 0.5, 0.5, 0 give the middle of the edge between corners 0 and 1.
bool MStlTexture::_PresentedAt(MStlTriangle const* triangle, float const* w, float& u, float& v,
                               bool normalised) const
{
    MStlTextureCoordinates c;
    if (!GetCoordinates(triangle, c, normalised))
        return false;
    u = w[2] * c.u[2] + (w[1] * c.u[1] + w[0] * c.u[0]);
    v = w[2] * c.v[2] + (w[1] * c.v[1] + w[0] * c.v[0]);
    return true;
}

// A place inside one triangle cannot be ambiguous, so the result 2 of the point overload does not
// occur here.
int MStlTexture::GetUV(MStlTriangle const* triangle, float const* weights, float& u, float& v,
                       bool normalised) const
{
    return _PresentedAt(triangle, weights, u, v, normalised) ? 0 : 1;
}

bool MStlTexture::ShiftPointToOrigin(MStlPoint const* point)
{
    float u, v;
    if (GetUV(point, u, v, true) != 0)
        return false;
    // The offset is subtracted when a place is presented, so adding the current place moves it to
    // zero: an offset of 0.1 and a place of 0.3 give the offset 0.4. Points on a seam are refused
    // above, as they have no single place.
    _offset[0] += u;
    _offset[1] += v;
    _Announce();
    return true;
}

bool MStlTexture::ShiftPointTo(MStlPoint const* point, float u, float v, bool normalised)
{
    float pu, pv;
    if (GetUV(point, pu, pv, normalised) != 0)
        return false;
    _offset[0] += pu - u;
    _offset[1] += pv - v;
    _Announce();
    return true;
}

bool MStlTexture::ShiftPointToOrigin(MStlTriangle const* triangle, float const* weights)
{
    return ShiftPointTo(triangle, weights, 0.0f, 0.0f, true);
}

bool MStlTexture::ShiftPointTo(MStlTriangle const* triangle, float const* weights, float u, float v,
                               bool normalised)
{
    float pu, pv;
    if (!_PresentedAt(triangle, weights, pu, pv, normalised))
        return false;
    _offset[0] += pu - u;
    _offset[1] += pv - v;
    _Announce();
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Keeping a presented place fixed

void MStlTexture::SetScaleAndKeepTransformedValueConstant(int axis, float scale, float u, float v)
{
    // The presented place is the rotated coordinate times the scale minus the offset, and these
    // lines undo that to recover the coordinate under (u, v). The old scale and rotation must
    // still be set, and the scales must not be zero.
    float p0 = (u + _offset[0]) / _scale[0];
    float p1 = (v + _offset[1]) / _scale[1];
    _ApplyInverseRotation(p0, p1, _rotation);
    // A scale of zero is ignored, because it could not be inverted on the next call.
    if (scale != 0.0f)
        SetScale(axis, scale);
    _offset[0] = 0.0f;
    _offset[1] = 0.0f;
    _ApplyRotation(p0, p1, _rotation);
    // The offset is chosen so that the recovered coordinate is presented at (u, v) again. Without
    // rotation, u 0.5, offset 0.1 and scale 2 give the coordinate 0.3; the new scale 4 needs the
    // offset 1.2 - 0.5 = 0.7.
    _offset[0] = p0 * _scale[0] - u;
    _offset[1] = p1 * _scale[1] - v;
}

void MStlTexture::SetRotationAndKeepTransformedValueConstant(float rotation, float u, float v)
{
    float p0 = (u + _offset[0]) / _scale[0];
    float p1 = (v + _offset[1]) / _scale[1];
    // The inverse must use the old angle, so _rotation is replaced only after this step. The rest
    // follows the same scheme as for the scale.
    _ApplyInverseRotation(p0, p1, _rotation);
    _rotation = rotation;
    _Announce();
    _offset[0] = 0.0f;
    _offset[1] = 0.0f;
    _ApplyRotation(p0, p1, _rotation);
    _offset[0] = p0 * _scale[0] - u;
    _offset[1] = p1 * _scale[1] - v;
}

// ---------------------------------------------------------------------------------------------------------
// Turning onto the u axis

namespace
{
// The signed turn (degrees) that brings the presented place (u, v) onto the positive u axis: the
// rotation works in a space where u is multiplied by the aspect ratio and the scales divide it out.
double TurnOntoUAxis(float u, float v, float aspect, float const* scale)
{
    // With scales of 1, the place (1, 1) gives 45 degrees for aspect 1, but about 26.6 degrees for
    // aspect 2, because u then counts double.
    return std::atan2(static_cast<double>(v) / scale[1], static_cast<double>(aspect) * u / scale[0]) * 180.0 / kPi;
}
} // namespace

bool MStlTexture::PutOnUAxis(MStlPoint const* point)
{
    float u, v;
    if (GetUV(point, u, v, true) != 0)
        return false;
    // A place at the origin has no direction and cannot be turned, so nothing is changed.
    if (!(Hypot(u, v) > 0.0f))
        return false;
    double const turn = TurnOntoUAxis(u, v, _image.GetAspect(), _scale);
    // The turn is added to the present rotation, and the presented origin (0, 0) stays fixed,
    // which makes it the centre of the turn.
    SetRotationAndKeepTransformedValueConstant(static_cast<float>(turn) + _rotation, 0.0f, 0.0f);
    return true;
}

bool MStlTexture::PutOnUAxis(MStlTriangle const* triangle, float const* weights)
{
    float u, v;
    if (!_PresentedAt(triangle, weights, u, v, true))
        return false;
    if (!(Hypot(u, v) > 0.0f))
        return false;
    double const turn = TurnOntoUAxis(u, v, _image.GetAspect(), _scale);
    SetRotationAndKeepTransformedValueConstant(static_cast<float>(turn) + _rotation, 0.0f, 0.0f);
    return true;
}

bool MStlTexture::PutOnUAxis(MStlPoint const* point, float value, bool normalised)
{
    if (!PutOnUAxis(point))
        return false;
    float u, v;
    if (GetUV(point, u, v, normalised) != 0)
        return false;
    // After the turn the point lies on the u axis, so scaling both axes by the same factor moves
    // it along that axis to the wanted value. A place of 0.5 and a value of 2 give the factor 4.
    float const f = value / u;
    float const s0 = _scale[0] * f, s1 = _scale[1] * f;
    // Both new scales are computed before the first is applied, and each call keeps the presented
    // origin in place, so the second does not undo the first.
    SetScaleAndKeepTransformedValueConstant(0, s0, 0.0f, 0.0f);
    SetScaleAndKeepTransformedValueConstant(1, s1, 0.0f, 0.0f);
    return true;
}

bool MStlTexture::PutOnUAxis(MStlTriangle const* triangle, float const* weights, float value, bool normalised)
{
    if (!PutOnUAxis(triangle, weights))
        return false;
    float u, v;
    if (!_PresentedAt(triangle, weights, u, v, normalised))
        return false;
    float const x = value / u;
    float const s0 = _scale[0] * x, s1 = _scale[1] * x;
    SetScale(0, s0);
    SetScale(1, s1);
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Whole-texture operations

void MStlTexture::MirrorCoordinates(float value, bool normalised)
{
    for (unsigned long index : _CoveredSlots())
    {
        MStlTextureCoordinates c;
        if (!GetCoordinates(index, c, normalised))
            continue;
        // This equals 2 * value - u: mirrored at 0.5, a u of 0.2 becomes 0.8. The v values stay as
        // they are, and value is in the units selected by normalised.
        for (float& u : c.u)
            u = value - (u - value);
        SetCoordinates(index, c, normalised);
    }
}

// Closes small gaps between neighbouring triangles by giving each shared point one coordinate
// pair. It works on the stored entries, before scale, rotation and offset, so the tolerance is in
// those units too. Only standard storage is handled, as the triangles around a point are needed.
void MStlTexture::StitchUVCoordinates(float tolerance)
{
    if (_mesh == nullptr || !(_mesh->GetHybrid().GetState() == MStlHybrid::Standard))
        return;
    for (MStlTriangle const* t : std::vector<MStlTriangle const*>(GetTriangles()))
        for (int corner = 0; corner < 3; ++corner)
        {
            MStlPoint const* p = t->GetPoint(corner);
            if (p == nullptr || p->GetNumTriangles() == 0)
                continue;
            bool found = false, stitchable = true;
            float U = 0.0f, V = 0.0f;
            unsigned long differences = 0;
            for (std::uint32_t i = 0; i < p->GetNumTriangles() && stitchable; ++i)
            {
                MStlTriangle const& s = p->GetNeighbour(i)->element;
                MStlTextureCoordinatesEx* e = _GetCoordinatesEx(&s);
                int const j = s.GetPointIndex(p);
                if (e == nullptr || j < 0)
                    continue;
                // The first covered triangle supplies the reference, and the others are measured
                // against it, not against each other. With tolerance 0.006, the values 0.500,
                // 0.494 and 0.506 are joined at 0.500 although the last two are 0.012 apart.
                if (!found)
                {
                    found = true;
                    U = e->u[j];
                    V = e->v[j];
                }
                else if (U != e->u[j] || V != e->v[j])
                {
                    // One triangle beyond the tolerance marks the point as a real seam, and then
                    // none of its coordinates are changed, not even the close ones.
                    if (std::fabs(U - e->u[j]) > tolerance || std::fabs(V - e->v[j]) > tolerance)
                        stitchable = false;
                    else
                        ++differences;
                }
            }
            if (differences == 0 || !stitchable)
                continue;
            for (std::uint32_t i = 0; i < p->GetNumTriangles(); ++i)
            {
                MStlTriangle const& s = p->GetNeighbour(i)->element;
                MStlTextureCoordinatesEx* e = _GetCoordinatesEx(&s);
                int const j = s.GetPointIndex(p);
                if (e == nullptr || j < 0)
                    continue;
                e->u[j] = U;
                e->v[j] = V;
            }
        }
}

// Bakes scale, rotation and offset into the stored coordinates and then sets them to neutral
// values, so the presented places stay the same while the parameters start afresh.
void MStlTexture::ResetTransformation()
{
    for (unsigned long index : _CoveredSlots())
    {
        MStlTextureCoordinatesEx* e = _GetCoordinatesEx(index);
        if (e == nullptr)
            continue;
        MStlTextureCoordinates c = *e;
        // For this projection, a triangle that lies wholly at negative u is moved up by one before
        // the transformation, for example from -0.25 to 0.75. A triangle with only some negative
        // corners is not moved, which keeps its shape.
        if (_projection == 1 && c.u[0] < 0.0f && c.u[1] < 0.0f && c.u[2] < 0.0f)
            for (float& u : c.u)
                u += 1.0f;
        _Transform(c);
        static_cast<MStlTextureCoordinates&>(*e) = c;
    }
    // The reset must wait until all slots are done, since _Transform reads these values for each
    // of them.
    _scale[0] = _scale[1] = 1.0f;
    _offset[0] = _offset[1] = 0.0f;
    _rotation = 0.0f;
    _Announce();
}

namespace
{
// Half the cross product of two edges, with a sign: (0,0), (1,0), (0,1) gives 0.5, and the same
// corners in reverse order give -0.5.
double ImageArea(MStlTextureCoordinates const& c)
{
    return 0.5 * (static_cast<double>(c.v[2] - c.v[0]) * static_cast<double>(c.u[1] - c.u[0]) -
                  static_cast<double>(c.u[2] - c.u[0]) * static_cast<double>(c.v[1] - c.v[0]));
}
} // namespace

// Matches the total image area to the surface area on the mesh. With resetSizes the bitmap size is
// set anew and takes up the correction; otherwise the size stays and the coordinates are scaled.
void MStlTexture::AutoUpdateForAreaPerservation(bool resetSizes)
{
    if (resetSizes)
    {
        double const units = TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
        float const aspect = _image.GetAspect();
        // The size starts at one millimetre in width, with the height following from the aspect
        // ratio, or a square if that ratio is unusable. This comes before the image area is
        // measured, so the factor corrects these sizes and not the former ones.
        _bitmapSize[0] = units;
        if (aspect > 0.0f && std::isfinite(aspect))
            _bitmapSize[1] = units / static_cast<double>(aspect);
        else
            _bitmapSize[1] = units;
    }
    double const a = GetArea3D();
    double b = 0.0;
    for (unsigned long index : _CoveredSlots())
    {
        MStlTextureCoordinates c;
        // Absolute values are summed, because mirrored triangles have negative areas and would
        // cancel the others.
        if (GetCoordinates(index, c, false))
            b += std::fabs(ImageArea(c));
    }
    // Areas grow with the square of a length, hence the root: a surface of 400 and an image area
    // of 100 give the factor 2.
    double const f = std::sqrt(a / b);
    // No covered area or only degenerate image triangles: the factor means nothing and nothing changes.
    if (!(f > 0.0) || !std::isfinite(f))
        return;
    if (resetSizes)
    {
        _bitmapSize[0] *= f;
        _bitmapSize[1] *= f;
        // The sizes already carry the whole factor; scaling the coordinates as well would apply it
        // twice.
        return;
    }
    for (unsigned long index : _CoveredSlots())
    {
        MStlTextureCoordinates c;
        if (!GetCoordinates(index, c, false))
            continue;
        for (int k = 0; k < 3; ++k)
        {
            c.u[k] *= static_cast<float>(f);
            c.v[k] *= static_cast<float>(f);
        }
        SetCoordinates(index, c, false);
    }
}

double MStlTexture::GetArea3D() const
{
    double area = 0.0;
    if (_mesh == nullptr)
        return area;
    if (_mesh->GetHybrid().GetState() == MStlHybrid::Standard)
    {
        for (MStlTriangle const* t : GetTriangles())
            area += t->SurfaceArea();
        return area;
    }
    // Compact and on-disk storage: the corners through the storage holder.
    MStlHybrid& hybrid = _mesh->GetHybrid();
    for (unsigned long i : GetTriangleIndices())
    {
        unsigned long corner[3];
        // A triangle or vertex that cannot be read is left out of the sum, so the result covers
        // the readable triangles only.
        if (!hybrid.GetTriangle(i, corner[0], corner[1], corner[2]))
            continue;
        double p[3][3];
        bool ok = true;
        for (int k = 0; k < 3 && ok; ++k)
        {
            long x = 0, y = 0, z = 0;
            ok = hybrid.GetVertex(corner[k], x, y, z);
            // The conversion to double comes before any subtraction, so the edge vectors cannot
            // overflow an integer type. After a failed read the row is filled too, but the check
            // below discards it.
            p[k][0] = static_cast<double>(x), p[k][1] = static_cast<double>(y), p[k][2] = static_cast<double>(z);
        }
        if (!ok)
            continue;
        double const e1[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
        double const e2[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
        double const c[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                             e1[0] * e2[1] - e1[1] * e2[0]};
        // Half the length of the cross product of two edges: perpendicular edges of 3 and 4 give
        // 6.
        area += 0.5 * std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    }
    return area;
}

// The sum keeps the signs, so mirrored triangles reduce it and a negative total means that
// mirrored ones prevail. Use absolute values, as in AutoUpdateForAreaPerservation, where the
// covered amount matters.
double MStlTexture::GetAreaUV(bool normalised) const
{
    double area = 0.0;
    for (unsigned long index : _CoveredSlots())
    {
        MStlTextureCoordinates c;
        if (GetCoordinates(index, c, normalised))
            area += ImageArea(c);
    }
    return area;
}

void MStlTexture::GetBoundingBoxUV(float* uRange, float* vRange, bool normalised) const
{
    // Each range receives minimum and maximum. If no triangle is covered, the minimum stays above
    // the maximum, by which a caller can recognise the empty case.
    uRange[0] = vRange[0] = FLT_MAX;
    uRange[1] = vRange[1] = -FLT_MAX;
    for (unsigned long index : _CoveredSlots())
    {
        MStlTextureCoordinates c;
        if (!GetCoordinates(index, c, normalised))
            continue;
        for (int k = 0; k < 3; ++k)
        {
            uRange[0] = std::min(uRange[0], c.u[k]);
            uRange[1] = std::max(uRange[1], c.u[k]);
            vRange[0] = std::min(vRange[0], c.v[k]);
            vRange[1] = std::max(vRange[1], c.v[k]);
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// Interpolation at a point

namespace TrevMathUtility
{
// Drops p onto the plane of a, b, c and finds s and t so that a + s * (b - a) + t * (c - a) meets
// the result. For a triangle without area it returns false and st is not written. The values are
// not limited to the triangle, so a point outside gives an s or t outside 0 to 1.
template <class T>
bool ComputeParametricCoordinatesProjected(MMPoint2d<T>& st, MMPoint3d<T>& projected, double& distance,
                                           MMPoint3d<T> const& a, MMPoint3d<T> const& b, MMPoint3d<T> const& c,
                                           MMPoint3d<T> const& p)
{
    T const e1[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
    T const e2[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
    T n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    // The normal is scaled by its largest component so that the squares cannot overflow. For (0,
    // 3, 4) the sum is 1 + 0.5625 and the length 4 * 1.25 = 5. A zero normal stays zero, and the
    // solver below then finds no usable pair.
    double const big = std::max({std::fabs(static_cast<double>(n[0])), std::fabs(static_cast<double>(n[1])),
                                 std::fabs(static_cast<double>(n[2]))});
    if (big > 0.0)
    {
        double sum = 1.0;
        int largest = 0;
        for (int i = 1; i < 3; ++i)
            if (std::fabs(static_cast<double>(n[i])) > std::fabs(static_cast<double>(n[largest])))
                largest = i;
        for (int i = 0; i < 3; ++i)
            if (i != largest)
            {
                double const r = static_cast<double>(n[i]) / big;
                sum += r * r;
            }
        double const length = big * std::sqrt(sum);
        for (T& x : n)
            x = static_cast<T>(x / length);
    }
    T const d[3] = {p.x - a.x, p.y - a.y, p.z - a.z};
    T const dist = n[0] * d[0] + n[1] * d[1] + n[2] * d[2];
    // The distance is signed: positive on the side the normal points to, which depends on the
    // order of the corners.
    distance = dist;
    // From here on positions are relative to corner a, and so is the projected point handed back.
    T const q[3] = {d[0] - dist * n[0], d[1] - dist * n[1], d[2] - dist * n[2]};
    projected = MMPoint3d<T>(q[0], q[1], q[2]);
    // Two coordinates are enough to solve for s and t, but a pair fails when the triangle is seen
    // edge-on in it. All three pairs are tried, and the one with the smallest error over all
    // coordinates wins.
    int const pairs[3][2] = {{0, 1}, {1, 2}, {2, 0}};
    bool any = false;
    double bestError = 0.0;
    T bestS = 0, bestT = 0;
    for (auto const& pair : pairs)
    {
        int const i = pair[0], j = pair[1];
        T const det = e1[i] * e2[j] - e1[j] * e2[i];
        // The negated comparison also rejects a determinant that is not a number.
        if (!(std::fabs(det) > static_cast<T>(1.1920929e-7)))
            continue;
        // For a (0,0,0), b (2,0,0), c (0,4,0) and p (1,1,5), the distance is 5 and q is (1,1,0).
        // The first pair has determinant 8, which gives s = 4 / 8 = 0.5 and t = 2 / 8 = 0.25.
        T const s = (q[i] * e2[j] - q[j] * e2[i]) / det;
        T const t = (e1[i] * q[j] - e1[j] * q[i]) / det;
        double err = 0.0;
        for (int k = 0; k < 3; ++k)
        {
            double const r = static_cast<double>(s * e1[k] + t * e2[k] - q[k]);
            err += r * r;
        }
        err = std::sqrt(err);
        if (!any || err < bestError)
        {
            any = true;
            bestError = err;
            bestS = s;
            bestT = t;
        }
    }
    if (!any)
        return false;
    st = MMPoint2d<T>(bestS, bestT);
    return true;
}

// The template body is defined in a source file, so other sources can link only to what is
// instantiated here; a further type needs its own line.
template bool ComputeParametricCoordinatesProjected<float>(MMPoint2d<float>&, MMPoint3d<float>&, double&,
                                                           MMPoint3d<float> const&, MMPoint3d<float> const&,
                                                           MMPoint3d<float> const&, MMPoint3d<float> const&);
} // namespace TrevMathUtility

bool MStlTextureCoordinates::InterpolateTextureCoordinatesPointInTriangle(float& u, float& v,
                                                                         MMPoint3d<float> const& p,
                                                                         MMPoint3d<float> const* corners,
                                                                         MStlTextureCoordinates const& c)
{
    MMPoint2d<float> st;
    MMPoint3d<float> projected;
    double distance = 0.0;
    if (!TrevMathUtility::ComputeParametricCoordinatesProjected(st, projected, distance, corners[0], corners[1],
                                                                corners[2], p))
        return false;
    // Here st.x is the share of corner 1, st.y that of corner 2, and corner 0 has the rest. With
    // shares 0.5 and 0.25 and u values 0, 1, 2, the result is 0.5 + 0.5 = 1. Points outside the
    // triangle are extrapolated, and on failure u and v keep their values.
    u = (c.u[2] - c.u[0]) * st.y + ((c.u[1] - c.u[0]) * st.x + c.u[0]);
    v = (c.v[2] - c.v[0]) * st.y + ((c.v[1] - c.v[0]) * st.x + c.v[0]);
    return true;
}

bool MStlTextureCoordinates::InterpolateTextureCoordinatesPointInTriangle(float& u, float& v,
                                                                         MMPoint3d<float> const& p,
                                                                         MStlTriangle const& triangle,
                                                                         MStlTextureCoordinates const& c)
{
    MMPoint3d<float> corners[3];
    for (int k = 0; k < 3; ++k)
    {
        MStlPoint const* q = triangle.GetPoint(k);
        // The corners are converted to float to match p, so whole numbers beyond 16777216 may be
        // rounded.
        corners[k] = MMPoint3d<float>(static_cast<float>(q->GetX()), static_cast<float>(q->GetY()),
                                      static_cast<float>(q->GetZ()));
    }
    return InterpolateTextureCoordinatesPointInTriangle(u, v, p, corners, c);
}
