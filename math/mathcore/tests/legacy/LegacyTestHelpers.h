#pragma once

#include "PythonOracle.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace legacy_test
{
// Runs a script with numpy and scipy's rotations imported; its output as numbers (empty, reason
// in `why`, without them).
inline std::vector<double> RunNumbers(std::string const& body, std::string& why)
{
    return test_oracle::RunNumpyNumbers("import numpy as np\nfrom scipy.spatial.transform import Rotation", body,
                                        why);
}

inline void ExpectMatrixNear(const float (*a)[3], const float (*b)[3], double tolerance)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(a[r][c], b[r][c], tolerance) << "element " << r << ", " << c;
}
} // namespace legacy_test
