// The offset corrector with the tests' own medial-axis calculator.
#include "slices/processing/M2DSliceOperatorOffsetCorrector.h"

#include "MedialAxisTestCalculator.h"
#include "SliceProcessingTestSupport.h"
#include "slices/processing/M2DSliceOffset.h"

#include <gtest/gtest.h>

#include <cmath>

using slicetest::RectCW;

namespace
{
using slicetest::VoronoiCalculator;

class Factory : public M2DSliceMedialAxis::IMedialAxisCalculatorFactory
{
public:
    boost::shared_ptr<M2DSliceMedialAxis::ICalculator> CreateMedialAxisCalculator() override
    {
        ++made;
        return boost::shared_ptr<M2DSliceMedialAxis::ICalculator>(new VoronoiCalculator);
    }
    int made = 0;
};

struct Corrected
{
    M2DSliceContourLayer original, offset;
    M2DSliceOperatorOffsetCorrector corrector;

    Corrected(std::vector<slicetest::Poly> const& polys, std::int64_t d, bool offsetGiven = true)
    {
        slicetest::AddPolys(original, polys);
        for (M2DSliceContour* k = original.GetFirstContour(); k != nullptr; k = k->GetNextContour())
            k->SetOuter(slicetest::MaterialArea(*k) > 0); // counter-clockwise ones are holes
        M2DSliceOperatorOffsetCorrector::Parameters p;
        p.offsetDistance = d;
        corrector.SetParameters(p);
        corrector.SetBorderOriginal(original);
        if (offsetGiven)
        {
            M2DSliceUtilities::M2dOffsetParameters op = M2DSliceUtilities::GetDefaultOffsetParametersRounded();
            op.thickness.value = 100;
            M2DSliceUtilities::Offset2D(original, offset, long(d), &op);
            corrector.SetBorderOffset(offset);
        }
        corrector.SetMedialAxisCalculator(boost::shared_ptr<M2DSliceMedialAxis::ICalculator>(new VoronoiCalculator));
        corrector.GetDebugging().enabled = false;
    }
};

std::size_t NumPoints(M2DSliceContourLayer const& layer) { return layer.GetNumPointsTotal(); }
} // namespace

TEST(OffsetCorrector, WideRectangleNeedsNoCorrection)
{
    Corrected c({RectCW(0, 0, 50000, 30000)}, 2000);
    double const before = slicetest::MaterialArea(c.offset);
    EXPECT_TRUE(c.corrector.Operate());
    EXPECT_EQ(c.corrector.GetBlockedPaths()->GetNumContours(), 0u);
    for (auto const& island : c.corrector.GetIslands())
        EXPECT_LT(island.status, 2);
    EXPECT_NEAR(slicetest::MaterialArea(c.offset), before, 1.0);
    EXPECT_EQ(c.corrector.GetBorderOffset(), &c.offset);
}

TEST(OffsetCorrector, WithoutCalculatorNothingChanges)
{
    Corrected c({RectCW(0, 0, 50000, 3000)}, 2000);
    c.corrector.SetMedialAxisCalculator({});
    std::size_t const before = NumPoints(c.offset);
    EXPECT_FALSE(c.corrector.Operate());
    EXPECT_EQ(NumPoints(c.offset), before);

    auto factory = boost::shared_ptr<Factory>(new Factory);
    M2DSliceOperatorOffsetCorrector::SetDefaultMedialAxisCalculatorFactory(factory);
    EXPECT_TRUE(c.corrector.Operate());
    EXPECT_TRUE(c.corrector.Operate()); // the calculator made stays set
    EXPECT_EQ(factory->made, 1);
    M2DSliceOperatorOffsetCorrector::SetDefaultMedialAxisCalculatorFactory({});
}

TEST(OffsetCorrector, ThinWallGetsAPathOnItsCentreLine)
{
    // A 0.3 mm wall: the 0.2 mm inward offset loses it entirely.
    Corrected c({RectCW(0, 0, 100000, 3000)}, 2000);
    ASSERT_EQ(c.offset.GetNumContours(), 0u);
    ASSERT_TRUE(c.corrector.Operate());
    M2DSliceContourLayer const& out = *c.corrector.GetBorderOffset();
    ASSERT_GT(out.GetNumContours(), 0u);
    std::int64_t xMin = INT64_MAX, xMax = INT64_MIN;
    for (M2DSliceContour const* k = out.GetFirstContour(); k != nullptr; k = k->GetNextContour())
        for (slicetest::Pt const& p : slicetest::Points(*k))
        {
            EXPECT_NEAR(double(p.y), 1500.0, 1.0);
            xMin = std::min(xMin, p.x), xMax = std::max(xMax, p.x);
        }
    EXPECT_NEAR(double(xMin), 1500.0, 2.0); // the centre line ends half a width from the ends
    EXPECT_NEAR(double(xMax), 98500.0, 2.0);
}

