// The z compensation: a slab with and without preserving, overhangs against python3-shapely, the debug
// output, an output stack that held layers before, a second run, cancelling, and the refused calls.

#include "slices/processing/M2DSliceStackOperatorZCompensate.h"

#include "SkinAreaTestSupport.h"
#include "slices/slicedata/M2DSliceDebugUtilities.h"

#include <set>
#include <stdexcept>

using namespace skintest;
using ZComp = M2DSliceStackOperatorZCompensate;

namespace
{
// Sets just the two layer counts and leaves the tolerance at its default. The last test pins that
// default to 200, which is why tests that go through here compare areas with AreaTolerance(200).
ZComp::Parameters Counts(std::int64_t compensation, std::int64_t preserve)
{
    ZComp::Parameters p;
    p.compensationLayers = compensation;
    p.preserveLayers = preserve;
    return p;
}

// Each call runs a new operator, so nothing carries over from one call to the next; the test of a
// second run has to build its own operator for that reason. The result is Operate's own: false
// after a cancel, while refused parameters throw.
bool Compensate(ISource2DSlices& input, M2DSliceStack& output, ZComp::Parameters const& p,
                bool debugging = false,
                std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress = nullptr)
{
    ZComp op;
    op.SetInput(&input);
    op.SetOutput(&output);
    op.SetParameters(p);
    // Set in both cases, so that no test depends on the operator's default for debugging.
    op.GetDebugging()->enabled = debugging;
    return op.Operate(progress);
}

TEST(ZCompensate, ASlabLosesItsLowestLayerAndPreservingRestoresNothingVisible)
{
    // One square from 0 to 20000 on both axes, repeated over four layers, hence the area of 20000
    // * 20000 in each.
    M2DSliceStack input = Stacked({{0, 20000, 4}});
    double const a = 20000.0 * 20000.0;
    // With a compensation of one, only layer 0 has no material below it, so only layer 0 is lost.
    // Preserving one layer would put that area back into layer 1, which is already full there, so
    // both rounds expect the same areas.
    for (std::int64_t preserve : {0, 1})
    {
        SCOPED_TRACE(preserve);
        M2DSliceStack out;
        ASSERT_TRUE(Compensate(input, out, Counts(1, preserve)));
        ASSERT_EQ(out.GetNumSlices(), 4u);
        // The emptied layer stays in the stack without contours: the count above is still 4.
        EXPECT_EQ(out.GetSlice(0)->GetBorder().GetFirstContour(), nullptr);
        for (unsigned long i = 1; i < 4; ++i)
            EXPECT_NEAR(slicetest::MaterialArea(out.GetSlice(i)->GetBorder()), a, 1.0) << i;
        // Material that survives must still be typed as border, both on the contour itself and,
        // below, as the default of its layer.
        EXPECT_EQ(out.GetSlice(2)->GetBorder().GetFirstContour()->GetTypeInfo().GetTypeID(),
                  e2DSliceVectorTypeBorder);
        EXPECT_EQ(out.GetSlice(2)->GetBorder().GetDefaultTypeInfo().GetTypeID(), e2DSliceVectorTypeBorder);
    }
}

// One row of the comparison. The part is a function pointer, so its boxes are built when the test
// runs and not while the table is set up. The first field becomes the test's name suffix, so it
// must be unique and made of letters and digits.
struct ShapelyRow
{
    char const* what;
    std::vector<Box> (*part)();
    std::int64_t compensation, preserve, tolerance;
};

class ZCompensateShapely : public ::testing::TestWithParam<ShapelyRow>
{
};

TEST_P(ZCompensateShapely, OverhangAreasAgreePerLayer)
{
    if (!HaveShapely())
        GTEST_SKIP() << "python3 with shapely (python3-shapely) is not installed";
    ShapelyRow const row = GetParam();
    M2DSliceStack input = Stacked(row.part());
    ZComp::Parameters p = Counts(row.compensation, row.preserve);
    p.tolerance = row.tolerance;
    M2DSliceStack out;
    ASSERT_TRUE(Compensate(input, out, p));
    // The reference gets the same input and the same three numbers as the operator: the row
    // OneLayerPreserveOne sends "zcomp 1 1 200".
    auto const reference =
        Shapely(input, "zcomp " + std::to_string(row.compensation) + " " + std::to_string(row.preserve) +
                           " " + std::to_string(row.tolerance));
    auto const ours = Areas(out);
    // Without this check an empty or short reply would pass, because the loop below visits only
    // the heights that the reference names.
    ASSERT_EQ(reference.size(), input.GetNumSlices());
    for (auto const& [z, r] : reference)
        EXPECT_NEAR(ours.at(z), r.at(0), AreaTolerance(double(row.tolerance))) << z;
}

// The flange is a single layer at 4000, 18000 wide on a column 6000 wide. A compensation of one
// takes the ring round the column, 324000000 - 36000000 = 288000000, out of that layer. Preserving
// two layers puts it back at 5000 and 6000, and 7000 is column again.
TEST(ZCompensate, TheFlangeMovesUpByTheCompensation)
{
    M2DSliceStack input = Stacked(Flange());
    M2DSliceStack lost, kept;
    ASSERT_TRUE(Compensate(input, lost, Counts(1, 0)));
    ASSERT_TRUE(Compensate(input, kept, Counts(1, 2)));
    double const column = 6000.0 * 6000.0, flange = 18000.0 * 18000.0;
    auto const a = Areas(lost), b = Areas(kept);
    double const slack = AreaTolerance(200);
    EXPECT_NEAR(a.at(4000), column, slack); // the flange's underside is gone
    EXPECT_NEAR(a.at(5000), column, slack);
    EXPECT_NEAR(b.at(4000), column, slack);
    EXPECT_NEAR(b.at(5000), flange, slack); // and reappears in the two layers above
    EXPECT_NEAR(b.at(6000), flange, slack);
    EXPECT_NEAR(b.at(7000), column, slack);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZCompensateShapely,
                         ::testing::Values(ShapelyRow{"OneLayerNoPreserving", Overhangs, 1, 0, 200},
                                           ShapelyRow{"OneLayerPreserveOne", Overhangs, 1, 1, 200},
                                           ShapelyRow{"TwoLayersPreserveTwo", Overhangs, 2, 2, 200},
                                           ShapelyRow{"WideTolerance", Overhangs, 1, 2, 1500},
                                           ShapelyRow{"FlangePreserveOne", Flange, 1, 1, 200},
                                           ShapelyRow{"FlangeTwoLayersPreserveThree", Flange, 2, 3, 300}),
                         [](auto const& info) { return std::string(info.param.what); });

// A plate two layers thick on a column, compensated by two layers: both plate layers lose the plate
// beyond the column. The lower plate layer's loss is lost again in the layer above, so it preserves
// nothing into the column's top layer; only the upper one's would, past the top.
TEST(ZCompensate, AnAreaLostAgainInTheLayerAboveIsNotPreserved)
{
    // The column is 6000 wide at 1000 to 3000 and again at 6000; the plate, 18000 wide, fills 4000
    // and 5000.
    M2DSliceStack input = Stacked({{12000, 18000, 3}, {6000, 24000, 2}, {12000, 18000, 1}});
    M2DSliceStack out;
    ASSERT_TRUE(Compensate(input, out, Counts(2, 1)));
    double const column = 6000.0 * 6000.0;
    auto const a = Areas(out);
    EXPECT_NEAR(a.at(4000), column, AreaTolerance(200));
    EXPECT_NEAR(a.at(5000), column, AreaTolerance(200));
    // Preserving starts two layers above a loss, as many as the compensation. The loss at 4000
    // would thus return here if it were not lost again at 5000, and the loss at 5000 would land on
    // 7000, above the last layer.
    EXPECT_NEAR(a.at(6000), column, AreaTolerance(200));
}

// Records what reaches the debug facility.
class Recorder : public M2DSliceDebugUtilities::IDebugExport
{
public:
    // Sets drop repeats and order, so they show which names occurred; the counter below shows how
    // often a contour layer arrived.
    std::set<std::string> projects, labels;
    int layers = 0;
    void SetCurrentProject(std::string const& name, std::int64_t) override { projects.insert(name); }
    void SetCurrentScene(std::string const&, std::int64_t) override {}
    void Add(M2DSliceContourLayer const&, std::string const& label) override
    {
        labels.insert(label);
        ++layers;
    }
    void Add(M2DSliceContour const&, std::string const&) override {}
    void Add(M2DSliceVectorLayer const&, std::string const&) override {}
    void Add(M2DSliceVectorBlock const&, std::string const&) override {}
    void Flush(bool) override {}
};

TEST(ZCompensate, DebuggingReportsEveryLayerAndChangesNothing)
{
    M2DSliceStack input = Stacked(Overhangs());
    M2DSliceStack plain, debugged;
    ASSERT_TRUE(Compensate(input, plain, Counts(1, 1), false));
    // Created after the plain run and passed to nothing: its existence is all the debugged run
    // needs to report to it.
    Recorder recorder;
    ASSERT_TRUE(Compensate(input, debugged, Counts(1, 1), true));
    EXPECT_EQ(recorder.projects, std::set<std::string>{"ZCompensator"});
    EXPECT_EQ(recorder.labels, (std::set<std::string>{"Input", "Removed", "Out1", "Guarantee", "Out2"}));
    // Nine layers of the part, each reported once under each of the five labels, make 45.
    EXPECT_EQ(recorder.layers, 9 * 5);
    EXPECT_EQ(Outlines(debugged), Outlines(plain));
}

TEST(ZCompensate, AnOutputWithEarlierLayersGetsEachFootprintAtItsOwnHeight)
{
    M2DSliceStack input = Stacked(Overhangs());
    M2DSliceStack fresh, used;
    ASSERT_TRUE(Compensate(input, fresh, Counts(1, 2)));
    // A layer below the part and one between two of its heights, which an index would mistake for part
    // layers.
    slicetest::AddContour(*used.AddSlicePosition(-5000)->GetBorderUpdate(), slicetest::RectCW(0, 0, 10, 10));
    slicetest::AddContour(*used.AddSlicePosition(4500)->GetBorderUpdate(), slicetest::RectCW(0, 0, 10, 10));
    ASSERT_TRUE(Compensate(input, used, Counts(1, 2)));
    // Nine part layers and the two foreign ones: a part layer written at a wrong height would
    // change the count or the outlines compared below.
    ASSERT_EQ(used.GetNumSlices(), 11u);
    // The 10 x 10 square must come through with its exact area, so no tolerance is used.
    EXPECT_EQ(slicetest::MaterialArea(used.GetSliceAtPosition(-5000)->GetBorder()), 100.0);
    EXPECT_EQ(slicetest::MaterialArea(used.GetSliceAtPosition(4500)->GetBorder()), 100.0);
    // The foreign layers have to go first, since the outlines of the whole stacks are compared.
    used.RemoveSlicePosition(-5000);
    used.RemoveSlicePosition(4500);
    EXPECT_EQ(Outlines(used), Outlines(fresh));
}

TEST(ZCompensate, ASecondRunStartsWithoutTheFirstRunsAreas)
{
    M2DSliceStack first = Stacked({{0, 20000, 5}});
    M2DSliceStack second = Stacked(Overhangs());
    M2DSliceStack outFirst, outSecond, reference;
    // The same operator object serves both runs, with new stacks set in between; the five-layer
    // slab of the first run must leave no trace in the second.
    ZComp op;
    op.SetParameters(Counts(1, 2));
    op.GetDebugging()->enabled = false;
    op.SetInput(&first);
    op.SetOutput(&outFirst);
    ASSERT_TRUE(op.Operate(nullptr));
    op.SetInput(&second);
    op.SetOutput(&outSecond);
    ASSERT_TRUE(op.Operate(nullptr));
    ASSERT_NE(op.GetRemovedAreas(), nullptr);
    EXPECT_EQ(op.GetRemovedAreas()->GetNumSlices(), second.GetNumSlices());
    ASSERT_TRUE(Compensate(second, reference, Counts(1, 2)));
    EXPECT_EQ(Outlines(outSecond), Outlines(reference));
}

TEST(ZCompensate, CancellingReturnsFalseAndKeepsTheLayersWrittenBefore)
{
    M2DSliceStack input = Stacked(Overhangs());
    M2DSliceStack out;
    EXPECT_FALSE(Compensate(input, out, Counts(1, 1), false, std::make_shared<CancelAfter>(3)));
    // The bounds do not fix how many layers get written before the stop, only that there is at
    // least one and that some are missing.
    EXPECT_GT(out.GetNumSlices(), 0u);
    EXPECT_LT(out.GetNumSlices(), input.GetNumSlices());
}

TEST(ZCompensate, MissingStacksAndBadLayerCountsAreRefused)
{
    M2DSliceStack input = Stacked({{0, 20000, 2}});
    M2DSliceStack out;
    ZComp op;
    // Neither stack is set here, and only the output is missing at the next throw, so each check
    // is met separately.
    EXPECT_THROW(op.Operate(nullptr), std::invalid_argument);
    op.SetInput(&input);
    EXPECT_THROW(op.Operate(nullptr), std::invalid_argument);
    op.SetOutput(&out);
    // Each row breaks one count and keeps the other valid. The rows show that 1001 and 5000 are
    // too many, not where the limits lie.
    for (auto const& p : {Counts(-1, 0), Counts(1, -2), Counts(1001, 0), Counts(1, 5000)})
    {
        op.SetParameters(p);
        EXPECT_THROW(op.Operate(nullptr), std::invalid_argument);
    }
    // A refusal comes before the first write, so the output is still empty.
    EXPECT_EQ(out.GetNumSlices(), 0u);
    EXPECT_EQ(ZComp::Parameters().tolerance, 200);
}
} // namespace
