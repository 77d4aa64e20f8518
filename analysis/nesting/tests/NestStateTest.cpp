/*
 * Checks how a layout (MNestState) places boxes from steps, decides whether it is allowed, and
 * compares with other layouts, and in which order MNestStep proposes positions. PassFixture sets
 * up a nester and Start begins its first pass; the tests then build states on that nester, either
 * through AddStep, which derives the position from kind and reference, or by writing the box size
 * into the placement and calling FixPartAt with explicit coordinates. The expected numbers follow
 * from the fixture's margin and distances. The last suite compares the shortcuts used within a
 * pass, partial copies and a grid lookup, with the full copy and the full test over random
 * layouts.
 */
#include "analysis/nesting/MNestObstacleGrid.h"
#include "analysis/nesting/MNestState.h"
#include "analysis/nesting/MNestStep.h"
#include "analysis/nesting/MNesterBoundingBox.h"
#include "testsupport/RowName.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace
{
// A nester whose pass is ready (target count = every box), with rectangle 0..1000, margin 10,
// distance 5 and z margin 0.
struct PassFixture
{
    // The states in the tests are built on the address of this nester, so the fixture has to
    // outlive them.
    MNesterBoundingBox n;
    explicit PassFixture(std::vector<std::array<long, 3>> const& boxes, int container = 0)
    {
        // Container 0 is the rectangle and any other value the cylinder, centred on (0, 0) with
        // radius 1000, so valid positions there include negative coordinates.
        if (container == 0)
            n.SetRectangularContainer(0, 0, 1000, 1000, 1000);
        else
            n.SetCylindricalContainer(0, 0, 1000, 1000);
        // The circle starts without a margin, so a test that needs one sets it itself.
        n.SetXYMargin(container == 0 ? 10 : 0);
        n.SetXYDistance(5);
        n.SetZMargin(0);
        // Differs from the xy distance of 5, so an expected height shows that the z distance was
        // used and not the other one.
        n.SetZDistance(7);
        for (auto const& b : boxes)
            n.AddBoxToPlace(b[0], b[1], b[2], 0);
    }
    // Prepares the search and starts the first pass, so that the target count covers every box.
    void Start()
    {
        n.PrepareSearch();
        n.ContinueSearch();
    }
    // Builds a step by hand, so a test can ask for one kind directly instead of walking through
    // the proposal order. A box that stands by itself gets the reference None; otherwise the
    // reference is the index of an already placed box.
    static MNestStep Step(unsigned long part, unsigned long reference, int kind, bool rotated = false)
    {
        MNestStep s;
        s.part = part;
        s.reference = reference;
        s.kind = kind;
        s.rotated = rotated;
        return s;
    }
};

// One row of the kind table: the low corner that a kind must give the second box, and whether the
// layout is then allowed. The position is checked for refused rows too, since a step places its
// box before feasibility is asked.
struct KindCase
{
    char const* what;
    int kind;
    long x, y;
    bool allowed;
};

class ProposalPositions : public ::testing::TestWithParam<KindCase>
{
};

// Reference 100 x 50 at (10, 10), a box of 80 x 40 proposed around it.
TEST_P(ProposalPositions, FollowTheKindTable)
{
    // The boxes differ in both sides, so flush and centred positions give different numbers and a
    // mixed-up x and y cannot pass.
    PassFixture f({{100, 50, 10}, {80, 40, 10}});
    f.Start();
    MNestState reference(&f.n);
    reference.AddStep(PassFixture::Step(0, MNestStep::None, 1));
    ASSERT_EQ(reference.GetPlacement(0).x, 10);
    ASSERT_EQ(reference.GetPlacement(0).y, 10);

    // Works on a copy, so the layout holding just the reference stays as it was.
    MNestState s = reference;
    s.AddStep(PassFixture::Step(1, 0, GetParam().kind));
    EXPECT_TRUE(s.GetPlacement(1).placed);
    EXPECT_EQ(s.GetPlacement(1).x, GetParam().x);
    EXPECT_EQ(s.GetPlacement(1).y, GetParam().y);
    EXPECT_EQ(s.GetPlacement(1).z, 0);
    EXPECT_EQ(s.IS_ALLOWED(), GetParam().allowed);
}

// With the distance of 5, the right side starts at 10 + 100 + 5 = 115 and the plus y side at 10 +
// 50 + 5 = 65; the left side is at 10 - 5 - 80 = -75 and the minus y side at 10 - 5 - 40 = -35.
// Centring gives x = 10 + 50 - 40 = 20 and y = 10 + 25 - 20 = 15. Kind 2 ignores the reference and
// centres in the rectangle: 500 - 40 = 460 and 500 - 20 = 480.
INSTANTIATE_TEST_SUITE_P(
    NestState, ProposalPositions,
    ::testing::Values(KindCase{"corner collides with the reference", 1, 10, 10, false},
                      KindCase{"centre", 2, 460, 480, true}, KindCase{"right low edges flush", 3, 115, 10, true},
                      KindCase{"right centred", 4, 115, 15, true}, KindCase{"plus y centred", 7, 20, 65, true},
                      KindCase{"plus y left flush", 8, 10, 65, true},
                      KindCase{"left centred leaves the rectangle", 10, -75, 15, false},
                      KindCase{"left low flush leaves the rectangle", 11, -75, 10, false},
                      KindCase{"minus y left flush leaves the rectangle", 12, 10, -35, false},
                      KindCase{"minus y centred leaves the rectangle", 13, 20, -35, false}),
    TrevTest::RowName());

// The reference is 51 deep, so its half is 25 and not 25.5; positions stay whole numbers. Z
// nesting is switched on because the on-top kinds 15 and 16 are proposed only with it.
TEST(NestState, HalvesTruncateAndOnTopUsesTheZDistance)
{
    PassFixture f({{100, 51, 10}, {80, 40, 10}});
    f.n.EnableZNesting();
    f.Start();
    MNestState s(&f.n);
    s.AddStep(PassFixture::Step(0, MNestStep::None, 1));
    MNestState right = s;
    right.AddStep(PassFixture::Step(1, 0, 4));
    EXPECT_EQ(right.GetPlacement(1).y, 10 + 25 - 20);
    MNestState top = s;
    top.AddStep(PassFixture::Step(1, 0, 16));
    EXPECT_EQ(top.GetPlacement(1).x, 10 + 50 - 40);
    EXPECT_EQ(top.GetPlacement(1).y, 10 + 25 - 20);
    EXPECT_EQ(top.GetPlacement(1).z, 0 + 10 + 7);
    EXPECT_TRUE(top.IS_ALLOWED());
    MNestState flush = s;
    // Kind 15 keeps the reference's low x edge where 16 centres. Turning swaps the sides, so the
    // 80 x 40 box lies as 40 x 80.
    flush.AddStep(PassFixture::Step(1, 0, 15, true));
    EXPECT_EQ(flush.GetPlacement(1).x, 10);
    EXPECT_EQ(flush.GetPlacement(1).dx, 40);
    EXPECT_EQ(flush.GetPlacement(1).dy, 80);
    EXPECT_TRUE(flush.GetPlacement(1).rotated);
}

TEST(NestState, CircleCornersDecideFeasibility)
{
    // A centred square of side 1400 has its corners at 700 * sqrt(2) = 989.95 from the centre. A
    // margin of 10 makes that 999.95, still within the radius of 1000, and 11 makes it 1000.95. A
    // side of 1420 puts the corners at 1004.09, too far even without a margin.
    struct Row
    {
        long side;
        long margin;
        bool allowed;
    } const rows[] = {{1400, 0, true}, {1420, 0, false}, {1400, 10, true}, {1400, 11, false}};
    for (Row const& row : rows)
    {
        PassFixture f({{row.side, row.side, 10}}, 1);
        f.n.SetXYMargin(row.margin); // the corners' distance 989.95 plus the margin against the radius
        f.Start();
        MNestState s(&f.n);
        s.AddStep(PassFixture::Step(0, MNestStep::None, 2));
        // Kind 2 centres the box on the container's centre (0, 0), so its low corner is at minus
        // half the side.
        EXPECT_EQ(s.GetPlacement(0).x, -row.side / 2);
        EXPECT_EQ(s.IS_ALLOWED(), row.allowed) << row.side << " " << row.margin;
    }
}

// The rectangle 0..1000 keeps the margin of 10 on each of its four sides; the boxes' tops stay within its
// height of 1000.
TEST(NestState, TheRectangleKeepsTheMarginOnEverySideAndTheHeight)
{
    PassFixture f({{100, 100, 10}});
    f.Start();
    struct Row
    {
        // A 100 wide box may start between 10 and 1000 - 10 - 100 = 890, both included. A box 10
        // high may start at z = 990, where its top just reaches 1000.
        long x, y, z;
        bool allowed;
    } const rows[] = {{10, 10, 0, true},   {9, 10, 0, false},   {10, 9, 0, false},   {890, 890, 0, true},
                      {891, 10, 0, false}, {10, 891, 0, false}, {10, 10, 990, true}, {10, 10, 991, false}};
    for (Row const& row : rows)
    {
        MNestState s(&f.n);
        // FixPartAt takes a position only, so the size has to be in the placement before the call.
        s._GetPlacement(0).dx = s._GetPlacement(0).dy = 100;
        s._GetPlacement(0).dz = 10;
        s.FixPartAt(0, row.x, row.y, row.z);
        EXPECT_EQ(s.IS_ALLOWED(), row.allowed) << row.x << " " << row.y << " " << row.z;
    }
}

TEST(NestState, GapsOfExactlyTheDistanceAreAllowed)
{
    PassFixture f({{100, 100, 100}, {100, 100, 100}});
    f.n.SetXYDistance(10);
    f.Start();
    struct Row
    {
        // Box 0 fills 0 to 100 on each axis. In x a second box at 110 leaves a gap of exactly 10,
        // and one at 109 leaves 9 and collides. With z nesting, boxes whose footprints overlap are
        // kept apart by height: 107 leaves the z distance of 7, 106 does not. In the last row z
        // nesting is off, so a height of 500 does not help.
        long x2, z2;
        bool zNesting, collide;
    } const rows[] = {{110, 0, false, false}, {109, 0, false, true},  {50, 107, true, false},
                      {50, 106, true, true},  {109, 500, false, true}};
    for (Row const& row : rows)
    {
        if (row.zNesting)
            f.n.EnableZNesting();
        else
            f.n.DisableZNesting();
        MNestState s(&f.n);
        for (unsigned long i = 0; i < 2; ++i)
        {
            // The placements are filled in directly, without a step or FixPartAt, so nothing moves
            // the boxes and the pair test is checked alone.
            MNestPlacement& p = s._GetPlacement(i);
            p.dx = p.dy = p.dz = 100;
            p.placed = true;
        }
        s._GetPlacement(1).x = row.x2;
        s._GetPlacement(1).z = row.z2;
        EXPECT_EQ(s.CollisionBetweenParts(0, 1), row.collide) << row.x2 << " " << row.z2;
        // The answer must not depend on which of the two boxes is named first.
        EXPECT_EQ(s.CollisionBetweenParts(1, 0), row.collide);
    }
}

TEST(NestState, LockedAreasPushProposalsByMode)
{
    struct Row
    {
        // The locked area covers 100 to 300 in x and y and 0 to 50 in z. A 20 wide box at 150
        // overlaps it and is moved to the edge at 300 exactly, without the xy distance of 5 being
        // added. At 80 the box ends at 100 and only touches, so it stays. With z nesting the
        // heights decide even when the footprints are apart: at (600, 600, 0) the box is lifted to
        // the area's top at 50.
        char const* what;
        int mode;
        bool zNesting;
        long x, y, z;        // proposal
        long ex, ey, ez;     // after the move
    } const rows[] = {
        {"mode 2 to the +y edge", 2, false, 150, 150, 0, 150, 300, 0},
        {"mode 1 to the +x edge", 1, false, 150, 150, 0, 300, 150, 0},
        {"mode 3 to the +x edge", 3, false, 150, 150, 0, 300, 150, 0},
        {"touching is no overlap", 1, false, 80, 150, 0, 80, 150, 0},
        {"touching the +x edge is no overlap", 2, false, 300, 150, 0, 300, 150, 0},
        {"touching the -y edge is no overlap", 1, false, 150, 80, 0, 150, 80, 0},
        {"touching from below in z is no overlap", 1, true, 600, 600, -20, 600, 600, -20},
        {"z nesting lifts apart footprints", 1, true, 600, 600, 0, 600, 600, 50},
    };
    for (Row const& row : rows)
    {
        PassFixture f({{20, 20, 20}});
        f.n.AddFixedBox(200, 200, 50, 100, 100, 0, true);
        f.n.EnableOptimisationMode(static_cast<MNesterBoundingBox::MOptimisationMode>(row.mode));
        if (row.zNesting)
            f.n.EnableZNesting();
        f.Start();
        MNestState s(&f.n);
        s._GetPlacement(0).dx = s._GetPlacement(0).dy = s._GetPlacement(0).dz = 20;
        long x = row.x, y = row.y, z = row.z;
        // Takes the coordinates by reference and moves them in place; the placement supplies only
        // the box size.
        s.DistanceBetweenLockedArea(0, x, y, z);
        EXPECT_EQ(x, row.ex) << row.what;
        EXPECT_EQ(y, row.ey) << row.what;
        EXPECT_EQ(z, row.ez) << row.what;
    }
}

TEST(NestState, ABoxPushedIntoAnEarlierLockedAreaIsRefused)
{
    PassFixture f({{30, 30, 10}});
    // The order of these two calls is what the test depends on: the push out of the second area
    // lands the box in an area that has already been visited, so only the feasibility check can
    // still notice the overlap.
    f.n.AddFixedBox(100, 100, 10, 100, 0, 0, true); // visited first
    f.n.AddFixedBox(100, 100, 10, 0, 0, 0, true);   // pushes x = 50 to 100, into the first
    f.Start();
    MNestState s(&f.n);
    s._GetPlacement(0).dx = s._GetPlacement(0).dy = s._GetPlacement(0).dz = 30;
    s.FixPartAt(0, 50, 50, 0);
    EXPECT_EQ(s.GetPlacement(0).x, 100);
    EXPECT_FALSE(s.IS_ALLOWED());
    // Without z nesting the footprint alone decides, however far apart the heights are.
    MNestState high(&f.n);
    high._GetPlacement(0).dx = high._GetPlacement(0).dy = high._GetPlacement(0).dz = 30;
    high.FixPartAt(0, 50, 50, 500);
    EXPECT_EQ(high.GetPlacement(0).x, 100);
    EXPECT_FALSE(high.IS_ALLOWED());
    // A box far from both areas is accepted, which shows that the refusals above come from the
    // areas and not from the setup.
    MNestState clear(&f.n);
    clear._GetPlacement(0).dx = clear._GetPlacement(0).dy = clear._GetPlacement(0).dz = 30;
    clear.FixPartAt(0, 500, 500, 0);
    EXPECT_TRUE(clear.IS_ALLOWED());
}

TEST(NestState, ZAlignModesSetTheHeight)
{
    struct Row
    {
        // The box is 31 high and the tallest 100, which leaves 69: mode 1 adds half of it,
        // truncated to 34, to the z margin of 3, and mode 2 adds all of it. Mode 3 gives 0,
        // without the margin. The unknown mode 9 behaves like mode 0.
        int mode;
        long z;
    } const rows[] = {{0, 3}, {1, 3 + 34}, {2, 3 + 69}, {3, 0}, {9, 3}};
    for (Row const& row : rows)
    {
        PassFixture f({{50, 50, 100}, {40, 40, 31}});
        f.n.SetZMargin(3);
        f.n.SetZAlignMode(static_cast<MNesterBoundingBox::MAlignMode>(row.mode));
        f.Start();
        // The alignment is measured against this height, so it is checked first; a wrong value
        // here would make every row below misleading.
        ASSERT_EQ(f.n.GetTallestBoxHeight(), 100);
        MNestState s(&f.n);
        s.AddStep(PassFixture::Step(1, MNestStep::None, 1));
        EXPECT_EQ(s.GetPlacement(1).z, row.z) << "mode " << row.mode;
    }
}

// The kinds (with a leading R for a rotated proposal) that a step proposes, INIT first.
std::vector<std::string> Proposals(MNesterBoundingBox& n, MNestState& start)
{
    std::vector<std::string> out;
    MNestStep step;
    step.SetStartFromCenter(n.IsStartFromCenter());
    bool const circle = n.GetContainerType() == 1;
    // INIT already sets up the first proposal, so the loop records a step before it increments.
    circle ? step.CIRCLE_INIT(start) : step.RECTANGLE_INIT(start);
    // The guard ends the loop after 100 proposals if a step never runs out; the comparison with
    // the expected list then fails instead of the test hanging.
    for (int guard = 0; !step.IsExhausted() && guard < 100; ++guard)
    {
        // Written as kind/part@reference, with "-" when there is no reference: "R3/1@0" is part 1,
        // turned, at kind 3 around part 0.
        out.push_back((step.rotated ? "R" : "") + std::to_string(step.kind) + "/" + std::to_string(step.part) +
                      "@" + (step.reference == MNestStep::None ? std::string("-") : std::to_string(step.reference)));
        circle ? step.CIRCLE_INCREMENT(start) : step.RECTANGLE_INCREMENT(start);
    }
    return out;
}

// The settings of one run and the full list it must give. With placeFirst, box 0 is already in the
// layout and only box 1 is proposed; otherwise each box is proposed on its own.
struct SequenceCase
{
    char const* what;
    int container;
    bool rotation, zNesting, placeFirst, centre;
    std::vector<std::string> expected;
};

class ProposalSequence : public ::testing::TestWithParam<SequenceCase>
{
};

TEST_P(ProposalSequence, ListsTheKindsInOrder)
{
    SequenceCase const& c = GetParam();
    PassFixture f({{100, 100, 10}, {50, 50, 10}}, c.container);
    f.n.SetAllowRotation(c.rotation);
    f.n.SetStartFromCenter(c.centre);
    if (c.zNesting)
        f.n.EnableZNesting();
    f.Start();
    MNestState s(&f.n);
    if (c.placeFirst)
        s.AddStep(PassFixture::Step(0, MNestStep::None, c.container == 0 ? 1 : 2));
    EXPECT_EQ(Proposals(f.n, s), c.expected);
}

// In an empty layout, starting from the centre changes just the first proposal to kind 2, and the
// next box gets kind 1 again. When turning is allowed in a rectangle, the turned proposal directly
// follows the unturned one of the same kind. The circle's empty layout lists no turned proposals
// even with rotation on. Z nesting adds one on-top kind at the end, 15 for the rectangle and 16
// for the circle.
INSTANTIATE_TEST_SUITE_P(
    NestState, ProposalSequence,
    ::testing::Values(
        SequenceCase{"rectangle empty layout", 0, false, false, false, false, {"1/0@-", "1/1@-"}},
        SequenceCase{"rectangle empty layout from the centre", 0, false, false, false, true, {"2/0@-", "1/1@-"}},
        SequenceCase{"rectangle empty layout turned", 0, true, false, false, false, {"1/0@-", "R1/0@-", "1/1@-", "R1/1@-"}},
        SequenceCase{"circle empty layout unrotated only", 1, true, false, false, false, {"2/0@-", "2/1@-"}},
        SequenceCase{"rectangle around one reference", 0, false, false, true, false,
                     {"1/1@0", "3/1@0", "8/1@0", "12/1@0", "11/1@0", "4/1@0"}},
        SequenceCase{"rectangle twice each when turning", 0, true, false, true, false,
                     {"1/1@0", "R1/1@0", "3/1@0", "R3/1@0", "8/1@0", "R8/1@0", "12/1@0", "R12/1@0", "11/1@0",
                      "R11/1@0", "4/1@0", "R4/1@0"}},
        SequenceCase{"rectangle then on top with z nesting", 0, false, true, true, false,
                     {"1/1@0", "3/1@0", "8/1@0", "12/1@0", "11/1@0", "4/1@0", "15/1@0"}},
        SequenceCase{"circle around one reference", 1, false, false, true, false,
                     {"2/1@0", "4/1@0", "7/1@0", "10/1@0", "13/1@0"}},
        SequenceCase{"circle then on top with z nesting", 1, false, true, true, false,
                     {"2/1@0", "4/1@0", "7/1@0", "10/1@0", "13/1@0", "16/1@0"}}),
    TrevTest::RowName());

// With two boxes placed, the side positions of the third run around the first, then around the second:
// a rectangle's 4 goes on to 3 and a circle's 13 to 4, each with the next reference.
TEST(NestState, SidePositionsGoOnWithTheNextReference)
{
    for (int container : {0, 1})
    {
        PassFixture f({{100, 100, 10}, {50, 50, 10}, {20, 20, 10}}, container);
        f.Start();
        MNestState s(&f.n);
        s.AddStep(PassFixture::Step(0, MNestStep::None, container == 0 ? 1 : 2));
        s.AddStep(PassFixture::Step(1, 0, container == 0 ? 3 : 4));
        // The opening kind, 1 or 2, does not depend on a reference and comes once; just the side
        // kinds are repeated. That makes 1 + 2 * 5 = 11 proposals for the rectangle and 1 + 2 * 4
        // = 9 for the circle.
        std::vector<std::string> const expected =
            container == 0 ? std::vector<std::string>{"1/2@0", "3/2@0", "8/2@0",  "12/2@0", "11/2@0", "4/2@0",
                                                      "3/2@1", "8/2@1", "12/2@1", "11/2@1", "4/2@1"}
                           : std::vector<std::string>{"2/2@0", "4/2@0", "7/2@0",  "10/2@0", "13/2@0",
                                                      "4/2@1", "7/2@1", "10/2@1", "13/2@1"};
        EXPECT_EQ(Proposals(f.n, s), expected) << "container " << container;
    }
}

TEST(NestState, OrdersOfLayouts)
{
    PassFixture f({{100, 100, 10}, {100, 100, 10}});
    f.Start();
    MNestState empty(&f.n);
    MNestState one(&f.n);
    one.AddStep(PassFixture::Step(0, MNestStep::None, 1));
    // With no box placed the extent is a large negative number. An empty layout therefore counts
    // as smaller in the x, y and z orders, while the area order ranks it behind a layout with a
    // box.
    EXPECT_EQ(empty.GetXExtent(), -4294967295L);
    EXPECT_TRUE(one.HAS_SMALLER_AREA_THAN(empty));
    EXPECT_FALSE(empty.HAS_SMALLER_AREA_THAN(one));
    EXPECT_TRUE(empty.HAS_SMALLER_X_DIMENSION_THAN(one));
    EXPECT_TRUE(empty.HAS_SMALLER_Y_DIMENSION_THAN(one));
    EXPECT_TRUE(empty.HAS_SMALLER_Z_DIMENSION_THAN(one));
    // The orders are strict: a layout is not smaller than itself.
    EXPECT_FALSE(one.HAS_SMALLER_AREA_THAN(one));
    EXPECT_FALSE(one.HAS_SMALLER_X_DIMENSION_THAN(one));

    // Equal x extents: the smaller sum of x positions wins; then the y extent.
    MNestState beside = one, above = one;
    beside.AddStep(PassFixture::Step(1, 0, 3)); // x extent 205, y extent 100
    above.AddStep(PassFixture::Step(1, 0, 8));  // x extent 100, y extent 205
    EXPECT_TRUE(above.HAS_SMALLER_X_DIMENSION_THAN(beside));
    EXPECT_TRUE(beside.HAS_SMALLER_Y_DIMENSION_THAN(above));
    // Both layouts cover 205 * 100, so neither is smaller by area.
    EXPECT_FALSE(above.HAS_SMALLER_AREA_THAN(beside));
    EXPECT_FALSE(beside.HAS_SMALLER_AREA_THAN(above));

    // Here the two layouts differ in the y position alone, 20 against 10, so every earlier
    // criterion ties and the last one has to decide.
    MNestState shifted(&f.n);
    shifted._GetPlacement(0).dx = shifted._GetPlacement(0).dy = 100;
    shifted.FixPartAt(0, 10, 20, 0);
    MNestState lower(&f.n);
    lower._GetPlacement(0).dx = lower._GetPlacement(0).dy = 100;
    lower.FixPartAt(0, 10, 10, 0);
    EXPECT_TRUE(lower.HAS_SMALLER_X_DIMENSION_THAN(shifted)); // equal extents and x sums, smaller y sum
    EXPECT_TRUE(lower.HAS_SMALLER_Y_DIMENSION_THAN(shifted));

    // Equal y extents and y sums: the y order takes the x extent before the sum of x positions.
    auto const layout = [&](long x0, long x1) {
        MNestState l(&f.n);
        for (unsigned long i = 0; i < 2; ++i)
            l._GetPlacement(i).dx = l._GetPlacement(i).dy = 100;
        l.FixPartAt(0, x0, 10, 0);
        l.FixPartAt(1, x1, 10, 0);
        return l;
    };
    // The two criteria disagree on purpose: narrow has the smaller x extent but the larger x sum,
    // so comparing the sums first would turn the result round.
    MNestState narrow = layout(200, 305); // x extent 205, x sum 505
    MNestState wide = layout(0, 250);     // x extent 350, x sum 250
    EXPECT_TRUE(narrow.HAS_SMALLER_Y_DIMENSION_THAN(wide));
    EXPECT_FALSE(wide.HAS_SMALLER_Y_DIMENSION_THAN(narrow));
}

// The parameters that shape the grid lookup: the distance to keep and the size of the boxes. Sides
// start at 0, so boxes without any extent in a direction occur as well.
struct PassLookupCase
{
    char const* what;
    long distance;
    bool zNesting;
    long maxSize; // box sides 0 .. maxSize
};

class PassLookups : public ::testing::TestWithParam<PassLookupCase>
{
};

// A pass starts with many boxes placed; the layouts it makes from that start copy only what they changed
// and look the start's boxes up in a grid. Both must answer as the whole copy and the test against every
// box, wherever the new box lands: on a cell border, across many cells, outside the boxes' spread.
TEST_P(PassLookups, AnswerAsTheWholeCopyAndTheTestAgainstEveryBox)
{
    PassLookupCase const& c = GetParam();
    std::mt19937 random(17);
    std::uniform_int_distribution<long> size(0, c.maxSize), position(-300, 1300), pick(0, 199);
    MNesterBoundingBox n;
    // The positions drawn stay between -300 and 1300, and even the 3000 long box ends well inside
    // 10000, so the container's sides refuse nothing and the answers depend on the other boxes.
    n.SetRectangularContainer(-10000, -10000, 10000, 10000, 10000);
    n.SetXYMargin(0);
    n.SetZMargin(0);
    n.SetXYDistance(c.distance);
    n.SetZDistance(c.distance);
    if (c.zNesting)
        n.EnableZNesting();
    for (int i = 0; i < 200; ++i)
        n.AddBoxToPlace(size(random), size(random), size(random), 0);
    n.AddBoxToPlace(3000, 40, 40, 0); // spans more cells than a grid files
    n.SetPassProposalBudget(50);
    // Runs the search briefly, with a budget of 50 proposals, to bring the nester into the state
    // of a running pass. The layouts it finds are not used.
    n.Search(nullptr);
    ASSERT_EQ(n.GetTargetCount(), n.GetNumberOfBoxes()); // every box in the candidate range

    // Gives box i its size from the search order, which is how placements are indexed, and then a
    // random position. Dividing the height by 4 keeps the boxes close together in z, so collisions
    // stay frequent with z nesting too.
    auto const place = [&](MNestState& s, unsigned long i) {
        MNestBox const& box = n.GetBoxInSearchOrder(i);
        s._GetPlacement(i).dx = box.dx;
        s._GetPlacement(i).dy = box.dy;
        s._GetPlacement(i).dz = box.dz;
        s.FixPartAt(i, position(random), position(random), position(random) / 4);
    };
    MNestState start(&n);
    for (unsigned long i = 0; i < 120; ++i)
        place(start, i);
    // Index 200 lies outside the 120 to 199 range the trials draw from, so this box is part of the
    // start throughout.
    place(start, 200);
    // The start must be complete before this call: the copies and the grid below are both taken
    // from it, and boxes added to it later would be missing from them.
    start.BeginPass();
    MNestObstacleGrid grid;
    grid.Build(start, n.GetNumberOfBoxes(), c.distance);

    MNestState a(&n), b(&n);
    a.CopyWithinPass(start);
    int refused = 0;
    for (int trial = 0; trial < 3000; ++trial)
    {
        // Like a pass: a layout one or two boxes past another, the older one reused.
        MNestState& from = trial % 2 ? a : b;
        MNestState& to = trial % 2 ? b : a;
        // Returns to the start every 50 trials; otherwise the layouts would fill up until all 80
        // candidates are placed. Trial 0 does it as well, which gives b its first contents before
        // it is copied.
        if (trial % 50 == 0)
            from.CopyWithinPass(start);
        to.CopyWithinPass(from);
        // The ordinary copy serves as the reference. It is taken before a new box is placed, so
        // both copies must show the same placements, including those left over in the reused
        // target.
        MNestState whole = from;
        for (unsigned long k = 0; k < whole.GetPlacementCount(); ++k)
        {
            MNestPlacement const &p = to.GetPlacement(k), &q = whole.GetPlacement(k);
            ASSERT_TRUE(p.x == q.x && p.y == q.y && p.z == q.z && p.dx == q.dx && p.placed == q.placed)
                << "placement " << k << " of trial " << trial;
        }
        ASSERT_EQ(to.GetLastPlaced(), whole.GetLastPlaced());
        // Picks one of the boxes 120 to 199, those that the start leaves unplaced. If an earlier
        // trial already placed it, the layout stays unchanged and the two tests are still
        // compared.
        unsigned long const i = 120 + static_cast<unsigned long>(pick(random)) % 80;
        if (!to.GetPlacement(i).placed)
            place(to, i);
        // The full test gives the expected answer; the grid version must agree in every trial,
        // whether the layout is allowed or not.
        bool const allowed = to.IS_ALLOWED();
        ASSERT_EQ(to._IsAllowedInPass(grid), allowed) << "trial " << trial;
        refused += allowed ? 0 : 1;
    }
    // If nearly all trials had the same answer, a lookup that always returned it would almost
    // pass, so both answers must occur more than 100 times in the 3000 trials.
    EXPECT_GT(refused, 100); // the positions test both answers
    EXPECT_LT(refused, 2900);
}

// The rows vary the ratio of distance to box size: no distance, a negative one, and distances of
// 70 and 40 around boxes of at most 40 and 2, where a box can collide with others well outside its
// own footprint.
INSTANTIATE_TEST_SUITE_P(NestState, PassLookups,
                         ::testing::Values(PassLookupCase{"distance 5", 5, false, 80},
                                           PassLookupCase{"distance 0", 0, false, 80},
                                           PassLookupCase{"negative distance", -3, false, 80},
                                           PassLookupCase{"distance wider than the boxes", 70, false, 40},
                                           PassLookupCase{"z nesting", 5, true, 80},
                                           PassLookupCase{"boxes of almost no size", 40, false, 2}),
                         TrevTest::RowName());
} // namespace
