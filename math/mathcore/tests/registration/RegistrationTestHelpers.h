#pragma once

#include "PythonOracle.h"

#include "math/mathcore/MMPoint3d.h"

#include <iomanip>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace registration_test
{
using Vec = MMPoint3d<double>;

inline std::vector<Vec> RandomPoints(std::size_t n, unsigned seed, double extent = 10.0)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(-extent, extent);
    std::vector<Vec> points;
    for (std::size_t i = 0; i < n; ++i)
    {
        const double x = u(rng), y = u(rng), z = u(rng);
        points.emplace_back(x, y, z);
    }
    return points;
}

// A python list literal of the points, exact to the last bit.
inline std::string PythonPoints(std::vector<Vec> const& points)
{
    std::ostringstream out;
    out << std::setprecision(17) << "[";
    for (Vec const& p : points)
        out << "[" << p.x << "," << p.y << "," << p.z << "],";
    out << "]";
    return out.str();
}

// Runs a script after importing numpy and scipy; its output as numbers. Empty, with the reason in why,
// when the modules cannot be had.
inline std::vector<double> RunNumbers(std::string const& body, std::string& why)
{
    return test_oracle::RunNumpyNumbers("import numpy as np\n"
                                        "import scipy.spatial, scipy.sparse, scipy.sparse.csgraph\n"
                                        "from scipy.spatial.transform import Rotation",
                                        body, why);
}
} // namespace registration_test
