/*
 * Follows the slice data cache of a unique part through a file and back, and checks which keys the
 * cache accepts. The cache travels as a temporary property: a hook before writing puts it into the
 * part's properties, a hook after writing takes it out, and a hook after reading turns it back
 * into a cache. The fixture fills a cache with one layer, and the helper runs the hooks in that
 * order. The remaining tests cover damaged cache content, keys for component meshes of an
 * assembly, and the scale factors recorded for a mesh.
 */
#include "QRXDatabaseTestSupport.h"

#include "am/assemblies/AssemblyComponent.h"
#include "am/assemblies/AssemblyComponentTypeInfo.h"
#include "am/assemblies/AssemblyStlDependency.h"
#include "am/common/objects/IDCard.h"
#include "am/common/objects/QRXFileContexts.h"
#include "am/common/objects/SaxUtilities.h"
#include "am/common/properties/FileContent.h"
#include "am/common/properties/PersistentProperties.h"
#include "am/common/properties/PersistentPropertiesSax.h"
#include "am/qrxdatabase/MStlBasePrepareProperties.h"
#include "am/qrxdatabase/UniquePart.h"
#include "am/qrxdatabase/UniquePartSliceDataCache.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXWriter.h"
#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceContour.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "triangles/data/persistence/MStlIDCard.h"

#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>

#include <filesystem>
#include <fstream>

using namespace TrevAM;

namespace
{

// A property set as the root of a file, as the project writer stores a unique part's properties.
class PropertiesDocument : public ISAXPersist
{
public:
    // Borrows the set, which must outlive the document; writing reads from it and reading fills
    // it.
    explicit PropertiesDocument(PersistentProperties* set) : m_set(set) {}
    bool Write(MSAXWriter& writer) const override
    {
        return PersistentPropertiesSax(m_set, false).Write(writer);
    }
    // Ignores the name of the root tag and passes its content on to a handler that works on the
    // same set.
    bool HandleTag(std::string const&, MSAXReader& reader) override
    {
        reader.PushTagHandlerHelper(new PersistentPropertiesSax(m_set, false));
        return true;
    }

private:
    PersistentProperties* m_set;
};

class SliceDataCacheFile : public testing::Test
{
protected:
    // Fills the part's cache with a single triangular contour at height 700, inside a cube that
    // reaches from 0 to 1000. The key is kept as a member because the tests need it again to find
    // the stack.
    void SetUp() override
    {
        QRXDatabaseTest::AddBox(*part.GetStl(), 0, 0, 0, 1000, 1000, 1000);
        UniquePartSliceDataCache* cache = part.GetCachedSliceData(true);
        cache->ActivateSliceCaching(true);
        key.Init(SliceDataCaching::CacheTypeSlicingUniquePart, *part.GetIDCard(), nullptr,
                 M2DSliceZAreaTypeInfo{});
        CachedSliceStack* cached = cache->AddCachedSliceStack(key);
        // The stack starts empty; SetSlice below puts the one layer in.
        cached->SetSliceStack({boost::shared_ptr<M2DSliceStack>(new M2DSliceStack())},
                              M2DSliceZAreaTypeInfo{}, nullptr);
        M2DSlice layer;
        M2DSliceContour* c = layer.GetBorderUpdate()->AddNewContour();
        c->AppendPoint(1, 2);
        c->AppendPoint(3, 4);
        c->AppendPoint(5, 6);
        cached->SetSlice(layer, M2DSliceZArea(700), nullptr);
    }
    // Removing a path that does not exist is no error, so tests that write no file can share this.
    void TearDown() override { std::filesystem::remove(path); }

    // Writes the part's properties between the write hooks and reads them into `back`'s properties.
    void WriteAndReadInto(UniquePart& back)
    {
        // The property with the cache exists only between the two write hooks, so the file has to
        // be written between them.
        QRXFileContextWrite const context;
        part._OnSaxWritePropertiesBegin(context);
        SaxUtilities::WriteOptions plain;
        // Plain XML lets a test search the file for the property name as text.
        plain.plainXML = true;
        plain.xmlEncoding = TrevSAX::eXMLEncodingUTF8;
        ASSERT_TRUE(SaxUtilities::WriteFile(path, PropertiesDocument(part.GetQRXProperties()), plain));
        part._OnSaxWritePropertiesEnd();
        PropertiesDocument reader(back.GetQRXProperties());
        ASSERT_TRUE(SaxUtilities::ReadFile(path, reader));
        // Rebuilds the cache from the property just read and then removes that property.
        back._OnSaxReadPropertiesEnd();
    }

    // The process id keeps test processes that run at the same time from using the same file.
    std::string const path = (std::filesystem::path(testing::TempDir()) /
                              ("uniquepart-cache-" + std::to_string(::getpid()) + ".xml"))
                                 .string();
    UniquePart part;
    CachedSliceStackKeyInfo key;
};

} // namespace

