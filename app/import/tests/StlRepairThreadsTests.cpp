// The import's analysis and repair of large damaged meshes come out alike with one thread and with several:
// the counts, the repair's report and every triangle's corners in mesh order.
#include "app/import/StlRepair.h"

#include "testsupport/BoxMesh.h"
#include "testsupport/ThreadSettings.h"
#include "triangles/data/mesh/MStlBase.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace
{

namespace Import = TrevBuilder::Import;
using TrevTest::ThreadSettings;


// The damage done to a torus of 72,000 triangles (quads split in two).
struct DamageRow
{
    char const* name;
    bool crack;       // the triangles of one ring of quads hold their own corners on one side, 0.005 mm off
    int missing;      // triangles left out, spread over the torus
    int flipped;      // triangles reversed, spread over the torus
    bool reversedBox; // a separate box facing inwards, beside the torus
};

void PrintTo(DamageRow const& row, std::ostream* out)
{
    *out << row.name;
}

void AddDamagedTorus(MStlBase& mesh, DamageRow const& row)
{
    int const around = 300, across = 120;
    int const crackAt = 150;
    std::vector<MStlPoint*> points;
    std::vector<MStlPoint*> shifted;
    for (int u = 0; u < around; ++u)
        for (int v = 0; v < across; ++v)
        {
            double const a = 2 * M_PI * u / around, b = 2 * M_PI * v / across;
            double const r = 300000 + 100000 * std::cos(b);
            long const x = long(r * std::cos(a)), y = long(r * std::sin(a)),
                       z = long(100000 + 100000 * std::sin(b));
            points.push_back(mesh.AddPoint(x, y, z, false));
            if (u == crackAt)
                shifted.push_back(mesh.AddPoint(x + 50, y, z, false));
        }
    // Corner (u, v) of the quad at column q: the ring at the crack has other points for the quads after it.
    auto at = [&](int q, int u, int v) {
        u %= around;
        v %= across;
        if (row.crack && u == crackAt && q == crackAt)
            return shifted[std::size_t(v)];
        return points[std::size_t(u * across + v)];
    };
    int const total = 2 * around * across;
    auto every = [&](int count, int n, int offset) {
        return count > 0 && (n + offset) % (total / count) == 0;
    };
    int n = 0;
    for (int u = 0; u < around; ++u)
        for (int v = 0; v < across; ++v)
            for (int half = 0; half < 2; ++half, ++n)
            {
                MStlPoint* c[3] = {at(u, u, v), half == 0 ? at(u, u + 1, v) : at(u, u + 1, v + 1),
                                   half == 0 ? at(u, u + 1, v + 1) : at(u, u, v + 1)};
                if (every(row.missing, n, 1001))
                    continue;
                if (every(row.flipped, n, 5003))
                    std::swap(c[1], c[2]);
                mesh.AddTriangle(c[0], c[1], c[2]);
            }
    if (row.reversedBox)
        TrevTest::AddOrientedBox(mesh, 600000, 0, 0, 700000, 100000, 100000, true);
    mesh.RecalculateNormals(false);
}

// What the analysis, the repair and the analysis after it give.
struct Outcome
{
    PartInfo::Quality before;
    Import::FixReport report;
    PartInfo::Quality after;
    std::vector<std::array<long, 9>> corners;
};

Outcome AnalyseAndRepair(DamageRow const& row, unsigned long threads)
{
    ThreadSettings const settings(threads);
    MStlBase mesh;
    AddDamagedTorus(mesh, row);
    Outcome outcome;
    EXPECT_TRUE(Import::AnalyzeStl(mesh, outcome.before).Ok());
    Import::FixParameters parameters = Import::AutofixParameters();
    EXPECT_TRUE(Import::FixStl(mesh, parameters, outcome.report).Ok());
    EXPECT_TRUE(Import::AnalyzeStl(mesh, outcome.after).Ok());
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        std::array<long, 9> c{};
        for (int k = 0; k < 3; ++k)
        {
            MStlPoint const* p = node->element.GetPoint(k);
            c[std::size_t(3 * k)] = p->GetX();
            c[std::size_t(3 * k + 1)] = p->GetY();
            c[std::size_t(3 * k + 2)] = p->GetZ();
        }
        outcome.corners.push_back(c);
    });
    return outcome;
}

