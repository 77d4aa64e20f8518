// Three-dimensional offsets of slice stacks: vertical unions and intersections, the ellipsoid's layers
// above a grown box checked against the closed form and Clipper's round offset, and the refusals.

#include "SupportStackTestSupport.h"

#include "common/progress/IProgressDelegate.h"
#include "common/progress/IProgressInfo.h"
#include "slices/processing/M2DSliceStackOperatorOffset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

using namespace slicetest;

namespace
{
constexpr std::int64_t T = 2000;

// Layer i of a stack of 9 layers at z = 10 t ... 18 t: a 2 mm square shifted by 1 mm per layer in x.
void Shifted(M2DSliceStack& stack)
{
    FillStack(stack, 10 * T, T, 9, [](int i) { return std::vector<Poly>{Square(10000 * i, 0, 20000)}; });
}

// Area of the union (or intersection) of the shifted squares i - reach ... i + reach that exist.
double ShiftedArea(int i, int reach, bool unite)
{
    int lo = std::max(0, i - reach), hi = std::min(8, i + reach);
    if (!unite && (i - reach < 0 || i + reach > 8))
        return 0; // a neighbour beyond the stack is empty
    if (lo > hi)
        return 0;
    double const width = unite ? 20000.0 + 10000.0 * (hi - lo) : std::max(0.0, 20000.0 - 10000.0 * (hi - lo));
    return width * 20000.0;
}

struct VerticalRow
{
    char const* name;
    std::int64_t zOffset;
    int reach;
    bool unite;
    unsigned long extra; // layers added on each side
};

class VerticalOffset : public ::testing::TestWithParam<VerticalRow>
{
};

TEST_P(VerticalOffset, JoinsTheLayersWithinReach)
{
    VerticalRow const& row = GetParam();
    M2DSliceStack input, output;
    Shifted(input);
    M2DSliceStackOperatorOffset op;
    op.inputStack = &input;
    op.outputStack = &output;
    op.xyOffset = 0;
    op.zOffset = row.zOffset;
    op.Operate(nullptr);
    EXPECT_EQ(op.layerReach, row.reach);
    ASSERT_EQ(output.GetNumSlices(), 9 + 2 * row.extra);
    for (unsigned long k = 0; k < output.GetNumSlices(); ++k)
    {
        int const i = int(k) - int(row.extra); // input index
        EXPECT_EQ(output.GetSlice(k)->GetZArea().z, (10 + i) * T);
        EXPECT_NEAR(MaterialArea(output.GetSlice(k)->GetBorder()), ShiftedArea(i, row.reach, row.unite), 1.0)
            << "output layer " << k;
    }
    // The input is left as it was.
    ASSERT_EQ(input.GetNumSlices(), 9u);
    for (unsigned long i = 0; i < 9; ++i)
        EXPECT_EQ(MaterialArea(input.GetSlice(i)->GetBorder()), 20000.0 * 20000.0);
}

INSTANTIATE_TEST_SUITE_P(StackOffset, VerticalOffset,
                         ::testing::Values(VerticalRow{"GrowsByUnionOfTwoEachSide", -2 * T, 2, true, 2},
                                           VerticalRow{"ShrinksByIntersectionOfTwoEachSide", 2 * T, 2, false, 0},
                                           VerticalRow{"ReachZeroBelowOneLayer", -T + 1, 0, true, 0},
                                           VerticalRow{"ZeroZOffsetIsReachZero", 0, 0, true, 0}),
                         [](::testing::TestParamInfo<VerticalRow> const& info) { return std::string(info.param.name); });

double RoundedSquare(double s, double g)
{
    return (s + 2 * g) * (s + 2 * g) - (4 - std::numbers::pi) * g * g;
}

// A box of side `side` and 10 layers (z = 0 ... 9 t) put into `input` and offset by `op` into `output`.
void OffsetBox(M2DSliceStackOperatorOffset& op, M2DSliceStack& input, M2DSliceStack& output, std::int64_t side,
               std::int64_t xyOffset, std::int64_t zOffset)
{
    FillStack(input, 0, T, 10, [side](int) { return std::vector<Poly>{Square(0, 0, side)}; });
    op.inputStack = &input;
    op.outputStack = &output;
    op.xyOffset = xyOffset;
    op.zOffset = zOffset;
    op.Operate(nullptr);
}

TEST(StackOffset, GrownBoxLayersAboveTheTopFollowTheEllipsoidAndClipper)
{
    // A 20 mm box of 10 layers grown by a sphere of 1 mm (R = h).
    std::int64_t const s = 200000, R = 10000;
    M2DSliceStack input, output;
    M2DSliceStackOperatorOffset op;
    OffsetBox(op, input, output, s, R, -R);
    EXPECT_EQ(op.extraLayers, 5);
    ASSERT_EQ(output.GetNumSlices(), 20u);
    for (int k = 0; k <= 5; ++k)
    {
        double const dz = double(k * T);
        double const u = std::trunc(std::sqrt(double(R * R) - dz * dz));
        std::int64_t const z = 9 * T + k * T;
        double const got = AreaAt(output, z);
        // Arcs are chords within 0.05 mm: the shortfall is at most that tolerance along the arc.
        double const arcTolerance = 2 * std::numbers::pi * u * 500;
        EXPECT_NEAR(got, RoundedSquare(double(s), u), arcTolerance + 4 * s) << "dz " << dz;
        ClipperLib::ClipperOffset clipper(2.0, 500);
        clipper.AddPath(ToClipper(Square(0, 0, s)), ClipperLib::jtRound, ClipperLib::etClosedPolygon);
        ClipperLib::Paths solution;
        clipper.Execute(solution, u);
        EXPECT_NEAR(got, ClipperArea(solution), arcTolerance + 4 * s) << "dz " << dz;
        // Below the box the same layers by symmetry.
        EXPECT_NEAR(AreaAt(output, -k * T), got, 4 * s) << "dz " << dz;
        // The straight sides move out by the truncated half-width itself.
        std::int64_t right = 0;
        M2DSliceContourLayer const& border = output.GetSliceAtPosition(long(z))->GetBorder();
        for (M2DSliceContour const* c = border.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        {
            M2DSliceContourPoint const* p = c->GetFirstPoint();
            for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
                right = std::max(right, std::int64_t(p->x));
        }
        EXPECT_EQ(right, s / 2 + std::int64_t(u)) << "dz " << dz;
    }
}

TEST(StackOffset, ShrinkingBoxLosesItsEndLayersAndShrinksInside)
{
    std::int64_t const s = 200000, R = 10000;
    M2DSliceStack input, output;
    M2DSliceStackOperatorOffset op;
    OffsetBox(op, input, output, s, R, 2 * T);
    ASSERT_EQ(output.GetNumSlices(), 10u);
    EXPECT_EQ(AreaAt(output, 0), 0);
    EXPECT_EQ(AreaAt(output, 9 * T), 0);
    // Inside, the sphere's full half-width |R| applies at dz = 0.
    EXPECT_NEAR(AreaAt(output, 5 * T), double(s - 2 * R) * double(s - 2 * R), 4 * s);
}

struct SingleRow
{
    char const* name;
    std::int64_t xyOffset, zOffset;
    double area;
};

class SingleLayer : public ::testing::TestWithParam<SingleRow>
{
};

TEST_P(SingleLayer, IsOffsetInThePlaneOnly)
{
    SingleRow const& row = GetParam();
    M2DSliceStack input, output;
    FillStack(input, 5 * T, T, 1, [](int) { return std::vector<Poly>{Square(0, 0, 100000)}; });
    M2DSliceStackOperatorOffset op;
    op.inputStack = &input;
    op.outputStack = &output;
    op.xyOffset = row.xyOffset;
    op.zOffset = row.zOffset;
    op.Operate(nullptr);
    EXPECT_EQ(op.layerReach, 0);
    ASSERT_EQ(output.GetNumSlices(), 1u);
    EXPECT_NEAR(AreaAt(output, 5 * T), row.area, 4 * 100000 * 20);
}

INSTANTIATE_TEST_SUITE_P(StackOffset, SingleLayer,
                         ::testing::Values(SingleRow{"GrowsWithANegativeZOffset", 5000, -5 * T, RoundedSquare(100000, 5000)},
                                           SingleRow{"GrowsWithZeroZOffset", -5000, 0, RoundedSquare(100000, 5000)},
                                           SingleRow{"ShrinksWithAPositiveZOffset", 5000, 3 * T, 90000.0 * 90000.0}),
                         [](::testing::TestParamInfo<SingleRow> const& info) { return std::string(info.param.name); });

// Records the progress scope it is given.
class RecordingDelegate : public TrevSDK::Common::IProgressDelegate
{
public:
    std::string id;
    unsigned long long maximum = 0, last = 0;
    bool cancellable = true;
    void OnProgressStart(TrevSDK::Common::IProgressInfo const& info) override
    {
        id = info.GetProgressId();
        maximum = info.GetMaxValue();
        cancellable = info.CanBeCancelled();
    }
    void OnProgressUpdate(TrevSDK::Common::IProgressInfo const& info) override { last = info.GetValue(); }
    void OnProgressFinish(TrevSDK::Common::IProgressInfo const& info) override { last = info.GetValue(); }
    bool IsProgressCancelled() const override { return false; }
    std::shared_ptr<IProgressDelegate> OnProgressNesting(TrevSDK::Common::IProgressInfo const&) override
    {
        return nullptr;
    }
    void OnProgressNotify(std::string const&, boost::any const&) override {}
};

TEST(StackOffset, ReportsOneStepPerOutputLayer)
{
    M2DSliceStack input, output;
    Shifted(input);
    auto delegate = std::make_shared<RecordingDelegate>();
    M2DSliceStackOperatorOffset op;
    op.inputStack = &input;
    op.outputStack = &output;
    op.zOffset = -T;
    op.Operate(delegate);
    EXPECT_EQ(delegate->id, "Trev2DSlices.M2DSliceStackOperatorOffset.Operate");
    EXPECT_EQ(delegate->maximum, 11u);
    EXPECT_EQ(delegate->last, 11u);
    EXPECT_FALSE(delegate->cancellable);
}

TEST(StackOffset, RefusesAMissingOrFilledOutputStack)
{
    M2DSliceStack input, output;
    Shifted(input);
    M2DSliceStackOperatorOffset op;
    EXPECT_THROW(op.Operate(nullptr), std::invalid_argument);
    op.inputStack = &input;
    EXPECT_THROW(op.Operate(nullptr), std::invalid_argument);
    op.outputStack = &input;
    EXPECT_THROW(op.Operate(nullptr), std::invalid_argument);
    output.AddSlicePosition(long(0));
    op.outputStack = &output;
    EXPECT_THROW(op.Operate(nullptr), std::invalid_argument);
    EXPECT_EQ(output.GetNumSlices(), 1u);
}
} // namespace
