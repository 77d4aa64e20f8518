/*
 * Checks how named parts embedded in a mesh decide which triangles belong to them. A part holds
 * one value per surface and, when needed, one per triangle; a triangle's own value wins, and a
 * triangle marked "as surface" takes over what its surface says. Both kinds of value can also
 * carry a flag. The tests cover this lookup, the cached triangle count, and what happens to parts
 * when a triangle's state or a whole mesh is copied, added or cleared.
 */
#include "MeshBuilding.h"

#include "triangles/data/attributes/MStlBaseEmbeddedPartsInfo.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/persistence/MStlCloner.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Part = MStlBaseEmbeddedPartsInfo::MPart;

// Lists the triangles in the mesh's own order. Tests that copy a mesh compare entries by index, so
// they rely on the copy keeping that order.
std::vector<MStlTriangle*> TrianglesOf(MStlBase& mesh)
{
    std::vector<MStlTriangle*> out;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { out.push_back(&node->element); });
    return out;
}

// A box of 12 triangles in the main surface, labelled "box".
struct EmbeddedPartsBox : ::testing::Test
{
    MStlBase mesh;
    std::vector<MStlTriangle*> t;
    MStlBaseEmbeddedPartsInfo* info = nullptr;
    void SetUp() override
    {
        // The name has to be set before a part is added, because a new part takes the mesh's name
        // as its label.
        mesh.SetName("box");
        MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
        t = TrianglesOf(mesh);
        info = MStlBaseEmbeddedPartsInfo::GetDependency(&mesh, true);
    }
};

TEST_F(EmbeddedPartsBox, NewPartHoldsNoTriangleAndHasNoTriangleValues)
{
    Part* part = info->AddEmbeddedPart();
    EXPECT_EQ(part->GetLabel(), "box");
    EXPECT_FALSE(part->HasTriangleValues());
    // The surface value starts as not in the part, so none of the 12 triangles is counted until
    // something is added.
    EXPECT_EQ(part->GetSurfaceInfo(*mesh.GetSurface(0)), MStlBaseEmbeddedPartsInfo::eNotInPart);
    EXPECT_EQ(part->GetNumTriangles(), 0u);
}

TEST_F(EmbeddedPartsBox, MembershipFollowsTriangleValuesThenSurfaceValues)
{
    Part* part = info->AddEmbeddedPart();
    part->AddTriangle(*t[0], false);
    part->AddTriangle(*t[1], true);
    ASSERT_TRUE(part->HasTriangleValues());
    // The flag is an output. The tests preset it to the opposite of the expected value, so a call
    // that leaves it untouched is noticed.
    bool flag = true;
    EXPECT_TRUE(part->HasTriangle(*t[0], flag));
    EXPECT_FALSE(flag);
    EXPECT_TRUE(part->HasTriangle(*t[1], flag));
    EXPECT_TRUE(flag);
    EXPECT_FALSE(part->HasTriangle(*t[2], flag));
    EXPECT_EQ(part->GetNumTriangles(), 2u);

    // The surface in the part: every triangle left to its surface joins; the removed one stays out.
    part->SetSurfaceInfo(*mesh.GetSurface(0), MStlBaseEmbeddedPartsInfo::eInPartFlagged);
    // Leaves triangle 0 with its own "not in part" value, which overrides the surface. The count
    // is 12 - 1 = 11: triangle 1 by its own value and ten through the surface.
    part->RemoveTriangle(*t[0]);
    EXPECT_EQ(part->GetInfo(*t[0]), MStlBaseEmbeddedPartsInfo::eNotInPart);
    EXPECT_EQ(part->GetNumTriangles(), 11u);
    flag = false;
    EXPECT_TRUE(part->HasTriangle(*t[5], flag));
    EXPECT_TRUE(flag);
    // Adding a triangle that its surface already puts in the part changes nothing.
    part->AddTriangle(*t[5], false);
    // GetInfo returns the triangle's own value before the surface is consulted. It stays "as
    // surface", so the false passed to AddTriangle does not override the surface's flag.
    EXPECT_EQ(part->GetInfo(*t[5]), MStlBaseEmbeddedPartsInfo::eAsSurface);
}