class RepairThreads : public ::testing::TestWithParam<DamageRow>
{
};

TEST_P(RepairThreads, OneThreadAndSeveralGiveTheSameRepair)
{
    Outcome const serial = AnalyseAndRepair(GetParam(), 1);
    Outcome const threaded = AnalyseAndRepair(GetParam(), 8);
    EXPECT_EQ(threaded.before, serial.before);
    EXPECT_EQ(threaded.after, serial.after);
    EXPECT_EQ(threaded.report.flipped, serial.report.flipped);
    EXPECT_EQ(threaded.report.collapsed, serial.report.collapsed);
    EXPECT_EQ(threaded.report.badEdgesBefore, serial.report.badEdgesBefore);
    EXPECT_EQ(threaded.report.badEdgesAfter, serial.report.badEdgesAfter);
    EXPECT_EQ(threaded.report.stitchTolerance, serial.report.stitchTolerance);
    EXPECT_EQ(threaded.report.trianglesAfter, serial.report.trianglesAfter);
    EXPECT_TRUE(threaded.corners == serial.corners);
    // the damage is there to be repaired
    EXPECT_FALSE(serial.before.IsBuildable());
}

// What the analysis finds in closed tori (and one with collapsed facets), with one thread and with several.
struct AnalysisRow
{
    DamageRow mesh;
    int collapsed; // collapsed facets added beside the torus, each with corners of its own
    PartInfo::Quality expected;
};

void PrintTo(AnalysisRow const& row, std::ostream* out)
{
    *out << row.mesh.name;
}

class AnalysisThreads : public ::testing::TestWithParam<AnalysisRow>
{
};

TEST_P(AnalysisThreads, OneThreadAndSeveralFindTheSame)
{
    auto const& row = GetParam();
    std::uint64_t collapsed[2] = {};
    PartInfo::Quality quality[2];
    unsigned long const threads[2] = {1, 8};
    for (int i = 0; i < 2; ++i)
    {
        ThreadSettings const settings(threads[i]);
        MStlBase mesh;
        AddDamagedTorus(mesh, row.mesh);
        for (int k = 0; k < row.collapsed; ++k)
            mesh.AddTriangle(mesh.AddPoint(900000 + 1000 * k, 0, 0, false),
                             mesh.AddPoint(900000 + 1000 * k, 500, 0, false),
                             mesh.AddPoint(900000 + 1000 * k, 1000, 0, false));
        EXPECT_TRUE(Import::AnalyzeStl(mesh, quality[i]).Ok());
        collapsed[i] = Import::CountCollapsedTriangles(mesh);
    }
    EXPECT_EQ(collapsed[0], std::uint64_t(row.collapsed));
    EXPECT_EQ(collapsed[1], std::uint64_t(row.collapsed));
    EXPECT_EQ(quality[1], quality[0]);
    if (row.collapsed == 0)
    {
        EXPECT_EQ(quality[0], row.expected);
    }
}

// 72,000 triangles in the torus, 12 in the box.
INSTANTIATE_TEST_SUITE_P(
    Closed, AnalysisThreads,
    ::testing::Values(AnalysisRow{{"clean", false, 0, 0, false}, 0, {0, 0, 1}},
                      AnalysisRow{{"inverted", false, 0, 72000, false}, 0, {0, 72000, 1}},
                      AnalysisRow{{"reversedBox", false, 0, 0, true}, 0, {0, 12, 2}},
                      AnalysisRow{{"allInverted", false, 0, 72000, true}, 0, {0, 72012, 2}},
                      AnalysisRow{{"collapsed", false, 0, 0, false}, 3, {}}),
    [](auto const& info) { return std::string(info.param.mesh.name); });

INSTANTIATE_TEST_SUITE_P(Tori, RepairThreads,
                         ::testing::Values(DamageRow{"crack", true, 0, 0, false},
                                           DamageRow{"holes", false, 7, 0, false},
                                           DamageRow{"flipped", false, 0, 9, false},
                                           DamageRow{"reversedBox", false, 0, 0, true},
                                           DamageRow{"everything", true, 5, 6, true}),
                         [](auto const& info) { return std::string(info.param.name); });

} // namespace
