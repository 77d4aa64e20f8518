// The length summary: closed and open contours, vector blocks, layers of one height, types without a
// slot, repeated runs, missing members, and a processed layer measured again by python3-shapely.

#include "slices/processing/M2DSliceStackOperatorCreateSummary.h"

#include "SliceProcessingTestSupport.h"
#include "slices/processing/M2DSliceAdditionalBorders.h"
#include "slices/processing/M2DSliceOperatorHatching.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>

using slicetest::AddContour;
using slicetest::RectCCW;
using slicetest::RectCW;

namespace
{
// Builds slice stacks, runs the length summary operator over them and compares the totals it
// stores per height and vector type with hand-worked lengths, or with shapely's for a processed
// layer. A test fills the stack, calls Operate and reads the map through At. Each Operate uses a
// fresh operator on the same stack and map, so whatever carries over from one run to the next
// lives in the map alone.
struct SummaryRun
{
    boost::shared_ptr<M2DSliceStack> stack = boost::shared_ptr<M2DSliceStack>(new M2DSliceStack);
    std::shared_ptr<SliceStackSummary> summary = std::make_shared<SliceStackSummary>();

    void Operate()
    {
        M2DSliceStackOperatorCreateSummary op;
        op.SetInputSliceStack(stack);
        op.SetOutputSliceStackSummary(summary);
        op.Operate();
    }
    // Looks the height up with at() rather than [], so a height the operator never entered fails
    // the test instead of reading as a new entry of zeros.
    double At(long z, e2DSliceVectorType type) const { return summary->at(z).lengths[type]; }
};

// Hands back the contour it was given, so that calls such as SetOuter can be chained onto it.
M2DSliceContour* Typed(M2DSliceContour* c, e2DSliceVectorType type)
{
    c->GetTypeInfo().SetType(type);
    return c;
}

TEST(StackSummary, ClosedAndOpenSquaresAndAVectorBlock)
{
    SummaryRun run;
    M2DSlice* slice = run.stack->AddSlicePosition(100);
    {
        auto border = slice->GetBorderUpdate();
        // The same four corners count differently by closedness: closed they have four edges of
        // 1000, giving 4000; open, the edge back to the first point is missing, giving 3000.
        Typed(AddContour(*border, RectCW(0, 0, 1000, 1000)), e2DSliceVectorTypeBorder);
        Typed(AddContour(*border, RectCW(0, 0, 1000, 1000), false), e2DSliceVectorTypeBorderUp);
    }
    {
        auto vectors = slice->GetVectorsUpdate();
        M2DSliceVectorBlock* b = vectors->AddNewBlock();
        b->GetTypeInfo().SetType(e2DSliceVectorTypeHatching);
        // Lengths 3 and 4 add up to 7 within one block; the jump between the two vectors must not
        // count.
        b->push_back(M2DSliceVector(0, 0, 3, 0));
        b->push_back(M2DSliceVector(0, 0, 0, 4));
    }
    run.Operate();
    ASSERT_EQ(run.summary->size(), 1u);
    EXPECT_EQ(run.summary->at(100).z, 100);
    EXPECT_DOUBLE_EQ(run.At(100, e2DSliceVectorTypeBorder), 4000.0);
    EXPECT_DOUBLE_EQ(run.At(100, e2DSliceVectorTypeBorderUp), 3000.0);
    EXPECT_DOUBLE_EQ(run.At(100, e2DSliceVectorTypeHatching), 7.0);
    EXPECT_DOUBLE_EQ(run.At(100, e2DSliceVectorTypeGeneral), 0.0);
}

// Guards the lower bound of the slot check: a type skipped as if it were unset would leave 0 here
// instead of 4 * 10.
TEST(StackSummary, TheGeneralTypeHasTheFirstSlot)
{
    SummaryRun run;
    Typed(AddContour(*run.stack->AddSlicePosition(0)->GetBorderUpdate(), RectCW(0, 0, 10, 10)),
          e2DSliceVectorTypeGeneral);
    run.Operate();
    EXPECT_DOUBLE_EQ(run.At(0, e2DSliceVectorTypeGeneral), 40.0);
}

TEST(StackSummary, CustomTypesAndEmptyContoursCountNowhere)
{
    SummaryRun run;
    M2DSlice* slice = run.stack->AddSlicePosition(0);
    {
        auto border = slice->GetBorderUpdate();
        // This outline would add 40 to whichever slot it was wrongly given, so the zeros below
        // show that a type set by name lands in none.
        AddContour(*border, RectCW(0, 0, 10, 10))->GetTypeInfo().SetType("SomethingOfOurOwn");
        border->AddNewContour()->SetClosed(true); // no points
        AddContour(*border, {{5, 5}}, false);     // one point, no edge
    }
    run.Operate();
    for (double total : run.summary->at(0).lengths)
        EXPECT_EQ(total, 0.0);
}

TEST(StackSummary, RunsAddToTheMapAndMissingMembersDoNothing)
{
    SummaryRun run;
    Typed(AddContour(*run.stack->AddSlicePosition(7)->GetBorderUpdate(), RectCW(0, 0, 10, 10)),
          e2DSliceVectorTypeBorder);
    (*run.summary)[99].lengths[0] = 1.5; // an entry of an earlier run stays
    run.Operate();
    // The second run adds another 40 to the 40 already stored for z 7, hence 80. No slice lies at
    // z 99, so neither run touches that entry.
    run.Operate();
    EXPECT_DOUBLE_EQ(run.At(7, e2DSliceVectorTypeBorder), 80.0);
    EXPECT_DOUBLE_EQ(run.At(99, e2DSliceVectorTypeGeneral), 1.5);

    M2DSliceStackOperatorCreateSummary op;
    op.Operate(); // neither member
    op.SetInputSliceStack(run.stack);
    op.Operate(); // no map
    op.SetInputSliceStack(nullptr);
    op.SetOutputSliceStackSummary(run.summary);
    op.Operate(); // no stack
    EXPECT_DOUBLE_EQ(run.At(7, e2DSliceVectorTypeBorder), 80.0);

    // Both values lie just outside the slots 0 to 11, one on each side, and have to be ignored
    // rather than written past the array.
    VectorLengths v;
    v.AddLength(static_cast<e2DSliceVectorType>(12), 5.0);
    v.AddLength(static_cast<e2DSliceVectorType>(-1), 5.0);
    for (double total : v.lengths)
        EXPECT_EQ(total, 0.0);
}

TEST(StackSummary, FarApartPointsDoNotOverflow)
{
    // The distance of 8e18 still fits in 64 signed bits, but its square, 6.4e37, does not, so the
    // length has to be worked out in floating point.
    std::int64_t const big = 4000000000000000000LL;
    M2DSliceContourLayer layer;
    AddContour(layer, {{-big, 0}, {big, 0}}, false);
    EXPECT_DOUBLE_EQ(M2DSliceStackOperatorCreateSummary::_GetContourLength(*layer.GetFirstContour()),
                     2.0 * big);
}

// Writes every contour and vector block of the slice as one "type<TAB>WKT" line.
std::string ExportWkt(M2DSlice const& slice)
{
    std::ostringstream out;
    for (M2DSliceContour const* c = slice.GetBorder().GetFirstContour(); c != nullptr;
         c = c->GetNextContour())
    {
        out << c->GetTypeInfo().GetTypeID() << "\tLINESTRING (";
        M2DSliceContourPoint const* p = c->GetFirstPoint();
        for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
            out << (i ? ", " : "") << p->x << ' ' << p->y;
        // Points are linked in a ring: after as many steps as there are points, p is back at the
        // first one, which WKT needs repeated to include the closing edge.
        if (c->IsClosed())
            out << ", " << p->x << ' ' << p->y;
        out << ")\n";
    }
    for (M2DSliceVectorBlock const* b = slice.GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
    {
        // The vectors of a block need not join up, so each becomes a line of its own; a single
        // line string would add the jumps between them.
        out << b->GetTypeInfo().GetTypeID() << "\tMULTILINESTRING (";
        for (std::size_t i = 0; i < b->size(); ++i)
        {
            M2DSliceVector const& v = (*b)[i];
            out << (i ? ", " : "") << '(' << v.x1 << ' ' << v.y1 << ", " << v.x2 << ' ' << v.y2 << ')';
        }
        out << ")\n";
    }
    return out.str();
}

TEST(StackSummary, AProcessedLayerMatchesShapelyLengthsPerType)
{
    SummaryRun run;
    M2DSlice* slice = run.stack->AddSlicePosition(2000);
    {
        auto border = slice->GetBorderUpdate();
        // An L-shaped outline with a square hole.
        Typed(AddContour(*border,
                         {{0, 0}, {0, 30000}, {12000, 30000}, {12000, 11000}, {40000, 11000}, {40000, 0}}),
              e2DSliceVectorTypeBorder)
            ->SetOuter(true);
        Typed(AddContour(*border, RectCCW(3000, 3000, 7000, 7000)), e2DSliceVectorTypeBorder)
            ->SetOuter(false);
    }
    M2DSliceUtilities::AdditionalBordersParameters borders;
    borders.count = 3;
    borders.spacing = 800;
    ASSERT_TRUE(M2DSliceUtilities::AddAdditionalBorders(*slice, borders));
    {
        // Hatch the core at 30 degrees and add the lines as a hatch block, and the seam as an open skin
        // contour.
        M2DSliceContourLayer core(slice->GetBorder());
        // The core is taken after the additional borders are in and before the seam is added, so
        // the seam has no part in the hatching.
        MHatchLayer hatch;
        hatch.SetDirection(30.0);
        M2DSliceOperatorHatching op;
        op.contourLayer = &core;
        op.outputLayer = &hatch;
        op.spacing = 700;
        op.Operate();
        ASSERT_GT(hatch.GetNumVectors(), 20u);
        auto vectors = slice->GetVectorsUpdate();
        M2DSliceVectorBlock* b = vectors->AddNewBlock();
        b->GetTypeInfo().SetType(e2DSliceVectorTypeHatching);
        for (MHatchVector const& h : hatch.GetVectors())
        {
            // Hatch lines are kept as a position u with a start and an end in the turned hatch
            // frame. The casts drop fractions, which cannot upset the comparison, as both sides
            // measure the stored whole coordinates.
            double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            hatch.ToSliceFrame(double(h.u), double(h.start), x1, y1);
            hatch.ToSliceFrame(double(h.u), double(h.end), x2, y2);
            b->push_back(
                M2DSliceVector(std::int64_t(x1), std::int64_t(y1), std::int64_t(x2), std::int64_t(y2)));
        }
        Typed(AddContour(*slice->GetBorderUpdate(), {{100, 100}, {11900, 29900}, {20000, 5000}}, false),
              e2DSliceVectorTypeHatchingUpBorder);
    }
    run.Operate();
    auto const& ours = run.summary->at(2000).lengths;
    // Stands before the shapely check so that it is tested even where the rest is skipped.
    EXPECT_GT(ours[e2DSliceVectorTypeBorderAdditional], 0.0);

    if (TrevTest::RunCommand(std::string(TREV_PYTHON3) + " -c 'import shapely'") != 0)
        GTEST_SKIP() << "python3 with shapely (python3-shapely) is not installed";
    std::string const wkt = TrevTest::ScratchPath("layer.wkt");
    TrevTest::WriteBytes(wkt, ExportWkt(*slice));
    // Sums the lengths per type id and prints them with repr, which keeps full double precision
    // for the tight comparison below.
    auto const result = TrevTest::RunTool(
        std::string(TREV_PYTHON3) +
        " -c \"import sys; from shapely import wkt; t = {}\n"
        "for line in open(sys.argv[1]):\n"
        "    k, g = line.rstrip().split('\\t'); t[int(k)] = t.get(int(k), 0.0) + wkt.loads(g).length\n"
        "for k in sorted(t): print(k, repr(t[k]))\" '" +
        wkt + "'");
    ASSERT_EQ(result.status, 0) << result.output;
    std::map<int, double> theirs;
    std::istringstream lines(result.output);
    int type = 0;
    double length = 0;
    while (lines >> type >> length)
        theirs[type] = length;
    // Border, additional border, hatching and hatching up border: a missing one would mean that a
    // step above produced nothing.
    ASSERT_EQ(theirs.size(), 4u) << result.output;
    // Types absent from shapely's output must be zero in ours. The tolerance is relative with a
    // small fixed part, so a length of 100000 may differ by about 0.0001 and a zero total by 1e-9.
    for (int t = 0; t < 12; ++t)
        EXPECT_NEAR(ours[t], theirs.count(t) ? theirs[t] : 0.0, 1e-9 * (1.0 + ours[t])) << "type " << t;
}
} // namespace