// With debugging the corrector shows its layers under their labels, in the order of its steps, and corrects
// as it does without.
TEST(OffsetCorrector, DebuggingShowsTheLayersOfEachStepAndChangesNothing)
{
    Corrected plain({RectCW(0, 0, 100000, 3000)}, 2000);
    ASSERT_TRUE(plain.corrector.Operate());
    slicetest::RecordingDebugExport recorder;
    Corrected debugged({RectCW(0, 0, 100000, 3000)}, 2000);
    debugged.corrector.GetDebugging().enabled = true;
    ASSERT_TRUE(debugged.corrector.Operate());
    EXPECT_EQ(recorder.projects["DebugOffsetCorrector"], 1);
    std::vector<std::string> const first{"Input",           "Initial",           "CorrectedResult",
                                         "AfterInsert",     "BlockedPath",       "BlockedPathOffset",
                                         "MedialAxisInput", "MedialAxis",        "MedialAxisTrimmed",
                                         "SimulatedResult", "Initial",           "MedialAxisInput",
                                         "MedialAxis",      "MedialAxisTrimmed", "AfterInsert",
                                         "SimulatedResult", "CorrectedResult"};
    EXPECT_EQ(recorder.order, first);
    ASSERT_EQ(debugged.corrector.GetBorderOffset()->GetNumContours(), plain.corrector.GetBorderOffset()->GetNumContours());
    EXPECT_EQ(slicetest::Points(*debugged.corrector.GetBorderOffset()->GetFirstContour()),
              slicetest::Points(*plain.corrector.GetBorderOffset()->GetFirstContour()));
}

// The same wall on the other side of the block: whichever end of the centre line is near the offset
// border's corner, the corner is joined to that end.
TEST(OffsetCorrector, AWallOnEitherSideIsJoinedAtItsNearEnd)
{
    for (bool mirrored : {false, true})
    {
        auto x = [&](std::int64_t v) { return mirrored ? 280000 - v : v; };
        slicetest::Poly shape{{x(0), 0},           {x(0), 200000},      {x(280000), 200000},
                              {x(280000), 198500}, {x(200000), 198500}, {x(200000), 0}};
        if (mirrored)
            std::reverse(shape.begin(), shape.end()); // clockwise again
        Corrected c({shape}, 2000);
        ASSERT_TRUE(c.corrector.Operate());
        slicetest::Pt const corner{x(198000), 198000};
        bool joined = false;
        for (M2DSliceContour const* k = c.corrector.GetBlockedPaths()->GetFirstContour(); k != nullptr;
             k = k->GetNextContour())
        {
            slicetest::Poly const pts = slicetest::Points(*k);
            for (std::size_t i = 0; i + 1 < pts.size(); ++i)
                if (pts[i] == corner || pts[i + 1] == corner)
                {
                    joined = true;
                    EXPECT_LT(std::hypot(double(pts[i + 1].x - pts[i].x), double(pts[i + 1].y - pts[i].y)), 9000.0)
                        << mirrored;
                }
        }
        EXPECT_TRUE(joined) << mirrored;
    }
}

TEST(OffsetCorrector, WallOnABlockJoinsTheOffsetBorder)
{
    // A 20 mm block whose top side runs on as a 0.15 mm wall of 8 mm; the wall's root lies within twice
    // the extension reach of the offset border's corner, so its path joins the offset border there.
    slicetest::Poly const shape{{0, 0},           {0, 200000},      {280000, 200000},
                                {280000, 198500}, {200000, 198500}, {200000, 0}};
    Corrected c({shape}, 2000);
    ASSERT_TRUE(c.corrector.Operate());
    // The longest blocked path runs on the wall's centre line over most of its length.
    double longest = 0;
    for (M2DSliceContour const* k = c.corrector.GetBlockedPaths()->GetFirstContour(); k != nullptr;
         k = k->GetNextContour())
    {
        slicetest::Poly const pts = slicetest::Points(*k);
        for (std::size_t i = 1; i < pts.size(); ++i)
            if (pts[i].y == pts[i - 1].y && std::abs(pts[i].y - 199250) <= 1)
                longest = std::max(longest, double(std::abs(pts[i].x - pts[i - 1].x)));
    }
    EXPECT_GT(longest, 75000.0);
    // No path runs inside the offset border, and a path joined to its corner reaches it from its near end.
    for (M2DSliceContour const* k = c.corrector.GetBlockedPaths()->GetFirstContour(); k != nullptr;
         k = k->GetNextContour())
    {
        slicetest::Poly const pts = slicetest::Points(*k);
        for (slicetest::Pt const& q : pts)
            EXPECT_FALSE(q.x > 2000 && q.x < 198000 && q.y > 2000 && q.y < 198000) << q.x << "," << q.y;
        for (std::size_t i = 0; i + 1 < pts.size(); ++i)
            if (pts[i] == slicetest::Pt{198000, 198000} || pts[i + 1] == slicetest::Pt{198000, 198000})
                EXPECT_LT(std::hypot(double(pts[i + 1].x - pts[i].x), double(pts[i + 1].y - pts[i].y)), 9000.0);
    }
    // The contour that reaches out to the wall's end is the offset border's own contour.
    M2DSliceContourLayer const& out = *c.corrector.GetBorderOffset();
    M2DSliceContour const* reaching = nullptr;
    for (M2DSliceContour const* k = out.GetFirstContour(); k != nullptr; k = k->GetNextContour())
        for (slicetest::Pt const& p : slicetest::Points(*k))
            if (std::abs(p.x - 279250) <= 2 && std::abs(p.y - 199250) <= 2)
                reaching = k;
    ASSERT_NE(reaching, nullptr);
    slicetest::Poly const pts = slicetest::Points(*reaching);
    EXPECT_NE(std::find(pts.begin(), pts.end(), slicetest::Pt{2000, 2000}), pts.end());
    EXPECT_NE(std::find(pts.begin(), pts.end(), slicetest::Pt{198000, 198000}), pts.end());
}

