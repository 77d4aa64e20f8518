#include "slices/processingvroni/M2DSliceCenterLineCalculator.h"

#include "slices/centerline/BorderConnectionFilter.h"
#include "slices/centerline/MOperatorCenterLine2DVroni.h"
#include "slices/centerline/ParallelismFilter.h"
#include "slices/centerline/PeaksFilter.h"
#include "slices/centerline/RadiusFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <typeinfo>
#include <vector>

using M2DSliceUtilities::CenterLineCalculator;
using M2DSliceUtilities::CenterLineCalculatorFactory;
using M2DSliceUtilities::MedialAxisCalculatorFactoryFDM;

namespace
{
struct P
{
    long x, y;
};

M2DSliceContour* Add(M2DSliceContourLayer& layer, std::vector<P> const& points, bool outer = true, bool closed = true)
{
    M2DSliceContour* c = layer.AddNewContour();
    for (P const& p : points)
        c->AppendPoint(p.x, p.y);
    c->SetOuter(outer);
    c->SetClosed(closed);
    return c;
}

std::vector<P> Rect(long x0, long y0, long x1, long y1)
{
    return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
}

std::vector<P> Polygon(int n, double r, bool reverse)
{
    std::vector<P> out;
    for (int i = 0; i < n; ++i)
    {
        double const a = (reverse ? -1.0 : 1.0) * 2.0 * 3.141592653589793 * i / n;
        out.push_back({std::lround(r * std::cos(a)), std::lround(r * std::sin(a))});
    }
    return out;
}

double Length(M2DSliceContour const& c)
{
    double len = 0.0;
    M2DSliceContourPoint const* p = c.GetFirstPoint();
    std::uint64_t const n = c.IsClosed() ? c.GetNumPoints() : c.GetNumPoints() - 1;
    for (std::uint64_t i = 0; i < n; ++i, p = p->next)
        len += std::hypot(double(p->next->x - p->x), double(p->next->y - p->y));
    return len;
}

// A calculator that records, per run, the filter types and the contours handed to the operator.
class ProbeCalculator : public CenterLineCalculator
{
public:
    using CenterLineCalculator::CenterLineCalculator;
    struct RunRecord
    {
        std::vector<std::string> filters;
        std::size_t contours = 0;
        std::vector<std::uint64_t> pointCounts;
    };
    std::vector<RunRecord> runs;

protected:
    void _OnOperatorReady(MOperatorCenterLine2DVroni const& op, std::size_t run) override
    {
        EXPECT_EQ(run, runs.size());
        RunRecord record;
        for (CenterLine2D::FilterBase* f : op.GetFilters())
        {
            if (dynamic_cast<CenterLine2D::ParallelismFilter*>(f))
                record.filters.push_back("parallelism");
            else if (dynamic_cast<CenterLine2D::RadiusFilter*>(f))
                record.filters.push_back("radius");
            else if (dynamic_cast<CenterLine2D::PeaksFilter*>(f))
                record.filters.push_back("peaks");
            else if (dynamic_cast<CenterLine2D::BorderConnectionFilter*>(f))
                record.filters.push_back("border");
        }
        CenterLineBorder const& border = op.GetCenterLineInfo()->border;
        record.contours = border.GetNumContours();
        for (auto const* c = border.GetFirstContour(); c != nullptr; c = c->GetNextContour())
            record.pointCounts.push_back(c->GetNumPoints());
        runs.push_back(record);
    }
};
} // namespace

TEST(CenterLineCalculator, EmptyInputSucceedsAndLeavesTheOutputAlone)
{
    M2DSliceContourLayer input, output;
    Add(output, Rect(0, 0, 10, 10));
    auto calculator = MedialAxisCalculatorFactoryFDM().CreateMedialAxisCalculator();
    EXPECT_TRUE(calculator->CalculateMedialAxis(input, output));
    EXPECT_EQ(output.GetNumContours(), 1u);
    M2DSliceMedialAxis::MedialAxisInfo info;
    EXPECT_TRUE(calculator->CalculateMedialAxis(input, info));
    EXPECT_EQ(info.GetNumContours(), 0u);
}

TEST(CenterLineCalculator, FdmSetRunsOnceWithParallelismRadiusAndPeaks)
{
    ProbeCalculator calculator(MedialAxisCalculatorFactoryFDM::GetParameters());
    M2DSliceContourLayer input, output;
    Add(input, Rect(0, 0, 8000, 200000));
    EXPECT_TRUE(calculator.CalculateMedialAxis(input, output));
    ASSERT_EQ(calculator.runs.size(), 1u);
    EXPECT_EQ(calculator.runs[0].filters, (std::vector<std::string>{"parallelism", "radius", "peaks"}));
}

