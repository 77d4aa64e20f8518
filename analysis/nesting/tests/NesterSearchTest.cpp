/*
 * Runs the bounding-box nester on whole layouts and checks where boxes land, how the boxes are
 * split into passes, and how progress and cancelling behave. A test sets container, margins and
 * mode, adds boxes and calls Search, or steps through PrepareSearch and ContinueSearch until
 * GetNextAction answers 2. Search answers true when it was cancelled and false when it ran to its
 * end, so placement is checked separately. ExpectValidLayout recomputes distances and borders from
 * the answered positions, and seeded box sets keep the runs repeatable.
 */
#include "NestTestSupport.h"

#include "analysis/nesting/MNesterBoundingBox.h"
#include "common/progress/IProgressInfo.h"
#include "common/progress/ProgressDelegateLego.h"
#include "common/progress/ProgressReporters.h"
#include "testsupport/CancellingDelegate.h"
#include "testsupport/RowName.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

using TrevSDK::Common::IProgressInfo;
using TrevSDK::Common::ProgressDelegateLego;

namespace
{
// A rectangle of side `side` with margin `margin`, distance `distance`, no z margin, mode `mode`.
void Rectangle(MNesterBoundingBox& n, long side, long margin, long distance, int mode = 1)
{
    // The side also serves as the height. A test that needs another container sets it after this
    // call, which keeps the margins, distance and mode.
    n.SetRectangularContainer(0, 0, side, side, side);
    n.SetXYMargin(margin);
    n.SetXYDistance(distance);
    n.SetZMargin(0);
    n.EnableOptimisationMode(static_cast<MNesterBoundingBox::MOptimisationMode>(mode));
}

std::vector<std::tuple<bool, long, long, long, bool>> Results(MNesterBoundingBox const& n)
{
    std::vector<std::tuple<bool, long, long, long, bool>> out;
    for (unsigned long i = 0; i < n.GetNumberOfBoxes(); ++i)
        out.emplace_back(n.PartIsPlaced(i), n.GetXPositionOfPart(i), n.GetYPositionOfPart(i),
                         n.GetZPositionOfPart(i), n.GetPartIsRotated(i));
    return out;
}
} // namespace

TEST(NesterSearch, WithoutBoxesFinishesAtOnceAtTheMaximum)
{
    struct Row
    {
        int mode;
        unsigned long long maximum;
    } const rows[] = {{0, 100000}, {1, 1000000}};
    for (Row const& row : rows)
    {
        MNesterBoundingBox n;
        n.EnableOptimisationMode(static_cast<MNesterBoundingBox::MOptimisationMode>(row.mode));
        auto delegate = ProgressDelegateLego::Create();
        unsigned long long last = 0, max = 0;
        delegate->SetHandlerOnFinish([&](IProgressInfo const& info) {
            last = info.GetValue();
            max = info.GetMaxValue();
        });
        EXPECT_FALSE(n.Search(delegate));
        EXPECT_EQ(max, row.maximum);
        EXPECT_EQ(last, row.maximum);
        EXPECT_TRUE(n.AllPartsArePlaced());
        EXPECT_EQ(n.GetNextAction(), 2);
    }
}

TEST(NesterSearch, OnlyFixedBoxesArePlacedWhereTheyStandOrMovedOutOfLockedAreas)
{
    MNesterBoundingBox n;
    Rectangle(n, 1000, 0, 10);
    n.AddFixedBox(50, 50, 10, 100, 100, 0, true);
    long const a = n.AddFixedBox(20, 20, 20, 300, 300, 0, false);
    // The locked area covers 100 to 150 in x and y. Box b at 120 starts inside it and is moved
    // along x to the far edge at 150, without the distance of 10 added and with y kept at 120. Box
    // a stands clear and stays.
    long const b = n.AddFixedBox(20, 20, 20, 120, 120, 0, false);
    // PrepareSearch alone settles the fixed boxes: with nothing else to place, the next action is
    // already 2.
    n.PrepareSearch();
    EXPECT_EQ(n.GetNextAction(), 2);
    EXPECT_EQ(n.GetFixedCount(), 2u);
    EXPECT_TRUE(n.AllPartsArePlaced());
    EXPECT_EQ(n.GetXPositionOfPart(a), 300);
    EXPECT_EQ(n.GetXPositionOfPart(b), 150);
    EXPECT_EQ(n.GetYPositionOfPart(b), 120);
    EXPECT_FALSE(n.Search(nullptr));
    EXPECT_TRUE(n.PartIsPlaced(b));
}

