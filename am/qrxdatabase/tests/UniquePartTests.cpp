/*
 * Checks the state a unique part keeps beside its mesh: a pending transformation, a mesh summary
 * that exists during writing, and the features its slice stack requires of a file. The tests
 * change the part through its public calls and then look at the mesh or at the part's property
 * set. The transformation and the summary both live in that property set for a time and must be
 * gone from it afterwards.
 */
#include "QRXDatabaseTestSupport.h"

#include "am/common/objects/QRXFeatures.h"
#include "am/common/objects/QRXFileContexts.h"
#include "am/common/properties/PersistentProperties.h"
#include "am/qrxdatabase/UniquePart.h"
#include "math/mathcore/MMTransformMatrix.h"
#include "slices/slicedata/M2DSliceStack.h"

#include <gtest/gtest.h>

using namespace TrevAM;

TEST(UniquePart, APendingTransformationIsAppliedOnce)
{
    UniquePart part;
    QRXDatabaseTest::AddBox(*part.GetStl(), 0, 0, 0, 1000, 1000, 1000);
    EXPECT_EQ(part.GetTransformation(), nullptr);
    MMTransformMatrix m;
    m.MakeTranslation(MMPoint3d<double>(500, 0, 0));
    part.SetTransformation(m);
    ASSERT_NE(part.GetTransformation(), nullptr);
    EXPECT_TRUE(part.GetTransformation()->_Equal(m));

    part.ResetTransformation(true);
    EXPECT_EQ(part.GetTransformation(), nullptr);
    // A second reset finds nothing pending. Were the move applied again, XMin would be 1000
    // instead of 500.
    part.ResetTransformation(true);
    part.GetStl()->UpdateExtremes(true);
    EXPECT_EQ(part.GetStl()->GetXMin(), 500);

    part.SetTransformation(m);
    // With false the pending move is dropped without touching the mesh, so XMin stays at 500.
    part.ResetTransformation(false);
    EXPECT_EQ(part.GetTransformation(), nullptr);
    EXPECT_EQ(part.GetQRXProperties()->_GetFirstProperty("TempTransform"), nullptr);
    part.GetStl()->UpdateExtremes(true);
    EXPECT_EQ(part.GetStl()->GetXMin(), 500);
}

class UniquePartSummary : public testing::TestWithParam<bool>
{
};

TEST_P(UniquePartSummary, TheMeshSummaryExistsOnlyWhileWritingWithTheGeometryOption)
{
    UniquePart part;
    QRXDatabaseTest::AddBox(*part.GetStl(), -100, 0, 0, 1000, 2000, 3000);
    QRXFileContextWrite context;
    // This option alone decides whether the summary is made; the parameter runs the test with it
    // off and on.
    context.general.identityOnly = GetParam();
    part._OnSaxWritePropertiesBegin(context);
    auto const* summary = part.GetQRXProperties()->GetProperty<PersistentProperties>("MeshSummary");
    if (GetParam())
    {
        ASSERT_NE(summary, nullptr);
        EXPECT_EQ(*summary->GetProperty<long>("XMin"), -100);
        EXPECT_EQ(*summary->GetProperty<long>("XMax"), 1000);
        EXPECT_EQ(*summary->GetProperty<long>("YMin"), 0);
        EXPECT_EQ(*summary->GetProperty<long>("YMax"), 2000);
        EXPECT_EQ(*summary->GetProperty<long>("ZMin"), 0);
        EXPECT_EQ(*summary->GetProperty<long>("ZMax"), 3000);
        // Six box faces of two triangles each give 12, and the 8 vertices show that corners are
        // counted once although several triangles share them.
        EXPECT_EQ(*summary->GetProperty<long>("MeshNumTriangles"), 12);
        EXPECT_EQ(*summary->GetProperty<long>("MeshNumVertices"), 8);
    }
    else
        EXPECT_EQ(summary, nullptr);
    part._OnSaxWritePropertiesEnd();
    // The end call has to remove the summary, or it would remain in the properties and go out of
    // date when the mesh changes. The check also holds when none was made.
    EXPECT_EQ(part.GetQRXProperties()->_GetFirstProperty("MeshSummary"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(GeometryOption, UniquePartSummary, testing::Bool());

TEST(UniquePart, OnlyAStackWithDynamicSliceTypesUsesAFeature)
{
    UniquePart part;
    part.InitSliceStack();
    QRXFeatures features;
    part.QueryQRXFeatures(features);
    // An empty slice stack alone requires no feature.
    EXPECT_TRUE(features.used.empty());
    auto const* type = part.GetQRXProperties()->GetProperty<std::string>("ObjectType");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(*type, "TypeUniquePart");

    // A vector block carrying a named number is dynamic slice-type information.
    M2DSlice* slice = part.GetSliceStack()->AddSlicePosition(1000);
    {
        // The inner block ends the life of this update handle before the features are queried.
        auto vectors = slice->GetVectorsUpdate();
        M2DSliceVectorBlock* block = vectors->AddNewBlock();
        M2DSliceVectorTypeInfo info(e2DSliceVectorTypeHatching);
        info.SetNumber("Power", 180.0);
        block->SetTypeInfo(info);
        block->emplace_back(0, 0, 1000, 0);
    }
    QRXFeatures dynamic;
    part.QueryQRXFeatures(dynamic);
    // Stops on an empty set, because begin() is dereferenced next.
    ASSERT_EQ(dynamic.used.size(), 1u);
    EXPECT_EQ(dynamic.used.begin()->name, "DynamicSliceTypeInfo");
}