TEST(CenterLineCalculator, FactoriesMakeNewCalculatorsWithTheirSets)
{
    auto fdm = MedialAxisCalculatorFactoryFDM().CreateMedialAxisCalculator();
    auto* calculator = dynamic_cast<CenterLineCalculator*>(fdm.get());
    ASSERT_NE(calculator, nullptr);
    ASSERT_EQ(calculator->GetParameterSets().size(), 1u);
    CenterLineCalculator::Parameters const& p = calculator->GetParameterSets()[0];
    EXPECT_TRUE(p.useParallelismFilter && p.useRadiusFilter && p.usePeaksFilter && !p.useBorderConnectionFilter);
    EXPECT_EQ(p.parallelismMinLength, 2000u);
    EXPECT_EQ(p.parallelismMaxAngle, 60.0);
    EXPECT_EQ(p.radiusFilterLimit, 100000);
    EXPECT_EQ(p.peaksAngle, 60.0);
    EXPECT_EQ(p.borderConnectionMaxLength, 1200u);
    EXPECT_EQ(p.reservedValue, 0);

    CenterLineCalculator::Parameters a, b;
    b.peaksAngle = 45.0;
    CenterLineCalculatorFactory factory(std::vector<CenterLineCalculator::Parameters>{a, b});
    auto first = factory.CreateMedialAxisCalculator();
    auto second = factory.CreateMedialAxisCalculator();
    EXPECT_NE(first.get(), second.get());
    auto* made = dynamic_cast<CenterLineCalculator*>(first.get());
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->GetParameterSets().size(), 2u);
    EXPECT_EQ(made->GetParameterSets()[1].peaksAngle, 45.0);
    CenterLineCalculator::Parameters const defaults;
    EXPECT_EQ(defaults.parallelismMaxAngle, 30.0);
    EXPECT_EQ(defaults.radiusFilterLimit, 0);
}

// The switches of a set decide which filters the run's operator gets, always in the same order.
TEST(CenterLineCalculator, EachSwitchAppendsItsFilterInTheFixedOrder)
{
    struct Row
    {
        bool parallelism, radius, peaks, border;
        std::vector<std::string> filters;
    };
    for (Row const& row :
         {Row{true, true, true, true, {"parallelism", "radius", "peaks", "border"}},
          Row{false, false, false, true, {"border"}}, Row{false, true, false, true, {"radius", "border"}},
          Row{false, false, false, false, {}}})
    {
        CenterLineCalculator::Parameters p;
        p.useParallelismFilter = row.parallelism;
        p.useRadiusFilter = row.radius;
        p.usePeaksFilter = row.peaks;
        p.useBorderConnectionFilter = row.border;
        p.radiusFilterLimit = 100000;
        ProbeCalculator calculator(p);
        M2DSliceContourLayer input, output;
        Add(input, Rect(0, 0, 8000, 200000));
        EXPECT_TRUE(calculator.CalculateMedialAxis(input, output));
        ASSERT_EQ(calculator.runs.size(), 1u);
        EXPECT_EQ(calculator.runs[0].filters, row.filters);
        EXPECT_GE(output.GetNumContours(), 1u);
    }
    // A factory of one set makes calculators of that set alone.
    CenterLineCalculator::Parameters one;
    one.peaksAngle = 12.5;
    auto made = CenterLineCalculatorFactory(one).CreateMedialAxisCalculator();
    auto* calculator = dynamic_cast<CenterLineCalculator*>(made.get());
    ASSERT_NE(calculator, nullptr);
    ASSERT_EQ(calculator->GetParameterSets().size(), 1u);
    EXPECT_EQ(calculator->GetParameterSets()[0].peaksAngle, 12.5);
}

