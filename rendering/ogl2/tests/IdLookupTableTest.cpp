/*
 * Checks that an id stays tied to the one value it was handed out for. The tests insert, remove
 * and clear entries and look at the ids that come next: the index names a slot, which is reused,
 * and the generation tells the slot's present value from earlier ones. A lookup by an id that no
 * longer matches has to give a null pointer. Image ids also carry a kind above their 28 index
 * bits.
 */
#include "rendering/ogl2/IdLookupTable.h"
#include "rendering/utilities/Id.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using TrevSDK::Rendering::Id;
using TrevSDK::Rendering::IdLookupTable;
using BufferId = Id<TrevSDK::Rendering::detail::ConstantBufferTag, 32>;
using ImageId = Id<TrevSDK::Rendering::detail::ImageResourceTag, 28>;
using Table = IdLookupTable<std::string, BufferId, 0>;

// The invalid index depends on the width of the id: 32 index bits give 0xFFFFFFFF, 28 give
// 0x0FFFFFFF, which leaves the four kind bits zero. The generation is all ones for both.
TEST(IdLookupTableTest, InvalidIdsCarryEveryIndexBit)
{
    EXPECT_EQ(BufferId::Invalid().index, 0xFFFFFFFFu);
    EXPECT_EQ(BufferId::Invalid().generation, 0xFFFFFFFFu);
    EXPECT_EQ(ImageId::Invalid().index, 0x0FFFFFFFu);
    EXPECT_EQ(ImageId::Invalid().generation, 0xFFFFFFFFu);
    EXPECT_EQ(BufferId(), BufferId::Invalid());
    EXPECT_FALSE(BufferId().IsValid());
    Table table;
    EXPECT_EQ(table.Find(BufferId::Invalid()), nullptr);
}

TEST(IdLookupTableTest, ReusedSlotGetsANewGenerationAndTheOldIdGoesStale)
{
    Table table;
    auto const first = table.Insert("a");
    EXPECT_EQ(first.index, 0u);
    EXPECT_EQ(first.generation, 0u);
    ASSERT_NE(table.Find(first), nullptr);
    EXPECT_EQ(*table.Find(first), "a");

    EXPECT_TRUE(table.Remove(first));
    EXPECT_EQ(table.Find(first), nullptr);
    EXPECT_FALSE(table.Remove(first)); // a second removal frees nothing

    auto const second = table.Insert("b");
    EXPECT_EQ(second.index, 0u);
    // One removal and one insertion take the slot's generation from 0 to 2, so the two ids differ
    // although both have index 0.
    EXPECT_EQ(second.generation, 2u);
    EXPECT_EQ(table.Find(first), nullptr);
    EXPECT_EQ(*table.Find(second), "b");
    EXPECT_EQ(table.Size(), 1u);
}

TEST(IdLookupTableTest, LastFreedIsFirstReused)
{
    Table table;
    BufferId ids[3] = {table.Insert("0"), table.Insert("1"), table.Insert("2")};
    // The free slots work as a stack: freed in the order 0, 2, 1, they come back as 1, 2, 0.
    table.Remove(ids[0]);
    table.Remove(ids[2]);
    table.Remove(ids[1]);
    EXPECT_EQ(table.Insert("x").index, 1u);
    EXPECT_EQ(table.Insert("y").index, 2u);
    EXPECT_EQ(table.Insert("z").index, 0u);
    EXPECT_EQ(table.Insert("w").index, 3u); // free list empty: appended
}

TEST(IdLookupTableTest, ClearMakesEveryIdStaleAndReusesInIndexOrder)
{
    Table table;
    BufferId ids[3] = {table.Insert("0"), table.Insert("1"), table.Insert("2")};
    // Slot 1 is already free when Clear runs. The slots must still come back as 0, 1, 2, so the
    // order after Clear does not depend on earlier removals.
    table.Remove(ids[1]);
    table.Clear();
    for (auto const& id : ids)
        EXPECT_EQ(table.Find(id), nullptr);
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        auto const id = table.Insert("again");
        EXPECT_EQ(id.index, i);
        ASSERT_NE(table.Find(id), nullptr);
        EXPECT_EQ(*table.Find(id), "again");
    }
    EXPECT_EQ(table.Insert("more").index, 3u);

    Table empty;
    empty.Clear();
    EXPECT_EQ(empty.Insert("first").index, 0u);
}

TEST(IdLookupTableTest, RemovalResetsTheValue)
{
    Table table;
    auto const id = table.Insert("held");
    table.Remove(id);
    // InsertNew appends even though slot 0 is free; the freed slot then comes back empty-valued.
    EXPECT_EQ(table.InsertNew("new").index, 1u);
    auto const reused = table.Insert("reused");
    EXPECT_EQ(reused.index, 0u);
    EXPECT_EQ(*table.Find(reused), "reused");
}

TEST(IdLookupTableTest, OutOfRangeAndForeignGenerationsAreNotLive)
{
    Table table;
    auto const id = table.Insert("v");
    // Index 5 lies past the single slot; the next lookup hits slot 0, whose generation is 0 and
    // not 7.
    EXPECT_EQ(table.Find(BufferId::Make(5, 0)), nullptr);
    EXPECT_EQ(table.Find(BufferId::Make(id.index, 7)), nullptr);
    EXPECT_FALSE(table.Remove(BufferId::Make(5, 0)));
    EXPECT_NE(table.Find(id), nullptr);
}

TEST(IdLookupTableTest, ImageTablesPutTheirKindInTheTopBits)
{
    // The third template argument lands above the 28 index bits: kind 2 with slot 0 gives 2 << 28
    // = 0x20000000.
    IdLookupTable<int, ImageId, 1> textures;
    IdLookupTable<int, ImageId, 2> renderBuffers;
    IdLookupTable<int, ImageId, 3> depthStencils;
    auto const texture = textures.Insert(1);
    auto const renderBuffer = renderBuffers.Insert(2);
    auto const depthStencil = depthStencils.Insert(3);
    EXPECT_EQ(texture.index, 0x10000000u);
    EXPECT_EQ(renderBuffer.index, 0x20000000u);
    EXPECT_EQ(renderBuffer.generation, 0u);
    EXPECT_EQ(depthStencil.index, 0x30000000u);
    EXPECT_EQ(renderBuffer.GetKind(), 2u);
    EXPECT_EQ(renderBuffer.GetIndex(), 0u);
    // The index bits alone address the entry; the kind bits do not reach the table.
    EXPECT_EQ(*renderBuffers.Find(renderBuffer), 2);
    EXPECT_EQ(*textures.Find(texture), 1);
    renderBuffers.Remove(renderBuffer);
    auto const again = renderBuffers.Insert(4);
    EXPECT_EQ(again.index, 0x20000000u);
    EXPECT_EQ(again.generation, 2u);
}

} // namespace
