// The geometric and contour-processing decorators, the thickness of non-solid geometry and the thinning
// of contour-made vectors.
#include "SlicerTestSupport.h"

#include "slices/slicedata/M2DSliceStack.h"
#include "slices/slicer/MSliceableStlBase.h"
#include "slices/slicer/SliceableDecorators.h"
#include "slices/slicedata/M2DSliceTransformation.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numbers>

using SlicerTest::NetArea;
using SlicerTest::RecordingSliceable;

namespace
{
// Slices the decorator at z with thickness into one target.
M2DSlice SliceAt(ISliceable const& s, std::int64_t z, std::int64_t thickness, ISliceable::ContextSlice* out = nullptr)
{
    M2DSlice slice;
    ISliceable::ContextSlice c;
    // Only the single target is set; the public slicing call puts it in the list that the hooks
    // loop over.
    c.target = &slice;
    M2DSliceZAreaTypeInfo info;
    info.Thickness = thickness;
    c.zArea.SetTypeInfo(info);
    c.zArea.SetZ(z);
    // The answer is dropped here, so tests that check it build their own context.
    s.SliceContext(c);
    if (out)
        *out = c;
    return slice;
}

// A sliceable that writes given contours and records the z area it was asked for.
class FixedSliceable : public ISliceable
{
public:
    // A contour to be written to every target. An open ring is never marked outer, whatever its
    // direction, and support sets the support flag on the contour's type.
    struct Ring
    {
        std::vector<std::pair<std::int64_t, std::int64_t>> points;
        bool closed = true;
        bool support = false;
    };
    std::vector<Ring> rings;
    // In the order x min, x max, y min, y max, z min, z max. They are independent of the rings, so
    // a test can change one without the other.
    std::int64_t extremes[6] = {0, 10000, 0, 10000, 0, 20000};
    mutable M2DSliceZArea asked;
    mutable std::int64_t firstTargetZ = 0; // z of the first target's z area when asked
    mutable int calls = 0;
    // What the slicing hook returns, so that a test can see whether a decorator passes a refusal
    // on.
    bool answer = true;

protected:
    void _OnGetExtremes(std::int64_t& a, std::int64_t& b, std::int64_t& c, std::int64_t& d, std::int64_t& e,
                        std::int64_t& f) const override
    {
        a = extremes[0], b = extremes[1], c = extremes[2], d = extremes[3], e = extremes[4], f = extremes[5];
    }
    bool _OnSliceContext(ContextSlice& c) const override
    {
        asked = c.zArea;
        // Read before anything is written, so it shows the z area a decorator gave its own slices
        // before calling the inner.
        firstTargetZ = c.targets.empty() ? 0 : c.targets.front()->GetZArea().z;
        ++calls;
        // Added on every call, to let tests see that a decorator carries the inner's messages back
        // after the caller's.
        c.errors.push_back("inner message");
        for (M2DSlice* s : c.targets)
        {
            auto border = s->GetBorderUpdate();
            for (Ring const& r : rings)
            {
                M2DSliceContour* q = border->AddNewContour();
                for (auto const& p : r.points)
                    q->AppendPoint(p.first, p.second);
                q->SetClosed(r.closed);
                // The direction decides the kind: a clockwise ring has a positive sum and becomes
                // outer, a counter-clockwise one becomes a hole.
                q->SetOuter(r.closed && TrevSDK::AM::Slicer::OrientationSum(*q) > 0);
                if (r.support)
                {
                    // The type info is a copy, so the changed flag has to be written back with
                    // SetTypeInfo.
                    M2DSliceVectorTypeInfo t = q->GetTypeInfo();
                    t.SetFlag(e2DSliceVectorTypeFlagIsSupport, true);
                    q->SetTypeInfo(t);
                }
            }
            auto vectors = s->GetVectorsUpdate();
            // Besides the rings, each target gets exactly one support vector. Tests count it to
            // see whether a decorator keeps the vectors or moves them to another target.
            M2DSliceVectorBlock* b = vectors->AddNewBlock();
            b->emplace_back(0, 0, 100, 0);
            M2DSliceVectorTypeInfo t = b->GetTypeInfo();
            t.SetFlag(e2DSliceVectorTypeFlagIsSupport, true);
            b->SetTypeInfo(t);
        }
        return answer;
    }
};

// The box of the slice's contours: min x, min y, max x, max y.
std::array<std::int64_t, 4> BorderBox(M2DSlice const& s)
{
    // The order differs from that of the sliceable extremes: both minima come first, so index 2 is
    // the largest x and index 1 the smallest y.
    std::array<std::int64_t, 4> b{};
    M2DSliceUtilities::GetExtremes(s.GetBorder(), b[0], b[1], b[2], b[3]);
    return b;
}

// A clockwise square from (x, y) with the side.
FixedSliceable::Ring Square(std::int64_t x, std::int64_t y, std::int64_t side, bool clockwise = true)
{
    FixedSliceable::Ring r;
    r.points = {{x, y}, {x, y + side}, {x + side, y + side}, {x + side, y}};
    // Reversing the points turns the square counter-clockwise, which makes it a hole when it is
    // written.
    if (!clockwise)
        std::reverse(r.points.begin(), r.points.end());
    return r;
}
} // namespace