// A second set sees only the outer contours without a centre line of the first run, without holes.
TEST(CenterLineCalculator, LaterSetSeesOnlyOuterContoursLeftWithoutCentreLine)
{
    CenterLineCalculator::Parameters first;
    first.useParallelismFilter = true;
    first.useRadiusFilter = true;
    first.usePeaksFilter = false;
    first.radiusFilterLimit = 10000;
    CenterLineCalculator::Parameters second;
    second.useParallelismFilter = second.useRadiusFilter = second.usePeaksFilter = false;
    std::vector<CenterLineCalculator::Parameters> sets{first, second};
    ProbeCalculator calculator(sets);
    M2DSliceContourLayer input, output;
    Add(input, Rect(0, 0, 100000, 100000));                     // wide square: nothing survives the radius
    Add(input, Rect(40000, 40000, 60000, 60000), false);        // its hole
    Add(input, Rect(200000, 0, 210000, 200000));                // thin wall: keeps its centre line
    EXPECT_TRUE(calculator.CalculateMedialAxis(input, output));
    ASSERT_EQ(calculator.runs.size(), 2u);
    EXPECT_EQ(calculator.runs[0].contours, 3u);
    EXPECT_EQ(calculator.runs[1].contours, 1u);
    EXPECT_EQ(calculator.runs[1].pointCounts, (std::vector<std::uint64_t>{4}));
    EXPECT_TRUE(calculator.runs[1].filters.empty());
    // The first run's wall line and the second run's four half-diagonals (as three contours: two
    // diagonals through the centre, and the other two).
    std::size_t inWall = 0, inSquare = 0;
    for (M2DSliceContour const* c = output.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        long const x = c->GetFirstPoint()->x;
        (x >= 200000 ? inWall : inSquare) += 1;
    }
    EXPECT_EQ(inWall, 1u);
    EXPECT_GE(inSquare, 2u);
}

TEST(CenterLineCalculator, OuterContourWithHoleGoesToTheOperatorTogether)
{
    ProbeCalculator calculator(MedialAxisCalculatorFactoryFDM::GetParameters());
    M2DSliceContourLayer input, output;
    Add(input, Polygon(64, 50000, false));
    Add(input, Polygon(64, 40000, true), false);
    EXPECT_TRUE(calculator.CalculateMedialAxis(input, output));
    ASSERT_EQ(calculator.runs.size(), 1u);
    EXPECT_EQ(calculator.runs[0].contours, 2u);
}

TEST(CenterLineCalculator, MedialAxisInfoFormFailsOnOpenContoursAndFillsOtherwise)
{
    auto calculator = MedialAxisCalculatorFactoryFDM().CreateMedialAxisCalculator();
    M2DSliceContourLayer open;
    Add(open, Rect(0, 0, 1000, 1000), true, false);
    M2DSliceMedialAxis::MedialAxisInfo info;
    EXPECT_FALSE(calculator->CalculateMedialAxis(open, info));
    EXPECT_EQ(info.GetNumContours(), 0u);
    M2DSliceContourLayer square;
    Add(square, Rect(0, 0, 1000, 1000));
    EXPECT_TRUE(calculator->CalculateMedialAxis(square, info));
    EXPECT_GE(info.GetNumContours(), 2u); // unfiltered: the four half-diagonals
}

// A strip 1000 wide along x with a diamond bulge to y = +-H about x = 0, and only the radius filter, at a
// limit of 1000: it takes out the centre line where the clearance exceeds 1000, round the bulge's middle,
// and puts back a stretch taken out no longer than half the limit. At H = 1500 the stretch is short enough
// and the centre line stays as it is (the line along the strip and the branches to the corners: four
// pieces); at H = 2000 it is cut out and the pieces on either side stay (six).
TEST(CenterLineCalculator, TheRadiusFilterRestoresStretchesUpToHalfItsLimit)
{
    for (auto [H, pieces] : {std::pair{1500L, 4u}, std::pair{2000L, 6u}})
    {
        CenterLineCalculator::Parameters p;
        p.useParallelismFilter = false;
        p.usePeaksFilter = false;
        p.useRadiusFilter = true;
        p.radiusFilterLimit = 1000;
        M2DSliceContourLayer input, output;
        Add(input, {{-5000, -500},
                    {-5000, 500},
                    {-1500, 500},
                    {0, H},
                    {1500, 500},
                    {5000, 500},
                    {5000, -500},
                    {1500, -500},
                    {0, -H},
                    {-1500, -500}});
        CenterLineCalculator calculator(p);
        ASSERT_TRUE(calculator.CalculateMedialAxis(input, output)) << H;
        EXPECT_EQ(output.GetNumContours(), pieces) << H;
    }
}

