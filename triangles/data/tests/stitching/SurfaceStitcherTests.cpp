#include "triangles/data/masks/MDataMask.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/stitching/MStlSurfacePointStitcher.h"
#include "triangles/data/stitching/MStlSurfaceStitcher.h"
#include "triangles/data/stitching/MTempList.h"
#include "triangles/data/topology/MStlShellManager.h"
#include "triangles/data/topology/MStlSurface.h"
#include "triangles/data/topology/MStlSurfaceBorder.h"

#include "common/shared/MInternalUnits.h"

#include "testsupport/ThreadSettings.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
// A closed 1000-unit cube cut at z = 500; the upper half is lifted by `gap` (and shifted by `shift` along
// x), so the two rims face each other across a narrow gap. The cube stands at x0 along x; with `invertTop`
// its upper half faces inwards; `tilt` lifts the upper half's corners at x = 1000 further, so that the gap
// grows along x.
void AddCrackedCube(MStlBase& mesh, long gap, long shift, long x0 = 0, bool invertTop = false, long tilt = 0)
{
    auto quad = [&](MStlPoint* a, MStlPoint* b, MStlPoint* c, MStlPoint* d, bool inverted = false) {
        if (inverted)
            std::swap(b, d);
        mesh.AddTriangle(a, b, c);
        mesh.AddTriangle(a, c, d);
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
        long const lift = gap + (xs[i] > 0 ? tilt : 0);
        rimHi[i] = mesh.AddPoint(x0 + xs[i] + shift, ys[i], 500 + lift, false);
        hi[i] = mesh.AddPoint(x0 + xs[i] + shift, ys[i], 1000 + lift, false);
    }
    quad(lo[0], lo[3], lo[2], lo[1]);            // bottom, facing down
    quad(hi[0], hi[1], hi[2], hi[3], invertTop); // top, facing up
    for (int i = 0; i < 4; ++i)
    {
        int const j = (i + 1) % 4;
        quad(lo[i], lo[j], rimLo[j], rimLo[i]);
        quad(rimHi[i], rimHi[j], hi[j], hi[i], invertTop);
    }
    mesh.RecalculateNormals(false);
}

unsigned long BadEdges(MStlBase& mesh)
{
    MStlSurfaceBorder* border = mesh.GetBorderBadEdges(true);
    return border != nullptr ? border->GetNumEdges() : 0;
}

void Configure(MStlSurfaceStitcher& s, MStlBase& mesh, MStlSurfaceStitcher::Mode mode, bool analyse,
               long tolerance, long passes)
{
    s.SetStl(&mesh);
    s.SetMode(mode, analyse);
    s.SetTolerances(tolerance, 50, 30.0, passes);
    s.SetStitchCompleteStl(true);
}
} // namespace

TEST(SurfaceStitcher, ClosesANarrowCrackAndLeavesAWideOne)
{
    struct Row
    {
        long gap, shift, tolerance, passes;
        bool closed;
    } const rows[] = {{20, 0, 100, 1, true},   {20, 10, 100, 4, true}, {300, 0, 100, 2, false},
                      {20, 0, 100, 100, true}, {20, 60, 100, 1, true}, {20, 60, 100, 4, true}};
    for (auto const& r : rows)
    {
        MStlBase mesh;
        AddCrackedCube(mesh, r.gap, r.shift);
        ASSERT_EQ(BadEdges(mesh), 8u);
        MStlSurfaceStitcher s;
        Configure(s, mesh, MStlSurfaceStitcher::StitchAll, false, r.tolerance, r.passes);
        s.Operate(nullptr);
        mesh.RecalculateNormals(true);
        EXPECT_EQ(BadEdges(mesh) == 0, r.closed) << r.gap << " " << r.passes;
        EXPECT_TRUE(mesh.TestConsistency()) << r.gap << " " << r.shift << " " << r.passes;
        EXPECT_EQ(s.GetDistanceTolerance(), r.tolerance); // the full tolerance again after the passes
    }
}

// The upper half shifted by 970 along x: its sides along x overlap the lower ones by 30 only, less than the
// snap length (50), so the two near ends merge half-way between them, at (985, 510); the far ends stay; the
// sides along y that come near each other run the same way and are not joined.
TEST(SurfaceStitcher, EndsOfSidesOverlappingByLessThanTheSnapLengthMergeHalfWay)
{
    MStlBase mesh;
    AddCrackedCube(mesh, 20, 970);
    MStlSurfaceStitcher s;
    Configure(s, mesh, MStlSurfaceStitcher::StitchAll, false, 100, 1);
    s.Operate(nullptr);
    std::set<std::tuple<long, long, long>> rims;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        for (int i = 0; i < 3; ++i)
        {
            MStlPoint const* q = node->element.GetPoint(i);
            if (q->GetZ() > 0 && q->GetZ() < 1000)
                rims.insert({q->GetX(), q->GetY(), q->GetZ()});
        }
    });
    EXPECT_EQ(rims, (std::set<std::tuple<long, long, long>>{{0, 0, 500},
                                                            {0, 1000, 500},
                                                            {985, 0, 510},
                                                            {985, 1000, 510},
                                                            {1970, 0, 520},
                                                            {1970, 1000, 520}}));
    EXPECT_TRUE(mesh.TestConsistency());
}

// Three sheets beside a square's left side, which runs down from (10, 1000) to (10, 0): one at x = 0 over
// its upper part (600 to 1000), one at x = 2 over its lower part (0 to 400). The sweep takes the square's
// side after both; the upper sheet comes first: its side is joined to the square's upper part, and the
// square's side is split at y = 600. The lower part, split off as a new edge, no longer belongs to the
// side the sweep holds, so the lower sheet is not joined to it then; the new edge is queued and joined with
// the lower sheet when the sweep reaches it.
TEST(SurfaceStitcher, APieceSplitOffAnEdgeIsJoinedWithTheSheetBesideIt)
{
    MStlBase mesh;
    auto sheet = [&](long x0, long y0, long x1, long y1) {
        MStlPoint* c[4] = {mesh.AddPoint(x0, y0, 0, false), mesh.AddPoint(x1, y0, 0, false),
                           mesh.AddPoint(x1, y1, 0, false), mesh.AddPoint(x0, y1, 0, false)};
        mesh.AddTriangle(c[0], c[1], c[2]);
        mesh.AddTriangle(c[0], c[2], c[3]);
    };
    sheet(10, 0, 1010, 1000);
    sheet(-1000, 600, 0, 1000);
    sheet(-998, 0, 2, 400);
    mesh.RecalculateNormals(false);
    ASSERT_EQ(BadEdges(mesh), 12u);
    MStlSurfaceStitcher s;
    Configure(s, mesh, MStlSurfaceStitcher::StitchAll, false, 100, 1);
    s.Operate(nullptr);
    // Left as border: the sheets' other sides (nine) and the square's stretch from y = 400 to 600.
    EXPECT_EQ(BadEdges(mesh), 10u);
}

