/*
 * Exercises the lookups that lead from a card's global id or revision back to the object that owns
 * the card, then the text forms of both ids and the identifier snapshots built on them. Each test
 * makes live objects, changes their cards and checks which objects the lookups return, and in
 * which order. The lookup tables are shared by the whole process and objects leave them on
 * destruction, so tests that expect an exact list rely on earlier tests having left no live
 * objects under the same key. Snapshots add a validity flag, which makes their search stricter
 * than the plain lookups.
 */
#include "am/common/objects/IDCard.h"
#include "am/common/objects/Object.h"
#include "am/common/objects/UtilitiesIDs.h"

#include "triangles/data/persistence/MRevDatabase.h"

#include "CommonTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <thread>
#include <vector>

using namespace TrevAM;
using MStlRevisionSystem::MGlobalGuid;
using MStlRevisionSystem::MRevDatabase;
using MStlRevisionSystem::MRevGuid;

namespace
{

// An object with an identity card and no property set.
struct CardObject : Object
{
    // The first flag asks for a property set, the second for a card; `Card()` may dereference
    // without a check because the second is true here.
    CardObject() : Object(false, true) {}
    IDCard& Card() { return *GetIDCard(); }
};

// The lookup appends to its output, so the helper starts from an empty list; comparing the result
// with an exact vector then checks count, members and order at once.
std::vector<Object*> WithGlobalID(MGlobalGuid const& id)
{
    std::vector<Object*> found;
    GetObjectsWithGlobalID(id, found);
    return found;
}

std::vector<Object*> WithRevision(MRevGuid const& revision)
{
    std::vector<Object*> found;
    GetObjectsWithRevision(revision, found);
    return found;
}

TEST(IDCardLookup, NewObjectIsFoundByItsGlobalID)
{
    // A card is entered under its global id on construction, while the plain `GetRevision()` below
    // neither renews nor registers the revision.
    CardObject object;
    EXPECT_EQ(GetObjectWithGlobalID(object.Card().GetGlobalID()), &object);
    EXPECT_EQ(object.Card().GetOwner(), &object);
    // The revision registry is entered at the first revision change only.
    EXPECT_TRUE(WithRevision(object.Card().GetRevision()).empty());
}

TEST(IDCardLookup, SharedGlobalIDListsObjectsInCreationOrderAndForgetsDestroyedOnes)
{
    // Held by pointer so that it can be destroyed in mid-test while `second` lives on.
    auto first = std::make_unique<CardObject>();
    CardObject second;
    second.Card().SetGlobalID(first->Card().GetGlobalID());
    // Copied by value, because the card it comes from is gone when the id is looked up again after
    // the reset.
    MGlobalGuid const shared = first->Card().GetGlobalID();
    EXPECT_EQ(WithGlobalID(shared), (std::vector<Object*>{first.get(), &second}));
    EXPECT_EQ(GetObjectWithGlobalID(shared), first.get()) << "a single lookup gives the first of them";
    first.reset();
    EXPECT_EQ(WithGlobalID(shared), (std::vector<Object*>{&second}));
    EXPECT_EQ(GetObjectWithGlobalID(shared), &second);
}

TEST(IDCardLookup, SingleRevisionLookupGivesTheFirstOfSeveral)
{
    // A new global id resets the revision to nil: both cards are registered under it, a first.
    CardObject a;
    a.Card().SetGlobalID(MGlobalGuid());
    CardObject b;
    b.Card().SetGlobalID(MGlobalGuid());
    MRevGuid const nil;
    // Holds only while no other live object in the process is registered under the nil revision.
    ASSERT_EQ(WithRevision(nil), (std::vector<Object*>{&a, &b}));
    EXPECT_EQ(GetObjectWithRevision(nil), &a);
}

TEST(IDCardLookup, CardOfNoObjectIsNeverFound)
{
    // A card without an owner still has a global id, but a lookup has no object to return for it.
    IDCard loose(nullptr);
    EXPECT_EQ(GetObjectWithGlobalID(loose.GetGlobalID()), nullptr);
    CardObject object;
    object.Card().SetGlobalID(loose.GetGlobalID());
    // Both cards now carry the same id, yet the list has one element: the ownerless card is left
    // out and adds no null pointer.
    EXPECT_EQ(WithGlobalID(loose.GetGlobalID()), (std::vector<Object*>{&object}));
    EXPECT_EQ(GetObjectWithGlobalID(loose.GetGlobalID()), &object);
}

TEST(IDCardLookup, RevisionChangeMovesTheEntry)
{
    CardObject object;
    // Passing true renews an invalid revision and thereby enters the card in the revision lookup;
    // the plain call would leave it unregistered.
    MRevGuid const old = object.Card().GetRevision(true);
    EXPECT_EQ(GetObjectWithRevision(old), &object);
    object.Card().InvalidateRevision();
    MRevGuid const renewed = object.Card().GetRevision(true);
    // Fatal on failure, since with equal values the two lookups below would contradict each other.
    ASSERT_NE(renewed, old);
    EXPECT_EQ(GetObjectWithRevision(old), nullptr);
    EXPECT_EQ(GetObjectWithRevision(renewed), &object);
}

TEST(IDCardLookup, NilKeysAreRemovedToo)
{
    // SetGlobalID resets the revision to nil, so the card is registered under the nil revision;
    // that entry must go with its next change and with the card.
    MRevGuid const nil;
    // Held by pointer so that the destructor runs inside the test, while the card is registered
    // under nil.
    auto object = std::make_unique<CardObject>();
    object->Card().SetGlobalID(MGlobalGuid());
    EXPECT_EQ(WithRevision(nil), (std::vector<Object*>{object.get()}));
    MRevGuid const fresh = object->Card().GetRevision(true);
    EXPECT_TRUE(WithRevision(nil).empty());
    EXPECT_EQ(GetObjectWithRevision(fresh), object.get());
    // Puts the card back from `fresh` to nil, so the destruction below has to remove a nil entry,
    // and `fresh` must already have lost its own.
    object->Card().SetGlobalID(MGlobalGuid());
    EXPECT_EQ(WithRevision(nil).size(), 1u);
    object.reset();
    EXPECT_TRUE(WithRevision(nil).empty());
    EXPECT_EQ(GetObjectWithRevision(fresh), nullptr);
}

TEST(IDCardLookup, ListsAreAppendedNotCleared)
{
    CardObject object;
    MRevGuid const revision = object.Card().GetRevision(true);
    std::vector<Object*> found;
    GetObjectsWithRevision(revision, found);
    GetObjectsWithRevision(revision, found);
    EXPECT_EQ(found, (std::vector<Object*>{&object, &object}));
    // The two revision lookups left two entries; this one adds a third through the other lookup,
    // again keeping what was there.
    GetObjectsWithGlobalID(object.Card().GetGlobalID(), found);
    EXPECT_EQ(found.size(), 3u);
}

TEST(IDCardLookup, AssignmentMakesTheCopyFindable)
{
    CardObject source;
    MRevGuid const revision = source.Card().GetRevision(true);
    CardObject copy;
    // Taken before the assignment overwrites it, to check afterwards that the copy has left its
    // old key.
    MGlobalGuid const copyOld = copy.Card().GetGlobalID();
    // Assignment has to update both lookups: the copy joins the source under its global id and its
    // revision, behind the source in order.
    copy.Card() = source.Card();
    EXPECT_EQ(WithGlobalID(source.Card().GetGlobalID()), (std::vector<Object*>{&source, &copy}));
    EXPECT_EQ(WithRevision(revision), (std::vector<Object*>{&source, &copy}));
    EXPECT_TRUE(WithGlobalID(copyOld).empty());
}

TEST(IDCardLookup, BaseChangesWithoutHooksNeverYieldStaleObjects)
{
    // RenewGlobalID bypasses the hooks: the old entry stays but no longer matches.
    CardObject object;
    MGlobalGuid const old = object.Card().GetGlobalID();
    object.Card().RenewGlobalID();
    EXPECT_EQ(GetObjectWithGlobalID(old), nullptr);
    // Setting the old id again registers the card once, not twice.
    object.Card().SetGlobalID(old);
    EXPECT_EQ(WithGlobalID(old), (std::vector<Object*>{&object}));
}

TEST(IDCardText, GetStringIDRevisionRenewsAnInvalidRevision)
{
    CardObject object;
    // A new card's revision is not valid yet, so asking for its text has a side effect: it renews
    // the revision and registers the card under it.
    std::string const text = GetStringIDRevision(object.Card());
    EXPECT_TRUE(object.Card().IsRevisionValid());
    EXPECT_EQ(text, object.Card().GetRevision().GetString(true));
    EXPECT_EQ(GetObjectWithRevision(object.Card().GetRevision()), &object);
    // A valid revision is left alone.
    EXPECT_EQ(GetStringIDRevision(object.Card()), text);
}

TEST(IDCardText, PythonUuidReadsTheTextsBack)
{
    if (!CommonTest::HaveTool(CommonTest::Python()))
        GTEST_SKIP() << "python3 is not available";
    std::ostringstream texts;
    std::vector<std::unique_ptr<CardObject>> objects;
    for (int i = 0; i < 20; ++i)
    {
        objects.push_back(std::make_unique<CardObject>());
        // Two lines per object, so 20 objects give 40 ids, one half global ids and the other
        // revisions.
        texts << GetStringIDGlobal(objects.back()->Card()) << "\n"
              << GetStringIDRevision(objects.back()->Card()) << "\n";
    }
    std::string const input = CommonTest::ScratchPath("guids.txt");
    CommonTest::WriteAll(input, texts.str());
    // Python parses each line and prints it again in braces and upper case. Equal output therefore
    // proves more than readable ids: the texts already have exactly that form, hyphens included.
    auto const result = CommonTest::RunTool(CommonTest::Python() +
                                            " -c \"import sys, uuid\nfor line in open(sys.argv[1]):\n    "
                                            "print('{' + str(uuid.UUID(line.strip())).upper() + '}')\" '" +
                                            input + "'");
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output, texts.str());
}

