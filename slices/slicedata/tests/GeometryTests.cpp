/*
 * Checks how contours, vectors and layers own and copy their data. Contour points live in pools
 * that count their live points and hold memory in blocks; the contours of a layer share the
 * layer's pool. The tests follow points through copying, moving, clearing and destroying a layer,
 * and look at pool identity, counts and attributes afterwards. Inner scopes end the life of a
 * source layer before its former contents are read.
 */
#include "SliceTestSupport.h"

#include "slices/slicedata/M2DSliceLayers.h"

TEST(SliceGeometry, NewContourAndEmptyLayer)
{
    M2DSliceContour c;
    EXPECT_TRUE(c.IsClosed());
    EXPECT_TRUE(c.IsOuter());
    EXPECT_EQ(c.GetNumPoints(), 0u);
    EXPECT_EQ(c.GetPool()->GetElementsPerBlock(), 73u);
    M2DSliceContourLayer layer;
    EXPECT_TRUE(layer.GetIsClosed());
    // An empty layer counts as closed; one open contour is enough to change that.
    AddContour(layer, {{0, 0}, {1, 0}}, false);
    EXPECT_FALSE(layer.GetIsClosed());
}

// The members are read by name, so the test holds for any order in which the vector stores them,
// as long as the constructor takes x1, y1, x2, y2.
TEST(SliceGeometry, VectorStorageOrderIsHidden)
{
    M2DSliceVector v(1, 2, 3, 4);
    EXPECT_EQ(v.x1, 1);
    EXPECT_EQ(v.y1, 2);
    EXPECT_EQ(v.x2, 3);
    EXPECT_EQ(v.y2, 4);
}

TEST(SliceGeometry, LayerContoursShareOnePool)
{
    M2DSliceContourLayer layer;
    // The default type has to be set before contours are added, because a contour takes it over
    // when the layer creates it.
    layer.GetDefaultTypeInfo().SetType(e2DSliceVectorTypeBorderUp);
    M2DSliceContour* a = AddContour(layer, {{0, 0}, {1, 1}});
    M2DSliceContour* b = AddContour(layer, {{2, 2}});
    EXPECT_EQ(a->GetPool(), b->GetPool());
    EXPECT_EQ(a->GetPool(), layer.GetPointPool());
    EXPECT_EQ(b->GetTypeInfo().GetTypeName(), "BorderUp");
}

TEST(SliceGeometry, MovedContoursOutliveTheirSourceLayer)
{
    M2DSliceContourLayer target;
    {
        M2DSliceContourLayer source;
        AddContour(source, {{0, 0}, {10, 0}, {10, 10}});
        AddContour(source, {{5, 5}, {6, 6}});
        // With true the contours themselves change layers and the source is left empty. Their
        // points were allocated from the source's pool, so that memory has to outlive the source
        // layer, which ends with this scope.
        target.Add(source, true);
        EXPECT_EQ(source.GetNumContours(), 0u);
    }
    EXPECT_EQ(ContoursOf(target), (std::vector<Points>{{{0, 0}, {10, 0}, {10, 10}}, {{5, 5}, {6, 6}}}));
}

TEST(SliceGeometry, CopiedContoursUseTheDestinationPool)
{
    M2DSliceContourLayer target;
    {
        M2DSliceContourLayer source;
        M2DSliceContour* c = AddContour(source, {{1, 2}, {3, 4}}, false);
        c->SetOuter(false);
        c->SetStatusByte(7);
        c->GetTypeInfo().SetType(e2DSliceVectorTypeHatching);
        // The cast selects the overload for a const layer, which copies and leaves the source as
        // it is.
        target.Add(static_cast<M2DSliceContourLayer const&>(source));
        EXPECT_EQ(target.GetFirstContour()->GetPool(), target.GetPointPool());
        // Compared while both layers still exist, so the two pools cannot have the same address by
        // chance.
        EXPECT_NE(target.GetPointPool(), source.GetPointPool());
    }
    M2DSliceContour const* copy = target.GetFirstContour();
    EXPECT_EQ(PointsOf(*copy), (Points{{1, 2}, {3, 4}}));
    EXPECT_FALSE(copy->IsClosed());
    EXPECT_FALSE(copy->IsOuter());
    EXPECT_EQ(copy->GetStatusByte(), 7);
    EXPECT_EQ(copy->GetTypeInfo().GetTypeName(), "Hatching");
}

