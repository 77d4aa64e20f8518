/*
 * Checks the pools that hold a mesh's triangles, points and border points in blocks of 1000, and
 * the block table that the last tests use directly. The pool tests fill a mesh, remove part of it
 * so that free slots are scattered or lie at the front, and then call Optimise, which moves the
 * live elements to the first slots and gives up empty blocks. Since elements change address there,
 * the tests follow whatever refers to them: triangle corners, neighbour arrays, mask values,
 * registry records and border points. The block table tests count living elements instead, to see
 * that each construction is matched by a destruction.
 */
#include "MeshTestSupport.h"
#include "triangles/data/mesh/MStlElementPools.h"
#include "triangles/data/topology/MStlPointCurveInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <random>
#include <vector>

namespace
{
// A grid of n x n points and 2 (n - 1)^2 triangles.
std::vector<MStlTriangle*> Grid(MStlBase& mesh, long n)
{
    // Points are stored row by row, so the point (x, y) is at y * n + x. Both triangles of a cell
    // share the diagonal from (x + 1, y) to (x, y + 1).
    std::vector<MStlPoint*> p;
    for (long y = 0; y < n; ++y)
        for (long x = 0; x < n; ++x)
            p.push_back(mesh.GetPointList().AddPoint(x, y, (x * y) % 3, false));
    std::vector<MStlTriangle*> t;
    for (long y = 0; y + 1 < n; ++y)
        for (long x = 0; x + 1 < n; ++x)
        {
            t.push_back(mesh.AddTriangle(p[y * n + x], p[y * n + x + 1], p[(y + 1) * n + x]));
            t.push_back(mesh.AddTriangle(p[y * n + x + 1], p[(y + 1) * n + x + 1], p[(y + 1) * n + x]));
        }
    return t;
}
} // namespace

TEST(TrianglePool, FirstElementMakesOneBlock)
{
    MStlBase mesh;
    auto& pool = mesh.GetMemoryPool().GetTrianglePool();
    auto* node = pool.NewElement();
    EXPECT_EQ(pool.GetNumBlocks(), 1u);
    // One of the block's 1000 elements has been handed out, which leaves 999.
    EXPECT_EQ(pool.GetFreeList()->GetCount(), 999u);
    EXPECT_EQ(pool.GetTableCapacity(), 1000u);
    EXPECT_EQ(mesh.GetMasks().GetTriangleMasks().GetIndexCount(), 1024u);
    pool.ReturnElement(node);
    // A returned node goes to the head of the free list, so it is the next one to be used.
    EXPECT_EQ(pool.GetFreeList()->GetHead(), node);
}

TEST(TrianglePool, RecycledNodeIsReset)
{
    MStlBase mesh;
    // The mask's default is -3 rather than 0, so that a value reset to the default can be told
    // from one that was merely zeroed.
    MDataMask<MStlTriangle, int> mask(mesh.GetMasks(), -3);
    auto* a = mesh.GetPointList().AddPoint(0, 0, 0, false);
    auto* b = mesh.GetPointList().AddPoint(1, 0, 0, false);
    auto* c = mesh.GetPointList().AddPoint(0, 1, 0, false);
    MStlTriangle* t = mesh.AddTriangle(a, b, c);
    t->SetStatus(5);
    t->SetRand(6);
    t->SetMarkByte(7);
    t->SetViewState(1);
    // Mask values belong to the slot and not to the triangle's own data, so recycling has to reset
    // them separately; otherwise the next triangle in this slot would read 99.
    mask.SetInfo(*t, 99);
    mesh.RemoveTriangle(t);
    MStlTriangle* again = mesh.AddTriangle(a, b, c);
    EXPECT_EQ(again, t); // the free list is last in, first out
    EXPECT_EQ(again->GetStatus(), 0);
    EXPECT_EQ(again->GetRand(), 0);
    EXPECT_EQ(again->GetMarkByte(), 0);
    EXPECT_EQ(again->GetViewState(), 0);
    EXPECT_EQ(mask.GetInfo(*again), -3);
    EXPECT_EQ(again->GetStl(), &mesh);
}

