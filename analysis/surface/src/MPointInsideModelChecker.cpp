#include "analysis/surface/MPointInsideModelChecker.h"

#include "ExactSigns.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MStlPoint.h"
#include "triangles/data/mesh/MStlTriangle.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
using namespace SurfaceAnalysis::Exact;

// Below this magnitude of every coordinate difference, the cross products fit 64 bits.
constexpr __int128 NarrowLimit = __int128(1) << 31;

struct Corners
{
    __int128 p[3][3]; ///< the corners
    __int128 q[3];    ///< the query point
};

Corners Read(MMPoint3dIntegerTypes<long> const& point, MStlTriangle const& t)
{
    Corners c;
    for (int k = 0; k < 3; ++k)
        for (int a = 0; a < 3; ++a)
            c.p[k][a] = t.GetPoint(k)->Get(a);
    c.q[0] = point.x;
    c.q[1] = point.y;
    c.q[2] = point.z;
    return c;
}

bool Small(__int128 v)
{
    return v < NarrowLimit && v > -NarrowLimit;
}

bool IsNarrow(Corners const& c)
{
    for (int a = 0; a < 3; ++a)
        for (int k = 0; k < 3; ++k)
            if (!Small(c.p[k][a] - c.q[a]) || !Small(c.p[k][a] - c.p[0][a]))
                return false;
    return true;
}

// The two halves of the crossing test over one integer width: V holds differences, C the cross
// products, S the scalar product; Mid and Wide widen the signs of the irrational expressions.
template <class V, class C, class S, class Mid, class Wide> struct Test
{
    static void Cross(V const* a, V const* b, C* out)
    {
        out[0] = C(a[1]) * C(b[2]) - C(a[2]) * C(b[1]);
        out[1] = C(a[2]) * C(b[0]) - C(a[0]) * C(b[2]);
        out[2] = C(a[0]) * C(b[1]) - C(a[1]) * C(b[0]);
    }
    static int DirSign(C const* n) { return Sqrt3Sqrt2Sign<Mid, Wide>(n[0], n[1], n[2]); }

    // Whether the line through the point along r passes through the triangle: the three edge signs agree.
    // Self supplies the sign of a cross product, so a derived width can put a filter in front of it.
    template <class Self = Test> static bool Line(Corners const& c)
    {
        int s0 = 0;
        for (int i = 0; i < 3; ++i)
        {
            V a[3], b[3];
            for (int k = 0; k < 3; ++k)
            {
                a[k] = V(c.p[i][k] - c.q[k]);
                b[k] = V(c.p[(i + 1) % 3][k] - c.q[k]);
            }
            C n[3];
            Cross(a, b, n);
            int const s = Self::DirSign(n);
            if (i == 0)
                s0 = s;
            else if (s != s0)
                return false;
        }
        return true;
    }

    // u * v: the sign of the plane test (negative when the ray meets the plane ahead of the point).
    static int PlaneProduct(Corners const& c)
    {
        V e1[3], e2[3];
        for (int k = 0; k < 3; ++k)
        {
            e1[k] = V(c.p[1][k] - c.p[0][k]);
            e2[k] = V(c.p[2][k] - c.p[0][k]);
        }
        C n[3];
        Cross(e1, e2, n);
        S dot = 0;
        for (int k = 0; k < 3; ++k)
            dot += S(n[k]) * S(V(c.q[k] - c.p[0][k]));
        return Sign(dot) * DirSign(n);
    }
};

// Differences below 2^31: 64-bit cross products, 128/256-bit signs, each first tried in double with a
// bound on its rounding error well above the true one; only undecided signs go to the wide integers.
struct NarrowTest : Test<long long, long long, Int256, Int128, Int256>
{
    using Base = Test<long long, long long, Int256, Int128, Int256>;
    static constexpr double Filter = 1e-14; // about 45 units in the last place of the sum of magnitudes

    static int DirSign(long long const* n)
    {
        double const a = double(n[0]), b = double(n[1]) * 1.4142135623730951,
                     c = double(n[2]) * 1.7320508075688772;
        double const value = a + b + c, bound = (std::abs(a) + std::abs(b) + std::abs(c)) * Filter;
        if (value > bound)
            return 1;
        if (value < -bound)
            return -1;
        return Base::DirSign(n);
    }
    static bool Line(Corners const& c) { return Base::Line<NarrowTest>(c); }
    static int PlaneProduct(Corners const& c)
    {
        long long e1[3], e2[3], w[3];
        for (int k = 0; k < 3; ++k)
        {
            e1[k] = static_cast<long long>(c.p[1][k] - c.p[0][k]);
            e2[k] = static_cast<long long>(c.p[2][k] - c.p[0][k]);
            w[k] = static_cast<long long>(c.q[k] - c.p[0][k]);
        }
        long long n[3];
        Cross(e1, e2, n);
        double dot = 0, magnitude = 0;
        for (int k = 0; k < 3; ++k)
        {
            double const t = double(n[k]) * double(w[k]);
            dot += t;
            magnitude += std::abs(t);
        }
        int sign;
        if (dot > magnitude * Filter)
            sign = 1;
        else if (dot < -magnitude * Filter)
            sign = -1;
        else
        {
            Int256 exact = 0;
            for (int k = 0; k < 3; ++k)
                exact += Int256(n[k]) * Int256(w[k]);
            sign = Sign(exact);
        }
        return sign * DirSign(n);
    }
};
// Any 64-bit input: differences below 2^65 and cross products below 2^131.
using WideTest = Test<Int128, Int256, Int512, Int512, Int1024>;

