// Evaluation of NURBS curves and surfaces with their first and second derivatives.

#include "math/mathcore/NurbsRoutines.h"

#include "NurbsPrivate.h"

#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

namespace Nurbs
{

using detail::BasisRows;
using detail::Times;

namespace
{

// A record that can be evaluated: order at least 1 and at least as many control points.
bool Evaluable(int k, std::int64_t n, double const* knots, Point4D const* ctrl)
{
    // With n >= k, EvaluationSpan returns j in [k, n], so the control points j - k to j - 1 that
    // the evaluators read all exist.
    return k >= 1 && n >= k && knots && ctrl;
}

// (A - w1 C) / w, (A - 2 w1 C1 - w2 C) / w and the like, on the Cartesian parts.
Point Combine(Point4D a, double w, std::initializer_list<std::pair<double, Point>> terms)
{
    // Only the Cartesian parts of a are used; its weight has to be passed within the terms. The
    // single division comes last, so callers must rule out a vanishing w first.
    Point r{a.x, a.y, a.z};
    for (auto const& [f, p] : terms)
    {
        r.x -= f * p.x;
        r.y -= f * p.y;
        r.z -= f * p.z;
    }
    return Point{r.x / w, r.y / w, r.z / w};
}

} // namespace

// Returns homogeneous values without dividing by the weight. Status 16 can accompany written
// outputs when a knot difference vanishes, but invalid arguments return before out is touched.
int nurbs_curv_eval_4D(int d, int k, std::int64_t n, double const* knots, Point4D const* ctrl, double u,
                       Point4D* out)
{
    if (d < 0 || d > 2 || !Evaluable(k, n, knots, ctrl))
        return 16;
    std::int64_t const j = detail::EvaluationSpan(u, k, n, knots);
    BasisRows rows;
    int status = detail::ComputeBasisRows(u, k, knots, j, rows);
    Point4D raw[3];
    if (detail::LocalDerivatives(d, k, knots, j, ctrl + (j - k), rows, raw) != 0)
        status = 16;
    out[0] = raw[0];
    if (d >= 1)
        out[1] = Times(raw[1], static_cast<double>(k - 1));
    // The factor k - 1 is left out here: for k = 4 the raw sum is multiplied by 2, whereas the
    // full second derivative needs 3 * 2 = 6. The rational evaluation relies on this scale.
    if (d >= 2)
        out[2] = Times(raw[2], static_cast<double>(k - 2));
    return status;
}

// Projects the homogeneous results to Cartesian ones by the quotient rule. Each derivative needs
// the lower ones, so C, C1 and C2 are computed in that order.
int nurbs_curv_eval(int d, int k, std::int64_t n, double const* knots, Point4D const* ctrl, double u, Point* out)
{
    if (d < 0 || d > 2)
        return 16;
    Point4D h[3];
    int const status = nurbs_curv_eval_4D(d, k, n, knots, ctrl, u, h);
    // For such a record the homogeneous routine returns without filling h, so its weight must not
    // be read.
    if (!Evaluable(k, n, knots, ctrl))
        return status;
    double const w = h[0].w;
    // Nothing is written to out in this case, unlike the surface version, which fills its outputs
    // with zeros.
    if (std::fabs(w) <= detail::kVanishing)
        return 16;
    Point const C = Combine(h[0], w, {});
    out[0] = C;
    if (d >= 1)
    {
        Point const C1 = Combine(h[1], w, {{h[1].w, C}});
        out[1] = C1;
        if (d >= 2)
        {
            // The homogeneous output 2 is the second derivative divided by (k - 1); the quotient rule
            // runs on the true one and its result is scaled back, so that output 2 keeps that meaning
            // for rational curves too.
            double const f = k > 1 ? static_cast<double>(k - 1) : 1.0;
            Point4D const h2 = Times(h[2], f);
            Point const C2 = Combine(h2, w, {{2.0 * h[1].w, C1}, {h2.w, C}});
            out[2] = Point{C2.x / f, C2.y / f, C2.z / f};
        }
    }
    return status;
}

int nurbs_curv_eval(int d, NURBSCurv const& curve, double u, Point* out)
{
    return nurbs_curv_eval(d, curve.order, curve.n_ctrl, curve.knots, curve.ctrl, u, out);
}

// The output order depends on d. For d = 1 it is S, Su, Sv; for d = 2 it is S, Su, Suu, Sv, Svv,
// Suv. All derivatives here carry their full order factors, including the second ones.
int nurbs_surf_eval_4D(int d, NURBSSurf const& s, double u, double v, Point4D* out)
{
    int const ku = s.order_u, kv = s.order_v;
    if (d < 0 || d > 2 || !Evaluable(ku, s.n_u, s.knots_u, s.ctrl) || !Evaluable(kv, s.n_v, s.knots_v, s.ctrl))
        return 16;
    std::int64_t const ju = detail::EvaluationSpan(u, ku, s.n_u, s.knots_u);
    std::int64_t const jv = detail::EvaluationSpan(v, kv, s.n_v, s.knots_v);
    BasisRows rowsU, rowsV;
    int status = detail::ComputeBasisRows(u, ku, s.knots_u, ju, rowsU);
    if (detail::ComputeBasisRows(v, kv, s.knots_v, jv, rowsV) != 0)
        status = 16;

    // Along v within each u-row of the support, then along u over those results.
    std::vector<Point4D> value(static_cast<std::size_t>(ku)), dv(value), dvv(value);
    for (int a = 0; a < ku; ++a)
    {
        // Control points are stored with v running fastest, n_v to each u-row. With ju = 5, ku =
        // 4, jv = kv and n_v = 6, a = 0 starts at index 6.
        Point4D const* row = s.ctrl + (ju - ku + a) * s.n_v + (jv - kv);
        Point4D raw[3];
        if (detail::LocalDerivatives(d, kv, s.knots_v, jv, row, rowsV, raw) != 0)
            status = 16;
        value[static_cast<std::size_t>(a)] = raw[0];
        if (d >= 1)
            dv[static_cast<std::size_t>(a)] = Times(raw[1], static_cast<double>(kv - 1));
        // The full factor for a second derivative, 3 * 2 = 6 for order 4. For orders 1 and 2 it is
        // zero.
        if (d >= 2)
            dvv[static_cast<std::size_t>(a)] = Times(raw[2], static_cast<double>((kv - 1) * (kv - 2)));
    }
    Point4D S[3], V[3], VV[3];
    if (detail::LocalDerivatives(d, ku, s.knots_u, ju, value.data(), rowsU, S) != 0)
        status = 16;
    out[0] = S[0];
    if (d == 0)
        return status;
    // Differentiating the v-derivatives once along u yields the mixed derivative, which is needed
    // only for d = 2; for d = 1 their value alone gives Sv.
    if (detail::LocalDerivatives(d >= 2 ? 1 : 0, ku, s.knots_u, ju, dv.data(), rowsU, V) != 0)
        status = 16;
    Point4D const Su = Times(S[1], static_cast<double>(ku - 1));
    if (d == 1)
    {
        out[1] = Su;
        out[2] = V[0];
        return status;
    }
    // The status is not collected because a call with d = 0 returns 0 before any knot difference
    // is formed.
    detail::LocalDerivatives(0, ku, s.knots_u, ju, dvv.data(), rowsU, VV);
    out[1] = Su;
    out[2] = Times(S[2], static_cast<double>((ku - 1) * (ku - 2)));
    out[3] = V[0];
    out[4] = VV[0];
    out[5] = Times(V[1], static_cast<double>(ku - 1));
    return status;
}

int nurbs_surf_eval(int d, NURBSSurf const& surface, Point2D uv, Point* out)
{
    if (d < 0 || d > 2)
        return 16;
    Point4D h[6];
    int status = nurbs_surf_eval_4D(d, surface, uv.u, uv.v, h);
    int const count = d == 0 ? 1 : (d == 1 ? 3 : 6);
    double const w = h[0].w;
    if (!Evaluable(surface.order_u, surface.n_u, surface.knots_u, surface.ctrl) ||
        !Evaluable(surface.order_v, surface.n_v, surface.knots_v, surface.ctrl))
        return status;
    if (std::fabs(w) <= detail::kVanishing)
    {
        // The outputs belonging to d are all set to zero, so a caller that ignores the status
        // still reads defined values.
        for (int i = 0; i < count; ++i)
            out[i] = Point{0, 0, 0};
        return 16;
    }
    Point const S = Combine(h[0], w, {});
    out[0] = S;
    if (d == 0)
        return status;
    Point4D const Hu = h[1];
    // The homogeneous v-derivative moves from place 2 to place 3 when second derivatives are
    // present.
    Point4D const Hv = d == 1 ? h[2] : h[3];
    Point const Su = Combine(Hu, w, {{Hu.w, S}});
    Point const Sv = Combine(Hv, w, {{Hv.w, S}});
    out[1] = Su;
    out[2] = Sv;
    if (d == 2)
    {
        // Cartesian results are written in another order than the homogeneous ones: S, Su, Sv,
        // Suu, Svv, Suv. Both layouts have to be kept in step with their callers.
        Point4D const Huu = h[2], Hvv = h[4], Huv = h[5];
        out[3] = Combine(Huu, w, {{2.0 * Hu.w, Su}, {Huu.w, S}});
        out[4] = Combine(Hvv, w, {{2.0 * Hv.w, Sv}, {Hvv.w, S}});
        // Each first-order weight derivative multiplies the surface derivative in the other
        // direction, so Su and Sv must already be projected.
        out[5] = Combine(Huv, w, {{Hu.w, Sv}, {Hv.w, Su}, {Huv.w, S}});
    }
    return status;
}

} // namespace Nurbs
