/*
 * Checks how a database completes objects that arrive unfinished. An instance that holds a
 * UniquePartReference is linked to a listed part by revision GUID first and by global GUID second,
 * and one without a match keeps its reference for a later pass. The same pass turns a stored mesh
 * summary into diagonal edges in a mesh. A separate call, ResolveNotOwningUniqueParts, moves
 * instances of parts that borrow a mesh to a listed part with that mesh. The tests set up parts
 * and instances, run a pass, and compare part pointers and the resolved state.
 */
#include "QRXDatabaseTestSupport.h"

#include "am/common/objects/IDCard.h"
#include "am/common/properties/PersistentProperties.h"
#include "am/common/properties/PersistentProperty.h"
#include "am/qrxdatabase/Database.h"
#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/Platform.h"
#include "am/qrxdatabase/UniquePart.h"
#include "am/qrxdatabase/UniquePartReference.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/topology/MStlFeature.h"
#include "triangles/data/topology/MStlGraph.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

#include <cstdint>

namespace
{

using TrevAM::Database;
using TrevAM::PartInstance;
using TrevAM::UniquePart;
using TrevAM::UniquePartReference;

std::string RevisionText(UniquePart& part)
{
    return TrevAM::GetStringIDRevision(*part.GetIDCard());
}

std::string GlobalText(UniquePart const& part)
{
    return TrevAM::GetStringIDGlobal(*part.GetIDCard());
}

// A database with two parts A and B and one instance of a third, empty part that holds `reference`.
struct Fixture
{
    // The instance starts on a placeholder part without a mesh, and the reference is copied into a
    // shared object of its own. A is added before B, which the test of the revision walk depends
    // on.
    explicit Fixture(UniquePartReference const& reference)
    {
        a = database.AddUniquePart();
        b = database.AddUniquePart();
        QRXDatabaseTest::AddBox(*a->GetStl(), 0, 0, 0, 10, 10, 10);
        QRXDatabaseTest::AddBox(*b->GetStl(), 0, 0, 0, 20, 20, 20);
        auto platform = database.AddPlatform();
        instance = platform->AddPartInstance(std::make_shared<UniquePart>(nullptr, false));
        instance->SetUniquePartReference(std::make_shared<UniquePartReference>(reference));
    }
    Database database;
    std::shared_ptr<UniquePart> a, b;
    PartInstance* instance = nullptr;
};

TEST(Resolution, LinksByRevisionBeforeGlobalAndKeepsTheUnmatched)
{
    struct Case
    {
        // Text that identifies the case in a failure message.
        char const* probe;
        // Select which GUID texts go into the reference; the revision is taken from A and the
        // global GUID from B, so the linked part tells which of them decided.
        bool revisionOfA, globalOfB, badRevision;
        char const* expected; // "A", "B" or "" for unresolved
    };
    Case const cases[] = {
        {"both GUIDs, revision wins", true, true, false, "A"},
        {"global GUID only", false, true, false, "B"},
        {"no GUID at all", false, false, false, ""},
        {"revision text that does not parse, global matches", false, true, true, "B"},
        {"revision text that does not parse alone", false, false, true, ""},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.probe);
        // This first reference carries only a name. The GUID texts can be taken only once the
        // fixture has created its parts, so the real reference is filled in afterwards and set in
        // its place.
        UniquePartReference reference;
        reference.m_name = "ignored";
        Fixture f(reference);
        auto ref = std::make_shared<UniquePartReference>();
        if (c.revisionOfA)
            ref->m_revisionGuid = RevisionText(*f.a);
        if (c.badRevision)
            ref->m_revisionGuid = "{not a guid}";
        if (c.globalOfB)
            ref->m_globalGuid = GlobalText(*f.b);
        f.instance->SetUniquePartReference(ref);
        // The placeholder part, which must still be in place if nothing matches.
        auto const before = f.instance->GetUniquePart();
        // A revision text that does not parse must count as no match, without an exception, so
        // that the global GUID still gets its turn.
        EXPECT_NO_THROW(f.database.ResolveUnresolvedObjects());
        std::string const expected = c.expected;
        if (expected.empty())
        {
            EXPECT_EQ(f.instance->GetUniquePart(), before);
            EXPECT_FALSE(f.database.AllObjectsResolved());
        }
        else
        {
            EXPECT_EQ(f.instance->GetUniquePart(), expected == "A" ? f.a : f.b);
            // A successful link drops the reference.
            EXPECT_EQ(f.instance->GetUniquePartReference(), nullptr);
            EXPECT_TRUE(f.database.AllObjectsResolved());
        }
    }
}

