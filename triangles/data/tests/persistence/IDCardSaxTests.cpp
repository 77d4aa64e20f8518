#include "SaxMeshSupport.h"

#include "triangles/data/persistence/MHistory.h"
#include "triangles/data/persistence/MIDCard.h"
#include "triangles/data/persistence/MIDCardSax.h"
#include "triangles/data/persistence/MRevDatabase.h"

#include "fileio/sax/MSAXError.h"
#include "fileio/sax/SAXReader.h"
#include "fileio/sax/SAXWriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace MStlRevisionSystem;

namespace
{

// A file holding one "IDCard" element.
struct CardFile : ISAXPersistHelper
{
    MIDCard* card;
    bool readHistory = true;
    bool writeHistory = true;
    explicit CardFile(MIDCard* c) : card(c) {}
    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        if (tag == "IDCard")
        {
            auto* sax = new MIDCardSax(card);
            sax->m_read_history = readHistory;
            reader.PushTagHandlerHelper(sax);
        }
        return true;
    }
    bool Write(MSAXWriter& writer) const override
    {
        MIDCardSax sax(card);
        sax.m_write_history = writeHistory;
        bool ok = writer.WriteStartTag("IDCard");
        ok = sax.Write(writer) && ok;
        return writer.WriteEndTag("IDCard") && ok;
    }
};

std::string TempFile(std::string const& name)
{
    return ::testing::TempDir() + std::to_string(::getpid()) + "_persist_idcard_" + name;
}

using SaxMesh::Slurp;

std::string WriteCard(std::string const& name, CardFile const& file)
{
    return SaxMesh::WriteXmlChecked(TempFile(name), file);
}

void ReadCard(std::string const& path, CardFile& file)
{
    SaxMesh::ParseInto(path, file);
}

std::string WrapCard(std::string const& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<trev:ProjectFile "
           "xmlns:trev=\"urn:trevalis\"><IDCard>" +
           body + "</IDCard></trev:ProjectFile>\n";
}

std::string WriteText(std::string const& name, std::string const& text)
{
    std::string const path = TempFile(name);
    std::ofstream(path) << text;
    return path;
}

class IDCardSax : public ::testing::Test
{
protected:
    void SetUp() override { MRevDatabase::ClearDatabase(); }
    void TearDown() override { MRevDatabase::ClearDatabase(); }
};

TEST_F(IDCardSax, RoundTripKeepsIdsValidityHistoryAndParents)
{
    for (bool valid : {true, false})
    {
        MIDCard card(true);
        card.GetRevision(true);
        if (!valid)
            card.InvalidateRevision();
        card.GetHistory()._AddMilestone()->m_key = "edit";
        card._AddParentIDCard()->GetHistory()._AddMilestone()->m_key = "older";
        CardFile out(&card);
        std::string const path = WriteCard(valid ? "valid.xml" : "modified.xml", out);

        MIDCard read(true);
        CardFile in(&read);
        ReadCard(path, in);
        EXPECT_EQ(read.GetGlobalID(), card.GetGlobalID());
        EXPECT_EQ(read.GetRevisionWithoutUpdate(), card.GetRevisionWithoutUpdate());
        EXPECT_EQ(read.IsRevisionValid(), valid);
        ASSERT_EQ(read.GetHistory().GetMilestones().size(), 1u);
        EXPECT_EQ(read.GetHistory().GetMilestones()[0]->m_key, "edit");
        ASSERT_EQ(read.GetParentIDCards().size(), 1u);
        MIDCard const& parent = *read.GetParentIDCards().front();
        EXPECT_EQ(parent.GetGlobalID(), card.GetParentIDCards().front()->GetGlobalID());
        ASSERT_EQ(parent.GetHistory().GetMilestones().size(), 1u);
        EXPECT_EQ(parent.GetHistory().GetMilestones()[0]->m_key, "older");
    }
}

TEST_F(IDCardSax, CommittedRevisionCarriesItsIdentifier)
{
    MIDCard card(true);
    MRevGuid const rev = card.GetRevision(true);
    MRevDatabase::SetCommitted(rev, 42);
    std::string const path = WriteCard("committed.xml", CardFile(&card));
    EXPECT_NE(Slurp(path).find("<ParentId>42"), std::string::npos);

    MRevDatabase::ClearDatabase();
    MIDCard read(true);
    CardFile in(&read);
    ReadCard(path, in);
    EXPECT_TRUE(MRevDatabase::IsCommitted(rev));
    EXPECT_EQ(MRevDatabase::GetCommittedID(rev), 42u);

    MIDCard fresh(true);
    fresh.GetRevision(true);
    EXPECT_EQ(Slurp(WriteCard("uncommitted.xml", CardFile(&fresh))).find("ParentId"), std::string::npos);
}