TEST(NesterSearch, PassesTakeSixThenFiveThenFour)
{
    MNesterBoundingBox n;
    Rectangle(n, 100000, 0, 10);
    for (int i = 0; i < 16; ++i)
        n.AddBoxToPlace(100 - i, 100, 10, 0);
    n.PrepareSearch();
    std::vector<unsigned long long> targets;
    while (n.GetNextAction() != 2)
    {
        // Read before ContinueSearch, which changes the next action. 0 stands for the start of a
        // pass, and the pass's target count can be read once that step is made.
        bool const starts = n.GetNextAction() == 0;
        n.ContinueSearch();
        if (starts)
            targets.push_back(n.GetTargetCount());
    }
    // The targets add up: 6, then 6 + 5 = 11, then 11 + 4 = 15, and the last pass takes the one
    // box that is left.
    EXPECT_EQ(targets, (std::vector<unsigned long long>{6, 11, 15, 16}));
    EXPECT_TRUE(n.AllPartsArePlaced());
    NestTest::ExpectValidLayout(n);

    MNesterBoundingBox seven;
    Rectangle(seven, 100000, 0, 10);
    for (int i = 0; i < 7; ++i)
        seven.AddBoxToPlace(100, 100, 10, 0);
    seven.PrepareSearch();
    seven.ContinueSearch();
    EXPECT_EQ(seven.GetTargetCount(), 6u);
    EXPECT_FALSE(seven.Search(nullptr));
    EXPECT_TRUE(seven.AllPartsArePlaced());
}

TEST(NesterSearch, AFailedPassLeavesTheLaterBoxesUnplaced)
{
    // Room for five 100 x 100 boxes in a row, not six; the two small boxes would fit.
    MNesterBoundingBox n;
    // Five boxes and four gaps take 5 * 100 + 4 * 10 = 540, the full width; a sixth would need
    // 650.
    n.SetRectangularContainer(0, 0, 540, 100, 1000);
    n.SetXYMargin(0);
    n.SetXYDistance(10);
    n.SetZMargin(0);
    for (int i = 0; i < 6; ++i)
        n.AddBoxToPlace(100, 100, 10, 0);
    long const small1 = n.AddBoxToPlace(1, 1, 1, 0);
    long const small2 = n.AddBoxToPlace(1, 1, 1, 0);
    EXPECT_FALSE(n.Search(nullptr));
    // The failed pass keeps its five placed boxes. The two small ones come after the first six in
    // the search order, so they belong to a second pass that is not begun.
    EXPECT_EQ(n.GetNumberOfPlacedParts(), 5u);
    EXPECT_FALSE(n.PartIsPlaced(small1));
    EXPECT_FALSE(n.PartIsPlaced(small2));
    EXPECT_FALSE(n.AllPartsArePlaced());
    // The boxes here have priority 0, so the range 1 to 10 is empty and counts as placed.
    EXPECT_TRUE(n.AllPartsInPriorityRangeArePlaced(1, 10));
    EXPECT_FALSE(n.AllPartsInPriorityRangeArePlaced(0, 0));
    NestTest::ExpectValidLayout(n);
}

TEST(NesterSearch, AreaModeKeepsTheFirstBoxInTheCorner)
{
    MNesterBoundingBox n;
    Rectangle(n, 100000, 500, 100);
    auto const boxes = NestTest::RandomBoxes(7, 9, 500, 3000, 100, 500);
    for (auto const& b : boxes)
        n.AddBoxToPlace(b[0], b[1], b[2], 0);
    EXPECT_FALSE(n.Search(nullptr));
    ASSERT_TRUE(n.AllPartsArePlaced());
    long const first = n.GetBoxInSearchOrder(0).index;
    EXPECT_EQ(n.GetXPositionOfPart(first), 500);
    EXPECT_EQ(n.GetYPositionOfPart(first), 500);
    EXPECT_FALSE(n.GetPartIsRotated(first));
    NestTest::ExpectValidLayout(n);
}

