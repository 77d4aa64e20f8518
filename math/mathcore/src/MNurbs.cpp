/*
 * Evaluates one-dimensional NURBS curves and their first two derivatives from explicit polynomials
 * prepared at construction. Basis functions are built as piecewise polynomials over the knots,
 * scaled by the control values and summed into one spline, which is then differentiated twice.
 * MNurbs holds two such splines, one of value times weight and one of the weights, and divides
 * them on evaluation unless all weights are 1. Order is the degree plus one, so order 4 means
 * cubic pieces.
 */
#include "math/mathcore/MNurbs.h"

#include <cmath>

namespace
{

constexpr double kKnotTolerance = 1e-11;

} // namespace

// ---- MPolynom

MNurbs::MPolynom::MPolynom(double c0) : _coefficients{c0} {}

// Coefficients are stored lowest power first. Writing past the end pads the gap with zeros; a
// negative index is ignored.
void MNurbs::MPolynom::SetCoefficient(int i, double v)
{
    if (i < 0)
        return;
    if (static_cast<size_t>(i) >= _coefficients.size())
        _coefficients.resize(static_cast<size_t>(i) + 1, 0.0);
    _coefficients[static_cast<size_t>(i)] = v;
}

double MNurbs::MPolynom::Coefficient(int i) const
{
    if (i < 0 || static_cast<size_t>(i) >= _coefficients.size())
        return 0.0;
    return _coefficients[static_cast<size_t>(i)];
}

// Reflects the storage size and may exceed the true degree, because Differentiate keeps the size
// and leaves a zero on top.
int MNurbs::MPolynom::Degree() const
{
    return static_cast<int>(_coefficients.size()) - 1;
}

double MNurbs::MPolynom::Calculate(double x) const
{
    double value = 0.0;
    for (size_t i = _coefficients.size(); i-- > 0;)
        value = value * x + _coefficients[i];
    return value;
}

void MNurbs::MPolynom::Differentiate()
{
    // Ascending order matters: each slot is read before it is overwritten. 5 + 3x + 2x^2, stored
    // as {5, 3, 2}, becomes {3, 4, 0}.
    for (size_t i = 1; i < _coefficients.size(); ++i)
        _coefficients[i - 1] = static_cast<double>(i) * _coefficients[i];
    _coefficients.back() = 0.0;
}

MNurbs::MPolynom& MNurbs::MPolynom::operator+=(MPolynom const& other)
{
    if (other._coefficients.size() > _coefficients.size())
        _coefficients.resize(other._coefficients.size(), 0.0);
    for (size_t i = 0; i < other._coefficients.size(); ++i)
        _coefficients[i] += other._coefficients[i];
    return *this;
}

MNurbs::MPolynom& MNurbs::MPolynom::operator*=(double f)
{
    for (double& c : _coefficients)
        c *= f;
    return *this;
}

MNurbs::MPolynom& MNurbs::MPolynom::operator*=(MPolynom const& other)
{
    std::vector<double> const original = _coefficients;
    // Sizes n and m give n + m - 1 coefficients. The product is built apart from both operands, so
    // multiplying a polynomial by itself works.
    std::vector<double> product(original.size() + other._coefficients.size() - 1, 0.0);
    for (size_t i = 0; i < other._coefficients.size(); ++i)
        for (size_t j = 0; j < original.size(); ++j)
            product[i + j] += original[j] * other._coefficients[i];
    _coefficients = std::move(product);
    return *this;
}

// ---- MPartialPolynom

MNurbs::MPartialPolynom::MPartialPolynom(std::vector<double> const& knots, std::vector<MPolynom> const& polynoms)
    : _knots(knots), _polynoms(polynoms)
{
    // Each knot interval has its own polynomial, so there is exactly one more knot than
    // polynomials; Calculate relies on this when indexing.
    if (_polynoms.size() + 1 != _knots.size())
        throw MWrongCountsException(static_cast<int>(_knots.size()), static_cast<int>(_polynoms.size()));
}

double MNurbs::MPartialPolynom::Calculate(double x) const
{
    if (_knots.size() < 2 || x < _knots.front() || x > _knots.back())
        return 0.0;
    size_t interval = _polynoms.size();
    // An interval includes its left knot but not its right, and zero-length intervals from
    // repeated knots are passed over. With knots {0, 0, 1, 2, 2}, x = 0 picks interval 1, while x
    // = 2 finds no larger knot and steps back from interval 3 to 2.
    for (size_t i = 1; i < _knots.size(); ++i)
        if (_knots[i] > x)
        {
            interval = i - 1;
            break;
        }
    if (interval == _polynoms.size())
    {
        // x is the last knot: the last interval of positive length.
        interval = _polynoms.size() - 1;
        while (interval > 0 && !(_knots[interval] < _knots[interval + 1]))
            --interval;
    }
    return _polynoms[interval].Calculate(x);
}

