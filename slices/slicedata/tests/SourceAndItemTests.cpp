/*
 * Checks how slice data is handed out: one by one through data items, and slice by slice through a
 * container over slices held elsewhere. An item stores one pointer with a kind number, and the
 * getters for the other kinds must answer null. The container takes plain pointers, serves copies,
 * shared slices or item lists by index, and counts requests between StartGettingSlices and
 * StopGettingSlices. An item list also holds the slices its items point into, which keeps the
 * items usable after the reading has ended.
 */
#include "SliceTestSupport.h"

#include "slices/slicedata/M2DSliceBasicContainer.h"
#include "slices/slicedata/M2DSliceDataItems.h"

TEST(SliceDataItems, GettersGoByActualType)
{
    M2DSliceVectorBlock block;
    block.GetTypeInfo().SetType(e2DSliceVectorTypeHatchingUpBorder);
    M2DSliceDataItem item;
    item.SetVectorBlock(&block);
    EXPECT_EQ(item.GetKind(), 2);
    EXPECT_EQ(item.GetContour(), nullptr);
    EXPECT_EQ(item.GetPointBlock(), nullptr);
    EXPECT_EQ(item.GetVectorBlock(), &block);
    // The item must give the address of the block's own type info, not a copy, so that a change
    // made through it reaches the block.
    EXPECT_EQ(item.GetVectorTypeInfo(), &block.GetTypeInfo());
    item.Reset();
    EXPECT_EQ(item.GetVectorBlock(), nullptr);
    EXPECT_EQ(item.GetVectorTypeInfo(), nullptr);
    EXPECT_EQ(item.GetKind(), 0);
}

TEST(SliceDataItems, EachKindAnswersAsItsOwnTypeOnly)
{
    M2DSlice slice(100);
    M2DSliceContour* contour = AddContour(*slice.GetBorderUpdate(), {{0, 0}, {5, 5}});
    M2DSliceVectorBlock* vectors = slice.GetVectorsUpdate()->AddNewBlock();
    M2DSlicePointBlock* points = slice.GetPointsUpdate()->AddNewBlock();
    // The items point into the slice, which is declared before them and so outlives them.
    M2DSliceDataItem c, v, p;
    c.SetContour(contour);
    v.SetVectorBlock(vectors);
    p.SetPointBlock(points);
    struct Row
    {
        char const* name;
        // A reference, so a row shows the item's state at the time of the check. The contour item
        // is set to null only after the loop has used the rows.
        M2DSliceDataItem const& item;
        std::int32_t kind;
        // Untyped pointers let one table compare the three unrelated kinds, with null wherever the
        // getter does not fit the item.
        void const* contour;
        void const* vectors;
        void const* points;
        M2DSliceVectorTypeInfo const* info;
    };
    Row const rows[] = {
        {"contour", c, 1, contour, nullptr, nullptr, &contour->GetTypeInfo()},
        {"vector block", v, 2, nullptr, vectors, nullptr, &vectors->GetTypeInfo()},
        {"point block", p, 3, nullptr, nullptr, points, &points->GetTypeInfo()},
    };
    for (Row const& r : rows)
    {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.item.GetKind(), r.kind);
        EXPECT_EQ(static_cast<void const*>(r.item.GetContour()), r.contour);
        EXPECT_EQ(static_cast<void const*>(r.item.GetVectorBlock()), r.vectors);
        EXPECT_EQ(static_cast<void const*>(r.item.GetPointBlock()), r.points);
        EXPECT_EQ(r.item.GetVectorTypeInfo(), r.info);
    }
    // The constant item answers alike.
    M2DSliceConstDataItem k;
    k.SetPointBlock(points);
    EXPECT_EQ(k.GetKind(), 3);
    EXPECT_EQ(k.GetPointBlock(), points);
    EXPECT_EQ(k.GetContour(), nullptr);
    EXPECT_EQ(k.GetVectorTypeInfo(), &points->GetTypeInfo());
    // Set without a Reset in between: the contour must take the place of the point block, and the
    // kind must go from 3 to 1.
    k.SetContour(contour);
    EXPECT_EQ(k.GetKind(), 1);
    EXPECT_EQ(k.GetVectorTypeInfo(), &contour->GetTypeInfo());
    // A null item stays null, whatever its kind.
    c.SetContour(nullptr);
    EXPECT_EQ(c.GetKind(), 1);
    EXPECT_EQ(c.GetContour(), nullptr);
    EXPECT_EQ(c.GetVectorTypeInfo(), nullptr);
}

TEST(SliceBasicContainer, EmptyContainer)
{
    M2DSliceBasicContainer container;
    EXPECT_EQ(container.GetNumSlices(), 0u);
    EXPECT_TRUE(container.GetXYArea() == M2DSliceXYArea());
    EXPECT_TRUE(container.GetAllowsRandomAccess());
    // With no slices there is no thickness to give, and -1 stands for that; 0 would look like a
    // real value.
    EXPECT_EQ(container.GetSliceThickness(), -1);
    EXPECT_THROW(container.GetSlice(0ul), std::out_of_range);
    EXPECT_NE(container.GetProperties(), nullptr);
}