TEST(NesterSearch, FirstSolutionModeEndsEachPassAtItsFirstCompleteLayout)
{
    // Mode 0 places box after box at the first proposals that fit: a row along x.
    MNesterBoundingBox n;
    Rectangle(n, 10000, 0, 10, 0);
    for (int i = 0; i < 4; ++i)
        n.AddBoxToPlace(100, 100, 10, 0);
    EXPECT_FALSE(n.Search(nullptr));
    // Corner; right of the first; above the first; right of the second.
    long const expected[4][2] = {{0, 0}, {110, 0}, {0, 110}, {220, 0}};
    for (long i = 0; i < 4; ++i)
    {
        EXPECT_EQ(n.GetXPositionOfPart(i), expected[i][0]) << i;
        EXPECT_EQ(n.GetYPositionOfPart(i), expected[i][1]) << i;
    }
}

TEST(NesterSearch, ProgressEstimates)
{
    // The estimate depends on the mode and grows in steps with the box count: in mode 1 it is
    // 1000000 for 22 boxes, 1.8 times that for 23 and 1.8 times more for 30, which is 3240000.
    // Past a limit that differs by mode it becomes 2^63: in mode 0, 2500 boxes still get a smaller
    // estimate and 2501 do not.
    struct Row
    {
        int mode;
        int boxes;
        unsigned long long estimate;
    } const rows[] = {{1, 22, 1000000},
                      {1, 23, 1800000},
                      {1, 30, 3240000},
                      {1, 121, 9223372036854775808ull},
                      {2, 30, 179560},
                      {2, 301, 9223372036854775808ull},
                      {0, 2500, 1481471525},
                      {0, 2501, 9223372036854775808ull},
                      {3, 23, 240000},
                      // 90 boxes take 4, 3, 8 and 2 steps of the four columns of factors.
                      {1, 90, 2775424201},
                      {2, 90, 4404653},
                      {3, 90, 3576145}};
    for (Row const& row : rows)
    {
        MNesterBoundingBox n;
        n.EnableOptimisationMode(static_cast<MNesterBoundingBox::MOptimisationMode>(row.mode));
        for (int i = 0; i < row.boxes; ++i)
            n.AddBoxToPlace(1, 1, 1, 0);
        EXPECT_EQ(n._GetOperationCount(), row.estimate)
            << "mode " << row.mode << ", " << row.boxes << " boxes";
    }
}

TEST(NesterSearch, CancellingStopsBeforeTheNextActionWithoutFinishingTheProgress)
{
    MNesterBoundingBox n;
    Rectangle(n, 100000, 0, 10);
    for (int i = 0; i < 10; ++i)
        n.AddBoxToPlace(100, 100, 10, 0);
    auto delegate = std::make_shared<TrevTest::CancellingDelegate>(true);
    // The delegate is asked before the action, so the first pass is not even started: the next
    // action is still 0 and nothing is placed.
    EXPECT_TRUE(n.Search(delegate));
    EXPECT_EQ(n.GetNextAction(), 0);
    EXPECT_EQ(n.GetNumberOfPlacedParts(), 0u);
    EXPECT_FALSE(n.PartIsPlaced(0));
}

TEST(NesterSearch, ASecondSearchGivesTheSameLayout)
{
    MNesterBoundingBox n;
    Rectangle(n, 20000, 200, 100);
    n.SetAllowRotation(true);
    for (auto const& b : NestTest::RandomBoxes(11, 14, 500, 3000, 100, 500))
        n.AddBoxToPlace(b[0], b[1], b[2], 0);
    EXPECT_FALSE(n.Search(nullptr));
    auto const first = Results(n);
    EXPECT_FALSE(n.Search(nullptr));
    EXPECT_EQ(Results(n), first);
    NestTest::ExpectValidLayout(n);
}

