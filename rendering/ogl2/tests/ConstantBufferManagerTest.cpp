/*
 * Pins down how constant buffers behave in CPU memory, without a GL context: new ones are zeroed,
 * updates are clamped to the buffer's size and may read from the buffer itself, and ids stop
 * working once destroyed. A last test checks that fresh reflection data is empty.
 */
#include "rendering/ogl2/ConstantBufferManager.h"
#include "rendering/ogl2/Ogl2ShaderReflectionInfo.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace
{

using TrevSDK::Rendering::StringId;
using TrevSDK::Rendering::Ogl2::ConstantBufferManager;
using BufferId = TrevSDK::Rendering::Id<TrevSDK::Rendering::detail::ConstantBufferTag, 32>;

TEST(ConstantBufferManagerTest, NewBufferHoldsZeroBytes)
{
    ConstantBufferManager buffers;
    auto const id = buffers.CreateConstantBuffer(64);
    ASSERT_TRUE(id.IsValid());
    ASSERT_EQ(buffers.GetConstantBufferSize(id), 64u);
    unsigned char const* bytes = buffers.GetConstantBufferData(id);
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(bytes[i], 0);
}

TEST(ConstantBufferManagerTest, UpdateCopiesAtMostTheBuffersSize)
{
    ConstantBufferManager buffers;
    auto const id = buffers.CreateConstantBuffer(64);
    std::vector<unsigned char> data(100);
    // Byte i holds i + 1, so every byte is distinct and a shifted copy would show.
    std::iota(data.begin(), data.end(), 1);
    buffers.UpdateConstantBuffer(id, data.data(), 100);
    EXPECT_EQ(buffers.GetConstantBufferSize(id), 64u);
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + 64, buffers.GetConstantBufferData(id)));

    // A shorter update leaves the rest as it was.
    unsigned char const two[2] = {200, 201};
    buffers.UpdateConstantBuffer(id, two, 2);
    EXPECT_EQ(buffers.GetConstantBufferData(id)[0], 200);
    // Index 2 lies just past the two-byte update and still holds 3 from the first one.
    EXPECT_EQ(buffers.GetConstantBufferData(id)[2], 3);
}

TEST(ConstantBufferManagerTest, UpdateMayOverlapTheBuffer)
{
    ConstantBufferManager buffers;
    auto const id = buffers.CreateConstantBuffer(8);
    unsigned char const start[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    buffers.UpdateConstantBuffer(id, start, 8);
    unsigned char* bytes = buffers.GetConstantBufferData(id);
    // Source bytes 2 to 7 and destination bytes 0 to 5 share four bytes, so the copy has to
    // tolerate overlap. The last two bytes are not written and stay 7 and 8.
    buffers.UpdateConstantBuffer(id, bytes + 2, 6);
    unsigned char const expected[8] = {3, 4, 5, 6, 7, 8, 7, 8};
    EXPECT_TRUE(std::equal(expected, expected + 8, bytes));
}

// Covers reads, an update and a second destroy through an id whose buffer is gone.
TEST(ConstantBufferManagerTest, DeadIdsAreIgnored)
{
    ConstantBufferManager buffers;
    auto const id = buffers.CreateConstantBuffer(16);
    buffers.DestroyConstantBuffer(id);
    EXPECT_EQ(buffers.GetConstantBufferData(id), nullptr);
    EXPECT_EQ(buffers.GetConstantBufferSize(id), 0u);
    unsigned char const data[4] = {1, 2, 3, 4};
    buffers.UpdateConstantBuffer(id, data, 4); // nothing happens
    buffers.DestroyConstantBuffer(id);          // freed once only
    auto const next = buffers.CreateConstantBuffer(4);
    auto const after = buffers.CreateConstantBuffer(4);
    // The freed slot is reused with a higher generation, which is how the old id stays dead
    // although its index is live again.
    EXPECT_EQ(next.index, id.index);
    EXPECT_EQ(next.generation, 2u);
    // Had the second destroy put the slot on the free list again, both new buffers would share one
    // index.
    EXPECT_NE(after.index, id.index);
    EXPECT_EQ(buffers.GetConstantBufferData(BufferId::Invalid()), nullptr);
}

TEST(Ogl2ShaderReflectionInfoTest, DefaultNamesAreTheEmptyTextAndListsAreEmpty)
{
    TrevSDK::Rendering::Ogl2::Ogl2ShaderReflectionInfo const info;
    EXPECT_EQ(info.vertexDescription.Value(), 0u);
    // Both stages are walked through pointers, which avoids copying the stage data.
    for (auto const* stage : {&info.vertexStage, &info.pixelStage})
    {
        for (auto const& buffer : stage->constantBuffers)
            EXPECT_EQ(buffer.name, StringId(""));
        for (auto const& sampler : stage->samplers)
            EXPECT_EQ(sampler, StringId(""));
    }
    for (auto const& list : info.vertexStageConstants)
        EXPECT_TRUE(list.empty());
    for (auto const& list : info.pixelStageConstants)
        EXPECT_TRUE(list.empty());
}

} // namespace
