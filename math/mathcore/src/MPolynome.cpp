/*
 * Solves real polynomials of degree one to three in closed form and returns complex roots. The
 * effective degree is found first by skipping negligible leading coefficients; it fixes the number
 * of roots and the solver, which writes into the already sized vector. Any other degree returns
 * false and leaves the vector untouched.
 */
#include "math/mathcore/MPolynome.h"

#include <cfloat>
#include <cmath>

namespace
{
constexpr double kEps5 = 5.0 * DBL_EPSILON;
}

template <typename T> bool MPolynome<T>::GetRoots(std::vector<std::complex<T>>& roots) const
{
    int degree = -1;
    // The threshold is absolute: coefficients 1, 2, 1e-17 are solved as a linear equation with
    // root -0.5.
    for (std::size_t i = _coefficients.size(); i-- > 0;)
        if (std::fabs(_coefficients[i]) > kEps5)
        {
            degree = static_cast<int>(i);
            break;
        }
    switch (degree)
    {
    case 3:
        roots.resize(3);
        _SolveThirdDegree(roots);
        return true;
    case 2:
        roots.resize(2);
        _SolveSecondDegree(roots);
        return true;
    case 1:
        roots.assign(1, std::complex<T>(-_At(0) / _At(1), T(0)));
        return true;
    default:
        return false;
    }
}

template <typename T> bool MPolynome<T>::_SolveSecondDegree(std::vector<std::complex<T>>& roots) const
{
    T const c0 = _At(0), c1 = _At(1), c2 = _At(2);
    if (std::fabs(c2) < kEps5)
        return false;
    // The complex square root covers negative discriminants: x² + 1 gives s = 2i and roots ±i.
    std::complex<T> const s = std::sqrt(std::complex<T>(c1 * c1 - 4 * c2 * c0, T(0)));
    roots[0] = (-c1 + s) / (T(2) * c2);
    roots[1] = (-c1 - s) / (T(2) * c2);
    return true;
}

template <typename T> bool MPolynome<T>::_SolveThirdDegree(std::vector<std::complex<T>>& roots) const
{
    T const c0 = _At(0), c1 = _At(1), c2 = _At(2), c3 = _At(3);
    if (std::fabs(c3) < kEps5)
        return false;
    // Substituting x = y - k/3 removes the square term and leaves y³ + py + q. For x³ - 6x² + 11x
    // - 6, p = -1, q = 0 and the shift is 2, giving 1, 2 and 3.
    T const k = c2 / c3;
    T const p = c1 / c3 - k * k / 3;
    T const q = 2 * k * k * k / 27 + c0 / c3 - k * (c1 / c3) / 3;
    T const D = 4 * p * p * p / 27 + q * q;
    std::complex<T> const u3 =
        D >= 0 ? std::complex<T>((std::sqrt(D) - q) / 2, T(0)) : std::complex<T>(-q / 2, std::sqrt(-D) / 2);
    std::complex<T> u, v;
    if (std::abs(u3) > kEps5)
    {
        u = std::exp((std::log(std::abs(u3)) + std::complex<T>(0, std::arg(u3))) / T(3));
        // Follows from 3uv = -p; a vanishing u would divide by zero.
        v = -p / (T(3) * u);
    }
    else
    {
        u = u3;
        v = T(0);
    }
    std::complex<T> const omega(-0.5, 0.8660254037844386);
    std::complex<T> const omegaBar = std::conj(omega);
    T const shift = -k / 3;
    roots[0] = shift + u + v;
    roots[1] = shift + omega * u + omegaBar * v;
    roots[2] = shift + omegaBar * u + omega * v;
    return true;
}

template class MPolynome<double>;
