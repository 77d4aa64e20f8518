// Duplicate-triangle removal over meshes, features, surfaces, lists and marked triangles, and the
// triangle walks it offers; checked against CGAL's duplicate-polygon merge where the build has CGAL.
#include "FixingTestSupport.h"
#include "triangles/fixing/MStlBaseOperatorDoubleTriangleRemover.h"
#include "triangles/fixing/MStlOperatorDoubleTrianglesRemover.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <set>
#include <vector>

#ifdef TREV_HAVE_CGAL
#include <CGAL/Polygon_mesh_processing/repair_polygon_soup.h>
#include <CGAL/Simple_cartesian.h>
#endif

namespace
{
using Corners = std::array<int, 3>;
using Remover = MStlOperatorDoubleTrianglesRemover;

// A soup of triangles over numbered points of a 4x4 grid at z = 0 (index i at (i % 4, i / 4) mm); each
// triangle adds its own corner points (duplicates allowed) so that equal points are separate until merged.
void AddSoup(MStlBase& mesh, std::vector<Corners> const& soup, MStlSurface* surface = nullptr)
{
    for (Corners const& c : soup)
    {
        MStlPoint* p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = mesh.AddPoint(c[k] % 4 * 10000L, c[k] / 4 * 10000L, (c[k] / 16) * 10000L, true);
        mesh.AddTriangle(p[0], p[1], p[2], surface);
    }
}

int Index(MStlPoint const* p) { return static_cast<int>(p->GetX() / 10000 + 4 * (p->GetY() / 10000) + 16 * (p->GetZ() / 10000)); }

// The triangles left, in mesh order, each as its corner indices.
std::vector<Corners> Left(MStlBase& mesh)
{
    std::vector<Corners> out;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* n) {
        out.push_back({Index(n->element.GetPoint(0)), Index(n->element.GetPoint(1)), Index(n->element.GetPoint(2))});
    });
    return out;
}

struct Case
{
    char const* what;
    std::vector<Corners> soup;
    std::uint32_t same, opposite;
    std::vector<Corners> left;
};

std::vector<Case> const kCases = {
    {"three copies, keep the first", {{0, 1, 5}, {0, 1, 5}, {1, 5, 0}, {1, 2, 6}}, 1, 0, {{0, 1, 5}, {1, 2, 6}}},
    {"three copies, remove all", {{0, 1, 5}, {0, 1, 5}, {5, 0, 1}, {1, 2, 6}}, 2, 0, {{1, 2, 6}}},
    {"reversed copy, keep the first", {{1, 2, 6}, {0, 1, 5}, {0, 5, 1}}, 0, 1, {{1, 2, 6}, {0, 1, 5}}},
    {"reversed copy, remove both", {{1, 2, 6}, {0, 5, 1}, {0, 1, 5}}, 0, 2, {{1, 2, 6}}},
    {"reversed copy left alone by the same class", {{0, 1, 5}, {0, 5, 1}}, 2, 0, {{0, 1, 5}, {0, 5, 1}}},
    {"both classes, keep first", {{0, 1, 5}, {0, 5, 1}, {1, 5, 0}}, 1, 1, {{0, 1, 5}}},
    {"both classes, same removes all", {{0, 1, 5}, {0, 5, 1}, {1, 5, 0}}, 2, 1, {}},
    {"operation out of range acts as 0", {{0, 1, 5}, {0, 1, 5}}, 7, 9, {{0, 1, 5}, {0, 1, 5}}},
    {"no duplicates", {{0, 1, 5}, {1, 6, 5}, {1, 2, 6}}, 2, 2, {{0, 1, 5}, {1, 6, 5}, {1, 2, 6}}},
};

class DuplicateRemoval : public ::testing::TestWithParam<Case>
{
};

TEST_P(DuplicateRemoval, LeavesTheExpectedTrianglesOfAMesh)
{
    Case const& c = GetParam();
    MStlBase mesh;
    AddSoup(mesh, c.soup);
    MStlItem item(&mesh);
    Remover remover(item, {static_cast<Remover::MParams::MOperationType>(c.same),
                           static_cast<Remover::MParams::MOperationType>(c.opposite)});
    EXPECT_TRUE(remover.Operate(nullptr));
    EXPECT_EQ(Left(mesh), c.left);
}

INSTANTIATE_TEST_SUITE_P(Cases, DuplicateRemoval, ::testing::ValuesIn(kCases));

TEST(DuplicateRemovalFrontEnd, BothOperationsZeroDoNotEvenMergePoints)
{
    MStlBase mesh;
    AddSoup(mesh, {{0, 1, 5}, {0, 1, 5}});
    unsigned long const points = mesh.GetPointList().GetNumberOfPoints();
    MStlItem item(&mesh);
    EXPECT_TRUE(Remover(item, {}).Operate(nullptr));
    EXPECT_EQ(mesh.GetPointList().GetNumberOfPoints(), points);
    EXPECT_EQ(Left(mesh).size(), 2u);
}

