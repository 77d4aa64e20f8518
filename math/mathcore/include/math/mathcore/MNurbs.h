#pragma once

#include <stdexcept>
#include <utility>
#include <vector>

// A scalar NURBS function of one parameter kept as explicit piecewise polynomials: the quotient of two
// non-rational splines (numerator: control values times weights; denominator: the weights), each with
// its first and second derivative. Evaluation after construction is const and may run on several
// threads at once. Wrong input throws the exceptions below (derived from the standard logic errors).
class MNurbs
{
public:
    // A polynomial c0 + c1 x + c2 x^2 ..., always at least one coefficient.
    class MPolynom
    {
    public:
        // The constant polynomial c0.
        explicit MPolynom(double c0 = 0.0);
        // c_i = v; a negative i is ignored, an i beyond the size grows the polynomial with zeros.
        void SetCoefficient(int i, double v);
        // c_i, 0 outside the coefficients.
        double Coefficient(int i) const;
        // The coefficient count less one (top zeros included).
        int Degree() const;
        // Horner evaluation.
        double Calculate(double x) const;
        // In place; the size does not change (the top coefficient becomes 0).
        void Differentiate();
        MPolynom& operator+=(MPolynom const& other);
        MPolynom& operator*=(double f);
        // The product; the size becomes the sum of both sizes less one.
        MPolynom& operator*=(MPolynom const& other);

    private:
        std::vector<double> _coefficients;
    };

    // Thrown when the knot vector decreases somewhere.
    class MUnsortedKnots : public std::invalid_argument
    {
    public:
        MUnsortedKnots() : std::invalid_argument("knot vector must be sorted in nondecreasing order") {}
    };
    // Thrown for an order below 1.
    class MNonPositiveOrderException : public std::invalid_argument
    {
    public:
        explicit MNonPositiveOrderException(int order)
            : std::invalid_argument("order must be positive"), _order(order)
        {
        }
        int Order() const { return _order; }

    private:
        int _order;
    };
    // Thrown when the knot count is not the control-value count plus the order.
    class MWrongCountsException : public std::invalid_argument
    {
    public:
        MWrongCountsException(int knots, int values, int order)
            : std::invalid_argument("count of knots must be equal to control points count + order"), _knots(knots),
              _values(values), _order(order)
        {
        }
        int KnotCount() const { return _knots; }
        int ControlValueCount() const { return _values; }
        int Order() const { return _order; }

    private:
        int _knots, _values, _order;
    };
    // A fault of the caller's logic rather than of the data.
    class MInternalLogicError : public std::logic_error
    {
    public:
        explicit MInternalLogicError(char const* message) : std::logic_error(message) {}
    };

    // Polynomial i applies on [knot i, knot i + 1); there is one polynomial fewer than knots.
    class MPartialPolynom
    {
    public:
        class MWrongCountsException : public MInternalLogicError
        {
        public:
            MWrongCountsException(int knots, int polynoms)
                : MInternalLogicError("polynoms count must be 1 less than knots count"), _knots(knots),
                  _polynoms(polynoms)
            {
            }
            int KnotCount() const { return _knots; }
            int PolynomCount() const { return _polynoms; }

        private:
            int _knots, _polynoms;
        };
        class MDifferentKnotSet : public MInternalLogicError
        {
        public:
            MDifferentKnotSet()
                : MInternalLogicError("knot sets must be identical to work with two MPartialPolynom's")
            {
            }
        };

        // Copies both; throws MWrongCountsException unless there is one polynomial fewer than knots.
        MPartialPolynom(std::vector<double> const& knots, std::vector<MPolynom> const& polynoms);
        // 0 outside [first knot, last knot]; at the last knot the last interval of positive length.
        double Calculate(double x) const;
        // Every polynomial differentiated.
        MPartialPolynom Derivative() const;
        // Interval-wise sums and products; the knots must agree within 1e-11 (else MDifferentKnotSet).
        MPartialPolynom& operator+=(MPartialPolynom const& other);
        MPartialPolynom operator+(MPartialPolynom const& other) const;
        MPartialPolynom operator*(double f) const;
        MPartialPolynom operator*(MPolynom const& p) const;
        MPartialPolynom& operator*=(MPolynom const& p);
        MPartialPolynom& operator*=(MPartialPolynom const& other);

        std::vector<double> const& Knots() const { return _knots; }
        std::vector<MPolynom> const& Polynoms() const { return _polynoms; }

    private:
        void _CheckSameKnots(MPartialPolynom const& other) const;

        std::vector<double> _knots;
        std::vector<MPolynom> _polynoms;
    };

    // A spline with its first and second derivative over the same knots.
    class MNonRationalNurbs
    {
    public:
        // Throws MNonPositiveOrderException or MWrongCountsException (see CreateSpline).
        MNonRationalNurbs(std::vector<double> const& knots, std::vector<double> const& values, int order);
        // The spline sum of values[i] N_i; throws for an order below 1 or a knot count other than values +
        // order.
        static MPartialPolynom CreateSpline(std::vector<double> const& knots, std::vector<double> const& values,
                                            int order);
        // The knot count less order basis functions of the order, each over all the knots.
        static std::vector<MPartialPolynom> CreateBSplineBasis(std::vector<double> const& knots, int order);
        double Position(double x) const;
        double Speed(double x) const;
        double Acceleration(double x) const;

    private:
        MPartialPolynom _spline;
        MPartialPolynom _first;
        MPartialPolynom _second;
    };

    // Control values are (value, weight) pairs. Throws MNonPositiveOrderException, MWrongCountsException
    // or, after both splines were built, MUnsortedKnots.
    MNurbs(std::vector<double> const& knots, std::vector<std::pair<double, double>> const& values, int order);
    static std::vector<double> PrepareControlValuesForNumerator(std::vector<std::pair<double, double>> const& values);
    static std::vector<double> PrepareControlValuesForDenominator(std::vector<std::pair<double, double>> const& values);
    // True when every weight differs from 1 by less than 1e-11.
    static bool IsPolynomial(std::vector<std::pair<double, double>> const& values);
    // The value and its derivatives (the numerator alone when polynomial; outside the knots a rational
    // function divides 0 by 0).
    double Position(double x) const;
    double Speed(double x) const;
    double Acceleration(double x) const;

private:
    MNonRationalNurbs _numerator;
    MNonRationalNurbs _denominator;
    bool _polynomial;
};
