#pragma once

#include <cmath>
#include <cstddef>

// N coordinates of type T in one array with indexed access; the bounding boxes use MMVector<double, 3>
// for their corners. Exact coordinate-wise arithmetic without tolerance.
template <typename T, std::size_t N> class MMVector
{
public:
    T v[N]{};

    // All coordinates 0.
    constexpr MMVector() = default;
    // Coordinates read from an array of N values (the caller guarantees N readable values).
    explicit constexpr MMVector(T const* values)
    {
        for (std::size_t i = 0; i < N; ++i)
            v[i] = values[i];
    }
    // Three coordinates (only for N = 3).
    constexpr MMVector(T a, T b, T c) requires(N == 3) : v{a, b, c} {}

    // Number of coordinates.
    static constexpr std::size_t Size() { return N; }
    // Coordinate i; i >= N is the caller's error.
    constexpr T& operator[](std::size_t i) { return v[i]; }
    constexpr T const& operator[](std::size_t i) const { return v[i]; }
    // Pointer to the N coordinates in a row.
    T* Data() { return v; }
    T const* Data() const { return v; }

    // Dot product.
    constexpr T Dot(MMVector const& o) const
    {
        T s{};
        for (std::size_t i = 0; i < N; ++i)
            s += v[i] * o.v[i];
        return s;
    }
    // Plain length sqrt of the sum of squares.
    T Length() const { return std::sqrt(Dot(*this)); }

    constexpr MMVector& operator+=(MMVector const& o)
    {
        for (std::size_t i = 0; i < N; ++i)
            v[i] += o.v[i];
        return *this;
    }
    constexpr MMVector& operator-=(MMVector const& o)
    {
        for (std::size_t i = 0; i < N; ++i)
            v[i] -= o.v[i];
        return *this;
    }
    constexpr MMVector& operator*=(T f)
    {
        for (std::size_t i = 0; i < N; ++i)
            v[i] *= f;
        return *this;
    }
    constexpr MMVector operator+(MMVector const& o) const { return MMVector(*this) += o; }
    constexpr MMVector operator-(MMVector const& o) const { return MMVector(*this) -= o; }
    constexpr MMVector operator*(T f) const { return MMVector(*this) *= f; }

    // Exact comparison of all coordinates.
    constexpr bool operator==(MMVector const& o) const = default;
};
