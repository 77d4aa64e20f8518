/*
 * Checks the two tables that let objects in a document refer to one another by number. The writing
 * side gives an object an id when first asked and must later see that object registered, or
 * Validate fails. The reading side maps ids back to objects and replaces a pointer that merely
 * carries an id with the real one. Each test builds its own table, so ids start afresh and no test
 * depends on another.
 */
#include "fileio/sax/SAXReferences.h"

#include "SAXTestSupport.h"

#include <gtest/gtest.h>

#include <set>

using TrevSAX::MReadReferences;
using TrevSAX::MWriteReferences;

namespace
{

struct Node : ISAXPersist
{
    unsigned id = 0;
    // Keeps the id it is told, so a test can see that Register passes the id on to the object.
    void SetObjectId(unsigned value) override { id = value; }
};

} // namespace

TEST(MWriteReferences, AllocatesFromOneAndKeepsIds)
{
    MWriteReferences refs;
    Node a, b;
    unsigned id = 99;
    refs.GetReferenceID(nullptr, id);
    EXPECT_EQ(id, 0u);
    refs.GetReferenceID(&a, id);
    EXPECT_EQ(id, 1u);
    refs.GetReferenceID(&b, id);
    EXPECT_EQ(id, 2u);
    refs.GetReferenceID(&a, id);
    EXPECT_EQ(id, 1u);
    // After Reset the object that had id 2 gets 1, so both the old ids and the count start over.
    refs.Reset();
    refs.GetReferenceID(&b, id);
    EXPECT_EQ(id, 1u);
}

TEST(MWriteReferences, InitializeFillsGapsAndNeverRepeatsAnId)
{
    // With 0, 1 and 5 taken, the new ids are 2, 4, 6 and 7: 5 is skipped and 3 stays unused, so
    // ids must be unique but need not be dense.
    struct Case
    {
        std::vector<unsigned> existing; // ids besides 0
        std::vector<unsigned> expected; // ids of the next new references
    } const cases[] = {
        {{1, 3}, {2, 4, 5}},
        {{1, 5}, {2, 4, 6, 7}}, // table size would give 5, which is taken
        {{2}, {1, 3}},
        {{}, {1, 2}},
    };
    for (auto const& c : cases)
    {
        // Sized once and never grown, because the map below keeps the addresses of the nodes.
        std::vector<Node> old_nodes(c.existing.size());
        std::map<unsigned, ISAXReference*> existing{{0u, nullptr}};
        for (std::size_t i = 0; i < c.existing.size(); ++i)
            existing[c.existing[i]] = &old_nodes[i];
        MWriteReferences refs;
        refs.Initialize(existing);
        std::set<unsigned> seen(c.existing.begin(), c.existing.end());
        std::vector<Node> fresh(c.expected.size());
        for (std::size_t i = 0; i < fresh.size(); ++i)
        {
            unsigned id = 0;
            refs.GetReferenceID(&fresh[i], id);
            EXPECT_EQ(id, c.expected[i]);
            EXPECT_TRUE(seen.insert(id).second) << "id " << id << " handed out twice";
        }
        for (std::size_t i = 0; i < old_nodes.size(); ++i)
        {
            unsigned id = 0;
            refs.GetReferenceID(&old_nodes[i], id);
            EXPECT_EQ(id, c.existing[i]);
        }
        // No case leaves fresh empty and none of the new ids is registered, so this expects
        // Validate to fail.
        EXPECT_TRUE(refs.Validate().valid == fresh.empty());
    }
}

TEST(MWriteReferences, ValidateNamesTheUnregisteredObject)
{
    MWriteReferences refs;
    Node written, missing;
    unsigned id = 0;
    refs.GetReferenceID(&written, id);
    refs.RegisterReference(&written);
    EXPECT_TRUE(refs.Validate().valid);
    refs.GetReferenceID(&missing, id);
    auto const result = refs.Validate();
    EXPECT_FALSE(result.valid);
    EXPECT_EQ(result.missing, &missing);
    EXPECT_EQ(result.id, 2u);
    refs.RegisterReference(&missing);
    EXPECT_TRUE(refs.Validate().valid);
}

TEST(MReadReferences, RegisterResolveAndUnknownIds)
{
    MReadReferences refs;
    Node a, b;
    EXPECT_TRUE(refs._ContainsId(0));
    EXPECT_EQ(refs.Register(&a, 4), static_cast<ISAXReference*>(&a));
    EXPECT_EQ(a.id, 4u);
    EXPECT_EQ(refs.SetReferenceForIndex(5, &b), static_cast<ISAXReference*>(&b));

    ISAXReference* ref = MReadReferences::PointerFromId(4);
    EXPECT_TRUE(refs.Resolve(ref));
    EXPECT_EQ(ref, static_cast<ISAXReference*>(&a));

    ISAXReference* null_ref = MReadReferences::PointerFromId(0);
    EXPECT_TRUE(refs.Resolve(null_ref));
    EXPECT_EQ(null_ref, nullptr);

    // An id nobody registered never survives as a pointer.
    ISAXReference* unknown = MReadReferences::PointerFromId(77);
    EXPECT_FALSE(refs.Resolve(unknown));
    EXPECT_EQ(unknown, nullptr);

    // Only an id already in the table can be forced to another object: 4 is known, 9 is not.
    EXPECT_TRUE(refs.ForceReferenceForIndex(4, &b));
    EXPECT_FALSE(refs.ForceReferenceForIndex(9, &b));
    EXPECT_EQ(refs.GetReferences().at(4), static_cast<ISAXReference*>(&b));
    refs.Reset();
    EXPECT_FALSE(refs._ContainsId(4));
    EXPECT_EQ(refs.GetReferences().size(), 1u);
}

TEST(MReadReferences, ResolvesEachObjectOnceInRequestOrder)
{
    struct Resolver : ISAXPersist
    {
        std::vector<int>* log;
        int tag;
        Resolver(std::vector<int>* l, int t) : log(l), tag(t) {}
        void ResolveReferences(MSAXReader&) override { log->push_back(tag); }
    };
    std::vector<int> log;
    Resolver first(&log, 1), second(&log, 2);
    MReadReferences refs;
    // Adding second again neither runs it twice nor moves it, so the log is 2, 1.
    refs.AddToReferenceResolver(&second);
    refs.AddToReferenceResolver(&first);
    refs.AddToReferenceResolver(&second);
    SAXTest::TestSAXReader reader;
    refs.ResolveReferences(reader);
    EXPECT_EQ(log, (std::vector<int>{2, 1}));
}
