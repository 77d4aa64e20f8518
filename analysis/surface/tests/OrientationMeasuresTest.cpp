/*
 * Checks three measures of a part seen along given directions: its extent, the areas of evenly
 * spaced cuts across the direction, and the largest such cut. The operators take a mesh first,
 * then directions or parameters, and report by code: 1 without a model, 2 for missing orientations
 * or an unusable distance, 3 when cancelled, 0 otherwise. Expected values come from boxes, a
 * cylinder and a sphere with known sections, with 10000 mesh units to the millimetre. The cut
 * areas are sums over scan lines, and a line that meets an edge is moved by a seeded generator, so
 * some tests pin the exact sequence of its draws.
 */
#include "analysis/surface/MStlOperatorFastCrossSectionArea.h"
#include "analysis/surface/MUserOperatorPartOrientationHeight.h"
#include "analysis/surface/MUserOperatorPartOrientationMaxCut.h"

#include "SurfaceTestSupport.h"
#include "testsupport/CancellingDelegate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <string>

namespace
{
using P = MMPoint3d<double>;
double const pi = std::acos(-1.0);
constexpr double mm2 = 1e8; // square units per mm^2

// The 10 x 20 x 30 mm box of the worked cases, off the origin.
void AddPartBox(MStlBase& mesh, long x0 = 12345, long y0 = -5000, long z0 = 7000)
{
    // The sections follow from the sides: 10 x 20 = 200 mm^2 across z, 20 x 30 = 600 across x and
    // 10 x 30 = 300 across y. With the default corner, z runs from 7000 to 307000, so a height
    // taken from the origin instead of from the box shows up.
    SurfaceTest::AddBox(mesh, x0, y0, z0, x0 + 100000, y0 + 200000, z0 + 300000);
}

// A closed cylinder about the z axis: radius r, from z0 to z1, n sides.
void AddCylinder(MStlBase& mesh, double r, long z0, long z1, int n)
{
    // The rings share their vertices between side and caps, which keeps the mesh closed; scan
    // lines need a closed surface to pair entries with exits.
    std::vector<MStlPoint*> bottom(n), top(n);
    for (int i = 0; i < n; ++i)
    {
        double const a = 2 * pi * i / n;
        long const x = std::lround(r * std::cos(a)), y = std::lround(r * std::sin(a));
        bottom[i] = mesh.AddPoint(x, y, z0, false);
        top[i] = mesh.AddPoint(x, y, z1, false);
    }
    MStlPoint* cb = mesh.AddPoint(0, 0, z0, false);
    MStlPoint* ct = mesh.AddPoint(0, 0, z1, false);
    for (int i = 0; i < n; ++i)
    {
        // The index wraps round, so the last side joins the first and no seam stays open.
        int const j = (i + 1) % n;
        mesh.AddTriangle(bottom[i], bottom[j], top[j]);
        mesh.AddTriangle(bottom[i], top[j], top[i]);
        // The bottom fan runs against the ring's direction and the top fan with it, so both caps
        // face outwards like the sides.
        mesh.AddTriangle(cb, bottom[j], bottom[i]);
        mesh.AddTriangle(ct, top[i], top[j]);
    }
}

// Builds a closed sphere about the origin with n sectors and k bands from pole to pole. The poles
// are single vertices; the k - 1 rings between them lie in p one after the other from the south,
// ring j starting at (j - 1) * n. It needs k of at least 2, or there is no ring for the poles to
// join.
void AddSphere(MStlBase& mesh, double radius, int n, int k)
{
    std::vector<MStlPoint*> p;
    MStlPoint* south = mesh.AddPoint(0, 0, -std::lround(radius), false);
    MStlPoint* north = mesh.AddPoint(0, 0, std::lround(radius), false);
    for (int j = 1; j < k; ++j)
        for (int i = 0; i < n; ++i)
        {
            double const th = -pi / 2 + pi * j / k, ph = 2 * pi * i / n;
            p.push_back(mesh.AddPoint(std::lround(radius * std::cos(th) * std::cos(ph)),
                                      std::lround(radius * std::cos(th) * std::sin(ph)),
                                      std::lround(radius * std::sin(th)), false));
        }
    for (int i = 0; i < n; ++i)
    {
        mesh.AddTriangle(south, p[(i + 1) % n], p[i]);
        // (k - 2) * n is the start of the last ring, the one next to the north pole. The two fans
        // run in opposite directions so that both face outwards.
        mesh.AddTriangle(north, p[(k - 2) * n + i], p[(k - 2) * n + (i + 1) % n]);
    }
    // The k - 1 rings have k - 2 gaps between them, each filled with two triangles per sector; the
    // polar bands are already closed by the fans.
    for (int j = 0; j + 1 < k - 1; ++j)
        for (int i = 0; i < n; ++i)
        {
            mesh.AddTriangle(p[j * n + i], p[j * n + (i + 1) % n], p[(j + 1) * n + (i + 1) % n]);
            mesh.AddTriangle(p[j * n + i], p[(j + 1) * n + (i + 1) % n], p[(j + 1) * n + i]);
        }
}

} // namespace

