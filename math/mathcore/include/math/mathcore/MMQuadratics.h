#pragma once

#include "math/mathcore/MMPoint2d.h"

#include <cstdint>
#include <map>

// a x^2 + b x + c = 0 with its real roots. The default constructor leaves everything unset.
class MMQuadraticEquation
{
public:
    MMQuadraticEquation() {}
    // Stores the coefficients and solves at once.
    MMQuadraticEquation(double pa, double pb, double pc) : a(pa), b(pb), c(pc) { Solve(); }

    // discriminant = b^2 - 4ac. Negative: 0 roots, both roots 0, false. Otherwise 1 (zero discriminant)
    // or 2 roots, root1 = (-b - sqrt(disc)) / 2a, root2 = (-b + sqrt(disc)) / 2a, true. a = 0 is not
    // treated (the roots are then not finite).
    bool Solve();

    double a, b, c;
    double discriminant;
    double root1, root2;
    std::uint8_t numberOfRoots;
};

// y = a x^2 + b x + c. The default constructor leaves the coefficients unset.
class MM1dQuadratic
{
public:
    MM1dQuadratic() {}
    MM1dQuadratic(double pa, double pb, double pc) : _a(pa), _b(pb), _c(pc) {}
    void Set(double pa, double pb, double pc)
    {
        _a = pa;
        _b = pb;
        _c = pc;
    }

    double operator()(double x) const { return _a * x * x + _b * x + _c; }
    // All three coefficients differ by less than 2^-26.
    bool operator==(MM1dQuadratic const& o) const;
    // Least-squares fit through the samples (x -> y) by the normal equations and a Cholesky solve.
    // False with the coefficients untouched for two samples or fewer; false with the coefficients
    // holding the right-hand side when the normal matrix is not positive definite.
    bool FitThroughMap(std::map<double, double> const& samples);
    // Apex (x, y) of the parabola; false, outputs untouched, when a is exactly 0.
    bool GetTopOfQuadratic(double& x, double& y) const;
    // Outputs zeroed; false when a is exactly 0, else the coefficients and true.
    bool GetCoefficients(double& a, double& b, double& c) const;

private:
    double _a, _b, _c;
};

// z = a x^2 + b y^2 + c x y + d x + e y + f. The default constructor leaves the coefficients unset.
class MM2dQuadratic
{
public:
    MM2dQuadratic() {}
    MM2dQuadratic(double a, double b, double c, double d, double e, double f) : _k{a, b, c, d, e, f} {}
    virtual ~MM2dQuadratic() = default;

    double operator()(MMPoint2d<double> const& p) const;
    // Least-squares fit through the samples ((x, y) -> z); the coefficients are zeroed first. False
    // when the 6 x 6 normal matrix is not positive definite (too few or degenerate samples), the
    // coefficients then holding the right-hand side; else the result of the solve.
    bool FitThroughMap(std::map<MMPoint2d<double>, double> const& samples);
    // The six coefficients in the order x^2, y^2, xy, x, y, 1.
    double const* GetCoefficients() const { return _k; }

private:
    double _k[6];
};
