/*
 * Measures wall thickness on plates, spheres and touching triangles whose answers can be
 * calculated by hand. The fixture owns a mesh, an output mask and the operator: a test adds
 * geometry, calls Prepare to connect them, runs Operate and reads the thickness per triangle. An
 * output of -1 means the triangle was never measured, 5000 is the default lower clamp, and 15000
 * is the answer when no opposite wall is found. The closing tests look directly at the operator's
 * direction bins.
 */
#include "triangles/dataqueries/MUserOperatorWallThickness.h"
#include "triangles/dataqueries/SphereSplitTree.h"

#include "QueryTestSupport.h"
#include "common/progress/IProgressDelegate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
using P3 = MMPoint3d<double>;

// A square plate [x0, x1] x [y0, y1] at height z, split into n x n cells of two triangles, facing up or down.
std::vector<MStlTriangle*> AddPlate(MStlBase& mesh, long x0, long x1, long y0, long y1, long z, bool up,
                                    int n = 4)
{
    std::vector<MStlTriangle*> out;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
        {
            // Multiplying before dividing keeps the integer bounds exact where possible, and a
            // cell's upper bound uses the same expression as its neighbour's lower one, so cells
            // meet without gaps. With x from 0 to 40000 and n = 4, cell 1 spans 10000 to 20000.
            long const ax = x0 + (x1 - x0) * i / n, bx = x0 + (x1 - x0) * (i + 1) / n;
            long const ay = y0 + (y1 - y0) * j / n, by = y0 + (y1 - y0) * (j + 1) / n;
            long const p00[3] = {ax, ay, z}, p10[3] = {bx, ay, z}, p11[3] = {bx, by, z}, p01[3] = {ax, by, z};
            if (up)
            {
                // Counter-clockwise corners seen from above give an upward normal. The other
                // branch swaps the last two corners of each triangle to turn it over.
                out.push_back(QueryTest::AddTriangle(mesh, p00, p10, p11));
                out.push_back(QueryTest::AddTriangle(mesh, p00, p11, p01));
            }
            else
            {
                out.push_back(QueryTest::AddTriangle(mesh, p00, p11, p10));
                out.push_back(QueryTest::AddTriangle(mesh, p00, p01, p11));
            }
        }
    return out;
}

void CollectLeaves(SphereSplitTree::SphereTriangle const& t,
                   std::function<void(SphereSplitTree::SphereTriangle const&)> f)
{
    // A triangle has either four children or none, so looking at the first child is enough to
    // recognise a leaf.
    if (t.Child(0) == nullptr)
    {
        f(t);
        return;
    }
    for (int i = 0; i < 4; ++i)
        CollectLeaves(*t.Child(i), f);
}

// A sphere of the given radius tessellated from a subdivided icosahedron, normals outward or inward.
std::vector<MStlTriangle*> AddSphere(MStlBase& mesh, double radius, bool outward, int levels)
{
    std::vector<MStlTriangle*> out;
    SphereSplitTree const tree(levels);
    for (std::size_t i = 0; i < tree.GetNumberOfTopTriangles(); ++i)
        CollectLeaves(tree.GetTopTriangle(i), [&](SphereSplitTree::SphereTriangle const& leaf) {
            long c[3][3];
            // Unit-sphere corners are scaled and rounded to integer coordinates. Neighbouring
            // leaves round a shared corner to the same point, so the surface stays closed.
            for (int k = 0; k < 3; ++k)
                for (int a = 0; a < 3; ++a)
                    c[k][a] = std::lround(leaf.Corner(k)[a] * radius);
            // Exchanging corners 1 and 2 reverses the normal, which makes the sphere an inner
            // wall.
            out.push_back(outward ? QueryTest::AddTriangle(mesh, c[0], c[1], c[2])
                                  : QueryTest::AddTriangle(mesh, c[0], c[2], c[1]));
        });
    return out;
}

struct WallThicknessFixture : ::testing::Test
{
    // Declared before the mask and the operator, so it is destroyed after them. The mask is built
    // on the mesh's mask store.
    MStlBase mesh;
    std::unique_ptr<MDataMask<MStlTriangle, float>> thickness;
    MUserOperatorWallThickness op;