TEST(OffsetCorrector, SharpCornerGetsAPathTowardsItsTip)
{
    // A 30 degree spike on a block.
    double const half = std::tan(15.0 * M_PI / 180.0) * 60000;
    slicetest::Poly const spike{{0, 0}, {0, 40000}, {40000, 40000}, {40000, 20000 + std::int64_t(half)},
                                {100000, 20000}, {40000, 20000 - std::int64_t(half)}, {40000, 0}};
    for (double factor : {1.0, 100.0})
    {
        Corrected c({spike}, 2000);
        M2DSliceOperatorOffsetCorrector::Parameters p = c.corrector.GetParameters();
        p.correctionFactor = factor;
        p.insertIntoOffset = false;
        c.corrector.SetParameters(p);
        ASSERT_TRUE(c.corrector.Operate());
        int corners = 0;
        for (auto const& island : c.corrector.GetIslands())
            corners += island.status == M2DSliceOperatorIslandEvaluate::CornerBeyondLimit ? 1 : 0;
        ASSERT_GE(corners, 1);
        M2DSliceContour const* path = c.corrector.GetBlockedPaths()->GetFirstContour();
        ASSERT_NE(path, nullptr);
        slicetest::Poly const pts = slicetest::Points(*path);
        ASSERT_EQ(pts.size(), 2u);
        if (factor == 1.0)
        {
            // d before the tip, on the way from the tip to the offset vertex: as far from the vertex as the
            // tip less d
            EXPECT_NEAR(std::hypot(double(pts[1].x - 100000), double(pts[1].y - 20000)), 2000.0, 1.5);
            EXPECT_NEAR(std::hypot(double(pts[1].x - pts[0].x), double(pts[1].y - pts[0].y)),
                        std::hypot(double(100000 - pts[0].x), double(20000 - pts[0].y)) - 2000.0, 1.5);
        }
        else
            EXPECT_EQ(pts[0], pts[1]);
        // Not inserted: the paths are further open contours of the offset border.
        bool open = false;
        for (M2DSliceContour const* k = c.offset.GetFirstContour(); k != nullptr; k = k->GetNextContour())
            open = open || !k->IsClosed();
        EXPECT_TRUE(open);
    }
}

// The spike's corner is beyond the limit of a 60 degree threshold only: a threshold of 10 degrees, or no
// corner correction, leaves it without a path.
TEST(OffsetCorrector, TheAngleThresholdAndTheCornerSwitchDecideOnTheCornerPath)
{
    double const half = std::tan(15.0 * M_PI / 180.0) * 60000;
    slicetest::Poly const spike{{0, 0}, {0, 40000}, {40000, 40000}, {40000, 20000 + std::int64_t(half)},
                                {100000, 20000}, {40000, 20000 - std::int64_t(half)}, {40000, 0}};
    struct Row
    {
        double angle;
        bool correct;
        bool path;
    };
    for (Row const& row : {Row{60.0, true, true}, Row{10.0, true, false}, Row{60.0, false, false}})
    {
        Corrected c({spike}, 2000);
        M2DSliceOperatorOffsetCorrector::Parameters p = c.corrector.GetParameters();
        p.angleThreshold = row.angle;
        p.correctSharpCorners = row.correct;
        p.insertIntoOffset = false;
        c.corrector.SetParameters(p);
        ASSERT_TRUE(c.corrector.Operate());
        bool corner = false;
        for (auto const& island : c.corrector.GetIslands())
            corner = corner || island.status == M2DSliceOperatorIslandEvaluate::CornerBeyondLimit;
        EXPECT_EQ(corner, row.angle == 60.0) << row.angle;
        EXPECT_EQ(c.corrector.GetBlockedPaths()->GetNumContours() > 0, row.path) << row.angle << " " << row.correct;
    }
}

// Not inserted, the wall's path is an open contour of the offset border; the simulated toolpath is the band
// of 2 d around it, with its round ends.
TEST(OffsetCorrector, TheSimulatedToolpathOfAnOpenPathIsABandAroundIt)
{
    Corrected c({RectCW(0, 0, 100000, 3000)}, 2000);
    M2DSliceOperatorOffsetCorrector::Parameters p = c.corrector.GetParameters();
    p.insertIntoOffset = false;
    p.computeResultingBorder = true;
    c.corrector.SetParameters(p);
    ASSERT_TRUE(c.corrector.Operate());
    ASSERT_NE(c.corrector.GetBorderResulting(), nullptr);
    double const band = 97000.0 * 4000.0 + M_PI * 2000.0 * 2000.0;
    EXPECT_NEAR(slicetest::MaterialArea(*c.corrector.GetBorderResulting()), band, band * 0.01);
}

