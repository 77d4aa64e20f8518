/*
 * Checks a slice as a container of four layers, border, vectors, points and areas, together with
 * its height. FillSlice puts one element into each layer and HasAllLayers confirms that exactly
 * one is there, so copies, moves, swaps and appends can be told apart by counts. The last part
 * runs one shared template over the four layers to check that copying in and out keeps the layer
 * in memory and its copy on disk consistent. There the order of steps matters, because each one
 * depends on the disk state left by the one before.
 */
#include "SliceTestSupport.h"

#include "slices/slicedata/M2DSliceTempFile.h"

namespace
{
// The offset shifts the x values, so tests can tell which slice data came from. With offset 0 the
// border alone spans 0 to 10 in x and y, and the other layers lie within it.
void FillSlice(M2DSlice& slice, std::int64_t offset)
{
    AddContour(*slice.GetBorderUpdate(), {{offset, 0}, {offset + 10, 0}, {offset + 10, 10}});
    slice.GetVectorsUpdate()->AddNewBlock()->emplace_back(offset, 1, offset + 2, 3);
    slice.GetPointsUpdate()->AddNewBlock()->push_back({offset, 7});
    AddContour(*slice.GetAreasUpdate(), {{offset, 5}});
}

// Compares with exactly one, so a layer that was doubled fails just like one that was lost.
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
    // A target whose height is already defined takes the layers but keeps its 100; the undefined
    // one below takes over 500 as well.
    defined = source;
    EXPECT_EQ(defined.GetZArea().z, 100);
    EXPECT_TRUE(HasAllLayers(defined));
    fresh = source;
    EXPECT_EQ(fresh.GetZArea().z, 500);
    // The copied contour must belong to the target layer's own point pool, not to the pool of the
    // slice it was copied from.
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
        // After a move the source has no data left; after a copy it still has its four layers.
        EXPECT_EQ(source.IsEmpty(), move);
        EXPECT_EQ(HasAllLayers(source), !move);
    }
}

TEST(Slice, SwapKeepsHeights)
{
    M2DSlice a(10), b(20);
    FillSlice(a, 0);
    FillSlice(b, 100);
    // Contents change places but heights stay with their objects, so a remains at 10 and now
    // starts at x 100.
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
    // The cast selects the const overload, which copies and leaves b filled. The second call can
    // therefore move the same data in again: 1 + 1 + 1 vector blocks.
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
    // A contour or block without points does not make the slice non-empty; emptiness looks at the
    // contents, not at the containers.
    slice.GetBorderUpdate()->AddNewContour();
    slice.GetVectorsUpdate()->AddNewBlock();
    EXPECT_TRUE(slice.IsEmpty());
    slice.GetPointsUpdate()->GetFirstBlock();
    AddContour(*slice.GetAreasUpdate(), {{1, 1}});
    EXPECT_FALSE(slice.IsEmpty());
    // Each layer counts on its own: one with a single point is not empty.
    for (int layer = 0; layer < 4; ++layer)
    {
        M2DSlice one;
        if (layer == 0)
            AddContour(*one.GetBorderUpdate(), {{1, 1}});
        else if (layer == 1)
            one.GetVectorsUpdate()->AddNewBlock()->push_back(M2DSliceVector(0, 0, 1, 1));
        else if (layer == 2)
            one.GetPointsUpdate()->AddNewBlock()->push_back({1, 1});
        else
            AddContour(*one.GetAreasUpdate(), {{1, 1}});
        EXPECT_FALSE(one.IsEmpty()) << layer;
    }
}

TEST(Slice, InvertContourData)
{
    M2DSlice slice;
    AddContour(*slice.GetBorderUpdate(), {{0, 0}, {1, 1}, {2, 2}}, false);
    AddContour(*slice.GetBorderUpdate(), {{0, 0}, {1, 1}, {2, 2}}, true);
    AddContour(*slice.GetAreasUpdate(), {{0, 0}, {1, 1}, {2, 2}}, false);
    // An open contour is reversed end to end, while a closed one keeps its first point and
    // reverses the rest: 0, 1, 2 becomes 0, 2, 1. The areas layer is left as it was.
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
    // An edit made through an update accessor has to show in the next extent: minX drops from 0 to
    // -40 and maxY rises from 10 to 90.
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
    // Clearing drops the height along with the layers, yet the slice still counts as complete
    // until told otherwise.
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
    // Passing true moves the layer out, leaving no blocks behind; the next copy in brings the
    // block back.
    slice.CopyVectorsTo(vectors, true);
    EXPECT_EQ(slice.GetVectors().GetNumBlocks(), 0u);
    slice.CopyVectorsFrom(vectors, true);
    EXPECT_EQ(slice.GetVectorsComponent().GetNumVectorBlocks(), 1u);
    AddContour(border, {{9, 9}});
    // The given layer has the copied contour plus a new one. The count of 2 shows replacement,
    // since appending to the slice's own contour would give 3.
    slice.CopyBorderFrom(border, false);
    EXPECT_EQ(slice.GetBorderComponent().GetNumContours(), 2u);
}