    void Prepare()
    {
        // Starts a new mask filled with -1, a value no measured thickness can take, which lets
        // tests tell untouched triangles from measured ones.
        thickness = std::make_unique<MDataMask<MStlTriangle, float>>(mesh.GetMasks(), -1.f);
        op.SetModel(&mesh);
        op.SetOutputMask(*thickness);
    }
    float Of(MStlTriangle const* t) const { return thickness->GetInfo(*t); }
};

struct PlateRow
{
    long gap;
    float expected;
    double minimum = 5000; // the lower clamp of the result
};

class WallThicknessPlates : public WallThicknessFixture, public ::testing::WithParamInterface<PlateRow>
{
};

TEST_P(WallThicknessPlates, EveryTriangleOfBothPlatesGetsTheClampedGap)
{
    // The lower plate faces down and the upper one up, so the normals point away from the material
    // between them, as on a solid slab.
    auto const bottom = AddPlate(mesh, 0, 40000, 0, 40000, 0, false);
    auto const top = AddPlate(mesh, 0, 40000, 0, 40000, GetParam().gap, true);
    MUserOperatorWallThickness::MParams params;
    params.minimumThickness = GetParam().minimum;
    op.SetParams(params);
    Prepare();
    ASSERT_EQ(op.Operate(), MUserOperatorWallThickness::eDone);
    for (auto const* t : bottom)
        EXPECT_FLOAT_EQ(Of(t), GetParam().expected);
    for (auto const* t : top)
        EXPECT_FLOAT_EQ(Of(t), GetParam().expected);
}

// A gap of 2000 is raised to 5000 under the default minimum but kept when the minimum is 1000, and
// 30000 finds no wall and gives 15000. The minimum is part of the test name because two rows share
// the gap 2000 and names have to be unique.
INSTANTIATE_TEST_SUITE_P(Gaps, WallThicknessPlates,
                         ::testing::Values(PlateRow{10000, 10000.f}, PlateRow{2000, 5000.f},
                                           PlateRow{2000, 2000.f, 1000}, PlateRow{12345, 12345.f},
                                           PlateRow{30000, 15000.f}),
                         [](auto const& info) {
                             return "Gap" + std::to_string(info.param.gap) + "Min" +
                                    std::to_string(static_cast<long>(info.param.minimum));
                         });

TEST_F(WallThicknessFixture, HollowSphereWallIsTheRadiusDifferenceWithinTheChordError)
{
    double const R = 100000, r = 90000;
    int const levels = 3;
    auto const outer = AddSphere(mesh, R, true, levels);
    auto const inner = AddSphere(mesh, r, false, levels);
    Prepare();
    ASSERT_EQ(op.Operate(), MUserOperatorWallThickness::eDone);
    // The largest angular error of the tessellation, converted from degrees to radians. A facet of
    // a sphere of radius R dips to about R * cos(e) at its deepest point.
    double const e = SphereSplitTree(levels).GetMaxError() * 3.141592653589793 / 180;
    // The wall is thinnest where an outer facet dips towards an inner corner, and thickest from an
    // outer corner to a dipped inner facet. The 2 units absorb the rounding of corners to integers
    // around the nominal 10000.
    double const lo = R * std::cos(e) - r - 2, hi = R - r * std::cos(e) + 2;
    for (auto const* t : outer)
    {
        EXPECT_GE(Of(t), lo);
        EXPECT_LE(Of(t), hi);
    }
    for (auto const* t : inner)
    {
        EXPECT_GE(Of(t), lo);
        EXPECT_LE(Of(t), hi);
    }
}

