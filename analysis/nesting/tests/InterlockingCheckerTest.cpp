// Taking packed parts out: free parts, two linked square rings, overlaps that only fixed parts may have,
// and stuck parts that hold overlapping ones, also past the count an 8-bit cell value could tell apart.

#include "analysis/nesting/voxel/VoxelBasedInterlockingChecker.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>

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

// A square ring 10 x 10 in the xy plane, two cells thick, with a 6 x 6 hole: cells x, y in [0, 10), z in [4,
// 6).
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

namespace
{
// A one-cell part in a corridor along x, cells x in [1, 41), y 1, z 1, closed on every side; the ceiling
// covers x < 36 only. Two fixed copies of the walls share their cells, so they are not taken out or shaken:
// only the part is, and it comes out upwards once a shake has brought it to x >= 36.
VoxelObject CorridorWalls()
{
    return Boxes({B(0, 42, 0, 3, 0, 1), B(0, 42, 0, 1, 1, 3), B(0, 42, 2, 3, 1, 3), B(0, 1, 1, 2, 1, 2),
                  B(41, 42, 1, 2, 1, 2), B(0, 36, 1, 2, 2, 3)});
}

// Cages of 3 x 3 x 3 cells with an empty centre, side by side along x at y 4: a cell in the centre of cage k,
// at (4k + 1, 5, 1), cannot move at all, yet each pass it is shaken it takes its two draws.
VoxelObject Cages(int count)
{
    VoxelObject o;
    for (long k = 0; k < count; ++k)
    {
        long const x = 4 * k;
        for (auto const& b : {B(x, x + 3, 4, 7, 0, 1), B(x, x + 3, 4, 7, 2, 3), B(x, x + 3, 4, 5, 1, 2),
                              B(x, x + 3, 6, 7, 1, 2), B(x, x + 1, 5, 6, 1, 2), B(x + 2, x + 3, 5, 6, 1, 2)})
            o.AddVoxels(b);
    }
    return o;
}

// The pass in which the part comes out, by the stated rule: each pass it stays, a draw picks one of the
// directions +x, +y, +z, -x, -y, -z and a second the fraction of that direction's free move it shakes by.
// `before` and `after` stuck parts visited before and after it take their draws in each pass too.
long PassOfRelease(int before = 0, int after = 0)
{
    std::mt19937 random(42);
    std::uniform_int_distribution<long> draw(0, 2147483647L);
    auto const skip = [&](int parts) {
        for (int k = 0; k < 2 * parts; ++k)
            draw(random);
    };
    long x = 1;
    for (long pass = 1;; ++pass)
    {
        if (x >= 36)
            return pass;
        skip(before);
        long const dir = draw(random) % 6;
        double const f = static_cast<double>(draw(random)) / 2147483647.0;
        skip(after);
        if (dir == 0)
            x += static_cast<long>(f * static_cast<double>(40 - x));
        else if (dir == 3)
            x -= static_cast<long>(f * static_cast<double>(x - 1));
    }
}
} // namespace

TEST(InterlockingChecker, APartFreedOnlyByShakesComesOutWithinThePassLimit)
{
    // The corridor's part comes out in pass 56. The extra parts, free cells beside the walls, come out in
    // the first pass; with n loose parts in all the taking out gives up after 2000 / n passes without one
    // coming out (25 from 81 on); the pass in which a part comes out counts as the first of them. With 36
    // the limit is 55: passes 1 to 55 run and the corridor's part stays.
    ASSERT_EQ(PassOfRelease(), 56);
    VoxelObject const walls = CorridorWalls();
    VoxelObject const cell = Boxes({B(0, 1, 0, 1, 0, 1)});
    struct Row
    {
        int loose;
        bool out;
    } const rows[] = {{1, true}, {35, true}, {36, false}, {37, false}, {81, false}};
    for (Row const& row : rows)
    {
        std::vector<std::tuple<VoxelObject const*, P, bool>> parts{
            {&cell, {1, 1, 1}, false}, {&walls, {0, 0, 0}, true}, {&walls, {0, 0, 0}, true}};
        for (int e = 1; e < row.loose; ++e)
            parts.emplace_back(&cell, P{60 + 2 * e, 0, 0}, false);
        auto const out = Check(parts);
        EXPECT_EQ(out.code, 0) << row.loose;
        ASSERT_EQ(out.answers.size(), parts.size()) << row.loose;
        EXPECT_EQ(out.answers[0], row.out) << row.loose << " loose parts, limit " << 2000 / row.loose;
        for (std::size_t k = 3; k < parts.size(); ++k)
            EXPECT_TRUE(out.answers[k]) << row.loose << " " << k;
    }
}

TEST(InterlockingChecker, AboveEightyLoosePartsTheTakingOutGivesUpAfterTwentyFivePasses)
{
    // Caged cells visited before and after the corridor's part shift the draws it gets: with three before
    // and one after it comes out in pass 25, with two before and three after in pass 26. Free cells make up
    // the count of loose parts; above 80 the limit is 25 passes whatever the count. Without free cells no
    // part comes out before the corridor's, so its pass counts from the first: with 13 before and 67 after
    // it comes out in pass 25, with 5 before and 76 after it would in pass 26.
    VoxelObject const walls = CorridorWalls();
    VoxelObject const cell = Boxes({B(0, 1, 0, 1, 0, 1)});
    struct Row
    {
        int before;
        int after;
        int loose;
        long pass;
        bool out;
    } const rows[] = {{3, 1, 81, 25, true},   {3, 1, 120, 25, true},  {2, 3, 81, 26, false},
                      {2, 3, 120, 26, false}, {13, 67, 81, 25, true}, {5, 76, 82, 26, false}};
    for (Row const& row : rows)
    {
        ASSERT_EQ(PassOfRelease(row.before, row.after), row.pass) << row.before << " " << row.after;
        VoxelObject const cages = Cages(row.before + row.after);
        std::vector<std::tuple<VoxelObject const*, P, bool>> parts{{&walls, {0, 0, 0}, true},
                                                                   {&walls, {0, 0, 0}, true},
                                                                   {&cages, {0, 0, 0}, true},
                                                                   {&cages, {0, 0, 0}, true}};
        for (int k = 0; k < row.before; ++k)
            parts.emplace_back(&cell, P{4 * k + 1, 5, 1}, false);
        std::size_t const corridor = parts.size();
        parts.emplace_back(&cell, P{1, 1, 1}, false);
        for (int k = row.before; k < row.before + row.after; ++k)
            parts.emplace_back(&cell, P{4 * k + 1, 5, 1}, false);
        while (parts.size() < static_cast<std::size_t>(4 + row.loose))
            parts.emplace_back(&cell, P{static_cast<long>(60 + 2 * parts.size()), 0, 0}, false);
        auto const out = Check(parts);
        EXPECT_EQ(out.code, 0) << row.loose;
        ASSERT_EQ(out.answers.size(), parts.size()) << row.loose;
        EXPECT_EQ(out.answers[corridor], row.out)
            << row.loose << " loose parts, released in pass " << row.pass;
        // The caged cells stay, the free ones come out.
        std::size_t const free = corridor + 1 + static_cast<std::size_t>(row.after);
        for (std::size_t k = 4; k < parts.size(); ++k)
        {
            if (k != corridor)
            {
                EXPECT_EQ(out.answers[k], k >= free) << row.loose << " " << k;
            }
        }
    }
}
