// Contexts, options, the slice-stack operator and the z scales.
#include "SlicerTestSupport.h"

#include "common/shared/MInternalUnits.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "slices/slicer/MOperatorCreateSliceStack.h"
#include "slices/slicer/ZScales.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

using SlicerTest::CancellingDelegate;
using SlicerTest::RecordingSliceable;

// Checks the slicing contexts, the unit-dependent option defaults, the operator that fills slice
// stacks and the linear z scale. The context tests use contexts directly or through a minimal
// sliceable that keeps what its hook was handed. The operator tests share a fixture whose
// recording sliceable logs its hook calls as strings, so the order of check, begin, slicing and
// end is read from that log. Progress formats and z scales are tables of rows, run one by one
// through parameterized tests.
TEST(SliceContexts, AlignmentFillsTheListOrTheSingleTarget)
{
    M2DSlice a, b;
    ISliceable::ContextSlice onlyTarget;
    onlyTarget.target = &a;
    onlyTarget.Align();
    ASSERT_EQ(onlyTarget.targets.size(), 1u);
    EXPECT_EQ(onlyTarget.targets[0], &a);

    // With a list and no single target, the first list entry becomes the target, so the order of
    // the list matters: b, not a.
    ISliceable::ContextSlice onlyList;
    onlyList.targets = {&b, &a};
    onlyList.Align();
    EXPECT_EQ(onlyList.target, &b);

    // With neither set, the list must stay empty rather than gain a null entry, because slicing
    // hooks loop over the targets and dereference them.
    ISliceable::ContextSlice neither;
    neither.Align();
    EXPECT_TRUE(neither.targets.empty());
    EXPECT_EQ(neither.target, nullptr);
}

TEST(SliceContexts, SubContextsTakeARangeOfTargetsAndNoMessages)
{
    M2DSlice s[4];
    ISliceable::ContextSlice parent;
    parent.targets = {&s[0], &s[1], &s[2], &s[3]};
    parent.zArea.SetZ(500);
    parent.errors = {"kept in parent"};
    // The range is half open: 1 to 3 takes s[1] and s[2].
    ISliceable::ContextSlice sub(parent, 1, 3);
    EXPECT_EQ(sub.targets, (std::vector<M2DSlice*>{&s[1], &s[2]}));
    EXPECT_EQ(sub.zArea.z, 500);
    EXPECT_TRUE(sub.errors.empty());
    // The sub-context's single target is not filled on construction; that is left to aligning.
    EXPECT_EQ(sub.target, nullptr);
    // A reversed range gives an empty list, not an error.
    EXPECT_TRUE(ISliceable::ContextSlice(parent, 3, 1).targets.empty());

    sub.errors = {"a", "b"};
    // Appending twice shows that messages are added as they come: nothing is replaced and repeats
    // are kept.
    parent.AppendErrors(sub);
    parent.AppendErrors(sub);
    EXPECT_EQ(parent.errors, (std::vector<std::string>{"kept in parent", "a", "b", "a", "b"}));

    std::vector<M2DSliceZArea> areas(2);
    M2DSliceStack stacks[3];
    ISliceable::ContextSliceStack stackParent;
    stackParent.targets = {&stacks[0], &stacks[1], &stacks[2]};
    stackParent.zAreas = &areas;
    stackParent.zAreaTypeInfo.Thickness = 77;
    ISliceable::ContextSliceStack stackSub(stackParent, 0, 2);
    EXPECT_EQ(stackSub.targets.size(), 2u);
    // The z areas are shared by address, not copied, so the vector must outlive the parent and its
    // sub-contexts.
    EXPECT_EQ(stackSub.zAreas, &areas);
    EXPECT_EQ(stackSub.zAreaTypeInfo.Thickness, 77);
}

namespace
{
// Overrides only what every sliceable must: its extremes and the slicing of one z area, which records
// the targets the hook was handed.
class MinimalSliceable : public ISliceable
{
public:
    // The hooks are const, so what they saw has to be kept in mutable members.
    mutable M2DSlice const* seenTarget = nullptr;
    mutable std::vector<M2DSlice*> seenTargets;

protected:
    void _OnGetExtremes(std::int64_t& xMin, std::int64_t& xMax, std::int64_t& yMin, std::int64_t& yMax,
                        std::int64_t& zMin, std::int64_t& zMax) const override
    {
        xMin = yMin = zMin = 0;
        xMax = yMax = zMax = 10;
    }
    bool _OnSliceContext(ContextSlice& context) const override
    {
        seenTarget = context.target;
        seenTargets = context.targets;
        return true;
    }
};
} // namespace