TEST(NesterSearch, ABoxWithANegativeSizeIsNeverPlaced)
{
    MNesterBoundingBox n;
    Rectangle(n, 10000, 0, 10);
    long const good1 = n.AddBoxToPlace(100, 100, 10, 0);
    // Priority 5 would put this box ahead of the good ones, which must be placed all the same.
    long const bad = n.AddBoxToPlace(-100, 100, 10, 5);
    long const badFixed = n.AddFixedBox(100, -5, 10, 500, 500, 0, false);
    long const good2 = n.AddBoxToPlace(50, 50, 10, 0);
    EXPECT_FALSE(n.Search(nullptr));
    EXPECT_TRUE(n.PartIsPlaced(good1));
    EXPECT_TRUE(n.PartIsPlaced(good2));
    EXPECT_FALSE(n.PartIsPlaced(bad));
    EXPECT_FALSE(n.PartIsPlaced(badFixed));
    EXPECT_FALSE(n.AllPartsArePlaced());
    NestTest::ExpectValidLayout(n);
}

TEST(NesterSearch, LockedAreasAndFixedBoxesAreKeptClear)
{
    for (int mode : {0, 1, 2, 3})
    {
        MNesterBoundingBox n;
        Rectangle(n, 3000, 50, 20, mode);
        n.SetAllowRotation(true);
        // This area covers the corner at the margin of 50, where a first box would otherwise go.
        n.AddFixedBox(400, 400, 100, 0, 0, 0, true);
        n.AddFixedBox(300, 2000, 100, 800, 500, 0, true);
        // With false this is a fixed box and not a locked area: it counts as a part, and other
        // boxes keep the distance of 20 from it, while a locked area need only not be overlapped.
        n.AddFixedBox(200, 200, 100, 1500, 1500, 0, false);
        for (auto const& b : NestTest::RandomBoxes(21 + mode, 12, 100, 400, 10, 100))
            n.AddBoxToPlace(b[0], b[1], b[2], 0);
        EXPECT_FALSE(n.Search(nullptr));
        EXPECT_TRUE(n.AllPartsArePlaced()) << "mode " << mode;
        NestTest::ExpectValidLayout(n);
    }
}

TEST(NesterSearch, ZNestingStacksBoxesWhenTheFloorIsFull)
{
    MNesterBoundingBox n;
    Rectangle(n, 1000, 0, 10);
    // The floor is exactly one box wide and deep, so the other boxes can only go on top. Each
    // level starts at the last top plus the z distance: 0, then 100 + 5 = 105, then 205 + 5 = 210.
    n.SetRectangularContainer(0, 0, 100, 100, 1000);
    n.SetZDistance(5);
    n.EnableZNesting();
    for (int i = 0; i < 3; ++i)
        n.AddBoxToPlace(100, 100, 100, 0);
    EXPECT_FALSE(n.Search(nullptr));
    EXPECT_TRUE(n.AllPartsArePlaced());
    std::vector<long> zs;
    for (unsigned long i = 0; i < 3; ++i)
        zs.push_back(n.GetZPositionOfPart(i));
    // Which box gets which level is left open, so the heights are sorted before comparing.
    std::sort(zs.begin(), zs.end());
    EXPECT_EQ(zs, (std::vector<long>{0, 105, 210}));
    NestTest::ExpectValidLayout(n);
}

TEST(NesterSearch, CylinderHoldsItsBoxesWithinTheRadius)
{
    MNesterBoundingBox n;
    n.SetCylindricalContainer(0, 0, 1500, 1000);
    n.SetXYMargin(50);
    n.SetXYDistance(30);
    n.SetZMargin(0);
    n.SetAllowRotation(true);
    n.SetStartFromCenter(true);
    for (auto const& b : NestTest::RandomBoxes(5, 8, 200, 500, 10, 100))
        n.AddBoxToPlace(b[0], b[1], b[2], 0);
    EXPECT_FALSE(n.Search(nullptr));
    // Corners have to lie within 1500 - 50 = 1450 of the centre. Six of the eight boxes is a lower
    // bound; the test does not demand that all of them fit.
    EXPECT_GE(n.GetNumberOfPlacedParts(), 6u);
    NestTest::ExpectValidLayout(n);
}