// A square sheet and, 5 to the right, a small triangle whose left side (80 long, between the snap length 50
// and twice it) runs against the sheet's right side near one of its corners. Which edge the sweep takes
// first decides the row of the rules: the square's side first, the short side's ends both lie within the
// snap length of the corner and all three merge at the corner's projection on the control line, x = 1002
// (the triangle goes); the short side first, its near end merges with the corner half-way, and with the
// corner (1000, 1000) its far end is inserted into the square's side as well. Each case also mirrored
// across x = y, which turns the edges' order round.
TEST(SurfaceStitcher, AShortEdgeNearACornerMergesByTheRowsOrder)
{
    using Points = std::set<std::tuple<long, long>>;
    struct Row
    {
        char const* what;
        long corner; // y of the square's corner the small triangle stands beside
        bool mirrored;
        Points used;
    } const rows[] = {
        {"beside (1000, 0)", 0, false, {{0, 0}, {0, 1000}, {1000, 1000}, {1002, 20}, {1005, -40}, {1100, 0}}},
        {"beside (1000, 0), mirrored", 0, true, {{0, 0}, {0, 1002}, {1000, 0}, {1000, 1000}}},
        {"beside (1000, 1000)",
         1000,
         false,
         {{0, 0}, {0, 1000}, {1000, 0}, {1002, 960}, {1002, 1020}, {1100, 1000}}},
        {"beside (1000, 1000), mirrored",
         1000,
         true,
         {{0, 0}, {0, 1000}, {980, 1002}, {1000, 0}, {1000, 1100}, {1040, 1005}}},
    };
    for (Row const& r : rows)
    {
        MStlBase mesh;
        auto p = [&](long x, long y) {
            return r.mirrored ? mesh.AddPoint(y, x, 0, false) : mesh.AddPoint(x, y, 0, false);
        };
        MStlPoint* a[4] = {p(0, 0), p(1000, 0), p(1000, 1000), p(0, 1000)};
        MStlPoint* b[3] = {p(1005, r.corner - 40), p(1100, r.corner), p(1005, r.corner + 40)};
        // Mirrored, the corners are given the other way round, so that the sheets still face the same way.
        if (r.mirrored)
        {
            mesh.AddTriangle(a[0], a[2], a[1]);
            mesh.AddTriangle(a[0], a[3], a[2]);
            mesh.AddTriangle(b[0], b[2], b[1]);
        }
        else
        {
            mesh.AddTriangle(a[0], a[1], a[2]);
            mesh.AddTriangle(a[0], a[2], a[3]);
            mesh.AddTriangle(b[0], b[1], b[2]);
        }
        mesh.RecalculateNormals(false);
        MStlSurfaceStitcher s;
        Configure(s, mesh, MStlSurfaceStitcher::StitchAll, false, 20, 1);
        s.Operate(nullptr);
        Points used;
        mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
            for (int i = 0; i < 3; ++i)
                used.insert({node->element.GetPoint(i)->GetX(), node->element.GetPoint(i)->GetY()});
        });
        EXPECT_EQ(used, r.used) << r.what;
    }
}

namespace
{
// An open 1000-unit box and its lid lifted by `gap` above the rim: the lid's edges and the walls' rims
// face each other across a crease (their triangles stand at right angles).
void AddBoxWithLiftedLid(MStlBase& mesh, long gap)
{
    MStlPoint* lo[4];
    MStlPoint* rim[4];
    MStlPoint* lid[4];
    long const xs[4] = {0, 1000, 1000, 0}, ys[4] = {0, 0, 1000, 1000};
    for (int i = 0; i < 4; ++i)
    {
        lo[i] = mesh.AddPoint(xs[i], ys[i], 0, false);
        rim[i] = mesh.AddPoint(xs[i], ys[i], 1000, false);
        lid[i] = mesh.AddPoint(xs[i], ys[i], 1000 + gap, false);
    }
    auto quad = [&](MStlPoint* a, MStlPoint* b, MStlPoint* c, MStlPoint* d) {
        mesh.AddTriangle(a, b, c);
        mesh.AddTriangle(a, c, d);
    };
    quad(lo[0], lo[3], lo[2], lo[1]);     // bottom, facing down
    quad(lid[0], lid[1], lid[2], lid[3]); // lid, facing up
    for (int i = 0; i < 4; ++i)
        quad(lo[i], lo[(i + 1) % 4], rim[(i + 1) % 4], rim[i]);
    mesh.RecalculateNormals(false);
}
} // namespace

// Across a crease the ends are projected onto the line where the two triangles' planes meet: the rim
// closes onto the lid's edges, at the lid's height, not halfway between lid and rim.
TEST(SurfaceStitcher, EdgesAcrossACreaseMeetOnThePlanesIntersectionLine)
{
    long const gap = 20;
    MStlBase mesh;
    AddBoxWithLiftedLid(mesh, gap);
    ASSERT_EQ(BadEdges(mesh), 8u);
    MStlSurfaceStitcher s;
    Configure(s, mesh, MStlSurfaceStitcher::StitchAll, false, 100, 1);
    s.Operate(nullptr);
    mesh.RecalculateNormals(true);
    EXPECT_EQ(BadEdges(mesh), 0u);
    EXPECT_TRUE(mesh.TestConsistency());
    EXPECT_EQ(mesh.GetNumTriangles(), 12u);
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        for (int i = 0; i < 3; ++i)
        {
            MStlPoint const* p = node->element.GetPoint(i);
            EXPECT_TRUE(p->GetZ() == 0 || p->GetZ() == 1000 + gap)
                << p->GetX() << " " << p->GetY() << " " << p->GetZ();
            EXPECT_TRUE(p->GetX() == 0 || p->GetX() == 1000) << p->GetX();
            EXPECT_TRUE(p->GetY() == 0 || p->GetY() == 1000) << p->GetY();
        }
    });
}

TEST(SurfaceStitcher, SurfaceBordersAskedForAfterWholeMeshStitchingFollowTheMesh)
{
    // Borders taken before stitching go out of date with the mesh; taken afterwards they hold what is open.
    struct Row
    {
        long gap;
        bool before;
        unsigned long edges;
    } const rows[] = {{20, false, 0}, {20, true, 0}, {300, false, 8}, {300, true, 8}};
    for (auto const& r : rows)
    {
        MStlBase mesh;
        AddCrackedCube(mesh, r.gap, 0);
        if (r.before)
        {
            mesh.ValidateSurfaceBorders(false);
            ASSERT_EQ(mesh.GetMainSurface()->GetBorder().GetNumEdges(), 8u);
        }
        MStlSurfaceStitcher s;
        Configure(s, mesh, MStlSurfaceStitcher::StitchAll, false, 100, 4);
        s.Operate(nullptr);
        mesh.ValidateSurfaceBorders(false);
        mesh.UpdateSurfaceBorders(false);
        EXPECT_EQ(mesh.GetMainSurface()->GetBorder().GetNumEdges(), r.edges) << r.gap << " " << r.before;
        EXPECT_EQ(BadEdges(mesh), r.edges) << r.gap << " " << r.before;
    }
}

TEST(SurfaceStitcher, AnalysisFillsTheOpposingBinOfTheGap)
{
    MStlBase mesh;
    AddCrackedCube(mesh, 20, 0);
    MStlSurfaceStitcher s;
    Configure(s, mesh, MStlSurfaceStitcher::StitchAll, true, 1000, 1);
    s.SetBinCount(50);
    s.Operate(nullptr);
    EXPECT_EQ(BadEdges(mesh), 8u); // analysis leaves the mesh as it was
    std::vector<double> opposing, same;
    s.GetOpposingEdgeAnalysis(opposing);
    s.GetNonOpposingEdgeAnalysis(same);
    ASSERT_EQ(opposing.size(), 50u);
    EXPECT_DOUBLE_EQ(s.GetSegmentRange(), 20.0);
    // Gap 20 in bins of 20: both ends fall into bin 1, which gets the whole overlap of the four edge pairs.
    EXPECT_NEAR(opposing[1], 4000.0, 1e-6);
    EXPECT_EQ(s.GetNumberEdgesWithNeighbour(), 8u);
    double const u = TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
    EXPECT_EQ(s.GetAdvisedStitchTolerance(), static_cast<long>(0.01 * u + 20.0));

    // A second analysis starts from empty histograms.
    s.Operate(nullptr);
    s.GetOpposingEdgeAnalysis(opposing);
    EXPECT_NEAR(opposing[1], 4000.0, 1e-6);
    EXPECT_EQ(s.GetNumberEdgesWithNeighbour(), 8u);

    // Passes that find the same pairs again count each edge once.
    Configure(s, mesh, MStlSurfaceStitcher::StitchAll, true, 1000, 4);
    EXPECT_EQ(s.GetWeightExponent(), 1);
    s.Operate(nullptr);
    EXPECT_EQ(s.GetNumberEdgesWithNeighbour(), 8u);
}

