/*
 * Exercises the sorted point list of a mesh together with the index its container keeps beside it,
 * in which each entry counts a run of nodes and the last entry stands for the tail node. Points go
 * in through AddPoint, in order or scattered, and the tests then read the run counts, look points
 * up by coordinates or remove them, checking in between that the list is still sorted. The last
 * test handles the plain single and double linked lists on their own.
 */
#include "MeshTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

namespace
{
// Adds n distinct points in z order: z = 0, 1, 2, ...
void AddLine(MStlBase& mesh, int n)
{
    for (int i = 0; i < n; ++i)
        mesh.GetPointList().AddPoint(0, 0, i, false);
}
} // namespace

// The counts add up to nodes. The tail node has its own entry, so the runs share nodes - 1: for 45
// that is 44 = 20 + 20 + 4, then 1. A single node still gives an empty run before the tail entry.
struct ShadowCase
{
    int nodes;
    std::vector<unsigned long> counts; // counts of the entries, tail entry last
};

class ShadowBuild : public ::testing::TestWithParam<ShadowCase>
{
};

TEST_P(ShadowBuild, RunsOfTwentyAndTailEntry)
{
    ShadowCase const c = GetParam();
    MStlBase mesh;
    AddLine(mesh, c.nodes);
    // Replaces the index that grew during the appends with full runs. For 22 nodes the appends
    // leave 10, 11, 1 and the rebuild gives 20, 1, 1.
    mesh.GetPointList().GetContainer()._BuildShadowList();
    auto* shadow = mesh.GetPointList().GetContainer().GetShadow();
    // Must be fatal, because the loop below reads one entry per expected count.
    ASSERT_EQ(static_cast<std::size_t>(shadow->GetLast() + 1), c.counts.size());
    for (std::size_t i = 0; i < c.counts.size(); ++i)
        EXPECT_EQ(shadow->At(static_cast<long>(i)).count, c.counts[i]) << "entry " << i;
    EXPECT_TRUE(MeshTest::PointListIsSorted(mesh));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ShadowBuild,
                         ::testing::Values(ShadowCase{1, {0, 1}}, ShadowCase{20, {19, 1}},
                                           ShadowCase{21, {20, 1}}, ShadowCase{22, {20, 1, 1}},
                                           ShadowCase{45, {20, 20, 4, 1}}));

TEST(ShadowList, RunSplitsAtTwentyOneAndIndexGrowsOverManyBlocks)
{
    MStlBase mesh;
    // Insert in increasing order: each append grows the last run; splits keep 10 and 11.
    AddLine(mesh, 22);
    auto* shadow = mesh.GetPointList().GetContainer().GetShadow();
    EXPECT_EQ(shadow->GetLast(), 2);
    EXPECT_EQ(shadow->At(0).count, 10u);
    EXPECT_EQ(shadow->At(1).count, 11u);
    EXPECT_TRUE(MeshTest::PointListIsSorted(mesh));
    // 30000 appends: every split leaves a run of 10 behind, so the index reaches 2999 runs and the tail
    // entry, far more than one block of entries holds.
    for (int i = 22; i < 30000; ++i)
        mesh.GetPointList().AddPoint(0, 0, i, false);
    // Of the 30000 nodes the tail entry has one, 2998 runs hold 10 each, which is 29980, and the
    // last run has the remaining 19.
    EXPECT_EQ(shadow->GetLast(), 2999);
    EXPECT_GT(static_cast<std::size_t>(shadow->GetLast()), 4 * H_LSHADOW_LIST<MStlPoint>::BlockSize);
    EXPECT_EQ(shadow->At(2997).count, 10u);
    EXPECT_EQ(shadow->At(2998).count, 19u);
    EXPECT_TRUE(MeshTest::PointListIsSorted(mesh));
}

// Inserts in a scattered order split runs inside every block; the counts must match those of a list
// whose index is rebuilt from the same points, node for node.
TEST(ShadowList, ScatteredInsertsSplitRunsAcrossBlocks)
{
    MStlBase mesh;
    auto& list = mesh.GetPointList();
    std::vector<int> order(60000);
    for (int i = 0; i < 60000; ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(11));
    for (int z : order)
        list.AddPoint(0, 0, z, false);
    ASSERT_TRUE(MeshTest::PointListIsSorted(mesh));
    EXPECT_EQ(list.GetNumberOfPoints(), 60000u);
    auto* shadow = list.GetContainer().GetShadow();
    EXPECT_GT(static_cast<std::size_t>(shadow->GetLast()), 4 * H_LSHADOW_LIST<MStlPoint>::BlockSize);
    for (int z = 0; z < 60000; z += 997)
    {
        MStlPoint* p = list.GetPoint(0, 0, z);
        ASSERT_NE(p, nullptr) << z;
        EXPECT_EQ(p->GetZ(), z);
    }
    EXPECT_EQ(list.GetPoint(0, 0, 60000), nullptr);
    EXPECT_EQ(list.GetPoint(0, 0, -1), nullptr);
}

