#include "MeshTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace
{
// Adds n distinct points in z order: z = 0, 1, 2, ...
void AddLine(MStlBase& mesh, int n)
{
    for (int i = 0; i < n; ++i)
        mesh.GetPointList().AddPoint(0, 0, i, false);
}
} // namespace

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
    mesh.GetPointList().GetContainer()._BuildShadowList();
    auto* shadow = mesh.GetPointList().GetContainer().GetShadow();
    ASSERT_EQ(static_cast<std::size_t>(shadow->m_last + 1), c.counts.size());
    for (std::size_t i = 0; i < c.counts.size(); ++i)
        EXPECT_EQ(shadow->m_entries[i].count, c.counts[i]) << "entry " << i;
    EXPECT_TRUE(MeshTest::PointListIsSorted(mesh));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ShadowBuild,
                         ::testing::Values(ShadowCase{1, {0, 1}}, ShadowCase{20, {19, 1}},
                                           ShadowCase{21, {20, 1}}, ShadowCase{22, {20, 1, 1}},
                                           ShadowCase{45, {20, 20, 4, 1}}));

TEST(ShadowList, RunSplitsAtTwentyOneAndArrayGrows)
{
    MStlBase mesh;
    auto* first = mesh.GetPointList().GetContainer().GetShadow();
    EXPECT_EQ(first->m_capacity, 200u);
    // Insert in increasing order: each append grows the last run; splits keep 10 and 11.
    AddLine(mesh, 22);
    auto* shadow = mesh.GetPointList().GetContainer().GetShadow();
    EXPECT_EQ(shadow->m_entries[0].count, 10u);
    EXPECT_EQ(shadow->m_entries[1].count, 11u);
    EXPECT_TRUE(MeshTest::PointListIsSorted(mesh));
    std::vector<unsigned long> capacities;
    unsigned long last = shadow->m_capacity;
    for (int i = 22; i < 30000; ++i)
    {
        mesh.GetPointList().AddPoint(0, 0, i, false);
        if (shadow->m_capacity != last)
            capacities.push_back(last = shadow->m_capacity);
    }
    EXPECT_EQ(capacities, (std::vector<unsigned long>{400, 800, 1600, 2600, 3600}));
    EXPECT_TRUE(MeshTest::PointListIsSorted(mesh));
}

TEST(ShadowList, RandomInsertsAndRemovalsKeepIndexConsistent)
{
    MStlBase mesh;
    auto& list = mesh.GetPointList();
    std::mt19937 random(7);
    std::uniform_int_distribution<long> coord(-50, 50);
    std::vector<MStlPoint*> points;
    for (int i = 0; i < 5000; ++i)
    {
        MStlPoint* p = list.AddPoint(coord(random), coord(random), coord(random), i % 7 == 0);
        if (std::find(points.begin(), points.end(), p) == points.end())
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
    EXPECT_EQ(shadow->m_entries[shadow->m_last].node, nullptr);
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
    d._Unlink(y);
    EXPECT_EQ(d.GetHead(), x);
    EXPECT_EQ(x->previous, nullptr);
    d._Unlink(x);
    EXPECT_EQ(d.GetCount(), 0u);
    EXPECT_EQ(d.GetTail(), nullptr);
    d._DeleteElement(x);
    d._DeleteElement(y);
}