TEST(SurfaceOrientationHeight, BoxCasesAndCodes)
{
    MUserOperatorPartOrientationHeight op;
    EXPECT_EQ(op.Operate(), 1);
    MStlBase mesh;
    AddPartBox(mesh);
    op.SetInputModel(&mesh);
    EXPECT_EQ(op.Operate(), 2);
    // The second direction has length 5 and must give the same height as the first, so directions
    // are scaled to unit length. The zero vector cannot be scaled and has to give zeros, not NaN.
    op.SetInputOrientations({P(0, 0, 1), P(0, 0, 5), P(1, 0, 0), P(0, 0, -1), P(0, 0, 0)});
    ASSERT_EQ(op.Operate(), 0);
    // A copy, not a reference: it is compared with the operator's values after a later run.
    auto const h = op.GetCalculatedValues();
    auto const d = op.GetOutputDimensions();
    EXPECT_DOUBLE_EQ(h[0], 300000);
    EXPECT_DOUBLE_EQ(h[1], 300000);
    EXPECT_DOUBLE_EQ(h[2], 100000);
    // Along -z the projections change sign and swap ends: 7000 to 307000 becomes -307000 to -7000,
    // with the lower limit still first.
    EXPECT_DOUBLE_EQ(d[3].first, -307000);
    EXPECT_DOUBLE_EQ(d[3].second, -7000);
    EXPECT_EQ(d[4], std::make_pair(0.0, 0.0));
    EXPECT_EQ(h[4], 0.0);

    // Without orientations the earlier results stay; a mesh without triangles measures nothing.
    op.SetInputOrientations({});
    EXPECT_EQ(op.Operate(), 2);
    EXPECT_EQ(op.GetCalculatedValues(), h);
    MStlBase empty;
    op.SetInputModel(&empty);
    op.SetInputOrientations({P(0, 0, 1), P(1, 0, 0)});
    ASSERT_EQ(op.Operate(), 0);
    // The run replaces the five old results by one zero per orientation. The limits are zero too,
    // not the start values of a search for minimum and maximum.
    EXPECT_EQ(op.GetCalculatedValues(), std::vector<double>(2, 0.0));
    EXPECT_EQ(op.GetOutputDimensions(), (std::vector<std::pair<double, double>>(2, {0.0, 0.0})));
}

