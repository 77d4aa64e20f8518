#pragma once

// A mesh that is edited at random under an edit-following triangle tree, and the checks of the tree's
// own bookkeeping.
#include "QueryTestSupport.h"
#include "triangles/dataqueries/MStl3DTriangleTreeMutableManager.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <vector>

namespace MutableTreeTest
{
using Manager = MeshQueries::MStl3DTriangleTreeMutableManager;
using Tree = Manager::Tree;
using WritableHandle = Manager::Handle;
using Tri = TrevMesh::StlBase::Handle::Triangle;
using P = MMPoint3d<double>;

// The mesh's triangles in mesh order.
inline std::vector<MStlTriangle*> TrianglesOf(MStlBase& mesh)
{
    std::vector<MStlTriangle*> out;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { out.push_back(&node->element); });
    return out;
}

// A wavy height field of n x n cells (two triangles each, points shared) over [0, extent]^2 plus
// `loose` small random triangles in the cube of side `extent` (fixed seed).
inline void AddSurfaceAndLooseTriangles(MStlBase& mesh, int n, long extent, int loose, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<long> height(0, extent / 4);
    std::vector<MStlPoint*> grid;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            grid.push_back(mesh.AddPoint(extent * i / n, extent * j / n, extent / 2 + height(rng), true));
    auto at = [&](int i, int j) { return grid[static_cast<std::size_t>(i * (n + 1) + j)]; };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
        {
            mesh.AddTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            mesh.AddTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    QueryTest::AddRandomTriangles(mesh, loose, extent, seed + 1);
    mesh.RecalculateNormals(false);
}

// One round of random edits: corners moved, triangles removed, triangles added and (every other round)
// one edge collapsed by replacing a point with its neighbour. Answers the number of edits.
inline int EditAtRandom(MStlBase& mesh, std::mt19937& rng, long extent, int each, bool collapse)
{
    int edits = 0;
    std::uniform_int_distribution<long> shift(-extent / 25, extent / 25), pos(0, extent);
    for (int i = 0; i < each; ++i)
    {
        auto const all = TrianglesOf(mesh);
        MStlPoint* p = all[std::uniform_int_distribution<std::size_t>(0, all.size() - 1)(rng)]->GetPoint(
            std::uniform_int_distribution<int>(0, 2)(rng));
        mesh.ChangePointCoordinates(p, p->GetX() + shift(rng), p->GetY() + shift(rng), p->GetZ() + shift(rng),
                                    false);
        ++edits;
    }
    for (int i = 0; i < each; ++i)
    {
        auto const all = TrianglesOf(mesh);
        mesh.RemoveTriangle(all[std::uniform_int_distribution<std::size_t>(0, all.size() - 1)(rng)]);
        ++edits;
    }
    for (int i = 0; i < each; ++i)
    {
        long const a[3] = {pos(rng), pos(rng), pos(rng)};
        long const b[3] = {a[0] + shift(rng), a[1] + shift(rng), a[2] + shift(rng)};
        long const c[3] = {a[0] + shift(rng), a[1] + shift(rng), a[2] + shift(rng)};
        if (mesh.AddTriangle(mesh.AddPoint(a[0], a[1], a[2], true), mesh.AddPoint(b[0], b[1], b[2], true),
                             mesh.AddPoint(c[0], c[1], c[2], true)) != nullptr)
            ++edits;
    }
    if (collapse)
    {
        auto const all = TrianglesOf(mesh);
        MStlTriangle* t = all[std::uniform_int_distribution<std::size_t>(0, all.size() - 1)(rng)];
        mesh.ReplacePointByPoint(t->GetPoint(1), t->GetPoint(0));
        ++edits;
    }
    return edits;
}

// Every triangle of the mesh that is not pending lies in exactly one leaf, whose entry it is; no leaf
// holds a triangle the mesh lost; every valid box holds its children's boxes.
inline void ExpectTreeInvariant(Manager const& manager, MStlBase& mesh)
{
    Tree const& tree = manager.GetTree();
    ASSERT_NE(tree.GetRoot(), nullptr);
    std::map<MStlTriangle const*, Tree::Leaf const*> inLeaves;
    std::vector<Tree::BaseNode const*> stack{tree.GetRoot()};
    while (!stack.empty())
    {
        Tree::BaseNode const* n = stack.back();
        stack.pop_back();
        if (n->IsLeaf())
        {
            auto const* leaf = static_cast<Tree::Leaf const*>(n);
            MeshQueries::TrianglesGroupBBox3D exact, scratch;
            for (Tri t : leaf->GetTriangles())
            {
                EXPECT_TRUE(inLeaves.emplace(t.triangle, leaf).second) << "a triangle in two leaves";
                exact.CalcDeltaVolumeOnAppending(Tree::_CornerBox(t), scratch);
                exact = scratch;
            }
            if (leaf->IsValid())
                EXPECT_TRUE(leaf->GetBox() == exact)
                    << "a valid leaf box is the union of its triangles' boxes";
            continue;
        }
        auto const* node = static_cast<Tree::Node const*>(n);
        for (int k = 0; k < 3; ++k)
            if (Tree::BaseNode const* child = node->GetChild(k))
            {
                EXPECT_EQ(child->GetParent(), n);
                if (n->IsValid())
                {
                    EXPECT_TRUE(child->IsValid()) << "a valid node above an invalid one";
                    if (!child->GetBox().IsEmpty())
                        for (int a = 0; a < 3; ++a)
                        {
                            EXPECT_LE(n->GetBox().Min(a), child->GetBox().Min(a));
                            EXPECT_GE(n->GetBox().Max(a), child->GetBox().Max(a));
                        }
                }
                stack.push_back(child);
            }
    }
    auto const all = TrianglesOf(mesh);
    EXPECT_EQ(inLeaves.size() + manager.GetNumberOfPendingTriangles(), all.size());
    for (MStlTriangle* t : all)
    {
        auto found = inLeaves.find(t);
        if (found != inLeaves.end())
            EXPECT_EQ(tree.GetLeafOfTriangle(Tri{t}), found->second);
        else
            EXPECT_EQ(tree.GetLeafOfTriangle(Tri{t}), nullptr);
    }
}

inline double SquaredDistance(P const& p, MStlTriangle const* t)
{
    return Distances::Get3DSquaredPoint2Triangle(p, t->GetVertex(0), t->GetVertex(1), t->GetVertex(2),
                                                 nullptr);
}
} // namespace MutableTreeTest