// A 1 mm square whose centre line is four border branches of 7071 meeting at its middle. With the
// border-connection filter alone and a limit far above the whole line, every branch goes and nothing is
// left: the calculator does not ask the filter to keep a point for a contour whose centre line vanishes.
TEST(CenterLineCalculator, AShortBorderBranchedCentreLineVanishesWhole)
{
    CenterLineCalculator::Parameters p;
    p.useParallelismFilter = false;
    p.usePeaksFilter = false;
    p.useRadiusFilter = false;
    p.useBorderConnectionFilter = true;
    p.borderConnectionMaxLength = 100000;
    M2DSliceContourLayer input, output;
    Add(input, Rect(0, 0, 10000, 10000));
    CenterLineCalculator calculator(p);
    EXPECT_TRUE(calculator.CalculateMedialAxis(input, output));
    EXPECT_EQ(output.GetNumContours(), 0u);
    // With the default limit of 1200, below every branch, the centre line stays.
    CenterLineCalculator::Parameters defaults;
    defaults.useParallelismFilter = defaults.usePeaksFilter = defaults.useRadiusFilter = false;
    defaults.useBorderConnectionFilter = true;
    M2DSliceContourLayer kept;
    CenterLineCalculator(defaults).CalculateMedialAxis(input, kept);
    EXPECT_GE(kept.GetNumContours(), 1u);
}

TEST(CenterLineCalculator, CrossingInputFails)
{
    auto calculator = MedialAxisCalculatorFactoryFDM().CreateMedialAxisCalculator();
    M2DSliceContourLayer input, output;
    Add(input, Rect(0, 0, 10000, 10000));
    Add(input, Rect(5000, 5000, 15000, 15000));
    EXPECT_FALSE(calculator->CalculateMedialAxis(input, output));
    EXPECT_EQ(output.GetNumContours(), 0u);
}

struct WallRow
{
    long width;  // w, internal units (0.5 to 1.2 mm)
    long length; // L, internal units (10 to 30 mm)
};

class FdmWall : public ::testing::TestWithParam<WallRow>
{
};