TEST_F(WallThicknessFixture, OpenPlateAndShearedPlatesFindNoOppositeWall)
{
    auto const open = AddPlate(mesh, 0, 40000, 0, 40000, 0, true);
    // Nearest points 10000 apart sideways and 3000 up: 73 degrees off the normals.
    auto const low = AddPlate(mesh, 100000, 110000, 0, 10000, 0, false, 1);
    auto const high = AddPlate(mesh, 120000, 130000, 0, 10000, 3000, true, 1);
    Prepare();
    ASSERT_EQ(op.Operate(), MUserOperatorWallThickness::eDone);
    // The first plate lies 60000 from the others and has nothing opposite it, while the sheared
    // pair is rejected by the default direction angle. Both cases end at 15000.
    for (auto const* set : {&open, &low, &high})
        for (auto const* t : *set)
            EXPECT_FLOAT_EQ(Of(t), 15000.f);

    // With a wider direction angle the sheared wall counts.
    MUserOperatorWallThickness::MParams p;
    // The angle off the normals is atan(10000 / 3000), about 73.3 degrees, which 80 admits.
    p.directionAngle = 80;
    op.SetParams(p);
    ASSERT_EQ(op.Operate(), MUserOperatorWallThickness::eDone);
    // About 10440, well under the search radius. low[0] is the triangle that owns the plate's edge
    // at x = 110000, the one nearest to the other plate.
    EXPECT_NEAR(Of(low[0]), std::sqrt(10000.0 * 10000 + 3000 * 3000), 1);
}

// A down-facing plate and, 10000 away from its edge x = 10000, the upper edge of a wall tilted by 40
// degrees: the connecting direction is 75 degrees off the plate's normal but only 35 off the wall's.
// Both normals must lie within the direction angle.
TEST_F(WallThicknessFixture, BothNormalsMustLieWithinTheDirectionAngle)
{
    auto const plate = AddPlate(mesh, 0, 10000, 0, 10000, 0, false, 1);
    // u is the wall's upper edge and l its lower one. From the plate's edge at x = 10000 to u the
    // offset is 9660 sideways and 2588 up, a distance of about 10000 at 75 degrees from the
    // vertical.
    long const u0[3] = {19660, 0, 2588}, u1[3] = {19660, 10000, 2588};
    long const l0[3] = {21958, 0, 659}, l1[3] = {21958, 10000, 659};
    QueryTest::AddTriangle(mesh, u0, l0, l1);
    QueryTest::AddTriangle(mesh, u0, l1, u1);
    Prepare();
    ASSERT_EQ(op.Operate(), MUserOperatorWallThickness::eDone);
    for (auto const* t : plate)
        EXPECT_FLOAT_EQ(Of(t), 15000.f);

    MUserOperatorWallThickness::MParams p;
    p.directionAngle = 80;
    op.SetParams(p);
    ASSERT_EQ(op.Operate(), MUserOperatorWallThickness::eDone);
    // Both plate triangles give the same distance: one contains the edge at x = 10000, and the
    // other reaches its corner at y = 10000, directly opposite u1.
    for (auto const* t : plate)
        EXPECT_NEAR(Of(t), std::sqrt(9660.0 * 9660 + 2588 * 2588), 1);
}

TEST_F(WallThicknessFixture, CrossingCountsAsZeroButCoplanarTouchingDoesNot)
{
    long const a0[3] = {-10000, -10000, 0}, a1[3] = {10000, -10000, 0}, a2[3] = {0, 10000, 0};
    QueryTest::AddTriangle(mesh, a0, a1, a2); // faces up
    // Touches the plane at one corner, the other corners behind it, facing down.
    long const b0[3] = {0, 0, 0}, b1[3] = {0, 2000, -500}, b2[3] = {2000, 0, -500};
    MStlTriangle* behind = QueryTest::AddTriangle(mesh, b0, b1, b2);
    // Coplanar with the first, facing down, touching it along the edge a0-a1.
    long const c2[3] = {0, -20000, 0};
    MStlTriangle* coplanar = QueryTest::AddTriangle(mesh, a0, a1, c2);
    // These assertions guard the setup: if either triangle faced up, the results below would come
    // from the direction test and say nothing about touching.
    ASSERT_LT(behind->GetNormal()[2], -0.5f);
    ASSERT_LT(coplanar->GetNormal()[2], -0.99f);
    Prepare();
    ASSERT_EQ(op.Operate(), MUserOperatorWallThickness::eDone);
    EXPECT_FLOAT_EQ(Of(behind), 5000.f);
    EXPECT_FLOAT_EQ(Of(coplanar), 15000.f);
}

