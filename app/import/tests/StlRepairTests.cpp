// The import's analysis and repair on small boxes built in code, checked by their counts and by admesh.
#include "app/import/StlRepair.h"

#include "testsupport/Admesh.h"
#include "testsupport/CancellingDelegate.h"
#include "testsupport/Scratch.h"
#include "triangles/data/attributes/MStlBaseProperties.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/topology/MStlShellManager.h"
#include "triangles/data/topology/MStlSurfaceList.h"
#include "triangles/fixing/MStlBaseOperatorFixNormals.h"
#include "triangles/io/MStlBaseFileUtilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace
{

namespace Import = TrevBuilder::Import;

// A 20 mm box (internal units: 10000 per mm) of 12 outward triangles, with one triangle reversed, one
// left out, or one corner moved a little for the triangles of one face, so that a narrow crack opens.
enum class Damage
{
    None,
    OneFlipped,
    OneMissing,
    Crack
};

void AddDamagedBox(MStlBase& mesh, Damage damage, long x0 = 0, long crackGap = 100)
{
    long const s = 200000;
    MStlPoint* p[8];
    for (int i = 0; i < 8; ++i)
        p[i] = mesh.AddPoint(x0 + (i & 1 ? s : 0), i & 2 ? s : 0, i & 4 ? s : 0, false);
    // The corner 7 again, 0.01 mm (or crackGap units) off, for the top face only.
    MStlPoint* crack = mesh.AddPoint(x0 + s + crackGap, s, s, false);
    int const faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    int n = 0;
    for (int f = 0; f < 6; ++f)
        for (int half = 0; half < 2; ++half, ++n)
        {
            MStlPoint* c[3] = {p[faces[f][0]], p[faces[f][half + 1]], p[faces[f][half + 2]]};
            if (damage == Damage::Crack && f == 1)
                for (auto& corner : c)
                    if (corner == p[7])
                        corner = crack;
            if (damage == Damage::OneMissing && n == 4)
                continue;
            if (damage == Damage::OneFlipped && n == 4)
                std::swap(c[1], c[2]);
            mesh.AddTriangle(c[0], c[1], c[2]);
        }
    mesh.RecalculateNormals(false);
}

struct RepairRow
{
    char const* name;
    Damage damage;
    std::uint64_t badEdgesBefore;  // analysis before the repair
    std::uint64_t shellsBefore;    // a reversed triangle is a shell of its own until it is turned
    std::uint64_t badEdgesAfter;   // analysis after it
    std::uint64_t flipped;         // the repair's report
};

class Repair : public ::testing::TestWithParam<RepairRow>
{
};

TEST_P(Repair, AnalysesRepairsAndReportsWhatChanged)
{
    RepairRow const& row = GetParam();
    MStlBase mesh;
    AddDamagedBox(mesh, row.damage);

    PartInfo::Quality before;
    ASSERT_TRUE(Import::AnalyzeStl(mesh, before).Ok());
    EXPECT_EQ(before.badEdges, row.badEdgesBefore);
    // the closed-mesh shortcut of the analysis (from the points' triangle lists) agrees with the count
    ASSERT_TRUE(mesh.GetKeepNeighbourInfo());
    EXPECT_EQ(before.badEdges, mesh.GetProperties().GetNumBadEdges());
    EXPECT_EQ(before.shells, row.shellsBefore);

    Import::FixParameters parameters = Import::AutofixParameters();
    Import::FixReport report;
    ASSERT_TRUE(Import::FixStl(mesh, parameters, report).Ok());
    EXPECT_EQ(report.flipped, row.flipped);
    EXPECT_EQ(report.collapsed, 0u);
    // counted between the orientation repair and the stitching: a turned triangle's edges are paired then
    EXPECT_EQ(report.badEdgesBefore, row.flipped != 0 ? 0u : row.badEdgesBefore);
    EXPECT_EQ(report.trianglesBefore, row.damage == Damage::OneMissing ? 11u : 12u);
    EXPECT_EQ(report.trianglesAfter, mesh.GetNumTriangles());
    EXPECT_EQ(report.badEdgesAfter, row.badEdgesAfter);
    // the automatic repair stitches in four passes with the advised tolerance
    EXPECT_EQ(parameters.stitch_iterations, 4);
    EXPECT_EQ(report.stitchTolerance, parameters.stitch_tolerance);

    PartInfo::Quality after;
    ASSERT_TRUE(Import::AnalyzeStl(mesh, after).Ok());
    EXPECT_EQ(after.badEdges, row.badEdgesAfter);
    EXPECT_EQ(after.invertedNormals, 0u);
    EXPECT_EQ(after.IsBuildable(), row.badEdgesAfter == 0);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, Repair,
    ::testing::Values(RepairRow{"clean", Damage::None, 0, 1, 0, 0},
                      // its three edges are bad on both sides
                      RepairRow{"oneFlipped", Damage::OneFlipped, 6, 2, 0, 1},
                      // nothing to stitch a whole triangle's hole to: it stays open, counted
                      RepairRow{"oneMissing", Damage::OneMissing, 3, 1, 3, 0},
                      RepairRow{"crack", Damage::Crack, 4, 1, 0, 0}),
    [](auto const& info) { return std::string(info.param.name); });

TEST(Repair, TwoOverlappingBoxesStayTwoClosedShells)
{
    MStlBase mesh;
    AddDamagedBox(mesh, Damage::None);
    AddDamagedBox(mesh, Damage::None, 100000);
    Import::FixParameters parameters = Import::AutofixParameters();
    Import::FixReport report;
    ASSERT_TRUE(Import::FixStl(mesh, parameters, report).Ok());
    EXPECT_EQ(report.flipped, 0u);
    PartInfo::Quality quality;
    ASSERT_TRUE(Import::AnalyzeStl(mesh, quality).Ok());
    EXPECT_EQ(quality, (PartInfo::Quality{0, 0, 2}));
    EXPECT_EQ(mesh.GetNumTriangles(), 24u);
}

// A box whose every triangle faces inwards is consistent along its edges: only the shell's volume tells
// that it is inside out. A collapsed facet beside it is taken out and counted.
TEST(Repair, AnInsideOutBoxIsTurnedAndACollapsedFacetCounted)
{
    MStlBase mesh;
    AddDamagedBox(mesh, Damage::None);
    mesh.ForEachTriangle([](DLIST_ELEMENT<MStlTriangle>* node) { node->element.Invert(0); });
    mesh.AddTriangle(mesh.AddPoint(900000, 0, 0, false), mesh.AddPoint(900000, 500, 0, false),
                     mesh.AddPoint(900000, 1000, 0, false));
    mesh.RecalculateNormals(false);
    Import::FixParameters parameters = Import::AutofixParameters();
    Import::FixReport report;
    ASSERT_TRUE(Import::FixStl(mesh, parameters, report).Ok());
    EXPECT_EQ(report.flipped, 12u);
    EXPECT_EQ(report.collapsed, 1u);
    PartInfo::Quality quality;
    ASSERT_TRUE(Import::AnalyzeStl(mesh, quality).Ok());
    EXPECT_EQ(quality, (PartInfo::Quality{0, 0, 1}));
}

// Two boxes apart, the second inside out: the whole mesh's volume is 0, so only each shell's own volume
// tells which one to turn.
TEST(Repair, EachShellIsTurnedOutwardByItsOwnVolume)
{
    MStlBase mesh;
    AddDamagedBox(mesh, Damage::None);
    AddDamagedBox(mesh, Damage::None, 500000);
    mesh.ForEachTriangle([](DLIST_ELEMENT<MStlTriangle>* node) {
        if (node->element.GetPoint(0)->GetX() >= 500000)
            node->element.Invert(0);
    });
    mesh.RecalculateNormals(false);
    Import::FixParameters parameters = Import::AutofixParameters();
    Import::FixReport report;
    ASSERT_TRUE(Import::FixStl(mesh, parameters, report).Ok());
    EXPECT_EQ(report.flipped, 12u);
    double volume = 0.0;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { volume += node->element.Volume(0); });
    EXPECT_DOUBLE_EQ(volume, 2.0 * 200000.0 * 200000.0 * 200000.0);
}