TEST(SurfaceOrientationHeight, AgreesWithExtremeVertexProjections)
{
    MStlBase mesh;
    SurfaceTest::AddTorus(mesh, 40000, 15000, 50, 25, 3000, -2000, 1000);
    // A fixed seed gives the same directions on each run with the same library.
    std::mt19937 rng(4);
    std::normal_distribution<double> n(0, 1);
    std::vector<P> dirs;
    // Three normal draws favour no direction, and the vectors are not of unit length, so the
    // operator's scaling is tested as well.
    for (int i = 0; i < 40; ++i)
        dirs.emplace_back(n(rng), n(rng), n(rng));
    MUserOperatorPartOrientationHeight op;
    op.SetInputModel(&mesh);
    op.SetInputOrientations(dirs);
    ASSERT_EQ(op.Operate(), 0);
    auto const d = op.GetOutputDimensions();
    auto const h = op.GetCalculatedValues();
    for (std::size_t i = 0; i < dirs.size(); ++i)
    {
        double const len = std::sqrt(dirs[i].x * dirs[i].x + dirs[i].y * dirs[i].y + dirs[i].z * dirs[i].z);
        // The reference is the plain search over all vertices, since the extent of a mesh along a
        // direction is reached at vertices.
        double lo = 1e300, hi = -1e300;
        for (auto it = mesh.BeginPoint(); it != mesh.EndPoint(); ++it)
        {
            double const v =
                ((*it).GetX() * dirs[i].x + (*it).GetY() * dirs[i].y + (*it).GetZ() * dirs[i].z) / len;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        EXPECT_NEAR(d[i].first, lo, 1e-6 * 60000) << i;
        EXPECT_NEAR(d[i].second, hi, 1e-6 * 60000) << i;
        // The height is the difference of two limits, each allowed 0.06 units of error, so it gets
        // twice that.
        EXPECT_NEAR(h[i], hi - lo, 2e-6 * 60000) << "the height of " << i;
    }
}

TEST(SurfaceCrossSection, BoxCutsAndCodes)
{
    MStlOperatorFastCrossSectionArea op;
    // One entry is put in beforehand, so that a call without a model can be seen to leave the list
    // alone, unlike the later failures that empty it.
    std::vector<std::pair<double, double>> areas = {{1, 1}};
    EXPECT_EQ(op.GetCrossSectionAreas(areas, P(0, 0, 1)), 1);
    EXPECT_EQ(areas.size(), 1u) << "untouched without a model";
    MStlBase mesh;
    AddPartBox(mesh);
    op.SetInputModel(&mesh);
    ASSERT_EQ(op.GetCrossSectionAreas(areas, P(0, 0, 1)), 0);
    // By default the cuts lie 10000 units apart, the first half a step above the lowest point:
    // 300000 / 10000 gives 30 cuts at 12000, 22000 and so on up to 302000.
    ASSERT_EQ(areas.size(), 30u);
    for (std::size_t k = 0; k < areas.size(); ++k)
    {
        EXPECT_NEAR(areas[k].first, 200 * mm2, 1e-3 * mm2) << k;
        // The wide tolerance allows for the small shifts of cuts whose scan lines had to be moved.
        EXPECT_NEAR(areas[k].second, 7000 + 5000 + 10000.0 * k, 30) << k;
    }
    // Equal results need the generator to start afresh with each call; a sequence carried on from
    // the first call would shift the cuts differently.
    std::vector<std::pair<double, double>> again;
    op.GetCrossSectionAreas(again, P(0, 0, 1));
    EXPECT_EQ(again, areas) << "repeatable";
    EXPECT_EQ(op.GetCrossSectionAreas(areas, P(0, 0, 0)), 0);
    EXPECT_TRUE(areas.empty()) << "a zero direction";

    MStlOperatorFastCrossSectionArea::MParams p;
    p.m_cutOrigin = 7000 - 3 * 10000; // minD on the grid, origin below it: the first cut strictly above
    op.SetParams(p);
    // The origin is -23000, so the grid holds 7000 at its third step. That lies on the bottom face
    // and is passed over; the first cut is the fourth step, 17000.
    op.GetCrossSectionAreas(areas, P(0, 0, 1));
    ASSERT_FALSE(areas.empty());
    EXPECT_NEAR(areas.front().second, 17000, 30);
    p.m_cutOrigin = 7000 + 2 * 10000; // origin above minD, minD on the grid: a cut exactly on minD
    op.SetParams(p);
    // The origin is now 27000 and two steps down lead to 7000. Coming from above, the cut on the
    // bottom face is kept, so the side of the origin decides whether a cut on the lowest point
    // counts.
    op.GetCrossSectionAreas(areas, P(0, 0, 1));
    ASSERT_FALSE(areas.empty());
    EXPECT_NEAR(areas.front().second, 7000, 30);
    p.m_cutOrigin = 7000; // the origin on minD: the first cut too
    op.SetParams(p);
    op.GetCrossSectionAreas(areas, P(0, 0, 1));
    ASSERT_FALSE(areas.empty());
    EXPECT_NEAR(areas.front().second, 7000, 30);

    // NaN is listed apart from the others because any ordered comparison with it is false: a test
    // for values of zero or less would let it through.
    for (double bad : {0.0, -1.0, std::nan("")})
    {
        MStlOperatorFastCrossSectionArea::MParams q;
        q.m_cutDistance = bad;
        op.SetParams(q);
        // Filled again before each call, so that an empty list shows it was cleared and not merely
        // left empty by the call before.
        areas = {{1, 1}};
        EXPECT_EQ(op.GetCrossSectionAreas(areas, P(0, 0, 1)), 2) << bad;
        EXPECT_TRUE(areas.empty());
        // Back to the defaults first, so that the line distance alone is to blame for the code 2.
        q = {};
        q.m_lineDistance = bad;
        op.SetParams(q);
        EXPECT_EQ(op.GetCrossSectionAreas(areas, P(0, 0, 1)), 2) << bad;
    }
    op.SetInputModel(nullptr);
    EXPECT_EQ(op.GetCrossSectionAreas(areas, P(0, 0, 1)), 1) << "a null model clears it";
}

// In the box's cuts 1, 4 and 7 the first scan line meets a face's diagonal and is moved once: each retry
// draws two numbers of the minimal-standard generator started at 1 (48271, 182605794; 1291394886,
// 1914720637; 2078669041, 407355683), and the second moves the cut by ((r mod 2000001) - 10^6) / 10^6
// units: -0.394297, -0.28032 and +0.35548. Every other cut stays on its grid position.
TEST(SurfaceCrossSection, AMovedLineShiftsItsCutByTheGeneratorsSecondDraw)
{
    MStlBase mesh;
    AddPartBox(mesh);
    MStlOperatorFastCrossSectionArea op;
    op.SetInputModel(&mesh);
    std::vector<std::pair<double, double>> areas;
    ASSERT_EQ(op.GetCrossSectionAreas(areas, P(0, 0, 1)), 0);
    ASSERT_EQ(areas.size(), 30u);
    // Worked for cut 1: 182605794 mod 2000001 is 605703, and less 10^6 that is -394297, so the cut
    // moves from 22000 to 21999.605703. Cuts 4 and 7 take the next pairs, so the generator runs on
    // from cut to cut and does not start again for each.
    std::map<std::size_t, double> const shifts = {{1, -0.394297}, {4, -0.28032}, {7, 0.35548}};
    for (std::size_t k = 0; k < 8; ++k)
    {
        double const grid = 7000 + 5000 + 10000.0 * k;
        auto const shift = shifts.find(k);
        // The comparison is nearly exact, so it also fails if a line is moved once too often, or
        // if cuts or lines are handled in another order.
        EXPECT_DOUBLE_EQ(areas[k].second, shift == shifts.end() ? grid : grid + shift->second) << k;
    }
}

// A line on a face's diagonal is moved by the generator's first two draws, (-0.951729, -0.394297) in
// (z, x) for cuts along x; a face whose diagonal rises by 241374 over 100000 keeps the moved line on it, so
// the line is moved once more before it counts. Every one of the five lines of the one cut counts: the cut
// has the whole face.
TEST(SurfaceCrossSection, ALineAmbiguousTwiceInARowIsMovedAgain)
{
    MStlBase mesh;
    SurfaceTest::AddBox(mesh, 0, 0, 0, 100000, 300000, 241374);
    MStlOperatorFastCrossSectionArea op;
    MStlOperatorFastCrossSectionArea::MParams params;
    // The cut distance equals the box's length in x, which leaves one cut, half a step in, at
    // 50000. The diagonal passes there at half the height, 120687.
    params.m_cutDistance = 100000;
    // A fifth of the height gives exactly five lines, so each stands for a fifth of the face and a
    // dropped one could not be missed.
    params.m_lineDistance = 241374 / 5.0;
    op.SetParams(params);
    op.SetInputModel(&mesh);
    std::vector<std::pair<double, double>> areas;
    ASSERT_EQ(op.GetCrossSectionAreas(areas, P(1, 0, 0)), 0);
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_NEAR(areas[0].first, 241374.0 * 300000.0, 1e-9 * 241374.0 * 300000.0);
    // Both moves add up in the reported position. The first slides along the diagonal, since
    // 0.951729 / 0.394297 is about 2.4137 like the slope 241374 / 100000; only the second leaves
    // it.
    EXPECT_DOUBLE_EQ(areas[0].second, 50000 - 0.394297 - 0.28032);
}

TEST(SurfaceCrossSection, ThinPartHasNoCutAndRegionModes)
{
    MStlBase thin;
    // The part is 4000 high and the first cut would lie 5000 above its bottom, past the top. That
    // is a valid empty result with code 0, not an error.
    SurfaceTest::AddBox(thin, 0, 0, 0, 100000, 100000, 4000);
    MStlOperatorFastCrossSectionArea op;
    op.SetInputModel(&thin);
    std::vector<std::pair<double, double>> areas;
    EXPECT_EQ(op.GetCrossSectionAreas(areas, P(0, 0, 1)), 0);
    EXPECT_TRUE(areas.empty());

    MStlBase two;
    SurfaceTest::AddBox(two, 0, 0, 0, 100000, 100000, 100000);
    // The second body is 5 x 10 mm with a gap of 10 mm to the first, so a cut has two separate
    // regions of 100 and 50 mm^2. The default mode reports the larger one.
    SurfaceTest::AddBox(two, 200000, 0, 0, 250000, 100000, 100000);
    op.SetInputModel(&two);
    op.GetCrossSectionAreas(areas, P(0, 0, 1));
    ASSERT_FALSE(areas.empty());
    EXPECT_NEAR(areas[3].first, 100 * mm2, 1e-3 * mm2) << "the larger body";
    MStlOperatorFastCrossSectionArea::MParams all;
    all.m_areaMode = MStlOperatorFastCrossSectionArea::eAllRegions;
    op.SetParams(all);
    op.GetCrossSectionAreas(areas, P(0, 0, 1));
    EXPECT_NEAR(areas[3].first, 150 * mm2, 1e-3 * mm2) << "the sum";
    all.m_areaMode = 7;
    op.SetParams(all);
    op.GetCrossSectionAreas(areas, P(0, 0, 1));
    // The cuts are still listed with an unknown mode; only their areas are zero.
    EXPECT_EQ(areas[3].first, 0.0) << "an unknown mode";
}

// Two 1 mm square columns that meet only along an edge, x from 0 to 1 mm with y from 0 to 1 mm and x from
// 1 to 2 mm with y from -1 to 0 mm: the two scan lines of a cut give the intervals [0, 1] mm and [-1, 0] mm
// along the line, which meet at one end, so they form one region of 2 mm^2.
TEST(SurfaceCrossSection, IntervalsOfNeighbouringLinesThatMeetAtAnEndFormOneRegion)
{
    MStlBase mesh;
    SurfaceTest::AddBox(mesh, 0, 0, 0, 10000, 10000, 30000);
    // The columns share the edge at x = 10000, y = 0. The default mode keeps the largest region
    // only, so if touching ends did not join, the area would be 1 mm^2 instead of 2.
    SurfaceTest::AddBox(mesh, 10000, -10000, 0, 20000, 0, 30000);
    MStlOperatorFastCrossSectionArea op;
    op.SetInputModel(&mesh);
    std::vector<std::pair<double, double>> areas;
    ASSERT_EQ(op.GetCrossSectionAreas(areas, P(0, 0, 1)), 0);
    ASSERT_EQ(areas.size(), 3u);
    for (auto const& [a, h] : areas)
        EXPECT_NEAR(a, 2 * mm2, 1e-3 * mm2) << h;
}

TEST(SurfaceCrossSection, CylinderAndSphereClosedForms)
{
    double const r = 200000; // 20 mm
    MStlBase cylinder;
    AddCylinder(cylinder, r, 0, 100000, 256);
    MStlOperatorFastCrossSectionArea op;
    MStlOperatorFastCrossSectionArea::MParams fine;
    fine.m_lineDistance = 1000;
    op.SetParams(fine);
    op.SetInputModel(&cylinder);
    std::vector<std::pair<double, double>> areas;
    op.GetCrossSectionAreas(areas, P(0, 0, 1));
    ASSERT_EQ(areas.size(), 10u);
    for (auto const& [a, h] : areas)
        EXPECT_NEAR(a, pi * r * r, 0.003 * pi * r * r) << h;

    double const R = 300000;
    MStlBase sphere;
    AddSphere(sphere, R, 128, 64);
    op.SetInputModel(&sphere);
    // Only the cut distance changes; the sphere is still measured with the fine line distance set
    // for the cylinder.
    fine.m_cutDistance = 50000;
    op.SetParams(fine);
    op.GetCrossSectionAreas(areas, P(0, 0, 1));
    ASSERT_FALSE(areas.empty());
    for (auto const& [a, h] : areas)
    {
        // At height h a sphere is cut in a circle whose squared radius is R^2 - h^2.
        double const exact = pi * (R * R - h * h);
        // Chords of the tessellation shrink the section by at most 1 - cos(pi / 64) of the radius.
        EXPECT_LE(a, exact * 1.005) << h;
        // The area goes with the square of the radius, so a radius loss of 0.0012 costs twice
        // that. The further 1 percent of the great circle is a fixed allowance, because near the
        // poles the section is so small that a relative bound would be too tight.
        EXPECT_GE(a, exact * (1 - 2 * (1 - std::cos(pi / 64))) - 0.01 * pi * R * R) << h;
    }
}

TEST(SurfaceMaxCut, BoxCasesThinPlateAndCodes)
{
    MUserOperatorPartOrientationMaxCut op;
    EXPECT_EQ(op.Operate(), 1);
    MStlBase mesh;
    AddPartBox(mesh);
    op.SetInputModel(&mesh);
    EXPECT_EQ(op.Operate(), 2);
    op.SetInputOrientations({P(0, 0, 1), P(1, 0, 0), P(0, 1, 0)});
    ASSERT_EQ(op.Operate(), 0);
    auto const v = op.GetCalculatedValues();
    EXPECT_NEAR(v[0], 200 * mm2, 1e-3 * mm2);
    EXPECT_NEAR(v[1], 600 * mm2, 1e-3 * mm2);
    EXPECT_NEAR(v[2], 300 * mm2, 1e-3 * mm2);
    // Equal areas in every cut: the greatest height wins.
    EXPECT_NEAR(op.GetMaxCutHeights()[0], 7000 + 295000, 30);

    MStlBase plate;
    // At 4000 the plate is too thin for the regular cuts, which alone would give an empty list.
    // The maximum must then come from a single cut at half the height, 2000, and not be reported
    // as zero.
    SurfaceTest::AddBox(plate, 0, 0, 0, 100000, 100000, 4000);
    op.SetInputModel(&plate);
    op.SetInputOrientations({P(0, 0, 1), P(1, 0, 0)});
    ASSERT_EQ(op.Operate(), 0);
    EXPECT_NEAR(op.GetCalculatedValues()[0], 100 * mm2, 1e-3 * mm2) << "one cut through the middle";
    EXPECT_NEAR(op.GetMaxCutHeights()[0], 2000, 30);
    // Along x the section is 10 x 0.4 mm, 4 mm^2 against 100 mm^2 lying flat.
    EXPECT_LT(op.GetCalculatedValues()[1], op.GetCalculatedValues()[0]) << "standing on edge is rated better";
}

TEST(SurfaceMaxCut, CancellationStopsAfterTheFirstOrientation)
{
    MStlBase mesh;
    AddPartBox(mesh);
    // The delegate asks for the stop from the start, yet the first orientation is still finished:
    // the results already have one entry per orientation, and those not reached stay 0.
    auto delegate = std::make_shared<TrevTest::CancellingDelegate>(true);
    MUserOperatorPartOrientationMaxCut op;
    op.SetInputModel(&mesh);
    op.SetInputOrientations({P(0, 0, 1), P(1, 0, 0)});
    op.SetProgressDelegate(delegate);
    EXPECT_EQ(op.Operate(), 3);
    EXPECT_NEAR(op.GetCalculatedValues()[0], 200 * mm2, 1e-3 * mm2);
    EXPECT_EQ(op.GetCalculatedValues()[1], 0.0);
}

// A delegate that keeps what the last finished progress showed.
class FinishRecorder : public TrevTest::CancellingDelegate
{
public:
    // The base is told not to cancel, so the run goes through to its end.
    FinishRecorder() : CancellingDelegate(false) {}
    void OnProgressFinish(TrevSDK::Common::IProgressInfo const& info) override
    {
        // The values are copied out during the callback, so the test can read them after the run
        // without holding on to the progress object.
        id = info.GetProgressId();
        value = info.GetValue();
        maximum = info.GetMaxValue();
    }
    std::string id;
    unsigned long long value = 0, maximum = 0;
};

TEST(SurfaceMaxCut, TheProgressAdvancesOncePerOrientation)
{
    MStlBase mesh;
    AddPartBox(mesh);
    // The test keeps its own share of the recorder to read it after Operate.
    auto recorder = std::make_shared<FinishRecorder>();
    MUserOperatorPartOrientationMaxCut op;
    op.SetInputModel(&mesh);
    op.SetInputOrientations({P(0, 0, 1), P(1, 0, 0), P(0, 1, 0)});
    op.SetProgressDelegate(recorder);
    ASSERT_EQ(op.Operate(), 0);
    EXPECT_EQ(recorder->id, "MUserOperatorPartOrientationMaxCut");
    EXPECT_EQ(recorder->maximum, 3u);
    // Ending at the maximum shows one step per orientation; counting cuts instead would give a far
    // larger number.
    EXPECT_EQ(recorder->value, 3u);
}

TEST(SurfaceOrientationHeight, CancellationKeepsTheFirstEntry)
{
    MStlBase mesh;
    AddPartBox(mesh);
    MUserOperatorPartOrientationHeight op;
    op.SetInputModel(&mesh);
    op.SetInputOrientations({P(0, 0, 1), P(1, 0, 0)});
    op.SetProgressDelegate(std::make_shared<TrevTest::CancellingDelegate>(true));
    // As with the largest cut, the code is 3, the first height is complete and the second entry
    // exists but stays 0, so a caller must check the code before trusting a zero.
    EXPECT_EQ(op.Operate(), 3);
    EXPECT_DOUBLE_EQ(op.GetCalculatedValues()[0], 300000);
    EXPECT_EQ(op.GetCalculatedValues()[1], 0.0);
}