TEST_F(IDCardSax, RelationsBackToCommittedAncestorTravel)
{
    MIDCard card(true);
    MRevGuid const committed = card.GetRevision(true);
    MRevDatabase::SetCommitted(committed, 5);
    card.InvalidateRevision();
    MRevGuid const middle = card.GetRevision(true);
    card.InvalidateRevision();
    MRevGuid const current = card.GetRevision(true);
    std::string const path = WriteCard("relations.xml", CardFile(&card));
    std::string const text = Slurp(path);
    auto count = [&](std::string const& needle) {
        std::size_t n = 0;
        for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("<IntermediateGuid>"), 3u);
    EXPECT_EQ(count("<Relation>"), 2u);
    EXPECT_EQ(count("<Type>eRevision</Type>"), 2u);

    MRevDatabase::ClearDatabase();
    MIDCard read(true);
    CardFile in(&read);
    ReadCard(path, in);
    std::vector<MRevGuid> parents;
    ASSERT_EQ(MRevDatabase::QueryMergeParents(current, parents), 1u);
    EXPECT_EQ(parents[0], middle);
    ASSERT_EQ(MRevDatabase::QueryMergeParents(middle, parents), 1u);
    EXPECT_EQ(parents[0], committed);
    EXPECT_TRUE(MRevDatabase::IsCommitted(committed));
    EXPECT_EQ(MRevDatabase::GetCommittedID(committed), 5u);
    EXPECT_TRUE(MRevDatabase::GuidHasCommittedAncester(current));
}

// Only the root of a card tree writes the relations of its revision: a parent card's own way back to a
// committed revision stays out of the file.
TEST_F(IDCardSax, ParentCardsWriteNoRelations)
{
    MIDCard card(true);
    card.GetRevision(true);
    MIDCard* parent = card._AddParentIDCard();
    MRevGuid const committed = parent->GetRevision(true);
    MRevDatabase::SetCommitted(committed, 3);
    parent->InvalidateRevision();
    ASSERT_NE(parent->GetRevision(true), committed);
    std::string const text = Slurp(WriteCard("parent_relations.xml", CardFile(&card)));
    EXPECT_NE(text.find("<ParentIDCard>"), std::string::npos);
    EXPECT_EQ(text.find("<Relations>"), std::string::npos) << text;
}

// "RevisionGuid" itself marks the card's revision out of date, also when it holds no "Modified".
TEST_F(IDCardSax, RevisionElementMarksTheRevisionOutOfDate)
{
    MIDCard card(true);
    MRevGuid const before = card.GetRevision(true);
    ASSERT_TRUE(card.IsRevisionValid());
    CardFile in(&card);
    ReadCard(WriteText("revision_without_modified.xml",
                       WrapCard("<RevisionGuid><Committed>false</Committed></RevisionGuid>")),
             in);
    EXPECT_EQ(card.GetRevisionWithoutUpdate(), before);
    EXPECT_FALSE(card.IsRevisionValid());
}

// Split and merge relations travel with their kinds; a split also with its split GUID, quantity and index.
TEST_F(IDCardSax, SplitAndMergeRelationsTravel)
{
    MIDCard card(true);
    MRevGuid const current = card.GetRevision(true);
    MRevGuid whole, other;
    whole.MakeUnique();
    other.MakeUnique();
    MRevDatabase::SetCommitted(whole, 7);
    MRevDatabase::SetCommitted(other, 8);
    MSplitGuid& split = MRevDatabase::CreateNewSplitGuid(3);
    MRevDatabase::AddSplitRelation(current, whole, split, 2);
    MRevDatabase::AddMergeRelation(current, other);
    std::string const splitText = MGuid(split).GetString(true);
    std::string const path = WriteCard("split_merge.xml", CardFile(&card));
    std::string const text = Slurp(path);
    EXPECT_NE(text.find("<Type>eSplit</Type>"), std::string::npos) << text;
    EXPECT_NE(text.find("<Type>eMerge</Type>"), std::string::npos);
    EXPECT_NE(text.find("<SplitGuid>" + splitText + "</SplitGuid>"), std::string::npos);
    EXPECT_NE(text.find("<SplitQuantity>3</SplitQuantity>"), std::string::npos);
    EXPECT_NE(text.find("<SplitIndex>2</SplitIndex>"), std::string::npos);

    MRevDatabase::ClearDatabase();
    MIDCard read(true);
    CardFile in(&read);
    ReadCard(path, in);
    std::vector<MRevGuidRelation*> relations;
    ASSERT_EQ(MRevDatabase::QueryParentRelations(current, relations), 2u);
    MRevGuidRelation const* splitRead = nullptr;
    MRevGuidRelation const* mergeRead = nullptr;
    for (MRevGuidRelation const* r : relations)
        (r->m_type == MRevGuidRelation::eSplit ? splitRead : mergeRead) = r;
    ASSERT_NE(splitRead, nullptr);
    ASSERT_NE(mergeRead, nullptr);
    EXPECT_EQ(splitRead->m_parent, whole);
    EXPECT_EQ(splitRead->m_splitIndex, 2u);
    ASSERT_NE(splitRead->m_split, nullptr);
    EXPECT_EQ(MGuid(*splitRead->m_split).GetString(true), splitText);
    EXPECT_EQ(splitRead->m_split->GetQuantity(), 3u);
    EXPECT_EQ(mergeRead->m_type, MRevGuidRelation::eMerge);
    EXPECT_EQ(mergeRead->m_parent, other);
}

