/*
 * Moves the points of a mesh by translation, general transform, rotation, rescaling or mirroring.
 * Apart from Translate, which writes raw coordinates and invalidates fields itself, the moves run
 * inside a DirectPointChangeScope. That scope is closed before the event goes out, so listeners
 * meet the finished points. Rotations and mirrors are announced as an equivalent matrix, a rescale
 * as its factors and centre.
 */
#include "mesh/DirectPointChange.h"

#include "math/mathcore/MMPlaneEq.h"
#include "math/mathcore/MMTransform.h"
#include "math/mathcore/MMTransformException.h"
#include "math/mathcore/MMTransformMatrix.h"
#include "triangles/data/attributes/MStlTextureFactory.h"
#include "triangles/data/mesh/MStlBase.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace
{
constexpr double DegreesToRadians = 0.017453292519943295;

template <class F> void ForEachPoint(MStlBase& mesh, F&& f)
{
    for (auto* node = mesh.GetPointList().GetFirstPoint(); node != nullptr; node = node->next)
        f(node->element);
}

bool HasPoints(MStlBase& mesh)
{
    return mesh.GetPointList().GetNumberOfPoints() > 0;
}

void RaiseTransformed(MStlBase& mesh, MMTransform const& transform, bool inverse)
{
    if (!mesh._HasCallbacks(STL_EVENT_TRANSFORMED))
        return;
    MStlCallBackEventParameters p;
    // The event carries the address of the caller's transform, often a local matrix, so it is good
    // only while the event is being raised.
    p.m_transform = &transform;
    p.m_inverse = inverse;
    mesh._RaiseEvent(STL_EVENT_TRANSFORMED, p);
}

void InvertAllTriangles(MStlBase& mesh)
{
    mesh.ForEachTriangle([](DLIST_ELEMENT<MStlTriangle>* node) { node->element.Invert(0); });
}

// M = translation(centre) * rotation * translation(-centre).
MMTransformMatrix AboutCentre(MMTransformMatrix const& rotation, MMPoint3dIntegerTypes<long> const& centre)
{
    MMPoint3d<double> const c(static_cast<double>(centre.x), static_cast<double>(centre.y),
                              static_cast<double>(centre.z));
    MMTransformMatrix m, back;
    // Each PreMultiply adds a step that acts after the earlier ones. With a quarter turn about z
    // and centre (10, 0, 0), the point (11, 0, 0) goes to (1, 0, 0), then (0, 1, 0), then (10, 1,
    // 0).
    m.MakeTranslation(MMPoint3d<double>(-c.x, -c.y, -c.z));
    back.MakeTranslation(c);
    m.PreMultiply(rotation);
    m.PreMultiply(back);
    return m;
}

struct SinCos
{
    float s, c;
    explicit SinCos(float degrees)
        : s(static_cast<float>(std::sin(degrees * DegreesToRadians))),
          c(static_cast<float>(std::cos(degrees * DegreesToRadians)))
    {
    }
};

// Moves every point p to centre + rotate(p - centre), computed in float and truncated toward zero;
// `rotate` maps the offsets (dx, dy, dz) to a std::array<float, 3>.
template <class Rotation>
void RotatePointsAbout(MStlBase& mesh, MMPoint3dIntegerTypes<long> const& centre, Rotation&& rotate)
{
    // No scope is opened for an empty mesh, but the callers still raise their event, since
    // vertices may live in another storage form.
    if (!HasPoints(mesh))
        return;
    DirectPointChangeScope scope(mesh);
    float const cx = static_cast<float>(centre.x), cy = static_cast<float>(centre.y),
                cz = static_cast<float>(centre.z);
    ForEachPoint(mesh, [&](MStlPoint& p) {
        // The offset is formed before the conversion to float, so a point near a far-off centre
        // keeps its small distance exactly.
        std::array<float, 3> const r =
            rotate(static_cast<float>(p.GetX() - centre.x), static_cast<float>(p.GetY() - centre.y),
                   static_cast<float>(p.GetZ() - centre.z));
        p.Set(static_cast<long>(cx + r[0]), static_cast<long>(cy + r[1]), static_cast<long>(cz + r[2]));
    });
    scope.Close();
}

// The image of the point; false when the transform fails or a coordinate would not round to a long.
bool MovedPoint(MStlPoint const& p, MMTransform const& transform, bool inverse, MMPoint3d<double>& out)
{
    // Doubles below 2^63 in magnitude round to a long.
    constexpr double LongLimit = 9223372036854774784.0;
    MMPoint3d<double> const in(static_cast<double>(p.GetX()), static_cast<double>(p.GetY()),
                               static_cast<double>(p.GetZ()));
    bool const ok =
        inverse ? transform.InverseTransform(out, in, false) : transform.Transform(out, in, false);
    // The limit is 2^63 - 1024, the largest double below 2^63, so a value equal to it still
    // passes. A NaN fails the comparisons and is refused as well.
    return ok && std::fabs(out.x) <= LongLimit && std::fabs(out.y) <= LongLimit &&
           std::fabs(out.z) <= LongLimit;
}

// Whether an affine matrix keeps every point of the mesh, as its extremes bound them, inside the range a
// long holds: then no point needs to be checked before the mesh moves.
bool KeepsTheMeshInRange(MStlBase& mesh, MMTransform const& transform, bool inverse)
{
    // Anything but an affine matrix, or one without an inverse when the inverse is wanted, gets no
    // bound here. The caller then checks point by point.
    auto const* matrix = dynamic_cast<MMTransformMatrix const*>(&transform);
    if (matrix == nullptr || matrix->IsHomogeneous() || (inverse && !matrix->IsInversible()))
        return false;
    // Half the range, so that rounding and the sums below cannot reach its edge.
    constexpr double Limit = 4.0e18;
    // The largest magnitude on each axis: x from -50 to 20 gives a reach of 50.
    double const reach[3] = {
        std::max(std::fabs(static_cast<double>(mesh.GetXMin())), std::fabs(static_cast<double>(mesh.GetXMax()))),
        std::max(std::fabs(static_cast<double>(mesh.GetYMin())), std::fabs(static_cast<double>(mesh.GetYMax()))),
        std::max(std::fabs(static_cast<double>(mesh.GetZMin())), std::fabs(static_cast<double>(mesh.GetZMax())))};
    for (unsigned short row = 0; row < 3; ++row)
    {
        // Adding magnitudes gives a bound that no point can exceed, whatever the signs. With reach
        // (50, 10, 0), the row (2, -1, 0) and offset 5 give 5 + 100 + 10 = 115.
        double bound = std::fabs(matrix->GetElement(row, 3, inverse));
        for (unsigned short column = 0; column < 3; ++column)
            bound += std::fabs(matrix->GetElement(row, column, inverse)) * reach[column];
        // Written as a negation so that a NaN bound is refused too.
        if (!(bound < Limit))
            return false;
    }
    return true;
}

std::array<long, 3> Rounded(MMPoint3d<double> const& p)
{
    // Halves go away from zero, 2.5 to 3 and -2.5 to -3, whereas the rotations and the rescale
    // below cut the fraction off.
    return {std::lround(p.x), std::lround(p.y), std::lround(p.z)};
}

// Moves all points by the transform or its inverse and throws MMTransformException if a checked
// point cannot be moved. The in-range path saves the memory for the images; the other path pays
// for it to be able to fail before any change.
void MoveTransformed(MStlBase& mesh, MMTransform const& transform, bool inverse)
{
    MStlPointList& list = mesh.GetPointList();
    MMPoint3d<double> out;
    // An affine matrix that keeps the mesh in range moves each point as the loop below reaches it.
    // Otherwise every point is moved on paper before the first one moves in the mesh: a transform that
    // fails, or carries a point out of the coordinates' range, leaves the mesh as it was. The images are
    // kept, so that each point is transformed once.
    bool const inRange = KeepsTheMeshInRange(mesh, transform, inverse);
    std::vector<std::array<long, 3>> kept;
    if (!inRange)
    {
        kept.reserve(static_cast<std::size_t>(list.GetNumberOfPoints()));
        for (auto const* node = list.GetFirstPoint(); node != nullptr; node = node->next)
        {
            // Throwing is harmless to the coordinates at this place because the scope is not open
            // yet and no point has moved.
            if (!MovedPoint(node->element, transform, inverse, out))
                throw MMTransformException(MMTransformException::TransformFailed);
            kept.push_back(Rounded(out));
        }
    }
    DirectPointChangeScope scope(mesh);
    // The i-th image belongs to the i-th node. That holds because both loops walk the same list,
    // so nothing in between may add, remove or reorder points.
    std::size_t i = 0;
    for (auto* node = list.GetFirstPoint(); node != nullptr; node = node->next, ++i)
    {
        std::array<long, 3> image;
        if (inRange)
        {
            // The answer is not needed here, as the bound on the extremes has already settled the
            // range.
            MovedPoint(node->element, transform, inverse, out);
            image = Rounded(out);
        }
        else
            image = kept[i];
        list.ChangePointCoordinates(&node->element, image[0], image[1], image[2], false);
    }
    scope.Close();
}
} // namespace