TEST(TrianglePool, OptimiseMovesLiveTrianglesToFront)
{
    MStlBase mesh;
    auto triangles = Grid(mesh, 24); // 1058 triangles: two blocks
    auto& pool = mesh.GetMemoryPool().GetTrianglePool();
    ASSERT_EQ(pool.GetNumBlocks(), 2u);
    MDataMask<MStlTriangle, unsigned long> mask(mesh.GetMasks(), 0);
    std::mt19937 random(11);
    // Shuffling spreads the removed triangles over both blocks. The fixed seed gives the engine
    // the same sequence in each run.
    std::shuffle(triangles.begin(), triangles.end(), random);
    // 1058 - 557 = 501 triangles remain, few enough for one block.
    for (std::size_t i = 0; i < 557; ++i)
        mesh.RemoveTriangle(triangles[i]);
    // Record each live triangle's corners and a mask value in mesh order.
    std::vector<std::array<MStlPoint*, 3>> corners;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        corners.push_back({node->element.GetPoint(0), node->element.GetPoint(1), node->element.GetPoint(2)});
        mask.SetInfo(node->element, reinterpret_cast<std::uintptr_t>(node->element.GetPoint(2)));
    });
    ASSERT_EQ(corners.size(), 501u);
    mesh.GetMemoryPool().Optimise(false, true);
    EXPECT_EQ(pool.GetNumBlocks(), 1u);
    EXPECT_TRUE(mesh.GetKeepNeighbourInfo());
    std::size_t k = 0;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        // The k-th triangle in mesh order must now sit in slot k: the move packs the triangles and
        // keeps their order.
        EXPECT_EQ(node, pool.GetSlot(k));
        EXPECT_EQ(node->element.GetPoint(0), corners[k][0]);
        // The mask holds the address of corner 2, so a value left behind at the old slot would not
        // match the moved triangle.
        EXPECT_EQ(mask.GetInfo(node->element), reinterpret_cast<std::uintptr_t>(corners[k][2]));
        ++k;
    });
    // Neighbour arrays were rebuilt for the moved nodes.
    for (auto it = mesh.GetPointList().Begin(); it != mesh.GetPointList().End(); ++it)
        for (std::uint32_t i = 0; i < it->GetNumTriangles(); ++i)
            ASSERT_GE(it->GetNeighbour(i)->element.GetPointIndex(&*it), 0);
    // One block of 1000 slots less the 501 live triangles.
    EXPECT_EQ(pool.GetFreeList()->GetCount(), 499u);
    mesh.GetMemoryPool().Optimise(false, false);
}

TEST(PointPool, OptimiseKeepsOrderCornersAndMasks)
{
    MStlBase mesh;
    Grid(mesh, 40); // 1600 points
    auto& list = mesh.GetPointList();
    // Free points all over the pool: remove unused points added between the grid ones.
    std::vector<MStlPoint*> extra;
    // 1600 grid points and 900 extra ones make 2500, which takes three blocks. No triangle uses
    // the extra points, so the list lets them be removed.
    for (long i = 0; i < 900; ++i)
        extra.push_back(list.AddPoint(1000 + i, 0, i % 3, false));
    MDataMask<MStlPoint, long> mask(mesh.GetMasks(), 0);
    // The value is worked out from the coordinates, so it can be checked after the move without
    // keeping old addresses: the point (2, 3) gets 17.
    for (auto it = list.Begin(); it != list.End(); ++it)
        mask.SetInfo(*it, it->GetX() * 7 + it->GetY());
    for (std::size_t i = 0; i < extra.size(); i += 1)
        ASSERT_TRUE(list.RemovePoint(extra[i]));
    // Taken after the removal, so that entry k is the k-th surviving point.
    std::vector<std::array<long, 3>> before;
    for (auto it = list.Begin(); it != list.End(); ++it)
        before.push_back({it->GetX(), it->GetY(), it->GetZ()});
    auto& pool = mesh.GetMemoryPool().GetPointPool();
    // Removing points does not give blocks back; that happens in Optimise, where 1600 points need
    // two blocks.
    EXPECT_EQ(pool.GetNumBlocks(), 3u);
    mesh.GetMemoryPool().Optimise(true, true);
    EXPECT_EQ(pool.GetNumBlocks(), 2u);
    EXPECT_EQ(list.GetSortMode(), 1u);
    EXPECT_TRUE(MeshTest::PointListIsSorted(mesh));
    std::size_t k = 0;
    for (auto it = list.Begin(); it != list.End(); ++it, ++k)
    {
        ASSERT_EQ(&*it, &pool.GetSlot(k)->element);
        ASSERT_EQ(it->GetX(), before[k][0]);
        ASSERT_EQ(mask.GetInfo(*it), it->GetX() * 7 + it->GetY());
        ASSERT_EQ(it->GetStl(), &mesh);
    }
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        for (int c = 0; c < 3; ++c)
        {
            MStlPoint* p = node->element.GetPoint(c);
            // Looking a corner up by its coordinates must lead to the very pointer the triangle
            // holds. This fails if either the corner or the list still refers to a former slot.
            ASSERT_EQ(list.GetPoint(p->GetX(), p->GetY(), p->GetZ()), p);
        }
    });
    // The list must still find a surviving point, and must not find the first of the removed ones.
    EXPECT_NE(list.GetPoint(39, 39, (39 * 39) % 3), nullptr);
    EXPECT_EQ(list.GetPoint(1000, 0, 0), nullptr);
}