TEST_F(EmbeddedPartsBox, CountFollowsTheMeshTopology)
{
    Part* part = info->AddEmbeddedPart();
    part->SetSurfaceInfo(*mesh.GetSurface(0), MStlBaseEmbeddedPartsInfo::eInPart);
    EXPECT_EQ(part->GetNumTriangles(), 12u);
    // The part is not told about the removal; its count has to notice that the mesh's topology
    // changed. The pointer t[3] must not be used after this.
    mesh.RemoveTriangle(t[3]);
    EXPECT_EQ(part->GetNumTriangles(), 11u);
}

// The cached count follows the part's own changes as well; a triangle that its surface decides about
// carries the surface's flag.
TEST_F(EmbeddedPartsBox, CountFollowsOwnChangesAndSurfacesGiveTheirFlag)
{
    Part* a = info->AddEmbeddedPart();
    // Reading the count between the changes fills the cache each time. Without these reads a
    // change that forgot to outdate the cache would go unnoticed.
    EXPECT_EQ(a->GetNumTriangles(), 0u);
    a->AddTriangle(*t[0], false);
    EXPECT_EQ(a->GetNumTriangles(), 1u);
    a->AddTriangle(*t[1], true);
    EXPECT_EQ(a->GetNumTriangles(), 2u);
    a->RemoveTriangle(*t[0]);
    EXPECT_EQ(a->GetNumTriangles(), 1u);
    // A triangle the surface decides about carries the surface's flag.
    Part* b = info->AddEmbeddedPart();
    bool flag = true;
    b->SetSurfaceInfo(*mesh.GetSurface(0), MStlBaseEmbeddedPartsInfo::eInPart);
    EXPECT_TRUE(b->HasTriangle(*t[5], flag));
    EXPECT_FALSE(flag);
    b->SetSurfaceInfo(*mesh.GetSurface(0), MStlBaseEmbeddedPartsInfo::eInPartFlagged);
    EXPECT_TRUE(b->HasTriangle(*t[5], flag));
    EXPECT_TRUE(flag);
}

TEST_F(EmbeddedPartsBox, TriangleTakingAnothersStateJoinsTheSameParts)
{
    Part* a = info->AddEmbeddedPart();
    Part* b = info->AddEmbeddedPart();
    a->AddTriangle(*t[0], true);
    b->AddTriangle(*t[0], false);
    // One call carries over the values of both parts, each with its own flag: flagged in a,
    // unflagged in b.
    t[7]->CopyStateFrom(*t[0], true, true, true, true);
    bool flag = false;
    EXPECT_TRUE(a->HasTriangle(*t[7], flag));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(b->HasTriangle(*t[7], flag));
    EXPECT_FALSE(flag);
}

// A triangle taking the state of a triangle of another mesh keeps its own part values: the values of the
// other mesh's triangle are not this mesh's to give.
TEST_F(EmbeddedPartsBox, StateTakenFromAnotherMeshLeavesThePartsAlone)
{
    Part* a = info->AddEmbeddedPart();
    a->AddTriangle(*t[0], true);
    MStlBase other;
    MeshBuild::AddBox(other, 0, 0, 0, 10, 10, 10);
    std::vector<MStlTriangle*> const o = TrianglesOf(other);
    // Both triangles must have the same mask index for the test to mean anything: a lookup by
    // index alone would then find the value of t[0] in this mesh and wrongly give it to t[7].
    ASSERT_EQ(o[0]->GetMaskIndex(), t[0]->GetMaskIndex());
    t[7]->CopyStateFrom(*o[0], true, true, true, true);
    bool flag = false;
    EXPECT_FALSE(a->HasTriangle(*t[7], flag));
    EXPECT_TRUE(a->HasTriangle(*t[0], flag));
}

