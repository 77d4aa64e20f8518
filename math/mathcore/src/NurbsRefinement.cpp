// Knot insertion, degree elevation and splitting of NURBS curves.

#include "math/mathcore/NurbsRoutines.h"

#include "NurbsPrivate.h"

#include <algorithm>
#include <vector>

namespace Nurbs
{

using detail::Blend;

// Inserts u r times without changing the curve's shape. Arrays of the grown size are filled first,
// then the old ones are freed and the reference arguments switched over, so both must come from
// new[] and any copy a caller kept of the old pointers goes stale. Results 6 and 9, and r below 1,
// leave the curve untouched.
int nurbs_curv_insert_knot(int k, std::int64_t& n, double*& knots, Point4D*& ctrl, double u, int r)
{
    if (u < knots[0] || u > knots[n + k - 1])
        return 6;
    int status = 0;
    std::int64_t const d = find_left(u, n, k, knots, status);
    // Each blending pass below uses up one of the k affected points, so no more than k - 1 copies
    // fit.
    if (r >= k)
        return 9;
    if (r < 1)
        return 0;

    double* newKnots = new double[static_cast<std::size_t>(n + r + k)];
    Point4D* newCtrl = new Point4D[static_cast<std::size_t>(n + r)];
    for (std::int64_t i = 0; i < d; ++i)
        newKnots[i] = knots[i];
    for (int i = 0; i < r; ++i)
        newKnots[d + i] = u;
    for (std::int64_t i = d; i < n + k; ++i)
        newKnots[i + r] = knots[i];
    for (std::int64_t i = 0; i <= d - k; ++i)
        newCtrl[i] = ctrl[i];
    for (std::int64_t i = d - 1; i < n; ++i)
        newCtrl[i + r] = ctrl[i];
    std::vector<Point4D> R(ctrl + (d - k), ctrl + d);
    for (int m = 1; m <= r; ++m)
    {
        // For k = 3, knots 0 0 0 1 1 1, u = 0.5, r = 1 and d = 3, both alphas are 0.5, and the
        // midpoints of the two control polygon legs land in newCtrl[1] and newCtrl[2].
        for (int i = 0; i <= k - 1 - m; ++i)
        {
            double const lo = knots[d - k + m + i];
            double const den = knots[d + i] - lo;
            double const alpha = den != 0.0 ? (u - lo) / den : 0.0;
            // Ascending i lets the blend overwrite R[i] while R[i + 1] still holds the previous
            // pass.
            R[static_cast<std::size_t>(i)] = Blend(R[static_cast<std::size_t>(i)], R[static_cast<std::size_t>(i + 1)], alpha);
        }
        newCtrl[d - k + m] = R[0];
        newCtrl[d + r - m - 1] = R[static_cast<std::size_t>(k - 1 - m)];
    }
    std::int64_t const L = d - k + r;
    for (std::int64_t i = L + 1; i <= d - 2; ++i)
        newCtrl[i] = R[static_cast<std::size_t>(i - L)];

    delete[] knots;
    delete[] ctrl;
    knots = newKnots;
    ctrl = newCtrl;
    n += r;
    return status;
}

// Raises the degree by t one knot span at a time: inserting the span's end knot isolates a Bezier
// piece, the piece is elevated, and the surplus knots at its start are removed again. k, n and
// both arrays are replaced together at the end, and the arrays must come from new[].
int nurbs_curv_elevate(int& k, std::int64_t& n, double*& knots, Point4D*& ctrl, int t)
{
    if (t < 1)
        return 0;
    // Bezier decomposition, elevation of each segment and removal of the surplus knots, on the
    // homogeneous points (clamped knot vectors). Indices follow the degree p = k - 1 and the last knot m.
    int const p = k - 1;
    int const ph = p + t;
    int const ph2 = ph / 2;
    std::int64_t const m = n + p;
    std::int64_t const s = number_different_knots(k, n, knots);
    std::vector<double> Uh(static_cast<std::size_t>(n + k + t * s), 0.0);
    std::vector<Point4D> Qw(static_cast<std::size_t>(n + t * (s - 1) + 1), Point4D{0, 0, 0, 0});

    std::vector<std::vector<double>> bezalfs(static_cast<std::size_t>(ph + 1), std::vector<double>(static_cast<std::size_t>(p + 1), 0.0));
    std::vector<Point4D> bpts(static_cast<std::size_t>(p + 1)), ebpts(static_cast<std::size_t>(ph + 1)), nextbpts(static_cast<std::size_t>(std::max(p - 1, 1)));
    std::vector<double> alfs(static_cast<std::size_t>(std::max(p - 1, 1)), 0.0);
    auto at = [](auto& v, std::int64_t i) -> auto& { return v[static_cast<std::size_t>(i)]; };

    bezalfs[0][0] = 1.0;
    at(bezalfs, ph)[static_cast<std::size_t>(p)] = 1.0;
    // Weights of the old Bezier points in each elevated one. For p = 2 and t = 1, row 1 is 1/3,
    // 2/3, 0, and the mirrored row 2 is 0, 2/3, 1/3.
    for (int i = 1; i <= ph2; ++i)
    {
        double const inv = 1.0 / static_cast<double>(Binomial(ph, i));
        int const mpi = std::min(p, i);
        for (int j = std::max(0, i - t); j <= mpi; ++j)
            at(bezalfs, i)[static_cast<std::size_t>(j)] = inv * static_cast<double>(Binomial(p, j) * Binomial(t, i - j));
    }
    for (int i = ph2 + 1; i <= ph - 1; ++i)
    {
        int const mpi = std::min(p, i);
        for (int j = std::max(0, i - t); j <= mpi; ++j)
            at(bezalfs, i)[static_cast<std::size_t>(j)] = at(bezalfs, ph - i)[static_cast<std::size_t>(p - j)];
    }

    std::int64_t mh = ph, kind = ph + 1;
    int r = -1;
    std::int64_t a = p, b = p + 1, cind = 1;
    double ua = knots[0];
    Qw[0] = ctrl[0];
    for (int i = 0; i <= ph; ++i)
        at(Uh, i) = ua;
    for (int i = 0; i <= p; ++i)
        at(bpts, i) = ctrl[i];
    while (b < m)
    {
        std::int64_t const i0 = b;
        while (b < m && knots[b] == knots[b + 1])
            ++b;
        int const mul = static_cast<int>(b - i0 + 1);
        mh += mul + t;
        double const ub = knots[b];
        int const oldr = r;
        r = p - mul;
        // Only ebpts from lbz to rbz are stored for this span. With ph = 3 and r = 1, rbz is 2,
        // which drops the joint point that exists only through the inserted knot.
        int const lbz = oldr > 0 ? (oldr + 2) / 2 : 1;
        int const rbz = r > 0 ? ph - (r + 1) / 2 : ph;
        if (r > 0)
        {
            double const numer = ub - ua;
            for (int q = p; q > mul; --q)
                at(alfs, q - mul - 1) = numer / (knots[a + q] - ua);
            for (int j = 1; j <= r; ++j)
            {
                int const save = r - j;
                int const sIndex = mul + j;
                for (int q = p; q >= sIndex; --q)
                    at(bpts, q) = Blend(at(bpts, q - 1), at(bpts, q), at(alfs, q - sIndex));
                at(nextbpts, save) = at(bpts, p);
            }
        }
        for (int i = lbz; i <= ph; ++i)
        {
            Point4D sum{0, 0, 0, 0};
            int const mpi = std::min(p, i);
            for (int j = std::max(0, i - t); j <= mpi; ++j)
                sum = detail::Plus(sum, detail::Times(at(bpts, j), at(bezalfs, i)[static_cast<std::size_t>(j)]));
            at(ebpts, i) = sum;
        }
        // One inserted knot disappears by leaving out the joint point; further ones need this
        // removal, which works inwards from both sides, on Qw to the left of the joint and on
        // ebpts to the right.
        if (oldr > 1)
        {
            std::int64_t first = kind - 2, last = kind;
            double const den = ub - ua;
            double const bet = (ub - at(Uh, kind - 1)) / den;
            for (int tr = 1; tr < oldr; ++tr)
            {
                std::int64_t i = first, j = last, kj = j - kind + 1;
                while (j - i > tr)
                {
                    if (i < cind)
                    {
                        double const alf = (ub - at(Uh, i)) / (ua - at(Uh, i));
                        at(Qw, i) = Blend(at(Qw, i - 1), at(Qw, i), alf);
                    }
                    if (j >= lbz)
                    {
                        if (j - tr <= kind - ph + oldr)
                        {
                            double const gam = (ub - at(Uh, j - tr)) / den;
                            at(ebpts, kj) = Blend(at(ebpts, kj + 1), at(ebpts, kj), gam);
                        }
                        else
                        {
                            at(ebpts, kj) = Blend(at(ebpts, kj + 1), at(ebpts, kj), bet);
                        }
                    }
                    ++i;
                    --j;
                    --kj;
                }
                --first;
                ++last;
            }
        }
        // The first span's start knot was written before the loop. An interior knot gets ph - oldr
        // copies, its old multiplicity plus t: a simple knot with p = 2 and t = 1 gets 2.
        if (a != p)
            for (int i = 0; i < ph - oldr; ++i)
                at(Uh, kind++) = ua;
        for (int j = lbz; j <= rbz; ++j)
            at(Qw, cind++) = at(ebpts, j);
        if (b < m)
        {
            for (int j = 0; j < r; ++j)
                at(bpts, j) = at(nextbpts, j);
            for (int j = r; j <= p; ++j)
                at(bpts, j) = ctrl[b - p + j];
            a = b;
            ++b;
            ua = ub;
        }
        else
        {
            for (int i = 0; i <= ph; ++i)
                at(Uh, kind + i) = ub;
        }
    }
    std::int64_t const newN = mh - ph;
    double* newKnots = new double[static_cast<std::size_t>(newN + ph + 1)];
    Point4D* newCtrl = new Point4D[static_cast<std::size_t>(newN)];
    std::copy(Uh.begin(), Uh.begin() + (newN + ph + 1), newKnots);
    std::copy(Qw.begin(), Qw.begin() + newN, newCtrl);
    delete[] knots;
    delete[] ctrl;
    knots = newKnots;
    ctrl = newCtrl;
    k += t;
    n = newN;
    return 0;
}

// Cuts the curve at u, which must lie strictly inside the knot range; the first part replaces the
// input and the second goes to n2, knots2 and ctrl2. The old knots2 and ctrl2 are freed, so they
// must be null or come from new[].
int nurbs_curv_split(double u, int k, std::int64_t& n, double*& knots, Point4D*& ctrl, std::int64_t& n2,
                     double*& knots2, Point4D*& ctrl2)
{
    if (!(knots[0] < u && u < knots[n + k - 1]))
        return 6;
    int result = 0;
    if (k > 1)
        result = nurbs_curv_insert_knot(k, n, knots, ctrl, u, k - 1);
    int spanStatus = 0;
    std::int64_t const d = find_left(u, n, k, knots, spanStatus);
    if (spanStatus != 0)
        return 16;

    // For knots 0 0 0 1 1 1, k = 3 and u = 0.5, insertion gives n = 5 and d = 5, so second and
    // first are both 3 and ctrl[2] is shared by the two curves.
    std::int64_t const second = n + k - d;
    delete[] knots2;
    delete[] ctrl2;
    knots2 = new double[static_cast<std::size_t>(second + k)];
    ctrl2 = new Point4D[static_cast<std::size_t>(second)];
    for (int i = 0; i < k; ++i)
        knots2[i] = u;
    for (std::int64_t i = d; i < n + k; ++i)
        knots2[k + i - d] = knots[i];
    for (std::int64_t i = d - k; i < n; ++i)
        ctrl2[i - (d - k)] = ctrl[i];
    n2 = second;

    std::int64_t const first = d - k + 1;
    double* firstKnots = new double[static_cast<std::size_t>(first + k)];
    Point4D* firstCtrl = new Point4D[static_cast<std::size_t>(first)];
    std::copy(knots, knots + (first + k), firstKnots);
    // The copied range ends with the knot after u, so its last entry is replaced to end the first
    // part at u.
    firstKnots[d] = knots[d - 1];
    std::copy(ctrl, ctrl + first, firstCtrl);
    delete[] knots;
    delete[] ctrl;
    knots = firstKnots;
    ctrl = firstCtrl;
    n = first;
    return result;
}

} // namespace Nurbs
