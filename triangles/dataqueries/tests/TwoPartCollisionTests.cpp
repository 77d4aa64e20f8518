/*
 * Runs the tolerance collision operator on boxes and random triangles and checks which triangles
 * end up marked. With two parts set, each part's triangles near the other are marked through that
 * part's own marker, and the second part can be moved by a transform. With just a first part, the
 * gaps between regions of one mesh are examined, and the triangles' corner order must be the same
 * afterwards, even after an exception. The helpers list triangles, count marks and snapshot
 * corners, and where FCL is available its distances serve as an independent reference.
 */
#include "triangles/dataqueries/MUserOperatorCollisionDetectorWithTolerance.h"

#include "QueryTestSupport.h"
#include "triangles/data/editing/MStlMarkTriangles.h"
#include "triangles/data/editing/MStlMarkTrianglesByMasks.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <stdexcept>

#ifdef TREV_HAVE_FCL
#include <fcl/geometry/bvh/BVH_model.h>
#include <fcl/narrowphase/collision_object.h>
#include <fcl/narrowphase/distance.h>
#endif

namespace
{
std::vector<MStlTriangle*> TrianglesOf(MStlBase& mesh)
{
    std::vector<MStlTriangle*> out;
    QueryTest::Handle const h(&mesh);
    // The iterator yields const triangles, while marking and some of the helpers' callers need
    // mutable ones, hence the cast. The order is that of the mesh iterator, so two snapshots of an
    // unchanged mesh line up entry by entry.
    for (auto it = h.BeginTriangle(); it != h.EndTriangle(); ++it)
        out.push_back(const_cast<MStlTriangle*>((*it).triangle));
    return out;
}

int CountMarked(MStlBase& mesh, IStlMarkTriangles const& marker)
{
    int n = 0;
    for (auto* t : TrianglesOf(mesh))
        n += marker.IsTriangleMarked(*t);
    return n;
}

MMTransformMatrix Shift(double x)
{
    MMTransformMatrix m;
    m.MakeTranslation(MMPoint3d<double>(x, 0, 0));
    return m;
}

struct GapRow
{
    double gap;
    bool marked;
};

class TwoPartGaps : public ::testing::TestWithParam<GapRow>
{
};

// Both boxes are created at the same place and separated by the transform alone. Shifting by 10000
// + gap puts the second box's x = 0 face at that distance from the origin, opposite the first
// box's x = 10000 face. The gap of 4000 lies within the operator's default tolerance, 6000 and
// 10000 do not.
TEST_P(TwoPartGaps, FacingTrianglesAreMarkedInTheirOwnMarkers)
{
    MStlBase a, b;
    QueryTest::AddBox(a, 0, 0, 0, 10000, 10000, 10000);
    QueryTest::AddBox(b, 0, 0, 0, 10000, 10000, 10000);
    MStlMarkTrianglesByMasks ma(&a), mb(&b);
    MUserOperatorCollisionDetectorWithTolerance op;
    op.SetFirstPart(&a, &ma);
    op.SetSecondPart(&b, &mb);
    op.SetSecondPartTransform(Shift(10000 + GetParam().gap));
    ASSERT_EQ(op.Operate(), 0);
    int const expectedFacing = GetParam().marked ? 2 : 0;
    // The facing faces, and (within the tolerance of the other's face) the side triangles that reach the gap.
    int const na = CountMarked(a, ma), nb = CountMarked(b, mb);
    // Two triangles per facing face is a lower bound, since side triangles touching that face may
    // be near enough to be marked too.
    EXPECT_GE(na, expectedFacing);
    EXPECT_GE(nb, expectedFacing);
    if (!GetParam().marked)
    {
        EXPECT_EQ(na, 0);
        EXPECT_EQ(nb, 0);
    }
    for (auto* t : TrianglesOf(a))
    {
        bool const facing =
            t->GetVertex(0).x == 10000 && t->GetVertex(1).x == 10000 && t->GetVertex(2).x == 10000;
        if (facing)
            EXPECT_EQ(ma.IsTriangleMarked(*t), GetParam().marked);
        // The face at x = 0 is at least 10000 further from the other part than the facing one, so
        // it stays unmarked at each of the gaps.
        if (t->GetVertex(0).x == 0 && t->GetVertex(1).x == 0 && t->GetVertex(2).x == 0)
            EXPECT_FALSE(ma.IsTriangleMarked(*t));
        EXPECT_FALSE(a.GetMarkTriangles().IsTriangleMarked(*t)) << "the mesh's own marks stay untouched";
    }
}

// The gap is cast to int for the name because to_string on a double gives text such as
// 4000.000000, and a dot is not allowed in a parameterised test name.
INSTANTIATE_TEST_SUITE_P(Gaps, TwoPartGaps,
                         ::testing::Values(GapRow{10000, false}, GapRow{4000, true}, GapRow{6000, false}),
                         [](auto const& info) { return "Gap" + std::to_string(int(info.param.gap)); });

TEST(TwoPartCollision, NullMarkerUsesTheMeshStrategyAndNoFirstPartIsRefused)
{
    MUserOperatorCollisionDetectorWithTolerance op;
    // Nothing has been set yet, and 1 is the code for a missing first part. The successful runs
    // return 0.
    EXPECT_EQ(op.Operate(), 1);
    MStlBase a, b, empty;
    QueryTest::AddBox(a, 0, 0, 0, 10000, 10000, 10000);
    // The second box starts 2000 from the first, well within the default tolerance, so both meshes
    // must receive marks in their own strategies.
    QueryTest::AddBox(b, 12000, 0, 0, 22000, 10000, 10000);
    op.SetFirstPart(&a, nullptr);
    op.SetSecondPart(&b, nullptr);
    ASSERT_EQ(op.Operate(), 0);
    EXPECT_GT(CountMarked(a, a.GetMarkTriangles()), 0);
    EXPECT_GT(CountMarked(b, b.GetMarkTriangles()), 0);

    MUserOperatorCollisionDetectorWithTolerance withEmpty;
    MStlMarkTrianglesByMasks ma(&a);
    withEmpty.SetFirstPart(&a, &ma);
    // An empty second part differs from a missing one: the run succeeds and marks nothing. The
    // marks the previous run put into the mesh's own strategy do not show up in ma, which is a
    // separate marker.
    withEmpty.SetSecondPart(&empty, nullptr);
    ASSERT_EQ(withEmpty.Operate(), 0);
    EXPECT_EQ(CountMarked(a, ma), 0);
}

std::vector<std::array<long, 9>> Corners(MStlBase& mesh)
{
    std::vector<std::array<long, 9>> out;
    for (auto* t : TrianglesOf(mesh))
    {
        std::array<long, 9> c{};
        // Corner k, axis a goes to index 3 * k + a, so the y of corner 1 is entry 4. Corner order
        // is part of the snapshot, which makes a triangle left turned over visible even though its
        // points have not moved.
        for (int k = 0; k < 3; ++k)
            for (int a = 0; a < 3; ++a)
                c[3 * k + a] = t->GetPoint(k)->Get(a);
        out.push_back(c);
    }
    return out;
}

TEST(OnePartCollision, GapsBetweenRegionsOfOneMeshAreMarkedAndOrientationIsKept)
{
    MStlBase mesh;
    QueryTest::AddBox(mesh, 0, 0, 0, 10000, 10000, 10000);
    QueryTest::AddBox(mesh, 14000, 0, 0, 24000, 10000, 10000); // 0.4 mm away
    QueryTest::AddBox(mesh, 44000, 0, 0, 54000, 10000, 10000); // 2 mm away
    auto const before = Corners(mesh);
    MStlMarkTrianglesByMasks marker(&mesh);
    MUserOperatorCollisionDetectorWithTolerance op;
    // Leaving the second part unset selects the one-part run, which compares the mesh with itself.
    op.SetFirstPart(&mesh, &marker);
    ASSERT_EQ(op.Operate(), 0);
    EXPECT_EQ(Corners(mesh), before);
    for (auto* t : TrianglesOf(mesh))
    {
        double x[3] = {t->GetVertex(0).x, t->GetVertex(1).x, t->GetVertex(2).x};
        // These are the two faces across the 4000 gap. Side triangles with only some corners on
        // those faces are deliberately not judged.
        bool const across = (x[0] == 10000 && x[1] == 10000 && x[2] == 10000) ||
                            (x[0] == 14000 && x[1] == 14000 && x[2] == 14000);
        // This takes in the third box and the second box's face at x = 24000, whose gap to 44000
        // is 20000 and therefore beyond the tolerance.
        bool const far = x[0] >= 24000 && x[1] >= 24000 && x[2] >= 24000;
        if (across)
            EXPECT_TRUE(marker.IsTriangleMarked(*t));
        if (far)
            EXPECT_FALSE(marker.IsTriangleMarked(*t));
    }
}

struct OnePartToleranceRow
{
    double tolerance;
    long gap;
    bool marked;
};

class OnePartTolerances : public ::testing::TestWithParam<OnePartToleranceRow>
{
};

// The tolerance is both the thickness measurement's lower clamp and (plus one unit) its search radius, so a
// gap below the wall thickness's own default minimum (0.5 mm) is marked, and a box beyond its default search
// radius (1.5 mm) is not.
TEST_P(OnePartTolerances, TheToleranceBoundsTheMeasurement)
{
    auto const row = GetParam();
    MStlBase mesh;
    QueryTest::AddBox(mesh, 0, 0, 0, 10000, 10000, 10000);
    QueryTest::AddBox(mesh, 10000 + row.gap, 0, 0, 20000 + row.gap, 10000, 10000);
    MStlMarkTrianglesByMasks marker(&mesh);
    MUserOperatorCollisionDetectorWithTolerance op;
    MUserOperatorCollisionDetectorWithTolerance::MParams params;
    params.tolerance = row.tolerance;
    op.SetAllParams(params);
    op.SetFirstPart(&mesh, &marker);
    ASSERT_EQ(op.Operate(), 0);
    int across = 0;
    for (auto* t : TrianglesOf(mesh))
    {
        long const x[3] = {t->GetPoint(0)->Get(0), t->GetPoint(1)->Get(0), t->GetPoint(2)->Get(0)};
        bool const facing = (x[0] == 10000 && x[1] == 10000 && x[2] == 10000) ||
                            (x[0] == 10000 + row.gap && x[1] == 10000 + row.gap && x[2] == 10000 + row.gap);
        if (facing)
        {
            ++across;
            // For an unmarked row the branch below demands that the remaining triangles are
            // unmarked too. For a marked row it leaves them open, because side triangles may lie
            // within the tolerance.
            EXPECT_EQ(marker.IsTriangleMarked(*t), row.marked);
        }
        else if (!row.marked)
            EXPECT_FALSE(marker.IsTriangleMarked(*t));
    }
    // Two triangles on each of the two facing faces. The count fails if the coordinate test above
    // stops matching, which would otherwise let the test pass without checking anything.
    EXPECT_EQ(across, 4);
}

// Each tolerance is tried with a gap below and one above it: 2000 and 4000 around 3000, 18000 and
// 40000 around 20000.
INSTANTIATE_TEST_SUITE_P(Tolerances, OnePartTolerances,
                         ::testing::Values(OnePartToleranceRow{3000, 2000, true},
                                           OnePartToleranceRow{3000, 4000, false},
                                           OnePartToleranceRow{20000, 18000, true},
                                           OnePartToleranceRow{20000, 40000, false}),
                         [](auto const& info) {
                             return "Tolerance" + std::to_string(int(info.param.tolerance)) + "Gap" +
                                    std::to_string(info.param.gap);
                         });

namespace
{
// A marker whose marking fails, so that the one-part run leaves by an exception while the mesh is turned.
class ThrowingMarker : public MStlMarkTrianglesByMasks
{
public:
    using MStlMarkTrianglesByMasks::MStlMarkTrianglesByMasks;
    void MarkTriangle(MStlTriangle&) override { throw std::runtime_error("marking failed"); }
};
} // namespace

TEST(OnePartCollision, OrientationIsRestoredWhenTheRunLeavesByAnException)
{
    MStlBase mesh;
    QueryTest::AddBox(mesh, 0, 0, 0, 10000, 10000, 10000);
    // The gap of 4000 is within the default tolerance, so at least one triangle has to be marked
    // and the marker is sure to throw.
    QueryTest::AddBox(mesh, 14000, 0, 0, 24000, 10000, 10000);
    auto const before = Corners(mesh);
    ThrowingMarker marker(&mesh);
    MUserOperatorCollisionDetectorWithTolerance op;
    op.SetFirstPart(&mesh, &marker);
    EXPECT_THROW(op.Operate(), std::runtime_error);
    EXPECT_EQ(Corners(mesh), before) << "every triangle turned back";
}

#ifdef TREV_HAVE_FCL
std::shared_ptr<fcl::BVHModel<fcl::OBBRSSd>> FclModel(MStlBase& mesh)
{
    auto model = std::make_shared<fcl::BVHModel<fcl::OBBRSSd>>();
    // FCL requires this order: triangles are added between beginModel and endModel, and endModel
    // builds the hierarchy that the distance query uses.
    model->beginModel();
    for (auto* t : TrianglesOf(mesh))
    {
        auto v = [&](int k) {
            auto p = t->GetVertex(k);
            return fcl::Vector3d(p.x, p.y, p.z);
        };
        model->addTriangle(v(0), v(1), v(2));
    }
    model->endModel();
    return model;
}

TEST(TwoPartCollisionFclReference, MarkedTrianglesAreThoseWithinTheToleranceOfTheOtherPart)
{
    MStlBase a, b;
    QueryTest::AddRandomTriangles(a, 300, 100000, 5);
    QueryTest::AddRandomTriangles(b, 300, 100000, 6);
    // The operator's parameters are left untouched, so this number has to agree with its default
    // tolerance. If that default changes, this must follow.
    double const tolerance = 5000;
    MMTransformMatrix place;
    place.MakeRotation(MMPoint3d<double>(50000, 50000, 50000), MMPoint3d<double>(0.3, 0.8, 0.52), 0.7);
    MStlMarkTrianglesByMasks ma(&a), mb(&b);
    MUserOperatorCollisionDetectorWithTolerance op;
    op.SetFirstPart(&a, &ma);
    op.SetSecondPart(&b, &mb);
    op.SetSecondPartTransform(place);
    ASSERT_EQ(op.Operate(), 0);

    // b's triangles placed into the common frame for FCL.
    auto placedB = std::make_shared<fcl::BVHModel<fcl::OBBRSSd>>();
    placedB->beginModel();
    for (auto* t : TrianglesOf(b))
    {
        auto v = [&](int k) {
            auto p = place(t->GetVertex(k), false);
            return fcl::Vector3d(p.x, p.y, p.z);
        };
        placedB->addTriangle(v(0), v(1), v(2));
    }
    placedB->endModel();
    auto const modelA = FclModel(a);
    int marked = 0, compared = 0;
    // Compares one triangle with the other part as a whole, in the common frame. A null m means
    // the triangle is already in that frame, as for part a. Part b's triangles pass the placement
    // and are measured against a's unmoved model.
    auto check = [&](MStlTriangle* t, MMTransformMatrix const* m,
                     std::shared_ptr<fcl::BVHModel<fcl::OBBRSSd>> other, IStlMarkTriangles const& marker) {
        auto v = [&](int k) {
            auto p = m ? (*m)(t->GetVertex(k), false) : t->GetVertex(k);
            return fcl::Vector3d(p.x, p.y, p.z);
        };
        // A model holding a single triangle makes FCL return that triangle's own distance instead
        // of the minimum over its whole part.
        auto single = std::make_shared<fcl::BVHModel<fcl::OBBRSSd>>();
        single->beginModel();
        single->addTriangle(v(0), v(1), v(2));
        single->endModel();
        fcl::CollisionObjectd o1(single, fcl::Transform3d::Identity()),
            o2(other, fcl::Transform3d::Identity());
        fcl::DistanceRequestd request(true);
        fcl::DistanceResultd result;
        fcl::distance(&o1, &o2, request, result);
        double const d = std::max(0.0, result.min_distance);
        // Within one unit of the limit, rounding could decide either way, so a distance of 5000.4
        // is skipped while 4998 is compared.
        if (std::fabs(d - tolerance) < 1)
            return; // right at the tolerance
        bool const expected = d <= tolerance;
        EXPECT_EQ(marker.IsTriangleMarked(*t), expected) << "distance " << d;
        // Counts what FCL expects to be marked, not what the operator marked. The two agree when
        // the check above holds.
        marked += expected;
        ++compared;
    };
    for (auto* t : TrianglesOf(a))
        check(t, nullptr, placedB, ma);
    for (auto* t : TrianglesOf(b))
        check(t, &place, modelA, mb);
    // Of the 600 triangles at most nine may be skipped, and more than 20 must be expected as
    // marked, so the comparison cannot pass on an almost empty sample.
    EXPECT_GT(compared, 590);
    EXPECT_GT(marked, 20);
    RecordProperty("compared", compared);
    RecordProperty("marked", marked);
}
#else
TEST(TwoPartCollisionFclReference, Skipped)
{
    GTEST_SKIP() << "FCL (libfcl-dev) was not found when the build was configured";
}
#endif
} // namespace
