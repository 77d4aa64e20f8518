// The triangles listed once in mesh order for a run of steps stand while the mesh keeps its triangles, and
// go as soon as a change adds, removes or turns one; the collapsed triangles the normals met are counted
// while those normals stand.
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MeshOrder.h"

#include "../MeshBuilding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace
{
using TrevSDK::Triangles::Data::MeshOrderOf;
using TrevSDK::Triangles::Data::MeshOrderScope;

// Two boxes, so that the list runs over more than one box's triangles.
void AddTwoBoxes(MStlBase& mesh)
{
    MeshBuild::AddBox(mesh, 0, 0, 0, 1000, 1000, 1000);
    // The boxes lie apart along x, so no corner of the second falls on a corner of the first and
    // no points are shared.
    MeshBuild::AddBox(mesh, 3000, 0, 0, 4000, 2000, 1000);
}

// Walks the mesh with ForEachTriangle and keeps the addresses in the order met. Comparing
// addresses instead of coordinates makes an equal vector mean the very same triangles in the same
// sequence.
std::vector<MStlTriangle*> WalkedOrder(MStlBase const& mesh)
{
    std::vector<MStlTriangle*> triangles;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { triangles.push_back(&node->element); });
    return triangles;
}

// One change to a mesh, and whether MeshOrderOf must still answer for that mesh once the change is
// made.
struct ChangeRow
{
    char const* what;
    std::function<void(MStlBase&)> change;
    bool stands;
};

// GoogleTest finds this overload by argument-dependent lookup, so a failing row is reported by its
// words and not as a dump of bytes.
void PrintTo(ChangeRow const& row, std::ostream* out)
{
    *out << row.what;
}

class MeshOrderAfterChange : public ::testing::TestWithParam<ChangeRow>
{
};

