/*
 * Searches a function of one variable for an extremum or a root. BracketExtremumOrRoot walks
 * downhill until three points enclose a minimum, and FindPointOfExtremum narrows such a triple; a
 * pair that straddles zero suits FindRoot. The two extremum searches multiply the function by the
 * value of extremum, so a negative value turns a maximum into a minimum.
 */
#include "math/mathcore/MMNumericalMethods.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr double kGold = 1.618034;
constexpr double kGoldR = 0.618034;
constexpr double kGoldC = 0.381966;
constexpr double kTiny = 1e-20;
constexpr double kGrowLimit = 100.0;
constexpr double kNoAnswer = -1.1111e30;
constexpr int kMaxRootIterations = 60;

// True when b's sign (zero counting as positive) turns a into a different value: the sign test of
// Ridders' bracket update.
bool _SignDiffers(double a, double b)
{
    return (b >= 0.0 ? std::fabs(a) : -std::fabs(a)) != a;
}

} // namespace

// a and b are the start, and c is only an output. The points are not swapped, so the scaled
// function has to fall from a to b. Returns 0 when it rises again from b to c, 1 once the search
// reaches limit, and 2 when root is set and a and b straddle zero.
int MMNumericalMethods::BracketExtremumOrRoot(double& c, double& a, double& b, EXTREMUM extremum,
                                              IFunction1D const& function, double limit, bool root)
{
    double const s = static_cast<double>(extremum);
    auto f = [&](double x) { return s * function.Evaluate(x); };
    double fa = f(a);
    double fb = f(b);
    c = b + kGold * (b - a);
    double fc = f(c);
    for (;;)
    {
        if (fb < fc)
            return 0;
        if (root && fa * fb <= 0.0)
            return 2;
        double const r = (b - a) * (fb - fc);
        double const q = (b - c) * (fb - fa);
        double const diff = q - r;
        double const den = 2.0 * (diff >= 0.0 ? 1.0 : -1.0) * std::max(std::fabs(diff), kTiny);
        // Vertex of the parabola through the three points; kTiny keeps den from zero when they lie
        // on a line. For (x - 3)^2 with a = 0 and b = 1, c is 2.618 and u is 3, which leads to the
        // triple 2.618, 3, 3.618.
        double u = b - ((b - c) * q - (b - a) * r) / den;
        double const ulim = b + kGrowLimit * (c - b);
        double fu;
        if ((b - u) * (u - c) > 0.0)
        {
            fu = f(u);
            if (fu < fc)
            {
                a = b;
                b = u;
                return 0;
            }
            if (fu > fb)
            {
                c = u;
                return 0;
            }
            u = c + kGold * (c - b);
            fu = f(u);
        }
        else if ((c - u) * (u - ulim) > 0.0)
        {
            fu = f(u);
            if (fu < fc)
            {
                double const previousFc = fc;
                double const previousFu = fu;
                b = c;
                c = u;
                u = c + kGold * (c - b);
                if (root && fa * previousFc <= 0.0)
                    return 2;
                fb = previousFc;
                fc = previousFu;
                fu = f(u);
            }
        }
        else if ((u - ulim) * (ulim - c) >= 0.0)
        {
            u = ulim;
            fu = f(u);
        }
        else
        {
            u = c + kGold * (c - b);
            fu = f(u);
        }
        a = b;
        b = c;
        c = u;
        fa = fb;
        fb = fc;
        fc = fu;
        if (u >= limit)
            return 1;
    }
}

double MMNumericalMethods::FindPointOfExtremum(double a, double b, double c, EXTREMUM extremum,
                                               IFunction1D const& function, double tolerance)
{
    double const s = static_cast<double>(extremum);
    auto f = [&](double x) { return s * function.Evaluate(x); };
    double x0 = a, x3 = c, x1, x2;
    if (std::fabs(c - b) > std::fabs(b - a))
    {
        x1 = b;
        x2 = b + kGoldC * (c - b);
    }
    else
    {
        x2 = b;
        x1 = b - kGoldC * (b - a);
    }
    double f1 = f(x1);
    double f2 = f(x2);
    // The relative test alone might not stop near x = 0, so a width of 1e-10 also ends the loop.
    while (std::fabs(x3 - x0) > 1e-10 && std::fabs(x3 - x0) > tolerance * (std::fabs(x1) + std::fabs(x2)))
    {
        if (f2 < f1)
        {
            x0 = x1;
            x1 = x2;
            // The golden ratio puts the surviving inner point where the smaller interval needs it,
            // so a pass costs one evaluation. From 0, 0.382, 0.618, 1 it goes to 0.382, 0.618,
            // 0.764, 1.
            x2 = kGoldR * x2 + kGoldC * x3;
            f1 = f2;
            f2 = f(x2);
        }
        else
        {
            x3 = x2;
            x2 = x1;
            x1 = kGoldR * x1 + kGoldC * x0;
            f2 = f1;
            f1 = f(x1);
        }
    }
    return f1 < f2 ? x1 : x2;
}

double MMNumericalMethods::FindRoot(double x1, double x2, IFunction1D const& function, double tolerance)
{
    double fl = function.Evaluate(x1);
    double fh = function.Evaluate(x2);
    if (!((fl > 0.0 && fh < 0.0) || (fl < 0.0 && fh > 0.0)))
    {
        if (fl == 0.0)
            return x1;
        if (fh == 0.0)
            return x2;
        // 0.0 stands for no sign change here and for no convergence at the end, so callers for
        // whom 0 may be a root need to check the signs beforehand.
        return 0.0;
    }
    double xl = x1, xh = x2, answer = kNoAnswer;
    for (int j = 0; j < kMaxRootIterations; ++j)
    {
        double const xm = 0.5 * (xl + xh);
        double const fm = function.Evaluate(xm);
        // fl and fh differ in sign, so the radicand exceeds fm squared and xnew stays between xl
        // and xh. For x^2 - 2 on [0, 2], fm is -1, s is 2.236 and xnew is 1.447.
        double const s = std::sqrt(fm * fm - fl * fh);
        if (s == 0.0)
            return answer == kNoAnswer ? xm : answer;
        double const xnew = xm + (xm - xl) * ((fl >= fh ? 1.0 : -1.0) * fm / s);
        if (std::fabs(xnew - answer) <= tolerance)
            return answer;
        answer = xnew;
        double const fnew = function.Evaluate(answer);
        if (fnew == 0.0)
            return answer;
        if (_SignDiffers(fm, fnew))
        {
            xl = xm;
            fl = fm;
            xh = answer;
            fh = fnew;
        }
        else if (_SignDiffers(fl, fnew))
        {
            xh = answer;
            fh = fnew;
        }
        else if (_SignDiffers(fh, fnew))
        {
            xl = answer;
            fl = fnew;
        }
        if (std::fabs(xh - xl) <= tolerance)
            return answer;
    }
    return 0.0;
}
