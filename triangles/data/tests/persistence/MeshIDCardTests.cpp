#include "triangles/data/persistence/MHistory.h"
#include "triangles/data/persistence/MRevDatabase.h"
#include "triangles/data/persistence/MStlIDCard.h"

#include "MeshBuilding.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace MStlRevisionSystem;

namespace
{

class MeshIDCard : public ::testing::Test
{
protected:
    void SetUp() override { MRevDatabase::ClearDatabase(); }
    void TearDown() override { MRevDatabase::ClearDatabase(); }
};

TEST_F(MeshIDCard, EditsRenewTheRevision)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
    EXPECT_EQ(GetIDCard(mesh), CreateIDCard(mesh));
    EXPECT_TRUE(GetRevision(mesh, false).IsNil());
    MRevGuid const first = UpdateRevision(mesh);
    EXPECT_FALSE(first.IsNil());
    EXPECT_EQ(UpdateRevision(mesh), first) << "no edit, same revision";
    std::vector<MRevGuidRelation*> relations;
    EXPECT_EQ(MRevDatabase::QueryParentRelations(first, relations), 0u);

    MeshBuild::AddBox(mesh, 20, 0, 0, 30, 10, 10);
    MRevGuid const second = UpdateRevision(mesh);
    EXPECT_NE(second, first);
    ASSERT_EQ(MRevDatabase::QueryParentRelations(second, relations), 1u);
    EXPECT_EQ(relations[0]->m_parent, first);
    EXPECT_EQ(relations[0]->m_type, MRevGuidRelation::eRevision);
    EXPECT_EQ(GetStlWithRevision(second), &mesh);
    EXPECT_EQ(GetStlWithRevision(first), nullptr);
}

// The card follows the mesh's curves as well as its geometry: a change of either renews the revision.
TEST_F(MeshIDCard, CurveChangesRenewTheRevision)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
    MRevGuid const first = UpdateRevision(mesh);
    mesh.InvalidateField(MStlValidity::Curves);
    MRevGuid const second = UpdateRevision(mesh);
    EXPECT_NE(second, first);
    mesh.InvalidateField(MStlValidity::Geometry);
    EXPECT_NE(UpdateRevision(mesh), second);
}

TEST_F(MeshIDCard, CopyBecomesARevisionOfTheSource)
{
    MStlBase source;
    MeshBuild::AddBox(source, 0, 0, 0, 10, 10, 10);
    MRevGuid const rev = UpdateRevision(source);
    MStlBase copy(source);
    EXPECT_EQ(GetGlobalID(copy), GetGlobalID(source));
    EXPECT_EQ(GetRevision(copy, false), rev);
    EXPECT_FALSE(GetIDCard(copy)->IsRevisionValid());
    // The copy's table entry keeps the key it had first, so the shared ID finds only the source.
    std::vector<MStlBase*> found;
    GetStlsWithGlobalID(GetGlobalID(source), found);
    EXPECT_EQ(found, (std::vector<MStlBase*>{&source}));

    MRevGuid const renewed = UpdateRevision(copy);
    std::vector<MRevGuid> parents;
    ASSERT_EQ(MRevDatabase::QueryMergeParents(renewed, parents), 1u);
    EXPECT_EQ(parents[0], rev);
}

TEST_F(MeshIDCard, LookupsFollowTheCurrentGlobalId)
{
    MStlBase mesh;
    mesh.SetName("persist-lookup-mesh");
    MGlobalGuid const first = GetGlobalID(mesh);
    EXPECT_EQ(GetStlWithGlobalID(first), &mesh);
    MGlobalGuid other;
    SetGlobalID(mesh, other);
    EXPECT_EQ(GetStlWithGlobalID(first), nullptr);
    EXPECT_EQ(GetStlWithGlobalID(other), &mesh);
    std::vector<MStlBase*> named;
    GetStlsWithName("persist-lookup-mesh", named);
    EXPECT_EQ(named.size(), 2u) << "one entry per global ID the mesh had";

    GetIDCard(mesh)->RenewGlobalID();
    EXPECT_EQ(GetStlWithGlobalID(other), nullptr);
    EXPECT_EQ(GetStlWithGlobalID(GetGlobalID(mesh)), nullptr);
}

TEST_F(MeshIDCard, DestroyedMeshesAreNotFound)
{
    MGlobalGuid id;
    MRevGuid rev;
    {
        auto mesh = std::make_unique<MStlBase>();
        mesh->SetName("persist-destroyed-mesh");
        MeshBuild::AddBox(*mesh, 0, 0, 0, 1, 1, 1);
        id = GetGlobalID(*mesh);
        rev = UpdateRevision(*mesh);
        EXPECT_EQ(GetStlWithGlobalID(id), mesh.get());
    }
    EXPECT_EQ(GetStlWithGlobalID(id), nullptr);
    EXPECT_EQ(GetStlWithRevision(rev), nullptr);
    EXPECT_EQ(GetStlWithName("persist-destroyed-mesh"), nullptr);
}

TEST_F(MeshIDCard, StorageSwitchKeepsIdentity)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
    MRevGuid const rev = UpdateRevision(mesh);
    MGlobalGuid const id = GetGlobalID(mesh);
    MStlCallBackEventParameters p;
    mesh._RaiseEvent(STL_EVENT_STORAGE_SWITCH_BEGINS, p);
    MeshBuild::AddBox(mesh, 20, 0, 0, 30, 10, 10);
    EXPECT_EQ(UpdateRevision(mesh), rev) << "locked during the switch";
    mesh._RaiseEvent(STL_EVENT_STORAGE_SWITCH_ENDS, p);
    EXPECT_EQ(GetGlobalID(mesh), id);
    EXPECT_TRUE(GetIDCard(mesh)->IsRevisionValid());
    EXPECT_EQ(UpdateRevision(mesh), rev);
    std::vector<MRevGuidRelation*> relations;
    EXPECT_EQ(MRevDatabase::QueryParentRelations(rev, relations), 0u);
}

TEST_F(MeshIDCard, ClearingTheMeshDropsParentCards)
{
    MStlBase mesh;
    GetIDCard(mesh)->_AddParentIDCard();
    mesh.ClearStl(true);
    EXPECT_TRUE(GetIDCard(mesh)->GetParentIDCards().empty());
}

} // namespace

namespace
{

TEST_F(MeshIDCard, CardUsesTheMeshHistory)
{
    MStlBase mesh;
    {
        MHistoryEvent edit(mesh.GetHistory(), false);
        edit.SetHeader("first edit");
    }
    EXPECT_EQ(&GetIDCard(mesh)->GetHistory(), &mesh.GetHistory());
    MStlBase copy(mesh);
    ASSERT_EQ(copy.GetHistory().GetMilestones().size(), 1u);
    EXPECT_EQ(copy.GetHistory().GetMilestones()[0]->m_header, "first edit");
    mesh.ClearStl(true);
    EXPECT_TRUE(mesh.GetHistory().GetMilestones().empty());
}

} // namespace