void MStlBase::Translate(long dx, long dy, long dz)
{
    if (dx == 0 && dy == 0 && dz == 0)
        return;
    // A common offset keeps the distances between points, so no two points come to coincide and
    // none need merging.
    ForEachPoint(*this, [&](MStlPoint& p) { p._SetRaw(p.GetX() + dx, p.GetY() + dy, p.GetZ() + dz); });
    if (_HasCallbacks(STL_EVENT_TRANSLATED))
    {
        MStlCallBackEventParameters p;
        p.m_x = dx;
        p.m_y = dy;
        p.m_z = dz;
        _RaiseEvent(STL_EVENT_TRANSLATED, p);
    }
    InvalidateField(0);
    InvalidateField(10);
    InvalidateField(2);
}

void MStlBase::Transform(MMTransform const& transform)
{
    // An identity raises no event either.
    if (transform.IsIdentity())
        return;
    if (HasPoints(*this))
        MoveTransformed(*this, transform, false);
    // Raised even when the point list is empty, for listeners whose vertices are kept elsewhere.
    RaiseTransformed(*this, transform, false);
}

void MStlBase::InverseTransform(MMTransform const& transform)
{
    // In compact and on-disk storage the vertices live in the storage, which follows the event.
    bool const standard = GetHybrid().GetState() == MStlHybrid::Standard;
    // Which count tells an empty mesh depends on the storage state: the point list in standard
    // storage, the storage's own vertex count otherwise. A compact mesh can therefore pass with no
    // points in the list, and then only the event is raised.
    if (transform.IsIdentity() || (standard ? !HasPoints(*this) : GetHybrid().GetNumVertices() == 0))
        return;
    if (HasPoints(*this))
        MoveTransformed(*this, transform, true);
    RaiseTransformed(*this, transform, true);
}

