#include "SliceTestSupport.h"

namespace
{
void FillSlice(M2DSlice& slice, std::int64_t offset)
{
    AddContour(*slice.GetBorderUpdate(), {{offset, 0}, {offset + 10, 0}, {offset + 10, 10}});
    slice.GetVectorsUpdate()->AddNewBlock()->emplace_back(offset, 1, offset + 2, 3);
    slice.GetPointsUpdate()->AddNewBlock()->push_back({offset, 7});
    AddContour(*slice.GetAreasUpdate(), {{offset, 5}});
}

bool HasAllLayers(M2DSlice const& s)
{
    return s.GetBorder().GetNumContours() == 1 && s.GetVectors().GetNumBlocks() == 1 && s.GetPoints().GetNumBlocks() == 1 &&
           s.GetAreas().GetNumContours() == 1;
}
} // namespace

TEST(Slice, AssignmentKeepsADefinedZArea)
{
    M2DSlice source(500), defined(100), fresh;
    FillSlice(source, 0);
    defined = source;
    EXPECT_EQ(defined.GetZArea().z, 100);
    EXPECT_TRUE(HasAllLayers(defined));
    fresh = source;
    EXPECT_EQ(fresh.GetZArea().z, 500);
    EXPECT_EQ(fresh.GetBorder().GetFirstContour()->GetPool(), fresh.GetBorder().GetPointPool());
    M2DSlice copy(source);
    EXPECT_EQ(copy.GetZArea().z, 500);
    EXPECT_TRUE(HasAllLayers(copy));
}

TEST(Slice, CopyFromMovesOrCopies)
{
    for (bool move : {false, true})
    {
        M2DSlice source(1), target;
        FillSlice(source, 0);
        target.CopyFrom(source, move);
        EXPECT_TRUE(HasAllLayers(target)) << move;
        EXPECT_EQ(source.IsEmpty(), move);
        EXPECT_EQ(HasAllLayers(source), !move);
    }
}

TEST(Slice, SwapKeepsHeights)
{
    M2DSlice a(10), b(20);
    FillSlice(a, 0);
    FillSlice(b, 100);
    a.Swap(b);
    EXPECT_EQ(a.GetZArea().z, 10);
    EXPECT_EQ(b.GetZArea().z, 20);
    EXPECT_EQ(a.GetBorder().GetFirstContour()->GetFirstPoint()->x, 100);
    EXPECT_EQ(b.GetBorder().GetFirstContour()->GetFirstPoint()->x, 0);
}

TEST(Slice, AddAppendsLayers)
{
    M2DSlice a(1), b(2);
    FillSlice(a, 0);
    FillSlice(b, 100);
    a.Add(static_cast<M2DSlice const&>(b));
    EXPECT_EQ(a.GetBorder().GetNumContours(), 2u);
    a.Add(b, true);
    EXPECT_EQ(a.GetVectors().GetNumBlocks(), 3u);
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_EQ(a.GetZArea().z, 1);
}

TEST(Slice, EmptinessCountsPoints)
{
    M2DSlice slice;
    EXPECT_TRUE(slice.IsEmpty());
    slice.GetBorderUpdate()->AddNewContour();
    slice.GetVectorsUpdate()->AddNewBlock();
    EXPECT_TRUE(slice.IsEmpty());
    slice.GetPointsUpdate()->GetFirstBlock();
    AddContour(*slice.GetAreasUpdate(), {{1, 1}});
    EXPECT_FALSE(slice.IsEmpty());
}

TEST(Slice, InvertContourData)
{
    M2DSlice slice;
    AddContour(*slice.GetBorderUpdate(), {{0, 0}, {1, 1}, {2, 2}}, false);
    AddContour(*slice.GetBorderUpdate(), {{0, 0}, {1, 1}, {2, 2}}, true);
    AddContour(*slice.GetAreasUpdate(), {{0, 0}, {1, 1}, {2, 2}}, false);
    slice.InvertContourData();
    EXPECT_EQ(ContoursOf(slice.GetBorder()),
              (std::vector<Points>{{{2, 2}, {1, 1}, {0, 0}}, {{0, 0}, {2, 2}, {1, 1}}}));
    EXPECT_EQ(ContoursOf(slice.GetAreas()), (std::vector<Points>{{{0, 0}, {1, 1}, {2, 2}}}));
}

TEST(Slice, ExtentFollowsEdits)
{
    M2DSlice slice(5);
    EXPECT_TRUE(slice.GetXYArea() == M2DSliceXYArea());
    FillSlice(slice, 0);
    M2DSliceXYArea const& area = slice.GetXYArea();
    EXPECT_EQ(area.minX, 0);
    EXPECT_EQ(area.maxX, 10);
    EXPECT_EQ(area.minY, 0);
    EXPECT_EQ(area.maxY, 10);
    slice.GetPointsUpdate()->GetFirstBlock()->push_back({-40, 90});
    EXPECT_EQ(slice.GetXYArea().minX, -40);
    EXPECT_EQ(slice.GetXYArea().maxY, 90);
    M2DSliceBaseInfo info;
    slice.GetBaseInfo(info);
    EXPECT_EQ(info.border.contours.at(0).numPoints, 3u);
    EXPECT_EQ(info.points.blocks.at(0).numPoints, 2u);
}

TEST(Slice, ClearMakesThePlainSliceUndefined)
{
    M2DSlice slice(5);
    FillSlice(slice, 0);
    slice.Clear();
    EXPECT_FALSE(slice.GetZArea().IsValid());
    EXPECT_TRUE(slice.IsEmpty());
    EXPECT_TRUE(slice.IsComplete());
    slice.SetIsComplete(false);
    EXPECT_FALSE(slice.IsComplete());
}

TEST(Slice, LayerCopiesInAndOut)
{
    M2DSlice slice;
    FillSlice(slice, 0);
    M2DSliceContourLayer border;
    slice.CopyBorderTo(border, false);
    EXPECT_EQ(border.GetNumContours(), 1u);
    EXPECT_EQ(slice.GetBorder().GetNumContours(), 1u);
    M2DSliceVectorLayer vectors;
    slice.CopyVectorsTo(vectors, true);
    EXPECT_EQ(slice.GetVectors().GetNumBlocks(), 0u);
    slice.CopyVectorsFrom(vectors, true);
    EXPECT_EQ(slice.GetVectorsComponent().GetNumVectorBlocks(), 1u);
    AddContour(border, {{9, 9}});
    slice.CopyBorderFrom(border, false);
    EXPECT_EQ(slice.GetBorderComponent().GetNumContours(), 2u);
}
