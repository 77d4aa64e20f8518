#pragma once

#include "triangles/data/persistence/MGuid.h"

#include <cstdint>
#include <list>
#include <memory>

class MHistory;

namespace MStlRevisionSystem
{

/// Which object (global ID) and which revision of its content a card stands for, with the edit
/// history and a small tree of parent cards (snapshots of earlier identities). Revisions are
/// renewed lazily: invalidation only marks the revision, the next GetRevision(true) makes a new
/// one and records in the revision database that it derives from the old one. Not locked.
class MIDCard
{
public:
    /// A card with a new owned empty history, a new global ID and a nil, invalid revision. A
    /// root card heads its own tree of parent cards.
    explicit MIDCard(bool root);
    /// The same with `history`, which is not owned and must outlive the card.
    MIDCard(MHistory& history, bool root);
    /// Deletes an owned history and the parent cards (recursively).
    virtual ~MIDCard();
    MIDCard(MIDCard const&) = delete;
    /// Takes other's global ID, revision (unless locked), a copy of its history and copies of its
    /// parent cards within the tree limits. Calls the change hooks.
    MIDCard& operator=(MIDCard const& other);

    /// Clears the validated flag.
    virtual void InvalidateRevision();

    /// The current revision, unchanged.
    MRevGuid const& GetRevisionWithoutUpdate() const { return m_revision; }
    /// The current revision; with `update`, an invalid revision is renewed first unless locked.
    MRevGuid& GetRevision(bool update);
    /// Renews the revision when it is invalid and no lock is held.
    void _ValidateRevision();
    /// Sets the revision (nothing while locked); with `recordRelation`, the database records that
    /// it derives from the current one.
    void SetRevision(MRevGuid const& revision, bool validated, bool recordRelation);
    /// Whether the revision is valid (see _RevisionIsValid).
    bool IsRevisionValid() const { return _RevisionIsValid(); }

    /// The object's identity.
    MGlobalGuid const& GetGlobalID() const { return m_globalId; }
    /// Sets the identity and, unless locked, resets the revision to nil.
    void SetGlobalID(MGlobalGuid const& id);
    /// A new unique identity (no global-ID hook) and, unless locked, a nil revision.
    void RenewGlobalID();
    /// Copies other's global ID and revision without hooks; invalidates with `invalidate`, else
    /// takes other's validity when that is valid.
    void MakeRevisionOf(MIDCard const& other, bool invalidate);
    /// Moves the present identity into a new parent card and starts afresh with a new global ID.
    void Promote();

    /// Takes a revision lock (renewing an invalid revision first).
    void LockRevision();
    /// Releases a lock; `keep` false reports a change, so the revision stays invalid.
    void UnlockRevision(bool keep);
    /// Number of locks held.
    std::int64_t GetLockCount() const { return m_lockCount; }

    /// The card's edit history.
    MHistory& GetHistory() const { return *m_history; }

    /// A new parent card without the tree limits (owned by this card).
    MIDCard* _AddParentIDCard();
    /// A new parent card, or null beyond the level or card-count limits.
    MIDCard* _AddParentIDCardWithChecks();
    /// A checked new parent card assigned from `other`; null when refused.
    MIDCard* AddParentIDCard(MIDCard const& other);
    /// Deletes the parent cards.
    void ClearParentIDCards();
    /// Sets the levels of the parent cards below the limit and deletes those beyond it.
    void _UpdateTreeInfo();
    /// The parent cards, oldest first.
    std::list<std::unique_ptr<MIDCard>> const& GetParentIDCards() const { return m_parents; }
    /// Depth in the card tree (root 0).
    std::uint64_t GetLevel() const { return m_level; }
    /// Cards of the tree besides the root.
    std::int64_t GetNumCardsInTree() const;

    /// Process-wide tree limits (1000 cards, level 2 by default).
    static void SetTreeLimits(std::int64_t maxCards, std::uint64_t maxLevel);
    static void GetTreeLimits(std::int64_t& maxCards, std::uint64_t& maxLevel);

protected:
    virtual bool _RevisionIsValid() const;
    virtual void _SetRevisionValidated();
    virtual void _OnRevisionChanged(MRevGuid const& oldRevision, MRevGuid const& newRevision);
    virtual void _OnGlobalIDChanged(MGlobalGuid const& oldId, MGlobalGuid const& newId);

    bool m_validated = false;

private:
    friend class MIDCardRevisionLock;
    friend class MIDCardSax;
    struct TreeRecord
    {
        MIDCard* root = nullptr;
        std::int64_t count = 0;
    };

    void _Renew();
    void _ResetRevision();
    void _AssignIdentity(MIDCard const& other);
    void _DropParents();
    MIDCard* _NewParent();

    MGlobalGuid m_globalId;
    MRevGuid m_revision;
    bool m_ownsHistory;
    MHistory* m_history;
    std::int64_t m_lockCount = 0;
    bool m_changedWhileLocked = false;
    std::list<std::unique_ptr<MIDCard>> m_parents;
    bool m_treeRoot;
    std::shared_ptr<TreeRecord> m_tree;
    std::uint64_t m_level = 0;
};

/// A scoped revision lock that restores the card's global ID, revision and validity of the
/// moment of locking once the last lock is released.
class MIDCardRevisionLock
{
public:
    /// `card` must outlive the lock; `flag` is stored and not consulted.
    MIDCardRevisionLock(MIDCard* card, bool flag);
    ~MIDCardRevisionLock();
    MIDCardRevisionLock(MIDCardRevisionLock const&) = delete;
    MIDCardRevisionLock& operator=(MIDCardRevisionLock const&) = delete;

private:
    MIDCard* m_card;
    bool m_flag;
    MGlobalGuid m_globalId;
    MRevGuid m_revision;
    bool m_wasValid;
};

} // namespace MStlRevisionSystem
