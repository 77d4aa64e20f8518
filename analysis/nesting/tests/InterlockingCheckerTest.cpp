// Taking packed parts out: free parts, two linked square rings, overlaps that only fixed parts may have,
// and stuck parts that hold overlapping ones, also past the count an 8-bit cell value could tell apart.

#include "analysis/nesting/voxel/VoxelBasedInterlockingChecker.h"

#include <gtest/gtest.h>

#include <deque>

using namespace NesterImpl;
using P = MMPoint3dIntegerTypes<long>;
using B = VoxelObject::Box;

namespace
{
VoxelObject Boxes(std::initializer_list<B> boxes)
{
    VoxelObject o;
    for (auto const& b : boxes)
        o.AddVoxels(b);
    return o;
}

// A square ring 10 x 10 in the xy plane, two cells thick, with a 6 x 6 hole: cells x, y in [0, 10), z in [4, 6).
VoxelObject RingA()
{
    return Boxes({B(0, 10, 0, 2, 4, 6), B(0, 10, 8, 10, 4, 6), B(0, 2, 2, 8, 4, 6), B(8, 10, 2, 8, 4, 6)});
}

// A square ring in the xz plane, x in [5, 13), z in [0, 10), y in [4, 6), through the hole of RingA and
// around its right bar.
VoxelObject RingB()
{
    return Boxes({B(5, 13, 4, 6, 0, 2), B(5, 13, 4, 6, 8, 10), B(5, 7, 4, 6, 2, 8), B(11, 13, 4, 6, 2, 8)});
}

Orientation const& Identity()
{
    return GetOrientations().Identity();
}

// Runs a checker over (object, position, fixed) rows; returns the code and the answers.
struct Outcome
{
    int code;
    std::vector<bool> answers;
    std::vector<int> calls;
};

Outcome Check(std::vector<std::tuple<VoxelObject const*, P, bool>> const& parts)
{
    VoxelBasedInterlockingChecker checker;
    for (auto const& [o, p, fixed] : parts)
        checker.AddVoxelObjectWithPlacing(*o, p, Identity(), fixed);
    Outcome out;
    std::function<void(int)> callback = [&out](int n) { out.calls.push_back(n); };
    checker.SetFlagVector(out.answers);
    checker.SetCallBack(callback);
    out.code = checker.Operate();
    return out;
}

TEST(InterlockingChecker, FreePartsComeOut)
{
    VoxelObject const cube = Boxes({B(0, 3, 0, 3, 0, 3)});
    auto const one = Check({{&cube, {5, -2, 7}, false}});
    EXPECT_EQ(one.code, 0);
    EXPECT_EQ(one.answers, std::vector<bool>{true});
    EXPECT_EQ(one.calls, std::vector<int>{1});

    auto const two = Check({{&cube, {0, 0, 0}, false}, {&cube, {3, 0, 0}, false}});
    EXPECT_EQ(two.code, 0);
    EXPECT_EQ(two.answers, (std::vector<bool>{true, true}));
    EXPECT_EQ(two.calls, (std::vector<int>{1, 2}));
    // The count handed on includes the overlapping parts: two fixed cubes sharing cells, and a free one.
    auto const beside =
        Check({{&cube, {20, 0, 0}, false}, {&cube, {0, 0, 0}, true}, {&cube, {1, 0, 0}, true}});
    EXPECT_EQ(beside.code, 0);
    EXPECT_EQ(beside.answers, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(beside.calls, std::vector<int>{3});
}

TEST(InterlockingChecker, LinkedRingsStayStuckInEveryRun)
{
    VoxelObject const a = RingA(), b = RingB();
    for (int run = 0; run < 2; ++run)
    {
        auto const out = Check({{&a, {0, 0, 0}, false}, {&b, {0, 0, 0}, false}});
        EXPECT_EQ(out.code, 0);
        EXPECT_EQ(out.answers, (std::vector<bool>{false, false}));
        EXPECT_TRUE(out.calls.empty());
    }
    // Pulled apart along z, the same rings come out.
    auto const apart = Check({{&a, {0, 0, 0}, false}, {&b, {0, 0, 20}, false}});
    EXPECT_EQ(apart.answers, (std::vector<bool>{true, true}));
}

TEST(InterlockingChecker, CodesForMissingInputAndUnexcusedOverlaps)
{
    VoxelBasedInterlockingChecker empty;
    std::vector<bool> answers{false};
    empty.SetFlagVector(answers);
    EXPECT_EQ(empty.Operate(), 1);

    VoxelObject const cube = Boxes({B(0, 4, 0, 4, 0, 4)});
    VoxelBasedInterlockingChecker noList;
    noList.AddVoxelObjectWithPlacing(cube, {0, 0, 0}, Identity(), false);
    EXPECT_EQ(noList.Operate(), 2);

    struct Row
    {
        char const* what;
        bool firstFixed;
        bool secondFixed;
        int code;
    };
    for (auto const& row : {Row{"neither fixed", false, false, 3}, Row{"fixed added after", false, true, 0},
                            Row{"fixed added before", true, false, 3}})
    {
        auto const out = Check({{&cube, {0, 0, 0}, row.firstFixed}, {&cube, {2, 0, 0}, row.secondFixed}});
        EXPECT_EQ(out.code, row.code) << row.what;
        if (out.code == 0)
        {
            // Only overlapping parts: nothing to take out, every answer true.
            EXPECT_EQ(out.answers, (std::vector<bool>{true, true})) << row.what;
        }
        else
        {
            EXPECT_TRUE(out.answers.empty()) << row.what;
        }
    }
}

TEST(InterlockingChecker, AStuckPartMarksTheOverlappingPartItRunsInto)
{
    VoxelObject const a = RingA(), b = RingB();
    VoxelObject const tail = Boxes({B(11, 13, 4, 6, 0, 2)}); // inside B's right bar, far from A
    auto const out = Check({{&tail, {0, 0, 0}, false}, {&b, {0, 0, 0}, true}, {&a, {0, 0, 0}, false}});
    ASSERT_EQ(out.code, 0);
    EXPECT_EQ(out.answers, (std::vector<bool>{true, false, false}));
}

TEST(InterlockingChecker, TellsApartMoreOverlappingPartsThanACellValueHolds)
{
    VoxelObject const a = RingA(), b = RingB();
    VoxelObject const link = Boxes({B(0, 2, 4, 6, 0, 1)});
    std::vector<std::tuple<VoxelObject const*, P, bool>> parts;
    // A chain of 130 links, each sharing a column of cells with the one before, the last one with B.
    for (long k = 0; k < 130; ++k)
        parts.push_back({&link, {141 - k, 0, 0}, k > 0});
    parts.push_back({&b, {0, 0, 0}, true});
    parts.push_back({&a, {0, 0, 0}, false});
    auto const out = Check(parts);
    ASSERT_EQ(out.code, 0);
    std::vector<bool> expected(130, true);
    expected.push_back(false);
    expected.push_back(false);
    EXPECT_EQ(out.answers, expected);
}
} // namespace