TEST(IDCardConcurrency, CardsMadeAndDroppedOnManyThreadsLeaveNoEntries)
{
    // One id for all threads, so that their 4 times 200 objects compete for the same key instead
    // of separate ones.
    MGlobalGuid const shared;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back([&shared] {
            for (int i = 0; i < 200; ++i)
            {
                // Destroyed at the end of each round, so registering, looking up and removing
                // overlap between the threads.
                CardObject object;
                object.Card().SetGlobalID(shared);
                object.Card().GetRevision(true);
                std::vector<Object*> found;
                // The pointers found may belong to other threads' objects that are already being
                // destroyed, so they are not dereferenced.
                GetObjectsWithGlobalID(shared, found);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // Checked after the joins, when every object made in the loops has been destroyed.
    EXPECT_TRUE(WithGlobalID(shared).empty());
}

// --- Identifiers ---

TEST(ObjectIdentifier, SnapshotWithAndWithoutUpdate)
{
    CardObject object;
    // Taken through a const reference, the snapshot cannot renew the card: it has the global id,
    // but a nil revision marked as not valid.
    UtilitiesIDs::ObjectIdentifier const plain(static_cast<Object const&>(object));
    EXPECT_EQ(plain.globalID, object.Card().GetGlobalID());
    EXPECT_TRUE(plain.revision.IsNil());
    EXPECT_FALSE(plain.revisionValid);

    // With true the object's revision is renewed first, so the object itself changes and the
    // snapshot matches its card afterwards.
    UtilitiesIDs::ObjectIdentifier const updated(object, true);
    EXPECT_TRUE(updated.revisionValid);
    EXPECT_FALSE(updated.revision.IsNil());
    EXPECT_EQ(updated.revision, object.Card().GetRevision());
}

TEST(ObjectIdentifier, FindObjectsNeedsAValidRevision)
{
    CardObject object;
    UtilitiesIDs::ObjectIdentifier const invalid(object, false);
    // Filled beforehand to show that `FindObjects` empties the list even when it finds nothing,
    // unlike the plain lookups, which append.
    std::vector<Object*> found{&object};
    UtilitiesIDs::FindObjects(invalid, found);
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(UtilitiesIDs::FindObject(invalid), nullptr);

    UtilitiesIDs::ValidateObjectRevision(object);
    UtilitiesIDs::ObjectIdentifier const valid(object, false);
    EXPECT_EQ(UtilitiesIDs::FindObject(valid), &object);
    UtilitiesIDs::InvalidateObjectRevision(object);
    // The snapshot still says its revision is valid, but the object's card no longer does, so the
    // object is not returned.
    EXPECT_EQ(UtilitiesIDs::FindObject(valid), nullptr);
}

TEST(ObjectIdentifier, MakeObjectRevisionOfTakesTheIdentity)
{
    CardObject source;
    UtilitiesIDs::ObjectIdentifier const id(source, true);
    CardObject target;
    UtilitiesIDs::MakeObjectRevisionOf(target, id);
    EXPECT_EQ(target.Card().GetGlobalID(), id.globalID);
    EXPECT_EQ(target.Card().GetRevision(), id.revision);
    // The target has the source's revision value but does not hold it as valid, so the plain
    // lookups list both objects while `FindObjects` below gives the source alone.
    EXPECT_FALSE(target.Card().IsRevisionValid());
    EXPECT_EQ(WithGlobalID(id.globalID), (std::vector<Object*>{&source, &target}));
    EXPECT_EQ(WithRevision(id.revision), (std::vector<Object*>{&source, &target}));
    // Only the source holds the revision as valid.
    std::vector<Object*> found;
    UtilitiesIDs::FindObjects(id, found);
    EXPECT_EQ(found, (std::vector<Object*>{&source}));
}

TEST(ObjectIdentifier, IsRevisionOfLooksAtDirectParentsOnly)
{
    CardObject object;
    // Each invalidation followed by a renewal records the previous revision as the parent of the
    // new one, giving the chain first, second, third.
    UtilitiesIDs::ObjectIdentifier const first(object, true);
    UtilitiesIDs::InvalidateObjectRevision(object);
    UtilitiesIDs::ObjectIdentifier const second(object, true);
    UtilitiesIDs::InvalidateObjectRevision(object);
    UtilitiesIDs::ObjectIdentifier const third(object, true);

    EXPECT_TRUE(second.IsRevisionOf(first));
    EXPECT_TRUE(third.IsRevisionOf(second));
    EXPECT_FALSE(third.IsRevisionOf(first)) << "a grandparent is not a direct parent";
    EXPECT_FALSE(first.IsRevisionOf(second));
    EXPECT_FALSE(first.IsRevisionOf(first));

    UtilitiesIDs::ObjectIdentifier invalidParent = first;
    // Same ids as `first`, but a revision marked as not valid does not count as a parent.
    invalidParent.revisionValid = false;
    EXPECT_FALSE(second.IsRevisionOf(invalidParent));

    CardObject other;
    UtilitiesIDs::ObjectIdentifier otherId(other, true);
    // The revision now is the true parent of `second`, so the differing global id alone must cause
    // the refusal.
    otherId.revision = first.revision;
    EXPECT_FALSE(second.IsRevisionOf(otherId)) << "different global ids";

    // A revision recorded as its own parent is a revision of itself.
    MRevDatabase::_AddRevisionRelation(first.revision, first.revision);
    // The relation is looked up at the time of the question, so one added after the snapshot was
    // taken counts too.
    EXPECT_TRUE(first.IsRevisionOf(first));
}

TEST(ObjectIdentifier, ObjectWithoutCardIsRefused)
{
    Object bare(false, false);
    // Without a card there is no id to record, and the constructor throws instead of giving an
    // empty identifier.
    EXPECT_THROW(UtilitiesIDs::ObjectIdentifier{bare}, std::invalid_argument);
    EXPECT_THROW(UtilitiesIDs::ValidateObjectRevision(bare), std::invalid_argument);
    EXPECT_EQ(bare.GetQRXProperties(), nullptr);
    Object withSet(true, false);
    EXPECT_NE(withSet.GetQRXProperties(), nullptr);
}

} // namespace