TEST(SliceableWithTransform, RotatedExtremesAndSlices)
{
    auto inner = std::make_shared<FixedSliceable>();
    inner->rings = {Square(0, 0, 10000)};
    SliceableWithTransform transformed(inner);
    std::int64_t e[6];
    // Without a transformation there is no meaningful answer, so both the extremes and the slicing
    // throw instead of treating it as identity.
    EXPECT_THROW(transformed.GetExtremes(e[0], e[1], e[2], e[3], e[4], e[5]), std::logic_error);
    EXPECT_THROW(SliceAt(transformed, 0, 100), std::logic_error);
    auto rotation = std::make_shared<M2DSliceUtilities::TransformationMatrix>();
    rotation->MakeRotation(-45.0); // the matrix turns clockwise: -45 is a quarter-half turn counter-clockwise
    transformed.SetTransformation(rotation);
    transformed.GetExtremes(e[0], e[1], e[2], e[3], e[4], e[5]);
    // Half the diagonal of the 10000 square is 7071. Turned by 45 degrees, (0, 10000) goes to
    // (-7071, 7071), (10000, 0) to (7071, 7071) and (10000, 10000) to (0, 14142). The z range is
    // untouched.
    EXPECT_NEAR(double(e[0]), -7071, 1.5);
    EXPECT_NEAR(double(e[1]), 7071, 1.5);
    EXPECT_NEAR(double(e[2]), 0, 1.5);
    EXPECT_NEAR(double(e[3]), 14142, 1.5);
    EXPECT_EQ(e[4], 0);
    EXPECT_EQ(e[5], 20000);
    M2DSlice s = SliceAt(transformed, 500, 100);
    // A rotation keeps the area of 10000 * 10000; the tolerance covers corners rounded to whole
    // units.
    EXPECT_NEAR(NetArea(s.GetBorder()), 1e8, 1e8 * 1e-3);
    EXPECT_NEAR(double(BorderBox(s)[0]), -7071, 1.5);
}

TEST(SliceableWithScaling, InnerIsCutAtTheUnscaledHeightAndScaledBack)
{
    auto inner = std::make_shared<FixedSliceable>();
    inner->rings = {Square(1000, 2000, 3000)};
    SliceableWithScaling scaled(inner);
    std::int64_t e[6];
    // Asking before the factors are set is an error, as with the transforming decorator.
    EXPECT_THROW(scaled.GetExtremes(e[0], e[1], e[2], e[3], e[4], e[5]), std::logic_error);
    scaled.SetScalingXY(MMPoint2d<double>(2, 2), MMPoint2d<double>(0, 0));
    scaled.SetScalingZ(2, 0);
    scaled.GetExtremes(e[0], e[1], e[2], e[3], e[4], e[5]);
    EXPECT_EQ(e[1], 20000);
    EXPECT_EQ(e[3], 20000);
    EXPECT_EQ(e[5], 40000);

    ISliceable::ContextSlice context;
    M2DSlice slice;
    context.target = &slice;
    context.errors = {"earlier"};
    M2DSliceZAreaTypeInfo info;
    info.Thickness = 100;
    info.Type = 0;
    context.zArea.SetTypeInfo(info);
    context.zArea.SetZ(10000);
    EXPECT_TRUE(scaled.SliceContext(context));
    // The request is in scaled space: height 10000 over factor 2 is 5000 in the inner's space, and
    // the thickness of 100 shrinks to 50 in the same way.
    EXPECT_EQ(inner->asked.z, 5000);
    EXPECT_EQ(inner->asked.Thickness, 50);
    // The request set Type 0 but the inner sees 2, so the caller's z area is not passed through
    // unchanged.
    EXPECT_EQ(inner->asked.Type, 2);
    EXPECT_EQ(inner->asked.TypeEffective, 1);
    // The result carries the caller's height again, not the 5000 at which the inner was cut.
    EXPECT_EQ(slice.GetZArea().z, 10000);
    // The square spans x 1000 to 4000 and y 2000 to 5000, so doubling gives a smallest x of 2000
    // and a largest y of 10000.
    EXPECT_EQ(BorderBox(slice)[0], 2000);
    EXPECT_EQ(BorderBox(slice)[3], 10000);
    EXPECT_EQ(context.errors, (std::vector<std::string>{"earlier", "inner message"}));
}

