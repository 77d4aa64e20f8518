#include "math/smal_clapack/LinearSolvers.h"

#include <lapacke.h>

#include <dlfcn.h>

#include <climits>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace trev::rtk::smal
{
namespace
{

bool _FitsLapackInt(std::size_t n)
{
    return n <= static_cast<std::size_t>(INT_MAX);
}

bool _AllFinite(double const* values, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            return false;
    return true;
}

// LAPACKE and the Fortran run-time under it are loaded on the first solve, not with every program that
// links the math libraries: most never solve, and loading them costs every process over a megabyte of
// resident pages.
struct Lapacke
{
    decltype(&LAPACKE_dgelsy) dgelsy = nullptr;
    decltype(&LAPACKE_dgesv) dgesv = nullptr;
};

template <class F> F _Symbol(void* library, char const* name)
{
    void* const address = dlsym(library, name);
    if (address == nullptr)
        throw std::runtime_error(std::string("LAPACKE (" TREV_LAPACKE_SONAME ") has no ") + name);
    return reinterpret_cast<F>(address);
}

Lapacke _Load()
{
    // Kept loaded for the rest of the process.
    void* const library = dlopen(TREV_LAPACKE_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        char const* const why = dlerror();
        throw std::runtime_error(std::string("cannot load LAPACKE (" TREV_LAPACKE_SONAME "): ") +
                                 (why != nullptr ? why : "unknown error"));
    }
    Lapacke functions;
    functions.dgelsy = _Symbol<decltype(&LAPACKE_dgelsy)>(library, "LAPACKE_dgelsy");
    functions.dgesv = _Symbol<decltype(&LAPACKE_dgesv)>(library, "LAPACKE_dgesv");
    return functions;
}

Lapacke const& _Functions()
{
    static Lapacke const functions = _Load();
    return functions;
}

} // namespace

bool LSD(DenseMatrix& A, DenseMatrix& B)
{
    std::size_t const m = A.rows();
    std::size_t const nc = A.columns();
    std::size_t const k = B.columns();
    if (m == 0 || nc == 0 || k == 0 || B.rows() != m || m < nc)
        return false;
    if (!_FitsLapackInt(m) || !_FitsLapackInt(nc) || !_FitsLapackInt(k))
        return false;
    if (!_AllFinite(A.storage().data(), m * nc) || !_AllFinite(B.storage().data(), m * k))
        return false;
    // QR with column pivoting reports the numerical rank, so dependent columns are refused instead of
    // producing a solution dominated by round-off.
    std::vector<lapack_int> jpvt(nc, 0);
    double const rcond = static_cast<double>(m) * std::numeric_limits<double>::epsilon();
    lapack_int rank = 0;
    lapack_int const info =
        _Functions().dgelsy(LAPACK_COL_MAJOR, static_cast<lapack_int>(m), static_cast<lapack_int>(nc),
                       static_cast<lapack_int>(k), A.storage().data(), static_cast<lapack_int>(m),
                       B.storage().data(), static_cast<lapack_int>(m), jpvt.data(), rcond, &rank);
    return info == 0 && rank == static_cast<lapack_int>(nc);
}

bool LULinearSolve(DenseMatrix& A, DenseVector& b, std::vector<long>& pivots)
{
    std::size_t const n = A.rows();
    if (n == 0 || A.columns() != n || b.size() != n || !_FitsLapackInt(n))
        return false;
    DenseMatrix factors(A);
    DenseVector x(b);
    std::vector<lapack_int> ipiv(n);
    lapack_int const info =
        _Functions().dgesv(LAPACK_COL_MAJOR, static_cast<lapack_int>(n), 1, factors.storage().data(),
                      static_cast<lapack_int>(n), ipiv.data(), x.data(), static_cast<lapack_int>(n));
    if (info != 0)
        return false;
    b = x;
    pivots.assign(ipiv.begin(), ipiv.end());
    return true;
}

} // namespace trev::rtk::smal
