/*
 * Keeps one process-wide store of the relations between revisions, the split objects those
 * relations refer to, and a commit mark per revision. The static functions take the database lock
 * and then work on the single instance, while the private members rely on their caller holding
 * that lock. Relations sit in one container and are found through two indexes, by child for walks
 * towards the parents and by parent for walks towards the children. Queries either copy the direct
 * relations of a revision or walk up the parents until they meet committed revisions.
 */
#include "triangles/data/persistence/MRevDatabase.h"

#include <boost/thread/recursive_mutex.hpp>

namespace MStlRevisionSystem
{

namespace
{

// The lock has to be recursive: _AddRelation holds it while it calls GetSplitGuid, which takes it
// again on the same thread.
boost::recursive_mutex& _DatabaseMutex()
{
    static boost::recursive_mutex mutex;
    return mutex;
}

using Lock = boost::recursive_mutex::scoped_lock;

} // namespace

MRevDatabase::~MRevDatabase()
{
    _Clear();
}

MRevDatabase& MRevDatabase::GetInstance()
{
    static MRevDatabase instance;
    return instance;
}

// Both indexes store the address of the element inside m_relations, so elements there must not
// move once added. No check for duplicates is made here; _AddRelation does its own before it calls
// this.
MRevGuidRelation* MRevDatabase::_Append(MRevGuidRelation const& relation)
{
    m_relations.push_back(relation);
    MRevGuidRelation* added = &m_relations.back();
    m_byChild.emplace(added->m_child, added);
    m_byParent.emplace(added->m_parent, added);
    return added;
}

// Splits are held by pointer, so the returned reference stays good while m_splits grows.
MSplitGuid& MRevDatabase::_NewSplit(unsigned short quantity)
{
    m_splits.push_back(std::make_unique<MSplitGuid>(quantity));
    MSplitGuid& split = *m_splits.back();
    // An emplace leaves an existing entry alone, so the first split registered under a UUID
    // remains the one that lookups find.
    m_firstSplitByUuid.emplace(split, &split);
    return split;
}

// Looking up a revision without a mark adds a default record for it, so queries such as
// IsCommitted also write to m_marks and need the lock.
eRPRevisionRecord& MRevDatabase::_Mark(MRevGuid const& revision)
{
    return m_marks[revision];
}

// The indexes go before the containers they point into. Relation pointers and split references
// handed out earlier are invalid afterwards.
void MRevDatabase::_Clear()
{
    m_byChild.clear();
    m_byParent.clear();
    m_relations.clear();
    m_firstSplitByUuid.clear();
    m_splits.clear();
    m_marks.clear();
}

// The parameters run child, parent, but the relation record is built parent first. A relation
// without a split gets index 1 and a null split.
MRevGuidRelation* MRevDatabase::_AddRevisionRelation(MRevGuid const& child, MRevGuid const& parent)
{
    Lock lock(_DatabaseMutex());
    return GetInstance()._Append(MRevGuidRelation(MRevGuidRelation::eRevision, parent, child, 1, nullptr));
}

MRevGuidRelation* MRevDatabase::AddMergeRelation(MRevGuid const& child, MRevGuid const& parent)
{
    Lock lock(_DatabaseMutex());
    return GetInstance()._Append(MRevGuidRelation(MRevGuidRelation::eMerge, parent, child, 1, nullptr));
}

MRevGuidRelation* MRevDatabase::AddSplitRelation(MRevGuid const& child, MRevGuid const& parent,
                                                 MSplitGuid& split, unsigned short index)
{
    Lock lock(_DatabaseMutex());
    return GetInstance()._Append(MRevGuidRelation(MRevGuidRelation::eSplit, parent, child, index, &split));
}

// A child is linked to the same parent only once here: an existing relation is returned as it is,
// even if its type, index or split differs from the arguments. The search comes before
// GetSplitGuid, so a repeated call creates no split.
MRevGuidRelation* MRevDatabase::_AddRelation(MRevGuidRelation::eType type, MRevGuid const& parent,
                                             MRevGuid const& child, unsigned short index, MGuid const& split,
                                             unsigned short quantity)
{
    Lock lock(_DatabaseMutex());
    MRevDatabase& db = GetInstance();
    auto range = db.m_byChild.equal_range(child);
    for (auto it = range.first; it != range.second; ++it)
    {
        if (it->second->m_parent == parent)
            return it->second;
    }
    MSplitGuid& splitGuid = GetSplitGuid(split, quantity);
    return db._Append(MRevGuidRelation(type, parent, child, index, &splitGuid));
}

MSplitGuid& MRevDatabase::CreateNewSplitGuid(unsigned short quantity)
{
    Lock lock(_DatabaseMutex());
    return GetInstance()._NewSplit(quantity);
}

// The quantity is used only when the split has to be created; a split found by its UUID keeps the
// quantity it has.
MSplitGuid& MRevDatabase::GetSplitGuid(MGuid const& guid, unsigned short quantity)
{
    Lock lock(_DatabaseMutex());
    MRevDatabase& db = GetInstance();
    auto found = db.m_firstSplitByUuid.find(guid);
    if (found != db.m_firstSplitByUuid.end())
        return *found->second;
    // A fresh split takes the given identity; the index by UUID must follow the change.
    db.m_splits.push_back(std::make_unique<MSplitGuid>(quantity));
    MSplitGuid& split = *db.m_splits.back();
    split.SetUuid(guid.GetUuid());
    db.m_firstSplitByUuid.emplace(split, &split);
    return split;
}

bool MRevDatabase::IsCommitted(MRevGuid const& revision)
{
    Lock lock(_DatabaseMutex());
    return GetInstance()._Mark(revision).m_committed;
}

std::uint32_t MRevDatabase::GetCommittedID(MRevGuid const& revision)
{
    Lock lock(_DatabaseMutex());
    return GetInstance()._Mark(revision).m_committedId;
}

void MRevDatabase::SetCommitted(MRevGuid const& revision, std::uint32_t id)
{
    Lock lock(_DatabaseMutex());
    eRPRevisionRecord& mark = GetInstance()._Mark(revision);
    mark.m_committed = true;
    mark.m_committedId = id;
}

std::size_t MRevDatabase::QueryParentRelations(MRevGuid const& revision,
                                               std::vector<MRevGuidRelation*>& relations)
{
    Lock lock(_DatabaseMutex());
    relations.clear();
    auto range = GetInstance().m_byChild.equal_range(revision);
    for (auto it = range.first; it != range.second; ++it)
        relations.push_back(it->second);
    return relations.size();
}

std::size_t MRevDatabase::QueryChildRelations(MRevGuid const& revision,
                                              std::vector<MRevGuidRelation*>& relations)
{
    Lock lock(_DatabaseMutex());
    relations.clear();
    auto range = GetInstance().m_byParent.equal_range(revision);
    for (auto it = range.first; it != range.second; ++it)
        relations.push_back(it->second);
    return relations.size();
}

// Collects the parent of each relation of the revision, whatever the relation's type.
std::size_t MRevDatabase::QueryMergeParents(MRevGuid const& revision, std::vector<MRevGuid>& parents)
{
    Lock lock(_DatabaseMutex());
    parents.clear();
    auto range = GetInstance().m_byChild.equal_range(revision);
    for (auto it = range.first; it != range.second; ++it)
        parents.push_back(it->second->m_parent);
    return parents.size();
}

// Splits are compared by address and not by UUID, so the argument must be the object handed out by
// this database; a copy with the same UUID matches nothing.
std::size_t MRevDatabase::QuerySplitChildren(MRevGuid const& revision, MSplitGuid const& split,
                                             std::vector<MRevGuid>& children)
{
    Lock lock(_DatabaseMutex());
    children.clear();
    auto range = GetInstance().m_byParent.equal_range(revision);
    for (auto it = range.first; it != range.second; ++it)
    {
        MRevGuidRelation const& relation = *it->second;
        if (relation.m_type == MRevGuidRelation::eSplit && relation.m_split == &split)
            children.push_back(relation.m_child);
    }
    return children.size();
}

// The revision itself counts: if it is committed, the answer is true before a parent is looked at.
// The caller must hold the lock.
bool MRevDatabase::_HasCommittedAncestor(MRevGuid const& revision)
{
    // Depth first over the parents with an explicit stack: relations read from files may be deep
    // or even cyclic, so every revision is looked at once per query.
    std::set<MRevGuid> seen;
    std::vector<MRevGuid> pending{revision};
    while (!pending.empty())
    {
        MRevGuid current = pending.back();
        pending.pop_back();
        if (!seen.insert(current).second)
            continue;
        if (_Mark(current).m_committed)
            return true;
        auto range = m_byChild.equal_range(current);
        std::vector<MRevGuid> parents;
        for (auto it = range.first; it != range.second; ++it)
            parents.push_back(it->second->m_parent);
        // Reversed so that the first parent is looked at first.
        pending.insert(pending.end(), parents.rbegin(), parents.rend());
    }
    return false;
}

bool MRevDatabase::GuidHasCommittedAncester(MRevGuid const& revision)
{
    Lock lock(_DatabaseMutex());
    return GetInstance()._HasCommittedAncestor(revision);
}

// Follows parent relations upwards and stops at each committed revision, which goes into committed
// instead of being expanded. The sets and the path are added to, not cleared, so revisions already
// in visited are not expanded again. If R has parents A (committed) and B (uncommitted, no
// parents), all = false gives path R-A, while all = true gives R-A and R-B; committed is {A} both
// times. The return value is always true, so the outcome is read from the containers.
bool MRevDatabase::QueryCommit(MRevGuid const& revision, std::set<MRevGuid>& visited,
                               std::set<MRevGuid>& committed, std::vector<MRevGuidRelation*>& path, bool all)
{
    Lock lock(_DatabaseMutex());
    MRevDatabase& db = GetInstance();

    // One frame per revision being expanded: its parent relations and the next one to follow.
    struct Frame
    {
        std::vector<MRevGuidRelation*> relations;
        std::size_t next = 0;
    };
    std::vector<Frame> stack;

    auto enter = [&](MRevGuid const& current) {
        if (db._Mark(current).m_committed)
        {
            committed.insert(current);
            return;
        }
        if (!visited.insert(current).second)
            return;
        Frame frame;
        auto range = db.m_byChild.equal_range(current);
        for (auto it = range.first; it != range.second; ++it)
            frame.relations.push_back(it->second);
        stack.push_back(std::move(frame));
    };

    enter(revision);
    while (!stack.empty())
    {
        Frame& top = stack.back();
        if (top.next == top.relations.size())
        {
            stack.pop_back();
            continue;
        }
        // The position moves on before enter is called, because enter may grow the stack and leave
        // the reference top dangling.
        MRevGuidRelation* relation = top.relations[top.next++];
        // A parent that is committed itself passes this test too, since the ancestor search starts
        // with the revision it is given.
        if (!all && !db._HasCommittedAncestor(relation->m_parent))
            continue;
        // Recorded before enter decides whether to expand the parent, so path lists each relation
        // followed, including those that lead to a revision already visited. It is not a single
        // route from start to end.
        path.push_back(relation);
        enter(relation->m_parent);
    }
    return true;
}

void MRevDatabase::ClearDatabase()
{
    Lock lock(_DatabaseMutex());
    GetInstance()._Clear();
}

} // namespace MStlRevisionSystem
