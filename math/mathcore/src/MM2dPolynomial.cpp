/*
 * Evaluates a polynomial in x and y, and its partial derivatives, from a flat grid of
 * coefficients. The factor of x^i y^j sits at i + (_degreeX + 1) * j, so changing _degreeX changes
 * what each position means. Apart from copying, construction and resizing leave coefficients
 * unset, and they must be filled before evaluation.
 */
#include "math/mathcore/MM2dPolynomial.h"

#include <algorithm>
#include <vector>

MM2dPolynomial::MM2dPolynomial() : _c(std::make_unique_for_overwrite<double[]>(1)) {}

MM2dPolynomial::MM2dPolynomial(std::uint16_t degreeX, std::uint16_t degreeY)
    : _degreeX(degreeX), _degreeY(degreeY), _c(std::make_unique_for_overwrite<double[]>(_Count()))
{
}

MM2dPolynomial::MM2dPolynomial(MM2dPolynomial const& other)
    : _degreeX(other._degreeX), _degreeY(other._degreeY),
      _c(std::make_unique_for_overwrite<double[]>(_Count()))
{
    std::copy(other._c.get(), other._c.get() + _Count(), _c.get());
}

void MM2dPolynomial::Copy(MM2dPolynomial const& other)
{
    if (this == &other)
        return;
    SetDegrees(other._degreeX, other._degreeY);
    std::copy(other._c.get(), other._c.get() + _Count(), _c.get());
}

MM2dPolynomial& MM2dPolynomial::operator=(MM2dPolynomial const& other)
{
    Copy(other);
    return *this;
}

// The buffer is replaced only if the number of coefficients changes. Going from degrees (1, 3) to
// (3, 1) keeps all 8 values, but position 2 then belongs to x^2 instead of y, so the coefficients
// need setting again.
void MM2dPolynomial::SetDegrees(std::uint16_t degreeX, std::uint16_t degreeY)
{
    std::size_t const before = _Count();
    _degreeX = degreeX;
    _degreeY = degreeY;
    if (_Count() != before)
        _c = std::make_unique_for_overwrite<double[]>(_Count());
}

namespace
{

// Horner-free evaluation of a coefficient grid with powers built by repeated multiplication.
double _EvaluateGrid(double const* c, std::size_t nx, std::size_t ny, double x, double y)
{
    // Starting the powers at 1 makes the constant term right even at x = 0 or y = 0. Coefficients
    // 1, 2, 3, 4 on a 2 by 2 grid at (2, 3) give 1 + 4 + 9 + 24 = 38.
    double sum = 0.0;
    double yj = 1.0;
    for (std::size_t j = 0; j < ny; ++j)
    {
        double xi = 1.0;
        for (std::size_t i = 0; i < nx; ++i)
        {
            sum += c[i + nx * j] * xi * yj;
            xi *= x;
        }
        yj *= y;
    }
    return sum;
}

} // namespace

double MM2dPolynomial::Evaluate(MMPoint2d<double> const& p) const
{
    return _EvaluateGrid(_c.get(), _degreeX + 1u, _degreeY + 1u, p.x, p.y);
}

void MM2dPolynomial::EvaluateGradient(MMPoint2d<double>& g, MMPoint2d<double> const& p) const
{
    g.x = EvaluateDerivative(p, 1, 0);
    g.y = EvaluateDerivative(p, 0, 1);
}

double MM2dPolynomial::EvaluateDerivative(MMPoint2d<double> const& p, std::uint16_t const& dx,
                                          std::uint16_t const& dy) const
{
    // Differentiating beyond the degree gives zero, and returning here also keeps the subtractions
    // below from going negative.
    if (dx > _degreeX || dy > _degreeY)
        return 0.0;
    std::size_t const nx = _degreeX - dx + 1u;
    std::size_t const ny = _degreeY - dy + 1u;
    std::vector<double> derived(nx * ny);
    for (std::size_t j = 0; j < ny; ++j)
        for (std::size_t i = 0; i < nx; ++i)
        {
            // (dx + i)! / i! and (dy + j)! / j!
            double fx = 1.0, fy = 1.0;
            // For dx = 2 and i = 1 the factor is 2 * 3 = 6, as the second derivative of x^3 is 6x.
            // With dx = 0 the loop is empty and the factor stays 1.
            for (std::size_t k = i + 1; k <= i + dx; ++k)
                fx *= static_cast<double>(k);
            for (std::size_t k = j + 1; k <= j + dy; ++k)
                fy *= static_cast<double>(k);
            derived[i + nx * j] =
                Coefficient(static_cast<std::uint16_t>(dx + i), static_cast<std::uint16_t>(dy + j)) * fx * fy;
        }
    return _EvaluateGrid(derived.data(), nx, ny, p.x, p.y);
}
