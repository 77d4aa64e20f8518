#pragma once

#include "math/mathcore/MMPoint2d.h"

#include <cstdint>
#include <memory>

// p(x, y) = sum of c(i, j) x^i y^j for i up to the degree in x and j up to the degree in y; c(i, j) is
// kept at i + (degreeX + 1) j. New coefficients are not initialised.
class MM2dPolynomial
{
public:
    // Degrees (0, 0): one coefficient.
    MM2dPolynomial();
    MM2dPolynomial(std::uint16_t degreeX, std::uint16_t degreeY);
    MM2dPolynomial(MM2dPolynomial const& other);
    virtual void Copy(MM2dPolynomial const& other);
    virtual MM2dPolynomial& operator=(MM2dPolynomial const& other);
    ~MM2dPolynomial() = default;

    // Reallocates (uninitialised) only when the coefficient count changes; otherwise the values stay and
    // are read with the new layout.
    void SetDegrees(std::uint16_t degreeX, std::uint16_t degreeY);
    std::uint16_t GetDegreeX() const { return _degreeX; }
    std::uint16_t GetDegreeY() const { return _degreeY; }
    // c(i, j): i the power of x, j the power of y; no bounds check.
    double& Coefficient(std::uint16_t i, std::uint16_t j) { return _c[i + (_degreeX + 1u) * j]; }
    double const& Coefficient(std::uint16_t i, std::uint16_t j) const { return _c[i + (_degreeX + 1u) * j]; }

    double Evaluate(MMPoint2d<double> const& p) const;
    // (dp/dx, dp/dy) at p; a component is 0 when the degree in that variable is 0.
    void EvaluateGradient(MMPoint2d<double>& g, MMPoint2d<double> const& p) const;
    // The mixed partial derivative of order (dx, dy) at p; 0 when dx or dy exceeds its degree.
    double EvaluateDerivative(MMPoint2d<double> const& p, std::uint16_t const& dx,
                              std::uint16_t const& dy) const;

private:
    std::size_t _Count() const { return (_degreeX + std::size_t(1)) * (_degreeY + std::size_t(1)); }

    std::uint16_t _degreeX = 0;
    std::uint16_t _degreeY = 0;
    std::unique_ptr<double[]> _c;
};