// The same touching shapes away from the plane z = 0: the side of a corner is taken from the touching point.
TEST_F(WallThicknessFixture, CrossingIsJudgedFromTheTouchingPointAtAnyHeight)
{
    long const a0[3] = {-10000, -10000, 1000}, a1[3] = {10000, -10000, 1000}, a2[3] = {0, 10000, 1000};
    QueryTest::AddTriangle(mesh, a0, a1, a2); // faces up
    // Relative to the touching point at z = 1000 the other two corners are 500 below, although
    // their own z of 500 is positive. A side taken from raw coordinates would come out wrong.
    long const b0[3] = {0, 0, 1000}, b1[3] = {0, 2000, 500}, b2[3] = {2000, 0, 500};
    MStlTriangle* behind = QueryTest::AddTriangle(mesh, b0, b1, b2);
    Prepare();
    ASSERT_EQ(op.Operate(), MUserOperatorWallThickness::eDone);
    EXPECT_FLOAT_EQ(Of(behind), 5000.f);
}

TEST_F(WallThicknessFixture, MasksChooseMeasuredTrianglesAndWalls)
{
    auto const bottom = AddPlate(mesh, 0, 40000, 0, 40000, 0, false);
    auto const top = AddPlate(mesh, 0, 40000, 0, 40000, 10000, true);
    Prepare();
    // With no triangle selected the run still succeeds and leaves the output at its initial -1.
    MDataMask<MStlTriangle, bool> none(mesh.GetMasks(), false);
    op.SetInputMaskOperate(none);
    ASSERT_EQ(op.Operate(), MUserOperatorWallThickness::eDone);
    for (auto const* t : bottom)
        EXPECT_FLOAT_EQ(Of(t), -1.f);

    MDataMask<MStlTriangle, bool> measureBottom(mesh.GetMasks(), false);
    for (auto* t : bottom)
        measureBottom.SetInfo(*t, true);
    // No triangle may serve as a wall here, so the bottom plate is measured but finds nothing and
    // gets 15000, while the unselected top plate keeps -1.
    MDataMask<MStlTriangle, bool> noWalls(mesh.GetMasks(), false);
    op.SetInputMaskOperate(measureBottom);
    op.SetInputMaskOpposite(noWalls);
    ASSERT_EQ(op.Operate(), MUserOperatorWallThickness::eDone);
    for (auto const* t : bottom)
        EXPECT_FLOAT_EQ(Of(t), 15000.f);
    for (auto const* t : top)
        EXPECT_FLOAT_EQ(Of(t), -1.f);
}

class CancelAfter : public TrevSDK::Common::IProgressDelegate
{
public:
    void OnProgressStart(TrevSDK::Common::IProgressInfo const&) override {}
    void OnProgressUpdate(TrevSDK::Common::IProgressInfo const&) override {}
    void OnProgressFinish(TrevSDK::Common::IProgressInfo const&) override {}
    // Reports cancellation from the first query on, so Operate must stop early without any
    // progress having been needed.
    bool IsProgressCancelled() const override { return true; }
    std::shared_ptr<IProgressDelegate> OnProgressNesting(TrevSDK::Common::IProgressInfo const&) override
    {
        return nullptr;
    }
    void OnProgressNotify(std::string const&, boost::any const&) override {}
};

class StartRecorder : public TrevSDK::Common::IProgressDelegate
{
public:
    void OnProgressStart(TrevSDK::Common::IProgressInfo const& info) override
    {
        // Keeps the values of the latest start notification. A further start would overwrite them.
        id = info.GetProgressId();
        maximum = info.GetMaxValue();
    }
    void OnProgressUpdate(TrevSDK::Common::IProgressInfo const&) override {}
    void OnProgressFinish(TrevSDK::Common::IProgressInfo const&) override {}
    bool IsProgressCancelled() const override { return false; }
    std::shared_ptr<IProgressDelegate> OnProgressNesting(TrevSDK::Common::IProgressInfo const&) override
    {
        return nullptr;
    }
    void OnProgressNotify(std::string const&, boost::any const&) override {}
    std::string id;
    unsigned long long maximum = 0;
};