TEST_F(IDCardSax, FlagsLeaveOutHistoryAndParents)
{
    MIDCard card(true);
    card.GetRevision(true);
    card.GetHistory()._AddMilestone();
    card._AddParentIDCard();
    CardFile out(&card);
    out.writeHistory = false;
    std::string const text = Slurp(WriteCard("structure.xml", out));
    EXPECT_EQ(text.find("History"), std::string::npos);
    EXPECT_EQ(text.find("ParentIDCard"), std::string::npos);

    std::string const full = WriteCard("full.xml", CardFile(&card));
    MIDCard read(true);
    CardFile in(&read);
    in.readHistory = false;
    ReadCard(full, in);
    EXPECT_EQ(read.GetGlobalID(), card.GetGlobalID());
    EXPECT_TRUE(read.GetHistory().GetMilestones().empty());
    EXPECT_TRUE(read.GetParentIDCards().empty());
}

std::string RelationXml(char const* type, MRevGuid const& child, MRevGuid const& parent)
{
    return std::string("<Relations><Relation><Type>") + type + "</Type><Child>" + child.GetString(true) +
           "</Child><Parent>" + parent.GetString(true) +
           "</Parent><SplitIndex>1</SplitIndex></Relation></Relations>";
}

// An unknown "Type" is refused; the relation keeps the kind buffer's value (a revision by default).
struct TypeCase
{
    char const* type;
    bool added;
};

class IDCardSaxTypes : public IDCardSax, public ::testing::WithParamInterface<TypeCase>
{
};

TEST_P(IDCardSaxTypes, RelationKinds)
{
    MRevGuid child, parent;
    child.MakeUnique();
    parent.MakeUnique();
    MIDCard read(true);
    CardFile in(&read);
    ReadCard(WriteText(std::string("type_") + GetParam().type + ".xml",
                       WrapCard(RelationXml(GetParam().type, child, parent))),
             in);
    std::vector<MRevGuidRelation*> relations;
    ASSERT_EQ(MRevDatabase::QueryParentRelations(child, relations), GetParam().added ? 1u : 0u);
    if (GetParam().added)
    {
        EXPECT_EQ(relations[0]->m_type, std::string(GetParam().type) == "eMerge"
                                            ? MRevGuidRelation::eMerge
                                            : MRevGuidRelation::eRevision);
    }
}

INSTANTIATE_TEST_SUITE_P(CardRelationTypes, IDCardSaxTypes,
                         ::testing::Values(TypeCase{"eRevision", true}, TypeCase{"eClone", true},
                                           TypeCase{"eMerge", true}, TypeCase{"eBogus", true}));

TEST_F(IDCardSax, GlobalGuidResetsRevisionUntilRevisionIsRead)
{
    MIDCard card(true);
    card.GetRevision(true);
    MGlobalGuid id;
    std::string const path = WriteText(
        "global_only.xml", WrapCard("<GlobalGuid><Guid>" + id.GetString(true) + "</Guid></GlobalGuid>"));
    CardFile in(&card);
    ReadCard(path, in);
    EXPECT_EQ(card.GetGlobalID(), id);
    EXPECT_TRUE(card.GetRevisionWithoutUpdate().IsNil());
}

struct BadCase
{
    char const* name;
    std::string body;
};

class IDCardSaxBad : public IDCardSax, public ::testing::WithParamInterface<BadCase>
{
};

TEST_P(IDCardSaxBad, IsAReadError)
{
    MIDCard read(true);
    CardFile in(&read);
    std::string const path =
        WriteText(std::string("bad_") + GetParam().name + ".xml", WrapCard(GetParam().body));
    EXPECT_THROW(ReadCard(path, in), TrevSDK::FileIO::MSAXError::MGeneric);
}

MRevGuid Fixed(char digit)
{
    return MRevGuid(std::string(32, digit));
}

std::string Nested(int depth)
{
    std::string body;
    for (int i = 0; i < depth; ++i)
        body += "<ParentIDCard>";
    for (int i = 0; i < depth; ++i)
        body += "</ParentIDCard>";
    return body;
}

INSTANTIATE_TEST_SUITE_P(
    CardBadFiles, IDCardSaxBad,
    ::testing::Values(BadCase{"guid", "<GlobalGuid><Guid>{not-a-guid}</Guid></GlobalGuid>"},
                      BadCase{"revision", "<RevisionGuid><Guid>1234</Guid></RevisionGuid>"},
                      BadCase{"self_cycle", RelationXml("eRevision", Fixed('1'), Fixed('1'))},
                      BadCase{"cycle", "<Relations>" +
                                           RelationXml("eRevision", Fixed('1'), Fixed('2')).substr(11) +
                                           RelationXml("eRevision", Fixed('2'), Fixed('1'))},
                      BadCase{"deep_parents", Nested(100)}),
    [](auto const& info) { return std::string(info.param.name); });

} // namespace