namespace
{
struct SquaresCase
{
    char const* what;
    long side, distance, margin, width;
};
class ClosedFormSquares : public ::testing::TestWithParam<SquaresCase>
{
};

// n squares of side s at distance d in a W x W rectangle with margin m all fit while
// n <= floor((W - 2m + d) / (s + d))^2.
TEST_P(ClosedFormSquares, AllFitUpToTheGridCount)
{
    SquaresCase const& c = GetParam();
    // k squares and their gaps need k * s + (k - 1) * d <= W - 2m, which solved for k gives this
    // quotient, rounded down. For a width of 290, margin 10, side 50 and distance 20 it is 290 /
    // 70 = 4, thus 16 boxes.
    long const perRow = (c.width - 2 * c.margin + c.distance) / (c.side + c.distance);
    long const count = perRow * perRow;
    // A count of 0 would let the test pass without a single box.
    ASSERT_GT(count, 0);
    MNesterBoundingBox n;
    Rectangle(n, c.width, c.margin, c.distance);
    for (long i = 0; i < count; ++i)
        n.AddBoxToPlace(c.side, c.side, 10, 0);
    EXPECT_FALSE(n.Search(nullptr));
    EXPECT_TRUE(n.AllPartsArePlaced()) << n.GetNumberOfPlacedParts() << " of " << count;
    NestTest::ExpectValidLayout(n);
}

// The first and last cases fill the width to the last unit (220 / 110 = 2 and 1000000 / 200000 =
// 5). The second has 19 units to spare: 349 against 3 * 110 = 330.
INSTANTIATE_TEST_SUITE_P(Nester, ClosedFormSquares,
                         ::testing::Values(SquaresCase{"two by two exactly", 100, 10, 5, 220},
                                           SquaresCase{"three by three with slack", 100, 10, 5, 349},
                                           SquaresCase{"four by four", 50, 20, 10, 290},
                                           SquaresCase{"five by five", 100000, 100000, 150000, 1200000}),
                         TrevTest::RowName());
} // namespace

TEST(NesterSearch, ThePassBudgetEndsLargePassesWithAValidLayout)
{
    MNesterBoundingBox n;
    Rectangle(n, 4000000, 150000, 100000);
    n.SetPassProposalBudget(2000);
    for (auto const& b : NestTest::RandomBoxes(3, 40, 50000, 300000, 30000, 200000))
        n.AddBoxToPlace(b[0], b[1], b[2], 0);
    EXPECT_FALSE(n.Search(nullptr));
    EXPECT_TRUE(n.AllPartsArePlaced());
    NestTest::ExpectValidLayout(n);
}

// A spent budget never leaves boxes unplaced that fit with room to spare: the pass goes on to its first
// layout of all its boxes, in every mode.
TEST(NesterSearch, ASpentBudgetStillCompletesEachPass)
{
    for (int mode = 0; mode <= 3; ++mode)
    {
        // Names the mode in each failure of this round, also in those raised inside
        // ExpectValidLayout.
        SCOPED_TRACE(mode);
        MNesterBoundingBox n;
        Rectangle(n, 4000000, 150000, 100000, mode);
        n.SetPassProposalBudget(20);
        for (auto const& b : NestTest::RandomBoxes(7, 30, 50000, 300000, 30000, 200000))
            n.AddBoxToPlace(b[0], b[1], b[2], 0);
        EXPECT_FALSE(n.Search(nullptr));
        EXPECT_TRUE(n.AllPartsArePlaced());
        NestTest::ExpectValidLayout(n);
    }
}

