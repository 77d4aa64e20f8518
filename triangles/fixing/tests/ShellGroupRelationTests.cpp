#include "FixingTestSupport.h"
#include "triangles/data/topology/MStlShellManager.h"
#include "triangles/fixing/MStlBaseOperatorFixNormals.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>

using Fix = MStlBaseOperatorFixNormals;

namespace
{
// Groups of two boxes: which groups they fall in, how many groups there are and whether the two boxes'
// groups are known to cross (the relation the orientation repair's votes rely on).
struct GroupRow
{
    char const* what;
    long secondBoxAt; // the second box is 1000 wide; at 500 it crosses the first
    std::map<int, int> superShellOfShell;
    unsigned long count;
    unsigned long secondGroup;
    bool crossing;
};

class ShellGroupRelation : public ::testing::TestWithParam<GroupRow>
{
};

TEST_P(ShellGroupRelation, GroupsAndCrossings)
{
    GroupRow const& r = GetParam();
    MStlBase mesh;
    FixingTest::AddOrientedBox(mesh, 0, 0, 0, 1000, 1000, 1000);
    FixingTest::AddOrientedBox(mesh, r.secondBoxAt, r.secondBoxAt, r.secondBoxAt, r.secondBoxAt + 1000,
                               r.secondBoxAt + 1000, r.secondBoxAt + 1000);
    Fix::ShellGroupManager groups;
    groups.SetStl(&mesh);
    groups.AnalyseShellGroups(&mesh, r.superShellOfShell);
    ASSERT_TRUE(groups.HasGroupMask()) << r.what;
    EXPECT_EQ(groups.GetShellNum(), r.count) << r.what;

    auto* shells = MStlShellManager::GetDependency(&mesh, true);
    ASSERT_EQ(shells->GetNumberShells(), 2u) << r.what;
    MStlTriangle const& a = *shells->GetShell(std::uint64_t{0})->FindTriangle(0);
    MStlTriangle const& b = *shells->GetShell(std::uint64_t{1})->FindTriangle(0);
    EXPECT_EQ(groups.GetShellIndex(a), 0u) << r.what;
    EXPECT_EQ(groups.GetShellIndex(b), r.secondGroup) << r.what;

    unsigned char const code = r.crossing ? 2 : 0;
    EXPECT_EQ(groups.GetRelation(0, r.secondGroup), code) << r.what;
    EXPECT_EQ(groups.GetRelation(r.secondGroup, 0), code) << r.what;
    EXPECT_EQ(groups.IsInGroupWith(a, b), r.crossing) << r.what;
    EXPECT_EQ(groups.IsInGroupWith(b, a), r.crossing) << r.what;
    // No group crosses itself, and groups without triangles cross nothing.
    EXPECT_FALSE(groups.IsInGroupWith(a, a)) << r.what;
    for (unsigned long g = 0; g < r.count; ++g)
    {
        for (unsigned long h = 0; h < r.count; ++h)
        {
            if (!(g == 0 && h == r.secondGroup) && !(h == 0 && g == r.secondGroup))
                EXPECT_EQ(groups.GetRelation(g, h), 0) << r.what << " " << g << "," << h;
        }
    }

    // Without the grouping the triangles answer with their shells and cross nothing.
    groups.Clear();
    EXPECT_FALSE(groups.HasGroupMask());
    EXPECT_EQ(groups.GetShellNum(), 2u) << r.what;
    EXPECT_EQ(groups.GetShellIndex(b), 1u) << r.what;
    EXPECT_FALSE(groups.IsInGroupWith(a, b)) << r.what;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ShellGroupRelation,
    ::testing::Values(GroupRow{"disjoint boxes", 5000, {{0, 0}, {1, 1}}, 2, 1, false},
                      GroupRow{"crossing boxes", 500, {{0, 0}, {1, 1}}, 2, 1, true},
                      GroupRow{"crossing boxes in groups 0 and 5", 500, {{0, 0}, {1, 5}}, 6, 5, true},
                      GroupRow{"disjoint boxes in groups 0 and 5", 5000, {{0, 0}, {1, 5}}, 6, 5, false}));

// One shell: one group that crosses nothing.
TEST(ShellGroupRelation, OneShellIsOneGroup)
{
    MStlBase mesh;
    FixingTest::AddOrientedBox(mesh, 0, 0, 0, 1000, 1000, 1000);
    Fix::ShellGroupManager groups;
    groups.SetStl(&mesh);
    groups.AnalyseShellGroups(&mesh, {{0, 0}});
    EXPECT_EQ(groups.GetShellNum(), 1u);
    EXPECT_EQ(groups.GetRelation(0, 0), 0);
    MStlTriangle const& t =
        *MStlShellManager::GetDependency(&mesh, true)->GetShell(std::uint64_t{0})->FindTriangle(0);
    EXPECT_EQ(groups.GetShellIndex(t), 0u);
    EXPECT_FALSE(groups.IsInGroupWith(t, t));
}
} // namespace