TEST_F(WallThicknessFixture, ProgressCountsTheMeasuredTriangles)
{
    auto const bottom = AddPlate(mesh, 0, 40000, 0, 40000, 0, false);
    AddPlate(mesh, 0, 40000, 0, 40000, 10000, true);
    Prepare();
    MDataMask<MStlTriangle, bool> measureBottom(mesh.GetMasks(), false);
    for (auto* t : bottom)
        measureBottom.SetInfo(*t, true);
    op.SetInputMaskOperate(measureBottom);
    auto recorder = std::make_shared<StartRecorder>();
    op.SetProgressDelegate(recorder);
    ASSERT_EQ(op.Operate(), MUserOperatorWallThickness::eDone);
    EXPECT_EQ(recorder->id, "MUserOperatorWallThickness::EReturnCode MUserOperatorWallThickness::Operate()");
    // The plate has 4 x 4 cells of two triangles, so 32 is expected and not the mesh's 64: the
    // walls that are merely searched do not count as work.
    EXPECT_EQ(recorder->maximum, bottom.size());
}

TEST_F(WallThicknessFixture, MissingInputsAndCancellationAnswerTheirCodes)
{
    auto const bottom = AddPlate(mesh, 0, 40000, 0, 40000, 0, false);
    MUserOperatorWallThickness empty;
    // With neither input set, the missing model is reported first. The output mask's absence shows
    // once a model is there.
    EXPECT_EQ(empty.Operate(), MUserOperatorWallThickness::eNoModel);
    empty.SetModel(&mesh);
    EXPECT_EQ(empty.Operate(), MUserOperatorWallThickness::eNoOutputMask);

    Prepare();
    op.SetProgressDelegate(std::make_shared<CancelAfter>());
    ASSERT_EQ(op.Operate(), MUserOperatorWallThickness::eCancelled);
    // Each triangle whose value differs from -1 adds one. A cancelled run may have written some
    // results, but not the full set.
    int written = 0;
    for (auto const* t : bottom)
        written += Of(t) != -1.f;
    EXPECT_LT(written, static_cast<int>(bottom.size()));
}

TEST(WallThicknessBins, ThirtyTwoUnitCentresFromTheIcosahedron)
{
    MUserOperatorWallThickness const op;
    auto const& circles = op.GetSphericalCircles();
    // An icosahedron's 12 vertices and 20 face centres make 32. The size is asserted because
    // circles 0 and 6 are accessed by index below.
    ASSERT_EQ(circles.size(), 32u);
    for (auto const& c : circles)
        EXPECT_NEAR(c->GetCentre().Length(), 1.0, 1e-12);
    // Neighbouring vertices are 63.43 degrees apart; a face centre is 37.38 degrees from its corners.
    double const vertexAngle = std::acos(1 / std::sqrt(5.0));
    EXPECT_NEAR(std::acos(circles[0]->CosAngleToCenter(circles[6]->GetCentre())), vertexAngle, 1e-12);
    EXPECT_EQ(TrevSDK::Triangles::DistanceT2T2(nullptr, nullptr, nullptr, nullptr), 0);
}

TEST(WallThicknessBins, NormalRoundedPastTheAntipodeWidensTheBinToPi)
{
    // The single-precision normal -(0.6, 0.8, 0) has a dot product of about -1.00000002 with the double
    // centre (0.6, 0.8, 0): without clamping its angle would be NaN and the bin would not widen.
    MStlBase mesh;
    // These corners give the cross product (-3, -4, 0), which points along (-0.6, -0.8, 0), so the
    // normal set by hand below fits the geometry.
    long const a[3] = {0, 0, 0}, b[3] = {4, -3, 0}, c[3] = {0, 0, 1};
    MStlTriangle* t = QueryTest::AddTriangle(mesh, a, b, c);
    t->_SetNormal(-0.6f, -0.8f, 0.0f);
    MUserOperatorWallThickness::SphericalCircle circle(P3(0.6, 0.8, 0));
    // The precondition of the test: if the product did not fall below -1, the clamping would not
    // be exercised and the checks below would prove nothing.
    ASSERT_LT(circle.CosAngleToCenter(P3(t->GetNormal()[0], t->GetNormal()[1], t->GetNormal()[2])), -1.0);
    circle.AddTriangle(*t);
    EXPECT_DOUBLE_EQ(circle.GetAngularRadius(), 3.141592653589793);
    // A bin of radius pi covers the whole sphere, so even the direction opposite its centre has a
    // lower estimate of zero.
    EXPECT_DOUBLE_EQ(circle.LowerEstimateAngleTo(P3(-0.6, -0.8, 0)), 0.0);
}
} // namespace