namespace
{
// The opposing and the same-direction histograms of one analysis of the whole mesh in one pass.
struct Histograms
{
    std::vector<double> opposing, same;
};

Histograms Analyse(MStlSurfaceStitcher& s, MStlBase& mesh, MStlSurfaceStitcher::Mode mode, long tolerance,
                   unsigned long bins)
{
    Configure(s, mesh, mode, true, tolerance, 1);
    s.SetBinCount(bins);
    s.Operate(nullptr);
    Histograms h;
    s.GetOpposingEdgeAnalysis(h.opposing);
    s.GetNonOpposingEdgeAnalysis(h.same);
    return h;
}
} // namespace

TEST(SurfaceStitcher, AnalysisSpreadsAnOverlapEvenlyOverTheBinsOfItsGaps)
{
    // Gaps of 20 at x = 0 and 100 at x = 1000 in bins of 20: the side at x = 0 falls into bin 1, the side
    // at x = 1000 into bin 5, and the two sides along x spread their overlap evenly over bins 1 to 5.
    MStlBase mesh;
    AddCrackedCube(mesh, 20, 0, 0, false, 80);
    MStlSurfaceStitcher s;
    std::vector<double> const opposing = Analyse(s, mesh, MStlSurfaceStitcher::StitchAll, 1000, 50).opposing;
    ASSERT_EQ(opposing.size(), 50u);
    for (std::size_t k : {2, 3, 4})
        EXPECT_NEAR(opposing[k], 500.0, 10.0) << k; // 20 / 80 of 1000, from each of the two sides
    EXPECT_NEAR(opposing[1], 1500.0, 10.0);         // and the whole side at x = 0
    EXPECT_NEAR(opposing[5], 1000.0, 10.0);         // the side at x = 1000 alone: the spread ends below 100
    double sum = 0;
    for (std::size_t k = 0; k < opposing.size(); ++k)
    {
        sum += opposing[k];
        if (k == 0 || k > 5)
            EXPECT_EQ(opposing[k], 0.0) << k;
    }
    EXPECT_NEAR(sum, 4000.0, 40.0);
}

// The upper half shifted by 200 along x: the sides along x overlap by 800 at a gap of 20 (bin 1), the sides
// along y by 1000 at a gap of sqrt(200^2 + 20^2) = 201 (bin 10); with the upper half facing inwards the same
// pairs run alike and fill the same-direction histogram instead.
TEST(SurfaceStitcher, AnalysisTakesTheOverlapOfShiftedEdges)
{
    for (bool invertTop : {false, true})
    {
        SCOPED_TRACE(invertTop);
        MStlBase mesh;
        AddCrackedCube(mesh, 20, 200, 0, invertTop);
        MStlSurfaceStitcher s;
        Histograms const h = Analyse(
            s, mesh, invertTop ? MStlSurfaceStitcher::StitchAllAnalyseBoth : MStlSurfaceStitcher::StitchAll, 1000,
            50);
        std::vector<double> const& alike = invertTop ? h.same : h.opposing;
        ASSERT_EQ(alike.size(), 50u);
        EXPECT_NEAR(alike[1], 1600.0, 1e-6);
        EXPECT_NEAR(alike[10], 2000.0, 1e-6);
        double sum = 0;
        for (double v : alike)
            sum += v;
        EXPECT_NEAR(sum, 3600.0, 1e-6);
    }
}

// The upper half shifted by 950 or 949 along x: the sides along x overlap by 50, the snap length, or by
// 51 at a gap of 20. The analysis leaves out a pair whose overlap is not above the snap length, so only
// the second shift fills bin 1 (51 from each of the two sides).
TEST(SurfaceStitcher, AnalysisLeavesOutSidesOverlappingByNoMoreThanTheSnapLength)
{
    for (auto [shift, expected] : {std::pair{950L, 0.0}, std::pair{949L, 102.0}})
    {
        SCOPED_TRACE(shift);
        MStlBase mesh;
        AddCrackedCube(mesh, 20, shift);
        MStlSurfaceStitcher s;
        std::vector<double> const opposing =
            Analyse(s, mesh, MStlSurfaceStitcher::StitchAll, 1000, 50).opposing;
        ASSERT_EQ(opposing.size(), 50u);
        EXPECT_NEAR(opposing[1], expected, 1e-6);
    }
}

// Both: the upper half faces inwards, is shifted by 200 and tilted by 50. Of the sides along x, running
// alike, the ends inside the overlap are the upper start, 20 from the lower side, and the lower end, 60
// from the tilted upper side (59.9): their overlap of about 800 is spread over bins 1 and 2; the ends
// outside it (10 and 70 from the other side) take no part. The sides along y, 201 and 212 apart, fall into
// bin 10.
TEST(SurfaceStitcher, AnalysisOfSameDirectionPairsMeasuresTheGapsInsideTheOverlap)
{
    MStlBase mesh;
    AddCrackedCube(mesh, 20, 200, 0, true, 50);
    MStlSurfaceStitcher s;
    std::vector<double> const same = Analyse(s, mesh, MStlSurfaceStitcher::StitchAllAnalyseBoth, 1000, 50).same;
    ASSERT_EQ(same.size(), 50u);
    EXPECT_EQ(same[0], 0.0);
    EXPECT_NEAR(same[1], 800.0, 10.0);
    EXPECT_NEAR(same[2], 800.0, 10.0);
    EXPECT_NEAR(same[10], 2000.0, 1e-6);
}

// The upper half tilted: the gap grows from 20 at x = 0 to 520 at x = 1000. With a tolerance of 100 only
// the side at x = 0 is taken; the sides along x, whose far ends are 520 apart, are declined whichever of
// their ends that is.
TEST(SurfaceStitcher, AnalysisDeclinesAPairWithEitherGapOverTheTolerance)
{
    MStlBase mesh;
    AddCrackedCube(mesh, 20, 0, 0, false, 500);
    MStlSurfaceStitcher s;
    std::vector<double> const opposing = Analyse(s, mesh, MStlSurfaceStitcher::StitchAll, 100, 5).opposing;
    ASSERT_EQ(opposing.size(), 5u);
    EXPECT_NEAR(opposing[1], 1000.0, 1e-6);
    double sum = 0;
    for (double v : opposing)
        sum += v;
    EXPECT_NEAR(sum, 1000.0, 1e-6);
    EXPECT_EQ(s.GetNumberEdgesWithNeighbour(), 2u);
}

// A lone sliver: its two long edges run against each other 5 apart, but one triangle holds both, so the
// analysis leaves the pair out. Its first pass counts the whole mesh's bad edges.
TEST(SurfaceStitcher, AnalysisLeavesOutTwoEdgesOfOneTriangle)
{
    MStlBase mesh;
    mesh.AddTriangle(mesh.AddPoint(0, 0, 0, false), mesh.AddPoint(1000, 0, 0, false),
                     mesh.AddPoint(0, 5, 0, false));
    mesh.RecalculateNormals(false);
    MStlSurfaceStitcher s;
    Histograms const h = Analyse(s, mesh, MStlSurfaceStitcher::StitchAll, 100, 10);
    double sum = 0;
    for (double v : h.opposing)
        sum += v;
    EXPECT_EQ(sum, 0.0);
    EXPECT_EQ(s.GetNumberEdgesWithNeighbour(), 0u);
}

