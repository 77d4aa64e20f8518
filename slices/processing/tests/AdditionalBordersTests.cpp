// Additional borders of layers and slices, and incremental offset rings.
#include "slices/processing/M2DSliceAdditionalBorders.h"

#include "SliceProcessingTestSupport.h"
#include "slices/slicedata/M2DSlice.h"

#include <gtest/gtest.h>

#include <memory>

using namespace M2DSliceUtilities;
using slicetest::MaterialArea;
using slicetest::RectCW;

namespace
{
struct Borders
{
    std::vector<boost::shared_ptr<M2DSliceContourLayer>> layers;
    std::vector<long> offsets;
};

Borders Make(std::int64_t side, AdditionalBordersParameters const& p, bool* ok = nullptr)
{
    M2DSliceContourLayer layer;
    slicetest::AddContour(layer, RectCW(0, 0, side, side));
    Borders b;
    bool const result = MakeAdditionalBorders(layer, p, b.layers, b.offsets);
    if (ok != nullptr)
        *ok = result;
    return b;
}
} // namespace

TEST(AdditionalBorders, ParametersAndMaxOffset)
{
    AdditionalBordersParameters p;
    EXPECT_EQ(p.count, 1);
    EXPECT_EQ(p.spacing, 1000);
    EXPECT_EQ(p.GetMaxOffset(), 0);
    p.count = 3;
    p.firstOffset = 500;
    EXPECT_EQ(p.GetMaxOffset(), 2500);
    p.explicitOffsets = true;
    p.offsets = {100, 700};
    EXPECT_EQ(p.GetMaxOffset(), 700);
    p.count = 0;
    EXPECT_EQ(p.GetMaxOffset(), 500);
}

TEST(AdditionalBorders, SeriesStopsAtTheFirstEmptyBorder)
{
    AdditionalBordersParameters p;
    p.count = 3;
    Borders b = Make(30000, p);
    ASSERT_EQ(b.layers.size(), 3u);
    EXPECT_EQ(b.offsets, (std::vector<long>{0, 1000, 2000}));
    EXPECT_DOUBLE_EQ(MaterialArea(*b.layers[0]), 30000.0 * 30000.0);
    EXPECT_NEAR(MaterialArea(*b.layers[2]), 26000.0 * 26000.0, 26000.0 * 4);
    for (std::size_t i = 0; i < 3; ++i)
    {
        M2DSliceVectorTypeInfo const& info = b.layers[i]->GetFirstContour()->GetTypeInfo();
        EXPECT_EQ(info.GetTypeName(), "BorderAdditional");
        EXPECT_EQ(info.GetIndex(e2DSliceVectorTypeIndexBorder), std::int64_t(i));
    }
    p.count = 5; // a 3 mm square: the border at 2 mm is empty and ends the series
    b = Make(3000, p);
    ASSERT_EQ(b.layers.size(), 3u);
    EXPECT_EQ(b.layers[2]->GetNumContours(), 0u);
    EXPECT_EQ(b.offsets.back(), 2000);
}

// With a thin-area offset every offset border loses the parts thinner than twice that offset; the border
// at offset 0 is the layer itself.
TEST(AdditionalBorders, AThinAreaOffsetCleansTheOffsetBorders)
{
    // A 3 mm square with an arm of 0.5 mm by 5 mm: at offset 0.1 mm the arm is 0.3 mm wide.
    M2DSliceContourLayer layer;
    slicetest::AddContour(layer,
                          {{0, 0}, {0, 30000}, {30000, 30000}, {30000, 5000}, {80000, 5000}, {80000, 0}});
    AdditionalBordersParameters p;
    p.count = 2;
    auto area = [&](std::int64_t thin, std::size_t border) {
        p.thinAreaOffset = thin;
        Borders b;
        EXPECT_TRUE(MakeAdditionalBorders(layer, p, b.layers, b.offsets));
        EXPECT_EQ(b.layers.size(), 2u);
        return b.layers.size() > border ? MaterialArea(*b.layers[border]) : 0.0;
    };
    double const arm = 3000.0 * 49000.0;
    double const square = 28000.0 * 28000.0;
    EXPECT_NEAR(area(0, 1), square + arm, square * 0.01);
    EXPECT_NEAR(area(2000, 1), square, square * 0.01);
    EXPECT_DOUBLE_EQ(area(2000, 0), MaterialArea(layer));
}

TEST(AdditionalBorders, ExplicitOffsetsEndWithTheList)
{
    AdditionalBordersParameters p;
    p.count = 4;
    p.explicitOffsets = true;
    p.offsets = {500, 1500};
    Borders b = Make(30000, p);
    EXPECT_EQ(b.offsets, (std::vector<long>{500, 1500}));
}

