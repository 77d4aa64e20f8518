/*
 * Pins down how slice layers get their heights, both as a list laid over a height range and as a
 * single area. The list tests hand a type description and a range to Create2DSliceZAreaList and
 * read back the layers. The single-area tests set the type before the height and check the bottom,
 * top and effective height that follow from the two.
 */
#include "slices/slicedata/M2DSliceZArea.h"

#include <gtest/gtest.h>

namespace
{
// As the expected values below show, type 2 puts z at the bottom of a layer and type 0 at its top,
// while effective 1 picks the middle.
M2DSliceZAreaTypeInfo Info(std::int32_t type, std::int32_t effective, std::int64_t thickness)
{
    M2DSliceZAreaTypeInfo info;
    info.Type = type;
    info.TypeEffective = effective;
    info.Thickness = thickness;
    return info;
}
} // namespace

TEST(SliceZArea, ListOfAreas)
{
    struct Row
    {
        std::int32_t type;
        std::int64_t firstZ;
    } const rows[] = {{2, 20000}, {0, 30000}};
    for (auto const& row : rows)
    {
        std::vector<M2DSliceZArea> areas;
        // The grid follows multiples of the thickness, not the start of the range: 25000 falls in
        // the layer from 20000 to 30000, and the fourth layer starts at 50000.
        Create2DSliceZAreaList(areas, 25000, 50000, Info(row.type, 1, 10000));
        ASSERT_EQ(areas.size(), 4u) << row.type;
        for (std::size_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ(areas[i].zBottom, 20000 + 10000 * std::int64_t(i));
            EXPECT_EQ(areas[i].zTop, 30000 + 10000 * std::int64_t(i));
            EXPECT_EQ(areas[i].zEffective, 25000 + 10000 * std::int64_t(i));
            EXPECT_EQ(areas[i].z, row.firstZ + 10000 * std::int64_t(i));
        }
    }
}

// A layer whose range ends exactly at zFrom, or starts exactly at zTo, still reaches it.
TEST(SliceZArea, ListIncludesTheLayersTouchingItsEnds)
{
    std::vector<M2DSliceZArea> areas;
    Create2DSliceZAreaList(areas, 30000, 40000, Info(2, 1, 10000));
    ASSERT_EQ(areas.size(), 3u);
    EXPECT_EQ(areas.front().zBottom, 20000);
    EXPECT_EQ(areas.back().zBottom, 40000);
}

// The effective height of a symmetric layer of thickness 3 at z = 10 (range 9 to 12).
TEST(SliceZArea, EffectiveHeightIsTopMiddleOrBottom)
{
    struct Row
    {
        std::int32_t effective;
        std::int64_t z;
    };
    for (Row const& row : {Row{0, 12}, Row{1, 10}, Row{2, 9}})
    {
        M2DSliceZArea area;
        area.SetTypeInfo(Info(1, row.effective, 3));
        area.SetZ(10);
        EXPECT_EQ(area.zEffective, row.z) << row.effective;
    }
}

TEST(SliceZArea, ThicknessOfZeroOrBelowGivesNoAreas)
{
    for (std::int64_t t : {0, -5})
    {
        // Three areas are put in first, so an empty result shows that the list was cleared.
        std::vector<M2DSliceZArea> areas(3);
        Create2DSliceZAreaList(areas, 0, 100, Info(2, 1, t));
        EXPECT_TRUE(areas.empty()) << t;
    }
}

TEST(SliceZArea, RangesAndValidity)
{
    M2DSliceZArea area;
    EXPECT_FALSE(area.IsValid());
    EXPECT_EQ(area.z, 4278124286LL);
    area.SetTypeInfo(Info(1, 1, 3));
    area.SetZ(10);
    EXPECT_EQ(area.zBottom, 9);
    EXPECT_EQ(area.zTop, 12);
    EXPECT_EQ(area.zEffective, 10);
    EXPECT_TRUE(area.IsValid());
    area.Invalidate();
    EXPECT_FALSE(area.IsValid());
    EXPECT_EQ(area.zBottom, 9);
    M2DSliceZArea custom(150);
    custom.SetCustomRange(100, 300);
    EXPECT_EQ(custom.Thickness, 200);
    EXPECT_EQ(custom.zBottom, 100);
    EXPECT_EQ(custom.zTop, 300);
    EXPECT_EQ(custom.zEffective, 150);
    // The step equals the thickness of 200, so z goes from 150 to 350 while the returned copy
    // keeps the old height.
    M2DSliceZArea before = custom++;
    EXPECT_EQ(before.z, 150);
    EXPECT_EQ(custom.z, 350);
    EXPECT_EQ(custom.zBottom, 350); // treated as "Above" with a middle effective height
    EXPECT_EQ(custom.zEffective, 450);
}