namespace
{
// Copies of one layer out of and into a slice whose layer waits on disk: the given layer loses what it held,
// a copy out leaves the slice's layer and its disk copy alone, a move out empties the layer and forgets the
// disk copy, and a copy in replaces the layer (which the component's counts then show) and forgets it too.
template <class Layer, class Component, class Add, class Count, class ComponentCount, class ComponentItems>
void CheckLayerCopies(void (M2DSlice::*copyTo)(Layer&, bool), void (M2DSlice::*copyFrom)(Layer&, bool),
                      Layer const& (M2DSlice::*get)() const, Component component, Add add, Count count,
                      ComponentCount componentCount, ComponentItems componentItems)
{
    M2DSlice slice;
    FillSlice(slice, 0);
    boost::shared_ptr<M2DSliceTempFile> file(new M2DSliceTempFile());
    // Puts the layer's data on disk so that the steps below start from a valid disk state. A
    // failed ASSERT leaves just this helper, not the calling test.
    ASSERT_TRUE(component(slice).ValidateDiskState(file));

    Layer copy;
    // Two elements are put in beforehand so that a result of 1 proves replacement; appending would
    // give 3.
    add(copy);
    add(copy);
    (slice.*copyTo)(copy, false);
    EXPECT_EQ(count(copy), 1u);
    EXPECT_TRUE(component(slice).IsDiskStateValid());
    EXPECT_EQ(count((slice.*get)()), 1u);

    Layer moved;
    add(moved);
    (slice.*copyTo)(moved, true);
    EXPECT_EQ(count(moved), 1u);
    EXPECT_EQ(count((slice.*get)()), 0u);
    EXPECT_FALSE(component(slice).IsDiskStateValid());

    (slice.*copyFrom)(moved, false);
    EXPECT_EQ(count(moved), 1u);
    // The move out made the disk copy invalid, so it has to be written again before the next copy
    // in can be seen to discard it.
    ASSERT_TRUE(component(slice).ValidateDiskState(file));
    // The layer to copy in gets a second element, so its count of 2 differs from the 1 still on
    // disk and a stale answer would show.
    add(moved);
    EXPECT_EQ(componentCount(slice), 1u); // answered from the disk copy
    auto const firstItems = componentItems(slice, 0);
    (slice.*get)();
    // The result is ignored on purpose: the call makes the component answer from memory once, so
    // answers kept from the old layer would be exposed after the replacement.
    componentItems(slice, 0); // the indexed answers now come from the layer in memory
    (slice.*copyFrom)(moved, true);
    EXPECT_EQ(count(moved), 0u);
    EXPECT_FALSE(component(slice).IsDiskStateValid());
    EXPECT_EQ(componentCount(slice), 2u);
    EXPECT_EQ(count((slice.*get)()), 2u);
    // The element kept answers as before; the one added has two points, or one vector or point (counted
    // twice).
    EXPECT_EQ(componentItems(slice, 0), firstItems);
    // An index left over from the one-element layer could not answer for this second element.
    EXPECT_EQ(componentItems(slice, 1), 2u);
}
} // namespace

TEST(Slice, EveryLayerCopiesOutAndInAroundItsDiskCopy)
{
    // Border and areas are both contour layers, so these two helpers serve both blocks.
    auto contours = [](M2DSliceContourLayer const& l) { return l.GetNumContours(); };
    auto addContour = [](M2DSliceContourLayer& l) { AddContour(l, {{1, 1}, {2, 2}}); };
    {
        // The four runs fail at the same lines inside the template; the trace names the layer
        // concerned.
        SCOPED_TRACE("border");
        CheckLayerCopies(
            &M2DSlice::CopyBorderTo, &M2DSlice::CopyBorderFrom, &M2DSlice::GetBorder,
            [](M2DSlice& s) -> M2DSliceComponentContours& { return s.GetBorderComponent(); }, addContour,
            contours, [](M2DSlice& s) { return s.GetBorderComponent().GetNumContours(); },
            [](M2DSlice& s, std::uint64_t i) { return s.GetBorderComponent().GetNumPoints(i); });
    }
    {
        SCOPED_TRACE("areas");
        CheckLayerCopies(
            &M2DSlice::CopyAreasTo, &M2DSlice::CopyAreasFrom, &M2DSlice::GetAreas,
            [](M2DSlice& s) -> M2DSliceComponentContours& { return s.GetAreasComponent(); }, addContour,
            contours, [](M2DSlice& s) { return s.GetAreasComponent().GetNumContours(); },
            [](M2DSlice& s, std::uint64_t i) { return s.GetAreasComponent().GetNumPoints(i); });
    }
    {
        SCOPED_TRACE("vectors");
        CheckLayerCopies(
            &M2DSlice::CopyVectorsTo, &M2DSlice::CopyVectorsFrom, &M2DSlice::GetVectors,
            [](M2DSlice& s) -> M2DSliceComponentVectors& { return s.GetVectorsComponent(); },
            [](M2DSliceVectorLayer& l) { l.AddNewBlock()->emplace_back(1, 2, 3, 4); },
            [](M2DSliceVectorLayer const& l) { return l.GetNumBlocks(); },
            [](M2DSlice& s) { return s.GetVectorsComponent().GetNumVectorBlocks(); },
            [](M2DSlice& s, std::uint64_t i) { return 2 * s.GetVectorsComponent().GetNumVectors(i); });
    }
    {
        SCOPED_TRACE("points");
        CheckLayerCopies(
            &M2DSlice::CopyPointsTo, &M2DSlice::CopyPointsFrom, &M2DSlice::GetPoints,
            [](M2DSlice& s) -> M2DSliceComponentPoints& { return s.GetPointsComponent(); },
            [](M2DSlicePointLayer& l) {
                l.AddNewBlock()->push_back({1, 2});
            },
            [](M2DSlicePointLayer const& l) { return l.GetNumBlocks(); },
            [](M2DSlice& s) { return s.GetPointsComponent().GetNumPointBlocks(); },
            [](M2DSlice& s, std::uint64_t i) { return 2 * s.GetPointsComponent().GetNumPoints(i); });
    }
}
