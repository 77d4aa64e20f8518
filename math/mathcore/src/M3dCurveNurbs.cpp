/*
 * Keeps a NURBS curve in raw knot and control-point arrays, fits it to points and evaluates it
 * through the Nurbs routines. The object owns both arrays: _allocated says whether they exist, and
 * _Allocate frees the old pair before making a new one. Order and control-point count outlive the
 * arrays, so once their flags are set they carry over to later allocations. Evaluating without
 * arrays gives the origin.
 */
#include "math/mathcore/M3dCurveNurbs.h"

#include "math/mathcore/NurbsRoutines.h"

#include <algorithm>
#include <string>

M3dCurveNurbs::M3dCurveNurbs(M3dCurveNurbs const& other) : M3dCurve(other), _defaultOrder(other._defaultOrder)
{
    _Copy(other);
}

M3dCurveNurbs& M3dCurveNurbs::operator=(M3dCurveNurbs const& other)
{
    if (this != &other)
        _Copy(other);
    return *this;
}

M3dCurveNurbs::~M3dCurveNurbs()
{
    _DeleteNURBSCurv();
}

void M3dCurveNurbs::_Copy(M3dCurveNurbs const& other)
{
    if (!other._allocated)
        return;
    _DeleteNURBSCurv();
    _curve.order = other._curve.order;
    _curve.n_ctrl = other._curve.n_ctrl;
    // Both flags must be set before _InitNURBSCurv, or it would overwrite the copied order with
    // _defaultOrder and the count with its argument. Order 4 with 10 control points gives 14
    // knots.
    _orderSet = true;
    _countSet = true;
    _InitNURBSCurv(static_cast<unsigned>(other._curve.n_ctrl));
    std::copy(other._curve.knots, other._curve.knots + (_curve.order + _curve.n_ctrl), _curve.knots);
    std::copy(other._curve.ctrl, other._curve.ctrl + _curve.n_ctrl, _curve.ctrl);
}

// Order, count and their flags stay as they are, which _Copy and _Fit rely on when they
// reallocate.
void M3dCurveNurbs::_DeleteNURBSCurv()
{
    if (!_allocated)
        return;
    delete[] _curve.knots;
    delete[] _curve.ctrl;
    _curve.knots = nullptr;
    _curve.ctrl = nullptr;
    _knotCapacity = _pointCapacity = 0;
    _allocated = false;
}

void M3dCurveNurbs::_Allocate(std::int64_t knots, std::int64_t points)
{
    _DeleteNURBSCurv();
    _curve.knots = new double[static_cast<size_t>(std::max<std::int64_t>(knots, 1))]();
    _curve.ctrl = new Nurbs::Point4D[static_cast<size_t>(std::max<std::int64_t>(points, 1))]();
    _knotCapacity = knots;
    _pointCapacity = points;
    _allocated = true;
}

// The argument counts only while _countSet is false; after that the stored count wins, whatever
// the caller passes.
Nurbs::Point4D* M3dCurveNurbs::_InitNURBSCurv(unsigned count)
{
    if (!_orderSet)
    {
        _curve.order = _defaultOrder;
        _orderSet = true;
    }
    if (!_countSet)
    {
        _curve.n_ctrl = count;
        _countSet = true;
    }
    _Allocate(_curve.order + _curve.n_ctrl, _curve.n_ctrl);
    _curve.t_min = _start;
    _curve.t_max = _end;
    return _curve.ctrl;
}

// Finds the first knot not below t among the first n_ctrl knots and returns true only if it lies
// strictly above t. With knots 0, 0, 1, 2 there, t = 0.5 gives i = 2 and true, while t = 1 gives i
// = 2 and false.
bool M3dCurveNurbs::BeforeKnot(unsigned& i, double t) const
{
    unsigned const count = _allocated ? static_cast<unsigned>(_curve.n_ctrl) : 0u;
    i = 0;
    while (i < count && _curve.knots[i] < t)
        ++i;
    return i < count && _curve.knots[i] > t;
}