TEST(DuplicateRemovalFrontEnd, CoincidentButSeparatePointsBecomeDuplicatesThroughTheMerge)
{
    MStlBase mesh;
    AddSoup(mesh, {{0, 1, 5}, {0, 1, 5}});
    // Before the merge the two triangles share no point object.
    auto first = Left(mesh);
    ASSERT_EQ(first.size(), 2u);
    MStlItem item(&mesh);
    EXPECT_TRUE(Remover(item, {Remover::MParams::KeepFirst, Remover::MParams::Leave}).Operate(nullptr));
    EXPECT_EQ(Left(mesh).size(), 1u);
}

TEST(DuplicateRemovalFrontEnd, OtherItemTypesAnswerFalseWithoutWork)
{
    MStlBase mesh;
    AddSoup(mesh, {{0, 1, 5}, {0, 1, 5}});
    MStlItem item(mesh.GetSurface(0));
    EXPECT_FALSE(Remover(item, {Remover::MParams::RemoveAll, Remover::MParams::RemoveAll}).Operate(nullptr));
    EXPECT_FALSE(Remover(MStlItem(), {Remover::MParams::RemoveAll, Remover::MParams::RemoveAll}).Operate(nullptr));
    EXPECT_EQ(Left(mesh).size(), 2u);
}

// Surface 0 holds one copy pair, surface 1 (in a sub-feature) the other; a duplicate across the two is
// found only when both are in the range.
TEST(DuplicateRemovalRanges, AFeatureFindsOnlyItsOwnDuplicates)
{
    MStlBase mesh;
    AddSoup(mesh, {{0, 1, 5}, {1, 2, 6}});
    MStlFeature* sub = mesh.GetMainFeature()->AddNewFeature();
    ASSERT_NE(sub, nullptr);
    MStlSurface* inside = sub->AddNewSurface();
    ASSERT_NE(inside, nullptr);
    AddSoup(mesh, {{1, 2, 6}, {1, 2, 6}, {0, 1, 5}}, inside);
    MStlItem item(sub);
    EXPECT_TRUE(Remover(item, {Remover::MParams::RemoveAll, Remover::MParams::Leave}).Operate(nullptr));
    // Inside the sub-feature the pair (1, 2, 6) goes; (0, 1, 5) there has its copy outside: it stays,
    // and so do both triangles of the main surface.
    EXPECT_EQ(Left(mesh), (std::vector<Corners>{{0, 1, 5}, {1, 2, 6}, {0, 1, 5}}));
}

TEST(DuplicateRemovalRanges, AFeatureWithoutSurfacesIsAnEmptyRange)
{
    MStlBase mesh;
    AddSoup(mesh, {{0, 1, 5}, {0, 1, 5}});
    MStlFeature* empty = mesh.GetMainFeature()->AddNewFeature();
    MStlFeatureContainer container(empty);
    EXPECT_EQ(container.GetNumberOfTriangles(), 0u);
    MStlIteratorFeatureTriangle it;
    it.Begin(empty);
    EXPECT_TRUE(it.AtEnd());
    EXPECT_TRUE(Remover(MStlItem(empty), {Remover::MParams::RemoveAll, Remover::MParams::RemoveAll}).Operate(nullptr));
    EXPECT_EQ(Left(mesh).size(), 2u);
}

TEST(DuplicateRemovalRanges, SurfaceListAndMarkedContainers)
{
    MStlBase mesh;
    AddSoup(mesh, {{0, 1, 5}, {0, 1, 5}, {1, 2, 6}, {1, 2, 6}, {2, 3, 7}, {2, 3, 7}});
    // Surface: everything; remove all copies in the surface.
    {
        MStlBase copy(mesh);
        MStlSurfaceContainer container(copy.GetSurface(0));
        MStlBaseOperatorDoubleTriangleRemover<MStlSurfaceContainer> worker(&copy, container, 1, 0);
        EXPECT_TRUE(worker.Operate(nullptr));
        EXPECT_EQ(Left(copy).size(), 3u);
    }
    // List: the surface's list.
    {
        MStlBase copy(mesh);
        MStlTriangleListContainer container(&copy.GetSurface(0)->GetTriangleList());
        MStlBaseOperatorDoubleTriangleRemover<MStlTriangleListContainer> worker(&copy, container, 2, 0);
        EXPECT_TRUE(worker.Operate(nullptr));
        EXPECT_TRUE(Left(copy).empty());
    }
    // Marked: only the pair (1, 2, 6) is marked.
    {
        MStlBase copy(mesh);
        copy.ForEachTriangle([](DLIST_ELEMENT<MStlTriangle>* n) {
            if (Index(n->element.GetPoint(2)) == 6)
                n->element.Mark();
        });
        MStlMarkedTrianglesContainer container(&copy);
        EXPECT_EQ(container.GetNumberOfTriangles(), 2u);
        MStlBaseOperatorDoubleTriangleRemover<MStlMarkedTrianglesContainer> worker(&copy, container, 2, 0);
        EXPECT_TRUE(worker.Operate(nullptr));
        EXPECT_EQ(Left(copy), (std::vector<Corners>{{0, 1, 5}, {0, 1, 5}, {2, 3, 7}, {2, 3, 7}}));
    }
}

