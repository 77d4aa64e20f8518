/*
 * Tests who owns what in a database and how its lists of parts and platforms behave. Meshes and
 * slice stacks are put in with and without ownership, and watchers that live outside the database
 * record whether its end or a replacement deleted them. The remaining tests cover listing parts
 * without duplicates, pruning unused parts, default machines, removing and re-adding platforms,
 * and the order of destruction.
 */
#include "QRXDatabaseTestSupport.h"

#include "am/common/objects/ExternalProperties.h"
#include "am/machines/MachineParameters.h"
#include "am/qrxdatabase/Database.h"
#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/Platform.h"
#include "am/qrxdatabase/UniquePart.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "triangles/data/mesh/MStlCallback.h"

#include <gtest/gtest.h>

#include <memory>

using namespace TrevAM;

namespace
{

/// Records whether its mesh was destroyed, and outlives it safely.
class DestroyWatch : public MStlCallback
{
public:
    // Signs up for the destroyed event of the mesh; the handler then sets the flag.
    explicit DestroyWatch(MStlBase* mesh) : MStlCallback(mesh) { _EnableEvent(STL_EVENT_DESTROYED); }
    void _OnStlBaseEvent(MStlCallBackEventID id, MStlCallBackEventParameters const&) override
    {
        if (id == STL_EVENT_DESTROYED)
            destroyed = true;
    }
    bool destroyed = false;
};

/// A slice stack that reports its destruction.
class WatchedStack : public M2DSliceStack
{
public:
    // The flag belongs to the test and must outlive the stack, since the destructor writes to it.
    explicit WatchedStack(bool& destroyed) : m_destroyed(destroyed) {}
    ~WatchedStack() override { m_destroyed = true; }

private:
    bool& m_destroyed;
};

} // namespace

TEST(Database, ANewDatabaseIsEmpty)
{
    Database database;
    EXPECT_TRUE(database.m_platforms.empty());
    EXPECT_TRUE(database.m_uniqueParts.empty());
    std::vector<std::string> ids;
    database.GetExternalProperties().GetAllProperties(ids);
    EXPECT_TRUE(ids.empty());
    Database::UniqueParts parts;
    database.GetAllUniqueParts(parts);
    EXPECT_TRUE(parts.empty());
}

// One row for the mesh test and the slice stack test alike: how the object is added, whether it is
// taken back, and whether the database should have deleted it.
struct MeshOwnershipCase
{
    bool owns;
    // Whether the test takes the object back with Get(true) while the database still exists.
    bool releaseBeforeEnd;
    bool deleted;
};

class DatabaseMeshOwnership : public testing::TestWithParam<MeshOwnershipCase>
{
};

// The inner block ends the database, so the check after it sees what the destructor did to the
// mesh.
TEST_P(DatabaseMeshOwnership, AnEntryDeletesOnlyWhatItOwns)
{
    auto* mesh = new MStlBase();
    DestroyWatch watch(mesh);
    {
        Database database;
        EXPECT_EQ(database.AddStl(mesh, GetParam().owns), mesh);
        if (GetParam().releaseBeforeEnd)
        {
            // Get(true) hands ownership back to the caller, so an owned mesh survives the
            // database.
            EXPECT_EQ(database.m_stls.back()->Get(true), mesh);
        }
    }
    EXPECT_EQ(watch.destroyed, GetParam().deleted);
    // A mesh that survived belongs to the test again; deleting it without this check would free an
    // owned one twice.
    if (!watch.destroyed)
        delete mesh;
}

// Borrowed, owned, and owned but taken back. The rows feed both parameterized tests of this suite.
INSTANTIATE_TEST_SUITE_P(Cases, DatabaseMeshOwnership,
                         testing::Values(MeshOwnershipCase{false, false, false},
                                         MeshOwnershipCase{true, false, true},
                                         MeshOwnershipCase{true, true, false}));

TEST_P(DatabaseMeshOwnership, ASliceStackEntryDeletesOnlyWhatItOwns)
{
    bool destroyed = false;
    auto* stack = new WatchedStack(destroyed);
    {
        Database database;
        EXPECT_EQ(database.AddSliceStack(stack, GetParam().owns), stack);
        if (GetParam().releaseBeforeEnd)
        {
            EXPECT_EQ(database.m_sliceStacks.back()->Get(true), stack);
            EXPECT_EQ(database.m_sliceStacks.back()->Get(), stack); // the entry still shows it
        }
    }
    EXPECT_EQ(destroyed, GetParam().deleted);
    if (!destroyed)
        delete stack;
}

