// Parameterisation, input checks and least-squares fits of NURBS curves to measured points.

#include "math/mathcore/NurbsRoutines.h"

#include "NurbsPrivate.h"

#include "math/smal_clapack/LinearSolvers.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Nurbs
{

namespace
{

// The bits lie above the six that hold an error code, so several warnings can be combined in one
// status. Their values must match the table in NURBS_ERROR_HANDLING.
enum Warning : int
{
    kParametrisationWarning = 0x40,
    kCloseStatusWarning = 0x80,
    kOrderWarning = 0x200,
    kControlPointWarning = 0x800,
};

// The largest n with n * n <= capacity, capped at 2000; a negative capacity counts as 0. A
// capacity of 10000 gives 100.
std::int64_t MaxControlPoints(std::int64_t capacity)
{
    std::int64_t const root = static_cast<std::int64_t>(std::floor(std::sqrt(static_cast<double>(std::max<std::int64_t>(capacity, 0)))));
    return std::min<std::int64_t>(root, 2000);
}

// The shared body of both fits; closed wraps the columns and repeats the first control points.
void LeastSquaresFit(bool closed, std::int64_t m, std::int64_t nc, double const* points, double const* parameters,
                     int k, std::int64_t n, double const* knots, Point4D* ctrl, int& status)
{
    status = 0;
    if (m < 1 || nc < 1 || k < 1 || n < k || !points || !parameters || !knots || !ctrl)
    {
        status = 16;
        return;
    }
    trev::rtk::smal::DenseMatrix A(static_cast<std::size_t>(m), static_cast<std::size_t>(nc));
    trev::rtk::smal::DenseMatrix B(static_cast<std::size_t>(m), 3);
    std::vector<double> values(static_cast<std::size_t>(k));
    for (std::int64_t i = 0; i < m; ++i)
    {
        double weightSum = 0.0;
        std::int64_t span = 0;
        int basis = 0;
        // The weights already in ctrl enter the equations, so they must be set before the fit.
        bc_eval_b_code(parameters[i], n, k, knots, ctrl, weightSum, span, values.data(), basis);
        if (basis != 0)
        {
            status = 16;
            return;
        }
        std::size_t const row = static_cast<std::size_t>(i);
        // The unknowns are homogeneous coordinates, whose basis sum equals the curve point times
        // its weight. The measured point is therefore multiplied by weightSum.
        for (int c = 0; c < 3; ++c)
            B(row, static_cast<std::size_t>(c)) = weightSum * points[3 * i + c];
        for (int t = 0; t < k; ++t)
        {
            // In a closed fit the last control points share unknowns with the first. For n = 6, k
            // = 4 and nc = 3, columns 3, 4 and 5 become 0, 1 and 2.
            std::int64_t column = span - k + t;
            if (closed)
                column %= nc;
            if (column < 0 || column >= nc)
                continue;
            // Added rather than assigned, because with nc < k several basis values of one row fall
            // on the same column after wrapping.
            A(row, static_cast<std::size_t>(column)) += values[static_cast<std::size_t>(t)];
        }
    }
    if (!trev::rtk::smal::LSD(A, B))
    {
        status = 16;
        return;
    }
    // The solver leaves the solution in the first nc rows of B. Only coordinates are replaced;
    // each weight keeps the value used to build the equations.
    for (std::int64_t i = 0; i < nc; ++i)
    {
        std::size_t const row = static_cast<std::size_t>(i);
        ctrl[i] = Point4D{B(row, 0), B(row, 1), B(row, 2), ctrl[i].w};
    }
    // With nc = n - k + 1 the index reduces to t % nc, so the tail repeats the leading control
    // points, weights included.
    if (closed)
        for (std::int64_t t = 0; t < n - nc; ++t)
            ctrl[nc + t] = ctrl[((nc + k - 1 - n + t) % nc + nc) % nc];
}

} // namespace

// Each step adds the distance between neighbours raised to e, and the sums are then scaled to end
// at 1. With e = 0.5 and points at x = 0, 4, 5 the steps are 2 and 1, giving 0, 2/3, 1. The stride
// counts doubles.
int bc_mdata_parm(double e, std::int64_t stride, std::int64_t m, double const* points, double* parameters)
{
    if (m < 1 || !points || !parameters)
        return 6;
    parameters[0] = 0.0;
    for (std::int64_t i = 1; i < m; ++i)
    {
        double const* p = points + i * stride;
        double const* q = points + (i - 1) * stride;
        double const d2 = (p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]);
        // Points that nearly coincide add nothing; without this test e = 0 would add 1 for them,
        // as pow(0, 0) is 1. The limit applies to the squared distance.
        parameters[i] = parameters[i - 1] + (d2 >= detail::kVanishing ? std::pow(d2, e / 2.0) : 0.0);
    }
    double const total = parameters[m - 1];
    // A single point, or points that all coincide, leave no length to divide by; the negated
    // comparison also refuses NaN.
    if (!(std::fabs(total) > detail::kVanishing))
        return 6;
    for (std::int64_t i = 0; i < m; ++i)
        parameters[i] /= total;
    return 0;
}

