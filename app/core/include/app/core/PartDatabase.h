#pragma once

#include "app/core/Part.h"
#include "app/framework/ObservableCollection.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

/// All parts of the open project, in insertion order. Hands out identities
/// (from 1, never reused) and merges every part's change event with its own
/// add and remove events into one change event.
class PartDatabase : public ObservableCollection<Part>
{
public:
    /// A part's change, or one of the collection's: exactly one flag is set.
    struct DataChanged : Part::DataChanged
    {
        bool parts_added = false;
        bool parts_removing = false;
        bool parts_removed = false;
    };
    using DataChangedHandler = std::function<void(DataChanged const&)>;
    using PartLocks = std::map<std::uint64_t, std::unique_ptr<LockedResource<MStlBase>>>;

    PartDatabase();
    ~PartDatabase() override;

    /// Gives `part` the next identity, adds it and returns that identity.
    std::uint64_t AddPart(std::shared_ptr<Part> const& part);
    /// Adds a copy of `source` (see Part::CreateCopy) under the next identity
    /// and returns it. Throws std::logic_error, adding nothing and spending no
    /// identity, when `source` has no mesh.
    Part& CreatePartCopy(Part const& source);

    std::vector<std::reference_wrapper<Part>> GetVisibleParts() const;
    std::vector<std::reference_wrapper<Part>> GetSelectedParts() const;
    std::vector<std::shared_ptr<Part>> GetVisibleParts2() const;
    std::vector<std::shared_ptr<Part>> GetSelectedParts2() const;
    /// A copy of the parts in insertion order.
    std::vector<std::shared_ptr<Part>> GetAllParts() const { return GetItems(); }

    /// Locks the meshes of the parts with identities `ids` without waiting,
    /// in collection order. True when every one was locked (also for an empty
    /// set, which leaves `locks` alone); otherwise `locks` is cleared.
    bool TryGetLockedSTLReferences(std::set<std::uint64_t> const& ids, PartLocks& locks);
    /// Locks the meshes of the parts with identities `ids`, waiting for each,
    /// in collection order; identities of no part are ignored.
    void GetLockedSTLReferences(std::set<std::uint64_t> const& ids, PartLocks& locks);

    EventHandlerId AddDataChangedHandler(DataChangedHandler handler);
    void RemoveDataChangedHandler(EventHandlerId id);

private:
    void _Notify(bool DataChanged::*flag);
    std::vector<std::shared_ptr<Part>> _PartsWhere(bool (Part::*flag)() const) const;

    std::uint64_t _count = 0;
    Event<DataChanged const&> _dataChanged;
    std::map<std::uint64_t, EventHandlerId> _partHandlers;
};