TEST(SliceableWithScaling, TruncationNegativeFactorsAndBadZFactors)
{
    auto inner = std::make_shared<FixedSliceable>();
    inner->rings = {Square(-1, 0, 10001)}; // x from -1 to 10000
    SliceableWithScaling scaled(inner);
    // The second point is the centre that stays fixed, not an offset: x = 10000 becomes 5000 +
    // (10000 - 5000) * 0.5 = 7500. For x = -1 the result is 2499.5, which is cut to 2499.
    scaled.SetScalingXY(MMPoint2d<double>(0.5, -1), MMPoint2d<double>(5000, 0));
    scaled.SetScalingZ(1, 0);
    M2DSlice s = SliceAt(scaled, 100, 100);
    EXPECT_EQ(BorderBox(s)[2], 7500);
    EXPECT_EQ(BorderBox(s)[0], 2499);
    std::int64_t e[6];
    scaled.GetExtremes(e[0], e[1], e[2], e[3], e[4], e[5]);
    // The y factor of -1 maps 0 to 10000 onto 0 to -10000, so the bounds have to be swapped to
    // keep the minimum first.
    EXPECT_LE(e[2], e[3]);
    EXPECT_EQ(e[2], -10000);
    // Slicing divides the requested height by the z factor, so a zero factor has no inner height
    // and an infinite one is refused as well.
    scaled.SetScalingZ(0, 0);
    EXPECT_THROW(SliceAt(scaled, 100, 100), std::domain_error);
    scaled.SetScalingZ(std::numeric_limits<double>::infinity(), 0);
    EXPECT_THROW(SliceAt(scaled, 100, 100), std::domain_error);
}

// A mirroring factor on x, or on z, still gives each axis its minimum first.
TEST(SliceableWithScaling, MirroredExtremesStayInOrder)
{
    auto inner = std::make_shared<FixedSliceable>();
    inner->rings = {Square(0, 0, 10000)};
    inner->extremes[0] = 1000; // x from 1000 to 3000, y from 0 to 10000, z from 200 to 900
    inner->extremes[1] = 3000;
    inner->extremes[4] = 200;
    inner->extremes[5] = 900;
    SliceableWithScaling scaled(inner);
    // A negative factor turns each range round: x from 1000 to 3000 becomes -2000 to -6000 and z
    // from 200 to 900 becomes -200 to -900. Each pair must then be put back in ascending order.
    scaled.SetScalingXY(MMPoint2d<double>(-2, 1), MMPoint2d<double>(0, 0));
    scaled.SetScalingZ(-1, 0);
    std::int64_t e[6];
    scaled.GetExtremes(e[0], e[1], e[2], e[3], e[4], e[5]);
    EXPECT_EQ((std::vector<std::int64_t>(e, e + 6)),
              (std::vector<std::int64_t>{-6000, -2000, 0, 10000, -900, -200}));
}

TEST(SliceableWithBeamCompensation, OffsetsInwardAndZeroLeavesTheSlice)
{
    auto inner = std::make_shared<FixedSliceable>();
    inner->rings = {Square(0, 0, 10000)};
    SliceableWithBeamCompensation compensated(inner);
    // No compensation has been set yet, so the contour comes through with its four points.
    M2DSlice untouched = SliceAt(compensated, 0, 100);
    EXPECT_EQ(untouched.GetBorder().GetFirstContour()->GetNumPoints(), 4u);
    // A positive value moves each side inward, so the side shrinks by twice the amount: 10000 - 2
    // * 1000 = 8000.
    compensated.SetBeamCompensation(1000);
    M2DSlice s = SliceAt(compensated, 0, 100);
    EXPECT_NEAR(NetArea(s.GetBorder()), 8000.0 * 8000.0, 8000.0 * 8000.0 * 1e-3);
    // Only contours are offset; the inner's vector is still there.
    EXPECT_EQ(s.GetVectors().GetNumVectorsTotal(), 1u);

    // Outwards the corners are rounded: 10000^2 + 4 * 10000 * 1000 + pi * 1000^2 at most (chords inside the
    // arcs), well below the 144e6 of sharp corners.
    compensated.SetBeamCompensation(-1000);
    double const grown = NetArea(SliceAt(compensated, 0, 100).GetBorder());
    EXPECT_LE(grown, 143.1416e6);
    // The four sides alone give 140e6. One straight chord per corner would add 2e6 in total, so
    // passing 142.5e6 takes corners of several chords.
    EXPECT_GT(grown, 142.5e6);
}

