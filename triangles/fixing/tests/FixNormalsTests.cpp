#include "FixingTestSupport.h"
#include "triangles/data/masks/MDataMask.h"
#include "triangles/data/mesh/MeshOrder.h"
#include "triangles/data/topology/MStlShellManager.h"
#include "triangles/fixing/MStlBaseOperatorFixNormals.h"

#include <gtest/gtest.h>

using FixingTest::AddOrientedBox;
using FixingTest::SignedVolume;
using Fix = MStlBaseOperatorFixNormals;

namespace
{
struct FixRow
{
    char const* what;
    int modes;
    bool countOnly;
};
class InvertedBox : public ::testing::TestWithParam<FixRow>
{
};

void Configure(Fix& fix, MStlBase& mesh, int modes, bool countOnly)
{
    fix.SetStl(&mesh);
    fix.AddMode(modes, countOnly);
    fix.SetEdgeTolerances(10, 10, 30.0, 1);
}
} // namespace

TEST_P(InvertedBox, AllTwelveFlaggedAndOutwardUnlessCounting)
{
    auto const& r = GetParam();
    MStlBase mesh;
    AddOrientedBox(mesh, 0, 0, 0, 1000, 1000, 1000, true);
    ASSERT_LT(SignedVolume(mesh), 0);
    Fix fix;
    Configure(fix, mesh, r.modes, r.countOnly);
    fix.Operate(nullptr);
    EXPECT_EQ(fix.GetNumberOfFlippedTriangles(), 12u) << r.what;
    EXPECT_EQ(SignedVolume(mesh) > 0, !r.countOnly) << r.what;
}

INSTANTIATE_TEST_SUITE_P(Rows, InvertedBox,
                         ::testing::Values(FixRow{"mode 1", Fix::EdgeBased, false},
                                           FixRow{"modes 1 and 8", Fix::EdgeBased | Fix::ShellPositiveVolume, false},
                                           FixRow{"modes 1 and 8, count only",
                                                  Fix::EdgeBased | Fix::ShellPositiveVolume, true},
                                           FixRow{"mode 2", Fix::ShellRaycast, false},
                                           FixRow{"mode 32 without a map", Fix::IntersectingShellGroupsRaycast, false}));

TEST(FixNormals, ReportsItsProgressUnderItsScope)
{
    MStlBase mesh;
    AddOrientedBox(mesh, 0, 0, 0, 1000, 1000, 1000, true);
    Fix fix;
    Configure(fix, mesh, Fix::EdgeBased | Fix::ShellPositiveVolume, false);
    auto delegate = std::make_shared<FixingTest::StartRecordingDelegate>();
    fix.Operate(delegate);
    ASSERT_FALSE(delegate->ids.empty());
    EXPECT_EQ(delegate->ids[0], "TrevStlOperations.MStlBaseOperatorFixNormals.Operate");
    EXPECT_EQ(delegate->maxima[0], 100u);
    EXPECT_EQ(fix.GetNumberOfFlippedTriangles(), 12u);
}

TEST(FixNormals, NestedCavityStaysAndAWrongCavityIsTurned)
{
    for (bool cavityWrong : {false, true})
    {
        MStlBase mesh;
        AddOrientedBox(mesh, 0, 0, 0, 10000, 10000, 10000);
        // The cavity is oriented inward when it is right.
        AddOrientedBox(mesh, 3000, 3100, 3200, 7000, 7100, 7200, !cavityWrong);
        double const before = SignedVolume(mesh);
        Fix fix;
        Configure(fix, mesh, Fix::ShellRaycast, false);
        fix.Operate(nullptr);
        EXPECT_EQ(fix.GetNumberOfFlippedTriangles(), cavityWrong ? 12u : 0u);
        double const expected = 10000.0 * 10000 * 10000 - 4000.0 * 4000 * 4000;
        EXPECT_NEAR(SignedVolume(mesh), expected, 1.0);
        (void)before;
    }
}