TEST(OffsetCorrector, CreatedAndEnlargedOffsetBorders)
{
    Corrected created({RectCW(0, 0, 50000, 30000)}, 2000, false);
    ASSERT_TRUE(created.corrector.Operate());
    ASSERT_NE(created.corrector.GetBorderOffset(), nullptr);
    EXPECT_NEAR(slicetest::MaterialArea(*created.corrector.GetBorderOffset()), 46000.0 * 26000.0, 46000.0 * 4);

    // Created with an additional offset, the border lies d + e inside: its simulated band of 2 d runs from
    // 1000 to 5000 inside the original.
    Corrected createdFurther({RectCW(0, 0, 50000, 30000)}, 2000, false);
    M2DSliceOperatorOffsetCorrector::Parameters q = createdFurther.corrector.GetParameters();
    q.additionalOffset = 1000;
    q.computeResultingBorder = true;
    createdFurther.corrector.SetParameters(q);
    ASSERT_TRUE(createdFurther.corrector.Operate());
    ASSERT_NE(createdFurther.corrector.GetBorderResulting(), nullptr);
    EXPECT_NEAR(slicetest::MaterialArea(*createdFurther.corrector.GetBorderResulting()),
                48000.0 * 28000.0 - 40000.0 * 20000.0, 48000.0 * 28000.0 * 0.01);

    Corrected enlarged({RectCW(0, 0, 50000, 30000)}, 2000);
    M2DSliceOperatorOffsetCorrector::Parameters p = enlarged.corrector.GetParameters();
    p.additionalOffset = 1000;
    p.computeResultingBorder = true;
    enlarged.corrector.SetParameters(p);
    ASSERT_TRUE(enlarged.corrector.Operate());
    EXPECT_NE(enlarged.corrector.GetBorderOffset(), &enlarged.offset);
    EXPECT_NEAR(slicetest::MaterialArea(*enlarged.corrector.GetBorderOffset()), 44000.0 * 24000.0, 44000.0 * 4);
    ASSERT_NE(enlarged.corrector.GetBorderResulting(), nullptr);
    // The simulated toolpath: a band of 2 d around the given offset border.
    EXPECT_NEAR(slicetest::MaterialArea(*enlarged.corrector.GetBorderResulting()),
                50000.0 * 30000.0 - 42000.0 * 22000.0, 50000.0 * 30000.0 * 0.01);
}

TEST(OffsetCorrector, SplitPredicateFlagsBlockedPieces)
{
    M2DSliceContourLayer layer;
    M2DSliceContour* c = slicetest::AddContour(layer, {{0, 0}, {0, 10}, {10, 10}, {10, 0}});
    M2DSliceContourPoint* p = c->GetFirstPoint()->next; // the second and third points are blocked
    p->data = reinterpret_cast<void*>(std::uintptr_t(1));
    p->next->data = reinterpret_cast<void*>(std::uintptr_t(1));
    M2DSliceUtilities::SplitContours(layer, boost::shared_ptr<SplitContourPredicateOffsetCorrector>(
                                                new SplitContourPredicateOffsetCorrector));
    // Split where the tags change: the piece from the last point over the first to the second, and the
    // blocked piece from the second over the third to the last.
    ASSERT_EQ(layer.GetNumContours(), 2u);
    EXPECT_EQ(slicetest::Points(*layer.GetFirstContour()), (slicetest::Poly{{10, 0}, {0, 0}, {0, 10}}));
    EXPECT_FALSE(layer.GetFirstContour()->GetTypeInfo().GetFlag(e2DSliceVectorTypeFlagIsBlockedPath));
    EXPECT_EQ(slicetest::Points(*layer.GetLastContour()), (slicetest::Poly{{0, 10}, {10, 10}, {10, 0}}));
    EXPECT_TRUE(layer.GetLastContour()->GetTypeInfo().GetFlag(e2DSliceVectorTypeFlagIsBlockedPath));
}