// Turns by c about z, then b about y, then a about x, with angles in degrees. For a = b = 0 and c
// = 90 the offset (1, 0, 0) becomes (0, 1, 0), apart from rounding.
void MStlBase::Rotate(float a, float b, float c, MMPoint3dIntegerTypes<long> const& centre)
{
    if (a == 0.0f && b == 0.0f && c == 0.0f)
        return;
    SinCos const ra(a), rb(b), rc(c);
    RotatePointsAbout(*this, centre, [&](float dx, float dy, float dz) {
        float const x1 = rc.c * dx - rc.s * dy;
        float const y1 = rc.c * dy + rc.s * dx;
        float const z1 = rb.c * dz - rb.s * x1;
        float const x2 = rb.c * x1 + rb.s * dz;
        float const y2 = ra.c * y1 - ra.s * z1;
        float const z2 = ra.c * z1 + ra.s * y1;
        return std::array<float, 3>{x2, y2, z2};
    });
    MMTransformMatrix rotation;
    // The matrix must describe the same sequence of turns as the lambda above, or listeners would
    // drift away from the points.
    rotation.MakeRotationZYX(a, b, c);
    RaiseTransformed(*this, AboutCentre(rotation, centre), false);
}

// Turns in the opposite order to Rotate, first a about x, then b about y, then c about z. The
// angles keep their sign, so undoing Rotate(a, b, c) takes RotateInverted(-a, -b, -c), and even
// then truncation can leave small differences.
void MStlBase::RotateInverted(float a, float b, float c, MMPoint3dIntegerTypes<long> const& centre)
{
    if (a == 0.0f && b == 0.0f && c == 0.0f)
        return;
    SinCos const ra(a), rb(b), rc(c);
    RotatePointsAbout(*this, centre, [&](float dx, float dy, float dz) {
        float const y1 = ra.c * dy - ra.s * dz;
        float const z1 = ra.c * dz + ra.s * dy;
        float const x2 = rb.c * dx + rb.s * z1;
        float const z2 = rb.c * z1 - rb.s * dx;
        float const x3 = rc.c * x2 - rc.s * y1;
        float const y3 = rc.c * y1 + rc.s * x2;
        return std::array<float, 3>{x3, y3, z2};
    });
    // Listeners that keep other storage forms or positions follow this move as well.
    MMTransformMatrix rotation;
    rotation.MakeRotationXYZ(a, b, c);
    RaiseTransformed(*this, AboutCentre(rotation, centre), false);
}