TEST(SliceGeometry, CopyConstructorsGivePrivatePools)
{
    M2DSliceContourLayer source;
    int marker = 0;
    M2DSliceContour* c = AddContour(source, {{1, 1}, {2, 2}});
    // User data is copied as a bare pointer: copies refer to the same marker, and no copy owns it.
    c->GetFirstPoint()->data = &marker;
    c->SetData(&marker);
    M2DSliceContourLayer copy(source);
    ASSERT_EQ(copy.GetNumContours(), 1u);
    EXPECT_NE(copy.GetFirstContour()->GetPool(), source.GetPointPool());
    EXPECT_EQ(copy.GetFirstContour()->GetFirstPoint()->data, &marker);
    // Here the caller names the pool, in contrast to the copied layer above, whose contour must
    // not sit on the source's pool.
    M2DSliceContour onPool(*c, source.GetPointPool());
    EXPECT_EQ(onPool.GetPool(), source.GetPointPool());
    EXPECT_EQ(onPool.GetData(), &marker);
    EXPECT_EQ(PointsOf(onPool), PointsOf(*c));
    EXPECT_EQ(onPool.GetTypeInfo().GetTypeName(), "General");
}

TEST(SliceGeometry, FreeingTheLastPointReturnsThePoolMemory)
{
    M2DSliceContour c;
    for (int i = 0; i < 100; ++i)
        c.AppendPoint(i, i);
    // A block holds 73 points, so 100 points need two blocks. Once no point is live the blocks are
    // given back, and the next point allocates a new one.
    EXPECT_EQ(c.GetPool()->GetNumBlocks(), 2u);
    c.MakeEmpty();
    EXPECT_EQ(c.GetPool()->GetNumBlocks(), 0u);
    c.AppendPoint(1, 1);
    EXPECT_EQ(c.GetPool()->GetNumBlocks(), 1u);
}

// Clearing a layer whose contours hold every point of its pool gives the pool's blocks back at once;
// a point of the pool held elsewhere keeps the pool (and that point) alive.
TEST(SliceGeometry, ClearingALayerReturnsItsPoolAtOnce)
{
    M2DSliceContourLayer layer;
    for (int c = 0; c < 3; ++c)
    {
        M2DSliceContour* contour = layer.AddNewContour();
        for (int i = 0; i < 100; ++i)
            contour->AppendPoint(i, c);
    }
    // Holding the pool here keeps it alive, so that its counts can still be read after the layer
    // is cleared.
    M2DSliceContourPointPoolPtr pool = layer.GetPointPool();
    EXPECT_EQ(pool->GetLiveCount(), 300u);
    layer.Clear();
    EXPECT_EQ(layer.GetNumContours(), 0u);
    EXPECT_EQ(pool->GetLiveCount(), 0u);
    EXPECT_EQ(pool->GetNumBlocks(), 0u);

    layer.AddNewContour()->AppendPoint(1, 1);
    // This contour is not part of the layer but draws on the same pool. Its one point must survive
    // the clearing, so the pool cannot simply drop its blocks.
    M2DSliceContour outside(pool);
    outside.AppendPoint(5, 6);
    layer.Clear();
    EXPECT_EQ(pool->GetLiveCount(), 1u);
    EXPECT_EQ(PointsOf(outside), (Points{{5, 6}}));
}

