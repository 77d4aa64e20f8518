#pragma once
// Meshes and a recording progress controller for the VirazEziru3D operator tests.

#include "analysis/nesting/MUserOperatorVirazEziru3D.h"
#include "testsupport/BoxMesh.h"
#include "triangles/data/mesh/MStlBase.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <limits>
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
        double const elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
        // With untilFirstSolution (or wantParts) a slow build, a sanitizer on a busy machine, still gets its
        // first (or a complete) solution, for at most a minute.
        bool const waiting =
            elapsed < 60.0 && ((untilFirstSolution && solutions.empty()) ||
                               (!solutions.empty() && (solutions.back().parts.size() < wantParts ||
                                                       solutions.back().height > wantHeightAtMost)));
        return stopNow || (elapsed > m_budget && !waiting);
    }
    void OnInterlockingCheckProgress(double f) override { checkProgress.push_back(f); }
    void OnFixedPartsIntersect(std::vector<std::size_t> const& parts) override { intersecting.push_back(parts); }
    void Restart() { m_start = std::chrono::steady_clock::now(); }

    std::vector<Op::Solution> solutions;
    bool untilFirstSolution = false;
    /// With a number, a slow build also goes on until a solution places that many parts.
    std::size_t wantParts = 0;
    /// And until a solution is at most this high.
    double wantHeightAtMost = std::numeric_limits<double>::infinity();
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

    /// Corner 0 and the three edge vectors of mesh i's box after its own transform and then `t`.
    std::array<MMPoint3d<double>, 4> Frame(std::size_t i, MMTransformMatrix const& t) const
    {
        auto const corner = [&](double x, double y, double z) {
            return t(owns[i](MMPoint3d<double>(x, y, z), false), false);
        };
        MMPoint3d<double> const o = corner(0, 0, 0);
        return {o, corner(double(sizes[i][0]), 0, 0) - o, corner(0, double(sizes[i][1]), 0) - o,
                corner(0, 0, double(sizes[i][2])) - o};
    }

    /// An estimate from above of the distance between two placed boxes, turned as the nester likes: the
    /// nearest of points spread over each box's faces to the other box (exact per point); 0 when they meet.
    double SurfaceDistance(std::size_t i, MMTransformMatrix const& ti, std::size_t j, MMTransformMatrix const& tj) const
    {
        auto const dot = [](MMPoint3d<double> const& a, MMPoint3d<double> const& b) {
            return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
        };
        auto const toBox = [&](MMPoint3d<double> const& p, std::array<MMPoint3d<double>, 4> const& f) {
            MMPoint3d<double> q = f[0];
            for (int k = 1; k <= 3; ++k)
                q = q + f[k] * std::clamp(dot(p - f[0], f[k]) / dot(f[k], f[k]), 0.0, 1.0);
            return std::sqrt(dot(p - q, p - q));
        };
        std::array<MMPoint3d<double>, 4> const fi = Frame(i, ti), fj = Frame(j, tj);
        double best = 1e300;
        constexpr int n = 24;
        for (int direction = 0; direction < 2; ++direction)
        {
            auto const& from = direction == 0 ? fi : fj;
            auto const& to = direction == 0 ? fj : fi;
            for (int axis = 1; axis <= 3; ++axis)
                for (int side = 0; side < 2; ++side)
                    for (int u = 0; u <= n; ++u)
                        for (int v = 0; v <= n; ++v)
                        {
                            int const a = axis % 3 + 1, b = (axis + 1) % 3 + 1;
                            MMPoint3d<double> const p = from[0] + from[axis] * double(side) +
                                                        from[a] * (u / double(n)) + from[b] * (v / double(n));
                            best = std::min(best, toBox(p, to));
                        }
        }
        return best;
    }
};

inline double Gap(std::array<double, 6> const& a, std::array<double, 6> const& b)
{
    double g = -1e300;
    for (int k = 0; k < 3; ++k)
        g = std::max({g, a[2 * k] - b[2 * k + 1], b[2 * k] - a[2 * k + 1]});
    return g;
}
} // namespace VirazTest