TEST(Resolution, TheRevisionWalkGivesACandidateBeforeTheMatchARevision)
{
    Fixture f(UniquePartReference{});
    auto reference = std::make_shared<UniquePartReference>();
    // B is the match and A comes before it in the list, so the search has to look at A first.
    reference->m_revisionGuid = RevisionText(*f.b);
    f.instance->SetUniquePartReference(reference);
    // Looking at a candidate whose revision is invalid gives it a new one, so a resolve pass can
    // change the ID cards of parts it does not link.
    f.a->GetIDCard()->InvalidateRevision();
    // Without this precondition the last check would hold even if the walk had never touched A.
    ASSERT_FALSE(f.a->GetIDCard()->IsRevisionValid());
    f.database.ResolveUnresolvedObjects();
    EXPECT_EQ(f.instance->GetUniquePart(), f.b);
    EXPECT_TRUE(f.a->GetIDCard()->IsRevisionValid());
}

TEST(Resolution, APartSuppliedLaterResolvesOnTheNextPass)
{
    Database database;
    auto platform = database.AddPlatform();
    // A platform without instances has nothing left to resolve.
    EXPECT_TRUE(database.AllObjectsResolved());
    PartInstance* instance = platform->AddPartInstance(std::make_shared<UniquePart>(nullptr, false));
    // The part exists outside the database at first, so its GUID can be referenced before it is
    // added.
    auto later = std::make_shared<UniquePart>();
    QRXDatabaseTest::AddBox(*later->GetStl(), 0, 0, 0, 5, 5, 5);
    auto reference = std::make_shared<UniquePartReference>();
    reference->m_globalGuid = GlobalText(*later);
    instance->SetUniquePartReference(reference);
    // Nothing matches yet; the reference must survive this pass for the second one to use.
    database.ResolveUnresolvedObjects();
    EXPECT_FALSE(database.AllObjectsResolved());
    database.AddUniquePart(later);
    database.ResolveUnresolvedObjects();
    EXPECT_TRUE(database.AllObjectsResolved());
    EXPECT_EQ(instance->GetUniquePart(), later);
}

// Attaches a summary as a nested property set. Without ZMax it has five of the six bounds, which
// makes it incomplete.
void SetSummary(UniquePart& part, bool withZMax)
{
    PersistentProperties summary;
    std::int64_t const bounds[] = {-10, 30, -20, 40, 0, 50};
    char const* keys[] = {"XMin", "XMax", "YMin", "YMax", "ZMin", "ZMax"};
    for (int i = 0; i < 6; ++i)
        if (withZMax || i != 5)
            summary.SetProperty<std::int64_t>(keys[i], bounds[i]);
    part.GetQRXProperties()->SetProperty("MeshSummary", summary);
}

// Adds up the edges over all graphs of the mesh's graph feature.
unsigned long EdgeCount(MStlBase const& mesh)
{
    unsigned long edges = 0;
    MStlFeature const* feature = mesh.GetGraphsFeature();
    for (unsigned long i = 0; i < feature->GetNumGraphs(false); ++i)
        edges += feature->GetGraph(i)->GetNumEdges();
    return edges;
}