TEST(SliceableWithFiltering, ThresholdsByKindAfterReduction)
{
    auto inner = std::make_shared<FixedSliceable>();
    FixedSliceable::Ring open;
    open.points = {{0, 0}, {10, 0}};
    open.closed = false;
    // The thresholds apply to contour length, four times the side: 10000 and 9996 for the outer
    // squares, 4996 and 5000 for the two counter-clockwise holes. The pairs sit just around the
    // limits used below.
    inner->rings = {Square(0, 0, 2500), Square(0, 0, 2499), Square(0, 0, 1249, false), Square(0, 0, 1250, false), open};
    SliceableWithFiltering filtered(inner);
    // With no filter set, all five contours pass.
    EXPECT_EQ(SliceAt(filtered, 0, 100).GetBorder().GetNumContours(), 5u);
    // The thresholds are for outer contours, holes and open contours, in that order. A length
    // equal to its threshold is kept.
    filtered.SetContourFilter(true, 10000, 5000, 0);
    M2DSlice s = SliceAt(filtered, 0, 100);
    int outer, holes, opened;
    SlicerTest::CountContours(s.GetBorder(), outer, holes, opened);
    EXPECT_EQ(outer, 1);  // side 2500 (length 10000) stays, 2499 goes
    EXPECT_EQ(holes, 1);  // side 1250 (length 5000) stays, 1249 goes
    EXPECT_EQ(opened, 1); // threshold 0 removes nothing
    // The third threshold is the open contours' (the open one is 10 long).
    for (auto const& [threshold, kept] : std::vector<std::pair<std::int64_t, int>>{{10, 1}, {11, 0}})
    {
        filtered.SetContourFilter(true, 10000, 5000, threshold);
        SlicerTest::CountContours(SliceAt(filtered, 0, 100).GetBorder(), outer, holes, opened);
        EXPECT_EQ(opened, kept) << threshold;
    }

    auto dense = std::make_shared<FixedSliceable>();
    FixedSliceable::Ring ring = Square(0, 0, 10000);
    // The point goes between (0, 0) and (0, 10000), exactly on the straight line, so reduction can
    // drop it without changing the shape: five points become four.
    ring.points.insert(ring.points.begin() + 1, {0, 5000}); // a point on an edge
    dense->rings = {ring};
    SliceableWithFiltering reduced(dense);
    reduced.SetPointReduction(true, 10);
    EXPECT_EQ(SliceAt(reduced, 0, 100).GetBorder().GetFirstContour()->GetNumPoints(), 4u);
}

TEST(SliceableWithSupportSeparated, PartSupportAndSupportVectorsInTriples)
{
    auto inner = std::make_shared<FixedSliceable>();
    // The support square lies far off at x = 20000, so its position tells which contour ended up
    // in which target.
    FixedSliceable::Ring support = Square(20000, 0, 1000);
    support.support = true;
    inner->rings = {Square(0, 0, 1000), support};
    SliceableWithSupportSeparated separated(inner);

    M2DSlice t[3];
    ISliceable::ContextSlice early;
    early.targets = {&t[0], &t[1], &t[2]};
    // Slicing relies on the number remembered from GetNumPreferredTargets. Until it was asked for,
    // three targets are refused and the inner is not called.
    EXPECT_FALSE(separated.SliceContext(early)); // the number was never asked for
    EXPECT_EQ(inner->calls, 0);

    // Three kinds for each target of the inner, which here wants one. The call also stores the
    // number, so it must come before a separated slicing.
    EXPECT_EQ(separated.GetNumPreferredTargets(), 3u);
    ISliceable::ContextSlice two;
    two.targets = {&t[0], &t[1]};
    // Two targets are neither a single unseparated one nor a full triple, so the request is
    // refused.
    EXPECT_FALSE(separated.SliceContext(two));

    ISliceable::ContextSlice three;
    three.errors = {"earlier"};
    three.targets = {&t[0], &t[1], &t[2]};
    three.zArea.SetZ(700);
    EXPECT_TRUE(separated.SliceContext(three));
    EXPECT_EQ(inner->asked.z, 700);
    EXPECT_EQ(inner->firstTargetZ, 700); // the inner's own slices carry the caller's z area
    // Within a triple, the first target gets the part contours, the second the support contours
    // and the third the support vectors.
    ASSERT_EQ(t[0].GetBorder().GetNumContours(), 1u);
    EXPECT_EQ(BorderBox(t[0])[0], 0);
    ASSERT_EQ(t[1].GetBorder().GetNumContours(), 1u);
    EXPECT_EQ(t[1].GetBorder().GetFirstContour()->GetFirstPoint()->x, 20000);
    EXPECT_EQ(t[2].GetVectors().GetNumVectorsTotal(), 1u);
    EXPECT_EQ(three.errors, (std::vector<std::string>{"earlier", "inner message"}));

    // A single target is still accepted after the number was asked for, and then gets both
    // contours together.
    M2DSlice one = SliceAt(separated, 0, 100);
    EXPECT_EQ(one.GetBorder().GetNumContours(), 2u); // unseparated

    inner->answer = false; // the inner's answer is passed on
    M2DSlice u[3];
    ISliceable::ContextSlice refused;
    refused.targets = {&u[0], &u[1], &u[2]};
    EXPECT_FALSE(separated.SliceContext(refused));
}

