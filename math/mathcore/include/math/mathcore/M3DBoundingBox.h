#pragma once

#include <limits>

// Axis-aligned box of six values stored in the order minimum x, maximum x, minimum y, maximum y,
// minimum z, maximum z. This is the least the transforms need of the mesh library's box; the mesh
// library completes it. A new box is empty: every minimum at the largest value of T and every maximum at
// its negation.
template <typename T> class M3DBoundingBox
{
public:
    // The six values in the order x min, x max, y min, y max, z min, z max.
    T m_values[6];

    // The empty box.
    constexpr M3DBoundingBox()
        : m_values{std::numeric_limits<T>::max(), -std::numeric_limits<T>::max(),
                   std::numeric_limits<T>::max(), -std::numeric_limits<T>::max(),
                   std::numeric_limits<T>::max(), -std::numeric_limits<T>::max()}
    {
    }
    // The box with the given limits, taken unchanged (not sorted).
    constexpr M3DBoundingBox(T xMin, T xMax, T yMin, T yMax, T zMin, T zMax)
        : m_values{xMin, xMax, yMin, yMax, zMin, zMax}
    {
    }

    // Value i of the six (0 x min, 1 x max, 2 y min, 3 y max, 4 z min, 5 z max); other indices are the
    // caller's error.
    constexpr T& operator[](int i) { return m_values[i]; }
    constexpr T const& operator[](int i) const { return m_values[i]; }

    // Pointer to the six values in their stored order.
    T* Data() { return m_values; }
    T const* Data() const { return m_values; }
};
