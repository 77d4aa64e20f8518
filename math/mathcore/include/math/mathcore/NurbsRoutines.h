#pragma once

#include "math/mathcore/NurbsRecords.h"

#include <cstdint>
#include <string>

// Free routines over the NURBS records: knot vectors, span search, basis functions, evaluation of curves
// and surfaces with their derivatives, knot insertion, degree elevation, splitting and least-squares
// fitting. They report through integer status codes and never throw:
//   5 bad measured points, 6 a parameter outside the knots or a degenerate parameterisation,
//   9 an insertion count not below the order, 16 a degenerate span, basis, weight or failed fit.
// A status argument passed by reference is in/out where stated: such a routine does nothing when it is
// already non-zero, so that a chain of calls stops at the first failure. The routines keep no state and
// may run on several threads at once on records that are not shared with a writer.
namespace Nurbs
{

// Knot vectors of order k for n control points. Kind 0: clamped uniform (k zeros, interior steps of
// 1 / (n - k + 1), k ones); kinds 1 and 2: periodic uniform with knots[k - 1] = 0 and knots[n] = 1.
// Then t_min = knots[k - 1] and t_max = knots[n] (for another kind read from the array as it is).
// Does nothing when status is non-zero.
void load_knots_unif(double* knots, int k, std::int64_t n, double& t_min, double& t_max, int kind, int& status);
// The clamped vector; returns n - k.
std::int64_t load_knots_unif_open(double* knots, int k, std::int64_t n);
// The periodic vector.
void load_knots_unif_close(double* knots, int k, std::int64_t n);

// The span j (k <= j <= n, knots[j - 1] <= u < knots[j]) of u; the last span of positive length at and
// beyond the end. status becomes 16 when every knot of the range is equal.
std::int64_t find_left(double u, std::int64_t n, int k, double const* knots, int& status);
// The k basis values of order k at u in span j (Cox-de Boor), the k - 1 values of order k - 1 into first
// (when given and k >= 2) and the k - 2 of order k - 2 into second (when given and k >= 3). Returns 16
// when a denominator vanishes (within 1e-11), else 0.
int bc_eval_b_code_sub(double u, int k, double const* knots, std::int64_t j, double* values, double* first,
                       double* second);
// Span, basis values and the weight sum (sum of ctrl weight times basis value) at u; does nothing when
// status is non-zero.
void bc_eval_b_code(double u, std::int64_t n, int k, double const* knots, Point4D const* ctrl, double& weightSum,
                    std::int64_t& span, double* values, int& status);

// Homogeneous value and derivatives up to order d (0, 1 or 2) into out[0 ... d]. Output 2 is the second
// derivative divided by (k - 1). Returns 0, or 16 for a degenerate knot difference or a d outside 0 ... 2
// (nothing written then).
int nurbs_curv_eval_4D(int d, int k, std::int64_t n, double const* knots, Point4D const* ctrl, double u,
                       Point4D* out);
// Cartesian value and derivatives by the quotient rule, output 2 again divided by (k - 1); 16 and nothing
// written when the weight at u vanishes (within 1e-11) or d is outside 0 ... 2.
int nurbs_curv_eval(int d, int k, std::int64_t n, double const* knots, Point4D const* ctrl, double u, Point* out);
int nurbs_curv_eval(int d, NURBSCurv const& curve, double u, Point* out);
// Homogeneous surface value and derivatives: d = 0: S; d = 1: S, Su, Sv; d = 2: S, Su, Suu, Sv, Svv, Suv.
// Returns 0, or 16 (nothing written for a d outside 0 ... 2).
int nurbs_surf_eval_4D(int d, NURBSSurf const& surface, double u, double v, Point4D* out);
// Cartesian: d = 1: S, Su, Sv; d = 2: S, Su, Sv, Suu, Svv, Suv. A vanishing weight gives zero vectors
// and 16.
int nurbs_surf_eval(int d, NURBSSurf const& surface, Point2D uv, Point* out);

// Inserts u r times, replacing both arrays and increasing n by r. Returns 6 for u outside the knots
// (nothing changed), 9 for r >= k, 0 and nothing changed for r < 1, otherwise the span status (0 or 16).
int nurbs_curv_insert_knot(int k, std::int64_t& n, double*& knots, Point4D*& ctrl, double u, int r);
// 0 for every input.
int get_multiplicity(double u, std::int64_t n, int k, double const* knots);
// The number of distinct values among the n + k knots (1 when n + k < 2).
std::int64_t number_different_knots(int k, std::int64_t n, double const* knots);
// n over k; 0 outside 0 <= k <= n.
std::int64_t Binomial(std::int64_t n, std::int64_t k);
// Raises the order of a clamped curve by t (replacing both arrays, updating k and n); the curve keeps
// its shape. Returns 0; a t below 1 changes nothing.
int nurbs_curv_elevate(int& k, std::int64_t& n, double*& knots, Point4D*& ctrl, int t);
// Splits at u (strictly inside the knots, else 6): the first curve (n, knots, ctrl) keeps the part
// before u with a clamped end, the second (n2, knots2, ctrl2; old arrays released, null accepted) gets
// the part after u. Returns the insertion status, or 16 when no span is found.
int nurbs_curv_split(double u, int k, std::int64_t& n, double*& knots, Point4D*& ctrl, std::int64_t& n2,
                     double*& knots2, Point4D*& ctrl2);

// Parameters of m points (x, y, z first, stride doubles apart): steps of distance^e, scaled to end at 1.
// Returns 0, or 6 when the total is at most 1e-11 (or m < 1).
int bc_mdata_parm(double e, std::int64_t stride, std::int64_t m, double const* points, double* parameters);
// Checks a fit request and corrects options (entry 1 exponent percent, entry 4 closure kind), the order
// and n, adding warnings 0x40, 0x80, 0x200 and 0x800. Returns 5 for a point count below 1 or above
// capacity / 10, or no points.
int spd_curv_input_check(std::int64_t capacity, std::int64_t m, double const* points, int* options, int& order,
                         std::int64_t& n, int& warnings);
// The default order and control-point count for m points.
void load_bc_default_number_knots(std::int64_t capacity, std::int64_t m, int& order, std::int64_t& n,
                                  int& defaults);
// Sets every weight to 1 unless status is non-zero.
void bc_nurbs_c_set_weight(Point4D* ctrl, std::int64_t n, int status);
// Least-squares fit of nc control points to m points (x, y, z triples) at the given parameters on the
// given knots; status 0 on success, 16 when a basis or the solve fails (control points then keep their
// coordinates).
void bcOpenNURBSCurveLSQFit(std::int64_t m, std::int64_t nc, double const* points, double const* parameters,
                            int k, std::int64_t n, double const* knots, Point4D* ctrl, int& status);
// The same for a closed curve: columns wrap modulo nc and the control points from nc on repeat the
// first ones.
void bcClosedNURBSCurveLSQFit(std::int64_t m, std::int64_t nc, double const* points, double const* parameters,
                              int k, std::int64_t n, double const* knots, Point4D* ctrl, int& status);
// Checks, parameterises, builds uniform knots and fits the curve to m points (m x 3 doubles). The curve's
// order and n may be lowered; its arrays must hold order + n knots and n points as given. Returns the
// error status, else the warning bits.
int spd_create_curve(std::int64_t m, double const* points, int* options, NURBSCurv& curve, spd_Comm const& comm);
// The weights and the fit alone on the caller's parameters and the curve's knots; does nothing when
// status is non-zero, and a failed fit becomes 16.
void spd_bc_nurbs_c_lsqf_from_mdata(int const* options, std::int64_t m, double const* points,
                                    double const* parameters, NURBSCurv& curve, int& status);
// The message of a status code (the last set warning bit wins); true when the low six bits hold an
// error. Code 0 leaves the message unchanged.
bool NURBS_ERROR_HANDLING(std::string& message, int status);

} // namespace Nurbs
