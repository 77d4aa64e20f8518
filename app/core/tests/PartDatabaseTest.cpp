/*
 * Checks how a collection of parts hands out identities, announces changes, filters its parts and
 * locks several meshes at once. The fixture's handler turns each notification into a word and
 * appends it to a list, so a test can compare a whole sequence in one step. Identities start at 1
 * in each fixture test because each gets a fresh database, and the expected lists rely on that.
 * The last test leaves the database out and works one part from two threads.
 */
#include "app/core/PartDatabase.h"

#include "testsupport/BoxMesh.h"
#include "triangles/data/mesh/MStlBase.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{

std::shared_ptr<Part> MeshPart()
{
    auto part = std::make_shared<Part>();
    auto mesh = std::make_unique<MStlBase>();
    TrevTest::AddBox(*mesh, 0, 0, 0, 10000, 10000, 10000);
    // AttachStl takes the mesh over and leaves the pointer null, so each part needs a mesh of its
    // own; false means that no handler is told.
    part->AttachStl(mesh, false);
    return part;
}

// The first flag found set decides the word, so a notification with several flags shows only the
// earliest in this order.
std::string Describe(PartDatabase::DataChanged const& c)
{
    if (c.parts_added)
        return "added";
    if (c.parts_removing)
        return "removing";
    if (c.parts_removed)
        return "removed";
    if (c.removing)
        return "part removing";
    if (c.name_changed)
        return "name";
    return "other";
}

struct DatabaseFixture : ::testing::Test
{
    DatabaseFixture()
    {
        parts.AddDataChangedHandler([this](PartDatabase::DataChanged const& c) { seen.push_back(Describe(c)); });
    }
    PartDatabase parts;
    std::vector<std::string> seen;
};

TEST_F(DatabaseFixture, IdentitiesCountUpAndAreNeverReused)
{
    auto first = MeshPart();
    EXPECT_EQ(parts.AddPart(first), 1u);
    // Emptying the collection does not reset the counter: the next part gets 2, not 1. The local
    // pointer keeps the removed part alive for the copy below.
    parts.RemoveItems([](Part const&) { return true; });
    auto second = std::make_shared<Part>();
    EXPECT_EQ(parts.AddPart(second), 2u);
    EXPECT_EQ(second->GetID(), 2u);
    EXPECT_EQ(parts.CreatePartCopy(*first).GetID(), 3u);
    EXPECT_THROW(parts.CreatePartCopy(*second), std::logic_error) << "no mesh to copy";
    EXPECT_EQ(parts.GetAllParts().size(), 2u) << "the refused copy added nothing";
    EXPECT_EQ(parts.AddPart(std::make_shared<Part>()), 4u) << "and spent no identity";
}

// The part is renamed once inside the collection and once after its removal, and only the first
// rename reaches the database's list. The part's own handler hears both, so its list ends with a
// false after the removal's true.
TEST_F(DatabaseFixture, ForwardsPartChangesUntilThePartIsRemoved)
{
    auto part = std::make_shared<Part>();
    std::vector<bool> partRemoving;
    part->AddDataChangedHandler([&](Part::DataChanged const& c) { partRemoving.push_back(c.removing); });
    parts.AddPart(part);
    part->SetName("a");
    parts.RemoveItems([](Part const& p) { return p.GetID() == 1; });
    part->SetName("b");
    EXPECT_EQ(seen, (std::vector<std::string>{"added", "name", "removing", "removed"}));
    EXPECT_EQ(partRemoving, (std::vector<bool>{false, true, false})) << "the part's own handlers hear 'removing'";
}

TEST_F(DatabaseFixture, ARemovedHandlerHearsNoFurtherChange)
{
    std::vector<std::string> second;
    EventHandlerId const id = parts.AddDataChangedHandler(
        [&](PartDatabase::DataChanged const& c) { second.push_back(Describe(c)); });
    auto part = std::make_shared<Part>();
    parts.AddPart(part);
    parts.RemoveDataChangedHandler(id);
    part->SetName("a");
    EXPECT_EQ(second, std::vector<std::string>{"added"});
    EXPECT_EQ(seen, (std::vector<std::string>{"added", "name"})) << "the other handler stays";
}