// A w x L rectangle gives one open centre line of length L - w at height w/2.
TEST_P(FdmWall, GivesOneCentreLineOfLengthLMinusW)
{
    long const w = GetParam().width, L = GetParam().length;
    M2DSliceContourLayer input, output;
    Add(input, Rect(0, 0, L, w));
    auto calculator = MedialAxisCalculatorFactoryFDM().CreateMedialAxisCalculator();
    ASSERT_TRUE(calculator->CalculateMedialAxis(input, output));
    ASSERT_EQ(output.GetNumContours(), 1u);
    M2DSliceContour const& line = *output.GetFirstContour();
    EXPECT_FALSE(line.IsClosed());
    EXPECT_NEAR(Length(line), double(L - w), 2.0);
    M2DSliceContourPoint const* p = line.GetFirstPoint();
    for (std::uint64_t i = 0; i < line.GetNumPoints(); ++i, p = p->next)
        EXPECT_NEAR(double(p->y), w / 2.0, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Table, FdmWall,
                         ::testing::Values(WallRow{5000, 100000}, WallRow{8000, 200000}, WallRow{12000, 300000},
                                           WallRow{7777, 123457}, WallRow{5000, 300000}));

struct AnnulusRow
{
    double inner;     // r, internal units
    double thickness; // t, internal units
};

class FdmAnnulus : public ::testing::TestWithParam<AnnulusRow>
{
};

// An annulus between concentric 256-gons gives one closed loop at radius r + t/2 (within the sagittas).
TEST_P(FdmAnnulus, GivesOneClosedLoopInTheMiddle)
{
    double const r = GetParam().inner, t = GetParam().thickness;
    M2DSliceContourLayer input, output;
    Add(input, Polygon(256, r + t, false));
    Add(input, Polygon(256, r, true), false);
    auto calculator = MedialAxisCalculatorFactoryFDM().CreateMedialAxisCalculator();
    ASSERT_TRUE(calculator->CalculateMedialAxis(input, output));
    ASSERT_EQ(output.GetNumContours(), 1u);
    M2DSliceContour const& loop = *output.GetFirstContour();
    EXPECT_TRUE(loop.IsClosed());
    double const sagitta = (r + t) * (1.0 - std::cos(3.141592653589793 / 256.0));
    M2DSliceContourPoint const* p = loop.GetFirstPoint();
    for (std::uint64_t i = 0; i < loop.GetNumPoints(); ++i, p = p->next)
        EXPECT_NEAR(std::hypot(double(p->x), double(p->y)), r + t / 2.0, sagitta + 2.0);
}

INSTANTIATE_TEST_SUITE_P(Table, FdmAnnulus,
                         ::testing::Values(AnnulusRow{100000, 8000}, AnnulusRow{200000, 5000},
                                           AnnulusRow{150000, 12000}));

// Two calculators of separate factory calls on two threads give what a serial run gives.
TEST(CenterLineCalculator, TwoCalculatorsOnTwoThreadsMatchASerialRun)
{
    M2DSliceContourLayer a, b;
    Add(a, Polygon(256, 108000, false));
    Add(a, Polygon(256, 100000, true), false);
    for (int i = 0; i < 10; ++i)
        Add(b, Rect(i * 20000, 0, i * 20000 + 8000, 150000));
    auto flatten = [](M2DSliceContourLayer const& layer) {
        std::vector<long> out;
        for (M2DSliceContour const* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        {
            out.push_back(c->IsClosed() ? -1 : -2);
            M2DSliceContourPoint const* p = c->GetFirstPoint();
            for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
            {
                out.push_back(p->x);
                out.push_back(p->y);
            }
        }
        return out;
    };
    MedialAxisCalculatorFactoryFDM factory;
    auto run = [&](M2DSliceContourLayer const& input) {
        M2DSliceContourLayer output;
        EXPECT_TRUE(factory.CreateMedialAxisCalculator()->CalculateMedialAxis(input, output));
        return flatten(output);
    };
    auto const serialA = run(a), serialB = run(b);
    ASSERT_FALSE(serialA.empty());
    ASSERT_FALSE(serialB.empty());
    auto calcA = factory.CreateMedialAxisCalculator(), calcB = factory.CreateMedialAxisCalculator();
    std::vector<std::vector<long>> outA, outB;
    std::thread ta([&] {
        for (int i = 0; i < 4; ++i)
        {
            M2DSliceContourLayer output;
            calcA->CalculateMedialAxis(a, output);
            outA.push_back(flatten(output));
        }
    });
    std::thread tb([&] {
        for (int i = 0; i < 4; ++i)
        {
            M2DSliceContourLayer output;
            calcB->CalculateMedialAxis(b, output);
            outB.push_back(flatten(output));
        }
    });
    ta.join();
    tb.join();
    for (auto const& o : outA)
        EXPECT_EQ(o, serialA);
    for (auto const& o : outB)
        EXPECT_EQ(o, serialB);
}

// A 3 x 3 grid of square holes at 5 mm pitch in 0.8 mm walls: the centre lines are the walls' middle lines,
// eight lines of 15 mm, meeting straight through the crossings; at the outer corners and where an inner wall
// meets the outer one they bend round the holes' corners (parabolas), which shortens them by under 2 %.
TEST(CenterLineCalculator, GridOfWallsGivesTheWallsMiddleLines)
{
    long const wall = 8000, pitch = 50000, cells = 3, side = cells * pitch + wall;
    M2DSliceContourLayer input, output;
    Add(input, Rect(0, 0, side, side));
    for (long i = 0; i < cells; ++i)
        for (long j = 0; j < cells; ++j)
            Add(input, Rect(wall + i * pitch, wall + j * pitch, (i + 1) * pitch, (j + 1) * pitch), false);
    auto calculator = MedialAxisCalculatorFactoryFDM().CreateMedialAxisCalculator();
    ASSERT_TRUE(calculator->CalculateMedialAxis(input, output));
    double total = 0.0;
    for (M2DSliceContour const* c = output.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        total += Length(*c);
        M2DSliceContourPoint const* p = c->GetFirstPoint();
        for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
        {
            // Away from the junctions, on a middle line: x or y at 4000 + k * 50000.
            auto nearJunction = [&](long v) {
                long const k = (v + pitch / 2) / pitch;
                return v >= k * pitch - wall && v <= k * pitch + 2 * wall;
            };
            if (nearJunction(p->x) && nearJunction(p->y))
                continue;
            auto offLine = [&](long v) {
                long const k = (v - wall / 2 + pitch / 2) / pitch;
                return std::labs(v - (wall / 2 + k * pitch));
            };
            EXPECT_LE(std::min(offLine(p->x), offLine(p->y)), 1) << p->x << "," << p->y;
        }
    }
    EXPECT_LE(total, 8.0 * cells * pitch + 8.0);
    EXPECT_GE(total, 8.0 * cells * pitch * 0.98);
}