bool LineThrough(Corners const& c)
{
    return IsNarrow(c) ? NarrowTest::Line(c) : WideTest::Line(c);
}

int PlaneProduct(Corners const& c)
{
    return IsNarrow(c) ? NarrowTest::PlaneProduct(c) : WideTest::PlaneProduct(c);
}
} // namespace

MPointInsideModelChecker::MPointInsideModelChecker()
{
    _rotation.MakeRotationInPlane(MMPoint3d<double>(1, 1.4142135623730951, 1.7320508075688772),
                                  MMPoint3d<double>(1, 0, 0), MMPoint3d<double>(0, 0, 0));
}

MPointInsideModelChecker::~MPointInsideModelChecker() = default;

void MPointInsideModelChecker::SetBorderModel(MStlBase const& model)
{
    _model = &model;
    _query.reset();
}

void MPointInsideModelChecker::Preprocess()
{
    _query.reset();
    if (_model == nullptr)
        return;
    std::vector<MStlTriangle const*> triangles;
    triangles.reserve(_model->GetNumTriangles());
    _model->ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { triangles.push_back(&node->element); });
    _query = std::make_unique<MTransformedModelQuery>(triangles, _rotation);
}

int MPointInsideModelChecker::QueryPoint(MMPoint3dIntegerTypes<long> const& point, bool& inside) const
{
    if (_model == nullptr)
        return 1;
    if (!_query)
        return 2;
    MStlBase const& m = *_model;
    if (point.x < m.GetXMin() || point.x > m.GetXMax() || point.y < m.GetYMin() || point.y > m.GetYMax() ||
        point.z < m.GetZMin() || point.z > m.GetZMax())
    {
        inside = false;
        return 0;
    }
    MMPoint3d<double> const p(static_cast<double>(point.x), static_cast<double>(point.y),
                              static_cast<double>(point.z));
    auto const candidates =
        _FindTrianglesAroundIrrationalRay(*_query, p, _GetModelDiagonalLength(m), _rotation);
    unsigned long count = 0;
    for (MStlTriangle const* t : candidates)
        if (_DoesIrrationalRayIntersectTriangle(point, *t))
            ++count;
    inside = (count % 2) == 1;
    return 0;
}

std::vector<MStlTriangle const*> MPointInsideModelChecker::_FindTrianglesAroundIrrationalRay(
    MTransformedModelQuery const& query, MMPoint3d<double> const& point, double diagonal,
    MMTransformMatrix const& rotation)
{
    MMPoint3d<double> r;
    rotation.Transform(r, point, false);
    // 10 units absorb the rounding of the rotation for models of ordinary size; far from the origin the
    // rounding grows with the coordinates, and so does the margin.
    double const scale = std::max({std::abs(point.x), std::abs(point.y), std::abs(point.z)}) + diagonal;
    double const m = 10 + scale * 0x1p-40;
    M3DBoundingBox<double> const box(r.x - m, r.x + m + diagonal, r.y - m, r.y + m, r.z - m, r.z + m);
    return query.GetTrianglesInBBox(box);
}

double MPointInsideModelChecker::_GetModelDiagonalLength(MStlBase const& model)
{
    double const dx = static_cast<double>(model.GetXMin()) - static_cast<double>(model.GetXMax());
    double const dy = static_cast<double>(model.GetYMin()) - static_cast<double>(model.GetYMax());
    double const dz = static_cast<double>(model.GetZMin()) - static_cast<double>(model.GetZMax());
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

bool MPointInsideModelChecker::_DoesIrrationalRayIntersectTriangle(MMPoint3dIntegerTypes<long> const& point,
                                                                   MStlTriangle const& triangle)
{
    Corners const c = Read(point, triangle);
    return LineThrough(c) && PlaneProduct(c) < 0;
}

bool MPointInsideModelChecker::_DoesIrrationalLineIntersectTriangle(MMPoint3dIntegerTypes<long> const& point,
                                                                    MStlTriangle const& triangle)
{
    return LineThrough(Read(point, triangle));
}

bool MPointInsideModelChecker::_IsIrrationalRayOnOneSideOfTrianglePlane(
    MMPoint3dIntegerTypes<long> const& point, MStlTriangle const& triangle)
{
    return PlaneProduct(Read(point, triangle)) >= 0;
}

int MPointInsideModelChecker::_GetSqrt3Sqrt2PolynomSign(long long a, long long b, long long c)
{
    return Sqrt3Sqrt2Sign<Int128, Int256>(a, b, c);
}