TEST_F(SliceDataCacheFile, TheCacheTravelsWithThePropertiesAndNothingStays)
{
    UniquePart back;
    WriteAndReadInto(back);
    // The property is gone on both sides, while the file text below shows that it was there during
    // the write.
    EXPECT_FALSE(part.GetQRXProperties()->HasProperty("SliceDataCache"));
    EXPECT_FALSE(back.GetQRXProperties()->HasProperty("SliceDataCache"));
    {
        std::ifstream in(path);
        std::string const text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find("SliceDataCache"), std::string::npos);
    }

    // The cast selects the const overload, which returns null when the part has no cache.
    UniquePartSliceDataCache const* cache = static_cast<UniquePart const&>(back).GetCachedSliceData();
    ASSERT_NE(cache, nullptr);
    ASSERT_EQ(cache->GetSize(), 1u);
    // The stack is found under the key of the part that was written, since the stored key came
    // along through the file.
    CachedSliceStack* cached = cache->GetSuitedCachedStack(CachedSliceStackSelectorDefault(key));
    ASSERT_NE(cached, nullptr);
    M2DSlice out;
    ASSERT_TRUE(cached->GetSlice(out, M2DSliceZArea(700), nullptr));
    M2DSliceContour const* c = out.GetBorder().GetFirstContour();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetNumPoints(), 3u);
    // The first point written was (1, 2).
    EXPECT_EQ(c->GetFirstPoint()->x, 1);
    // The restored cache is activated as the written one was (here for the reading part's own card).
    CachedSliceStackKeyInfo own;
    own.Init(SliceDataCaching::CacheTypeSlicingUniquePart, *back.GetIDCard(), nullptr,
             M2DSliceZAreaTypeInfo{});
    EXPECT_TRUE(cache->IsSuitedTargetFor(own));
}

TEST_F(SliceDataCacheFile, AnUnreadableCacheFileLeavesThePartWithoutCache)
{
    UniquePart back;
    back.GetQRXProperties()->SetProperty("SliceDataCache", PersistentProperties());
    // Fetches the set held by the part, so the file content below goes into that one and not into
    // a temporary.
    PersistentProperties* set = back.GetQRXProperties()->GetProperty<PersistentProperties>("SliceDataCache");
    FileContent content;
    content.SetContentBase64("bm90IGEgY2FjaGU="); // "not a cache"
    set->SetProperty("File", content);
    // Called directly, as if reading had just ended, so no file is needed.
    back._OnSaxReadPropertiesEnd();
    EXPECT_EQ(static_cast<UniquePart const&>(back).GetCachedSliceData(), nullptr);
    // The property is removed even when no cache can be made from it.
    EXPECT_FALSE(back.GetQRXProperties()->HasProperty("SliceDataCache"));
}

TEST(SliceDataCacheSubMeshes, AComponentMeshOfTheAssemblyIsAccepted)
{
    UniquePart part;
    QRXDatabaseTest::AddBox(*part.GetStl(), 0, 0, 0, 1000, 1000, 1000);
    MStlBase componentMesh;
    QRXDatabaseTest::AddBox(componentMesh, 0, 0, 0, 500, 500, 500);
    MStlBase stranger;
    QRXDatabaseTest::AddBox(stranger, 0, 0, 0, 500, 500, 500);
    // Builds a key for a bare mesh from a card of that mesh, with the cache type for meshes
    // instead of unique parts.
    auto keyOf = [](MStlBase& mesh) {
        CachedSliceStackKeyInfo key;
        key.Init(SliceDataCaching::CacheTypeSlicingStlBase, *MStlRevisionSystem::CreateIDCard(mesh), nullptr,
                 M2DSliceZAreaTypeInfo{});
        return key;
    };
    UniquePartSliceDataCache* cache = part.GetCachedSliceData(true);
    cache->ActivateSliceCachingSubStls(true);
    // The same key is accepted further down, so it is the assembly that makes the difference.
    EXPECT_FALSE(cache->IsSuitedTargetFor(keyOf(componentMesh))); // no assembly yet

    AssemblyStlDependency* assembly = AssemblyStlDependency::CreateInstance(part.GetStl());
    AssemblyComponent* component = assembly->AddComponent(SubComponentGeneric);
    ASSERT_NE(component, nullptr);
    component->GetShapeUpdate().SetStl(&componentMesh, false);
    EXPECT_TRUE(cache->IsSuitedTargetFor(keyOf(componentMesh)));
    EXPECT_TRUE(cache->IsSuitedTargetFor(keyOf(*part.GetStl())));
    // The stranger has the same box as the component mesh, so the decision rests on belonging to
    // the assembly and not on shape.
    EXPECT_FALSE(cache->IsSuitedTargetFor(keyOf(stranger)));
}

TEST(MStlBasePrepareProperties, RescalesMultiplyTheFactors)
{
    MStlBase mesh;
    QRXDatabaseTest::AddBox(mesh, 0, 0, 0, 1000, 1000, 1000);
    // Attached before the mesh is transformed, because the factors are gathered from the changes
    // that follow.
    MStlBasePrepareProperties prepare(&mesh);
    mesh.Rescale(2, 2, 2, MMPoint3dIntegerTypes<long>(0, 0, 0));
    // A move between the two scalings must leave the factors alone.
    mesh.Translate(10, 0, 0);
    mesh.Rescale(0.5f, 1, 3, MMPoint3dIntegerTypes<long>(0, 0, 0));
    float x = 0, y = 0, z = 0;
    prepare.GetScale(x, y, z);
    // The factors multiply per axis: x is 2 * 0.5 = 1, y is 2 * 1 = 2, z is 2 * 3 = 6.
    EXPECT_FLOAT_EQ(x, 1);
    EXPECT_FLOAT_EQ(y, 2);
    EXPECT_FLOAT_EQ(z, 6);
}
