/*
 * Checks which slice-stack keys a unique part's slice cache accepts in its two activation modes.
 * The fixture gives two unique parts boxes of equal geometry, so their keys can differ by ID card
 * only. The tests fetch the cache from the part, activate a mode and ask IsSuitedTargetFor about
 * keys that a helper builds from a cache type and a card.
 */
#include "QRXDatabaseTestSupport.h"

#include "am/common/objects/IDCard.h"
#include "am/common/properties/PersistentProperties.h"
#include "am/qrxdatabase/UniquePart.h"
#include "am/qrxdatabase/UniquePartSliceDataCache.h"
#include "slices/slicedata/M2DSliceZArea.h"
#include "triangles/data/persistence/MStlIDCard.h"

#include <gtest/gtest.h>

using namespace TrevAM;

namespace
{

CachedSliceStackKeyInfo Key(std::string const& type, MStlRevisionSystem::MIDCard const& card)
{
    CachedSliceStackKeyInfo key;
    key.Init(type, card, nullptr, M2DSliceZAreaTypeInfo{});
    // The cache type goes in a second time as a property. The untyped key further down has the
    // right type and card in Init but lacks this property, and is refused.
    key.m_properties.SetProperty(SliceDataCaching::PropertyNameCacheType, type);
    return key;
}

class SliceDataCache : public testing::Test
{
protected:
    void SetUp() override
    {
        QRXDatabaseTest::AddBox(*part.GetStl(), 0, 0, 0, 1000, 1000, 1000);
        QRXDatabaseTest::AddBox(*other.GetStl(), 0, 0, 0, 1000, 1000, 1000);
    }

    UniquePart part, other;
};

} // namespace

TEST_F(SliceDataCache, ANewCacheAnswersNothingUntilActivated)
{
    UniquePartSliceDataCache* cache = part.GetCachedSliceData(true);
    ASSERT_NE(cache, nullptr);
    // Asking again with true hands back the existing cache instead of making another.
    EXPECT_EQ(part.GetCachedSliceData(true), cache);
    bool const* activated = cache->GetProperties().GetProperty<bool>("Activated");
    ASSERT_NE(activated, nullptr) << "a new cache says so in its properties";
    EXPECT_FALSE(*activated);
    auto const own = Key(SliceDataCaching::CacheTypeSlicingUniquePart, *part.GetIDCard());
    EXPECT_FALSE(cache->IsSuitedTargetFor(own));
    cache->ActivateSliceCaching(true);
    EXPECT_TRUE(cache->IsSuitedTargetFor(own));
    cache->ActivateSliceCaching(false);
    EXPECT_FALSE(cache->IsSuitedTargetFor(own));
    part.DestroyCachedSliceData();
    // The cast selects the const overload, which takes no argument and reports a null pointer once
    // the cache is destroyed.
    EXPECT_EQ(static_cast<UniquePart const&>(part).GetCachedSliceData(), nullptr);
}

TEST_F(SliceDataCache, UniquePartModeAcceptsOnlyItsOwnUniquePartKey)
{
    UniquePartSliceDataCache* cache = part.GetCachedSliceData(true);
    cache->ActivateSliceCaching(true);
    // The other box has the same coordinates, so a cache that compared geometry instead of cards
    // would wrongly accept this key.
    EXPECT_FALSE(
        cache->IsSuitedTargetFor(Key(SliceDataCaching::CacheTypeSlicingUniquePart, *other.GetIDCard())));
    EXPECT_FALSE(cache->IsSuitedTargetFor(
        Key(SliceDataCaching::CacheTypeSlicingStlBase, *MStlRevisionSystem::CreateIDCard(*part.GetStl()))));
    EXPECT_FALSE(cache->IsSuitedTargetFor(Key(SliceDataCaching::CacheTypeSlicingStlBase, *part.GetIDCard())))
        << "the part's own card under the mesh cache type";
    CachedSliceStackKeyInfo untyped;
    untyped.Init(SliceDataCaching::CacheTypeSlicingUniquePart, *part.GetIDCard(), nullptr,
                 M2DSliceZAreaTypeInfo{});
    untyped.m_properties.RemoveProperty(SliceDataCaching::PropertyNameCacheType, false);
    EXPECT_FALSE(cache->IsSuitedTargetFor(untyped));
}

TEST_F(SliceDataCache, SubMeshModeAcceptsTheMeshKeyOnly)
{
    UniquePartSliceDataCache* cache = part.GetCachedSliceData(true);
    cache->ActivateSliceCachingSubStls(true);
    EXPECT_TRUE(cache->SliceCachingSubStlsActivated());
    EXPECT_TRUE(cache->IsSuitedTargetFor(
        Key(SliceDataCaching::CacheTypeSlicingStlBase, *MStlRevisionSystem::CreateIDCard(*part.GetStl()))));
    EXPECT_FALSE(cache->IsSuitedTargetFor(
        Key(SliceDataCaching::CacheTypeSlicingStlBase, *MStlRevisionSystem::CreateIDCard(*other.GetStl()))));
    // This key is the one that unique-part mode accepts; activating the sub-mesh mode alone must
    // not admit it.
    EXPECT_FALSE(
        cache->IsSuitedTargetFor(Key(SliceDataCaching::CacheTypeSlicingUniquePart, *part.GetIDCard())));
}