// The defaults of the other hooks, and the public slicing call aligning the context before its hook.
TEST(SliceContexts, DefaultHooksAndAlignmentBeforeTheHook)
{
    MinimalSliceable sliceable;
    EXPECT_EQ(sliceable.GetNumPreferredTargets(), 1u);
    ISliceable::ContextPreSliceCheck check{};
    EXPECT_TRUE(sliceable.PreSliceCheck(check));
    EXPECT_TRUE(check.errors.empty());
    M2DSliceStack stack;
    ISliceable::ContextSliceStack stackContext;
    stackContext.targets = {&stack};
    sliceable.CreateSliceStackBegin(stackContext);
    sliceable.CreateSliceStackEnd(stackContext);
    EXPECT_TRUE(stackContext.errors.empty());
    EXPECT_EQ(stack.GetNumSlices(), 0u);

    M2DSlice a, b;
    // Only the single target is set, so finding it in the list inside the hook proves that the
    // public call aligned first.
    ISliceable::ContextSlice single;
    single.target = &a;
    ASSERT_TRUE(sliceable.SliceContext(single));
    EXPECT_EQ(sliceable.seenTargets, (std::vector<M2DSlice*>{&a}));
    // Here target and list disagree. The list wins: its first entry b replaces a before the hook
    // runs.
    ISliceable::ContextSlice list;
    list.target = &a;
    list.targets = {&b, &a};
    ASSERT_TRUE(sliceable.SliceContext(list));
    EXPECT_EQ(sliceable.seenTarget, &b);
    ISliceable::ContextSlice neither;
    ASSERT_TRUE(sliceable.SliceContext(neither));
    EXPECT_EQ(sliceable.seenTarget, nullptr);
    EXPECT_TRUE(sliceable.seenTargets.empty());

    // A stack sub-context over an empty range has no targets; appending an empty context adds nothing.
    EXPECT_TRUE(ISliceable::ContextSliceStack(stackContext, 1, 1).targets.empty());
    stackContext.errors = {"x"};
    ISliceable::ContextSliceStack quiet;
    stackContext.AppendErrors(quiet);
    EXPECT_EQ(stackContext.errors, (std::vector<std::string>{"x"}));
    // A stack context's messages go after its own, in their order.
    quiet.errors = {"y", "z"};
    stackContext.AppendErrors(quiet);
    EXPECT_EQ(stackContext.errors, (std::vector<std::string>{"x", "y", "z"}));
}

TEST(SliceOptions, MillimetreDefaultsFollowTheInternalUnits)
{
    auto* units = TrevSDK::Common::MInternalUnits::GetInstance();
    // The expected 100 and 500 are 0.01 mm and 0.05 mm at 10000 units per millimetre, the setting
    // this test starts from. At 1000 units they become 10 and 50.
    StlBaseSliceOptions atDefault;
    EXPECT_EQ(atDefault.triangleDistance, 100);
    EXPECT_EQ(atDefault.graphToContours.thicknessMinimum, -1);
    EXPECT_EQ(atDefault.graphToContours.tolerance, -1);
    EXPECT_EQ(atDefault.graphToContours.toleranceMinimal, 500);
    double const saved = units->GetInternalUnitsPerMm();
    ASSERT_TRUE(units->Set(1000));
    StlBaseSliceOptions coarse;
    ASSERT_TRUE(units->Set(1090)); // 10.9 and 54.5 units: rounded to the nearest, halves away from zero
    StlBaseSliceOptions odd;
    // The units object is one shared instance, so the old value goes back before the checks. The
    // options keep what they computed on construction, so the restored value does not change them.
    units->Set(saved);
    EXPECT_EQ(coarse.triangleDistance, 10);
    EXPECT_EQ(coarse.graphToContours.toleranceMinimal, 50);
    EXPECT_EQ(odd.triangleDistance, 11);
    EXPECT_EQ(odd.graphToContours.toleranceMinimal, 55);
}

