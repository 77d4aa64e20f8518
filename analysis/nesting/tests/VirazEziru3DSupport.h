#pragma once
// Meshes and a recording progress controller for the VirazEziru3D operator tests.

#include "analysis/nesting/MUserOperatorVirazEziru3D.h"
#include "testsupport/BoxMesh.h"
#include "triangles/data/mesh/MStlBase.h"

#include <array>
#include <chrono>
#include <memory>
#include <vector>

namespace VirazTest
{
using Op = MUserOperatorVirazEziru3D;
constexpr long kMm = 10000;

inline MMTransformMatrix Translation(double x, double y, double z)
{
    MMTransformMatrix m;
    m.MakeTranslation(MMPoint3d<double>(x, y, z));
    return m;
}

/// Records what the operator reports; stops after a wall-clock budget or on request.
class Recorder : public Op::ProgressController
{
public:
    explicit Recorder(double seconds = 0.5) : m_budget(seconds) {}
    void OnSolutionUpdated(Op::Solution const& s) override { solutions.push_back(s); }
    void OnProgress(double f) override { progress.push_back(f); }
    bool IsStopped() override
    {
        ++stopQuestions;
        return stopNow || std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count() > m_budget;
    }
    void OnInterlockingCheckProgress(double f) override { checkProgress.push_back(f); }
    void OnFixedPartsIntersect(std::vector<std::size_t> const& parts) override { intersecting.push_back(parts); }
    void Restart() { m_start = std::chrono::steady_clock::now(); }

    std::vector<Op::Solution> solutions;
    std::vector<double> progress;
    std::vector<double> checkProgress;
    std::vector<std::vector<std::size_t>> intersecting;
    int stopQuestions = 0;
    bool stopNow = false;

private:
    double m_budget;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

/// Box meshes [0, size], each with its own transform.
struct Boxes
{
    void Add(std::array<long, 3> const& size, MMTransformMatrix const& own)
    {
        sizes.push_back(size);
        owns.push_back(own);
        meshes.push_back(std::make_unique<MStlBase>());
        TrevTest::AddBox(*meshes.back(), 0, 0, 0, size[0], size[1], size[2]);
    }
    Op::InputPart Part(std::size_t i, int priority, double spacing, Op::EFreedomRestrictions r,
                       Op::EInterlockingSafetyLevel level = Op::NoSafety) const
    {
        Op::InputPart p(priority, spacing, r, level);
        p.AddStl(*meshes[i], owns[i]);
        return p;
    }
    /// The box of mesh i after its own transform and then `t`.
    std::array<double, 6> Placed(std::size_t i, MMTransformMatrix const& t) const
    {
        std::array<double, 6> b{1e300, -1e300, 1e300, -1e300, 1e300, -1e300};
        for (int c = 0; c < 8; ++c)
        {
            MMPoint3d<double> q(c & 1 ? sizes[i][0] : 0, c & 2 ? sizes[i][1] : 0, c & 4 ? sizes[i][2] : 0);
            q = t(owns[i](q, false), false);
            for (int a = 0; a < 3; ++a)
            {
                b[2 * a] = std::min(b[2 * a], q[a]);
                b[2 * a + 1] = std::max(b[2 * a + 1], q[a]);
            }
        }
        return b;
    }
    std::vector<std::array<long, 3>> sizes;
    std::vector<MMTransformMatrix> owns;
    std::vector<std::unique_ptr<MStlBase>> meshes;
};

inline double Gap(std::array<double, 6> const& a, std::array<double, 6> const& b)
{
    double g = -1e300;
    for (int k = 0; k < 3; ++k)
        g = std::max({g, a[2 * k] - b[2 * k + 1], b[2 * k] - a[2 * k + 1]});
    return g;
}
} // namespace VirazTest