TEST(FixNormals, FlippedPatchIsJoinedToItsShellAndCountOnlyMatchesRepair)
{
    for (bool countOnly : {true, false})
    {
        MStlBase mesh;
        AddOrientedBox(mesh, 0, 0, 0, 1000, 1000, 1000);
        // Flip the two triangles of one face.
        int n = 0;
        mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
            if (n++ < 2)
                node->element.Invert(0);
        });
        mesh.RecalculateNormals(false);
        Fix fix;
        Configure(fix, mesh, Fix::EdgeBased | Fix::ShellPositiveVolume, countOnly);
        fix.Operate(nullptr);
        EXPECT_EQ(fix.GetNumberOfFlippedTriangles(), 2u);
        if (!countOnly)
        {
            EXPECT_NEAR(SignedVolume(mesh), 1e9, 1.0);
            EXPECT_EQ(MStlShellManager::GetDependency(&mesh, true)->GetNumberShells(), 1u);
        }
    }
}

TEST(FixNormals, AValidExternalMaskIsOnlyApplied)
{
    MStlBase mesh;
    AddOrientedBox(mesh, 0, 0, 0, 1000, 1000, 1000);
    MDataMaskBits<MStlTriangle> mask(mesh.GetMasks(), 1, 0);
    int n = 0;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        if (n++ < 3)
            mask.Set(node->element, 1);
    });
    Fix fix;
    Configure(fix, mesh, Fix::EdgeBased, true);
    fix.SetInvertMask(&mask, true);
    fix.Operate(nullptr);
    EXPECT_EQ(fix.GetNumberOfFlippedTriangles(), 3u);
    fix.Invalidate();
    fix.Operate(nullptr);
    EXPECT_EQ(fix.GetNumberOfFlippedTriangles(), 0u);
}

TEST(FixNormals, NoTrianglesToTestCastsNoRays)
{
    MStlBase mesh;
    AddOrientedBox(mesh, 0, 0, 0, 10000, 10000, 10000);
    AddOrientedBox(mesh, 3000, 3000, 3000, 7000, 7000, 7000); // a wrong cavity, but no sample may see it
    Fix fix;
    Configure(fix, mesh, Fix::ShellRaycast, true);
    fix.SetNumberfTrianglesToTest(0);
    fix.Operate(nullptr);
    EXPECT_EQ(fix.GetNumberOfFlippedTriangles(), 0u);
}

// A small box facing inwards, cut at half height into two open halves 10 units apart, beside a large
// closed box facing out: the edge step joins the halves into one super-shell, whose rays see the wrong
// orientation, while each half alone is open and the whole mesh's volume is positive.
TEST(FixNormals, SuperShellRaycastTurnsAWrongSuperShellOfOpenHalves)
{
    struct Row
    {
        char const* what;
        int modes;
        unsigned long flipped;
    } const rows[] = {{"edge step only", Fix::EdgeBased, 0},
                      {"with the super-shell raycast", Fix::EdgeBased | Fix::SuperShellRaycast, 20}};
    for (Row const& row : rows)
    {
        MStlBase mesh;
        AddOrientedBox(mesh, 0, 0, 0, 10000, 10000, 10000);
        long const x0 = 20000;
        auto quad = [&](MStlPoint* a, MStlPoint* b, MStlPoint* c, MStlPoint* d) {
            // Facing inwards: the outward quad's corners in the other order.
            mesh.AddTriangle(a, c, b);
            mesh.AddTriangle(a, d, c);
        };
        MStlPoint* lo[4];
        MStlPoint* rimLo[4];
        MStlPoint* rimHi[4];
        MStlPoint* hi[4];
        long const xs[4] = {0, 1000, 1000, 0}, ys[4] = {0, 0, 1000, 1000};
        for (int i = 0; i < 4; ++i)
        {
            lo[i] = mesh.AddPoint(x0 + xs[i], ys[i], 0, false);
            rimLo[i] = mesh.AddPoint(x0 + xs[i], ys[i], 500, false);
            rimHi[i] = mesh.AddPoint(x0 + xs[i], ys[i], 510, false);
            hi[i] = mesh.AddPoint(x0 + xs[i], ys[i], 1010, false);
        }
        quad(lo[0], lo[3], lo[2], lo[1]);
        quad(hi[0], hi[1], hi[2], hi[3]);
        for (int i = 0; i < 4; ++i)
        {
            int const j = (i + 1) % 4;
            quad(lo[i], lo[j], rimLo[j], rimLo[i]);
            quad(rimHi[i], rimHi[j], hi[j], hi[i]);
        }
        mesh.RecalculateNormals(false);
        ASSERT_GT(SignedVolume(mesh), 0);
        Fix fix;
        fix.SetStl(&mesh);
        fix.AddMode(row.modes, true);
        fix.SetEdgeTolerances(50, 10, 30.0, 1);
        fix.Operate(nullptr);
        EXPECT_EQ(fix.GetNumberOfFlippedTriangles(), row.flipped) << row.what;
    }
}

