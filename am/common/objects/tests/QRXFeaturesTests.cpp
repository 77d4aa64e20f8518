#include "am/common/objects/QRXFeatures.h"
#include "am/common/objects/QRXFileContexts.h"
#include "am/common/objects/Settings.h"

#include <gtest/gtest.h>

#include <memory>

using namespace TrevAM;

namespace
{

std::vector<std::string> Names(std::vector<FeatureQRX3> const& features)
{
    std::vector<std::string> names;
    for (auto const& feature : features)
        names.push_back(feature.name);
    return names;
}

TEST(FeatureQRX3, DefaultsAndConstants)
{
    FeatureQRX3 const empty;
    EXPECT_EQ(empty.name, "");
    EXPECT_EQ(empty.version, 1);
    EXPECT_TRUE(empty.mandatory);
    struct Row
    {
        FeatureQRX3 const& feature;
        char const* name;
    };
    for (Row const& row : {Row{QRX3Features::qrxfeature_unsupported_feature, "SomeUnsupportedFeature"},
                           Row{QRX3Features::qrxfeature_supported_feature, "SomeSupportedFeature"},
                           Row{QRX3Features::qrxfeature_stl_tet_mesh, "StlTetMesh"},
                           Row{QRX3Features::qrxfeature_dynamic_slicetypes, "DynamicSliceTypeInfo"}})
    {
        EXPECT_EQ(row.feature.name, row.name);
        EXPECT_EQ(row.feature.version, 1);
        EXPECT_TRUE(row.feature.mandatory);
    }
}

TEST(FeatureQRX3, OrdersByNameBytesOnly)
{
    EXPECT_TRUE(FeatureQRX3("Stl", 1, true) < FeatureQRX3("StlTetMesh", 1, true));
    EXPECT_FALSE(FeatureQRX3("StlTetMesh", 1, true) < FeatureQRX3("Stl", 1, true));
    // Bytes compare unsigned: a byte above 0x7F orders after ASCII.
    EXPECT_TRUE(FeatureQRX3("Z", 1, true) < FeatureQRX3("\xC3\x84", 1, true));
    // Version and flag take no part.
    FeatureQRX3 const a("X", 1, true);
    FeatureQRX3 const b("X", 7, false);
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);
}

TEST(QRXFeatures, FreshSetSupportsEverythingUsed)
{
    QRXFeatures features;
    EXPECT_FALSE(features.hasFileAttachments);
    EXPECT_FALSE(features.hasExternalProperties);
    EXPECT_TRUE(features.used.empty());
    std::vector<FeatureQRX3> unsupported{FeatureQRX3("left over", 1, true)};
    EXPECT_TRUE(features.AllFeaturesSupported(unsupported));
    EXPECT_TRUE(unsupported.empty());
    EXPECT_EQ(features.supported.size(), 2u);
    EXPECT_TRUE(features.IsSupported(QRX3Features::qrxfeature_supported_feature));
    EXPECT_TRUE(features.IsSupported(QRX3Features::qrxfeature_dynamic_slicetypes));
    EXPECT_FALSE(features.IsSupported(QRX3Features::qrxfeature_stl_tet_mesh));
    EXPECT_FALSE(features.IsSupported(QRX3Features::qrxfeature_unsupported_feature));
    for (FeatureQRX3 const& preset : features.supported) // the preset features are the constants
    {
        EXPECT_EQ(preset.version, 1) << preset.name;
        EXPECT_TRUE(preset.mandatory) << preset.name;
    }
}

TEST(QRXFeatures, UnsupportedUsedFeaturesAreListedInNameOrder)
{
    QRXFeatures features;
    features.AddUsedFeature(QRX3Features::qrxfeature_dynamic_slicetypes);
    features.AddUsedFeature(FeatureQRX3("StlTetMesh", 3, false));
    features.AddUsedFeature(QRX3Features::qrxfeature_unsupported_feature);
    std::vector<FeatureQRX3> unsupported;
    EXPECT_FALSE(features.AllFeaturesSupported(unsupported));
    EXPECT_EQ(Names(unsupported), (std::vector<std::string>{"SomeUnsupportedFeature", "StlTetMesh"}));
    // The used feature is copied with its own version and flag.
    EXPECT_EQ(unsupported[1].version, 3);
    EXPECT_FALSE(unsupported[1].mandatory);

    features.AddSupportedFeature(FeatureQRX3("StlTetMesh", 1, true));
    EXPECT_FALSE(features.AllFeaturesSupported(unsupported));
    EXPECT_EQ(Names(unsupported), (std::vector<std::string>{"SomeUnsupportedFeature"}));
}

TEST(QRXFeatures, FirstFeatureOfANameStays)
{
    QRXFeatures features;
    features.AddUsedFeature(FeatureQRX3("X", 1, true));
    features.AddUsedFeature(FeatureQRX3("X", 2, false));
    ASSERT_EQ(features.used.size(), 1u);
    EXPECT_EQ(features.used.begin()->version, 1);
    EXPECT_TRUE(features.used.begin()->mandatory);
}

struct Contributor : IFeatureQRX3User
{
    void _OnAddUsedFeatures(QRXFeatures& features) const override
    {
        features.AddUsedFeature(QRX3Features::qrxfeature_stl_tet_mesh);
    }
    void _OnAddSupportedFeatures(QRXFeatures& features) const override
    {
        features.AddSupportedFeature(FeatureQRX3("Extra", 1, true));
    }
};

