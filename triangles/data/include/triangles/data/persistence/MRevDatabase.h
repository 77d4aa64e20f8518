#pragma once

#include "triangles/data/persistence/MGuid.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace MStlRevisionSystem
{

/// One derivation of a revision (child) from an earlier one (parent).
class MRevGuidRelation
{
public:
    /// How the child came from the parent (stored as 32 bits).
    enum eType : std::int32_t
    {
        eRevision = 0,
        eSplit = 1,
        eMerge = 2
    };

    /// A revision relation between two nil revisions, split index 1, no split GUID.
    MRevGuidRelation() = default;
    /// A relation of `type`; `split` is not owned (it belongs to the database) and may be null.
    MRevGuidRelation(eType type, MRevGuid const& parent, MRevGuid const& child, unsigned short splitIndex,
                     MSplitGuid* split)
        : m_type(type), m_parent(parent), m_child(child), m_splitIndex(splitIndex), m_split(split)
    {
    }

    eType m_type = eRevision;        ///< kind of derivation
    MRevGuid m_parent;               ///< the earlier revision
    MRevGuid m_child;                ///< the later revision
    unsigned short m_splitIndex = 1; ///< index of the piece within its split; 1 otherwise
    MSplitGuid* m_split = nullptr;   ///< the split operation (owned by the database) or null
};

/// Commit mark of one revision.
struct eRPRevisionRecord
{
    bool m_committed = false;        ///< the revision was committed
    std::uint32_t m_committedId = 0; ///< identifier given at commit
};

/// The process-wide record of how revisions derive from each other and which were committed.
/// All operations work on the one instance. Relation pointers stay valid until ClearDatabase.
/// Every operation takes the database's recursive lock, so threads may share it.
class MRevDatabase
{
public:
    ~MRevDatabase();
    MRevDatabase(MRevDatabase const&) = delete;
    MRevDatabase& operator=(MRevDatabase const&) = delete;

    /// The single instance (made on first use, destroyed at exit).
    static MRevDatabase& GetInstance();

    /// Appends a revision relation (split index 1, no split GUID). Duplicates are not checked.
    static MRevGuidRelation* _AddRevisionRelation(MRevGuid const& child, MRevGuid const& parent);
    /// Appends a merge relation (one per merged parent), as _AddRevisionRelation otherwise.
    static MRevGuidRelation* AddMergeRelation(MRevGuid const& child, MRevGuid const& parent);
    /// Appends a split relation referring to `split` (which should be one of the database's own
    /// split GUIDs, see CreateNewSplitGuid) with piece index `index`.
    static MRevGuidRelation* AddSplitRelation(MRevGuid const& child, MRevGuid const& parent,
                                              MSplitGuid& split, unsigned short index);
    /// Used when reading: returns the existing relation between `child` and `parent` (of any kind)
    /// or appends a new one of `type` referring to the database's split GUID with the UUID of
    /// `split` (made with `quantity` when none exists yet).
    static MRevGuidRelation* _AddRelation(MRevGuidRelation::eType type, MRevGuid const& parent,
                                          MRevGuid const& child, unsigned short index, MGuid const& split,
                                          unsigned short quantity);

    /// A new unique split GUID with the next split serial number, owned by the database.
    static MSplitGuid& CreateNewSplitGuid(unsigned short quantity);
    /// The first split GUID with the UUID of `guid` (keeping its own quantity), else a new one
    /// made with `quantity` that takes the UUID.
    static MSplitGuid& GetSplitGuid(MGuid const& guid, unsigned short quantity);

    /// Commit mark of `revision`; an unknown revision gets a default mark (not committed, 0).
    static bool IsCommitted(MRevGuid const& revision);
    /// Committed identifier of `revision` (0 when not committed); creates a default mark.
    static std::uint32_t GetCommittedID(MRevGuid const& revision);
    /// Marks `revision` committed with identifier `id` (replacing an earlier identifier).
    static void SetCommitted(MRevGuid const& revision, std::uint32_t id);

    /// Clears `relations` and fills it with the relations whose child is `revision`, in the order
    /// they were added. Returns the count.
    static std::size_t QueryParentRelations(MRevGuid const& revision,
                                            std::vector<MRevGuidRelation*>& relations);
    /// The same for the relations whose parent is `revision`.
    static std::size_t QueryChildRelations(MRevGuid const& revision,
                                           std::vector<MRevGuidRelation*>& relations);
    /// Clears `parents` and fills it with the parent of every relation whose child is `revision`.
    static std::size_t QueryMergeParents(MRevGuid const& revision, std::vector<MRevGuid>& parents);
    /// Clears `children` and fills it with the child of every split relation whose parent is
    /// `revision` and whose split GUID is the object `split` itself (not merely an equal UUID).
    static std::size_t QuerySplitChildren(MRevGuid const& revision, MSplitGuid const& split,
                                          std::vector<MRevGuid>& children);

    /// True when `revision` or any revision it derives from is committed. Stops on cycles.
    static bool GuidHasCommittedAncester(MRevGuid const& revision);
    /// Walks from `revision` back to its committed ancestors, depth first: committed revisions go
    /// to `committed` (and end the walk there), uncommitted ones reached to `visited`, every
    /// relation walked to `path`. When `all` is false, relations whose parent has no committed
    /// ancestor are skipped. Always returns true.
    static bool QueryCommit(MRevGuid const& revision, std::set<MRevGuid>& visited,
                            std::set<MRevGuid>& committed, std::vector<MRevGuidRelation*>& path, bool all);

    /// Forgets every relation, split GUID and commit mark.
    static void ClearDatabase();

private:
    MRevDatabase() = default;
    MRevGuidRelation* _Append(MRevGuidRelation const& relation);
    MSplitGuid& _NewSplit(unsigned short quantity);
    eRPRevisionRecord& _Mark(MRevGuid const& revision);
    bool _HasCommittedAncestor(MRevGuid const& revision);
    void _Clear();

    std::deque<MRevGuidRelation> m_relations;
    std::multimap<MRevGuid, MRevGuidRelation*> m_byChild;
    std::multimap<MRevGuid, MRevGuidRelation*> m_byParent;
    std::deque<std::unique_ptr<MSplitGuid>> m_splits;
    std::map<MGuid, MSplitGuid*> m_firstSplitByUuid;
    std::map<MRevGuid, eRPRevisionRecord> m_marks;
};

} // namespace MStlRevisionSystem