TEST(SliceableWithSupportSeparated, StackBeginGetsTheStacksOfEachKind)
{
    // An inner that wants two targets and logs the stacks of each begin call. The address, cut to
    // six digits, serves only as a tag to tell the stacks apart.
    class TwoTargets : public RecordingSliceable
    {
    protected:
        unsigned long _GetNumPreferredTargets() const override { return 2; }
        void _OnCreateSliceStackBegin(ContextSliceStack& c) const override
        {
            std::string s = "begin";
            for (M2DSliceStack* t : c.targets)
                s += " " + std::to_string(reinterpret_cast<std::uintptr_t>(t) % 1000000);
            calls.push_back(s);
        }
    };
    auto inner = std::make_shared<TwoTargets>();
    SliceableWithSupportSeparated separated(inner);
    EXPECT_EQ(separated.GetNumPreferredTargets(), 6u);
    M2DSliceStack stacks[6];
    ISliceable::ContextSliceStack c;
    for (auto& s : stacks)
        c.targets.push_back(&s);
    // The stacks lie in triples, one triple per inner target, so a kind's stacks are three apart.
    // The inner is called once per kind: part with 0 and 3, support contours with 1 and 4, support
    // vectors with 2 and 5.
    separated.CreateSliceStackBegin(c);
    auto id = [&](int i) { return std::to_string(reinterpret_cast<std::uintptr_t>(&stacks[i]) % 1000000); };
    EXPECT_EQ(inner->calls, (std::vector<std::string>{"begin " + id(0) + " " + id(3), "begin " + id(1) + " " + id(4),
                                                      "begin " + id(2) + " " + id(5)}));

    // Stacks beyond the preferred number are not handed on.
    M2DSliceStack extra;
    c.targets.push_back(&extra);
    inner->calls.clear();
    separated.CreateSliceStackBegin(c);
    EXPECT_EQ(inner->calls,
              (std::vector<std::string>{"begin " + id(0) + " " + id(3), "begin " + id(1) + " " + id(4),
                                        "begin " + id(2) + " " + id(5)}));
}

TEST(SliceableWithSupportSeparated, StackBeginHandsTheCallersZAreasToEveryKind)
{
    // Logs the thickness, the number of z areas and the number of stacks of each begin call, with
    // 0 areas standing in for a null pointer.
    class Seen : public RecordingSliceable
    {
    protected:
        void _OnCreateSliceStackBegin(ContextSliceStack& c) const override
        {
            calls.push_back(std::to_string(c.zAreaTypeInfo.Thickness) + " " +
                            std::to_string(c.zAreas != nullptr ? c.zAreas->size() : 0) + " " +
                            std::to_string(c.targets.size()));
        }
    };
    auto inner = std::make_shared<Seen>();
    SliceableWithSupportSeparated separated(inner);
    std::vector<M2DSliceZArea> areas(4);
    M2DSliceStack stacks[3];
    ISliceable::ContextSliceStack c;
    c.zAreaTypeInfo.Thickness = 77;
    c.zAreas = &areas;
    c.targets = {&stacks[0], &stacks[1], &stacks[2]};
    separated.CreateSliceStackBegin(c); // the number was never asked: no stacks, the areas all the same
    EXPECT_EQ(inner->calls, (std::vector<std::string>{"77 4 0", "77 4 0", "77 4 0"}));
    inner->calls.clear();
    // Now that the number is known, the three stacks are shared out and each kind gets one.
    ASSERT_EQ(separated.GetNumPreferredTargets(), 3u);
    separated.CreateSliceStackBegin(c);
    EXPECT_EQ(inner->calls, (std::vector<std::string>{"77 4 1", "77 4 1", "77 4 1"}));
}

