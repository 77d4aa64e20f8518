// Knot vectors, span search, basis functions and the counting routines.

#include "math/mathcore/NurbsRoutines.h"

#include "NurbsPrivate.h"

#include <cmath>
#include <vector>

namespace Nurbs
{

// Writes n + k knots and returns the number of interior ones; n must be at least k. For k = 4 and
// n = 6 the interior knots are 1/3 and 2/3, between four zeros and four ones.
std::int64_t load_knots_unif_open(double* knots, int k, std::int64_t n)
{
    for (int i = 0; i < k; ++i)
        knots[i] = 0.0;
    double const steps = static_cast<double>(n - k + 1);
    for (std::int64_t j = 0; j < n - k; ++j)
        knots[k + j] = static_cast<double>(j + 1) / steps;
    for (std::int64_t i = n; i < n + k; ++i)
        knots[i] = 1.0;
    return n - k;
}

// Uniform spacing continues past both ends, with knots[k - 1] = 0 and knots[n] = 1. For k = 4 and
// n = 6 the knots run from -1 to 2 in steps of 1/3.
void load_knots_unif_close(double* knots, int k, std::int64_t n)
{
    double const steps = static_cast<double>(n - k + 1);
    for (std::int64_t i = 0; i < n + k; ++i)
        knots[i] = static_cast<double>(i - k + 1) / steps;
}

void load_knots_unif(double* knots, int k, std::int64_t n, double& t_min, double& t_max, int kind, int& status)
{
    if (status != 0)
        return;
    if (kind == 0)
        load_knots_unif_open(knots, k, n);
    else if (kind == 1 || kind == 2)
        load_knots_unif_close(knots, k, n);
    // For a kind other than 0, 1 or 2 no knots are written, and the range is read from those
    // already in the array.
    t_min = knots[k - 1];
    t_max = knots[n];
}

// Returns j with knots[j - 1] <= u < knots[j] for u inside the range; the active control points
// are then j - k to j - 1. Values outside the range get the first or last span of nonzero width.
// With the open knots of k = 4 and n = 6, u = 0.5 gives 5 and u = 1 gives 6.
std::int64_t find_left(double u, std::int64_t n, int k, double const* knots, int& status)
{
    if (k < n && u < knots[n - 1])
    {
        if (knots[k] <= u)
        {
            std::int64_t j = k + 1;
            // No bound is needed: this branch is entered only if knots[n - 1] > u, which stops the
            // scan.
            while (!(knots[j] > u))
                ++j;
            return j;
        }
        for (std::int64_t j = k; j <= n; ++j)
            if (knots[j - 1] < knots[j])
                return j;
        status = 16;
        return k;
    }
    // Searching downwards gives the end parameter the last non-empty span, where a forward search
    // for a knot above u would find none.
    for (std::int64_t j = n; j >= k && j >= 1; --j)
        if (knots[j - 1] < knots[j])
            return j;
    status = 16;
    return n;
}

// Builds the basis by raising the order one row at a time, each value feeding two neighbours in
// the next row. For k = 2, knots 0, 0, 1, 1, j = 2 and u = 0.25, the result is (0.75, 0.25). The
// outputs first and second receive the basis values of orders k - 1 and k - 2, not derivatives.
int bc_eval_b_code_sub(double u, int k, double const* knots, std::int64_t j, double* values, double* first,
                       double* second)
{
    int status = 0;
    std::size_t const K = static_cast<std::size_t>(k);
    // Level r of the triangle (order r + 1) is row r of the table.
    std::vector<double> table(K * K, 0.0);
    std::vector<double> left(K, 0.0), right(K, 0.0);
    table[0] = 1.0;
    for (std::size_t r = 1; r < K; ++r)
    {
        left[r - 1] = u - knots[j - static_cast<std::int64_t>(r)];
        right[r - 1] = knots[j + static_cast<std::int64_t>(r) - 1] - u;
        double saved = 0.0;
        for (std::size_t s = 0; s < r; ++s)
        {
            // The parameter cancels in this sum, leaving the knot difference knots[j + s] -
            // knots[j - r + s].
            double const den = right[s] + left[r - 1 - s];
            double temp;
            if (std::fabs(den) <= detail::kVanishing)
            {
                status = 16;
                temp = den;
            }
            else
            {
                temp = table[(r - 1) * K + s] / den;
            }
            table[r * K + s] = saved + right[s] * temp;
            saved = left[r - 1 - s] * temp;
        }
        table[r * K + r] = saved;
    }
    for (std::size_t i = 0; i < K; ++i)
        values[i] = table[(K - 1) * K + i];
    if (first && k >= 2)
        for (std::size_t i = 0; i + 1 < K; ++i)
            first[i] = table[(K - 2) * K + i];
    if (second && k >= 3)
        for (std::size_t i = 0; i + 2 < K; ++i)
            second[i] = table[(K - 3) * K + i];
    return status;
}

void bc_eval_b_code(double u, std::int64_t n, int k, double const* knots, Point4D const* ctrl, double& weightSum,
                    std::int64_t& span, double* values, int& status)
{
    if (status != 0)
        return;
    span = find_left(u, n, k, knots, status);
    if (status != 0)
        return;
    status = bc_eval_b_code_sub(u, k, knots, span, values, nullptr, nullptr);
    // The rational denominator at u: the basis-weighted sum of the k active control point weights.
    weightSum = 0.0;
    for (int t = 0; t < k; ++t)
        weightSum += ctrl[span - k + t].w * values[t];
}

int get_multiplicity(double, std::int64_t, int, double const*)
{
    return 0;
}

std::int64_t number_different_knots(int k, std::int64_t n, double const* knots)
{
    // Compares neighbours exactly, so equal knots must be adjacent to count once. The open vector
    // for k = 4 and n = 6 gives 4.
    std::int64_t count = 1;
    for (std::int64_t i = 1; i < n + k; ++i)
        if (knots[i] != knots[i - 1])
            ++count;
    return count;
}

std::int64_t Binomial(std::int64_t n, std::int64_t k)
{
    if (k < 0 || k > n)
        return 0;
    // Repeated prefix sums avoid division, and no intermediate value exceeds the result.
    // Binomial(5, 2) turns 1, 1, 1, 1 into 1, 2, 3, 4 and then 1, 3, 6, 10, giving 10.
    std::vector<std::int64_t> row(static_cast<std::size_t>(n - k + 1), 1);
    for (std::int64_t pass = 0; pass < k; ++pass)
        for (std::size_t i = 1; i < row.size(); ++i)
            row[i] += row[i - 1];
    return row.back();
}

namespace detail
{

// Unlike find_left this does not skip spans of zero width or report a status; a vanishing
// denominator shows up later, in ComputeBasisRows.
std::int64_t EvaluationSpan(double u, int k, std::int64_t n, double const* knots)
{
    for (std::int64_t j = k; j < n; ++j)
        if (knots[j] > u)
            return j;
    return n;
}

int ComputeBasisRows(double u, int k, double const* knots, std::int64_t j, BasisRows& rows)
{
    rows.order.assign(static_cast<std::size_t>(k), 0.0);
    rows.orderLess1.assign(static_cast<std::size_t>(k > 1 ? k - 1 : 0), 0.0);
    rows.orderLess2.assign(static_cast<std::size_t>(k > 2 ? k - 2 : 0), 0.0);
    return bc_eval_b_code_sub(u, k, knots, j, rows.order.data(), k > 1 ? rows.orderLess1.data() : nullptr,
                              k > 2 ? rows.orderLess2.data() : nullptr);
}

int LocalDerivatives(int d, int k, double const* knots, std::int64_t j, Point4D const* P, BasisRows const& rows,
                     Point4D* out)
{
    int status = 0;
    out[0] = Point4D{0, 0, 0, 0};
    for (int m = 0; m < k; ++m)
        out[0] = Plus(out[0], Times(P[m], rows.order[static_cast<std::size_t>(m)]));
    if (d < 1)
        return status;
    std::vector<Point4D> row(P, P + k);
    for (int level = 1; level <= d; ++level)
    {
        int const count = k - level;
        // Ascending m allows the update in place, since row[m + 1] still holds the previous level
        // when it is read. If level reaches k, no differences remain and the output is zero.
        for (int m = 0; m < count; ++m)
        {
            double const dt = knots[j + m] - knots[j - k + level + m];
            Point4D const diff = Minus(row[static_cast<std::size_t>(m + 1)], row[static_cast<std::size_t>(m)]);
            if (std::fabs(dt) <= kVanishing)
            {
                status = 16;
                row[static_cast<std::size_t>(m)] = Times(diff, dt);
            }
            else
            {
                row[static_cast<std::size_t>(m)] = Times(diff, 1.0 / dt);
            }
        }
        std::vector<double> const& basis = level == 1 ? rows.orderLess1 : rows.orderLess2;
        Point4D sum{0, 0, 0, 0};
        for (int t = 0; t < count && t < static_cast<int>(basis.size()); ++t)
            sum = Plus(sum, Times(row[static_cast<std::size_t>(t)], basis[static_cast<std::size_t>(t)]));
        out[level] = sum;
    }
    return status;
}

} // namespace detail

} // namespace Nurbs