TEST(ShellGroups, IntersectingShellsAndMissingMapEntries)
{
    MStlBase mesh;
    AddOrientedBox(mesh, 0, 0, 0, 1000, 1000, 1000);
    AddOrientedBox(mesh, 500, 500, 500, 1500, 1500, 1500);
    AddOrientedBox(mesh, 5000, 0, 0, 6000, 1000, 1000);
    Fix::ShellGroupManager groups;
    groups.SetStl(&mesh);
    // Only shell 0 is mapped (to super-shell 5): the others form groups of their own after it.
    groups.AnalyseShellGroups(&mesh, {{0, 5}});
    EXPECT_EQ(groups.GetShellNum(), 8u);
    auto* manager = MStlShellManager::GetDependency(&mesh, true);
    ASSERT_EQ(manager->GetNumberShells(), 3u);
    unsigned long g[3];
    for (int s = 0; s < 3; ++s)
        g[s] = groups.GetShellIndex(*manager->GetShell(s)->FindTriangle(0));
    EXPECT_EQ(g[0], 5u);
    EXPECT_EQ(g[1], 6u);
    EXPECT_EQ(g[2], 7u);
    int crossing = 0;
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b)
            crossing += groups.GetRelation(g[a], g[b]) == 2;
    EXPECT_EQ(crossing, 1);
    groups.Clear();
    EXPECT_EQ(groups.GetShellIndex(*manager->GetShell(2)->FindTriangle(0)), 2u);
}

namespace
{
struct ClosedShellsRow
{
    char const* what;
    bool firstInverted;
    bool secondInverted;
    unsigned long flipped;
};
class ClosedShellsCounted : public ::testing::TestWithParam<ClosedShellsRow>
{
};
} // namespace

// Shells without border, counted as the import's analysis counts them: each shell with a negative volume is
// turned, and the whole mesh's volume is judged after that.
TEST_P(ClosedShellsCounted, EachInvertedShellIsCountedOnce)
{
    auto const& r = GetParam();
    MStlBase mesh;
    AddOrientedBox(mesh, 0, 0, 0, 4000, 4000, 4000, r.firstInverted);
    AddOrientedBox(mesh, 10000, 0, 0, 11000, 1000, 1000, r.secondInverted);
    Fix fix;
    Configure(fix, mesh, Fix::EdgeBased | Fix::ShellPositiveVolume, true);
    fix.SetEdgesPaired(true);
    fix.Operate(nullptr);
    EXPECT_EQ(fix.GetNumberOfFlippedTriangles(), r.flipped) << r.what;
    EXPECT_EQ(MStlShellManager::GetDependency(&mesh, true)->GetNumberShells(), 2u) << r.what;
}

INSTANTIATE_TEST_SUITE_P(Rows, ClosedShellsCounted,
                         ::testing::Values(ClosedShellsRow{"both outward", false, false, 0},
                                           ClosedShellsRow{"the large one inverted", true, false, 12},
                                           ClosedShellsRow{"the small one inverted", false, true, 12},
                                           ClosedShellsRow{"both inverted", true, true, 24}));