// With an additional offset the blocked paths are grown by it into bands and united into the given offset
// border, while the border offset by the sum is the one handed back.
TEST(OffsetCorrector, AnAdditionalOffsetGrowsTheBlockedPathsIntoTheGivenBorder)
{
    Corrected c({RectCW(0, 0, 100000, 3000)}, 2000);
    ASSERT_EQ(c.offset.GetNumContours(), 0u);
    M2DSliceOperatorOffsetCorrector::Parameters p = c.corrector.GetParameters();
    p.additionalOffset = 1000;
    c.corrector.SetParameters(p);
    ASSERT_TRUE(c.corrector.Operate());
    EXPECT_NE(c.corrector.GetBorderOffset(), &c.offset);
    EXPECT_EQ(c.corrector.GetBorderOffset()->GetNumContours(), 0u) << "the wall is lost at 3000 too";
    ASSERT_GT(c.corrector.GetBlockedPaths()->GetNumContours(), 0u);
    // The path runs on the centre line; grown by 1000 to either side it is a closed band 2000 wide.
    ASSERT_GT(c.offset.GetNumContours(), 0u);
    std::int64_t xMin = INT64_MAX, xMax = INT64_MIN, yMin = INT64_MAX, yMax = INT64_MIN;
    for (M2DSliceContour const* k = c.offset.GetFirstContour(); k != nullptr; k = k->GetNextContour())
    {
        EXPECT_TRUE(k->IsClosed());
        for (slicetest::Pt const& q : slicetest::Points(*k))
        {
            xMin = std::min(xMin, q.x), xMax = std::max(xMax, q.x);
            yMin = std::min(yMin, q.y), yMax = std::max(yMax, q.y);
        }
    }
    EXPECT_NEAR(double(yMin), 500.0, 2.0);
    EXPECT_NEAR(double(yMax), 2500.0, 2.0);
    double const length = double(xMax - xMin) - 2000.0; // the path between the rounded ends
    EXPECT_GT(length, 90000.0);
    EXPECT_NEAR(slicetest::MaterialArea(c.offset), 2000.0 * length + M_PI * 1000.0 * 1000.0,
                2000.0 * length * 0.01);
}
// A free wall right of the block's top corner: its centre line ends 0.75 mm from its left end, and is
// joined to the offset border's corner (198000, 198000) when that lies less than twice the extension reach
// (2 (d + 0.05 mm) = 5000) away: 4912 at a gap of 0.2 mm, 5895 at 0.3 mm.
TEST(OffsetCorrector, AFreeWallIsJoinedWithinTwiceTheExtensionReach)
{
    struct Row
    {
        std::int64_t gap, bottom;
        bool left; // the wall left of the block, joined to the corner (2000, 198000)
        bool joined;
    };
    // The last two: the centre line ends (4800, 1400) from the corner, exactly 5000 away.
    for (auto [gap, bottom, left, joined] : {Row{2000, 198500, false, true}, Row{3000, 198500, false, false},
                                             Row{2050, 198650, false, false}, Row{2050, 198650, true, false}})
    {
        slicetest::Poly const wall = left ? RectCW(-80000, bottom, -gap, bottom + 1500)
                                          : RectCW(200000 + gap, bottom, 280000, bottom + 1500);
        slicetest::Pt const corner = left ? slicetest::Pt{2000, 198000} : slicetest::Pt{198000, 198000};
        Corrected c({RectCW(0, 0, 200000, 200000), wall}, 2000);
        ASSERT_TRUE(c.corrector.Operate());
        M2DSliceContour const* path = c.corrector.GetBlockedPaths()->GetFirstContour();
        ASSERT_NE(path, nullptr) << gap;
        slicetest::Poly const pts = slicetest::Points(*path);
        EXPECT_EQ(pts.back() == corner || pts.front() == corner, joined) << gap << " " << left;
        EXPECT_EQ(pts.size(), joined ? 3u : 2u) << gap << " " << left;
    }
}