TEST(Repair, ACancelledRepairSaysSoAndLeavesAMeshThatCanBeAnalysed)
{
    MStlBase mesh;
    AddDamagedBox(mesh, Damage::Crack);
    Import::FixParameters parameters = Import::AutofixParameters();
    Import::FixReport report;
    auto const cancelled = std::make_shared<TrevTest::CancellingDelegate>(true);
    EXPECT_EQ(Import::FixStl(mesh, parameters, report, cancelled).error, "cancelled");
    // the report still says how many triangles the mesh is left with
    EXPECT_EQ(report.trianglesBefore, 12u);
    EXPECT_EQ(report.trianglesAfter, mesh.GetNumTriangles());
    EXPECT_EQ(report.trianglesAfter, 12u);
    PartInfo::Quality quality;
    EXPECT_TRUE(Import::AnalyzeStl(mesh, quality).Ok());
    EXPECT_EQ(quality.shells, 1u);
}

// A box whose top face has an extra corner m on its edge from corner 7 to corner 6, d units from 7, while
// the side face below keeps that edge whole. One pass of tolerance 1000 snaps ends closer than half of it:
// at 400 units m is merged into 7 and the top triangle between them falls away (12 triangles); at 600 units
// the side's edge is split at m instead (14 triangles). Either way the box is closed.
TEST(Repair, AnEdgeEndWithinHalfThePassToleranceIsMergedAndFurtherOffSplitsTheEdge)
{
    struct Row
    {
        long d;
        std::uint64_t triangles;
    };
    for (Row const row : {Row{400, 12}, Row{600, 14}})
    {
        MStlBase mesh;
        long const s = 200000;
        MStlPoint* p[8];
        for (int i = 0; i < 8; ++i)
            p[i] = mesh.AddPoint(i & 1 ? s : 0, i & 2 ? s : 0, i & 4 ? s : 0, false);
        MStlPoint* m = mesh.AddPoint(s - row.d, s, s, false);
        int const faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                 {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        for (int f = 0; f < 6; ++f)
            if (f == 1)
            {
                mesh.AddTriangle(p[4], p[5], p[7]);
                mesh.AddTriangle(p[4], p[7], m);
                mesh.AddTriangle(p[4], m, p[6]);
            }
            else
                for (int half = 0; half < 2; ++half)
                    mesh.AddTriangle(p[faces[f][0]], p[faces[f][half + 1]], p[faces[f][half + 2]]);
        mesh.RecalculateNormals(false);
        Import::FixParameters parameters = Import::AutofixParameters();
        parameters.auto_stitch_tolerance = false;
        parameters.stitch_tolerance = 1000;
        parameters.stitch_iterations = 1;
        Import::FixReport report;
        ASSERT_TRUE(Import::FixStl(mesh, parameters, report).Ok());
        EXPECT_EQ(report.badEdgesBefore, 3u) << row.d;
        EXPECT_EQ(report.badEdgesAfter, 0u) << row.d;
        EXPECT_EQ(report.trianglesAfter, row.triangles) << row.d;
    }
}

TEST(Repair, FixedSettingsOfManyPassesStitchLikeFewAndEndNormally)
{
    MStlBase mesh;
    AddDamagedBox(mesh, Damage::Crack);
    Import::FixParameters parameters = Import::AutofixParameters();
    parameters.auto_stitch_tolerance = false;
    parameters.stitch_tolerance = 250;
    parameters.stitch_iterations = 70; // the first passes stitch with tolerance 0
    Import::FixReport report;
    ASSERT_TRUE(Import::FixStl(mesh, parameters, report).Ok());
    EXPECT_EQ(report.badEdgesAfter, 0u);
    EXPECT_EQ(report.stitchTolerance, 250);
}

TEST(Repair, AnEmptyMeshIsNoError)
{
    MStlBase mesh;
    PartInfo::Quality quality;
    ASSERT_TRUE(Import::AnalyzeStl(mesh, quality).Ok());
    EXPECT_FALSE(quality.IsBuildable());
    Import::FixParameters parameters = Import::AutofixParameters();
    Import::FixReport report;
    EXPECT_TRUE(Import::FixStl(mesh, parameters, report).Ok());
    EXPECT_EQ(report.trianglesAfter, 0u);
}

// An axis-parallel box of 12 triangles from the corner (x0, x0, x0) with sides s, facing outwards or
// inwards.
void AddBox(MStlBase& mesh, long x0, long s, bool inward)
{
    MStlPoint* p[8];
    for (int i = 0; i < 8; ++i)
        p[i] = mesh.AddPoint(x0 + (i & 1 ? s : 0), x0 + (i & 2 ? s : 0), x0 + (i & 4 ? s : 0), false);
    int const faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (auto const& f : faces)
        for (int half = 0; half < 2; ++half)
        {
            MStlPoint* a = p[f[half + 1]];
            MStlPoint* b = p[f[half + 2]];
            if (inward)
                std::swap(a, b);
            mesh.AddTriangle(p[f[0]], a, b);
        }
    mesh.RecalculateNormals(false);
}

struct ShellsRow
{
    char const* name;
    std::vector<bool> inward;    // the boxes, each inside the one before when nested
    bool nested;
    std::uint64_t inverted;      // triangles the analysis counts as facing the wrong way
};

void PrintTo(ShellsRow const& row, std::ostream* os) { *os << row.name; }

class ClosedShells : public ::testing::TestWithParam<ShellsRow>
{
};

// Every edge of these meshes is paired, so the analysis takes the edge-based step's outcome without running
// it and judges the shells by their volumes alone. Its counts are those of the whole orientation analysis
// run on a copy of the same mesh.
TEST_P(ClosedShells, TheAnalysisCountsAsTheWholeOrientationAnalysis)
{
    ShellsRow const& row = GetParam();
    auto build = [&](MStlBase& mesh) {
        for (std::size_t k = 0; k < row.inward.size(); ++k)
        {
            long const at = row.nested ? 20000 * long(k) : 300000 * long(k);
            long const side = row.nested ? 200000 - 40000 * long(k) : 200000;
            AddBox(mesh, at, side, row.inward[k]);
        }
    };
    MStlBase mesh;
    build(mesh);
    ASSERT_EQ(mesh.GetMainFeature()->GetNumSurfaces(true), 1u);
    PartInfo::Quality quality;
    ASSERT_TRUE(Import::AnalyzeStl(mesh, quality).Ok());
    EXPECT_EQ(quality.badEdges, 0u);
    EXPECT_EQ(quality.invertedNormals, row.inverted);
    EXPECT_EQ(quality.shells, row.inward.size());

    MStlBase whole;
    build(whole);
    MStlBaseOperatorFixNormals fix;
    fix.SetStl(&whole);
    fix.AddMode(MStlBaseOperatorFixNormals::EdgeBased | MStlBaseOperatorFixNormals::ShellPositiveVolume, true);
    fix.Operate(nullptr);
    EXPECT_EQ(quality.invertedNormals, fix.GetNumberOfFlippedTriangles());
    EXPECT_EQ(quality.shells, MStlShellManager::GetDependency(&whole, true)->GetNumberShells());
    // counted only: the mesh keeps its triangles as they were
    PartInfo::Quality again;
    ASSERT_TRUE(Import::AnalyzeStl(mesh, again).Ok());
    EXPECT_EQ(again, quality);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, ClosedShells,
    ::testing::Values(ShellsRow{"outward", {false}, false, 0}, ShellsRow{"inward", {true}, false, 12},
                      // the mesh's volume is zero: only judging each shell finds the reversed one
                      ShellsRow{"oneOfTwoInward", {false, true}, false, 12},
                      ShellsRow{"bothInward", {true, true}, false, 24},
                      ShellsRow{"threeSecondInward", {false, true, false}, false, 12},
                      // a hollow box: each shell by itself faces outwards once repaired
                      ShellsRow{"cavityFacingIn", {false, true}, true, 12},
                      ShellsRow{"cavityFacingOut", {false, false}, true, 0},
                      ShellsRow{"allNestedInward", {true, true, true}, true, 36}),
    [](auto const& info) { return std::string(info.param.name); });

// The repaired boxes written as STL and read by admesh: no backwards edge, no degenerate facet, and
// every facet connected on all three edges where the repair closed the mesh.
TEST(RepairAdmeshCheck, RepairedBoxesHaveNoBackwardsEdgesOrDegenerateFacets)
{
    if (std::system("command -v admesh > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "admesh is not installed";
    for (Damage damage : {Damage::OneFlipped, Damage::Crack})
    {
        MStlBase mesh;
        AddDamagedBox(mesh, damage);
        Import::FixParameters parameters = Import::AutofixParameters();
        Import::FixReport report;
        ASSERT_TRUE(Import::FixStl(mesh, parameters, report).Ok());
        std::string const path = TrevTest::ScratchPath("repaired.stl");
        ASSERT_TRUE(TrevSDK::Triangles::IO::MStlBaseFileUtilities::WriteStlMM(&mesh, path));
        std::string text;
        TrevTest::RunAdmesh(path, &text, "--exact --normal-directions");
        TrevTest::AdmeshReport const admesh = TrevTest::ParseAdmeshReport(text);
        EXPECT_EQ(admesh.backwardsEdges, 0) << text;
        EXPECT_EQ(TrevTest::AdmeshFigure(text, "Degenerate facets"), 0) << text;
        EXPECT_EQ(admesh.disconnectedFacets, 0) << text;
        EXPECT_EQ(admesh.parts, 1) << text;
    }
}

} // namespace

// A torus of quads split in two, long enough for the analysis to judge its triangles on several
// threads, with one triangle left out or reversed first, in the middle or last in mesh order: the damage
// is found wherever it lies.
struct BigTorusRow
{
    char const* name;
    Damage damage; // OneMissing or OneFlipped (None: clean)
    std::size_t damaged;
    std::uint64_t badEdges;
    std::uint64_t shells;
};

void PrintTo(BigTorusRow const& row, std::ostream* out)
{
    *out << row.name;
}

class BigTorus : public ::testing::TestWithParam<BigTorusRow>
{
};

TEST_P(BigTorus, TheAnalysisFindsTheDamageInAnyRunOfTriangles)
{
    int const around = 600, across = 120; // 144,000 triangles
    MStlBase mesh;
    std::vector<MStlPoint*> points;
    for (int u = 0; u < around; ++u)
        for (int v = 0; v < across; ++v)
        {
            double const a = 2 * M_PI * u / around, b = 2 * M_PI * v / across;
            double const r = 300000 + 100000 * std::cos(b);
            points.push_back(mesh.AddPoint(long(r * std::cos(a)), long(r * std::sin(a)),
                                           long(100000 + 100000 * std::sin(b)), false));
        }
    auto at = [&](int u, int v) { return points[std::size_t((u % around) * across + v % across)]; };
    std::size_t n = 0;
    for (int u = 0; u < around; ++u)
        for (int v = 0; v < across; ++v)
            for (int half = 0; half < 2; ++half, ++n)
            {
                MStlPoint* c[3] = {at(u, v), half == 0 ? at(u + 1, v) : at(u + 1, v + 1),
                                   half == 0 ? at(u + 1, v + 1) : at(u, v + 1)};
                if (n == GetParam().damaged && GetParam().damage == Damage::OneMissing)
                    continue;
                if (n == GetParam().damaged && GetParam().damage == Damage::OneFlipped)
                    std::swap(c[1], c[2]);
                mesh.AddTriangle(c[0], c[1], c[2]);
            }
    mesh.RecalculateNormals(false);
    PartInfo::Quality quality;
    ASSERT_TRUE(Import::AnalyzeStl(mesh, quality).Ok());
    EXPECT_EQ(quality.badEdges, GetParam().badEdges);
    EXPECT_EQ(quality.shells, GetParam().shells);
}

INSTANTIATE_TEST_SUITE_P(Rows, BigTorus,
                         ::testing::Values(BigTorusRow{"clean", Damage::None, 0, 0, 1},
                                           BigTorusRow{"missingFirst", Damage::OneMissing, 0, 3, 1},
                                           BigTorusRow{"missingMiddle", Damage::OneMissing, 77777, 3, 1},
                                           BigTorusRow{"missingLast", Damage::OneMissing, 143999, 3, 1},
                                           BigTorusRow{"flippedLast", Damage::OneFlipped, 143999, 6, 2}),
                         [](auto const& info) { return std::string(info.param.name); });

TEST(Repair, StitchPassesGrowToTheTolerance)
{
    struct Row
    {
        std::int64_t tolerance;
        std::int32_t passes;
        std::vector<std::int64_t> tolerances; // first pass first
    };
    Row const rows[] = {
        {250, 5, {15, 31, 62, 125, 250}}, // integer division at every halving
        {250, 1, {250}},
        {250, 0, {}},
        {1000, 4, {125, 250, 500, 1000}},
    };
    for (Row const& row : rows)
        EXPECT_EQ(Import::StitchPassTolerances(row.tolerance, row.passes), row.tolerances)
            << row.tolerance << " in " << row.passes;
    auto const many = Import::StitchPassTolerances(250, 70);
    ASSERT_EQ(many.size(), 70u);
    EXPECT_EQ(many.front(), 0) << "halving past 62 times leaves nothing";
    EXPECT_EQ(many.back(), 250);
}

TEST(Repair, AdvisedToleranceTrialsGrowWithThePartSize)
{
    struct Row
    {
        char const* probe;
        double boxEdgesMm;
        Import::AdvisedStitchTolerances advice; // what every trial advises
        std::size_t adviceFrom;                 // the trial from which it advises (0 based)
        std::vector<double> trials;             // the trial tolerances, mm
        std::int64_t advised;
    };
    Row const rows[] = {
        {"a part of 3000 mm: 0.5, 1 and a jump to 3", 3000, {0, 0}, 0, {0.5, 1, 3}, 0},
        {"a part of at most 500 mm: one trial", 500, {0, 0}, 0, {0.5}, 0},
        {"a small part takes the last trial's second advice", 200, {0, 77}, 0, {0.5}, 77},
        {"a large part takes the second advice of its last trial only", 3000, {0, 77}, 0, {0.5, 1, 3}, 77},
        {"the first advice ends the search", 3000, {4000, 77}, 1, {0.5, 1}, 4000},
        {"doubling past half the largest trial jumps to it", 20000, {0, 0}, 0, {0.5, 1, 2, 4, 8, 20}, 0},
        {"doubling onto half the largest trial does not", 4000, {0, 0}, 0, {0.5, 1, 2, 4}, 0},
    };
    for (Row const& row : rows)
    {
        std::vector<double> trials;
        std::int64_t const advised = Import::SearchStitchTolerance(row.boxEdgesMm, [&](double t) {
            trials.push_back(t);
            return trials.size() > row.adviceFrom ? row.advice : Import::AdvisedStitchTolerances{};
        });
        EXPECT_EQ(trials, row.trials) << row.probe;
        EXPECT_EQ(advised, row.advised) << row.probe;
    }
}

TEST(Repair, TheAdvisedToleranceIsTheFirstBinPastTheCracksWidestGap)
{
    // The first trial stitches 0.5 mm in 50 bins of 0.01 mm (100 units). A crack opening to g units fills
    // the bins up to ceil(g / 100); the advice is 0.01 mm and the next bin's upper edge beyond.
    struct Row
    {
        long gap;
        std::int64_t advised;
    } const rows[] = {{50, 300}, {100, 300}, {150, 400}, {300, 500}, {1000, 1200}};
    for (Row const& row : rows)
    {
        MStlBase mesh;
        AddDamagedBox(mesh, Damage::Crack, 0, row.gap);
        EXPECT_EQ(Import::AdviseStitchTolerance(mesh), row.advised) << row.gap;
    }
}

// Two lone triangles of one flat sheet, 40 mm from the box, whose open edges cross at `degrees` with the
// crossing at their middles: the edges run opposite ways, and each end of one lies 1550 units from the
// line of the other, so their whole overlap falls into one bin of 100 units (bin 15).
void AddSlantedCrack(MStlBase& mesh, double degrees)
{
    double const half = degrees * 3.141592653589793 / 360;
    double const t = 1550 / std::sin(2 * half); // half an edge's length
    long const dx = std::lround(t * std::cos(half)), dy = std::lround(t * std::sin(half));
    long const x = 400000, y = 100000, z = 100000, away = 40000;
    auto point = [&](long px, long py) { return mesh.AddPoint(x + px, y + py, z, false); };
    mesh.AddTriangle(point(-dx, -dy), point(dx, dy), point(0, -away));
    mesh.AddTriangle(point(dx, -dy), point(-dx, dy), point(0, away));
    mesh.RecalculateNormals(false);
}

TEST(Repair, ACracksOpposingSidesCountOnlyWhenTheyMeetWithinTenDegrees)
{
    // The box's crack opens to 1500 units and fills bins 0 to 14 (advice 0.01 mm + 16 bins: 1700). Open
    // edges that cross as the sides of a second crack fill bin 15 as well (advice 1800) when their
    // directions lie within 10 degrees of opposite; beyond that they are not taken as sides of one crack.
    struct Row
    {
        double degrees;
        std::int64_t advised;
    } const rows[] = {{5, 1800}, {9, 1800}, {11, 1700}, {15, 1700}};
    for (Row const& row : rows)
    {
        MStlBase mesh;
        AddDamagedBox(mesh, Damage::Crack, 0, 1500);
        AddSlantedCrack(mesh, row.degrees);
        EXPECT_EQ(Import::AdviseStitchTolerance(mesh), row.advised) << row.degrees << " degrees";
    }
}
