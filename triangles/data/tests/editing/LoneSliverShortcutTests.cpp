// The zero-area removal takes lone slivers without the grower; the mesh afterwards must be the one the
// grower's walk gives, to the bit, on fixed-seed meshes with lone and clustered slivers.
#include "editing/SliverSlab.h"

#include "triangles/data/editing/MZeroTriangleRemover.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/io/MStlBaseFileUtilities.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <random>
#include <sstream>
#include <string>

namespace
{
// Every triangle in mesh order (corners, normal bits, status, marks, colour, visibility) and every point
// in list order with its neighbour triangles in their order.
std::string Fingerprint(MStlBase& mesh)
{
    std::ostringstream out;
    std::map<DLIST_ELEMENT<MStlTriangle> const*, std::size_t> index;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        index.emplace(node, index.size());
        MStlTriangle const& t = node->element;
        for (int k = 0; k < 3; ++k)
            out << t.GetPoint(k)->GetX() << ',' << t.GetPoint(k)->GetY() << ',' << t.GetPoint(k)->GetZ() << ' ';
        for (int k = 0; k < 3; ++k)
        {
            std::uint32_t bits = 0;
            std::memcpy(&bits, &t.GetNormal()[k], sizeof bits);
            out << bits << ' ';
        }
        out << int(t.GetStatus()) << ' ' << int(t.GetMarkByte()) << ' ' << t.GetRGB() << ' ' << t.IsVisible() << '\n';
    });
    for (auto* node = mesh.GetPointList().GetFirstPoint(); node != nullptr; node = node->next)
    {
        MStlPoint const& p = node->element;
        out << p.GetX() << ',' << p.GetY() << ',' << p.GetZ() << ':';
        for (std::uint32_t i = 0; i < p.GetNumTriangles(); ++i)
            out << ' ' << index.at(p.GetNeighbour(i));
        out << '\n';
    }
    return out.str();
}

unsigned long CountCollapsed(MStlBase& mesh)
{
    unsigned long n = 0;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        n += MZeroTriangleRemover::_IsCollapsed(node->element) ? 1 : 0;
    });
    return n;
}

// An OpenSCAD model given slivers (in any corner order) on `count` triangles drawn with `seed`; with `clustered`, each new
// sliver goes, where it can, into a triangle around a corner of the previous one.
void SliveredModel(MStlBase& mesh, char const* name, unsigned seed, int count, bool clustered)
{
    ASSERT_TRUE(TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(
        &mesh, (std::filesystem::path(TREV_TESTDATA_DIR) / "stl" / name).string()));
    std::mt19937 rng(seed);
    int made = 0;
    MStlPoint* last = nullptr; // a corner of the last sliver
    for (int attempt = 0; attempt < 20 * count && made < count; ++attempt)
    {
        std::vector<DLIST_ELEMENT<MStlTriangle>*> nodes;
        if (clustered && last != nullptr)
            for (std::uint32_t i = 0; i < last->GetNumTriangles(); ++i)
                if (!MZeroTriangleRemover::_IsCollapsed(last->GetNeighbour(i)->element))
                    nodes.push_back(last->GetNeighbour(i));
        bool const near = !nodes.empty();
        if (!near)
            mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
                if (!MZeroTriangleRemover::_IsCollapsed(node->element))
                    nodes.push_back(node);
            });
        DLIST_ELEMENT<MStlTriangle>* const pick =
            nodes[std::uniform_int_distribution<std::size_t>(0, nodes.size() - 1)(rng)];
        MStlPoint* const corner = pick->element.GetPoint(static_cast<int>(rng() % 3));
        if (SliverSlab::AddSliver(mesh, pick, static_cast<int>(rng() % 3)))
        {
            ++made;
            last = corner;
            mesh.UpdateNormals(true);
        }
        else if (near)
            last = nullptr;
    }
    ASSERT_GT(made, count / 2) << name;
}

struct Case
{
    char const* label;
    std::function<void(MStlBase&)> build;
    friend void PrintTo(Case const& c, std::ostream* out) { *out << c.label; }
};

class LoneSliverShortcut : public ::testing::TestWithParam<Case>
{
};

TEST_P(LoneSliverShortcut, GivesTheMeshTheGrowerGives)
{
    MStlBase fast, full;
    GetParam().build(fast);
    GetParam().build(full);
    ASSERT_EQ(Fingerprint(fast), Fingerprint(full));
    ASSERT_GT(CountCollapsed(fast), 0u);
    fast.RecalculateNormals(true);
    full.UpdateNormals(true);
    MZeroTriangleRemover remover;
    remover.SetGrowStl(&full);
    remover.SetShortcutForLoneSlivers(false);
    remover.REMOVE_ZERO_TRIANGLES();
    EXPECT_EQ(CountCollapsed(fast), CountCollapsed(full));
    EXPECT_EQ(Fingerprint(fast), Fingerprint(full));
}

INSTANTIATE_TEST_SUITE_P(
    FixedMeshes, LoneSliverShortcut,
    ::testing::Values(Case{"SlabSpreadSlivers", [](MStlBase& m) { SliverSlab::Build(m, 30, 20000, 200); }},
                      Case{"SlabSliverInEverySquare", [](MStlBase& m) { SliverSlab::Build(m, 20, 20000, 400); }},
                      Case{"CsgRandomSlivers", [](MStlBase& m) { SliveredModel(m, "openscad_csg_ascii.stl", 5, 60, false); }},
                      Case{"CsgClusteredSlivers",
                           [](MStlBase& m) { SliveredModel(m, "openscad_csg_ascii.stl", 6, 40, true); }},
                      Case{"Example004ClusteredSlivers",
                           [](MStlBase& m) { SliveredModel(m, "openscad_example004_ascii.stl", 7, 40, true); }}),
    [](::testing::TestParamInfo<Case> const& info) { return std::string(info.param.label); });
} // namespace