TEST(MeshSliceableThickness, LinesBecomeBandsAndPointsSquares)
{
    // An open wall: three vertical triangles strips give an open line of three points at the cut.
    MStlBase mesh;
    // The wall runs from (0, 0) over (10000, 0) to (10000, 10000). Each of its two faces is 10000
    // high and made of two triangles, so a cut at 5000 crosses all four.
    long const x[3] = {0, 10000, 10000}, y[3] = {0, 0, 10000};
    for (int i = 0; i < 2; ++i)
    {
        mesh.AddTriangle(x[i], y[i], 0, x[i + 1], y[i + 1], 0, x[i + 1], y[i + 1], 10000, static_cast<MStlSurface*>(nullptr));
        mesh.AddTriangle(x[i], y[i], 0, x[i + 1], y[i + 1], 10000, x[i], y[i], 10000, static_cast<MStlSurface*>(nullptr));
    }
    MSliceableStlBase sliceable(&mesh, nullptr);
    sliceable.GetOptions().notSolid = true;
    sliceable.createThickness = true;
    sliceable.thickness = 100;
    M2DSlice s = SliceAt(sliceable, 5000, 100);
    // The cut must come out as a closed border only, with no loose vectors or points left beside
    // it.
    EXPECT_EQ(s.GetVectors().GetNumVectorsTotal(), 0u);
    EXPECT_EQ(s.GetPoints().GetNumPointsTotal(), 0u);
    // The line is 20000 long and 100 wide, so 2e6 is expected. The 2 percent leaves room for how
    // the corner and the two ends are shaped.
    ASSERT_EQ(s.GetBorder().GetNumContours(), 1u);
    // A band about 100 wide around two segments of 10 mm.
    EXPECT_NEAR(NetArea(s.GetBorder()), 100.0 * 20000.0, 100.0 * 20000.0 * 0.02);
    EXPECT_LE(BorderBox(s)[1], -45);    // half the width below the first segment
    EXPECT_GE(BorderBox(s)[2], 10045);  // and beside the second
}

TEST(SliceTargetThinning, ContourMadeVectorsDropPointsWithinOneHundredthOfAMillimetre)
{
    M2DSlice slice;
    MSliceTargetM2DSlice target(&slice);
    target.m_contours_to_vectors = true;
    // The target is driven as a slicer would drive it: start, points, end of contour, end of
    // slice. The vectors are read only after OnSliceEnd.
    target.OnStartNewContour(true);
    for (auto const& p : std::vector<std::pair<int, int>>{{0, 0}, {0, 5000}, {50, 10000}, {10000, 10000}, {10000, 0}})
        target.OnAddContourPoint(p.first, p.second);
    target.OnEndContour(true);
    target.OnSliceEnd();
    // On the line from (0, 0) to (50, 10000), x is 25 at height 5000, so the point is only 25 off
    // and goes. Four points remain, and a closed contour has as many vectors as points.
    EXPECT_EQ(slice.GetVectors().GetNumVectorsTotal(), 4u); // (0, 5000) lies on the line within 100 units

    // A point 200 units off its neighbours' line stays.
    M2DSlice kept;
    MSliceTargetM2DSlice keeping(&kept);
    keeping.m_contours_to_vectors = true;
    keeping.OnStartNewContour(true);
    for (auto const& p : std::vector<std::pair<int, int>>{
             {0, 0}, {0, 5000}, {200, 10000}, {0, 15000}, {10000, 15000}, {10000, 0}})
        keeping.OnAddContourPoint(p.first, p.second);
    keeping.OnEndContour(true);
    keeping.OnSliceEnd();
    // Six points give five vectors. (200, 10000) stays, but (0, 5000) goes: it lies just under 100
    // from the line between (0, 0) and (200, 10000).
    EXPECT_EQ(kept.GetVectors().GetNumVectorsTotal(), 5u);
}

TEST(SliceableWithFixing, JoinsOpenHalvesOfEveryTarget)
{
    auto inner = std::make_shared<FixedSliceable>();
    FixedSliceable::Ring a, b;
    // Together the two halves outline a square of 100000 with two gaps: from (99000, 100000) to
    // (100000, 99000), about 1414 wide, and from (1000, 0) to (0, 0), 1000 wide. Both must be
    // bridged to get one closed contour.
    a.points = {{0, 0}, {0, 100000}, {99000, 100000}};
    a.closed = false;
    b.points = {{100000, 99000}, {100000, 0}, {1000, 0}};
    b.closed = false;
    inner->rings = {a, b};
    SliceableWithFixing fixed(inner);
    M2DSlice first, second;
    ISliceable::ContextSlice c;
    // Two targets show that the repair runs on each of them and not just on the first.
    c.targets = {&first, &second};
    EXPECT_TRUE(fixed.SliceContext(c));
    for (M2DSlice const* s : {&first, &second})
    {
        ASSERT_EQ(s->GetBorder().GetNumContours(), 1u);
        EXPECT_TRUE(s->GetBorder().GetFirstContour()->IsClosed());
    }
    M2DSliceOperatorFix::Parameters off;
    // With gap filling off, the two halves stay separate, so the joining above came from that
    // step.
    off.gapFill.enabled = false;
    fixed.SetFixingParameters(off);
    M2DSlice untouched = SliceAt(fixed, 0, 100);
    EXPECT_EQ(untouched.GetBorder().GetNumContours(), 2u);
}

