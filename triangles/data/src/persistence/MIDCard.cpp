/*
 * Gives an object an identity made of a global id, a revision id, a history and a tree of parent
 * cards. InvalidateRevision just clears a flag; a new revision is drawn when GetRevision or
 * LockRevision next needs one, and its relation to the old one goes to MRevDatabase. Cards of one
 * tree share a TreeRecord whose count is kept by _NewParent and _DropParents, so parents must be
 * added and removed through them. While m_lockCount is above 0, GetRevision, SetRevision and
 * _ResetRevision leave the revision as it is.
 */
#include "triangles/data/persistence/MIDCard.h"

#include "triangles/data/persistence/MHistory.h"
#include "triangles/data/persistence/MRevDatabase.h"

#include <atomic>

namespace MStlRevisionSystem
{

namespace
{

// Process-wide limits. Lowering them does not trim existing trees at once; they are read when a
// checked parent is added and when _UpdateTreeInfo runs.
std::atomic<std::int64_t> g_maxCardsInTree{1000};
std::atomic<std::uint64_t> g_maxLevelInTree{2};

} // namespace

MIDCard::MIDCard(bool root) : m_ownsHistory(true), m_history(new MHistory()), m_treeRoot(root)
{
    m_tree = std::make_shared<TreeRecord>();
    m_tree->root = this;
}

// The history stays the caller's: it must outlive the card, and the destructor does not delete it.
MIDCard::MIDCard(MHistory& history, bool root) : m_ownsHistory(false), m_history(&history), m_treeRoot(root)
{
    m_tree = std::make_shared<TreeRecord>();
    m_tree->root = this;
}

MIDCard::~MIDCard()
{
    _DropParents();
    if (m_ownsHistory)
        delete m_history;
}

void MIDCard::SetTreeLimits(std::int64_t maxCards, std::uint64_t maxLevel)
{
    g_maxCardsInTree = maxCards;
    g_maxLevelInTree = maxLevel;
}

void MIDCard::GetTreeLimits(std::int64_t& maxCards, std::uint64_t& maxLevel)
{
    maxCards = g_maxCardsInTree;
    maxLevel = g_maxLevelInTree;
}

std::int64_t MIDCard::GetNumCardsInTree() const
{
    return m_tree->count;
}

void MIDCard::InvalidateRevision()
{
    m_validated = false;
}

bool MIDCard::_RevisionIsValid() const
{
    // A nil revision counts as invalid even when the flag is set.
    return m_validated && !m_revision.IsNil();
}

void MIDCard::_SetRevisionValidated()
{
    m_validated = true;
}

void MIDCard::_OnRevisionChanged(MRevGuid const&, MRevGuid const&) {}

void MIDCard::_OnGlobalIDChanged(MGlobalGuid const&, MGlobalGuid const&) {}

void MIDCard::_Renew()
{
    MRevGuid fresh;
    fresh.MakeUnique();
    // A first revision has no predecessor, so no relation is recorded for it.
    if (!m_revision.IsNil())
        MRevDatabase::_AddRevisionRelation(fresh, m_revision);
    MRevGuid const old = m_revision;
    m_revision = fresh;
    _OnRevisionChanged(old, m_revision);
    // The flag is set after the hook, so an invalidation made inside the hook does not last.
    _SetRevisionValidated();
}

MRevGuid& MIDCard::GetRevision(bool update)
{
    if (update)
        _ValidateRevision();
    return m_revision;
}

void MIDCard::_ValidateRevision()
{
    // A locked card keeps its outdated revision, and GetRevision returns that one.
    if (m_lockCount == 0 && !_RevisionIsValid())
        _Renew();
}

void MIDCard::SetRevision(MRevGuid const& revision, bool validated, bool recordRelation)
{
    // On a locked card the call has no effect: no relation is recorded and no hook runs.
    if (m_lockCount != 0)
        return;
    if (recordRelation)
        MRevDatabase::_AddRevisionRelation(revision, m_revision);
    MRevGuid const old = m_revision;
    m_revision = revision;
    if (validated)
        _SetRevisionValidated();
    else
        InvalidateRevision();
    _OnRevisionChanged(old, m_revision);
}

void MIDCard::_ResetRevision()
{
    if (m_lockCount != 0)
        return;
    MRevGuid const old = m_revision;
    m_revision = MRevGuid();
    InvalidateRevision();
    _OnRevisionChanged(old, m_revision);
}

void MIDCard::SetGlobalID(MGlobalGuid const& id)
{
    MGlobalGuid const old = m_globalId;
    m_globalId = id;
    _OnGlobalIDChanged(old, m_globalId);
    // The old revision belonged to the old id, so it is reset to nil. On a locked card the global
    // id changes but the revision stays.
    _ResetRevision();
}

void MIDCard::RenewGlobalID()
{
    m_globalId.MakeUnique();
    _ResetRevision();
}

// Takes over both ids. With invalidate set, the next unlocked GetRevision draws a fresh revision
// and records the one copied here as its parent. Without it, the flag is raised if the other card
// is valid and otherwise stays as it was.
void MIDCard::MakeRevisionOf(MIDCard const& other, bool invalidate)
{
    m_globalId = other.m_globalId;
    m_revision = other.m_revision;
    if (invalidate)
        InvalidateRevision();
    else if (other._RevisionIsValid())
        _SetRevisionValidated();
}

void MIDCard::_AssignIdentity(MIDCard const& other)
{
    MGlobalGuid const oldId = m_globalId;
    m_globalId = other.m_globalId;
    _OnGlobalIDChanged(oldId, m_globalId);
    if (m_lockCount == 0)
    {
        _ResetRevision();
        // The reset above has made the revision nil, so the hook sees two steps: old to nil, then
        // nil to the copied revision.
        MRevGuid const nil = m_revision;
        m_revision = other.m_revision;
        if (other.m_validated)
            _SetRevisionValidated();
        else
            InvalidateRevision();
        _OnRevisionChanged(nil, m_revision);
    }
    *m_history = *other.m_history;
}

MIDCard& MIDCard::operator=(MIDCard const& other)
{
    if (this == &other)
        return *this;
    _AssignIdentity(other);
    _DropParents();
    std::vector<std::pair<MIDCard*, MIDCard const*>> added;
    for (auto const& parent : other.m_parents)
    {
        // The direct parents are all created before one is filled, so under the card limit near
        // ancestors get their place before distant ones. Parents beyond the limits are left out.
        if (MIDCard* card = _AddParentIDCardWithChecks())
            added.emplace_back(card, parent.get());
    }
    for (auto const& [card, source] : added)
        *card = *source;
    return *this;
}

void MIDCard::_DropParents()
{
    // Subtracts the direct parents alone. Clearing the list runs their destructors, which come
    // back here and subtract the next level, so the whole branch leaves the count.
    m_tree->count -= static_cast<std::int64_t>(m_parents.size());
    m_parents.clear();
}

MIDCard* MIDCard::_NewParent()
{
    auto card = std::make_unique<MIDCard>(false);
    // Replaces the record the constructor made, so that the new card counts towards this tree.
    card->m_tree = m_tree;
    card->m_level = m_level + 1;
    ++m_tree->count;
    m_parents.push_back(std::move(card));
    return m_parents.back().get();
}

MIDCard* MIDCard::_AddParentIDCard()
{
    return _NewParent();
}

MIDCard* MIDCard::_AddParentIDCardWithChecks()
{
    // With the default level limit of 2, cards at levels 0 and 1 can gain parents and a card at
    // level 2 cannot.
    if (m_level >= g_maxLevelInTree || m_tree->count > g_maxCardsInTree)
        return nullptr;
    return _NewParent();
}

MIDCard* MIDCard::AddParentIDCard(MIDCard const& other)
{
    MIDCard* card = _AddParentIDCardWithChecks();
    if (card != nullptr)
        *card = other;
    return card;
}

void MIDCard::ClearParentIDCards()
{
    _DropParents();
}

void MIDCard::_UpdateTreeInfo()
{
    // Iterative so that a deep tree read from a file cannot exhaust the stack.
    std::vector<MIDCard*> pending{this};
    while (!pending.empty())
    {
        MIDCard* card = pending.back();
        pending.pop_back();
        if (card->m_level >= g_maxLevelInTree)
        {
            // A card at the limit stays but loses its parents.
            card->_DropParents();
            continue;
        }
        for (auto const& parent : card->m_parents)
        {
            // Tree and level are set before the card is visited, so that a drop there is taken
            // from the right count and judged by the new level.
            parent->m_tree = m_tree;
            parent->m_level = card->m_level + 1;
            pending.push_back(parent.get());
        }
    }
}

// Moves the present identity one level down. A card with two parents ends with one, the snapshot,
// which holds the old ids, the history and those two parents if the level limit allows them.
void MIDCard::Promote()
{
    std::list<std::unique_ptr<MIDCard>> taken;
    taken.swap(m_parents);
    // The unchecked form is needed, as the pointer is used below without a null test.
    MIDCard* snapshot = _AddParentIDCard();
    // Must come before ClearHistory, because it copies the history into the snapshot.
    snapshot->_AssignIdentity(*this);
    snapshot->m_parents.swap(taken);
    // The moved cards stay counted in the tree; those now beyond the level limit are dropped.
    snapshot->_UpdateTreeInfo();
    m_history->ClearHistory();
    MGlobalGuid const old = m_globalId;
    m_globalId.MakeUnique();
    _OnGlobalIDChanged(old, m_globalId);
    // With the revision nil, the next one drawn records no relation to the snapshot's revision.
    _ResetRevision();
}

void MIDCard::LockRevision()
{
    // Must run before the count goes up, since validation does nothing on a locked card.
    _ValidateRevision();
    // Reset by the outermost lock alone, so that keep == false in a nested unlock is remembered
    // until the last one.
    if (m_lockCount == 0)
        m_changedWhileLocked = false;
    ++m_lockCount;
}

void MIDCard::UnlockRevision(bool keep)
{
    if (m_lockCount == 0)
        return;
    --m_lockCount;
    if (!keep)
        m_changedWhileLocked = true;
    // If no unlock reported a change, the revision counts as valid again, even when
    // InvalidateRevision ran in between.
    if (m_lockCount == 0 && !m_changedWhileLocked)
        _SetRevisionValidated();
}

// Saves both ids and the validity, and locks without drawing a revision first, unlike
// LockRevision. The card must outlive this object.
MIDCardRevisionLock::MIDCardRevisionLock(MIDCard* card, bool flag)
    : m_card(card), m_flag(flag), m_globalId(card->m_globalId), m_revision(card->m_revision),
      m_wasValid(card->_RevisionIsValid())
{
    ++m_card->m_lockCount;
}

MIDCardRevisionLock::~MIDCardRevisionLock()
{
    if (m_card->m_lockCount > 0)
        --m_card->m_lockCount;
    // With nested locks, the one that brings the count to 0 restores its saved state; the others
    // restore nothing.
    if (m_card->m_lockCount != 0)
        return;
    m_card->m_globalId = m_globalId;
    m_card->m_revision = m_revision;
    if (m_wasValid)
        m_card->_SetRevisionValidated();
    else
        m_card->InvalidateRevision();
}

} // namespace MStlRevisionSystem