// Two outward boxes overlapping at a corner, two samples each: the rays through the overlap see the other
// box's faces between their own and vote wrong, the others vote right; the sum keeps both boxes as they are.
TEST(FixNormals, OverlappingBoxesStayWhenTheirRaysMostlyVoteRight)
{
    MStlBase mesh;
    AddOrientedBox(mesh, 0, 0, 0, 10000, 10000, 10000);
    AddOrientedBox(mesh, 5000, 5000, 5000, 15000, 15000, 15000);
    Fix fix;
    Configure(fix, mesh, Fix::ShellRaycast, true);
    fix.SetNumberfTrianglesToTest(2);
    fix.Operate(nullptr);
    EXPECT_EQ(fix.GetNumberOfFlippedTriangles(), 0u);
}

// Two outward boxes, the second across a wall of the first (off the round coordinates, so no ray runs
// along an edge): its rays through the first box vote wrong, the others right, and the sums come out at
// most 0, so both stay. The sums are close: which triangles are sampled (the index rounded to nearest, a
// repeated index not cast again) and which extra rays are cast (up to four rays in all, their
// directions) each decide them.
TEST(FixNormals, BoxesAcrossAWallStayWithTheirSamplesAndRays)
{
    struct Row
    {
        char const* what;
        long x, y, z, size;
        unsigned long samples;
    };
    for (Row const& r : {Row{"across the top, one sample: the extra rays", 5007, 2989, 7013, 4000, 1},
                         Row{"across an edge, four samples: the rounding", 7007, 1989, 8013, 4000, 4},
                         Row{"a large box across a corner, 13 samples: repeated indices", -1993, -2011, 3013,
                             10000, 13}})
    {
        MStlBase mesh;
        AddOrientedBox(mesh, 0, 0, 0, 10000, 10000, 10000);
        AddOrientedBox(mesh, r.x, r.y, r.z, r.x + r.size, r.y + r.size, r.z + r.size);
        Fix fix;
        Configure(fix, mesh, Fix::ShellRaycast, true);
        fix.SetNumberfTrianglesToTest(r.samples);
        fix.Operate(nullptr);
        EXPECT_EQ(fix.GetNumberOfFlippedTriangles(), 0u) << r.what;
    }
}

// An open square beside a closed box: every ray crosses the square once, so it gets no vote and stays, in
// the groups step as in the shell step.
TEST(FixNormals, AShellWithoutVotesStays)
{
    for (int modes : {int(Fix::ShellRaycast), int(Fix::IntersectingShellGroupsRaycast)})
    {
        MStlBase mesh;
        AddOrientedBox(mesh, 0, 0, 0, 10000, 10000, 10000);
        MStlPoint* p[4] = {mesh.AddPoint(20000, 0, 5000, false), mesh.AddPoint(30000, 0, 5000, false),
                           mesh.AddPoint(30000, 10000, 5000, false),
                           mesh.AddPoint(20000, 10000, 5000, false)};
        mesh.AddTriangle(p[0], p[1], p[2]);
        mesh.AddTriangle(p[0], p[2], p[3]);
        mesh.RecalculateNormals(false);
        Fix fix;
        Configure(fix, mesh, modes, true);
        fix.Operate(nullptr);
        EXPECT_EQ(fix.GetNumberOfFlippedTriangles(), 0u) << modes;
        EXPECT_EQ(MStlShellManager::GetDependency(&mesh, true)->GetNumberShells(), 2u) << modes;
    }
}

// A mesh listed in mesh order and large enough for the shell volumes to be added up on several threads, in
// shares of the list: each share counts, and the one inverted box among 3000 is the only one turned.
TEST(FixNormals, ShellVolumesOfALargeListedMeshAreCountedInEveryShare)
{
    MStlBase mesh;
    for (int i = 0; i < 3000; ++i)
    {
        long const x = (i % 60) * 2000, y = (i / 60) * 2000;
        AddOrientedBox(mesh, x, y, 0, x + 1000, y + 1000, 1000, i == 1234);
    }
    ASSERT_EQ(mesh.GetNumTriangles(), 36000u);
    TrevSDK::Triangles::Data::MeshOrderScope const order(mesh);
    Fix fix;
    Configure(fix, mesh, Fix::EdgeBased | Fix::ShellPositiveVolume, true);
    fix.SetEdgesPaired(true);
    fix.Operate(nullptr);
    EXPECT_EQ(fix.GetNumberOfFlippedTriangles(), 12u);
}
