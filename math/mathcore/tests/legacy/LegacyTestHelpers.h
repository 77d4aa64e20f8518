#pragma once

#include "PythonOracle.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace legacy_test
{
// Runs a numpy/scipy script; its output is read as whitespace-separated numbers. Empty (and the
// reason in `why`) when python3 or its modules cannot be had.
inline std::vector<double> RunNumbers(std::string const& body, std::string& why)
{
    const std::string script = "import sys\n"
                               "try:\n"
                               "    import numpy as np\n"
                               "    from scipy.spatial.transform import Rotation\n"
                               "except ImportError:\n"
                               "    print('MISSING'); sys.exit(0)\n" +
                               body;
    const std::string out = test_oracle::RunPython(script);
    std::vector<double> values;
    if (out.empty() || out.rfind("MISSING", 0) == 0)
    {
        why = "python3 with numpy and scipy is not available";
        return values;
    }
    std::istringstream in(out);
    double v;
    while (in >> v)
        values.push_back(v);
    return values;
}

inline void ExpectMatrixNear(const float (*a)[3], const float (*b)[3], double tolerance)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(a[r][c], b[r][c], tolerance) << "element " << r << ", " << c;
}
} // namespace legacy_test