void MStlBase::Rotate(MMPoint3d<double> const& point, MMPoint3d<double> direction, float angle)
{
    DirectPointChangeScope scope(*this);
    if (angle != 0.0f)
    {
        MMTransformMatrix m;
        m.MakeRotation(point, direction, angle * 3.141592653589793 / 180);
        if (HasPoints(*this))
        {
            ForEachPoint(*this, [&](MStlPoint& p) {
                MMPoint3d<double> q(static_cast<double>(p.GetX()), static_cast<double>(p.GetY()),
                                    static_cast<double>(p.GetZ()));
                // q is both input and output, so the call has to read all of q before writing it.
                m.Transform(q, q, false);
                p.Set(static_cast<long>(q.x), static_cast<long>(q.y), static_cast<long>(q.z));
            });
            // Closed here so that the event follows the finished change. The Close at the end
            // serves the paths that skip this one, a zero angle or an empty mesh.
            scope.Close();
        }
        RaiseTransformed(*this, m, false);
    }
    scope.Close();
}

void MStlBase::Rescale(float sx, float sy, float sz, MMPoint3dIntegerTypes<long> const& centre)
{
    // A zero factor would flatten the mesh and a single negative one would mirror it without
    // inverting its triangles. Such calls change nothing and raise no event.
    if (sx <= 0.0f || sy <= 0.0f || sz <= 0.0f)
        return;
    if (sx == 1.0f && sy == 1.0f && sz == 1.0f)
        return;
    if (HasPoints(*this))
    {
        DirectPointChangeScope scope(*this);
        MStlPointList& list = GetPointList();
        float const cx = static_cast<float>(centre.x), cy = static_cast<float>(centre.y),
                    cz = static_cast<float>(centre.z);
        for (auto* node = list.GetFirstPoint(); node != nullptr; node = node->next)
        {
            MStlPoint& p = node->element;
            // Distances from the centre are scaled: centre 10, coordinate 14 and factor 1.5 give
            // 10 + 4 * 1.5 = 16.
            float const x = cx + static_cast<float>(p.GetX() - centre.x) * sx;
            float const y = cy + static_cast<float>(p.GetY() - centre.y) * sy;
            float const z = cz + static_cast<float>(p.GetZ() - centre.z) * sz;
            list.ChangePointCoordinates(&p, static_cast<long>(x), static_cast<long>(y), static_cast<long>(z),
                                        false);
        }
        // Points that the rescale makes coincide are merged when the scope closes; the texture factory
        // must not take those replacements for edits of its triangles.
        MStlTextureFactory* textures = GetTextureFactory();
        // Tested first so that a factory which already had this event off does not get it switched
        // on afterwards.
        if (textures != nullptr && textures->IsCallbackEventEnabled(STL_EVENT_POINT_REPLACED_IN_TRIANGLE))
        {
            textures->DisableCallbackEvent(STL_EVENT_POINT_REPLACED_IN_TRIANGLE);
            // Enabling in a destructor restores the event on leaving the block, also when Close
            // throws.
            struct Reenable
            {
                MStlTextureFactory* factory;
                ~Reenable() { factory->EnableCallbackEvent(STL_EVENT_POINT_REPLACED_IN_TRIANGLE); }
            } reenable{textures};
            scope.Close();
        }
        else
            scope.Close();
    }
    if (_HasCallbacks(STL_EVENT_RESCALED))
    {
        // Both arrays are locals that the parameters merely point to, so listeners must copy what
        // they want to keep.
        float const factors[3] = {sx, sy, sz};
        long const c[3] = {centre.x, centre.y, centre.z};
        MStlCallBackEventParameters p;
        p.m_scale = factors;
        p.m_centre = c;
        _RaiseEvent(STL_EVENT_RESCALED, p);
    }
}