TEST_F(DatabaseFixture, VisibleAndSelectedInCollectionOrder)
{
    std::vector<std::shared_ptr<Part>> made;
    for (int i = 0; i < 4; ++i)
    {
        made.push_back(std::make_shared<Part>());
        parts.AddPart(made.back());
    }
    // The parts have identities 1 to 4 in order, so this hides 2 and the next line deselects 3.
    made[1]->SetIsVisible(false);
    made[2]->SetIsSelected(false);
    // The cast lets this helper read any list whose elements convert to a part reference; the
    // elements of GetSelectedParts2 are read through an arrow instead.
    auto ids = [](auto const& list)
    {
        std::vector<std::uint64_t> result;
        for (auto const& p : list)
            result.push_back(static_cast<Part const&>(p).GetID());
        return result;
    };
    EXPECT_EQ(ids(parts.GetVisibleParts()), (std::vector<std::uint64_t>{1, 3, 4}));
    EXPECT_EQ(ids(parts.GetSelectedParts()), (std::vector<std::uint64_t>{1, 2, 4}));
    std::vector<std::uint64_t> shared;
    for (auto const& p : parts.GetSelectedParts2())
        shared.push_back(p->GetID());
    EXPECT_EQ(shared, (std::vector<std::uint64_t>{1, 2, 4}));
    EXPECT_EQ(parts.GetVisibleParts2().size(), 3u);
}

TEST_F(DatabaseFixture, LocksMeshesOfASet)
{
    auto a = MeshPart();
    auto b = MeshPart();
    parts.AddPart(a);
    parts.AddPart(b);
    PartDatabase::PartLocks locks;
    EXPECT_TRUE(parts.TryGetLockedSTLReferences({}, locks));
    EXPECT_TRUE(locks.empty());
    // All or nothing: part 1 exists, but the unknown 9 fails the whole call and leaves the set
    // empty.
    EXPECT_FALSE(parts.TryGetLockedSTLReferences({1, 9}, locks)) << "identity of no part";
    EXPECT_TRUE(locks.empty());
    {
        auto busy = b->GetLockedStlBase();
        EXPECT_FALSE(parts.TryGetLockedSTLReferences({1, 2}, locks));
        EXPECT_TRUE(locks.empty());
        EXPECT_NE(a->TryGetLockedStlBase(), nullptr) << "the lock taken before the failure was given back";
    }
    // The inner scope has ended and freed part 2's mesh, so the same request now succeeds.
    EXPECT_TRUE(parts.TryGetLockedSTLReferences({1, 2}, locks));
    EXPECT_EQ(locks.size(), 2u);
    EXPECT_TRUE(parts.TryGetLockedSTLReferences({1, 2}, locks)) << "locks already held are taken again";
    parts.GetLockedSTLReferences({1}, locks);
    EXPECT_EQ(locks.size(), 2u);
    locks.clear();
    // Unlike the attempt above, this form skips an identity without a part: 7 is ignored and only
    // 2 is locked.
    parts.GetLockedSTLReferences({2, 7}, locks);
    ASSERT_EQ(locks.size(), 1u);
    EXPECT_EQ(locks.begin()->first, 2u);
    EXPECT_EQ(b->TryGetLockedStlBase(), nullptr);
}

// Also run under ThreadSanitizer: a renderer-like thread tries the lock and
// reads the counts while the owner thread replaces the mesh.
TEST(PartConcurrencyTest, TryLockAndCountsWhileMeshIsReplaced)
{
    auto part = MeshPart();
    std::thread reader(
        [&]
        {
            for (int i = 0; i < 200; ++i)
            {
                if (auto held = part->TryGetLockedStlBase())
                {
                    EXPECT_EQ(held->Get()->GetNumTriangles(), 12u);
                }
                // Each mesh attached here is a box of 12 triangles, so a count taken halfway
                // through a replacement would leave a remainder.
                EXPECT_EQ(part->GetNumberOfTriangles() % 12, 0u);
            }
        });
    for (int i = 0; i < 50; ++i)
    {
        auto mesh = std::make_unique<MStlBase>();
        TrevTest::AddBox(*mesh, 0, 0, 0, 10000 + i, 10000, 10000);
        part->AttachStl(mesh, false);
    }
    // The reader uses the part by reference, so it has to end before the part is destroyed.
    reader.join();
}

} // namespace