TEST(PointPool, RegistryRecordsFollowMovedPointsAndGoWithDeletedOnes)
{
    using Registry = MMapRegisteredObjects<MRegisteredID<MStlPoint>, MStlPoint>;
    auto& registry = Registry::GetObjectMap();
    MStlBase mesh;
    auto& list = mesh.GetPointList();
    std::vector<MStlPoint*> gone;
    for (long i = 0; i < 1500; ++i)
    {
        MStlPoint* p = list.AddPoint(i, 0, 0, false);
        // The first 1000 points are to go. The 500 that stay come after them, so packing has to
        // move them forward.
        if (i < 1000)
            gone.push_back(p);
    }
    MStlPoint* kept = list.GetPoint(1499, 0, 0);
    auto* record = registry.RegisterObject(kept);
    MRegisteredHandle<MRegisteredID<MStlPoint>, MStlPoint> handle;
    handle._SetMapObject(record);
    MStlPoint* dropped = gone.back();
    MRegisteredHandle<MRegisteredID<MStlPoint>, MStlPoint> droppedHandle;
    // The point has to be registered while it still exists; its removal must then empty the
    // handle.
    droppedHandle._SetMapObject(registry.RegisterObject(dropped));
    for (MStlPoint* p : gone)
        ASSERT_TRUE(list.RemovePoint(p));
    EXPECT_EQ(droppedHandle.GetObject(), nullptr);
    mesh.GetMemoryPool().Optimise(true, false);
    MStlPoint* moved = list.GetPoint(1499, 0, 0);
    // Shows that the point really changed its address. Without that, the two checks below would
    // prove nothing.
    EXPECT_NE(moved, kept);
    EXPECT_EQ(handle.GetObject(), moved);
    // The same record must be found under the new address, so handles made before the move stay
    // good.
    EXPECT_EQ(registry.GetMapObject(moved), record);
}

TEST(CurvePool, BorderPointsRecycleAndFollowMovedMeshPoints)
{
    MStlBase mesh;
    auto& list = mesh.GetPointList();
    std::vector<MStlPoint*> points;
    for (long i = 0; i < 1200; ++i)
        points.push_back(list.AddPoint(i, 0, 0, false));
    auto& curves = mesh.GetMemoryPool().GetCurvePool();
    MStlSurfaceBorderContour contour(&mesh);
    MStlPoint* last = points.back();
    for (int i = 0; i < 3; ++i)
    {
        MStlSurfaceBorderPoint* b = curves.NewElement(last);
        contour._LinkAtEnd(b);
        auto* info = last->GetCurveInfo();
        // The first round creates the curve information; the next two add their border point to
        // the same object.
        if (info == nullptr)
            last->_SetCurveInfo(info = new MStlPointCurveInfo);
        info->AddPoint(b);
    }
    EXPECT_EQ(curves.GetNumBlocks(), 1u);
    // Three of the block's 1000 border points are in use. The free ones are kept in a contour,
    // which serves as this pool's free list.
    EXPECT_EQ(curves.GetFreeContour()->GetNumPoints(), 997u);
    EXPECT_FALSE(list.RemovePoint(last)); // still on a curve
    // Emptying the first 1000 places forces the remaining 200 points to move, among them the one
    // that carries the border points.
    for (std::size_t i = 0; i < 1000; ++i)
        ASSERT_TRUE(list.RemovePoint(points[i]));
    mesh.GetMemoryPool().Optimise(true, false);
    MStlPoint* moved = list.GetPoint(1199, 0, 0);
    ASSERT_NE(moved, last);
    auto* b = contour.GetFirstPoint();
    // The loop goes by the contour's count, not by a null link. All three border points must have
    // been turned to the new address.
    for (unsigned long i = 0; i < contour.GetNumPoints(); ++i, b = b->GetNext())
        EXPECT_EQ(b->GetStlPoint(), moved);
    mesh.GetMemoryPool().FreeAllCurves();
    EXPECT_EQ(contour.GetNumPoints(), 0u);
    EXPECT_EQ(curves.GetNumBlocks(), 0u);
    EXPECT_EQ(moved->GetCurveInfo(), nullptr); // released points leave the curve information
    // With no border point left on it, the point that was refused above can be removed.
    EXPECT_TRUE(list.RemovePoint(moved));
}

