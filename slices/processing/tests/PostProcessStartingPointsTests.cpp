// The default starting-point and contour-direction factories: which calculator each mode yields, the
// repeat period below 1, shared used starts of the minimal-distance mode and the layer-alternating
// direction.

#include "SliceProcessingTestSupport.h"

#include "slices/processing/M2DSliceStackPostProcessStartingPoints.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <typeinfo>

using namespace slicetest;
using namespace M2DSliceStackPostProcess;
using namespace M2DSliceUtilities;

namespace
{
struct ModeRow
{
    // A plain integer, so that the table can also hold numbers outside the known modes, such as 8
    // and -1.
    std::int32_t mode;
    // Objects returned by typeid last until the program ends, so the table can keep their
    // addresses.
    std::type_info const* type; // null: no calculator
};

class StartingPointModes : public ::testing::TestWithParam<ModeRow>
{
};

TEST_P(StartingPointModes, CalculatorOfTheMode)
{
    MVectorSorting s;
    s.ModeBorderStartingPoint = static_cast<MVectorSorting::EModeBorderStartingPoint>(GetParam().mode);
    s.LayerCount = 3;
    s.MinimalStartingPointDistance = 100;
    DefaultStartingPointCalculatorFactory f(s);
    IStartingPointCalculatorFactory::Context c;
    c.layerIndex = 4;
    c.layerThickness = 500;
    auto const calc = f.CreateBorderStartingPointCalculator(c);
    // A mode without a calculator ends here, because the typeid checks below dereference the
    // pointer.
    if (GetParam().type == nullptr)
    {
        EXPECT_FALSE(calc);
        return;
    }
    ASSERT_TRUE(calc);
    // typeid of the dereferenced pointer gives the dynamic type, so a class derived from the
    // expected one would not match.
    EXPECT_EQ(typeid(*calc), *GetParam().type);
    // The type in the context does not change the choice.
    c.typeInfo.SetIndex(e2DSliceVectorTypeIndexCore3D, 5);
    auto const again = f.CreateBorderStartingPointCalculator(c);
    ASSERT_TRUE(again);
    EXPECT_EQ(typeid(*again), *GetParam().type);
    // Both calculators are still alive, so different addresses show that each call makes a new
    // one.
    EXPECT_NE(again, calc);
}

// Modes 4 and 5 yield the same class, so these rows cannot tell their directions apart;
// EachModesCalculatorGetsTheStatedArguments does that by comparing the chosen points.
INSTANTIATE_TEST_SUITE_P(Rows, StartingPointModes,
                         ::testing::Values(ModeRow{0, nullptr},
                                           ModeRow{1, &typeid(ContourStartingPointCalculatorSharpestAngle)},
                                           ModeRow{2, &typeid(ContourStartingPointCalculatorRepeatAfter)},
                                           ModeRow{3, &typeid(ContourStartingPointCalculatorMetal)},
                                           ModeRow{4, &typeid(ContourStartingPointCalculatorClockwise)},
                                           ModeRow{5, &typeid(ContourStartingPointCalculatorClockwise)},
                                           ModeRow{6, &typeid(ContourStartingPointCalculatorRandom)},
                                           ModeRow{7, &typeid(ContourStartingPointCalculatorRandomMinDistance)},
                                           ModeRow{8, nullptr}, ModeRow{-1, nullptr}));

// Callers keep the returned layer in a variable for as long as they use pointers to its contour
// and points.
M2DSliceContourLayer Square(std::int64_t x0, std::int64_t side)
{
    M2DSliceContourLayer layer;
    M2DSliceContour* c = AddContour(layer, RectCW(x0, 0, x0 + side, side));
    c->SetOuter(true);
    return layer;
}

// Finds a point by address, not by coordinates. A pointer that is not in the contour, null
// included, gives the number of points, so a valid index is always below that count.
std::size_t IndexOf(M2DSliceContour const& c, M2DSliceContourPoint const* p)
{
    M2DSliceContourPoint const* q = c.GetFirstPoint();
    for (std::size_t i = 0; i < c.GetNumPoints(); ++i, q = q->next)
        if (q == p)
            return i;
    return c.GetNumPoints();
}

TEST(StartingPointPeriod, CountBelowOneActsAsOne)
{
    M2DSliceContourLayer const layer = Square(0, 1000);
    for (auto mode : {MVectorSorting::RepeatAfter, MVectorSorting::MetalMode})
    {
        for (std::int64_t count : {0, -5})
        {
            MVectorSorting s;
            s.ModeBorderStartingPoint = mode;
            s.LayerCount = count;
            DefaultStartingPointCalculatorFactory f(s);
            // With a period of 1 layers 0, 1 and 7 all leave remainder 0, so the repeating mode
            // has to start at point 0 on each of them.
            for (std::uint64_t layerIndex : {0u, 1u, 7u})
            {
                IStartingPointCalculatorFactory::Context c;
                c.layerIndex = layerIndex;
                auto calc = f.CreateBorderStartingPointCalculator(c);
                ASSERT_TRUE(calc);
                M2DSliceContour const& contour = *layer.GetFirstContour();
                M2DSliceContourPoint const* p = calc->FindOptimalStartingPoint(contour);
                ASSERT_NE(p, nullptr);
                // The metal mode's point is not fixed here; the check is only that it belongs to
                // the contour.
                if (mode == MVectorSorting::RepeatAfter)
                    EXPECT_EQ(IndexOf(contour, p), 0u) << "layer " << layerIndex;
                else
                    EXPECT_LT(IndexOf(contour, p), contour.GetNumPoints());
            }
        }
    }
}

TEST(StartingPointMinimalDistance, SharedAcrossCallsOfOneLayer)
{
    // Two rings of many points: the second ring's start keeps the distance from the first's.
    auto ring = [](double r) {
        Poly p;
        for (int i = 0; i < 64; ++i)
        {
            // The negative angle makes the points run clockwise, from (r, 0) towards (0, -r).
            double const a = -2.0 * M_PI * i / 64.0;
            p.push_back({std::llround(r * std::cos(a)), std::llround(r * std::sin(a))});
        }
        return p;
    };
    MVectorSorting s;
    s.ModeBorderStartingPoint = MVectorSorting::RandomMinimalDistance;
    // Neighbouring points of the outer ring are about 980 apart and three steps span about 2935,
    // so a start on this ring rules out itself and three points on either side: 7 of 64.
    s.MinimalStartingPointDistance = 3000;
    // All three picks must go through this one factory and the same layer index. Each calculator
    // is a temporary that ends with its statement, so the used starts have to outlive it.
    DefaultStartingPointCalculatorFactory f(s);
    IStartingPointCalculatorFactory::Context c;
    c.layerIndex = 3;
    c.layerThickness = 500;

    M2DSliceContourLayer a, b;
    AddContour(a, ring(10000));
    // This ring lies only 200 inside the first, so a start at the same angle would break the
    // distance of 3000.
    AddContour(b, ring(9800));
    M2DSliceContourPoint const* pa = f.CreateBorderStartingPointCalculator(c)->FindOptimalStartingPoint(*a.GetFirstContour());
    M2DSliceContourPoint const* pb = f.CreateBorderStartingPointCalculator(c)->FindOptimalStartingPoint(*b.GetFirstContour());
    ASSERT_TRUE(pa && pb);
    EXPECT_GE(PlanarDistance(pa->x, pa->y, pb->x, pb->y), 3000.0);
    // A copy of the first ring seeds the same pick: only the starts remembered from the calls before
    // move it away.
    M2DSliceContourLayer copy;
    AddContour(copy, ring(10000));
    M2DSliceContourPoint const* pc =
        f.CreateBorderStartingPointCalculator(c)->FindOptimalStartingPoint(*copy.GetFirstContour());
    ASSERT_TRUE(pc);
    // Picking the same point again would give a distance of 0.
    EXPECT_GE(PlanarDistance(pa->x, pa->y, pc->x, pc->y), 3000.0);
}

// Each mode's calculator starts a contour where the calculator built with the mode's arguments does: the
// layer index, the layer count, the minimal distance, the direction and the height of the layer.
TEST(StartingPointArguments, EachModesCalculatorGetsTheStatedArguments)
{
    M2DSliceContourLayer layer;
    Poly ring;
    for (int i = 0; i < 12; ++i)
    {
        double const a = -2.0 * M_PI * i / 12.0;
        double const r = 10000.0 + 700.0 * (i % 5); // uneven, so that each rule picks its own point
        ring.push_back({std::llround(r * std::cos(a)), std::llround(r * std::sin(a))});
    }
    M2DSliceContour const& contour = *AddContour(layer, ring);
    std::int64_t const thickness = 500;
    // Each call makes a new, empty store of used starts. The calculator built by hand then begins
    // with no history, just like the one from the factory made anew for each layer below.
    auto fresh = [] {
        return boost::shared_ptr<IStartPointData>(new StartPointDataPerSlice(
            boost::shared_ptr<IMinimalDistanceProvider>(new FixedDistanceProvider(2500))));
    };
    using Make = std::function<IContourStartingPointCalculator*(unsigned long)>;
    struct Row
    {
        MVectorSorting::EModeBorderStartingPoint mode;
        // The returned object belongs to the caller; the loop below puts it into a unique_ptr.
        Make expected;
    };
    std::vector<Row> const rows = {
        {MVectorSorting::RepeatAfter,
         [](unsigned long l) { return new ContourStartingPointCalculatorRepeatAfter(l, 3); }},
        {MVectorSorting::MetalMode,
         [](unsigned long l) { return new ContourStartingPointCalculatorMetal(l, 3, 2500); }},
        {MVectorSorting::ClockwiseMode,
         [](unsigned long l) { return new ContourStartingPointCalculatorClockwise(l, true); }},
        {MVectorSorting::CounterClockwiseMode,
         [](unsigned long l) { return new ContourStartingPointCalculatorClockwise(l, false); }},
        {MVectorSorting::Random,
         [](unsigned long l) {
             // The second argument is a constant here, where the minimal-distance row passes a
             // height, so the expected start does not depend on the layer thickness.
             return new ContourStartingPointCalculatorRandom(l, std::numeric_limits<long>::min(), {});
         }},
        {MVectorSorting::RandomMinimalDistance,
         [&](unsigned long l) {
             // The height is the layer index times the thickness, for example 3 * 500 = 1500 for
             // layer 3.
             return new ContourStartingPointCalculatorRandomMinDistance(l, long(l) * thickness, fresh());
         }},
    };
    for (Row const& row : rows)
    {
        std::set<std::size_t> starts;
        // Six layers cover two full periods of the layer count 3, so the repeat is compared as
        // well.
        for (unsigned long l = 0; l < 6; ++l)
        {
            MVectorSorting s;
            s.ModeBorderStartingPoint = row.mode;
            s.LayerCount = 3;
            s.MinimalStartingPointDistance = 2500;
            // A factory kept across layers could carry remembered starts into the minimal-distance
            // mode, and the result would no longer be comparable with a calculator that has an
            // empty store.
            DefaultStartingPointCalculatorFactory f(s);
            IStartingPointCalculatorFactory::Context c;
            c.layerIndex = l;
            c.layerThickness = thickness;
            M2DSliceContourPoint const* got =
                f.CreateBorderStartingPointCalculator(c)->FindOptimalStartingPoint(contour);
            std::unique_ptr<IContourStartingPointCalculator> const direct(row.expected(l));
            M2DSliceContourPoint const* want = direct->FindOptimalStartingPoint(contour);
            EXPECT_EQ(IndexOf(contour, got), IndexOf(contour, want)) << "mode " << row.mode << " layer " << l;
            starts.insert(IndexOf(contour, got));
        }
        // Without this check, a contour on which every layer starts at the same point would let a
        // wrong layer index go unnoticed.
        EXPECT_GT(starts.size(), 1u) << "mode " << row.mode << ": the start moves with the layer";
    }
    // The two directions of the clockwise modes part from the second layer on.
    ContourStartingPointCalculatorClockwise forward(1, true), backward(1, false);
    EXPECT_NE(forward.FindOptimalStartingPoint(contour), backward.FindOptimalStartingPoint(contour));
}

// Direction 0 keeps the stored order, 1 reverses it, and 2 alternates: stored on layer 0, reversed
// on layer 1. Other values, here 3 and 7, fall back to the stored order.
TEST(ContourDirections, TableOfFunctors)
{
    M2DSliceContourLayer const layer = Square(0, 1000);
    M2DSliceContour const& contour = *layer.GetFirstContour();
    M2DSliceContourPoint const* first = contour.GetFirstPoint();
    struct Row
    {
        std::int32_t direction;
        std::uint64_t layerIndex;
        bool stored; // outer contour runs in stored order
    };
    for (Row const r : {Row{0, 0, true}, Row{1, 0, false}, Row{2, 0, true}, Row{2, 1, false}, Row{3, 1, true},
                        Row{7, 0, true}})
    {
        MVectorSorting s;
        s.ContourDirection = r.direction;
        DefaultContourReorderingFactory f(s);
        auto fn = f.CreateContourReordering({r.layerIndex});
        ASSERT_TRUE(fn);
        // The functor is told the contour before it is asked for a next point. Square marks the
        // contour as outer, which is the case the expected column describes.
        fn->OnNewContour(&contour);
        M2DSliceContourPoint const* next = fn->GetNextPoint(first);
        // In a square the points before and after the first one differ, so comparing with next is
        // enough to tell the two directions apart.
        EXPECT_EQ(next == first->next, r.stored) << "direction " << r.direction << " layer " << r.layerIndex;
        // The order alone would not show which functor was made. The row with direction 3 uses
        // layer 1, where an alternating functor would run the other way.
        if (r.direction >= 3)
            EXPECT_EQ(typeid(*fn), typeid(NextPointFunctor));
    }
}
} // namespace