TEST(IFeatureQRX3User, AddFeaturesCallsTheAskedHooks)
{
    struct Row
    {
        bool used, supported;
        std::size_t usedCount, supportedCount;
    };
    for (Row const row :
         {Row{false, false, 0, 2}, Row{true, false, 1, 2}, Row{false, true, 0, 3}, Row{true, true, 1, 3}})
    {
        QRXFeatures features;
        Contributor().AddFeatures(features, row.used, row.supported);
        EXPECT_EQ(features.used.size(), row.usedCount);
        EXPECT_EQ(features.supported.size(), row.supportedCount);
    }
}

TEST(QRXFileContextWrite, Defaults)
{
    QRXFileContextWrite const context;
    EXPECT_EQ(context.mode, 0);
    EXPECT_EQ(context.general.compressionLevel, -1);
    EXPECT_EQ(context.general.folder, "");
    EXPECT_FALSE(context.general.passedOnFlag);
    EXPECT_FALSE(context.general.identityOnly);
    EXPECT_TRUE(context.general.archiveFlag);
    EXPECT_TRUE(context.qrxProperties.enabled);
    EXPECT_FALSE(context.partInstances.instancesOnly);
    EXPECT_FALSE(context.partInstances.withUniqueParts);
    auto const& s = context.shapes;
    EXPECT_FALSE(s.meshByReference || s.meshInSideFile || s.thirdShapeFlag || s.fourthShapeFlag ||
                 s.fifthShapeFlag || s.sixthShapeFlag);
    EXPECT_EQ(context.meshes.meshCompression, 0);
}

TEST(QRXFileObjectWrite, CopiesEveryMember)
{
    QRXFileContextWrite context;
    context.mode = 1;
    context.general = {9, "/some/folder", true, true, false};
    context.qrxProperties.enabled = false;
    context.partInstances = {true, true};
    context.shapes.meshInSideFile = true;
    context.shapes.sixthShapeFlag = true;
    context.meshes.meshCompression = 4;
    QRXFileObjectWrite const copy(context);
    EXPECT_EQ(copy.mode, 1);
    EXPECT_EQ(copy.general.compressionLevel, 9);
    EXPECT_EQ(copy.general.folder, "/some/folder");
    EXPECT_TRUE(copy.general.passedOnFlag);
    EXPECT_TRUE(copy.general.identityOnly);
    EXPECT_FALSE(copy.general.archiveFlag);
    EXPECT_FALSE(copy.qrxProperties.enabled);
    EXPECT_TRUE(copy.partInstances.instancesOnly && copy.partInstances.withUniqueParts);
    EXPECT_TRUE(copy.shapes.meshInSideFile && copy.shapes.sixthShapeFlag);
    EXPECT_FALSE(copy.shapes.meshByReference);
    EXPECT_EQ(copy.meshes.meshCompression, 4);
    QRXFileObjectWrite const fresh;
    EXPECT_EQ(fresh.general.compressionLevel, -1);
}

TEST(QRXFileContextRead, DefaultsFollowTheDebugSettings)
{
    QRXFileContextRead const context;
    EXPECT_FALSE(context.meshOptionFlag);
    EXPECT_EQ(context.meshCompression, 1);
    EXPECT_EQ(context.folder, "");
    EXPECT_EQ(context.assemblyComponents.replaceByPreprocessed, GetDebugSettings().replaceComponents);
    EXPECT_EQ(context.uniqueParts.known, nullptr);
    EXPECT_EQ(context.uniqueParts.read, nullptr);
    EXPECT_FALSE(context.sliceStacks.deferred);
    EXPECT_EQ(context.sliceStacks.queue, nullptr);
    QRXFileObjectRead const fresh;
    EXPECT_EQ(fresh.meshCompression, 1);
}

TEST(QRXFileObjectRead, CopySharesTheSliceStackQueueAndLinks)
{
    QRXFileContextRead context;
    context.meshOptionFlag = true;
    context.meshCompression = 3;
    context.folder = "/project";
    context.assemblyComponents.replaceByPreprocessed = true;
    std::vector<std::shared_ptr<UniquePart>> known;
    context.uniqueParts.known = &known;
    context.sliceStacks.deferred = true;
    // The queue's type belongs to the slice library; the handle is what the contexts carry.
    auto const anchor = std::make_shared<int>(0);
    context.sliceStacks.queue = std::shared_ptr<M2DSliceStackReferenceQueue>(
        anchor, reinterpret_cast<M2DSliceStackReferenceQueue*>(anchor.get()));

    QRXFileObjectRead const copy(context);
    EXPECT_TRUE(copy.meshOptionFlag);
    EXPECT_EQ(copy.meshCompression, 3);
    EXPECT_EQ(copy.folder, "/project");
    EXPECT_TRUE(copy.assemblyComponents.replaceByPreprocessed);
    EXPECT_EQ(copy.uniqueParts.known, &known);
    EXPECT_EQ(copy.uniqueParts.read, nullptr);
    EXPECT_TRUE(copy.sliceStacks.deferred);
    EXPECT_EQ(copy.sliceStacks.queue.get(), context.sliceStacks.queue.get());
    EXPECT_EQ(anchor.use_count(), 3);
}

} // namespace