MNurbs::MPartialPolynom MNurbs::MPartialPolynom::Derivative() const
{
    MPartialPolynom result(*this);
    for (MPolynom& p : result._polynoms)
        p.Differentiate();
    return result;
}

// The operators call this before changing anything, so a throw leaves the left operand as it was.
// The negated comparison makes a NaN knot count as different.
void MNurbs::MPartialPolynom::_CheckSameKnots(MPartialPolynom const& other) const
{
    if (_knots.size() != other._knots.size())
        throw MDifferentKnotSet();
    for (size_t i = 0; i < _knots.size(); ++i)
        if (!(std::fabs(_knots[i] - other._knots[i]) < kKnotTolerance))
            throw MDifferentKnotSet();
}

MNurbs::MPartialPolynom& MNurbs::MPartialPolynom::operator+=(MPartialPolynom const& other)
{
    _CheckSameKnots(other);
    for (size_t i = 0; i < _polynoms.size(); ++i)
        _polynoms[i] += other._polynoms[i];
    return *this;
}

MNurbs::MPartialPolynom MNurbs::MPartialPolynom::operator+(MPartialPolynom const& other) const
{
    MPartialPolynom result(*this);
    result += other;
    return result;
}

MNurbs::MPartialPolynom MNurbs::MPartialPolynom::operator*(double f) const
{
    MPartialPolynom result(*this);
    for (MPolynom& p : result._polynoms)
        p *= f;
    return result;
}

MNurbs::MPartialPolynom MNurbs::MPartialPolynom::operator*(MPolynom const& p) const
{
    MPartialPolynom result(*this);
    result *= p;
    return result;
}

MNurbs::MPartialPolynom& MNurbs::MPartialPolynom::operator*=(MPolynom const& p)
{
    for (MPolynom& own : _polynoms)
        own *= p;
    return *this;
}

MNurbs::MPartialPolynom& MNurbs::MPartialPolynom::operator*=(MPartialPolynom const& other)
{
    _CheckSameKnots(other);
    for (size_t i = 0; i < _polynoms.size(); ++i)
        _polynoms[i] *= other._polynoms[i];
    return *this;
}

// ---- MNonRationalNurbs

std::vector<MNurbs::MPartialPolynom> MNurbs::MNonRationalNurbs::CreateBSplineBasis(std::vector<double> const& knots,
                                                                                   int order)
{
    // Cox-de Boor recursion. Order 1 has one function per interval, 1 there and 0 elsewhere; each
    // higher order combines neighbours and loses one function, leaving knots.size() - order of
    // them.
    std::vector<MPartialPolynom> basis;
    if (knots.size() < 2 || order < 1)
        return basis;
    size_t const intervals = knots.size() - 1;
    for (size_t i = 0; i < intervals; ++i)
    {
        std::vector<MPolynom> polynoms(intervals, MPolynom(0.0));
        polynoms[i] = MPolynom(1.0);
        basis.emplace_back(knots, polynoms);
    }
    for (int k = 2; k <= order; ++k)
    {
        std::vector<MPartialPolynom> next;
        for (size_t j = 0; j + 1 < basis.size(); ++j)
        {
            double const da = knots[j + static_cast<size_t>(k) - 1] - knots[j];
            double const db = knots[j + static_cast<size_t>(k)] - knots[j + 1];
            // Repeated knots make these differences zero; the affected term is then dropped
            // instead of divided by zero.
            double const alpha = std::fabs(da) < kKnotTolerance ? 0.0 : 1.0 / da;
            double const beta = std::fabs(db) < kKnotTolerance ? 0.0 : 1.0 / db;
            // a is the rising factor (x - knots[j]) * alpha, b the falling factor (knots[j + k] -
            // x) * beta. Knots {0, 0, 1, 1} with order 2 yield 1 - x and x on [0, 1].
            MPolynom a(-knots[j] * alpha);
            a.SetCoefficient(1, alpha);
            MPolynom b(knots[j + static_cast<size_t>(k)] * beta);
            b.SetCoefficient(1, -beta);
            next.push_back(basis[j] * a + basis[j + 1] * b);
        }
        basis = std::move(next);
    }
    return basis;
}