// Gives each operator test a fresh sliceable, stack and operator. The operator holds plain
// pointers to the other two, which are declared before it and so are destroyed after it.
class SliceStackOperator : public ::testing::Test
{
protected:
    SliceStackOperator()
    {
        op.sliceable = &sliceable;
        op.SetTarget(&stack);
        // A thickness must be set, because Operate throws on zero.
        op.zAreaTypeInfo.Thickness = 100;
    }
    RecordingSliceable sliceable;
    M2DSliceStack stack;
    MOperatorCreateSliceStack op;
};

TEST_F(SliceStackOperator, OneSlicePerZAreaWithTheBorderTypeAndHooksInOrder)
{
    ASSERT_TRUE(op.Operate(nullptr));
    std::vector<M2DSliceZArea> expected;
    // The expected heights come from the list function itself, called with the sliceable's z
    // extremes, 0 to 1000, and the operator's own z area type.
    Create2DSliceZAreaList(expected, 0, 1000, op.zAreaTypeInfo);
    ASSERT_EQ(stack.GetNumSlices(), expected.size());
    EXPECT_EQ(sliceable.calls.front(), "check");
    EXPECT_EQ(sliceable.calls[1], "begin:1");
    EXPECT_EQ(sliceable.calls.back(), "end");
    for (unsigned long i = 0; i < stack.GetNumSlices(); ++i)
    {
        M2DSlice const* s = stack.GetSlice(i);
        EXPECT_EQ(s->GetZArea().z, expected[i].z);
        EXPECT_EQ(s->GetZArea().zTop, expected[i].zTop);
        ASSERT_EQ(s->GetBorder().GetNumContours(), 1u);
        EXPECT_EQ(s->GetBorder().GetFirstContour()->GetTypeInfo(),
                  M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder));
    }
}

TEST_F(SliceStackOperator, RefusedCheckTouchesNoStack)
{
    // A refused check is an ordinary false, not an exception, and neither begin nor end is called
    // after it.
    sliceable.passCheck = false;
    EXPECT_FALSE(op.Operate(nullptr));
    EXPECT_EQ(stack.GetNumSlices(), 0u);
    EXPECT_EQ(sliceable.calls, std::vector<std::string>{"check"});
}

TEST_F(SliceStackOperator, TwoTargetsGetOneSliceEachPerZArea)
{
    M2DSliceStack second;
    op.SetTargets({&stack, &second});
    ASSERT_TRUE(op.Operate(nullptr));
    EXPECT_EQ(stack.GetNumSlices(), second.GetNumSlices());
    // Both stacks are served by the same slicing call, so each recorded call must have had two
    // targets.
    for (std::size_t n : sliceable.targetCounts)
        EXPECT_EQ(n, 2u);
    for (unsigned long i = 0; i < stack.GetNumSlices(); ++i)
        EXPECT_EQ(stack.GetSlice(i)->GetZArea().z, second.GetSlice(i)->GetZArea().z);
}

TEST_F(SliceStackOperator, ZRangeIsOrderedAndEqualValuesKeepTheOldRange)
{
    op.SetZRange({500, 100});
    EXPECT_TRUE(op.hasZRange);
    EXPECT_EQ(op.zRangeMin, 100);
    EXPECT_EQ(op.zRangeMax, 500);
    // An equal pair spans no height and is ignored, so 100 to 500 stays in force.
    op.SetZRange({300, 300});
    EXPECT_EQ(op.zRangeMin, 100);
    EXPECT_EQ(op.zRangeMax, 500);
    ASSERT_TRUE(op.Operate(nullptr));
    // The count is unsigned: on an empty stack, subtracting 1 below would wrap to a huge index.
    ASSERT_GT(stack.GetNumSlices(), 0u);
    // The end layers only have to touch the range, so the top of the first and the bottom of the
    // last are compared, not their z.
    EXPECT_GE(stack.GetSlice(0ul)->GetZArea().zTop, 100);
    EXPECT_LE(stack.GetSlice(stack.GetNumSlices() - 1)->GetZArea().zBottom, 500);
}

