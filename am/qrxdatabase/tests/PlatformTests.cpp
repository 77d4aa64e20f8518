/*
 * Builds small platforms over local meshes and checks what a Platform reports about its part
 * instances: their order and index, lookup and removal by mesh, the names given to them, and their
 * membership in groups. Instances are added first, and the expected counts and positions follow
 * from that order. Several tests pass containers that already hold an entry, which shows whether a
 * query clears its output or appends to it. The naming rules are run as a parameterised table of
 * names before and after.
 */
#include "QRXDatabaseTestSupport.h"

#include "am/common/properties/PersistentProperties.h"
#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/Platform.h"
#include "am/qrxdatabase/UniquePart.h"

#include <gtest/gtest.h>

using namespace TrevAM;

TEST(Platform, ANewPlatformCarriesItsTypeAndNoMachine)
{
    Platform platform;
    auto const* type = platform.GetQRXProperties()->GetProperty<std::string>("ObjectType");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(*type, "TypePlatform");
    EXPECT_FALSE(platform.HasMachine());
    // A null argument is enough for the platform to count as having a machine afterwards.
    platform.InitMachine(nullptr);
    EXPECT_TRUE(platform.HasMachine());
}

TEST(Platform, PartIndexAndRemovalOfAMesh)
{
    // The meshes are declared before the platforms and so are destroyed after them, which keeps
    // the raw pointers handed to AddPartInstance valid throughout.
    MStlBase mesh, other;
    Platform platform, stranger;
    PartInstance* foreign = stranger.AddPartInstance(&mesh);
    platform.AddPartInstance(&other);
    // The count adds three instances in one call, so the list reads other, mesh, mesh, mesh, other
    // at indices 0 to 4.
    platform.AddPartInstance(&mesh, 3);
    platform.AddPartInstance(&other);
    // The foreign instance uses the same mesh but sits in another platform, so the index is found
    // by instance and not by mesh.
    EXPECT_EQ(platform.GetPartIndex(foreign), -1);
    EXPECT_EQ(platform.GetPartIndex(platform.GetPartInstanceList()[1].get()), 1);
    EXPECT_EQ(platform.GetPartIndex(platform.GetPartInstanceList()[0].get()), 0);
    EXPECT_EQ(platform.GetNumPartInstancesOf(&mesh), 3u);

    MStlBase unrelated;
    // Starting with an unrelated mesh shows that GetStls replaces the content: the two meshes in
    // use give 2, where appending would give 3.
    std::set<MStlBase*> meshes{&unrelated};
    platform.GetStls(meshes);
    EXPECT_EQ(meshes.size(), 2u);
    std::vector<std::shared_ptr<UniquePart>> parts;
    platform.GetAllUniqueParts(parts);
    // Each of the five instances contributes a unique part, although only two meshes are behind
    // them.
    EXPECT_EQ(parts.size(), 5u);
    Platform::PartInstances ofMesh{stranger.GetPartInstanceList()[0]};
    platform.GetPartInstancesOf(ofMesh, &mesh);
    ASSERT_EQ(ofMesh.size(), 3u); // the vector is cleared first
    // The offset of one skips the instance of the other mesh at index 0; the result keeps list
    // order.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(ofMesh[i], platform.GetPartInstanceList()[i + 1]);
    // Unlike the two queries above, this one appends: one part from the stranger plus five
    // distinct parts of this platform make 6.
    Platform::UniquePartSet set{stranger.GetPartInstanceList()[0]->GetUniquePart()};
    platform.AddAllUniquePartsToSet(set);
    EXPECT_EQ(set.size(), 6u); // added to what the set held

    platform.RemovePartInstancesOf(&mesh);
    EXPECT_EQ(platform.GetNumPartInstances(), 2u);
    EXPECT_EQ(platform.GetNumPartInstancesOf(&mesh), 0u);
    // Removing an instance that belongs to another platform leaves the list as it was.
    platform.RemovePartInstance(foreign);
    EXPECT_EQ(platform.GetNumPartInstances(), 2u);
}

// Names by list position, before and after GenerateUniqueNames.
struct NamesCase
{
    std::vector<std::string> before;
    std::vector<std::string> after;
};

class PlatformUniqueNames : public testing::TestWithParam<NamesCase>
{
};

