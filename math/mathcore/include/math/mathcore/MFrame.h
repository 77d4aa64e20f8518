#pragma once

#include "math/mathcore/MMPoint3d.h"

#include <cstddef>

// An origin and three axis vectors in a row: index 0 is the origin, 1, 2 and 3 are the X, Y and Z axes.
// The axes need not be unit vectors; their lengths can carry the extent of a box-shaped frame.
template <typename T> class MFrame
{
public:
    // Origin, X axis, Y axis, Z axis.
    MMPoint3d<T> m_vectors[4];

    // Vector i (0 origin, 1..3 axes); other indices are the caller's error.
    MMPoint3d<T>& operator[](std::size_t i) { return m_vectors[i]; }
    MMPoint3d<T> const& operator[](std::size_t i) const { return m_vectors[i]; }

    // Vector i divided by its length; the length is computed in double by the scaled formula and rounded
    // to T. A zero vector is returned unchanged.
    MMPoint3d<T> _GetNormalisedAxis(unsigned long i) const
    {
        MMPoint3d<T> v = m_vectors[i];
        const T length = static_cast<T>(v.LengthPrecise());
        if (length > T(0))
            v /= length;
        return v;
    }
};