TEST(SliceGeometry, BlockLayersCopyAndMove)
{
    M2DSliceVectorLayer vectors;
    M2DSliceVectorBlock* b = vectors.AddNewBlock();
    b->emplace_back(0, 0, 1, 1);
    b->GetTypeInfo().SetType(e2DSliceVectorTypeHatchingUp);
    M2DSlicePointLayer points;
    points.AddNewBlock()->push_back({5, 6});

    M2DSliceVectorLayer vcopy;
    // Assignment copies: the blocks are read from the copy here, and the source can still be moved
    // from below.
    vcopy = vectors;
    EXPECT_EQ(vcopy.GetFirstBlock()->at(0), M2DSliceVector(0, 0, 1, 1));
    EXPECT_EQ(vcopy.GetFirstBlock()->GetTypeInfo().GetTypeName(), "HatchingUp");
    M2DSliceVectorLayer vmoved;
    vmoved.Add(vectors, true);
    EXPECT_EQ(vectors.GetNumBlocks(), 0u);
    EXPECT_EQ(vmoved.GetNumBlocks(), 1u);

    M2DSlicePointLayer pmoved;
    // The flag decides between copy and move. With false the source keeps its block, with true it
    // loses it; the target gains one block each time and ends with two.
    pmoved.Add(points, false);
    EXPECT_EQ(points.GetNumBlocks(), 1u);
    pmoved.Add(points, true);
    EXPECT_EQ(points.GetNumBlocks(), 0u);
    EXPECT_EQ(pmoved.GetNumBlocks(), 2u);
    EXPECT_EQ((*pmoved.GetLastBlock())[0].y, 6);
}

// A contour copied onto a pool: every point with its coordinates, data and value in order, the contour's
// closed, outer, mark and status bytes and its value, but the default type info; on the pool given, or on
// a pool of its own when none is.
TEST(SliceGeometry, ContourCopiedOntoAPoolKeepsPointsAndFlagsButNotTheType)
{
    M2DSliceContourLayer layer;
    M2DSliceContour* source = layer.AddNewContour();
    // Only the addresses are used, one per point, so that swapped or lost data pointers would
    // show; the integers are never read.
    int data[3];
    for (int i = 0; i < 3; ++i)
        source->AppendPoint(i * 10, -i, &data[i], 100 + i);
    // Every flag is set to a value other than the one a new contour has, so that an attribute left
    // out by the copy cannot pass unnoticed.
    source->SetClosed(false);
    source->SetOuter(false);
    source->SetMark(true);
    source->SetStatusByte(7);
    source->SetValue(42);
    source->GetTypeInfo().SetType(e2DSliceVectorTypeHatchingUp);
    for (bool shared : {true, false})
    {
        // A null pool asks the copy to make its own, so the comparison with the layer's pool must
        // be true in the first round and false in the second.
        M2DSliceContourPointPoolPtr pool = shared ? layer.GetPointPool() : M2DSliceContourPointPoolPtr();
        M2DSliceContour copy(*source, pool);
        EXPECT_EQ(copy.GetPool() == layer.GetPointPool(), shared);
        ASSERT_NE(copy.GetPool(), nullptr);
        ASSERT_EQ(copy.GetNumPoints(), 3u);
        M2DSliceContourPoint const* p = copy.GetFirstPoint();
        for (int i = 0; i < 3; ++i, p = p->next)
        {
            EXPECT_EQ(p->x, i * 10);
            EXPECT_EQ(p->y, -i);
            EXPECT_EQ(p->data, &data[i]);
            EXPECT_EQ(p->value, 100 + i);
        }
        EXPECT_FALSE(copy.IsClosed());
        EXPECT_FALSE(copy.IsOuter());
        EXPECT_TRUE(copy.GetMark());
        EXPECT_EQ(copy.GetStatusByte(), 7);
        EXPECT_EQ(copy.GetValue(), 42);
        // The source is of type HatchingUp, yet the copy has the type info of a freshly made one.
        EXPECT_TRUE(copy.GetTypeInfo() == M2DSliceVectorTypeInfo());
    }
}