// A square sheet with a narrow slit from (1000, 495) and (1000, 505) to a point at (500, 500): the slit's
// two sides share that point and run against each other; their pair is analysed (only the same edge run
// both ways is left out): an overlap of 500 at gaps of 0 and 10, in bin 0.
TEST(SurfaceStitcher, AnalysisTakesTheTwoSidesOfASlit)
{
    MStlBase mesh;
    auto p = [&](long x, long y) { return mesh.AddPoint(x, y, 0, false); };
    MStlPoint* o[8] = {p(0, 0), p(1000, 0), p(1000, 495), p(500, 500), p(1000, 505), p(1000, 1000), p(0, 1000), p(0, 500)};
    for (int i = 0; i < 6; ++i)
        mesh.AddTriangle(o[7], o[i], o[i + 1]);
    mesh.RecalculateNormals(false);
    MStlSurfaceStitcher s;
    Histograms const h = Analyse(s, mesh, MStlSurfaceStitcher::StitchAll, 100, 5);
    ASSERT_EQ(h.opposing.size(), 5u);
    EXPECT_NEAR(h.opposing[0], 500.0, 1e-6);
    EXPECT_EQ(s.GetNumberEdgesWithNeighbour(), 2u);
}

// The two sheets that share a side, the second upside down, so that the side is held by two triangles
// running alike, and a wall standing 5 beside and 5 above that side, its lower edge running against it: the
// analysis leaves out a pair with an edge of an even number of triangles.
TEST(SurfaceStitcher, AnalysisLeavesOutAnEdgeOfTwoTriangles)
{
    MStlBase mesh;
    MStlPoint* p[6] = {mesh.AddPoint(0, 0, 0, false),    mesh.AddPoint(1000, 0, 0, false),
                       mesh.AddPoint(1000, 1000, 0, false), mesh.AddPoint(0, 1000, 0, false),
                       mesh.AddPoint(2000, 0, 0, false),    mesh.AddPoint(2000, 1000, 0, false)};
    mesh.AddTriangle(p[0], p[1], p[2]);
    mesh.AddTriangle(p[0], p[2], p[3]);
    mesh.AddTriangle(p[1], p[2], p[5]); // upside down
    mesh.AddTriangle(p[1], p[5], p[4]);
    MStlPoint* q[4] = {mesh.AddPoint(1005, 0, 5, false), mesh.AddPoint(1005, 1000, 5, false),
                       mesh.AddPoint(1005, 1000, 1000, false), mesh.AddPoint(1005, 0, 1000, false)};
    mesh.AddTriangle(q[0], q[2], q[1]);
    mesh.AddTriangle(q[0], q[3], q[2]);
    mesh.RecalculateNormals(false);
    MStlSurfaceStitcher s;
    Histograms const h = Analyse(s, mesh, MStlSurfaceStitcher::StitchAll, 100, 5);
    double sum = 0;
    for (double v : h.opposing)
        sum += v;
    EXPECT_EQ(sum, 0.0);
    EXPECT_EQ(s.GetNumberEdgesWithNeighbour(), 0u);
}

TEST(SurfaceStitcher, AnalysisOfAGapBeyondTheLastBinAddsNothing)
{
    // Three bins of 333 units over the tolerance of 1000: a gap of 998 is in the last bin, one of 1000 past
    // it.
    struct Row
    {
        long gap;
        double lastBin;
    } const rows[] = {{998, 4000.0}, {1000, 0.0}};
    for (auto const& r : rows)
    {
        MStlBase mesh;
        AddCrackedCube(mesh, r.gap, 0);
        MStlSurfaceStitcher s;
        std::vector<double> const opposing =
            Analyse(s, mesh, MStlSurfaceStitcher::StitchAll, 1000, 3).opposing;
        ASSERT_EQ(opposing.size(), 3u);
        EXPECT_EQ(opposing[0] + opposing[1], 0.0) << r.gap;
        EXPECT_NEAR(opposing[2], r.lastBin, 1e-6) << r.gap;
        EXPECT_EQ(s.GetNumberEdgesWithNeighbour(), 8u) << r.gap; // the pairs are found all the same
    }
}

TEST(SurfaceStitcher, AnalysisCountsSameDirectionPairsOnlyWithTheOpposingOnlySwitchOff)
{
    // The upper half faces inwards: its rim runs the same way as the lower rim.
    struct Row
    {
        MStlSurfaceStitcher::Mode mode;
        double sameDirection;
        unsigned long edges;
    } const rows[] = {{MStlSurfaceStitcher::StitchAll, 0.0, 0},
                      {MStlSurfaceStitcher::StitchAllAnalyseBoth, 4000.0, 8}};
    for (auto const& r : rows)
    {
        MStlBase mesh;
        AddCrackedCube(mesh, 20, 0, 0, true);
        MStlSurfaceStitcher s;
        // A tolerance below the 1000 between the rim's opposite sides.
        Histograms const h = Analyse(s, mesh, r.mode, 500, 25);
        ASSERT_EQ(h.same.size(), 25u);
        EXPECT_NEAR(h.same[1], r.sameDirection, 1e-6) << int(r.mode);
        double sum = 0;
        for (double v : h.opposing)
            sum += v;
        EXPECT_EQ(sum, 0.0) << int(r.mode);
        EXPECT_EQ(s.GetNumberEdgesWithNeighbour(), r.edges) << int(r.mode);
    }
}

namespace
{
// A 1000-unit square sheet at z = 0 facing up, and a second sheet either beside it across a gap of 10
// (x from 1010) or laid over it at z = 10, facing up or down.
void AddTwoSheets(MStlBase& mesh, bool over, bool secondFacesUp)
{
    auto sheet = [&](long x0, long z, bool up) {
        MStlPoint* p[4];
        long const xs[4] = {0, 1000, 1000, 0}, ys[4] = {0, 0, 1000, 1000};
        for (int i = 0; i < 4; ++i)
            p[i] = mesh.AddPoint(x0 + xs[i], ys[i], z, false);
        if (!up)
            std::swap(p[1], p[3]);
        mesh.AddTriangle(p[0], p[1], p[2]);
        mesh.AddTriangle(p[0], p[2], p[3]);
    };
    sheet(0, 0, true);
    sheet(over ? 0 : 1010, over ? 10 : 0, secondFacesUp);
}

// What a mode-2 run over the whole mesh leaves: the super shell of each shell and the triangles voted to
// be turned over.
struct ShellConsensusResult
{
    std::map<int, int> superShells;
    unsigned long flipped = 0;
};

ShellConsensusResult RunShellConsensus(MStlBase& mesh, bool analyse = true,
                                       MDataMaskBits<MStlTriangle>* flipMask = nullptr)
{
    MStlSurfaceStitcher s;
    s.SetStl(&mesh);
    s.SetMode(MStlSurfaceStitcher::ShellConsensus, analyse);
    s.SetTolerances(100, 5, 30.0, 1);
    if (flipMask != nullptr)
        s.SetFlipMask(flipMask);
    s.AddFeature(mesh.GetMainFeature());
    s.Operate(nullptr);
    ShellConsensusResult result;
    s.GetSuperShellVector(result.superShells);
    result.flipped = s.GetNumberFlippedTriangles();
    return result;
}
} // namespace

// Mode 2: sheets beside each other vote, an upside-down one for turning it over; sheets laid over each other
// back to back (opposing edges, normals against each other) or stacked alike (same-direction edges, normals
// alike) do not vote, and each stays a super shell of its own.
TEST(SurfaceStitcher, ShellConsensusLeavesOutSheetsBackToBackAndStackedAlike)
{
    struct Row
    {
        char const* what;
        bool over, secondFacesUp;
        int superShellOfSecond;
        unsigned long flipped;
    } const rows[] = {{"beside, alike", false, true, 0, 0},
                      {"beside, upside down", false, false, 0, 2},
                      {"over, back to back", true, false, 1, 0},
                      {"over, stacked alike", true, true, 1, 0}};
    for (auto const& r : rows)
    {
        MStlBase mesh;
        AddTwoSheets(mesh, r.over, r.secondFacesUp);
        auto [superShells, flipped] = RunShellConsensus(mesh);
        ASSERT_EQ(superShells.size(), 2u) << r.what;
        EXPECT_EQ(superShells[0], 0) << r.what;
        EXPECT_EQ(superShells[1], r.superShellOfSecond) << r.what;
        EXPECT_EQ(flipped, r.flipped) << r.what;
    }
}