TEST(AdditionalBorders, FillAreaRaisesTheCountAndRefusesAZeroSpacing)
{
    AdditionalBordersParameters p;
    p.fillArea = true;
    // 10 mm square (100 mm2): the count rises to 78; the border at 5 mm is the first empty one.
    Borders b = Make(100000, p);
    ASSERT_EQ(b.layers.size(), 51u);
    EXPECT_EQ(b.layers.back()->GetNumContours(), 0u);
    p.count = 100;
    p.fillArea = false;
    EXPECT_EQ(Make(100000, p).layers.size(), 51u);
    // Grown by 10 mm first, no border of the series comes out empty: the count alone ends it. The
    // area raises a count of 1 to floor(10 mm / 0.1 mm * pi / 4) = 78; it never lowers a count of 100.
    p.fillArea = true;
    p.firstOffset = -100000;
    for (auto [count, expected] : {std::pair<std::int64_t, std::size_t>{1, 78}, {100, 100}})
    {
        p.count = count;
        EXPECT_EQ(Make(100000, p).layers.size(), expected) << count;
    }
    p = AdditionalBordersParameters();

    for (std::int64_t spacing : {0, -1000})
    {
        p.fillArea = true;
        p.spacing = spacing;
        bool ok = true;
        b = Make(100000, p, &ok);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(b.layers.empty());
    }
    p = AdditionalBordersParameters();
    p.count = -2;
    EXPECT_TRUE(Make(100000, p).layers.empty());
}

TEST(AdditionalBorders, SliceBordersGoToVectorsOrReplaceTheContours)
{
    M2DSlice slice;
    slicetest::AddContour(*slice.GetBorderUpdate(), RectCW(0, 0, 30000, 30000));
    AdditionalBordersParameters p;
    EXPECT_TRUE(AddAdditionalBorders(slice, p)); // one border at offset 0 replacing: unchanged
    EXPECT_EQ(slice.GetBorder().GetNumContours(), 1u);
    EXPECT_EQ(slice.GetVectors().GetNumBlocks(), 0u);

    p.count = 3;
    p.replacingBorder = 1;
    EXPECT_TRUE(AddAdditionalBorders(slice, p));
    EXPECT_EQ(slice.GetVectors().GetNumBlocks(), 2u);
    EXPECT_NEAR(MaterialArea(slice.GetBorder()), 28000.0 * 28000.0, 28000.0 * 4);

    p.count = -1;
    EXPECT_TRUE(AddAdditionalBorders(slice, p));
    EXPECT_EQ(slice.GetBorder().GetNumContours(), 1u);
    p.count = 0;
    EXPECT_TRUE(AddAdditionalBorders(slice, p));
    EXPECT_EQ(slice.GetBorder().GetNumContours(), 0u);
}

namespace
{
struct Rings
{
    std::vector<M2DSliceContourLayer*> layers;
    ~Rings()
    {
        for (M2DSliceContourLayer* l : layers)
            delete l;
    }
};
} // namespace

TEST(IncrementalOffsets, OneRingAndTheCoreOrPeeledToTheEnd)
{
    M2DSliceContourLayer square;
    slicetest::AddContour(square, RectCW(0, 0, 20000, 20000));
    M2DSliceIncrementalOffsetParameters p;
    p.SetNumhatchSteps(1);
    p.SetHatchOffset(0, 2000, 0);
    {
        Rings r;
        AddIncrementalOffsets(square, r.layers, p);
        ASSERT_EQ(r.layers.size(), 2u);
        EXPECT_NEAR(MaterialArea(*r.layers[0]), 16000.0 * 16000.0, 16000.0 * 4);            // the core first
        EXPECT_NEAR(MaterialArea(*r.layers[1]), 20000.0 * 20000 - 16000.0 * 16000, 20000.0 * 8); // the ring
    }
    p.extend = true;
    {
        Rings r;
        AddIncrementalOffsets(square, r.layers, p);
        ASSERT_GE(r.layers.size(), 5u);
        double total = 0;
        for (M2DSliceContourLayer* l : r.layers)
            total += MaterialArea(*l);
        EXPECT_NEAR(total, 20000.0 * 20000.0, 20000.0 * 8);
    }
    // Extended, the last step repeats: 21 mm less 2 mm per side, then 1 mm per side down to a core of
    // 1 mm: nine rings and the core.
    M2DSliceContourLayer odd;
    slicetest::AddContour(odd, RectCW(0, 0, 21000, 21000));
    p.SetNumhatchSteps(2);
    p.SetHatchOffset(0, 2000, 0);
    p.SetHatchOffset(1, 1000, 0);
    {
        Rings r;
        AddIncrementalOffsets(odd, r.layers, p);
        EXPECT_EQ(r.layers.size(), 10u);
    }
}

TEST(IncrementalOffsets, OverlapWidensTheRingAndAGrowingRepeatStops)
{
    M2DSliceContourLayer square;
    slicetest::AddContour(square, RectCW(0, 0, 20000, 20000));
    M2DSliceIncrementalOffsetParameters p;
    p.SetNumhatchSteps(1);
    p.SetHatchOffset(0, 2000, 500);
    {
        Rings r;
        AddIncrementalOffsets(square, r.layers, p);
        ASSERT_EQ(r.layers.size(), 2u);
        EXPECT_NEAR(MaterialArea(*r.layers[1]), 20000.0 * 20000 - 15000.0 * 15000, 20000.0 * 8);
    }
    p.SetHatchOffset(0, static_cast<std::uint64_t>(std::int64_t(-2000)), 0);
    p.extend = true;
    {
        Rings r;
        AddIncrementalOffsets(square, r.layers, p); // grows once, then the repeat is refused
        EXPECT_EQ(r.layers.size(), 2u);
    }
    p.Disable();
    EXPECT_EQ(p.GetNumHatchSteps(), 0u);
    EXPECT_TRUE(p.extend);
    {
        Rings r;
        AddIncrementalOffsets(square, r.layers, p);
        EXPECT_EQ(r.layers.size(), 1u);
    }
}