MNurbs::MPartialPolynom MNurbs::MNonRationalNurbs::CreateSpline(std::vector<double> const& knots,
                                                                std::vector<double> const& values, int order)
{
    // Must come first, since the next test casts order to an unsigned type. That test pairs each
    // value with one basis function and ensures at least one knot, so knots.size() - 1 cannot
    // wrap.
    if (order < 1)
        throw MNonPositiveOrderException(order);
    if (knots.size() != values.size() + static_cast<size_t>(order))
        throw MWrongCountsException(static_cast<int>(knots.size()), static_cast<int>(values.size()), order);
    MPartialPolynom spline(knots, std::vector<MPolynom>(knots.size() - 1, MPolynom(0.0)));
    std::vector<MPartialPolynom> const basis = CreateBSplineBasis(knots, order);
    for (size_t i = 0; i < basis.size() && i < values.size(); ++i)
        spline += basis[i] * values[i];
    return spline;
}

// Each derivative is taken from the member before it, so the class must declare _spline, _first
// and _second in that order; C++ initialises members in declaration order.
MNurbs::MNonRationalNurbs::MNonRationalNurbs(std::vector<double> const& knots, std::vector<double> const& values,
                                             int order)
    : _spline(CreateSpline(knots, values, order)), _first(_spline.Derivative()), _second(_first.Derivative())
{
}

double MNurbs::MNonRationalNurbs::Position(double x) const
{
    return _spline.Calculate(x);
}

double MNurbs::MNonRationalNurbs::Speed(double x) const
{
    return _first.Calculate(x);
}

double MNurbs::MNonRationalNurbs::Acceleration(double x) const
{
    return _second.Calculate(x);
}

// ---- MNurbs

std::vector<double> MNurbs::PrepareControlValuesForNumerator(std::vector<std::pair<double, double>> const& values)
{
    // A value of 2 with weight 3 contributes 6 here and 3 to the denominator.
    std::vector<double> result;
    result.reserve(values.size());
    for (auto const& [value, weight] : values)
        result.push_back(value * weight);
    return result;
}

std::vector<double> MNurbs::PrepareControlValuesForDenominator(std::vector<std::pair<double, double>> const& values)
{
    std::vector<double> result;
    result.reserve(values.size());
    for (auto const& value : values)
        result.push_back(value.second);
    return result;
}

// Unit weights let the curve skip the division and use the numerator alone. An empty list also
// counts as polynomial, and a NaN weight does not.
bool MNurbs::IsPolynomial(std::vector<std::pair<double, double>> const& values)
{
    for (auto const& value : values)
        if (!(std::fabs(value.second - 1.0) < kKnotTolerance))
            return false;
    return true;
}

MNurbs::MNurbs(std::vector<double> const& knots, std::vector<std::pair<double, double>> const& values, int order)
    : _numerator(knots, PrepareControlValuesForNumerator(values), order),
      _denominator(knots, PrepareControlValuesForDenominator(values), order), _polynomial(IsPolynomial(values))
{
    // Equal neighbours are allowed; only a decrease is rejected. Order and count errors are thrown
    // earlier, by the member initialisers.
    for (size_t i = 1; i < knots.size(); ++i)
        if (knots[i - 1] > knots[i])
            throw MUnsortedKnots();
}

double MNurbs::Position(double x) const
{
    if (_polynomial)
        return _numerator.Position(x);
    // The quotient needs x within the knot range, since both splines evaluate to 0 outside it.
    return _numerator.Position(x) / _denominator.Position(x);
}

double MNurbs::Speed(double x) const
{
    if (_polynomial)
        return _numerator.Speed(x);
    // Comes from differentiating Position * denominator = numerator and solving for the derivative
    // of Position, which saves squaring the denominator.
    return (_numerator.Speed(x) - Position(x) * _denominator.Speed(x)) / _denominator.Position(x);
}

double MNurbs::Acceleration(double x) const
{
    if (_polynomial)
        return _numerator.Acceleration(x);
    // The same identity differentiated twice; the mixed term appears two times, hence the factor
    // 2.
    return (_numerator.Acceleration(x) - 2.0 * Speed(x) * _denominator.Speed(x) -
            Position(x) * _denominator.Acceleration(x)) /
           _denominator.Position(x);
}