// The second sheet beside the first, alike or upside down, folded about its near side by 135 degrees back
// over the first: the normals meet at -0.71 (alike) or 0.71 (upside down), inside the limits of 0.95 that
// leave out sheets back to back or stacked alike, so the pair still votes and the sheets form one super
// shell, the upside-down one to be turned.
TEST(SurfaceStitcher, ShellConsensusCountsSheetsFoldedOverEachOther)
{
    for (bool secondFacesUp : {true, false})
    {
        MStlBase mesh;
        MStlPoint* p[4];
        long const xs[4] = {0, 1000, 1000, 0}, ys[4] = {0, 0, 1000, 1000};
        for (int i = 0; i < 4; ++i)
            p[i] = mesh.AddPoint(xs[i], ys[i], 0, false);
        mesh.AddTriangle(p[0], p[1], p[2]);
        mesh.AddTriangle(p[0], p[2], p[3]);
        // The sheet from x = 1010 to 2010, turned about the line x = 1010, z = 0: x = 2010 goes to
        // (1010 - 707, 707).
        MStlPoint* q[4];
        for (int i = 0; i < 4; ++i)
            q[i] = xs[i] == 0 ? mesh.AddPoint(1010, ys[i], 0, false) : mesh.AddPoint(303, ys[i], 707, false);
        if (!secondFacesUp)
            std::swap(q[1], q[3]);
        mesh.AddTriangle(q[0], q[1], q[2]);
        mesh.AddTriangle(q[0], q[2], q[3]);
        auto [superShells, flipped] = RunShellConsensus(mesh);
        ASSERT_EQ(superShells.size(), 2u) << secondFacesUp;
        EXPECT_EQ(superShells[0], 0) << secondFacesUp;
        EXPECT_EQ(superShells[1], 0) << secondFacesUp;
        EXPECT_EQ(flipped, secondFacesUp ? 0u : 2u) << secondFacesUp;
    }
}

// Two sheets that share the points of one side, the second upside down: that side runs the same way in both
// of its triangles, an edge of two triangles and no border beside it; its two triangles vote with each
// other, for turning one sheet over.
TEST(SurfaceStitcher, ShellConsensusVotesAcrossASideOfTwoTrianglesRunningAlike)
{
    MStlBase mesh;
    MStlPoint* p[6] = {mesh.AddPoint(0, 0, 0, false),    mesh.AddPoint(1000, 0, 0, false),
                       mesh.AddPoint(1000, 1000, 0, false), mesh.AddPoint(0, 1000, 0, false),
                       mesh.AddPoint(2000, 0, 0, false),    mesh.AddPoint(2000, 1000, 0, false)};
    mesh.AddTriangle(p[0], p[1], p[2]);
    mesh.AddTriangle(p[0], p[2], p[3]);
    mesh.AddTriangle(p[1], p[2], p[5]); // facing down
    mesh.AddTriangle(p[1], p[5], p[4]);
    mesh.RecalculateNormals(false);
    auto [superShells, flipped] = RunShellConsensus(mesh);
    ASSERT_EQ(superShells.size(), 2u);
    EXPECT_EQ(superShells[1], 0);
    EXPECT_EQ(flipped, 2u);
}

// The two sheets above sharing a side that runs the same way in both, with a fin standing on the first
// half of that side: a triangle in the plane x = 1000 whose edge runs from the side's start to its own
// point at the side's middle. The fin's edge shares only its start with the side, so the pair is not
// taken (only a side of two triangles with a border edge on the very same points is), and the fin stays a
// super shell of its own. Far away, two sheets 1 apart along 2500 outweigh the shared side (1250 against
// 1000) and form super shell 0.
TEST(SurfaceStitcher, ShellConsensusPairsASideOfTwoTrianglesOnlyWithAnEdgeOnItsOwnPoints)
{
    MStlBase mesh;
    auto p = [&](long x, long y, long z) { return mesh.AddPoint(x, y, z, false); };
    MStlPoint* q[6] = {p(0, 0, 0),    p(1000, 0, 0), p(1000, 1000, 0),
                       p(0, 1000, 0), p(2000, 0, 0), p(2000, 1000, 0)};
    mesh.AddTriangle(q[0], q[1], q[2]);
    mesh.AddTriangle(q[0], q[2], q[3]);
    mesh.AddTriangle(q[1], q[2], q[5]); // facing down
    mesh.AddTriangle(q[1], q[5], q[4]);
    mesh.AddTriangle(q[1], p(1000, 500, 0), p(1000, 250, 500)); // the fin
    auto sheet = [&](long x0) {
        MStlPoint* c[4] = {p(x0, 0, 0), p(x0 + 1000, 0, 0), p(x0 + 1000, 2500, 0), p(x0, 2500, 0)};
        mesh.AddTriangle(c[0], c[1], c[2]);
        mesh.AddTriangle(c[0], c[2], c[3]);
    };
    sheet(5000);
    sheet(6001);
    mesh.RecalculateNormals(false);
    auto [superShells, flipped] = RunShellConsensus(mesh);
    // The shells by area: the far sheets 0 and 1, the two sharing a side 2 and 3, the fin 4.
    EXPECT_EQ(superShells, (std::map<int, int>{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}));
    EXPECT_EQ(flipped, 2u);
}

// A square's right side, from (1000, 0) to (1000, 1000), and 10 to its right a sheet whose left side runs
// from (1010, 500) up to (far, 1500): the ends inside the overlap lie within the tolerance (100) of the
// other side, but the sheet's far end, outside the overlap, lies `far - 1000` from the square's side. The
// pair votes only when that end is within the tolerance too.
TEST(SurfaceStitcher, ShellConsensusLeavesOutAPairWithAnEndBeyondTheTolerance)
{
    for (auto [far, together] : {std::pair{1090L, true}, std::pair{1160L, false}})
    {
        SCOPED_TRACE(far);
        MStlBase mesh;
        auto sheet = [&](long x0, long y0, long x1, long y1, long x2, long y2, long x3, long y3) {
            MStlPoint* c[4] = {mesh.AddPoint(x0, y0, 0, false), mesh.AddPoint(x1, y1, 0, false),
                               mesh.AddPoint(x2, y2, 0, false), mesh.AddPoint(x3, y3, 0, false)};
            mesh.AddTriangle(c[0], c[1], c[2]);
            mesh.AddTriangle(c[0], c[2], c[3]);
        };
        sheet(0, 0, 1000, 0, 1000, 1000, 0, 1000);
        sheet(1010, 500, 2200, 500, 2200, 1500, far, 1500);
        mesh.RecalculateNormals(false);
        auto [superShells, flipped] = RunShellConsensus(mesh);
        EXPECT_EQ(superShells, (std::map<int, int>{{0, 0}, {1, together ? 0 : 1}}));
    }
}