TEST(TriangleWalks, MarkedTrianglesInMeshOrderAndFeatureTrianglesAcrossSubFeatures)
{
    MStlBase mesh;
    AddSoup(mesh, {{0, 1, 5}, {1, 2, 6}, {2, 3, 7}});
    MStlFeature* sub = mesh.GetMainFeature()->AddNewFeature();
    sub->AddNewSurface(); // empty surface is skipped
    AddSoup(mesh, {{4, 5, 9}}, sub->AddNewSurface());
    std::vector<int> seen;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* n) {
        if (Index(n->element.GetPoint(0)) != 1)
            n->element.Mark();
    });
    MStlIteratorStlMarkedTriangle marked;
    for (marked.Begin(&mesh); !marked.AtEnd(); ++marked)
        seen.push_back(Index((*marked)->element.GetPoint(0)));
    EXPECT_EQ(seen, (std::vector<int>{0, 2, 4}));
    seen.clear();
    MStlIteratorFeatureTriangle all;
    for (all.Begin(mesh.GetMainFeature()); !all.AtEnd(); ++all)
        seen.push_back(Index((*all)->element.GetPoint(0)));
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 4}));
}

#ifdef TREV_HAVE_CGAL
// A random soup over a few points with repeated and reversed triangles: our removal in each mode leaves
// the same set of triangles (as sorted corner triples with orientation) as CGAL's merge.
TEST(DuplicateRemovalCgal, MatchesMergeDuplicatePolygonsInPolygonSoup)
{
    using K = CGAL::Simple_cartesian<double>;
    namespace PMP = CGAL::Polygon_mesh_processing;
    std::mt19937 rng(1234);
    std::vector<Corners> soup;
    for (int i = 0; i < 400; ++i)
    {
        int a = static_cast<int>(rng() % 12), b = static_cast<int>(rng() % 12), c = static_cast<int>(rng() % 12);
        if (a == b || b == c || a == c)
            continue;
        soup.push_back({a, b, c});
    }
    // Keys of a triangle: its rotation starting at the smallest corner (orientation kept).
    auto key = [](Corners c) {
        std::rotate(c.begin(), std::min_element(c.begin(), c.end()), c.end());
        return c;
    };
    struct Mode
    {
        std::uint32_t same, opposite;
        bool eraseAll, sameOrientation;
    };
    for (Mode const m : {Mode{1, 0, false, true}, Mode{2, 0, true, true}, Mode{1, 1, false, false}, Mode{2, 2, true, false}})
    {
        MStlBase mesh;
        AddSoup(mesh, soup);
        MStlItem item(&mesh);
        ASSERT_TRUE(Remover(item, {static_cast<Remover::MParams::MOperationType>(m.same),
                                   static_cast<Remover::MParams::MOperationType>(m.opposite)})
                        .Operate(nullptr));
        std::multiset<Corners> ours;
        for (Corners const& c : Left(mesh))
            ours.insert(key(c));

        std::vector<K::Point_3> points;
        for (int i = 0; i < 12; ++i)
            points.emplace_back(i % 4, i / 4, 0);
        std::vector<std::vector<std::size_t>> polygons;
        for (Corners const& c : soup)
            polygons.push_back({std::size_t(c[0]), std::size_t(c[1]), std::size_t(c[2])});
        PMP::merge_duplicate_polygons_in_polygon_soup(
            points, polygons, CGAL::parameters::erase_all_duplicates(m.eraseAll).require_same_orientation(m.sameOrientation));
        std::multiset<Corners> theirs;
        for (auto const& p : polygons)
            theirs.insert(key({int(p[0]), int(p[1]), int(p[2])}));
        // Which member of a group survives may differ (CGAL keeps one, we keep the first); compare as
        // unordered triangles when orientation is not required.
        if (!m.sameOrientation)
        {
            auto unordered = [](std::multiset<Corners> const& s) {
                std::multiset<Corners> out;
                for (Corners c : s)
                {
                    std::sort(c.begin(), c.end());
                    out.insert(c);
                }
                return out;
            };
            EXPECT_EQ(unordered(ours), unordered(theirs)) << m.same << " " << m.opposite;
        }
        else
            EXPECT_EQ(ours, theirs) << m.same << " " << m.opposite;
        EXPECT_LT(ours.size(), soup.size());
    }
}
#endif

} // namespace