TEST(Database, ReplacingTheMeshOfAnEntryDeletesTheOldOneOnlyWhenOwned)
{
    auto* first = new MStlBase();
    auto* second = new MStlBase();
    DestroyWatch firstWatch(first), secondWatch(second);
    // Declared outside the block so that its flag can still be read after the database is gone.
    std::unique_ptr<DestroyWatch> madeWatch;
    {
        Database database;
        // AddStl without arguments makes a mesh of its own, which the entry owns.
        madeWatch = std::make_unique<DestroyWatch>(database.AddStl());
        database.AddStl(first, true);
        Database::Stl& entry = *database.m_stls.back();
        // The entry owned the first mesh, so replacing it deletes that mesh at once. The second is
        // merely borrowed for now.
        entry.Set(second, false);
        EXPECT_TRUE(firstWatch.destroyed);
        EXPECT_EQ(entry.Get(false), second);
        entry.Set(second, true); // the same mesh, now owned: it stays
        EXPECT_FALSE(secondWatch.destroyed);
        EXPECT_FALSE(madeWatch->destroyed);
    }
    EXPECT_TRUE(secondWatch.destroyed);
    EXPECT_TRUE(madeWatch->destroyed) << "the mesh an entry made is its own";
}

TEST(Database, ReplacingTheSliceStackOfAnEntryDeletesTheOldOneOnlyWhenOwned)
{
    bool firstGone = false, secondGone = false;
    auto* first = new WatchedStack(firstGone);
    auto* second = new WatchedStack(secondGone);
    {
        Database database;
        M2DSliceStack* made = database.AddSliceStack();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(database.m_sliceStacks.back()->Get(), made);
        database.AddSliceStack(first, true);
        Database::SliceStack& entry = *database.m_sliceStacks.back();
        // The owned first stack is deleted here, while the second one is borrowed.
        entry.Set(second, false);
        EXPECT_TRUE(firstGone);
        EXPECT_EQ(entry.Get(false), second);
        entry.Set(second, true); // the same stack, now owned: it stays
        EXPECT_FALSE(secondGone);
        // Set replaces the content of an entry and adds none: one entry for the made stack, one
        // for the other two.
        EXPECT_EQ(database.m_sliceStacks.size(), 2u);
    }
    EXPECT_TRUE(secondGone);
}

TEST(Database, AUniquePartUsedOnTwoPlatformsIsListedOnce)
{
    Database database;
    auto part = database.AddUniquePart();
    // The part is now reachable in three ways, through the database's own list and through two
    // platforms, yet it must be listed once.
    database.AddPlatform()->AddPartInstance(part);
    database.AddPlatform()->AddPartInstance(part);
    Database::UniqueParts parts;
    database.GetAllUniqueParts(parts);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0], part);
    Database::ConstUniqueParts constParts;
    static_cast<Database const&>(database).GetAllUniqueParts(constParts);
    EXPECT_EQ(constParts.size(), 1u);

    // A unique part of the database that no platform uses is listed too.
    auto const unused = database.AddUniquePart();
    // The vector still holds one part from the call before. The result is two, not three, so
    // earlier content is not added to.
    static_cast<Database const&>(database).GetAllUniqueParts(constParts);
    EXPECT_EQ(constParts.size(), 2u);
    database.GetAllUniqueParts(parts);
    EXPECT_EQ(parts.size(), 2u);

    // The set forms add the database's own parts and the platforms' to what the set holds.
    auto const elsewhere = std::make_shared<UniquePart>();
    // The set starts with a part foreign to the database: one from elsewhere plus the used and the
    // unused part makes three.
    Database::ConstUniquePartSet constSet{elsewhere};
    static_cast<Database const&>(database).AddAllUniquePartsToSet(constSet);
    EXPECT_EQ(constSet.size(), 3u);
    EXPECT_EQ(constSet.count(unused), 1u);
    Database::UniquePartSet set{elsewhere};
    database.AddAllUniquePartsToSet(set);
    EXPECT_EQ(set.size(), 3u);
    EXPECT_EQ(set.count(unused), 1u);
}