// Two pairs of sheets side by side, far apart: sheets 0 and 1 overlap by 1000 across a gap of 10, sheets 2
// and 3 by 905 across a gap of 9. A pair's vote weighs its overlap by the mean gap plus 1: 1000 / 11 = 90.9
// against 905 / 10 = 90.5, so the first pair is the more decisive and forms super shell 0.
TEST(SurfaceStitcher, ShellConsensusWeighsOverlapsByTheGapPlusOne)
{
    MStlBase mesh;
    auto sheet = [&](long x0, long y0, long height) {
        MStlPoint* p[4] = {mesh.AddPoint(x0, y0, 0, false), mesh.AddPoint(x0 + 1000, y0, 0, false),
                           mesh.AddPoint(x0 + 1000, y0 + height, 0, false), mesh.AddPoint(x0, y0 + height, 0, false)};
        mesh.AddTriangle(p[0], p[1], p[2]);
        mesh.AddTriangle(p[0], p[2], p[3]);
    };
    sheet(0, 0, 1000);
    sheet(1010, 0, 1000);
    sheet(0, 5000, 905);
    sheet(1009, 5000, 905);
    mesh.RecalculateNormals(false);
    auto [superShells, flipped] = RunShellConsensus(mesh);
    EXPECT_EQ(superShells, (std::map<int, int>{{0, 0}, {1, 0}, {2, 1}, {3, 1}}));
    EXPECT_EQ(flipped, 0u);
}

// Three sheets that cannot all be oriented alike, each two of them facing each other across a gap of 10
// along 1000 units: a square at z = 0 facing up; a square hanging 10 in front of its front side, facing
// forwards (their sides run against each other); and a twisted sheet of two triangles from 10 below the
// hanging square's lower side up to 10 behind the square's back side, whose lower side runs against the
// hanging square's and whose upper side runs the same way as the square's back side. So the square agrees
// with the hanging one, the hanging one with the twisted one, and the twisted one disagrees with the
// square, each pair with the same weight. The consensus starts from the square; of the tie between the
// hanging sheet (+w) and the twisted one (-w) it takes the agreeing one; the twisted sheet's score then
// sums to 0, which ends the super shell, and the twisted sheet starts the next one, turned by nobody.
TEST(SurfaceStitcher, ShellConsensusOfContradictingSheetsStopsAtAScoreOfZero)
{
    MStlBase mesh;
    auto p = [&](long x, long y, long z) { return mesh.AddPoint(x, y, z, false); };
    MStlPoint* q[4] = {p(0, 0, 0), p(1000, 0, 0), p(1000, 1000, 0), p(0, 1000, 0)};
    mesh.AddTriangle(q[0], q[1], q[2]); // front side 0 -> 1, back side 2 -> 3
    mesh.AddTriangle(q[0], q[2], q[3]);
    MStlPoint* h[4] = {p(0, -10, 0), p(1000, -10, 0), p(1000, -10, -1000), p(0, -10, -1000)};
    mesh.AddTriangle(h[1], h[0], h[3]); // upper side 1 -> 0, lower side 3 -> 2
    mesh.AddTriangle(h[1], h[3], h[2]);
    MStlPoint* t[4] = {p(0, -10, -1010), p(1000, -10, -1010), p(0, 1010, 0), p(1000, 1010, 0)};
    mesh.AddTriangle(t[1], t[0], t[3]); // lower side 1 -> 0
    mesh.AddTriangle(t[1], t[3], t[2]); // upper side 3 -> 2
    mesh.RecalculateNormals(false);
    auto [superShells, flipped] = RunShellConsensus(mesh);
    EXPECT_EQ(superShells, (std::map<int, int>{{0, 0}, {1, 0}, {2, 1}}));
    EXPECT_EQ(flipped, 0u);
}

// Without analysis and without a flip mask the consensus turns the shells that disagree with their super
// shell over: afterwards both sheets face the same way, and a sheet already alike is left as it is.
TEST(SurfaceStitcher, ShellConsensusInvertsTheDisagreeingShell)
{
    for (bool secondFacesUp : {true, false})
    {
        SCOPED_TRACE(secondFacesUp);
        MStlBase mesh;
        AddTwoSheets(mesh, false, secondFacesUp);
        mesh.RecalculateNormals(false);
        std::vector<float> before;
        mesh.ForEachTriangle(
            [&](DLIST_ELEMENT<MStlTriangle>* node) { before.push_back(node->element.GetNormal()[2]); });
        EXPECT_EQ(RunShellConsensus(mesh, false).flipped, 0u);
        std::vector<float> after;
        mesh.ForEachTriangle(
            [&](DLIST_ELEMENT<MStlTriangle>* node) { after.push_back(node->element.GetNormal()[2]); });
        ASSERT_EQ(after.size(), 4u);
        int turned = 0;
        for (std::size_t i = 0; i < 4; ++i)
        {
            EXPECT_GT(after[i] * after[0], 0.0f) << i; // all alike
            turned += after[i] * before[i] < 0.0f ? 1 : 0;
        }
        EXPECT_EQ(turned, secondFacesUp ? 0 : 2); // one sheet of two triangles turned
        EXPECT_TRUE(mesh.TestConsistency());
    }
}

// Mode 2 first recalculates the normals; repairing, it also removes collapsed triangles, while analysing
// it leaves the mesh as it is.
TEST(SurfaceStitcher, ShellConsensusRemovesCollapsedTrianglesOnlyWhenRepairing)
{
    for (bool analyse : {true, false})
    {
        MStlBase mesh;
        AddTwoSheets(mesh, false, true);
        mesh.AddTriangle(mesh.AddPoint(5000, 0, 0, false), mesh.AddPoint(6000, 0, 0, false),
                         mesh.AddPoint(7000, 0, 0, false));
        ASSERT_EQ(mesh.GetNumTriangles(), 5u);
        RunShellConsensus(mesh, analyse);
        EXPECT_EQ(mesh.GetNumTriangles(), analyse ? 5u : 4u) << analyse;
    }
}

// The caller's flip mask turns a vote round where the pair's triangles differ in it: of two sheets beside
// each other, both facing up but the second flagged for turning over, one is voted to be turned round, so
// that afterwards both carry the same bit; unflagged, the bits stay as they are.
TEST(SurfaceStitcher, ShellConsensusTurnsTheVoteOfTrianglesTheCallerFlagged)
{
    for (bool flagSecond : {false, true})
    {
        MStlBase mesh;
        AddTwoSheets(mesh, false, true);
        MDataMaskBits<MStlTriangle> mask(mesh.GetMasks(), 1, 0);
        mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
            mask.Set(node->element, flagSecond && node->element.GetPoint(0)->GetX() > 1000 ? 1 : 0);
        });
        auto const flipped = RunShellConsensus(mesh, true, &mask).flipped;
        std::set<unsigned char> bits;
        mesh.ForEachTriangle(
            [&](DLIST_ELEMENT<MStlTriangle>* node) { bits.insert(mask.Get(node->element)); });
        EXPECT_EQ(bits.size(), 1u) << (flagSecond ? "second sheet flagged" : "nothing flagged");
        EXPECT_EQ(flipped, 0u); // the mask takes the flips
    }
}

