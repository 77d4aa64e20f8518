/*
 * Estimates how strongly the mesh bends around a triangle, as the largest value found at its three
 * corners. Each corner builds an averaged normal from its surrounding triangles, then measures how
 * far its edges leave the plane of that normal.
 */
#include "triangles/data/mesh/MStlPoint.h"
#include "triangles/data/mesh/MStlTriangle.h"

#include "common/shared/MInternalUnits.h"

#include <algorithm>
#include <cmath>

// The local curvature estimate of a triangle.

namespace
{
struct V
{
    double x, y, z;
};

V Sub(MStlPoint const* a, MStlPoint const* b)
{
    return {static_cast<double>(a->GetX() - b->GetX()), static_cast<double>(a->GetY() - b->GetY()),
            static_cast<double>(a->GetZ() - b->GetZ())};
}

double Dot(V const& a, V const& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The largest curvature towards the neighbours of corner p, in 1 / internal unit.
double CornerCurvature(MStlPoint const* p)
{
    if (!p->HasNeighbourArray())
        return 0.0;
    V n{0.0, 0.0, 0.0};
    for (std::uint32_t i = 0; i < p->GetNumTriangles(); ++i)
    {
        MStlTriangle const* t = TriangleOf(p->GetNeighbour(i));
        int const k = t->GetPointIndex(p);
        if (k < 0)
            continue;
        V const a = Sub(t->GetPoint((k + 1) % 3), p);
        V const b = Sub(t->GetPoint((k + 2) % 3), p);
        double const la = std::sqrt(Dot(a, a)), lb = std::sqrt(Dot(b, b));
        if (la == 0.0 || lb == 0.0)
            continue;
        // The angle is the weight of this triangle's normal, so splitting a flat face changes
        // nothing: two 45 degree corners weigh as much as one of 90. The clamp keeps rounding from
        // pushing the cosine past 1, where acos gives NaN.
        double const angle = std::acos(std::clamp(Dot(a, b) / (la * lb), -1.0, 1.0));
        float const* tn = t->GetNormal();
        n.x += tn[0] * angle;
        n.y += tn[1] * angle;
        n.z += tn[2] * angle;
    }
    double const ln = std::sqrt(Dot(n, n));
    if (ln == 0.0)
        return 0.0;
    n = {n.x / ln, n.y / ln, n.z / ln};
    double best = 0.0;
    for (std::uint32_t i = 0; i < p->GetNumTriangles(); ++i)
    {
        MStlTriangle const* t = TriangleOf(p->GetNeighbour(i));
        int const k = t->GetPointIndex(p);
        if (k < 0)
            continue;
        V const d = Sub(p, t->GetPoint((k + 1) % 3));
        double const l2 = Dot(d, d);
        // A zero-length edge says nothing about the curvature.
        if (l2 == 0.0)
            continue;
        // On a sphere of radius R an edge of length l drops l * l / (2R) along the normal, so this
        // yields 1 / R. With R = 10 and l = 2 the drop is 0.2, and 2 * 0.2 / 4 = 0.1.
        best = std::max(best, 2.0 * std::fabs(Dot(n, d)) / l2);
    }
    return best;
}
} // namespace

double MStlTriangle::EstimateLocalCurvature() const
{
    double const perMm = TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
    // A shortest side above 1.5 mm gives 0 without visiting the corners.
    if (SHORTEST_SIDE_LENGTH() / perMm > 1.5)
        return 0.0;
    double best = 0.0;
    for (int k = 0; k < 3; ++k)
        best = std::max(best, CornerCurvature(m_points[k]));
    // Units per mm times 1 / unit gives 1 / mm.
    return best * perMm;
}
