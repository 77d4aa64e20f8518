#include "triangles/data/attributes/MStlTexture.h"
#include "triangles/data/mesh/MStlBase.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using TextureRegistry = MMapRegisteredObjects<MRegisteredID<MStlTexture>, MStlTexture>;
using TextureHandle = MRegisteredHandle<MRegisteredID<MStlTexture>, MStlTexture>;

TEST(TextureRegistry, KeepsRecordsWhenTheLastHandleGoes)
{
    TextureRegistry& registry = GetObjectMap(static_cast<MStlTexture const*>(nullptr));
    EXPECT_FALSE(registry.GetReleaseFlag());
    // The other registries release.
    EXPECT_TRUE(GetObjectMap(static_cast<MStlBase const*>(nullptr)).GetReleaseFlag());

    MStlBase mesh;
    auto texture = std::make_unique<MStlTexture>(&mesh, mesh.GetTextureFactory(true), true);
    std::uint64_t id = 0;
    {
        TextureHandle h(texture.get());
        id = h.GetID().m_value;
        EXPECT_NE(id, 0u);
    }
    // Still registered under the same identifier while it lives.
    ASSERT_NE(GetMapObject(texture.get()), nullptr);
    EXPECT_EQ(GetMapObject(texture.get())->m_id.m_value, id);
    TextureHandle again(texture.get());
    EXPECT_EQ(again.GetID().m_value, id);

    // Destroyed while a handle refers to it: the handle reports it removed, with the old identifier.
    MStlTexture const* address = texture.get();
    texture.reset();
    EXPECT_TRUE(again.IsRemoved());
    EXPECT_EQ(again.GetObject(), nullptr);
    EXPECT_EQ(again.GetID().m_value, id);
    EXPECT_EQ(GetMapObject(address), nullptr);
    // The record without object stays even when that handle goes.
    std::size_t const records = registry.GetNumRecords();
    again = TextureHandle();
    EXPECT_EQ(registry.GetNumRecords(), records);
    EXPECT_NE(registry.FindRecord(MRegisteredID<MStlTexture>(id)), nullptr);
}

TEST(TextureRegistry, UnregisteredTextureLeavesNothingBehind)
{
    TextureRegistry& registry = TextureRegistry::GetObjectMap();
    std::size_t const records = registry.GetNumRecords();
    MStlBase mesh;
    {
        MStlTexture texture(&mesh, mesh.GetTextureFactory(true), true);
        EXPECT_EQ(GetMapObject(&texture), nullptr);
    }
    EXPECT_EQ(registry.GetNumRecords(), records);
    {
        MStlTexture texture(&mesh, mesh.GetTextureFactory(true), true);
        registry.RegisterObject(&texture);
        EXPECT_EQ(registry.GetNumRecords(), records + 1);
    }
    // Destroyed without handles: its record goes with it.
    EXPECT_EQ(registry.GetNumRecords(), records);
}
} // namespace