int spd_curv_input_check(std::int64_t capacity, std::int64_t m, double const* points, int* options, int& order,
                         std::int64_t& n, int& warnings)
{
    // No measured point at all is refused as well: the corrections below divide by the count.
    if (m < 1 || m > capacity / 10 || !points)
        return 5;
    // The conversion to unsigned makes negative values large, so one comparison refuses both sides
    // of the range 0 to 100.
    if (static_cast<unsigned>(options[1]) > 100u)
    {
        options[1] = 50;
        warnings |= kParametrisationWarning;
    }
    if (static_cast<unsigned>(options[4]) > 2u)
    {
        options[4] = 0;
        warnings |= kCloseStatusWarning;
    }
    if (order < 2 || order > 20)
    {
        order = 4;
        warnings |= kOrderWarning;
    }
    std::int64_t const S = MaxControlPoints(capacity);
    if (n < order || n > S || n > m || n * m > capacity)
    {
        // A nonzero flag asks for the given n and order to be reduced where possible; defaults
        // replace them only if n is below 1.
        int defaults = 1;
        load_bc_default_number_knots(capacity, m, order, n, defaults);
        warnings |= kControlPointWarning;
    }
    return 0;
}

// Chooses defaults on request or for unusable input, then limits n to both m and capacity / m, and
// order to n. With m = 20 and ample capacity the defaults are order 4 and n = 10; with m = 3 both
// end at 3.
void load_bc_default_number_knots(std::int64_t capacity, std::int64_t m, int& order, std::int64_t& n, int& defaults)
{
    if (m < 1)
        return;
    if (defaults == 0 || order < 1 || n < 1)
    {
        order = 4;
        n = std::max<std::int64_t>(4, m / 2);
        defaults = 1;
    }
    n = std::min(n, m);
    if (capacity / m <= n)
        n = capacity / m;
    order = static_cast<int>(std::min<std::int64_t>(order, n));
}

void bc_nurbs_c_set_weight(Point4D* ctrl, std::int64_t n, int status)
{
    if (status != 0)
        return;
    for (std::int64_t i = 0; i < n; ++i)
        ctrl[i].w = 1.0;
}

void bcOpenNURBSCurveLSQFit(std::int64_t m, std::int64_t nc, double const* points, double const* parameters, int k,
                            std::int64_t n, double const* knots, Point4D* ctrl, int& status)
{
    LeastSquaresFit(false, m, nc, points, parameters, k, n, knots, ctrl, status);
}

void bcClosedNURBSCurveLSQFit(std::int64_t m, std::int64_t nc, double const* points, double const* parameters,
                              int k, std::int64_t n, double const* knots, Point4D* ctrl, int& status)
{
    LeastSquaresFit(true, m, nc, points, parameters, k, n, knots, ctrl, status);
}

void spd_bc_nurbs_c_lsqf_from_mdata(int const* options, std::int64_t m, double const* points,
                                    double const* parameters, NURBSCurv& curve, int& status)
{
    if (status != 0)
        return;
    bc_nurbs_c_set_weight(curve.ctrl, curve.n_ctrl, status);
    // The fit routines reset their status argument, so they get a separate variable and a failure
    // is passed on as 16.
    int fit = 0;
    // A closed curve of n control points has n - k + 1 independent ones, as the last k - 1 repeat
    // the first. Close status 2 takes the open fit, although its knots are the unclamped ones.
    if (options[4] == 1)
        bcClosedNURBSCurveLSQFit(m, curve.n_ctrl - curve.order + 1, points, parameters, curve.order, curve.n_ctrl,
                                 curve.knots, curve.ctrl, fit);
    else
        bcOpenNURBSCurveLSQFit(m, curve.n_ctrl, points, parameters, curve.order, curve.n_ctrl, curve.knots,
                               curve.ctrl, fit);
    if (fit != 0)
        status = 16;
}

int spd_create_curve(std::int64_t m, double const* points, int* options, NURBSCurv& curve, spd_Comm const& comm)
{
    int warnings = 0;
    std::int64_t n = curve.n_ctrl;
    int order = curve.order;
    // The check works on copies of n and order, so a refused input leaves the curve unchanged.
    int const check = spd_curv_input_check(comm.capacity, m, points, options, order, n, warnings);
    if (check != 0)
        return check;
    curve.order = order;
    curve.n_ctrl = n;
    std::vector<double> parameters(static_cast<std::size_t>(m));
    // From here a nonzero status makes the later steps return without work. The knot and control
    // point arrays belong to the caller and need room for n + k and n entries after the
    // corrections above.
    int status = bc_mdata_parm(options[1] / 100.0, 3, m, points, parameters.data());
    load_knots_unif(curve.knots, curve.order, curve.n_ctrl, curve.t_min, curve.t_max, options[4], status);
    spd_bc_nurbs_c_lsqf_from_mdata(options, m, points, parameters.data(), curve, status);
    // An error takes precedence and drops the warnings; otherwise the corrected settings are
    // reported as bits, with 0 meaning none.
    return status != 0 ? status : warnings;
}

} // namespace Nurbs