TEST_F(SliceStackOperator, RangeOutsideTheExtremesStillCallsBeginAndEnd)
{
    // The sliceable ends at 1000, so this range shares no height with it. Begin and end must still
    // come as a pair.
    op.SetZRange({5000, 6000});
    ASSERT_TRUE(op.Operate(nullptr));
    EXPECT_LE(stack.GetNumSlices(), 1u);
    EXPECT_EQ(sliceable.calls[1], "begin:1");
    EXPECT_EQ(sliceable.calls.back(), "end");
}

TEST_F(SliceStackOperator, EmptyEndLayersAreRemovedAndInnerOnesKept)
{
    // Layers below 200, above 700 and the one at 400 have no content. The outer ones are trimmed
    // away, while 400 lies between filled layers and must stay so that the stack has no gap.
    sliceable.emptyAt = [](std::int64_t z) { return z < 200 || z > 700 || z == 400; };
    ASSERT_TRUE(op.Operate(nullptr));
    ASSERT_GT(stack.GetNumSlices(), 2u);
    EXPECT_EQ(stack.GetSlice(0ul)->GetZArea().z, 200);
    EXPECT_EQ(stack.GetSlice(stack.GetNumSlices() - 1)->GetZArea().z, 700);
    EXPECT_NE(stack.GetSliceAtPosition(400), nullptr);
}

TEST_F(SliceStackOperator, CancellationStopsBeforeTheNextZArea)
{
    auto cancelled = std::make_shared<CancellingDelegate>(true);
    try
    {
        op.Operate(cancelled);
        FAIL() << "no exception";
    }
    catch (std::runtime_error const& e)
    {
        EXPECT_STREQ(e.what(), "Slicing aborted");
    }
    EXPECT_EQ(sliceable.calls, (std::vector<std::string>{"check", "begin:1"}));

    RecordingSliceable later;
    auto delegate = std::make_shared<CancellingDelegate>(false);
    // The log reaches five entries with the third slice, after check and begin. That slice is
    // finished, the fourth never starts and end is not called, hence three recorded target counts.
    later.onSlice = [&delegate, &later] {
        if (later.calls.size() == 5)
            delegate->Cancel();
    };
    op.sliceable = &later;
    EXPECT_THROW(op.Operate(delegate), std::runtime_error);
    EXPECT_EQ(later.targetCounts.size(), 3u);
    EXPECT_NE(later.calls.back(), "end");
}

TEST_F(SliceStackOperator, MissingSettingsAreClearErrors)
{
    // The settings are added one at a time, so each call fails on the next one absent: sliceable,
    // target, then thickness. All of this happens before any hook is called.
    MOperatorCreateSliceStack none;
    EXPECT_THROW(none.Operate(nullptr), std::invalid_argument);
    none.sliceable = &sliceable;
    EXPECT_THROW(none.Operate(nullptr), std::invalid_argument);
    none.SetTarget(&stack);
    EXPECT_THROW(none.Operate(nullptr), std::invalid_argument); // thickness 0
    EXPECT_TRUE(sliceable.calls.empty());
}

// A format with its expected verdict. The line is compared only for valid rows, so refused rows
// leave it empty.
struct FormatRow
{
    char const* format; // progress format
    bool valid;         // accepted
    char const* line;   // rendered for z area 3 of 7
};

class ProgressFormat : public ::testing::TestWithParam<FormatRow>
{
};

TEST_P(ProgressFormat, OnlyTheDocumentedConversionsAreAccepted)
{
    FormatRow const& row = GetParam();
    if (row.valid)
        EXPECT_EQ(MOperatorCreateSliceStack::FormatProgress(row.format, 3, 7), row.line);
    else
        EXPECT_THROW(MOperatorCreateSliceStack::FormatProgress(row.format, 3, 7), std::invalid_argument);
}

// The leading %s renders as nothing, and %% gives one percent sign. Refused are a single count, a
// %s that is not first or comes twice, %n, %d and a lone percent sign at the end.
INSTANTIATE_TEST_SUITE_P(Rows, ProgressFormat,
                         ::testing::Values(FormatRow{"%sLayer %lu of %lu\n", true, "Layer 3 of 7\n"},
                                           FormatRow{"%s%llu/%llu 100%%", true, "3/7 100%"},
                                           FormatRow{"no conversions", true, "no conversions"},
                                           FormatRow{"%s%lu", false, ""}, FormatRow{"%lu %lu %s", false, ""},
                                           FormatRow{"%s%n%lu", false, ""},
                                           FormatRow{"%s%lu%lu%s", false, ""}, FormatRow{"%s%d%d", false, ""},
                                           FormatRow{"%s%lu%", false, ""}));

