/*
 * Gives the transform tests one way to label, dump, build and compare 4 by 4 matrices. Elements
 * and ExpectElementsNear share one index rule for their arrays of 16 doubles, 4 * row + column.
 * ExpectInverseConsistent reads a matrix and its inverse through Elements and multiplies them out
 * itself. RandomRotation draws from the caller's generator, so the seed chosen in a test fixes
 * where its rotations start.
 */
#pragma once

// Assertions and generators shared by the transform tests.

#include "math/mathcore/MMTransformMatrix.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <string>

namespace transform_test
{

using Vec = MMPoint3d<double>;

// The class tag, deduced from the public predicates only.
inline std::string ClassOf(MMTransformMatrix const& m)
{
    // The first predicate that holds decides the tag, so a matrix that satisfies several gets the
    // earliest name in this chain, and reordering the tests can change the result.
    if (m.IsIdentity())
        return "Identity";
    if (m.IsTranslation())
        return "Translation";
    if (m.IsOrthoNormal())
        return "OrthoNormal";
    if (m.IsScale1D())
        return "Scale1D";
    if (m.IsOrthoGonal())
        return "OrthoGonal";
    if (m.IsScale3D())
        return "Scale3D";
    return "General";
}

inline std::array<double, 16> Elements(MMTransformMatrix const& m, bool inverse = false)
{
    std::array<double, 16> e{};
    for (unsigned short r = 0; r < 4; ++r)
        for (unsigned short c = 0; c < 4; ++c)
            e[4 * r + c] = m.GetElement(r, c, inverse);
    return e;
}

inline MMTransformMatrix FromRows(std::array<double, 16> const& rows)
{
    MMTransformMatrix m;
    m.MakeFromDouble16(rows.data());
    return m;
}

// Every element of a within tolerance of the expected row-major values.
inline void ExpectElementsNear(std::array<double, 16> const& actual, std::array<double, 16> const& expected,
                               double tolerance, std::string const& what = {})
{
    // Index 7, for example, is reported as element 1,3.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " element " << i / 4 << "," << i % 4;
}

// The stored inverse times the matrix is the identity within tolerance.
inline void ExpectInverseConsistent(MMTransformMatrix const& m, double tolerance,
                                    std::string const& what = {})
{
    // A failed assertion returns from this helper alone; the calling test carries on after it.
    ASSERT_TRUE(m.IsInversible()) << what;
    const auto a = Elements(m);
    const auto b = Elements(m, true);
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            double s = 0.0;
            for (int k = 0; k < 4; ++k)
                s += b[4 * r + k] * a[4 * k + c];
            EXPECT_NEAR(s, r == c ? 1.0 : 0.0, tolerance) << what << " (inverse * matrix) " << r << "," << c;
        }
    }
}

inline void ExpectPointNear(Vec const& actual, Vec const& expected, double tolerance,
                            std::string const& what = {})
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// A uniformly random unit axis and an angle in (-pi, pi].
inline MMTransformMatrix RandomRotation(std::mt19937_64& rng, Vec const& centre = Vec())
{
    std::normal_distribution<double> normal;
    std::uniform_real_distribution<double> angle(-3.141592653589793, 3.141592653589793);
    // Independent normal draws favour no direction in space; the length of the axis is left as
    // drawn.
    Vec axis(normal(rng), normal(rng), normal(rng));
    MMTransformMatrix m;
    m.MakeRotation(centre, axis, angle(rng));
    return m;
}

} // namespace transform_test