TEST(SliceableWithAdvancedRescale, FactorByEdgeDistanceAndHeight)
{
    auto inner = std::make_shared<FixedSliceable>();
    inner->rings = {Square(10, 40, 20)}; // x 10..30 in a platform 0..100
    SliceableWithAdvancedRescale rescaled(inner);
    rescaled.SetPlatformCoordinates({0, 100, 100, 0});
    M2DSlice same = SliceAt(rescaled, 0, 100);
    EXPECT_EQ(BorderBox(same)[0], 10); // no calibration points: factor 1

    SliceableWithAdvancedRescale::Parameters parameters;
    SliceableWithAdvancedRescale::Parameters::CalibrationPoint near, far, later;
    near.edgeDistance = 0;
    near.factorOverZ.Add(0, 1.0);
    far.edgeDistance = 50;
    // At the distance of 50 the factor grows with height, from 1.0 at 0 to 1.1 at 1000, while at
    // the edge it stays 1.
    far.factorOverZ.Add(0, 1.0);
    far.factorOverZ.Add(1000, 1.1);
    later.edgeDistance = 50; // the same distance: this one wins
    later.factorOverZ.Add(0, 1.2);
    parameters.calibrationPoints = {near, far};
    rescaled.SetParameters(parameters);
    EXPECT_DOUBLE_EQ(rescaled._CreateTransformation(1000)->_Lookup(50), 1.1);
    // Values are interpolated in height and in distance: at height 500 the far point's factor is
    // 1.05, and distance 25 is halfway between 1.0 and 1.05, which gives 1.025.
    EXPECT_DOUBLE_EQ(rescaled._CreateTransformation(500)->_Lookup(25), 1.025);
    parameters.calibrationPoints.push_back(later);
    rescaled.SetParameters(parameters);
    EXPECT_DOUBLE_EQ(rescaled._CreateTransformation(1000)->_Lookup(50), 1.2);
    // The factor now runs from 1.0 at the edge to 1.2 at distance 50, so a distance of 10 is a
    // fifth of the way: 1.0 + 0.2 * 0.2 = 1.04.
    M2DSlice moved = SliceAt(rescaled, 1000, 100);
    // (10, 50): distance 10, factor 1.04 about the centre 50: 50 - 40 * 1.04 = 8.4, truncated.
    EXPECT_EQ(BorderBox(moved)[0], 8);
}

// The transform options reach the transformation in both decorators: with subdivision asked, the edges
// that a non-linear transformation bends get more points; without it the square keeps its four.
TEST(SliceableWithAdvancedRescale, OptionsSubdivideBentEdgesInBothDecorators)
{
    auto inner = std::make_shared<FixedSliceable>();
    inner->rings = {Square(10000, 40000, 20000)};
    SliceableWithAdvancedRescale::Parameters parameters;
    SliceableWithAdvancedRescale::Parameters::CalibrationPoint near, far;
    near.edgeDistance = 0;
    near.factorOverZ.Add(0, 1.0);
    far.edgeDistance = 50000;
    far.factorOverZ.Add(0, 1.0);
    far.factorOverZ.Add(1000, 1.2);
    parameters.calibrationPoints = {near, far};
    M2DSliceUtilities::TransformOptions subdivide;
    subdivide.subdivide = true;
    subdivide.tolerance = 10;
    // A slice without contours counts as zero points, so a lost contour fails the comparison
    // instead of dereferencing null.
    auto points = [](M2DSlice const& slice) {
        M2DSliceContour const* c = slice.GetBorder().GetFirstContour();
        return c == nullptr ? std::uint64_t(0) : c->GetNumPoints();
    };

    SliceableWithAdvancedRescale rescaled(inner);
    rescaled.SetPlatformCoordinates({0, 100000, 100000, 0});
    rescaled.SetParameters(parameters);
    M2DSlice const low = SliceAt(rescaled, 0, 100); // every factor is 1 at this height
    EXPECT_EQ(BorderBox(low)[0], 10000);
    EXPECT_EQ(points(low), 4u);
    M2DSlice const high = SliceAt(rescaled, 1000, 100); // the transformation of the request's height
    // At height 1000 the corner at distance 10000 has factor 1.04 and moves out to 50000 - 40000 *
    // 1.04 = 8400.
    EXPECT_LT(BorderBox(high)[0], 10000);
    // By default only the existing corners are moved, so even a bending transformation leaves four
    // points.
    EXPECT_EQ(points(high), 4u);
    rescaled.SetOptions(subdivide);
    EXPECT_GT(points(SliceAt(rescaled, 1000, 100)), 4u);

    SliceableWithTransform transformed(inner);
    // This transformation was built for height 1000 and is now fixed, so it bends the square even
    // though the slice below is asked for at height 0.
    transformed.SetTransformation(rescaled._CreateTransformation(1000));
    EXPECT_EQ(points(SliceAt(transformed, 0, 100)), 4u);
    transformed.SetOptions(subdivide);
    EXPECT_GT(points(SliceAt(transformed, 0, 100)), 4u);
}