TEST_P(MeshOrderAfterChange, ListStandsOnlyWhileTheTrianglesStay)
{
    MStlBase mesh;
    AddTwoBoxes(mesh);
    // The scope is opened after both boxes are built, because adding a triangle inside it would
    // already end the list.
    MeshOrderScope const scope(mesh);
    ASSERT_EQ(MeshOrderOf(mesh), &scope);
    EXPECT_EQ(scope.Triangles(), WalkedOrder(mesh));
    // The expected value is the largest mask index among the listed triangles, found by a plain
    // maximum starting from zero.
    unsigned long last = 0;
    for (MStlTriangle const* t : scope.Triangles())
        last = std::max(last, t->GetMaskIndex());
    EXPECT_EQ(scope.LastMaskIndex(), last);

    GetParam().change(mesh);
    // A null answer means the list has gone, although the scope object itself is still alive here.
    EXPECT_EQ(MeshOrderOf(mesh) != nullptr, GetParam().stands);
    // Rows whose list has gone have nothing to compare. For the others the kept list must equal a
    // fresh walk, so a list that stands but is stale fails too.
    if (MeshOrderOf(mesh) != nullptr)
    {
        EXPECT_EQ(MeshOrderOf(mesh)->Triangles(), WalkedOrder(mesh));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, MeshOrderAfterChange,
    ::testing::Values(
        ChangeRow{"nothing", [](MStlBase&) {}, true},
        ChangeRow{"normals recalculated", [](MStlBase& mesh) { mesh.RecalculateNormals(false); }, true},
        ChangeRow{"a point moved",
                  [](MStlBase& mesh) { mesh.GetPointList().GetFirstPoint()->element.Set(-500, 0, 0); }, true},
        ChangeRow{"a triangle added",
                  [](MStlBase& mesh) {
                      // The corners are all points the mesh already has, so this row adds a
                      // triangle without adding a point.
                      MStlPoint* p = &mesh.GetPointList().GetFirstPoint()->element;
                      mesh.AddTriangle(p, p->GetNeighbour(0)->element.GetPoint(1),
                                       p->GetNeighbour(0)->element.GetPoint(2));
                  },
                  false},
        ChangeRow{"a triangle removed",
                  [](MStlBase& mesh) { mesh.RemoveTriangle(mesh.GetSurface(0)->GetBeginTriangle()); }, false},
        ChangeRow{"a triangle turned",
                  [](MStlBase& mesh) { mesh.GetSurface(0)->GetBeginTriangle()->element.Invert(0); }, false}),
    [](auto const& info) {
        // GoogleTest takes only letters, digits and underscores in the name of a parameterised
        // test, so "a point moved" becomes "a_point_moved". The names must also differ from row to
        // row.
        std::string name = info.param.what;
        for (char& c : name)
            if (c == ' ')
                c = '_';
        return name;
    });

// Opens a scope on one mesh inside a scope on another and asks for both meshes at each depth. An
// outer scope is hidden while the inner one lives and answers again once the inner one is
// destroyed.
TEST(MeshOrder, OnlyTheInnermostScopeOfTheThreadAnswersForItsMesh)
{
    MStlBase first;
    MStlBase second;
    AddTwoBoxes(first);
    MeshBuild::AddBox(second, 0, 0, 0, 10, 10, 10);
    EXPECT_EQ(MeshOrderOf(first), nullptr) << "no scope";
    {
        MeshOrderScope const outer(first);
        EXPECT_EQ(MeshOrderOf(first), &outer);
        EXPECT_EQ(MeshOrderOf(second), nullptr);
        {
            MeshOrderScope const inner(second);
            EXPECT_EQ(MeshOrderOf(second), &inner);
            EXPECT_EQ(MeshOrderOf(first), nullptr) << "the innermost scope is of the other mesh";
        }
        EXPECT_EQ(MeshOrderOf(first), &outer);
    }
    EXPECT_EQ(MeshOrderOf(first), nullptr);
}

struct CollapsedRow
{
    char const* what;
    int collapsed; // triangles added with their three corners on one line
    bool inScope;  // the normals recalculated within a MeshOrderScope of the mesh
};

void PrintTo(CollapsedRow const& row, std::ostream* out)
{
    *out << row.what;
}

class CollapsedOfNormals : public ::testing::TestWithParam<CollapsedRow>
{
};

TEST_P(CollapsedOfNormals, CountedWhileTheNormalsStand)
{
    auto const& row = GetParam();
    MStlBase mesh;
    AddTwoBoxes(mesh);
    // Triangle k has its corners at y = 0, 100 and 200 on the line x = 10000 + k, so its area is
    // zero. Each k has its own x, so no two of these triangles share a point.
    for (int k = 0; k < row.collapsed; ++k)
        mesh.AddTriangle(mesh.GetPointList().AddPoint(10000 + k, 0, 0, false),
                         mesh.GetPointList().AddPoint(10000 + k, 100, 0, false),
                         mesh.GetPointList().AddPoint(10000 + k, 200, 0, false));
    // An empty optional is not the same as a count of zero: it says there is no current set of
    // normals to count for.
    EXPECT_EQ(mesh.GetNumCollapsedOfNormals(), std::nullopt) << "the normals were not worked out yet";
    {
        // The optional lets the row decide whether a scope exists while it still spans the
        // recalculation. It ends with this block, so the count below is read after the scope has
        // gone.
        std::optional<MeshOrderScope> scope;
        if (row.inScope)
            scope.emplace(mesh);
        mesh.RecalculateNormals(false);
    }
    EXPECT_EQ(mesh.GetNumCollapsedOfNormals(), std::optional<std::uint64_t>(row.collapsed));
    // A moved corner makes another set of normals.
    mesh.GetPointList().GetFirstPoint()->element.Set(-500, 0, 0);
    EXPECT_EQ(mesh.GetNumCollapsedOfNormals(), std::nullopt);
    // Working the normals out again brings back the same count, since the moved box corner
    // flattens no further triangle.
    mesh.RecalculateNormals(false);
    EXPECT_EQ(mesh.GetNumCollapsedOfNormals(), std::optional<std::uint64_t>(row.collapsed));
    // Removing them takes the collapsed triangles out.
    mesh.RecalculateNormals(true);
    // The zero is read after one more pass that removes nothing, so it describes the mesh as the
    // removal left it.
    mesh.RecalculateNormals(false);
    EXPECT_EQ(mesh.GetNumCollapsedOfNormals(), std::optional<std::uint64_t>(0));
}

INSTANTIATE_TEST_SUITE_P(Rows, CollapsedOfNormals,
                         ::testing::Values(CollapsedRow{"none", 0, false}, CollapsedRow{"one", 1, false},
                                           CollapsedRow{"three", 3, false},
                                           CollapsedRow{"three within a scope", 3, true}));
} // namespace
