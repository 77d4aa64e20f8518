// Height profiles of cross-section areas: the metric on small profiles worked by hand, the summing of
// placed profiles, box parts measured along each axis and turned upside down, the solution calculator
// with fixed parts, and the choice of a build direction for a flat plate.

#include "analysis/nesting/OptimizeVolumeDistribution.h"
#include "analysis/nesting/UserOperatorUtils.h"
#include "analysis/nesting/voxel/VolumeDistribution.h"

#include "testsupport/BoxMesh.h"
#include "testsupport/RowName.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/primitives/ConesAndCylinders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>

using namespace NesterImpl;
using P = MMPoint3dIntegerTypes<long>;

namespace
{
constexpr long kMm = 10000; // internal units per millimetre by default

struct MetricCase
{
    char const* what;
    std::vector<double> values;
    double expected;
};

class Metric : public ::testing::TestWithParam<MetricCase>
{
};

TEST_P(Metric, MatchesTheHandValue)
{
    EXPECT_NEAR(MeanSquaredDifferenceWeighted()(GetParam().values), GetParam().expected, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, Metric,
    ::testing::Values(
        // Fewer than two layers have no pair: 0 instead of 0 / 0.
        MetricCase{"empty", {}, 0.0}, MetricCase{"one layer", {5.0}, 0.0},
        MetricCase{"equal layers", {3.5, 3.5, 3.5, 3.5, 3.5}, 0.0},
        // (w1 * 1 + 0.1 * 1) / 1
        MetricCase{"two layers", {0.0, 1.0}, 9.020620580763854},
        // (w1 * 2 + 0.1 * 2) / 3
        MetricCase{"dip", {1.0, 0.0, 1.0}, 6.013747053842569},
        // (w1 * 4 + w2 * 4 + 0.1 * 8) / 3
        MetricCase{"step", {0.0, 0.0, 2.0}, 23.761320339502376}),
    TrevTest::RowName());

TEST(Metric, WeightsFavourNeighbouringLayers)
{
    MeanSquaredDifferenceWeighted const metric;
    auto const& w = metric.GetWeights();
    EXPECT_NEAR(w[1], 8.921, 5e-4);
    EXPECT_NEAR(w[2], 8.700, 5e-4);
    EXPECT_NEAR(w[5], 5.980, 5e-4);
    EXPECT_NEAR(w[10], 1.177, 5e-4);
    EXPECT_NEAR(w[20], 0.001, 5e-4);
}

TEST(SolutionMetric, AddsProfilesWithZerosBetween)
{
    std::vector<double> seen;
    auto record = [&seen](std::vector<double> const& total) {
        seen = total;
        return 7.0;
    };
    EXPECT_EQ(CalculateSolutionVolumeDistributionMetric(record, {}), 0.0);
    EXPECT_TRUE(seen.empty()) << "no profile calls no metric";
    std::vector<ModelVolumeDistribution> const profiles = {{-2, {1, 2}}, {3, {4}}, {-1, {10, 10}}};
    EXPECT_EQ(CalculateSolutionVolumeDistributionMetric(record, profiles), 7.0);
    EXPECT_EQ(seen, (std::vector<double>{1, 12, 10, 0, 0, 4}));
    EXPECT_THROW(CalculateSolutionVolumeDistributionMetric(VolumeDistributionMetric(), profiles), std::bad_function_call);
}

Orientation const& UpsideDown()
{
    for (unsigned long id = 0; id < 24; ++id)
    {
        auto const& o = GetOrientations().GetOrientation(id);
        if (o.ApplyTo(P(1, 2, 3)) == P(1, -2, -3))
            return o;
    }
    throw std::logic_error("no half turn about x");
}

// A 10 x 10 x 10 mm box under a 20 x 20 x 10 mm box, from (10, 20, 30) mm.
struct Tower
{
    MStlBase mesh;
    UserOperatorUtils::InputPartBase part{0};
    Tower()
    {
        TrevTest::AddBox(mesh, 15 * kMm, 25 * kMm, 30 * kMm, 25 * kMm, 35 * kMm, 40 * kMm);
        TrevTest::AddBox(mesh, 10 * kMm, 20 * kMm, 40 * kMm, 30 * kMm, 40 * kMm, 50 * kMm);
        part.AddStl(mesh, MMTransformMatrix());
    }
};

TEST(PartProfiles, ABoxTowerIsCutAlongEveryAxis)
{
    Tower t;
    long const q = kMm / 2;
    InputPartVolumeDistributionCalculator calc(t.part, static_cast<int>(q), {0, 0, 0});
    calc.CalculateDistributions();
    auto const range = calc.GetSampleRange();
    auto const& z = calc.GetProfile(2);
    ASSERT_EQ(static_cast<long>(z.size()), range[5] - range[4] + 1);
    EXPECT_NEAR(range[4], 30 * kMm / q, 1);
    EXPECT_NEAR(range[5], 50 * kMm / q, 1);
    for (std::size_t k = 0; k < z.size(); ++k)
    {
        double const height = static_cast<double>((range[4] + static_cast<long>(k)) * q);
        double const expected = height < 40 * kMm ? 100.0 : 400.0;
        if (std::abs(height - 40 * kMm) > q)
        {
            EXPECT_NEAR(z[k], expected, 0.01 * expected) << k;
        }
    }
    // Along x: the tower's middle section is 10 x 10 + 10 x 20 mm.
    auto const& x = calc.GetProfile(0);
    ASSERT_FALSE(x.empty());
    EXPECT_NEAR(x[x.size() / 2], 300.0, 3.0);

    auto const flipped = calc.GetZVolumeDistribution({0, 0, 7}, UpsideDown());
    EXPECT_EQ(flipped.startLayer, -range[5] + 7);
    EXPECT_EQ(flipped.values, std::vector<double>(z.rbegin(), z.rend()));
    auto const lying = calc.GetZVolumeDistribution({0, 0, 0}, GetOrientations().GetOrientation(0));
    EXPECT_EQ(lying.values, z);
    EXPECT_EQ(lying.startLayer, range[4]);
}

TEST(PartProfiles, ACylinderHasDiscsUpAndChordBandsAcross)
{
    // Radius 10 mm, height 20 mm, standing on the x-y plane around the z axis through (0, 0).
    MStlBase mesh;
    ASSERT_TRUE(TrevSDK::Triangles::Primitives::CreateCylinder(mesh, MMPoint3d<double>(0, 0, 10), 10, 20, 0.001, 0));
    UserOperatorUtils::InputPartBase part(0);
    part.AddStl(mesh, MMTransformMatrix());
    long const q = kMm / 4;
    InputPartVolumeDistributionCalculator calc(part, static_cast<int>(q), {0, 0, 0});
    calc.CalculateDistributions();
    auto const range = calc.GetSampleRange();
    double const pi = 3.14159265358979;
    // Scan lines 0.5 mm apart: a disc is measured within a few per cent. The end cuts lie on the caps.
    auto const& z = calc.GetProfile(2);
    ASSERT_GT(z.size(), 4u);
    std::vector<double> const inner(z.begin() + 1, z.end() - 1);
    for (double area : inner)
        EXPECT_NEAR(area, pi * 100, 0.03 * pi * 100);
    EXPECT_LT(MeanSquaredDifferenceWeighted()(inner), 0.1 * MeanSquaredDifferenceWeighted()({0.0, pi * 100}));
    auto const& x = calc.GetProfile(0);
    for (std::size_t k = 0; k < x.size(); ++k)
    {
        double const at = static_cast<double>((range[0] + static_cast<long>(k)) * q) / kMm;
        if (std::abs(at) < 9.0)
        {
            // A band of the chord's width, 20 mm high, within a scan line's width on each side.
            double const chord = 2 * std::sqrt(100 - at * at) * 20;
            EXPECT_NEAR(x[k], chord, 2 * 0.5 * 20) << at;
        }
    }
}

TEST(PartProfiles, APlateThinnerThanAStepKeepsItsVolumeInOneLayer)
{
    MStlBase mesh;
    TrevTest::AddBox(mesh, 0, 0, 0, 10 * kMm, 10 * kMm, 1000);
    UserOperatorUtils::InputPartBase part(0);
    part.AddStl(mesh, MMTransformMatrix());
    // Cut planes at -0.5 mm and 0.5 mm miss the plate.
    InputPartVolumeDistributionCalculator calc(part, static_cast<int>(kMm), {-kMm / 2, -kMm / 2, -kMm / 2});
    calc.CalculateDistributions();
    ASSERT_EQ(calc.GetProfile(2).size(), 1u);
    EXPECT_EQ(calc.GetSampleRange()[4], 0);
    // 10 mm³ spread over a 1 mm step.
    EXPECT_NEAR(calc.GetProfile(2)[0], 10.0, 1e-6);
}

TEST(PartProfiles, APartWithoutTrianglesHasNoProfile)
{
    UserOperatorUtils::InputPartBase part(0);
    InputPartVolumeDistributionCalculator calc(part, 0, {0, 0, 0});
    calc.CalculateDistributions();
    EXPECT_TRUE(calc.GetZVolumeDistribution({0, 0, 0}, GetOrientations().Identity()).values.empty());
}

TEST(SolutionProfiles, FixedPartsCountInInternalSolutionsOnly)
{
    Tower a, b;
    MeanSquaredDifferenceWeighted const metric;
    SolutionSliceVolumeDistributionCalculator calc(metric, static_cast<int>(2 * kMm));
    EXPECT_EQ(calc.GetSubdivisionFactor(), 4);
    calc.AddInputPart(a.part, {0, 0, 0});
    calc.AddFixedInputPart(b.part, {0, 0, 0}, {0, 0, 30});
    std::atomic<int> done{0};
    EXPECT_TRUE(calc.PreOperate([&done] {
        ++done;
        return true;
    }));
    EXPECT_EQ(done, 2);

    InputPartVolumeDistributionCalculator single(b.part, static_cast<int>(kMm / 2), {0, 0, 0});
    single.CalculateDistributions();
    double const fixedAlone =
        CalculateSolutionVolumeDistributionMetric(metric, {single.GetZVolumeDistribution({0, 0, 120}, GetOrientations().Identity())});
    Nester::Solution empty;
    EXPECT_DOUBLE_EQ(calc.GetMetricValue(empty), fixedAlone);

    Nester::Solution one;
    one.parts.push_back({0, &GetOrientations().Identity(), {0, 0, 0}});
    Nester::OutputSolution out;
    out.parts = one.parts;
    double const partAlone =
        CalculateSolutionVolumeDistributionMetric(metric, {single.GetZVolumeDistribution({0, 0, 0}, GetOrientations().Identity())});
    EXPECT_DOUBLE_EQ(calc.GetMetricValue(out), partAlone);
    EXPECT_NE(calc.GetMetricValue(one), partAlone) << "the fixed part is added";

    out.parts.push_back({5, &GetOrientations().Identity(), {0, 0, 0}});
    EXPECT_THROW(calc.GetMetricValue(out), std::out_of_range);
}

TEST(SolutionProfiles, PreparingStopsWhenCancelled)
{
    Tower a, b, c;
    SolutionSliceVolumeDistributionCalculator calc(MeanSquaredDifferenceWeighted(), static_cast<int>(2 * kMm));
    for (auto* t : {&a, &b, &c})
        calc.AddInputPart(t->part, {0, 0, 0});
    EXPECT_FALSE(calc.PreOperate([] { return false; }));
}

// The z extent of the part's meshes transformed by the matrix.
long ZExtent(MStlBase const& mesh, MMTransformMatrix const& m)
{
    UserOperatorUtils::InputPartBase turned(0);
    turned.AddStl(mesh, m);
    std::vector<UserOperatorUtils::Triangle> triangles;
    UserOperatorUtils::GetPartTriangles(triangles, turned);
    long lo = std::numeric_limits<long>::max(), hi = std::numeric_limits<long>::min();
    for (auto const& t : triangles)
        for (int k = 0; k < 3; ++k)
        {
            lo = std::min(lo, t[k].z);
            hi = std::max(hi, t[k].z);
        }
    return hi - lo;
}

TEST(BuildDirection, AFlatPlateIsStoodUpWithinTheHemisphereOnly)
{
    MStlBase mesh;
    TrevTest::AddBox(mesh, 0, 0, 0, 40 * kMm, 40 * kMm, 2 * kMm);
    UserOperatorUtils::InputPartBase part(0);
    part.AddStl(mesh, MMTransformMatrix());
    auto const upright = UserOperatorUtils::OptimizeVolumeDistribution(part, 90.0);
    EXPECT_GT(ZExtent(mesh, upright), 20 * kMm) << "a steep direction has the smaller largest cut";
    // Within 0 degrees only +z itself may remain: the plate stays flat.
    EXPECT_NEAR(ZExtent(mesh, UserOperatorUtils::OptimizeVolumeDistribution(part, 0.0)), 2 * kMm, 2);
    UserOperatorUtils::InputPartBase nothing(0);
    EXPECT_TRUE(UserOperatorUtils::OptimizeVolumeDistribution(nothing, 90.0).IsIdentity());
}
} // namespace

TEST(BuildDirection, FinerDirectionsOnlyBelowFifteenDegrees)
{
    // Below 15 degrees the plate is tilted to one of the finer directions near +z; at 15 the coarse ones
    // hold none within the angle but +z, and the plate stays flat.
    MStlBase mesh;
    TrevTest::AddBox(mesh, 0, 0, 0, 40 * kMm, 40 * kMm, 2 * kMm);
    UserOperatorUtils::InputPartBase part(0);
    part.AddStl(mesh, MMTransformMatrix());
    EXPECT_GT(ZExtent(mesh, UserOperatorUtils::OptimizeVolumeDistribution(part, 14.99)), 10 * kMm);
    EXPECT_NEAR(ZExtent(mesh, UserOperatorUtils::OptimizeVolumeDistribution(part, 15.0)), 2 * kMm, 2);
}

TEST(BuildDirection, APartIsTurnedAboutTheCentreOfEveryCornerOfItsTriangles)
{
    // A tetrahedron whose apex, 10 mm up, is only ever the third corner of a triangle: the box centre is
    // (20, 20, 5) mm, which the turn keeps in place.
    long const m = kMm;
    MStlBase wedge;
    wedge.AddTriangle(0, 0, 0, 0, 40 * m, 0, 40 * m, 0, 0, nullptr);
    wedge.AddTriangle(0, 0, 0, 40 * m, 0, 0, 0, 0, 10 * m, nullptr);
    wedge.AddTriangle(40 * m, 0, 0, 0, 40 * m, 0, 0, 0, 10 * m, nullptr);
    wedge.AddTriangle(0, 40 * m, 0, 0, 0, 0, 0, 0, 10 * m, nullptr);
    wedge.UpdateExtremes(true);
    UserOperatorUtils::InputPartBase part(0);
    part.AddStl(wedge, MMTransformMatrix());
    MMTransformMatrix const turn = UserOperatorUtils::OptimizeVolumeDistribution(part, 90.0);
    MMPoint3d<double> const centre(20.0 * m, 20.0 * m, 5.0 * m), floor(20.0 * m, 20.0 * m, 0);
    MMPoint3d<double> const kept = turn(centre, false), moved = turn(floor, false);
    EXPECT_NEAR(kept.x, centre.x, 1.0);
    EXPECT_NEAR(kept.y, centre.y, 1.0);
    EXPECT_NEAR(kept.z, centre.z, 1.0);
    EXPECT_GT(std::fabs(moved.x - floor.x) + std::fabs(moved.y - floor.y) + std::fabs(moved.z - floor.z),
              1.0 * m)
        << "the part is turned";
}