TEST(Resolution, TheMeshSummaryBecomesFourDiagonalsOnce)
{
    Database database;
    auto complete = database.AddUniquePart(new MStlBase(), true);
    auto lacking = database.AddUniquePart(new MStlBase(), true);
    // This part has a complete summary but no mesh to put edges into; the passes must simply get
    // past it.
    auto meshless = database.AddUniquePart(std::make_shared<UniquePart>(nullptr, false));
    SetSummary(*complete, true);
    SetSummary(*lacking, false);
    SetSummary(*meshless, true);
    database.ResolveUnresolvedObjects();
    // The second pass must add nothing: four edges are expected, not eight.
    database.ResolveUnresolvedObjects();
    EXPECT_EQ(EdgeCount(*complete->GetStl()), 4u);
    // A single missing bound is enough for no edges to be made at all.
    EXPECT_EQ(EdgeCount(*lacking->GetStl()), 0u);
    long ext[6] = {};
    // The values come as minimum and maximum for each axis in turn, the same order as in
    // SetSummary.
    ASSERT_TRUE(complete->GetExtremes(ext[0], ext[1], ext[2], ext[3], ext[4], ext[5]));
    EXPECT_EQ((std::vector<long>(ext, ext + 6)), (std::vector<long>{-10, 30, -20, 40, 0, 50}));
    // The summary stays on the part, so its removal is not what keeps the second pass from adding
    // edges again.
    EXPECT_TRUE(complete->GetQRXProperties()->HasProperty("MeshSummary"));
    // The four diagonals end in the eight corners of the box.
    std::set<std::array<long, 3>> corners;
    // Four diagonals with two ends each give eight points. The set is compared as a whole, so a
    // missing corner or a stray point would both fail.
    for (auto it = complete->GetStl()->BeginPoint(); it != complete->GetStl()->EndPoint(); ++it)
        corners.insert({(*it).GetX(), (*it).GetY(), (*it).GetZ()});
    std::set<std::array<long, 3>> expected;
    for (long x : {-10L, 30L})
        for (long y : {-20L, 40L})
            for (long z : {0L, 50L})
                expected.insert({x, y, z});
    EXPECT_EQ(corners, expected);
}

TEST(Resolution, RelinkingLeavesInstancesOfOwningPartsAlone)
{
    Database database;
    auto owner = database.AddUniquePart();
    QRXDatabaseTest::AddBox(*owner->GetStl(), 0, 0, 0, 5, 5, 5);
    // Three parts share one mesh: the owner, a listed twin and this borrower, which is reached
    // only through its instance. The false argument marks a part that does not own its mesh.
    auto borrower = std::make_shared<UniquePart>(owner->GetStl(), false);
    auto twin = std::make_shared<UniquePart>(owner->GetStl(), false);
    // Listed after the owner, so the borrowing instance goes to the owner as the first listed part
    // with that mesh.
    database.AddUniquePart(twin);
    auto platform = database.AddPlatform();
    PartInstance* borrowing = platform->AddPartInstance(borrower);
    PartInstance* owning = platform->AddPartInstance(owner);
    database.ResolveNotOwningUniqueParts();
    EXPECT_EQ(borrowing->GetUniquePart(), owner);
    EXPECT_EQ(owning->GetUniquePart(), owner);

    // A part listed first that borrows the owner's mesh takes the borrowing instance, never the owning one.
    Database listedFirst;
    auto owner2 = std::make_shared<UniquePart>();
    QRXDatabaseTest::AddBox(*owner2->GetStl(), 0, 0, 0, 5, 5, 5);
    auto twin2 = std::make_shared<UniquePart>(owner2->GetStl(), false);
    // With the borrowing twin listed ahead of the owner, list order decides again and the twin is
    // chosen, although it does not own the mesh.
    listedFirst.AddUniquePart(twin2);
    listedFirst.AddUniquePart(owner2);
    auto platform2 = listedFirst.AddPlatform();
    PartInstance* borrowing2 =
        platform2->AddPartInstance(std::make_shared<UniquePart>(owner2->GetStl(), false));
    PartInstance* owning2 = platform2->AddPartInstance(owner2);
    listedFirst.ResolveNotOwningUniqueParts();
    EXPECT_EQ(borrowing2->GetUniquePart(), twin2);
    // The instance already sits on the owning part, so the earlier twin does not draw it away.
    EXPECT_EQ(owning2->GetUniquePart(), owner2);
}

} // namespace
