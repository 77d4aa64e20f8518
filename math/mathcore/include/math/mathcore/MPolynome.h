#pragma once

#include <complex>
#include <vector>

// Real polynomial c0 + c1 x + c2 x^2 + ..., coefficients lowest degree first. Only MPolynome<double>
// is provided. A coefficient whose magnitude does not exceed 5 * DBL_EPSILON counts as zero.
template <typename T> class MPolynome
{
public:
    MPolynome() = default;
    explicit MPolynome(std::vector<T> coefficients) : _coefficients(std::move(coefficients)) {}

    std::vector<T>& Coefficients() { return _coefficients; }
    std::vector<T> const& Coefficients() const { return _coefficients; }

    // Roots of a polynomial of effective degree 1 to 3 (Cardano for cubics, unsorted); roots is resized
    // to the degree and the result is true. False, roots untouched, for degree 0 or above 3.
    bool GetRoots(std::vector<std::complex<T>>& roots) const;
    // Roots of c2 x^2 + c1 x + c0 into roots[0], roots[1] (roots must hold 2 elements); false when
    // |c2| < 5 * DBL_EPSILON.
    bool _SolveSecondDegree(std::vector<std::complex<T>>& roots) const;
    // Cardano's formula into roots[0..2] (roots must hold 3 elements); false when |c3| < 5 * DBL_EPSILON.
    bool _SolveThirdDegree(std::vector<std::complex<T>>& roots) const;

private:
    T _At(std::size_t i) const { return i < _coefficients.size() ? _coefficients[i] : T(0); }
    std::vector<T> _coefficients;
};

extern template class MPolynome<double>;
