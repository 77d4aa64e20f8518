#pragma once

// Helpers shared by the NURBS routines: homogeneous arithmetic, the evaluators' span search and the
// local derivative table.

#include "math/mathcore/NurbsRecords.h"

#include <cstdint>
#include <vector>

namespace Nurbs::detail
{

// Magnitude below which a knot difference, a basis denominator or a weight counts as zero.
constexpr double kVanishing = 1e-11;

inline Point4D Plus(Point4D a, Point4D b)
{
    return Point4D{a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
inline Point4D Minus(Point4D a, Point4D b)
{
    return Point4D{a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
inline Point4D Times(Point4D a, double s)
{
    return Point4D{a.x * s, a.y * s, a.z * s, a.w * s};
}
// (1 - alpha) a + alpha b.
inline Point4D Blend(Point4D a, Point4D b, double alpha)
{
    return Plus(Times(b, alpha), Times(a, 1.0 - alpha));
}

// The evaluators' span: the smallest j in [k, n) with knots[j] > u, else n.
std::int64_t EvaluationSpan(double u, int k, std::int64_t n, double const* knots);

// The basis rows of orders k, k - 1 and k - 2 at u in span j (each of its order's length).
struct BasisRows
{
    std::vector<double> order;      // k values
    std::vector<double> orderLess1; // k - 1 values
    std::vector<double> orderLess2; // k - 2 values
};
// Fills the rows; returns the status of the basis routine (0 or 16).
int ComputeBasisRows(double u, int k, double const* knots, std::int64_t j, BasisRows& rows);

// Raw derivative sums of the k local control points P[0 ... k - 1] (those of span j): out[0] the value,
// out[m] (m <= d) the sum over t < k - m of the order-(k - m) basis times the m-th difference row,
// without the factors that make them derivatives. Returns 16 when a knot difference vanishes.
int LocalDerivatives(int d, int k, double const* knots, std::int64_t j, Point4D const* P, BasisRows const& rows,
                     Point4D* out);

} // namespace Nurbs::detail