namespace
{
struct RandomSetCase
{
    char const* what;
    unsigned seed;
    int boxes;
    int container; // 0 rectangle, 1 cylinder
    int mode;
    bool rotation;
};
class SeededSetsCheckedWithShapely : public ::testing::TestWithParam<RandomSetCase>
{
};

TEST_P(SeededSetsCheckedWithShapely, KeepDistancesAndContainer)
{
    RandomSetCase const& c = GetParam();
    MNesterBoundingBox n;
    long const d = 100000, m = 150000;
    if (c.container == 0)
        n.SetRectangularContainer(0, 0, 3000000, 2500000, 2500000);
    else
        n.SetCylindricalContainer(1500000, 1500000, 1500000, 2500000);
    n.SetXYDistance(d);
    n.SetXYMargin(m);
    n.SetZMargin(0);
    n.SetAllowRotation(c.rotation);
    n.EnableOptimisationMode(static_cast<MNesterBoundingBox::MOptimisationMode>(c.mode));
    n.SetPassProposalBudget(5000);
    for (auto const& b : NestTest::RandomBoxes(c.seed, c.boxes, 50000, 300000, 30000, 200000))
        n.AddBoxToPlace(b[0], b[1], b[2], 0);
    EXPECT_FALSE(n.Search(nullptr));
    // Keeps the checks below from passing on a nearly empty layout.
    EXPECT_GE(n.GetNumberOfPlacedParts(), 10u);
    NestTest::ExpectValidLayout(n);

    // The first line gives container, margin and distance; then comes a line per placed box with
    // its corner and its sizes as placed, exchanged when turned. The script judges the layout from
    // this text, apart from the integer checks above.
    std::string text = c.container == 0 ? "rect 0 0 3000000 2500000 " : "circle 1500000 1500000 1500000 ";
    text += std::to_string(m) + " " + std::to_string(d) + "\n";
    for (auto const& b : NestTest::PlacedBoxes(n))
        text += std::to_string(b.x) + " " + std::to_string(b.y) + " " + std::to_string(b.dx) + " " +
                std::to_string(b.dy) + "\n";
    std::string const path = TrevTest::ScratchPath("layout.txt");
    TrevTest::WriteBytes(path, text);
    auto const result = TrevTest::RunTool(std::string(TREV_PYTHON3) + " '" + TREV_NESTING_TEST_DIR +
                                          "/check_layout_shapely.py' '" + path + "'");
    // Status 2 is taken to mean that shapely is not installed. The integer checks have run by
    // then, and a failure among them still fails the test.
    if (result.status == 2)
        GTEST_SKIP() << "python3-shapely is not installed";
    EXPECT_EQ(result.output, "ok\n");
}

INSTANTIATE_TEST_SUITE_P(Nester, SeededSetsCheckedWithShapely,
                         ::testing::Values(RandomSetCase{"area in a rectangle", 1, 30, 0, 1, false},
                                           RandomSetCase{"x order turning", 2, 25, 0, 2, true},
                                           RandomSetCase{"y order", 3, 25, 0, 3, false},
                                           RandomSetCase{"first layouts", 4, 40, 0, 0, true},
                                           RandomSetCase{"area in a cylinder", 5, 20, 1, 1, true}),
                         TrevTest::RowName());
} // namespace

TEST(NesterSearch, ProgressRunsLinearlyTo60PercentThenSlowerNeverPastTheEstimate)
{
    MNesterBoundingBox n;
    TrevSDK::Common::IncrementalProgressReporter reporter(nullptr, "BoundingBoxAutoplacement", 100, true);
    long long calls = 0, reported = 0;
    struct Mark
    {
        long long calls, reported;
    };
    // Every action advances up to 60 %; from there every second, fifth, tenth ... action does.
    long long done = 0;
    // Past 60, calls whose count from 0 is even or a multiple of 5 advance. After 63 calls that
    // gives 62; then counts 64, 65, 66, 68, 70, 72, 74 and 75 bring it to 70, from where multiples
    // of 5 advance it. The last mark shows that it stops at 100.
    for (Mark const mark : {Mark{61, 61}, Mark{63, 62}, Mark{80, 70}, Mark{1000, 94}, Mark{1000000, 100}})
    {
        // The count of calls made carries over from mark to mark, so the marks must be in rising
        // order.
        for (; done < mark.calls; ++done)
            n._IncrementProgressController(reporter, calls, reported);
        EXPECT_EQ(calls, mark.calls);
        EXPECT_EQ(reported, mark.reported) << "after " << mark.calls << " actions";
    }
}

namespace
{
// Answers "cancelled" from its `stopAt`-th poll on (never with 0), counts the polls and keeps the value
// the progress ends at. Polled on the searching thread only.
class PollCountingDelegate : public TrevSDK::Common::IProgressDelegate
{
public:
    explicit PollCountingDelegate(long long stopAt) : m_stopAt(stopAt) {}
    void OnProgressStart(IProgressInfo const&) override {}
    void OnProgressUpdate(IProgressInfo const&) override {}
    // Still called after a stop, with the value reached and not the maximum.
    void OnProgressFinish(IProgressInfo const& info) override { finalValue = info.GetValue(); }
    bool IsProgressCancelled() const override
    {
        // The polls are counted in a const method, which is why the counter is mutable.
        ++polls;
        return m_stopAt != 0 && polls >= m_stopAt;
    }
    std::shared_ptr<IProgressDelegate> OnProgressNesting(IProgressInfo const&) override { return nullptr; }
    void OnProgressNotify(std::string const&, boost::any const&) override {}