// One progress line per z area on standard output, counting from 1; none without a format.
TEST_F(SliceStackOperator, PrintsOneProgressLinePerZArea)
{
    std::vector<M2DSliceZArea> areas;
    Create2DSliceZAreaList(areas, 0, 1000, op.zAreaTypeInfo);
    ASSERT_GT(areas.size(), 2u);
    std::string expected;
    for (std::size_t i = 1; i <= areas.size(); ++i)
        expected += "Layer " + std::to_string(i) + " of " + std::to_string(areas.size()) + "\n";
    op.progressFormat = "%sLayer %lu of %lu\n";
    ::testing::internal::CaptureStdout();
    bool const done = op.Operate(nullptr);
    // The capture is ended before the assertion, which could otherwise leave the test with
    // standard output still redirected.
    std::string const printed = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(done);
    EXPECT_EQ(printed, expected);

    M2DSliceStack quiet;
    op.SetTarget(&quiet);
    op.progressFormat.clear();
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(op.Operate(nullptr));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST_F(SliceStackOperator, BadProgressFormatFailsBeforeSlicing)
{
    op.progressFormat = "%s%s%s";
    EXPECT_THROW(op.Operate(nullptr), std::invalid_argument);
    // Not even the check hook ran, so the format is validated ahead of everything the sliceable
    // sees.
    EXPECT_TRUE(sliceable.calls.empty());
}

// A scale, a height and both results. Each result is computed from z itself; inverse is not the
// way back from forward.
struct ZScaleRow
{
    double factor, gradient;
    std::int64_t z;
    std::int64_t forward, inverse; // TransformZ(z), TransformZInverse(z)
};

class LinearZScaleRows : public ::testing::TestWithParam<ZScaleRow>
{
};

TEST_P(LinearZScaleRows, MapsAsTheFactorAtTheGivenHeight)
{
    ZScaleRow const& r = GetParam();
    LinearZScale scale(r.factor, r.gradient);
    EXPECT_EQ(scale.TransformZ(r.z), r.forward);
    EXPECT_EQ(scale.TransformZInverse(r.z), r.inverse);
}

INSTANTIATE_TEST_SUITE_P(Rows, LinearZScaleRows,
                         ::testing::Values(ZScaleRow{1, 0, 12345, 12345, 12345}, ZScaleRow{0.5, 0, 15, 7, 30},
                                           ZScaleRow{0.5, 0, -15, -7, -30}, ZScaleRow{0.5, 0, 7, 3, 14},
                                           ZScaleRow{1, 0.001, 1000, 2000, 500},
                                           ZScaleRow{1, 0.001, 2000, 6000, 666}));

TEST(LinearZScale, ZeroOrUnboundedFactorsAreClearErrors)
{
    EXPECT_DOUBLE_EQ(LinearZScale(1, 0.001).GetScalingFactor(1000), 2.0);
    EXPECT_DOUBLE_EQ(LinearZScale().GetScalingFactor(-5), 1.0);
    EXPECT_THROW(LinearZScale(0, 0).TransformZInverse(10), std::domain_error);
    EXPECT_THROW(LinearZScale(std::nan(""), 0).TransformZInverse(10), std::domain_error);
    // The product 1e306 is still a finite double but far beyond a 64-bit length, so the range is
    // checked as well as finiteness.
    EXPECT_THROW(LinearZScale(1e300, 0).TransformZ(1000000), std::domain_error);
    // 2^32 x 2^31 is 2^63, one beyond the largest length; its negative is the smallest one.
    EXPECT_THROW(LinearZScale(4294967296.0, 0).TransformZ(2147483648LL), std::domain_error);
    EXPECT_EQ(LinearZScale(4294967296.0, 0).TransformZ(-2147483648LL),
              std::numeric_limits<std::int64_t>::min());
}