TEST_F(EmbeddedPartsBox, CopyAppendsPartsAfterTheTargetsOwn)
{
    Part* a = info->AddEmbeddedPart();
    a->SetLabel("a");
    a->AddTriangle(*t[2], true);
    Part* b = info->AddEmbeddedPart();
    b->SetLabel("b");
    b->SetSurfaceInfo(*mesh.GetSurface(0), MStlBaseEmbeddedPartsInfo::eInPart);

    MStlBase target;
    MStlBaseEmbeddedPartsInfo::GetDependency(&target, true)->AddEmbeddedPart()->SetLabel("own");
    target.AddStl(mesh, false); // adding does not carry parts over
    EXPECT_EQ(MStlBaseEmbeddedPartsInfo::GetDependency(&target, false)->GetNumParts(), 1u);
    // A cloner into a target that keeps its own parts (MStlBase::Copy clears the target first).
    MStlBase copy;
    MStlBaseEmbeddedPartsInfo::GetDependency(&copy, true)->AddEmbeddedPart()->SetLabel("own");
    {
        // The inner scope ends the cloner's life before the copy is inspected, so the checks see
        // the finished result.
        MStlCloner cloner(mesh, copy);
        ASSERT_TRUE(cloner.CloneStl());
    }
    MStlBaseEmbeddedPartsInfo* copied = MStlBaseEmbeddedPartsInfo::GetDependency(&copy, false);
    ASSERT_NE(copied, nullptr);
    // One part of the target's own plus two from the source. The existing part keeps index 0 and
    // the cloned ones follow in their source order.
    ASSERT_EQ(copied->GetNumParts(), 3u);
    EXPECT_EQ(copied->GetEmbeddedPart(0)->GetLabel(), "own");
    EXPECT_EQ(copied->GetEmbeddedPart(1)->GetLabel(), "a");
    EXPECT_EQ(copied->GetEmbeddedPart(2)->GetLabel(), "b");
    EXPECT_EQ(copied->GetEmbeddedPart(1)->GetNumTriangles(), 1u);
    EXPECT_EQ(copied->GetEmbeddedPart(2)->GetNumTriangles(), 12u);
    // Part b was defined through its surface alone, and cloning keeps it that way instead of
    // writing out 12 triangle values.
    EXPECT_FALSE(copied->GetEmbeddedPart(2)->HasTriangleValues());
    // The copied triangle value sits on the triangle at the same place.
    std::vector<MStlTriangle*> ct = TrianglesOf(copy);
    bool flag = false;
    ASSERT_EQ(ct.size(), 12u);
    EXPECT_TRUE(copied->GetEmbeddedPart(1)->HasTriangle(*ct[2], flag));
    EXPECT_TRUE(flag);
}

TEST_F(EmbeddedPartsBox, ACopyOfTheMeshCarriesThePartsWithTheirTriangleValues)
{
    Part* a = info->AddEmbeddedPart();
    a->SetLabel("insert");
    a->AddTriangle(*t[5], false);
    MStlBase copy;
    copy.Copy(mesh);
    MStlBaseEmbeddedPartsInfo* copied = MStlBaseEmbeddedPartsInfo::GetDependency(&copy, false);
    ASSERT_NE(copied, nullptr);
    ASSERT_EQ(copied->GetNumParts(), 1u);
    EXPECT_EQ(copied->GetEmbeddedPart(0)->GetLabel(), "insert");
    // Exactly one triangle, the counterpart of t[5], is in the copied part; it was added without a
    // flag, so the preset true must come back as false.
    EXPECT_EQ(copied->GetEmbeddedPart(0)->GetNumTriangles(), 1u);
    std::vector<MStlTriangle*> ct = TrianglesOf(copy);
    ASSERT_EQ(ct.size(), 12u);
    bool flag = true;
    EXPECT_TRUE(copied->GetEmbeddedPart(0)->HasTriangle(*ct[5], flag));
    EXPECT_FALSE(flag);
}

TEST_F(EmbeddedPartsBox, DisabledCloningGivesCopiesNoParts)
{
    info->AddEmbeddedPart();
    // The switch is set on the source's info, and copying reads it from there.
    info->EnableCloning(false);
    MStlBase copy;
    copy.Copy(mesh);
    MStlBaseEmbeddedPartsInfo* copied = MStlBaseEmbeddedPartsInfo::GetDependency(&copy, false);
    // Either outcome is accepted: no dependency in the copy at all, or one without parts.
    EXPECT_TRUE(copied == nullptr || copied->GetNumParts() == 0u);
}

TEST_F(EmbeddedPartsBox, ClearingTheMeshDeletesEveryPart)
{
    info->AddEmbeddedPart();
    mesh.ClearStl(false);
    // The info object outlives the clearing and is merely emptied, so the pointer from SetUp can
    // still be asked.
    EXPECT_EQ(info->GetNumParts(), 0u);
}
} // namespace