void MStlBase::Mirror(MMPlaneEq<double>& plane)
{
    if (!HasPoints(*this))
        return;
    double const a = plane.A(), b = plane.B(), c = plane.C(), d = plane.D();
    {
        DirectPointChangeScope scope(*this);
        MStlPointList& list = GetPointList();
        for (auto* node = list.GetFirstPoint(); node != nullptr; node = node->next)
        {
            MStlPoint& p = node->element;
            double const x = static_cast<double>(p.GetX()), y = static_cast<double>(p.GetY()),
                         z = static_cast<double>(p.GetZ());
            // With a normal (a, b, c) of unit length, s is the signed distance to the plane, and
            // moving by -2s along the normal lands on the mirror image. For the plane x = 10, that
            // is a = 1 and d = -10, x = 13 gives s = 3 and ends at 7.
            double const s = a * x + b * y + c * z + d;
            list.ChangePointCoordinates(&p, static_cast<long>(x - 2 * a * s),
                                        static_cast<long>(y - 2 * b * s), static_cast<long>(z - 2 * c * s),
                                        false);
        }
        // A reflection reverses the winding of each triangle; without this the mesh would be
        // inside out.
        InvertAllTriangles(*this);
        scope.Close();
    }
    // Listeners that keep other storage forms or positions follow this move as well.
    double const m[16] = {1 - 2 * a * a,
                          -2 * a * b,
                          -2 * a * c,
                          -2 * a * d,
                          -2 * b * a,
                          1 - 2 * b * b,
                          -2 * b * c,
                          -2 * b * d,
                          -2 * c * a,
                          -2 * c * b,
                          1 - 2 * c * c,
                          -2 * c * d,
                          0,
                          0,
                          0,
                          1};
    // The rows of m hold the identity minus twice the product of the normal with itself, and the
    // fourth column holds -2d times the normal. This is the reflection applied to the points
    // above, before their coordinates are truncated.
    MMTransformMatrix reflection;
    reflection.MakeFromDouble16(m);
    RaiseTransformed(*this, reflection, false);
}

void MStlBase::Mirror(unsigned char axis, long value)
{
    // An axis above 2 would only turn the mesh inside out; nothing is done for it.
    if (!HasPoints(*this) || axis > 2)
        return;
    {
        DirectPointChangeScope scope(*this);
        // Whole numbers throughout, so nothing is rounded: value 10 sends 13 to 7 and 7 back to
        // 13.
        ForEachPoint(*this, [&](MStlPoint& p) { p.SetCoordinate(axis, 2 * value - p.Get(axis)); });
        InvertAllTriangles(*this);
        scope.Close();
    }
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // 5 * axis is the diagonal entry and 4 * axis + 3 the offset of the same row. For axis 1 these
    // are m[5] = -1 and m[7] = 2 * value, which gives y' = 2 * value - y.
    m[5 * axis] = -1;
    m[4 * axis + 3] = 2.0 * static_cast<double>(value);
    MMTransformMatrix reflection;
    reflection.MakeFromDouble16(m);
    RaiseTransformed(*this, reflection, false);
}
