#include "triangles/data/persistence/MRevDatabase.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace MStlRevisionSystem;

namespace
{

class RevDatabase : public ::testing::Test
{
protected:
    void SetUp() override { MRevDatabase::ClearDatabase(); }
    void TearDown() override { MRevDatabase::ClearDatabase(); }

    static MRevGuid NewRev()
    {
        MRevGuid rev;
        rev.MakeUnique();
        return rev;
    }
};

TEST_F(RevDatabase, CommitMarks)
{
    MRevGuid const r = NewRev();
    EXPECT_FALSE(MRevDatabase::IsCommitted(r));
    EXPECT_EQ(MRevDatabase::GetCommittedID(r), 0u);
    MRevDatabase::SetCommitted(r, 7);
    EXPECT_TRUE(MRevDatabase::IsCommitted(r));
    EXPECT_EQ(MRevDatabase::GetCommittedID(r), 7u);
    MRevDatabase::SetCommitted(r, 9);
    EXPECT_EQ(MRevDatabase::GetCommittedID(r), 9u);
    MRevDatabase::ClearDatabase();
    EXPECT_FALSE(MRevDatabase::IsCommitted(r));
}

TEST_F(RevDatabase, DuplicatesOnlyThroughDirectAdd)
{
    MRevGuid const parent = NewRev();
    MRevGuid const child = NewRev();
    MRevGuidRelation* first = MRevDatabase::_AddRevisionRelation(child, parent);
    MRevGuidRelation* second = MRevDatabase::_AddRevisionRelation(child, parent);
    EXPECT_NE(first, second);
    std::vector<MRevGuidRelation*> relations;
    EXPECT_EQ(MRevDatabase::QueryParentRelations(child, relations), 2u);
    EXPECT_EQ(relations[0], first);
    EXPECT_EQ(relations[0]->m_split, nullptr);
    EXPECT_EQ(relations[0]->m_splitIndex, 1);

    MRevGuid const other = NewRev();
    MRevGuidRelation* read1 =
        MRevDatabase::_AddRelation(MRevGuidRelation::eRevision, parent, other, 1, MGuid(), 1);
    MRevGuidRelation* read2 =
        MRevDatabase::_AddRelation(MRevGuidRelation::eMerge, parent, other, 1, MGuid(), 1);
    EXPECT_EQ(read1, read2);
    EXPECT_EQ(MRevDatabase::QueryParentRelations(other, relations), 1u);
    EXPECT_EQ(MRevDatabase::QueryChildRelations(parent, relations), 3u);
    // An existing pair of any kind is returned unchanged.
    EXPECT_EQ(MRevDatabase::_AddRelation(MRevGuidRelation::eSplit, parent, child, 3, MGuid(), 1), first);
}

TEST_F(RevDatabase, NilSplitGuidIsShared)
{
    MRevGuid const parent = NewRev();
    MRevGuidRelation* a =
        MRevDatabase::_AddRelation(MRevGuidRelation::eRevision, parent, NewRev(), 1, MGuid(), 4);
    MRevGuidRelation* b =
        MRevDatabase::_AddRelation(MRevGuidRelation::eRevision, parent, NewRev(), 1, MGuid(), 6);
    ASSERT_NE(a->m_split, nullptr);
    EXPECT_EQ(a->m_split, b->m_split);
    EXPECT_TRUE(a->m_split->IsNil());
    EXPECT_EQ(a->m_split->GetQuantity(), 4);
}

TEST_F(RevDatabase, SplitGuidLookup)
{
    MSplitGuid& made = MRevDatabase::CreateNewSplitGuid(3);
    EXPECT_EQ(&MRevDatabase::GetSplitGuid(made, 8), &made);
    EXPECT_EQ(made.GetQuantity(), 3);
    MGuid fresh;
    fresh.MakeUnique();
    MSplitGuid& taken = MRevDatabase::GetSplitGuid(fresh, 5);
    EXPECT_EQ(taken, fresh);
    EXPECT_EQ(taken.GetQuantity(), 5);
    EXPECT_EQ(&MRevDatabase::GetSplitGuid(fresh, 2), &taken);
}

TEST_F(RevDatabase, MergeParentsAndSplitChildren)
{
    MRevGuid const child = NewRev();
    MRevGuid const p1 = NewRev(), p2 = NewRev(), p3 = NewRev();
    MRevDatabase::_AddRevisionRelation(child, p1);
    MRevDatabase::AddMergeRelation(child, p2);
    MRevDatabase::AddMergeRelation(child, p3);
    std::vector<MRevGuid> parents;
    ASSERT_EQ(MRevDatabase::QueryMergeParents(child, parents), 3u);
    EXPECT_EQ(parents, (std::vector<MRevGuid>{p1, p2, p3}));

    MRevGuid const whole = NewRev();
    MSplitGuid& split = MRevDatabase::CreateNewSplitGuid(2);
    MRevGuid const piece1 = NewRev(), piece2 = NewRev();
    MRevDatabase::AddSplitRelation(piece1, whole, split, 1);
    MRevDatabase::AddSplitRelation(piece2, whole, split, 2);
    MRevDatabase::_AddRevisionRelation(NewRev(), whole);
    std::vector<MRevGuid> children;
    ASSERT_EQ(MRevDatabase::QuerySplitChildren(whole, split, children), 2u);
    EXPECT_EQ(children, (std::vector<MRevGuid>{piece1, piece2}));
    MSplitGuid lookalike = split;
    EXPECT_EQ(MRevDatabase::QuerySplitChildren(whole, lookalike, children), 0u);
    EXPECT_TRUE(children.empty());
}

TEST_F(RevDatabase, QueryCommitWalksToCommittedGrandparent)
{
    MRevGuid const grand = NewRev(), parent = NewRev(), child = NewRev();
    MRevGuidRelation* up1 = MRevDatabase::_AddRevisionRelation(child, parent);
    MRevGuidRelation* up2 = MRevDatabase::_AddRevisionRelation(parent, grand);
    MRevDatabase::SetCommitted(grand, 1);
    EXPECT_TRUE(MRevDatabase::GuidHasCommittedAncester(child));

    for (bool all : {true, false})
    {
        std::set<MRevGuid> visited, committed;
        std::vector<MRevGuidRelation*> path;
        EXPECT_TRUE(MRevDatabase::QueryCommit(child, visited, committed, path, all));
        EXPECT_EQ(visited, (std::set<MRevGuid>{child, parent}));
        EXPECT_EQ(committed, (std::set<MRevGuid>{grand}));
        EXPECT_EQ(path, (std::vector<MRevGuidRelation*>{up1, up2}));
    }
}

TEST_F(RevDatabase, QueryCommitSkipsUncommittedBranchesUnlessAll)
{
    MRevGuid const committedRoot = NewRev(), orphan = NewRev(), child = NewRev();
    MRevDatabase::SetCommitted(committedRoot, 3);
    MRevGuidRelation* dead = MRevDatabase::AddMergeRelation(child, orphan);
    MRevGuidRelation* live = MRevDatabase::_AddRevisionRelation(child, committedRoot);

    std::set<MRevGuid> visited, committed;
    std::vector<MRevGuidRelation*> path;
    MRevDatabase::QueryCommit(child, visited, committed, path, false);
    EXPECT_EQ(path, (std::vector<MRevGuidRelation*>{live}));
    EXPECT_EQ(visited, (std::set<MRevGuid>{child}));

    visited.clear();
    committed.clear();
    path.clear();
    MRevDatabase::QueryCommit(child, visited, committed, path, true);
    EXPECT_EQ(path, (std::vector<MRevGuidRelation*>{dead, live}));
    EXPECT_EQ(visited, (std::set<MRevGuid>{child, orphan}));
    EXPECT_EQ(committed, (std::set<MRevGuid>{committedRoot}));
}

TEST_F(RevDatabase, CyclesAndLongChainsEnd)
{
    MRevGuid const a = NewRev(), b = NewRev();
    MRevDatabase::_AddRevisionRelation(a, b);
    MRevDatabase::_AddRevisionRelation(b, a);
    EXPECT_FALSE(MRevDatabase::GuidHasCommittedAncester(a));
    std::set<MRevGuid> visited, committed;
    std::vector<MRevGuidRelation*> path;
    MRevDatabase::QueryCommit(a, visited, committed, path, true);
    EXPECT_EQ(visited.size(), 2u);
    EXPECT_EQ(path.size(), 2u);

    // A chain far deeper than a recursive walk's stack would allow.
    std::vector<MRevGuid> chain(200000);
    for (auto& rev : chain)
        rev.MakeUnique();
    for (std::size_t i = 1; i < chain.size(); ++i)
        MRevDatabase::_AddRevisionRelation(chain[i], chain[i - 1]);
    EXPECT_FALSE(MRevDatabase::GuidHasCommittedAncester(chain.back()));
    MRevDatabase::SetCommitted(chain.front(), 1);
    EXPECT_TRUE(MRevDatabase::GuidHasCommittedAncester(chain.back()));
    visited.clear();
    committed.clear();
    path.clear();
    MRevDatabase::QueryCommit(chain.back(), visited, committed, path, true);
    EXPECT_EQ(path.size(), chain.size() - 1);
    EXPECT_EQ(committed.size(), 1u);
}

} // namespace