// The mode-2 pair step on the first sheet's right side and the second sheet's left side, 10 apart and
// facing each other: two sheets of their own vote once (for equal orientation); joined into one shell by a
// strip across their tops they do not vote at all.
TEST(SurfaceStitcher, ShellConsensusPairOfOneShellDoesNotVote)
{
    for (bool joined : {false, true})
    {
        MStlBase mesh;
        auto p = [&](long x, long y) { return mesh.AddPoint(x, y, 0, false); };
        MStlPoint* a[4] = {p(0, 0), p(1000, 0), p(1000, 1000), p(0, 1000)};
        MStlPoint* b[4] = {p(1010, 0), p(2010, 0), p(2010, 1000), p(1010, 1000)};
        MStlTriangle* t1 = mesh.AddTriangle(a[0], a[1], a[2]); // holds a1 -> a2
        mesh.AddTriangle(a[0], a[2], a[3]);
        mesh.AddTriangle(b[0], b[1], b[2]);
        MStlTriangle* t2 = mesh.AddTriangle(b[0], b[2], b[3]); // holds b3 -> b0
        if (joined)
        {
            MStlPoint* top[4] = {p(0, 1100), p(1000, 1100), p(1010, 1100), p(2010, 1100)};
            mesh.AddTriangle(a[3], a[2], top[1]);
            mesh.AddTriangle(a[3], top[1], top[0]);
            mesh.AddTriangle(a[2], b[3], top[1]);
            mesh.AddTriangle(b[3], top[2], top[1]);
            mesh.AddTriangle(b[3], b[2], top[3]);
            mesh.AddTriangle(b[3], top[3], top[2]);
        }
        mesh.RecalculateNormals(false);
        MStlSurfaceStitcher s;
        s.SetStl(&mesh);
        s.SetMode(MStlSurfaceStitcher::ShellConsensus, true);
        s.SetTolerances(100, 5, 30.0, 1);
        s.AddFeature(mesh.GetMainFeature());
        s.Operate(nullptr); // takes the shells
        ASSERT_NE(s.GetShellManager(), nullptr);
        ASSERT_EQ(s.GetShellManager()->GetNumberShells(), joined ? 1u : 2u);

        // The border points that start the two facing sides, on the mesh's border turned to run along the
        // triangles' edges, as the stitcher takes it.
        std::vector<std::unique_ptr<MStlSurfaceBorderContour>> contours;
        MStlSurfaceBorderPoint* first = nullptr;
        MStlSurfaceBorderPoint* second = nullptr;
        for (auto* c = mesh.GetBorderBadEdges(true)->GetFirstContour(); c != nullptr; c = c->GetNextContour())
        {
            contours.push_back(std::make_unique<MStlSurfaceBorderContour>(&mesh));
            *contours.back() = *c;
            contours.back()->SetIsClosed(c->IsClosed());
            contours.back()->InvertPointOrder();
            auto* q = contours.back()->GetFirstPoint();
            for (unsigned long k = 0; k < c->GetNumPoints(); ++k, q = q->GetNext())
            {
                if (q->GetStlPoint() == a[1] && q->GetNext()->GetStlPoint() == a[2])
                    first = q;
                if (q->GetStlPoint() == b[3] && q->GetNext()->GetStlPoint() == b[0])
                    second = q;
            }
        }
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        MStlSurfacePointStitcherNormals pair(&s);
        std::vector<MStlSurfacePointStitcherNormals::Vote> votes;
        pair.SetVotes(&votes);
        pair.SetPair(first, first->GetNext(), second, second->GetNext(), t1, t2);
        EXPECT_EQ(pair._DoNormals(), !joined);
        ASSERT_EQ(votes.size(), joined ? 0u : 1u);
        if (!joined)
        {
            EXPECT_NE(votes[0].i, votes[0].j);
            EXPECT_FALSE(votes[0].inverted);
            EXPECT_GT(votes[0].weight, 0.0);
        }
    }
}

namespace
{
// Two sheets side by side, the second 5 units to the right and facing down, as a fan: its left side runs
// up in three pieces, the same way as the first sheet's right side, the middle one from y = low to
// y = high. After stitching: the heights of the points left of the second sheet's centre.
std::set<long> HeightsAfterStitchingAPieceBetween(MStlBase& mesh, long low, long high)
{
    auto p = [&](long x, long y) { return mesh.AddPoint(x, y, 0, false); };
    MStlPoint* a[4] = {p(0, 0), p(1000, 0), p(1000, 1000), p(0, 1000)};
    mesh.AddTriangle(a[0], a[1], a[2]);
    mesh.AddTriangle(a[0], a[2], a[3]);
    MStlPoint* centre = p(1500, 500);
    MStlPoint* b[6] = {p(1005, 0), p(2000, 0), p(2000, 1000), p(1005, 1000), p(1005, high), p(1005, low)};
    for (int i = 0; i < 6; ++i)
        mesh.AddTriangle(centre, b[(i + 1) % 6], b[i]);
    mesh.RecalculateNormals(false);
    MStlSurfaceStitcher s;
    Configure(s, mesh, MStlSurfaceStitcher::StitchAll, false, 20, 1);
    s.Operate(nullptr);
    std::set<long> ys;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        for (int i = 0; i < 3; ++i)
            if (node->element.GetPoint(i)->GetX() < 1500)
                ys.insert(node->element.GetPoint(i)->GetY());
    });
    return ys;
}
} // namespace

// An edge shorter than the snap length collapses to its midpoint, also where its partner runs the same way
// (a pair that is never stitched otherwise): the 10-unit piece of the second sheet's side leaves one point
// at y = 105, and the rest of the seam stays open.
TEST(SurfaceStitcher, AnEdgeShorterThanTheSnapLengthCollapsesToItsMidpoint)
{
    MStlBase mesh;
    std::set<long> const ys = HeightsAfterStitchingAPieceBetween(mesh, 100, 110);
    EXPECT_EQ(ys.count(105), 1u);
    EXPECT_EQ(ys.count(100) + ys.count(110), 0u);
    EXPECT_EQ(BadEdges(mesh), 9u); // both outlines, the short piece gone from the second
    EXPECT_TRUE(mesh.TestConsistency());
}

// The same sheets with a piece of exactly the snap length (50, from y = 100 to 150): it is not shorter than
// the snap length, so it is not collapsed.
TEST(SurfaceStitcher, AnEdgeOfTheSnapLengthIsNotCollapsed)
{
    MStlBase mesh;
    std::set<long> const ys = HeightsAfterStitchingAPieceBetween(mesh, 100, 150);
    EXPECT_EQ(ys.count(100) + ys.count(150), 2u);
    EXPECT_EQ(ys.count(125), 0u);
    EXPECT_EQ(BadEdges(mesh), 10u);
}

TEST(SurfaceStitcher, AnalysisAndShellConsensusAlikeWithOneAndSeveralThreads)
{
    // Enough cracked cubes in a row for the pairs to be shared out to several threads: gaps and shifts
    // vary, and every third cube's upper half faces inwards, so that the shells' votes disagree.
    struct Outcome
    {
        std::vector<double> opposing, nonOpposing;
        unsigned long edgesWithNeighbour = 0;
        long advised = 0;
        std::map<int, int> superShells;
        unsigned long flipped = 0;
        bool operator==(Outcome const& o) const
        {
            return opposing == o.opposing && nonOpposing == o.nonOpposing &&
                   edgesWithNeighbour == o.edgesWithNeighbour && advised == o.advised &&
                   superShells == o.superShells && flipped == o.flipped;
        }
    };
    struct Row
    {
        MStlSurfaceStitcher::Mode mode;
        long tolerance;
    } const rows[] = {{MStlSurfaceStitcher::StitchAll, 200},
                      {MStlSurfaceStitcher::StitchAllAnalyseBoth, 500},
                      {MStlSurfaceStitcher::ShellConsensus, 60},
                      {MStlSurfaceStitcher::ShellConsensus, 150}};
    for (auto const& r : rows)
    {
        auto run = [&](unsigned long threads) {
            TrevTest::ThreadSettings const settings(threads);
            MStlBase mesh;
            for (long k = 0; k < 400; ++k)
                AddCrackedCube(mesh, 10 + k * 37 % 97, k * 13 % 41, 1100 * k, k % 3 == 0);
            MStlSurfaceStitcher s;
            s.SetStl(&mesh);
            s.SetMode(r.mode, true);
            s.SetTolerances(r.tolerance, 5, 30.0, 1);
            s.SetBinCount(40);
            s.AddFeature(mesh.GetMainFeature());
            s.Operate(nullptr);
            Outcome o;
            s.GetOpposingEdgeAnalysis(o.opposing);
            s.GetNonOpposingEdgeAnalysis(o.nonOpposing);
            o.edgesWithNeighbour = s.GetNumberEdgesWithNeighbour();
            o.advised = s.GetAdvisedStitchTolerance();
            s.GetSuperShellVector(o.superShells);
            o.flipped = s.GetNumberFlippedTriangles();
            return o;
        };
        Outcome const one = run(1);
        if (r.mode == MStlSurfaceStitcher::ShellConsensus)
            EXPECT_GT(one.flipped, 0u) << "tolerance " << r.tolerance;
        else
            EXPECT_GT(one.edgesWithNeighbour, 0u) << "mode " << int(r.mode);
        EXPECT_TRUE(one == run(4)) << "mode " << int(r.mode) << ", tolerance " << r.tolerance;
    }
}