// Needs d from 0 to 2, since p has three entries, and room for d + 1 points in out.
int M3dCurveNurbs::_Evaluate(int d, MMPoint3d<double>* out, double t) const
{
    for (int i = 0; i <= d; ++i)
        out[i] = MMPoint3d<double>();
    if (!_allocated || _curve.n_ctrl < 1)
        return 0;
    // A vanishing weight writes nothing: the outputs then stay at the origin.
    Nurbs::Point p[3] = {};
    Nurbs::nurbs_curv_eval(d, _curve, t, p);
    for (int i = 0; i <= d; ++i)
        out[i] = MMPoint3d<double>(p[i].x, p[i].y, p[i].z);
    return 0;
}

int M3dCurveNurbs::EvaluatePosition(MMPoint3d<double>& position, double t) const
{
    MMPoint3d<double> out[1];
    _Evaluate(0, out, t);
    position = out[0];
    return 0;
}

int M3dCurveNurbs::EvaluateSpeed(MMPoint3d<double>& position, MMPoint3d<double>& first, double t) const
{
    MMPoint3d<double> out[2];
    _Evaluate(1, out, t);
    position = out[0];
    first = out[1];
    return 0;
}

int M3dCurveNurbs::EvaluateAcceleration(MMPoint3d<double>& position, MMPoint3d<double>& first,
                                        MMPoint3d<double>& second, double t) const
{
    MMPoint3d<double> out[3];
    _Evaluate(2, out, t);
    position = out[0];
    first = out[1];
    // Doubling turns a quadratic Taylor coefficient into a second derivative: for t squared, 1
    // becomes 2. Direct callers of _Evaluate get the undoubled value.
    second = out[2] * 2.0;
    return 0;
}

// Appends the start and the two third points of each distinct knot span: knots 0, 0, 3, 6 over the
// range 0 to 6 give 0, 1, 2, 3, 4, 5 and finally 6. Repeated knots fail c > b and add nothing.
void M3dCurveNurbs::_SegmentMinimal(std::vector<double>& parameters) const
{
    if (!_allocated || _curve.n_ctrl < 1)
        return;
    std::int64_t const count = _curve.order + _curve.n_ctrl;
    double b = _start;
    while (b < _end)
    {
        bool advanced = false;
        for (std::int64_t i = 0; i < count; ++i)
        {
            double const c = _curve.knots[i];
            // Knots past the range end (those of a periodic vector) give no samples.
            if (c > b && c <= _end)
            {
                parameters.insert(parameters.end(), {b, b + (c - b) / 3.0, b + 2.0 * (c - b) / 3.0});
                b = c;
                advanced = true;
            }
        }
        // With no knot left between b and _end, b would stay put and the loop would not end.
        if (!advanced)
            break;
    }
    parameters.push_back(_end);
}

bool M3dCurveNurbs::_Fit(std::vector<MMPoint3d<double>> const& points)
{
    // An empty fit would fix the control-point count at zero for every later fit.
    if (points.empty())
        return true;
    std::int64_t const m = static_cast<std::int64_t>(points.size());
    std::vector<double> values;
    values.reserve(points.size() * 3);
    for (MMPoint3d<double> const& p : points)
        values.insert(values.end(), {p.x, p.y, p.z});
    int options[10] = {14, 0, 0, 0, _closed ? 1 : 0, 0, 0, 0, 0, 0};
    Nurbs::spd_Comm const comm{nullptr, 0x200000};
    _InitNURBSCurv(static_cast<unsigned>(m));

    // The input check may correct the order and the count; the arrays must hold what it settles on.
    int probeOptions[10];
    std::copy(options, options + 10, probeOptions);
    int order = _curve.order, warnings = 0;
    std::int64_t n = _curve.n_ctrl;
    if (Nurbs::spd_curv_input_check(comm.capacity, m, values.data(), probeOptions, order, n, warnings) == 0 &&
        (order + n > _knotCapacity || n > _pointCapacity))
    {
        std::int64_t const keepOrder = _curve.order, keepCount = _curve.n_ctrl;
        // Taking the larger sizes leaves room for the order and count still stored in _curve as
        // well as for the corrected ones.
        _Allocate(std::max<std::int64_t>(order + n, keepOrder + keepCount), std::max(n, keepCount));
    }

    int const status = Nurbs::spd_create_curve(m, values.data(), options, _curve, comm);
    std::string message;
    return Nurbs::NURBS_ERROR_HANDLING(message, status);
}