namespace
{
// An inner that records the stack hooks it is asked for and answers the check and the target count.
class HookRecorder : public FixedSliceable
{
public:
    mutable int begins = 0, ends = 0, checks = 0;

protected:
    // Differs from the default of 1, so the test can tell a forwarded answer from a decorator's
    // own default.
    unsigned long _GetNumPreferredTargets() const override { return 3; }
    void _OnCreateSliceStackBegin(ContextSliceStack&) const override { ++begins; }
    void _OnCreateSliceStackEnd(ContextSliceStack&) const override { ++ends; }
    bool _OnPreSliceCheck(ContextPreSliceCheck& c) const override
    {
        // Refuses with a message, the opposite of the default hook, which passes silently. A
        // decorator that did not forward the check would therefore be noticed.
        ++checks;
        c.errors.push_back("inner check");
        return false;
    }
};
} // namespace

// Every decorator of the frame hands the stack hooks, the pre-slice check and the preferred number of
// targets to its inner, and returns the inner's answers.
TEST(SliceableDecorator, HooksButTheSlicingGoToTheInner)
{
    auto inner = std::make_shared<HookRecorder>();
    auto scaling = std::make_shared<SliceableWithScaling>(inner);
    scaling->SetScalingZ(1.0, 0.0);
    // The transforming decorator gets no transformation here, although slicing would throw without
    // one: these hooks must work without it.
    std::vector<std::shared_ptr<ISliceable const>> const decorators = {
        std::make_shared<SliceableWithTransform>(inner), scaling,
        std::make_shared<SliceableWithAdvancedRescale>(inner)};
    for (std::size_t i = 0; i < decorators.size(); ++i)
    {
        ISliceable const& d = *decorators[i];
        EXPECT_EQ(d.GetNumPreferredTargets(), 3u) << i;
        ISliceable::ContextSliceStack stack;
        d.CreateSliceStackBegin(stack);
        d.CreateSliceStackEnd(stack);
        ISliceable::ContextPreSliceCheck check;
        EXPECT_FALSE(d.PreSliceCheck(check)) << i;
        EXPECT_EQ(check.errors, std::vector<std::string>{"inner check"}) << i;
        // All decorators share one inner, so the counters add up: after decorator i each must
        // stand at i + 1. A hook that is skipped or forwarded twice breaks the count.
        EXPECT_EQ(inner->begins, int(i) + 1);
        EXPECT_EQ(inner->ends, int(i) + 1);
        EXPECT_EQ(inner->checks, int(i) + 1);
    }
}

TEST(LookupTableZScale, CopiesItsTable)
{
    M2DSliceUtilities::M2DSliceZScale table;
    table.SetLookupTable({{0, 2.0}});
    LookupTableZScale scale(table);
    // Changing the table after construction must not reach the scale, which keeps factor 2: 1000
    // maps to 2000 and back to 500.
    table.SetLookupTable({{0, 4.0}});
    EXPECT_EQ(scale.TransformZ(1000), 2000);
    EXPECT_EQ(scale.TransformZInverse(1000), 500);
    // A table with a single entry gives the same factor at other heights too.
    EXPECT_DOUBLE_EQ(scale.GetScalingFactor(7), 2.0);
    M2DSliceUtilities::M2DSliceZScale zero;
    zero.SetLookupTable({{0, 0.0}});
    // A zero factor cannot be divided by, so the inverse throws, as the linear scale does.
    EXPECT_THROW(LookupTableZScale(zero).TransformZInverse(5), std::domain_error);
    // The factor is the table's at the height itself.
    M2DSliceUtilities::M2DSliceZScale rising;
    rising.SetLookupTable({{0, 1.0}, {1000, 2.0}});
    // At 1000 the table says 2.0, so the result is 2000. A factor averaged from 0 up to that
    // height would be 1.5 and give 1500.
    EXPECT_EQ(LookupTableZScale(rising).TransformZ(1000), 2000);
}