TEST(SurfaceStitcher, NoBinsOrNoWidthRecordNothing)
{
    for (unsigned long bins : {0ul, 5000ul})
    {
        MStlBase mesh;
        AddCrackedCube(mesh, 20, 0);
        MStlSurfaceStitcher s;
        Configure(s, mesh, MStlSurfaceStitcher::StitchAll, true, 1000, 1);
        s.SetBinCount(bins); // 5000 bins over 1000 units: a width of 0
        s.Operate(nullptr);
        std::vector<double> opposing;
        s.GetOpposingEdgeAnalysis(opposing);
        double sum = 0;
        for (double v : opposing)
            sum += v;
        EXPECT_EQ(sum, 0.0);
        EXPECT_EQ(s.GetSegmentRange(), 0.0);
        EXPECT_EQ(s.GetAdvisedStitchTolerance2(), bins == 0 ? 0 : s.GetAdvisedStitchTolerance2());
    }
}

TEST(SurfaceStitcher, AdvisedTolerancesFromTheHistograms)
{
    // Ten bins over 1000 units: a bin width of 100. Differences are given in millimetres (u units each),
    // opposing minus same-direction per bin.
    double const u = TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
    auto advised = [&](int k) { return static_cast<long>(0.01 * u + 100.0 * (k + 1)); };
    struct Row
    {
        char const* what;
        std::vector<double> opposing, same;
        long first, second;
    };
    std::vector<double> const none(10, 0.0);
    std::vector<Row> const rows{
        {"equal histograms", {0, 3, 3, 1, 0, 0, 0, 0, 0, 0}, {0, 3, 3, 1, 0, 0, 0, 0, 0, 0}, advised(0), 0},
        // Bin 0 is under a millimetre for the first rule; the second skips it and stops where 5 % of the
        // sum so far exceeds the rest: 8.3 against 0.2 at bin 3 (8 against 0.5 at bin 2 is not yet).
        {"a falling tail",
         {0, 0, 4, 0.3, 0, 0, 0, 0, 0, 0.2},
         {0, 4, 0, 0, 0, 0, 0, 0, 0, 0},
         advised(0),
         advised(3)},
        {"first bin over a millimetre", {2, 1.5, 0.5, 0, 0, 0, 0, 0, 0, 0}, none, advised(2), advised(2)},
        // A difference of exactly a millimetre is not under it.
        {"first bin of a millimetre", {1, 0.5, 0, 0, 0, 0, 0, 0, 0, 0}, none, advised(1), advised(1)},
        {"every bin over a millimetre", std::vector<double>(10, 2.0), none, 0, advised(9)},
    };
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.what);
        MStlSurfaceStitcher s;
        s.SetTolerances(1000, 50, 30.0, 1);
        s.SetBinCount(10);
        for (double v : row.opposing)
            s._Histogram(true).push_back(v * u);
        for (double v : row.same)
            s._Histogram(false).push_back(v * u);
        EXPECT_EQ(s.GetAdvisedStitchTolerance(), row.first);
        EXPECT_EQ(s.GetAdvisedStitchTolerance2(), row.second);
    }
    MStlSurfaceStitcher one;
    one.SetTolerances(1000, 50, 30.0, 1);
    one.SetBinCount(1);
    one._Histogram(true).push_back(0.0);
    one._Histogram(false).push_back(0.0);
    EXPECT_EQ(one.GetAdvisedStitchTolerance(), static_cast<long>(0.01 * u + 1000.0));
    EXPECT_EQ(one.GetAdvisedStitchTolerance2(), 0); // bin 0 takes no part in the second rule
}

TEST(SurfaceStitcher, MarkedModeStitchesOnlyBetweenMarkedContours)
{
    struct Row
    {
        int marked; // bad-edge contours marked: 0 none, 1 the first, 2 both
        bool closed;
    } const rows[] = {{0, false}, {1, false}, {2, true}};
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.marked);
        MStlBase mesh;
        AddCrackedCube(mesh, 20, 0);
        MStlSurfaceBorder* border = mesh.GetBorderBadEdges(true);
        ASSERT_EQ(border->GetNumContours(), 2u);
        int n = 0;
        for (auto* c = border->GetFirstContour(); c != nullptr; c = c->GetNextContour())
            c->SetMarked(n++ < row.marked);
        MStlSurfaceStitcher s;
        Configure(s, mesh, MStlSurfaceStitcher::StitchMarked, false, 100, 1);
        s.Operate(nullptr);
        mesh.RecalculateNormals(true);
        EXPECT_EQ(BadEdges(mesh) == 0, row.closed);
    }
}

TEST(SurfaceStitcher, ModeThreeIsStoredAsModeZero)
{
    MStlSurfaceStitcher s;
    s.SetMode(MStlSurfaceStitcher::StitchAllAnalyseBoth, true);
    EXPECT_EQ(s.GetMode(), 0);
    EXPECT_FALSE(s.GetOpposingOnly());
    s.SetMode(MStlSurfaceStitcher::ShellConsensus, false);
    EXPECT_EQ(s.GetMode(), 2);
    EXPECT_TRUE(s.GetOpposingOnly());
    s.Operate(nullptr); // no mesh: nothing
}

TEST(TempList, SortedInsertGoesBeforeEqualKeysAndPoolGivesMemoryBack)
{
    auto& pool = MTempList<M3dTempElement>::GetDefaultAllocator();
    std::size_t const before = pool.GetNumLive();
    {
        MTempList<M3dTempElement> list;
        auto key = [](MTempListElement<M3dTempElement> const* e) { return e->payload.xMin; };
        std::vector<MTempListElement<M3dTempElement>*> made;
        for (long x : {5, 3, 5, 9, 1})
        {
            auto* e = list.NewElement();
            e->payload.xMin = x;
            made.push_back(e);
            list.AddSorted(e, key);
        }
        std::vector<long> order;
        std::vector<MTempListElement<M3dTempElement>*> elements;
        for (auto* e = list.GetFirst(); e != nullptr; e = e->next)
        {
            order.push_back(e->payload.xMin);
            elements.push_back(e);
        }
        EXPECT_EQ(order, (std::vector<long>{1, 3, 5, 5, 9}));
        EXPECT_EQ(elements[2], made[2]); // the later of the two fives comes first
        EXPECT_EQ(pool.GetNumLive(), before + 5);
    }
    EXPECT_EQ(pool.GetNumLive(), before);
}

TEST(SurfaceStitcher, StitchersOnTwoThreadsShareTheLockedElementPool)
{
    auto run = [](long gap, bool& closed) {
        for (int round = 0; round < 20; ++round)
        {
            MStlBase mesh;
            AddCrackedCube(mesh, gap, 0);
            MStlSurfaceStitcher s;
            Configure(s, mesh, MStlSurfaceStitcher::StitchAll, false, 100, 3);
            s.Operate(nullptr);
            mesh.RecalculateNormals(true);
            closed = BadEdges(mesh) == 0;
            if (!closed)
                return;
        }
    };
    bool first = false, second = false;
    std::thread a(run, 20, std::ref(first));
    std::thread b(run, 30, std::ref(second));
    a.join();
    b.join();
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    EXPECT_EQ(MTempList<M3dTempElement>::GetDefaultAllocator().GetNumLive(), 0u);
}