    mutable long long polls = 0;
    unsigned long long finalValue = 0;

private:
    long long m_stopAt;
};
// Searches `boxes` boxes of 100 x 100, 10 apart, in a container two rows deep and `width` wide that holds all
// but one of them, without a proposal budget, and stops it at poll `stopAt`: the progress ends at `value`.
void ExpectProgressOfAStoppedSearch(int mode, int boxes, long width, long long stopAt,
                                    unsigned long long value)
{
    MNesterBoundingBox n;
    Rectangle(n, 100000, 0, 10, mode);
    // Two rows need 100 + 10 + 100 = 210. A width of 540 holds five boxes a row, ten in all, and
    // 2520 holds 23 a row (23 * 110 - 10), 46 in all.
    n.SetRectangularContainer(0, 0, width, 210, 1000);
    n.SetPassProposalBudget(0);
    for (int i = 0; i < boxes; ++i)
        n.AddBoxToPlace(100, 100, 10, 0);
    auto delegate = std::make_shared<PollCountingDelegate>(stopAt);
    EXPECT_TRUE(n.Search(delegate)) << "stopped at poll " << stopAt;
    // The search must stop at the first cancelled answer and not ask again.
    EXPECT_EQ(delegate->polls, stopAt);
    EXPECT_EQ(delegate->finalValue, value) << "stopped at poll " << stopAt;
}
} // namespace

TEST(NesterSearch, TheSearchCountsItsActionsAndAdvancesFromZeroPast60Percent)
{
    // Eleven boxes of which ten fit, searched without a proposal budget: the failing second pass takes
    // millions of actions. The first-solution mode's estimate for up to 22 boxes is 100000 actions;
    // each action is polled once before it is made, so a stop at poll p leaves p - 1 actions made.
    // Every action advances up to 60 % (60001 of them); from there those whose count (from 0) is even or
    // a multiple of 5 do, and from 70 % those of a multiple of 5: the 80000th advance is made by the
    // 126666th action, as counted from a reported value of 0.
    struct Row
    {
        long long stopAt;
        unsigned long long value;
    } const rows[] = {{60001, 60000}, {60002, 60001}, {60003, 60001},  {60004, 60002},
                      {60005, 60002}, {60006, 60003}, {126666, 79999}, {126667, 80000}};
    // At poll 60003 the last action made had count 60001, odd and no multiple of 5, so the value
    // stays at 60001; count 60002 is even and advances it. In the last rows, 10000 advances from
    // 60 to 70 % at six in ten counts take about 16666 actions and 10000 more at one in five take
    // 50000: 60000 + 16666 + 50000 = 126666.
    for (Row const& row : rows)
        ExpectProgressOfAStoppedSearch(MNesterBoundingBox::FirstSolution, 11, 540, row.stopAt, row.value);
}

TEST(NesterSearch, AtExactlySixtyPercentTheNextActionStillAdvances)
{
    // The smallest-y mode's estimate for 47 boxes is 707715 actions, so 60 % of it is the odd count 424629:
    // the action that finds the progress at exactly 60 % still advances, although an odd action past 60 %
    // would not. Forty-six of the boxes fit, so the search runs far longer than this.
    struct Row
    {
        long long stopAt;
        unsigned long long value;
    } const rows[] = {{424630, 424629}, {424631, 424630}, {424632, 424631}};
    // Poll 424630 comes after 424629 actions, at exactly 60 %. The next action has the odd count
    // 424629 and still advances to 424630; the one after it, with count 424630, is even and
    // advances by the usual rule.
    for (Row const& row : rows)
        ExpectProgressOfAStoppedSearch(MNesterBoundingBox::SmallestY, 47, 2520, row.stopAt, row.value);
}
