#pragma once

// A function of one variable for the search routines.
class IFunction1D
{
public:
    // The function value at x.
    virtual double Evaluate(double x) const = 0;
    virtual ~IFunction1D() = default;
};

// One-dimensional search: bracketing, golden-section search and Ridders' root finding.
class MMNumericalMethods
{
public:
    // The sign s that multiplies every function value before comparisons: the routines minimise s * f.
    enum EXTREMUM
    {
        MINIMUM = 1,
        MAXIMUM = -1
    };

    // Downhill bracketing from the start points a and b (the caller passes them so that s * f descends
    // from a to b); c receives the outer point. Returns 0 when a bracket a, b, c was found, 1 when the
    // abscissa reached limit without one, 2 in root mode when a sign change lies between a and b.
    static int BracketExtremumOrRoot(double& c, double& a, double& b, EXTREMUM extremum,
                                     IFunction1D const& function, double limit, bool root);
    // Golden-section search in the bracketing triple a, b, c; returns the abscissa of the extremum.
    static double FindPointOfExtremum(double a, double b, double c, EXTREMUM extremum,
                                      IFunction1D const& function, double tolerance);
    // Ridders' method for a root between x1 and x2. Returns 0.0 when the ends do not bracket a root or
    // after 60 iterations (indistinguishable from a root at 0); an end whose value is exactly 0 is returned.
    static double FindRoot(double x1, double x2, IFunction1D const& function, double tolerance);
};
