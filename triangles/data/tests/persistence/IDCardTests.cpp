#include "triangles/data/persistence/MHistory.h"
#include "triangles/data/persistence/MIDCard.h"
#include "triangles/data/persistence/MRevDatabase.h"

#include <gtest/gtest.h>

#include <vector>

using namespace MStlRevisionSystem;

namespace
{

// Counts the hook calls so tests can tell which operations report changes.
class CountingCard : public MIDCard
{
public:
    CountingCard() : MIDCard(true) {}
    int revisionChanges = 0;
    int globalChanges = 0;

protected:
    void _OnRevisionChanged(MRevGuid const&, MRevGuid const&) override { ++revisionChanges; }
    void _OnGlobalIDChanged(MGlobalGuid const&, MGlobalGuid const&) override { ++globalChanges; }
};

class IDCard : public ::testing::Test
{
protected:
    void SetUp() override { MRevDatabase::ClearDatabase(); }
    void TearDown() override
    {
        MRevDatabase::ClearDatabase();
        MIDCard::SetTreeLimits(1000, 2);
    }
};

TEST_F(IDCard, NewCardHasNilInvalidRevision)
{
    MIDCard card(true);
    EXPECT_TRUE(card.GetRevision(false).IsNil());
    EXPECT_FALSE(card.IsRevisionValid());
    EXPECT_FALSE(card.GetGlobalID().IsNil());
    MRevGuid const first = card.GetRevision(true);
    EXPECT_FALSE(first.IsNil());
    EXPECT_TRUE(card.IsRevisionValid());
    std::vector<MRevGuidRelation*> relations;
    EXPECT_EQ(MRevDatabase::QueryParentRelations(first, relations), 0u) << "no relation from nil";
    EXPECT_EQ(card.GetRevision(true), first) << "a valid revision is kept";

    card.InvalidateRevision();
    MRevGuid const second = card.GetRevision(true);
    EXPECT_NE(second, first);
    ASSERT_EQ(MRevDatabase::QueryParentRelations(second, relations), 1u);
    EXPECT_EQ(relations[0]->m_parent, first);
    EXPECT_EQ(relations[0]->m_type, MRevGuidRelation::eRevision);
}

// A revision set from outside is recorded as a revision of the former one only when asked.
TEST_F(IDCard, SetRevisionRecordsTheRelationOnRequest)
{
    MIDCard card(true);
    MRevGuid const first = card.GetRevision(true);
    MRevGuid second;
    second.MakeUnique();
    card.SetRevision(second, true, false);
    std::vector<MRevGuidRelation*> relations;
    EXPECT_EQ(MRevDatabase::QueryParentRelations(second, relations), 0u);
    MRevGuid third;
    third.MakeUnique();
    card.SetRevision(third, true, true);
    EXPECT_EQ(card.GetRevisionWithoutUpdate(), third);
    ASSERT_EQ(MRevDatabase::QueryParentRelations(third, relations), 1u);
    EXPECT_EQ(relations[0]->m_parent, second);
    EXPECT_NE(relations[0]->m_parent, first);
}

TEST_F(IDCard, GlobalIdChangesResetTheRevision)
{
    CountingCard card;
    card.GetRevision(true);
    MGlobalGuid other;
    card.SetGlobalID(other);
    EXPECT_EQ(card.GetGlobalID(), other);
    EXPECT_EQ(card.GetGlobalID().GetSerial(), other.GetSerial());
    EXPECT_TRUE(card.GetRevisionWithoutUpdate().IsNil());
    EXPECT_EQ(card.globalChanges, 1);

    int const hooks = card.globalChanges;
    MGlobalGuid const before = card.GetGlobalID();
    card.RenewGlobalID();
    EXPECT_NE(card.GetGlobalID(), before);
    EXPECT_EQ(card.globalChanges, hooks) << "renewal calls no global-ID hook";
}

TEST_F(IDCard, MakeRevisionOfCopiesWithoutHooks)
{
    MIDCard source(true);
    MRevGuid const rev = source.GetRevision(true);
    CountingCard copy;
    copy.MakeRevisionOf(source, true);
    EXPECT_EQ(copy.GetGlobalID(), source.GetGlobalID());
    EXPECT_EQ(copy.GetRevisionWithoutUpdate(), rev);
    EXPECT_FALSE(copy.IsRevisionValid());
    EXPECT_EQ(copy.revisionChanges + copy.globalChanges, 0);
    MRevGuid const renewed = copy.GetRevision(true);
    std::vector<MRevGuid> parents;
    ASSERT_EQ(MRevDatabase::QueryMergeParents(renewed, parents), 1u);
    EXPECT_EQ(parents[0], rev);

    MIDCard keep(true);
    keep.MakeRevisionOf(source, false);
    EXPECT_TRUE(keep.IsRevisionValid());
}

TEST_F(IDCard, LocksKeepOrDropTheRevision)
{
    MIDCard card(true);
    card.LockRevision();
    MRevGuid const locked = card.GetRevisionWithoutUpdate();
    EXPECT_FALSE(locked.IsNil()) << "locking renews an invalid revision";
    card.InvalidateRevision();
    EXPECT_EQ(card.GetRevision(true), locked) << "no renewal while locked";
    card.UnlockRevision(true);
    EXPECT_TRUE(card.IsRevisionValid());
    EXPECT_EQ(card.GetRevision(true), locked);

    card.LockRevision();
    card.InvalidateRevision();
    card.UnlockRevision(false);
    EXPECT_FALSE(card.IsRevisionValid());
    EXPECT_NE(card.GetRevision(true), locked);
}

TEST_F(IDCard, ScopedLockRestoresIdentity)
{
    MIDCard card(true);
    MRevGuid const rev = card.GetRevision(true);
    MGlobalGuid const id = card.GetGlobalID();
    {
        MIDCardRevisionLock lock(&card, true);
        card.SetGlobalID(MGlobalGuid());
        card.InvalidateRevision();
        EXPECT_EQ(card.GetRevisionWithoutUpdate(), rev) << "locked: no revision reset";
    }
    EXPECT_EQ(card.GetGlobalID(), id);
    EXPECT_EQ(card.GetRevisionWithoutUpdate(), rev);
    EXPECT_TRUE(card.IsRevisionValid());
}

TEST_F(IDCard, TreeLimits)
{
    MIDCard root(true);
    MIDCard* level1 = root._AddParentIDCardWithChecks();
    ASSERT_NE(level1, nullptr);
    MIDCard* level2 = level1->_AddParentIDCardWithChecks();
    ASSERT_NE(level2, nullptr);
    EXPECT_EQ(level2->GetLevel(), 2u);
    EXPECT_EQ(level2->_AddParentIDCardWithChecks(), nullptr);
    EXPECT_EQ(root.GetNumCardsInTree(), 2);

    MIDCard::SetTreeLimits(3, 2);
    int added = 0;
    while (root._AddParentIDCardWithChecks() != nullptr)
        ++added;
    EXPECT_EQ(root.GetNumCardsInTree(), 4) << "a tree may grow to one card past the limit";
    EXPECT_EQ(added, 2);
    root.ClearParentIDCards();
    EXPECT_EQ(root.GetNumCardsInTree(), 0);
}

TEST_F(IDCard, AssignmentCopiesHistoryAndParents)
{
    MIDCard source(true);
    source.GetRevision(true);
    source.GetHistory()._AddMilestone()->m_key = "edit";
    source.AddParentIDCard(MIDCard(true))->GetHistory()._AddMilestone();
    CountingCard target;
    static_cast<MIDCard&>(target) = source;
    EXPECT_EQ(target.GetGlobalID(), source.GetGlobalID());
    EXPECT_EQ(target.GetRevisionWithoutUpdate(), source.GetRevisionWithoutUpdate());
    EXPECT_TRUE(target.IsRevisionValid());
    EXPECT_EQ(target.GetHistory().GetMilestones().size(), 1u);
    ASSERT_EQ(target.GetParentIDCards().size(), 1u);
    EXPECT_EQ(target.GetParentIDCards().front()->GetHistory().GetMilestones().size(), 1u);
    EXPECT_EQ(target.globalChanges, 1);
    EXPECT_EQ(target.revisionChanges, 2);
}

TEST_F(IDCard, PromoteMovesIdentityIntoParent)
{
    MIDCard card(true);
    MRevGuid const rev = card.GetRevision(true);
    MGlobalGuid const id = card.GetGlobalID();
    card.GetHistory()._AddMilestone();
    card._AddParentIDCard()->_AddParentIDCard();
    EXPECT_EQ(card.GetNumCardsInTree(), 2);
    card.Promote();
    EXPECT_NE(card.GetGlobalID(), id);
    EXPECT_TRUE(card.GetRevisionWithoutUpdate().IsNil());
    EXPECT_TRUE(card.GetHistory().GetMilestones().empty());
    ASSERT_EQ(card.GetParentIDCards().size(), 1u);
    MIDCard const& snapshot = *card.GetParentIDCards().front();
    EXPECT_EQ(snapshot.GetGlobalID(), id);
    EXPECT_EQ(snapshot.GetRevisionWithoutUpdate(), rev);
    EXPECT_EQ(snapshot.GetHistory().GetMilestones().size(), 1u);
    // The old parent moved to level 2; its own parent (level 3) fell beyond the limit.
    ASSERT_EQ(snapshot.GetParentIDCards().size(), 1u);
    EXPECT_EQ(snapshot.GetParentIDCards().front()->GetLevel(), 2u);
    EXPECT_TRUE(snapshot.GetParentIDCards().front()->GetParentIDCards().empty());
    EXPECT_EQ(card.GetNumCardsInTree(), 2);
}

TEST_F(IDCard, BorrowedHistoryIsNotOwned)
{
    MHistory history;
    {
        MIDCard card(history, true);
        card.GetHistory()._AddMilestone();
    }
    EXPECT_EQ(history.GetMilestones().size(), 1u);
}

} // namespace