TEST(Database, KeepOwnUniquePartInstancesDropsUnusedPartsOrEmptiesTheList)
{
    Database database;
    auto used = database.AddUniquePart();
    database.AddUniquePart();
    PartInstance* instance = database.AddPlatform()->AddPartInstance(used);

    // With true, parts that an instance on a platform uses stay in the list and the others go.
    database.KeepOwnUniquePartInstances(true);
    ASSERT_EQ(database.m_uniqueParts.size(), 1u);
    EXPECT_EQ(database.m_uniqueParts[0], used);

    // With false the list is emptied even of used parts. The instance still holds its part, so it
    // stays valid.
    database.KeepOwnUniquePartInstances(false);
    EXPECT_TRUE(database.m_uniqueParts.empty());
    EXPECT_TRUE(instance->IsValid());
    EXPECT_EQ(instance->GetUniquePart(), used);
}

TEST(Database, NewPlatformsGetACloneOfTheDefaultMachine)
{
    Database database;
    BaseMachineParameters parameters;
    database.SetDefaultMachineParameters(&parameters);
    auto platform = database.AddPlatform();
    ASSERT_TRUE(platform->HasMachine());
    // The platform has a machine of its own, neither the caller's object nor the default the
    // database keeps.
    EXPECT_NE(platform->GetMachine().get(), &parameters);
    EXPECT_NE(platform->GetMachine(), database.GetDefaultMachineParameters());

    // Null clears the default for later platforms; a platform that already has its machine keeps
    // it.
    database.SetDefaultMachineParameters(nullptr);
    EXPECT_FALSE(database.AddPlatform()->HasMachine());
    EXPECT_TRUE(platform->HasMachine());
}

TEST(Database, RemovePlatformKeepsTheOrderAndIgnoresStrangers)
{
    Database database;
    auto a = database.AddPlatform(), b = database.AddPlatform(), c = database.AddPlatform();
    Platform stranger;
    // A platform that is not listed gives null and leaves the list untouched.
    EXPECT_EQ(database.RemovePlatform(&stranger), nullptr);
    EXPECT_EQ(database.m_platforms.size(), 3u);

    auto removed = database.RemovePlatform(b.get());
    EXPECT_EQ(removed, b);
    ASSERT_EQ(database.m_platforms.size(), 2u);
    EXPECT_EQ(database.m_platforms[0], a);
    EXPECT_EQ(database.m_platforms[1], c);
}

TEST(Database, AddingAListedPlatformAgainReturnsItsShareAndNullIsRefused)
{
    Database database;
    auto* platform = new Platform();
    auto first = database.AddPlatform(platform);
    auto again = database.AddPlatform(platform);
    EXPECT_EQ(first, again);
    // Comparing the shared pointers compares addresses alone. The use counts are checked too,
    // because a second, separate owner of the same raw pointer would delete the platform twice.
    EXPECT_EQ(first.use_count(), again.use_count());
    EXPECT_EQ(database.m_platforms.size(), 1u);
    // The cast gives the null a type, so that the raw pointer overload is chosen.
    EXPECT_EQ(database.AddPlatform(static_cast<Platform*>(nullptr)), nullptr);
    EXPECT_EQ(database.AddUniquePart(std::shared_ptr<UniquePart>()), nullptr);
    EXPECT_EQ(database.m_platforms.size(), 1u);
    EXPECT_TRUE(database.m_uniqueParts.empty());
}

TEST(Database, UniquePartsDieBeforeTheMeshesTheyBorrow)
{
    // The instances listen to the mesh; were the mesh deleted first, they would be told of a destroyed
    // mesh while their platforms are already gone. Under the sanitizer this also checks for use after free.
    auto database = std::make_unique<Database>();
    MStlBase* mesh = database->AddStl();
    QRXDatabaseTest::AddBox(*mesh, 0, 0, 0, 1000, 1000, 1000);
    // The part borrows the mesh, while the database's own entry owns it.
    auto part = database->AddUniquePart(mesh, false);
    auto platform = database->AddPlatform();
    platform->AddPartInstance(part, 2);
    // The local shares are given up first; otherwise the part and the platform would outlive the
    // database and the order of its destruction would not be tested.
    part.reset();
    platform.reset();
    database.reset();
    SUCCEED();
}

TEST(Database, UsedFeaturesOfAnEmptyBuildAreNone)
{
    Database database;
    // A part without slices or an assembly placed on a platform must not report a used feature.
    database.AddPlatform()->AddPartInstance(database.AddUniquePart());
    QRXFeatures features;
    database.AddFeatures(features, true, true);
    EXPECT_TRUE(features.used.empty());
}