TEST(SliceBasicContainer, ReadsSlicesAndCountsRequests)
{
    auto a = std::make_unique<M2DSlice>(100);
    auto b = std::make_unique<M2DSlice>(200);
    AddContour(*b->GetBorderUpdate(), {{0, 0}, {5, 5}});
    AddContour(*b->GetBorderUpdate(), {{1, 1}});
    b->GetVectorsUpdate()->AddNewBlock()->emplace_back(0, 0, 9, -9);
    for (int i = 0; i < 3; ++i)
        AddContour(*b->GetAreasUpdate(), {{2, 2}});
    {
        // The inner block destroys the container before the last check of the test, which reads a
        // slice that was added to it.
        M2DSliceBasicContainer container;
        container.AddSlice(a.get());
        container.AddSlice(b.get());
        // A slice passed as a constant reference is refused, and the count below must stay at 2.
        EXPECT_FALSE(container.AddSlice(static_cast<M2DSlice const&>(*a)));
        EXPECT_EQ(container.GetNumSlices(), 2u);
        EXPECT_EQ(container.GetSliceZPosition(1), 200);
        // Both limits come from the vector (0, 0) to (9, -9) of the second slice; its contours
        // reach no further than 5.
        EXPECT_EQ(container.GetXYArea().maxX, 9);
        EXPECT_EQ(container.GetXYArea().minY, -9);

        container.StartGettingSlices();
        EXPECT_EQ(container.GetNumRequests(), 0u);
        M2DSlice copy;
        container.GetSlice(copy, 1);
        EXPECT_EQ(copy.GetZArea().z, 200);
        EXPECT_EQ(copy.GetBorder().GetNumContours(), 2u);
        std::vector<boost::shared_ptr<M2DSlice const>> slices;
        container.GetSlices(slices, 0);
        ASSERT_EQ(slices.size(), 1u);
        EXPECT_EQ(slices[0]->GetZArea().z, 100);
        M2DSliceConstDataItems items;
        container.GetSliceItems(items, 1);
        // Called through the interface, so that name lookup finds its overload and not those of
        // the container class.
        boost::shared_ptr<M2DSlice const> single = static_cast<ISource2DSlices const&>(container).GetSlice(1ul);
        EXPECT_EQ(single->GetZArea().z, 200);
        // Four reads were made since the start but 3 are expected, so not every way of reading
        // adds a request.
        EXPECT_EQ(container.GetNumRequests(), 3u);
        container.StopGettingSlices();
        ASSERT_EQ(items.m_items.size(), 3u); // two contours then the block; no areas
        EXPECT_NE(items.m_items[0].GetContour(), nullptr);
        EXPECT_NE(items.m_items[1].GetContour(), nullptr);
        EXPECT_NE(items.m_items[2].GetVectorBlock(), nullptr);
        // The one slice held here owns what the three items point to. That is why they can still
        // be read after StopGettingSlices.
        EXPECT_EQ(items.m_slices.size(), 1u);
        items.Clear();
        EXPECT_TRUE(items.m_items.empty());
    }
    EXPECT_EQ(b->GetBorder().GetNumContours(), 2u); // the container left its slices alive
}

TEST(SliceBasicContainer, SliceItemsEndWithThePointBlocksInOrder)
{
    M2DSlice slice(100);
    AddContour(*slice.GetBorderUpdate(), {{0, 0}, {5, 5}});
    slice.GetVectorsUpdate()->AddNewBlock()->emplace_back(0, 0, 9, -9);
    // The blocks get one point and two points, so that swapped blocks would show in their sizes.
    slice.GetPointsUpdate()->AddNewBlock()->push_back({1, 1});
    M2DSlicePointBlock* second = slice.GetPointsUpdate()->AddNewBlock();
    second->push_back({2, 2});
    second->push_back({3, 3});
    EXPECT_EQ(slice.GetPoints().GetNumPointsTotal(), 3u);
    M2DSliceBasicContainer container;
    container.AddSlice(&slice);
    M2DSliceConstDataItems items;
    container.StartGettingSlices();
    container.GetSliceItems(items, 0);
    container.StopGettingSlices();
    // One contour, one vector block and two point blocks, in this order of kinds.
    ASSERT_EQ(items.m_items.size(), 4u);
    EXPECT_NE(items.m_items[0].GetContour(), nullptr);
    EXPECT_NE(items.m_items[1].GetVectorBlock(), nullptr);
    M2DSlicePointBlock const* first = items.m_items[2].GetPointBlock();
    M2DSlicePointBlock const* last = items.m_items[3].GetPointBlock();
    ASSERT_TRUE(first != nullptr && last != nullptr);
    ASSERT_EQ(first->size(), 1u); // the container's copy of the slice, blocks in layer order
    EXPECT_EQ((*first)[0].x, 1);
    ASSERT_EQ(last->size(), 2u);
    EXPECT_EQ((*last)[1].y, 3);
}