namespace
{
// The tests' calculator, keeping a copy of each area it is asked for. Given `lines`, it answers with
// them instead, as a centre-line library answers with polylines; given a tag, it leaves it on every
// point it answers with.
class RecordingCalculator : public VoronoiCalculator
{
public:
    bool CalculateMedialAxis(M2DSliceContourLayer const& area, M2DSliceContourLayer& axis) override
    {
        M2DSliceContourLayer copy(area);
        asked.Add(copy, true);
        M2DSliceContourLayer answer;
        if (lines.empty())
            VoronoiCalculator::CalculateMedialAxis(area, answer);
        for (slicetest::Poly const& line : lines)
            slicetest::AddContour(answer, line, false);
        for (M2DSliceContour* c = answer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        {
            M2DSliceContourPoint* p = c->GetFirstPoint();
            for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
                p->data = tag;
        }
        axis.Add(answer, true);
        return true;
    }
    using VoronoiCalculator::CalculateMedialAxis;
    M2DSliceContourLayer asked;
    std::vector<slicetest::Poly> lines;
    void* tag = nullptr;
};

boost::shared_ptr<RecordingCalculator> Recording(M2DSliceOperatorOffsetCorrector& corrector)
{
    auto calculator = boost::shared_ptr<RecordingCalculator>(new RecordingCalculator);
    corrector.SetMedialAxisCalculator(calculator);
    return calculator;
}

struct Extent
{
    std::int64_t xMin = INT64_MAX, yMin = INT64_MAX, xMax = INT64_MIN, yMax = INT64_MIN;
    void Add(slicetest::Pt const& p)
    {
        xMin = std::min(xMin, p.x), yMin = std::min(yMin, p.y);
        xMax = std::max(xMax, p.x), yMax = std::max(yMax, p.y);
    }
};

Extent ExtentOf(M2DSliceContourLayer const& layer)
{
    Extent e;
    for (M2DSliceContour const* k = layer.GetFirstContour(); k != nullptr; k = k->GetNextContour())
        for (slicetest::Pt const& p : slicetest::Points(*k))
            e.Add(p);
    return e;
}
} // namespace

// A 0.15 mm wall standing on the middle of a 20 mm block; the offset by d = 0.2 mm loses it, and the
// block's offset has a peak under the wall's foot. The calculator is asked for the lost area grown by
// d + 1 mm and cut to the border: 12000 around the lost area, down into the block, and no higher than the
// wall (within the offsets' thickness of 100). Its centre line runs down the wall and on between the foot
// corners into the block; the corrector keeps it down to d - 50 below the lost area's edge on the centre
// line, and joins it there to the peak.
TEST(OffsetCorrector, AWallsCentreLineReachesTheOffsetDistanceLess50BelowTheLostArea)
{
    slicetest::Poly const shape{{0, 0},           {0, 200000},      {99250, 200000},  {99250, 280000},
                                {100750, 280000}, {100750, 200000}, {200000, 200000}, {200000, 0}};
    Corrected c({shape}, 2000);
    std::int64_t peak = INT64_MIN; // the offset border's highest vertex under the wall's centre line
    for (M2DSliceContour const* k = c.offset.GetFirstContour(); k != nullptr; k = k->GetNextContour())
        for (slicetest::Pt const& p : slicetest::Points(*k))
            if (p.x == 100000)
                peak = std::max(peak, p.y);
    ASSERT_GT(peak, 198000);
    auto const recording = Recording(c.corrector);
    ASSERT_TRUE(c.corrector.Operate());

    Extent lost;
    std::int64_t edge = INT64_MAX; // the lost area's lowest vertex on the centre line
    for (auto const& island : c.corrector.GetIslands())
        if (island.status == M2DSliceOperatorIslandEvaluate::Other)
            for (slicetest::Pt const& p : slicetest::Points(island.contour))
            {
                lost.Add(p);
                if (p.x == 100000)
                    edge = std::min(edge, p.y);
            }
    ASSERT_EQ(lost.yMax, 280000);
    ASSERT_GT(edge, 200000);
    Extent const asked = ExtentOf(recording->asked);
    EXPECT_NEAR(double(asked.yMin), double(lost.yMin - 12000), 100.0);
    EXPECT_NEAR(double(asked.xMin), double(lost.xMin - 12000), 100.0);
    EXPECT_NEAR(double(asked.xMax), double(lost.xMax + 12000), 100.0);
    EXPECT_EQ(asked.yMax, 280000);

    std::int64_t lowest = INT64_MAX;
    bool joined = false;
    for (M2DSliceContour const* k = c.corrector.GetBlockedPaths()->GetFirstContour(); k != nullptr;
         k = k->GetNextContour())
        for (slicetest::Pt const& p : slicetest::Points(*k))
        {
            EXPECT_EQ(p.x, 100000);
            if (p.y == peak)
                joined = true;
            else
                lowest = std::min(lowest, p.y);
        }
    EXPECT_TRUE(joined);
    EXPECT_NEAR(double(lowest), double(edge - 1950), 100.0);
}

// The simulated toolpath rounds with a tolerance of d / 50: its arcs of radius d turn in the fewest equal
// steps whose chords stay within d / 50 of the arc, at most 2 acos(49 / 50) = 22.96 degrees each, so four
// steps for each quarter turn at the outer corners of the band around a rectangle.
TEST(OffsetCorrector, TheSimulatedToolpathTurnsItsCornersInQuarterCirclesOfFourChords)
{
    Corrected c({RectCW(0, 0, 100000, 60000)}, 2000);
    M2DSliceOperatorOffsetCorrector::Parameters p = c.corrector.GetParameters();
    p.computeResultingBorder = true;
    c.corrector.SetParameters(p);
    ASSERT_TRUE(c.corrector.Operate());
    M2DSliceContourLayer const* band = c.corrector.GetBorderResulting();
    ASSERT_NE(band, nullptr);
    ASSERT_EQ(band->GetNumContours(), 2u);
    slicetest::Poly const outer = slicetest::Points(*band->GetFirstContour());
    EXPECT_EQ(outer.size(), 4u * 5u);
    for (slicetest::Pt const corner :
         {slicetest::Pt{2000, 2000}, {2000, 58000}, {98000, 58000}, {98000, 2000}})
    {
        int onArc = 0;
        for (slicetest::Pt const& q : outer)
            if (std::abs(std::hypot(double(q.x - corner.x), double(q.y - corner.y)) - 2000.0) <= 1.5)
                ++onArc;
        EXPECT_EQ(onArc, 5) << corner.x << "," << corner.y;
    }
}

// The bands grown from the blocked paths are united into the given offset border without reducing the
// result: a point of the given border on the straight line between its neighbours stays.
TEST(OffsetCorrector, TheBandsAreUnitedIntoTheGivenBorderWithoutReduction)
{
    Corrected c({RectCW(0, 0, 100000, 3000), RectCW(0, 10000, 50000, 60000)}, 2000);
    ASSERT_EQ(c.offset.GetNumContours(), 1u); // the block's; the wall is lost
    M2DSliceContour* block = c.offset.GetFirstContour();
    ASSERT_EQ(slicetest::Points(*block),
              (slicetest::Poly{{2000, 12000}, {2000, 58000}, {48000, 58000}, {48000, 12000}}));
    block->InsertAfter(block->GetFirstPoint(), 2000, 35000);
    M2DSliceOperatorOffsetCorrector::Parameters p = c.corrector.GetParameters();
    p.additionalOffset = 1000;
    c.corrector.SetParameters(p);
    ASSERT_TRUE(c.corrector.Operate());
    ASSERT_EQ(c.offset.GetNumContours(), 2u); // the block's and the wall's band
    bool kept = false;
    for (M2DSliceContour const* k = c.offset.GetFirstContour(); k != nullptr; k = k->GetNextContour())
        if (slicetest::Points(*k) ==
            (slicetest::Poly{{2000, 12000}, {2000, 35000}, {2000, 58000}, {48000, 58000}, {48000, 12000}}))
            kept = true;
    EXPECT_TRUE(kept);
}

// With the trimming switched on, the centre line keeps only what lies inside the original border offset
// by the trim threshold: a 0.3 mm wall shrunk by 0.16 mm is gone, and its path with it; shrunk by 0.1 mm,
// or grown, it still holds the path on its centre line.
TEST(OffsetCorrector, TheTrimThresholdKeepsThePathInsideTheBorderOffsetByIt)
{
    struct Row
    {
        bool trim;
        std::int64_t threshold;
        bool path;
    };
    for (Row const& row :
         {Row{false, 1600, true}, Row{true, 1000, true}, Row{true, 1600, false}, Row{true, -1600, true}})
    {
        Corrected c({RectCW(0, 0, 100000, 3000)}, 2000);
        M2DSliceOperatorOffsetCorrector::Parameters p = c.corrector.GetParameters();
        p.trimBlockedPath = row.trim;
        p.trimThreshold = row.threshold;
        p.insertIntoOffset = false;
        c.corrector.SetParameters(p);
        ASSERT_TRUE(c.corrector.Operate());
        EXPECT_EQ(c.corrector.GetBlockedPaths()->GetNumContours() > 0, row.path)
            << row.trim << " " << row.threshold;
    }
}

// Whatever the calculator leaves on its points, the centre-line paths carry tag 0.
TEST(OffsetCorrector, CentreLinePathsCarryTagZero)
{
    Corrected c({RectCW(0, 0, 100000, 3000)}, 2000);
    Recording(c.corrector)->tag = reinterpret_cast<void*>(std::uintptr_t(7));
    M2DSliceOperatorOffsetCorrector::Parameters p = c.corrector.GetParameters();
    p.insertIntoOffset = false;
    c.corrector.SetParameters(p);
    ASSERT_TRUE(c.corrector.Operate());
    ASSERT_GT(c.corrector.GetBlockedPaths()->GetNumContours(), 0u);
    for (M2DSliceContour const* k = c.corrector.GetBlockedPaths()->GetFirstContour(); k != nullptr;
         k = k->GetNextContour())
    {
        M2DSliceContourPoint const* q = k->GetFirstPoint();
        for (std::uint64_t i = 0; i < k->GetNumPoints(); ++i, q = q->next)
            EXPECT_EQ(q->data, nullptr);
    }
}

// A 0.2 mm ring is lost whole; its centre line comes back as an open polyline round the ring, ending
// where it began. The corrector moves its first point 1 left and its last 1 right, so that its ends
// stay apart.
TEST(OffsetCorrector, ACentreLineEndingWhereItBeganHasItsEndsMovedApart)
{
    Corrected c({RectCW(0, 0, 50000, 50000), slicetest::RectCCW(2000, 2000, 48000, 48000)}, 2000);
    ASSERT_EQ(c.offset.GetNumContours(), 0u);
    Recording(c.corrector)->lines = {
        {{1000, 1000}, {1000, 49000}, {49000, 49000}, {49000, 1000}, {1000, 1000}}};
    M2DSliceOperatorOffsetCorrector::Parameters p = c.corrector.GetParameters();
    p.insertIntoOffset = false;
    c.corrector.SetParameters(p);
    ASSERT_TRUE(c.corrector.Operate());
    ASSERT_EQ(c.corrector.GetBlockedPaths()->GetNumContours(), 1u);
    EXPECT_EQ(slicetest::Points(*c.corrector.GetBlockedPaths()->GetFirstContour()),
              (slicetest::Poly{{999, 1000}, {1000, 49000}, {49000, 49000}, {49000, 1000}, {1001, 1000}}));
}

// A free wall above the block's corner, its centre line from (195000, 201750) to (201000, 201750): both
// ends are nearest to the offset border's corner (198000, 198000), both 4802 away (within twice the
// extension reach, 5000). Of two ends nearest one vertex only one is joined to it, the last at equal
// distances.
TEST(OffsetCorrector, OfTwoEndsEquallyNearOneVertexTheLastIsJoined)
{
    Corrected c({RectCW(0, 0, 200000, 200000), RectCW(194250, 201000, 201750, 202500)}, 2000);
    ASSERT_TRUE(c.corrector.Operate());
    M2DSliceContour const* path = nullptr;
    for (M2DSliceContour const* k = c.corrector.GetBlockedPaths()->GetFirstContour(); k != nullptr;
         k = k->GetNextContour())
        if (k->GetFirstPoint()->y == 201750)
            path = k;
    ASSERT_NE(path, nullptr);
    slicetest::Poly const pts = slicetest::Points(*path);
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_EQ(std::abs(pts[0].x - 198000), 3000);
    EXPECT_EQ(pts[1].y, 201750);
    EXPECT_EQ(pts[0].x + pts[1].x, 2 * 198000);
    EXPECT_EQ(pts[2], (slicetest::Pt{198000, 198000}));
}

// With an additional offset, a bent path runs out and back over its inner points before it is grown:
// the band around a U of three 4.7 mm legs, 2e = 0.2 mm wide, with round ends and round outer corners,
// covers 2e (3 x 47000) less the 1000 x 1000 where two legs overlap at each of the two corners, plus two
// half discs and two quarter discs of radius e: 284.71e6, and nothing between the legs.
TEST(OffsetCorrector, ABentPathIsGrownAsABandAlongIt)
{
    Corrected c({{{0, 0},
                  {0, 50000},
                  {3000, 50000},
                  {3000, 3000},
                  {47000, 3000},
                  {47000, 50000},
                  {50000, 50000},
                  {50000, 0}}},
                2000);
    ASSERT_EQ(c.offset.GetNumContours(), 0u);
    Recording(c.corrector)->lines = {{{1500, 48500}, {1500, 1500}, {48500, 1500}, {48500, 48500}}};
    M2DSliceOperatorOffsetCorrector::Parameters p = c.corrector.GetParameters();
    p.additionalOffset = 1000;
    c.corrector.SetParameters(p);
    ASSERT_TRUE(c.corrector.Operate());
    double const band = 2000.0 * 141000.0 - 2 * 1000.0 * 1000.0 + 1.5 * M_PI * 1000.0 * 1000.0;
    EXPECT_NEAR(slicetest::MaterialArea(c.offset), band, band * 0.01);
}

// With debugging, a negative project number becomes the next of a process-wide count times 1000; a scene
// number other than -1 is announced as "Scene_<number>", its number got by the same rule.
TEST(OffsetCorrector, DebugProjectsAndScenesAreNumbered)
{
    class Numbers : public M2DSliceDebugUtilities::IDebugExport
    {
    public:
        void SetCurrentProject(std::string const& name, std::int64_t number) override
        {
            projects.emplace_back(name, number);
        }
        void SetCurrentScene(std::string const& name, std::int64_t number) override
        {
            scenes.emplace_back(name, number);
        }
        void Add(M2DSliceContourLayer const&, std::string const&) override {}
        void Add(M2DSliceContour const&, std::string const&) override {}
        void Add(M2DSliceVectorLayer const&, std::string const&) override {}
        void Add(M2DSliceVectorBlock const&, std::string const&) override {}
        void Flush(bool) override {}
        std::vector<std::pair<std::string, std::int64_t>> projects, scenes;
    } numbers;
    for (auto [project, scene] : {std::pair<std::int64_t, std::int64_t>{-1, -1}, {-1, -1}, {5, 3}, {7, -2}})
    {
        Corrected c({RectCW(0, 0, 50000, 30000)}, 2000);
        c.corrector.GetDebugging().enabled = true;
        c.corrector.GetDebugging().project = project;
        c.corrector.GetDebugging().scene = scene;
        ASSERT_TRUE(c.corrector.Operate());
    }
    ASSERT_EQ(numbers.projects.size(), 4u);
    std::int64_t const first = numbers.projects[0].second;
    EXPECT_GT(first, 0);
    EXPECT_EQ(first % 1000, 0);
    using Record = std::pair<std::string, std::int64_t>;
    EXPECT_EQ(numbers.projects, (std::vector<Record>{{"DebugOffsetCorrector", first},
                                                     {"DebugOffsetCorrector", first + 1000},
                                                     {"DebugOffsetCorrector", 5},
                                                     {"DebugOffsetCorrector", 7}}));
    EXPECT_EQ(numbers.scenes, (std::vector<Record>{{"Scene_3", 3}, {"Scene_-2", first + 2000}}));
}

// Only areas the offset lost that are neither corner are given to the calculator: a block with a sharp
// spike, whose only lost areas are its corners, asks it for nothing.
TEST(OffsetCorrector, CornersAloneAskTheCalculatorForNothing)
{
    double const half = std::tan(15.0 * M_PI / 180.0) * 60000;
    slicetest::Poly const spike{{0, 0},          {0, 40000},
                                {40000, 40000},  {40000, 20000 + std::int64_t(half)},
                                {100000, 20000}, {40000, 20000 - std::int64_t(half)},
                                {40000, 0}};
    Corrected c({spike}, 2000);
    auto const recording = Recording(c.corrector);
    ASSERT_TRUE(c.corrector.Operate());
    bool sharp = false;
    for (auto const& island : c.corrector.GetIslands())
    {
        ASSERT_NE(island.status, M2DSliceOperatorIslandEvaluate::Other);
        sharp = sharp || island.status == M2DSliceOperatorIslandEvaluate::CornerBeyondLimit;
    }
    EXPECT_TRUE(sharp);
    EXPECT_EQ(recording->asked.GetNumContours(), 0u);
}