namespace
{
// An element that counts how many of its kind are alive, so that a test sees every made element go.
struct Counted
{
    // The count is shared by all tests in this file, so each has to bring it back to 0 for the
    // next one to start right.
    static inline long alive = 0;
    // Reading 7 from a slot shows that its constructor has run.
    int value = 7;
    Counted() noexcept { ++alive; }
    ~Counted() { --alive; }
};

// Whether blocks first .. last - 1 of the table lie side by side in memory.
bool SideBySide(MPoolBlockTable<Counted> const& table, unsigned long first, unsigned long last)
{
    // A range of one block or none has no pair to compare and counts as side by side.
    for (unsigned long k = first + 1; k < last; ++k)
        if (table.GetBlock(k) != table.GetBlock(k - 1) + table.GetBlockSize())
            return false;
    return true;
}
} // namespace

// A table of many blocks makes them side by side in chunks; freed blocks of a chunk are made there again,
// an adopted block ends the chunk, and every element made goes with its block.
TEST(PoolBlockTable, ManyBlocksLieSideBySideAndGoWithTheTable)
{
    {
        // The inner scope ends the table's life before the final count is taken.
        MPoolBlockTable<Counted> table;
        for (unsigned long k = 0; k < 100; ++k)
            table.AddBlock();
        EXPECT_EQ(100 * 1000, Counted::alive);
        EXPECT_EQ(7, table.GetSlot(99999)->value);
        // Adjacency is asked for only from block 64 on; nothing is required of the blocks before
        // it.
        EXPECT_TRUE(SideBySide(table, 64, 100));
        Counted* const last = table.GetLastBlock();
        for (int k = 0; k < 5; ++k)
            table.DeleteLastBlock();
        EXPECT_EQ(95 * 1000, Counted::alive);
        for (int k = 0; k < 5; ++k)
            table.AddBlock();
        // Five blocks were deleted and five added, so the last one must be back at its former
        // address.
        EXPECT_EQ(last, table.GetLastBlock());
        std::vector<Counted*> made{new Counted[table.GetBlockSize()]};
        // The table takes over the array: the test never deletes it, yet its 1000 elements must be
        // gone at the end.
        table.AdoptBlock(made.back());
        table.AddBlock();
        // 100 blocks, the adopted one and the one added after it.
        EXPECT_EQ(102 * 1000, Counted::alive);
        EXPECT_EQ(7, table.GetSlot(101999)->value);
        // Back to the chunks' first blocks and on below them.
        while (table.GetNumBlocks() > 50)
            table.DeleteLastBlock();
        // The deletions passed through blocks of all origins: the one added last, the adopted one
        // and those in chunks.
        EXPECT_EQ(50 * 1000, Counted::alive);
    }
    EXPECT_EQ(0, Counted::alive);
}

// Blocks added at once share one chunk, made by one call; a failed making adds nothing.
TEST(PoolBlockTable, BlocksAddedAtOnceShareOneChunk)
{
    {
        MPoolBlockTable<Counted> table;
        table.AddBlock();
        std::size_t made = 0;
        // The callback gets raw memory and has to construct n elements in it; the table only
        // counts on them being there when it destroys the blocks.
        table.AddBlocksSideBySide(1200, [&made](Counted* first, std::size_t n) {
            made += n;
            std::uninitialized_default_construct_n(first, n);
        });
        EXPECT_EQ(1200u * 1000u, made);
        EXPECT_EQ(1201u, table.GetNumBlocks());
        EXPECT_GE(table.GetTableCapacity(), 1201u);
        // The check starts at block 1, because block 0 was made on its own beforehand.
        EXPECT_TRUE(SideBySide(table, 1, 1201));
        EXPECT_EQ(1201 * 1000, Counted::alive);
        // The exception must reach the caller and leave the table at 1201 blocks.
        EXPECT_THROW(table.AddBlocksSideBySide(3, [](Counted*, std::size_t) { throw std::bad_alloc(); }),
                     std::bad_alloc);
        EXPECT_EQ(1201u, table.GetNumBlocks());
        // A block added after them starts a chunk of its own.
        table.AddBlock();
        EXPECT_EQ(1202 * 1000, Counted::alive);
        table.DeleteLastBlock();
        // The first deletion takes the single block, the second the last of the 1200 made
        // together. A shared chunk can thus be shortened block by block, leaving 1 + 1199.
        table.DeleteLastBlock();
        EXPECT_EQ(1200 * 1000, Counted::alive);
    }
    EXPECT_EQ(0, Counted::alive);
}