TEST(ShadowList, RandomInsertsAndRemovalsKeepIndexConsistent)
{
    MStlBase mesh;
    auto& list = mesh.GetPointList();
    std::mt19937 random(7);
    std::uniform_int_distribution<long> coord(-50, 50);
    std::vector<MStlPoint*> points;
    std::set<MStlPoint*> seen;
    // Enough points that the index spans several blocks, which removals then empty again.
    for (int i = 0; i < 40000; ++i)
    {
        MStlPoint* p = list.AddPoint(coord(random), coord(random), coord(random), i % 7 == 0);
        // AddPoint can return a point that is already in the list. The set keeps such a pointer
        // from entering points twice, which would make the removals below take the same point out
        // twice.
        if (seen.insert(p).second)
            points.push_back(p);
    }
    ASSERT_TRUE(MeshTest::PointListIsSorted(mesh));
    EXPECT_EQ(list.GetNumberOfPoints(), points.size());
    std::shuffle(points.begin(), points.end(), random);
    for (std::size_t i = 0; i < points.size(); i += 2)
        ASSERT_TRUE(list.RemovePoint(points[i]));
    ASSERT_TRUE(MeshTest::PointListIsSorted(mesh));
    for (std::size_t i = 1; i < points.size(); i += 2)
    {
        // A lookup by coordinates is held to return this very pointer just for points with
        // multiplicity 0.
        if (points[i]->GetMultiplicity() == 0)
        {
            EXPECT_EQ(list.GetPoint(points[i]->GetX(), points[i]->GetY(), points[i]->GetZ()), points[i]);
        }
    }
    // Remove the rest in list order (the removal hint path) and from the tail.
    while (list.GetNumberOfPoints() > 3)
        list.RemovePoint(&list.GetFirstPoint()->next->element);
    ASSERT_TRUE(MeshTest::PointListIsSorted(mesh));
    list.RemovePoint(&list.GetLastPoint()->element);
    ASSERT_TRUE(MeshTest::PointListIsSorted(mesh));
    list.RemovePoint(&list.GetFirstPoint()->element);
    list.RemovePoint(&list.GetFirstPoint()->element);
    EXPECT_EQ(list.GetNumberOfPoints(), 0u);
    EXPECT_EQ(list.GetLastPoint(), nullptr);
    auto* shadow = list.GetContainer().GetShadow();
    // Even an empty list keeps a tail entry in the index, with no node, and the next AddPoint has
    // to work from that state.
    EXPECT_EQ(shadow->At(shadow->GetLast()).node, nullptr);
    EXPECT_NE(list.AddPoint(1, 1, 1, false), nullptr);
    EXPECT_TRUE(MeshTest::PointListIsSorted(mesh));
}

TEST(ShadowList, FindPointBefore)
{
    MStlBase mesh;
    AddLine(mesh, 60);
    auto& c = mesh.GetPointList().GetContainer();
    EXPECT_EQ(c.FindPointBefore(&c.GetHead()->element), nullptr);
    SLIST_ELEMENT<MStlPoint>* before = c.GetHead();
    // 60 appends give four runs of 10, one of 19 and the tail entry, so the walk also asks for the
    // first node of a run, whose predecessor lies in the run before.
    for (auto* node = c.GetHead()->next; node != nullptr; node = node->next)
    {
        ASSERT_EQ(c.FindPointBefore(&node->element), before) << node->element.GetZ();
        before = node;
    }
    MStlPoint outside;
    outside._SetRaw(0, 0, 100);
    EXPECT_EQ(c.FindPointBefore(&outside), nullptr);
}

TEST(PlainList, UnsortedRemovalAndBaseNodes)
{
    S_LIST<int> list;
    auto* a = list._NewElement();
    EXPECT_EQ(list.LIJST_ELEMENT_VERWIJDEREN_ACHTER(a), nullptr);
    list._DeleteElement(a);
    list._DeleteElement(nullptr);
    D_LIST<int> d;
    auto* x = d._NewElement();
    auto* y = d._NewElement();
    d._Append(x);
    d._InsertBefore(y, x);
    EXPECT_EQ(d.GetHead(), y);
    // Unlinking frees nothing, so x and y stay usable and are deleted by hand at the end.
    d._Unlink(y);
    EXPECT_EQ(d.GetHead(), x);
    EXPECT_EQ(x->previous, nullptr);
    d._Unlink(x);
    EXPECT_EQ(d.GetCount(), 0u);
    EXPECT_EQ(d.GetTail(), nullptr);
    d._DeleteElement(x);
    d._DeleteElement(y);
}