TEST_P(PlatformUniqueNames, DuplicatesGetACounter)
{
    MStlBase mesh;
    Platform platform;
    for (auto const& name : GetParam().before)
        platform.AddPartInstance(&mesh)->SetName(name);
    platform.GenerateUniqueNames();
    std::vector<std::string> names;
    for (auto const& instance : platform.GetPartInstanceList())
        names.push_back(instance->GetName());
    EXPECT_EQ(names, GetParam().after);
}

// The last instance with a repeated name keeps it and the earlier ones get a suffix. The counter
// passes over names already in use: in A, A_1, A the first becomes A_2 because A_1 is taken by the
// second.
INSTANTIATE_TEST_SUITE_P(Cases, PlatformUniqueNames,
                         testing::Values(NamesCase{{"A", "B", "A"}, {"A_1", "B", "A"}},
                                         NamesCase{{"A", "A_1", "A"}, {"A_2", "A_1", "A"}},
                                         NamesCase{{"A", "A", "A"}, {"A_1", "A_2", "A"}},
                                         NamesCase{{"A", "B", "C"}, {"A", "B", "C"}}));

TEST(Platform, NamesFromMeshesAreEmptyForUnnamedMeshesAndKeptWithoutMesh)
{
    MStlBase named, unnamed;
    named.SetName("bracket");
    Platform platform;
    platform.AddPartInstance(&named);
    platform.AddPartInstance(&unnamed);
    // With no mesh to take a name from, this instance keeps its own, while the unnamed mesh above
    // overwrites with an empty name.
    platform.AddPartInstance(std::make_shared<UniquePart>(nullptr, false))->SetName("kept");
    platform.SetNamesOfPartInstancesToNameOfTheirStl();
    auto const& list = platform.GetPartInstanceList();
    EXPECT_EQ(list[0]->GetName(), "bracket");
    EXPECT_EQ(list[1]->GetName(), "");
    EXPECT_EQ(list[2]->GetName(), "kept");
    EXPECT_FALSE(platform.AllInstancesAreValid());
}

TEST(Platform, GroupMembershipLivesInTheInstances)
{
    MStlBase mesh;
    Platform platform;
    PartInstance* a = platform.AddPartInstance(&mesh);
    PartInstance* b = platform.AddPartInstance(&mesh);
    PartInstance* c = platform.AddPartInstance(&mesh);
    auto group = platform.GetGroups().AddGroup("G", "name");
    group->AddPart(a);
    group->AddPart(b);
    group->AddPart(c);
    // Membership is a property on the instance, named by the group's identifier. A value of false
    // and a missing property both mean that the instance is not a member, so of the three only a
    // remains.
    b->GetQRXProperties()->SetProperty("G", false);
    c->GetQRXProperties()->RemoveProperty("G", true);

    // The null entry stays at index 0 because GetParts appends, which puts a at index 1.
    std::vector<PartInstance*> members{nullptr};
    group->GetParts(members);
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[1], a);

    // New groups get identifiers of their own.
    auto const first = platform.GetGroups().AddGroup();
    auto const second = platform.GetGroups().AddGroup();
    EXPECT_EQ(first->GetIdentifier().size(), 38u);
    EXPECT_NE(first->GetIdentifier(), second->GetIdentifier());
    // Both generated groups go first, so that the list can be checked for being empty once G is
    // removed too.
    platform.GetGroups().RemoveGroup(first.get());
    platform.GetGroups().RemoveGroup(second.get());

    platform.GetGroups().RemoveGroup(group.get());
    EXPECT_TRUE(platform.GetGroups().GetGroups().empty());
    std::vector<PartInstance*> again;
    // Removing a group does not clear the flags on the instances, so a new group with the same
    // identifier finds a again.
    platform.GetGroups().AddGroup("G", "")->GetParts(again);
    EXPECT_EQ(again, std::vector<PartInstance*>{a});

    // The local handle still works on a group that the platform has dropped, and RemovePart takes
    // the property off the instance.
    group->RemovePart(a);
    EXPECT_EQ(a->GetQRXProperties()->_GetFirstProperty("G"), nullptr);

    std::string const id = platform.GetGroups().AddGroup()->GetIdentifier();
    // A GUID has 32 hexadecimal digits and 4 hyphens; the two braces bring the text to 38
    // characters.
    EXPECT_EQ(id.size(), 38u);
    EXPECT_EQ(id.front(), '{');
    EXPECT_EQ(id.back(), '}');
}
