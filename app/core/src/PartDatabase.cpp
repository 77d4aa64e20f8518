#include "app/core/PartDatabase.h"

PartDatabase::PartDatabase()
{
    Event_ItemsAdded().AddHandler(
        [this](ItemList const& parts)
        {
            for (Part& part : parts)
                _partHandlers[part.GetID()] = part.AddDataChangedHandler(
                    [this](Part::DataChanged const& changed)
                    {
                        DataChanged forwarded;
                        static_cast<Part::DataChanged&>(forwarded) = changed;
                        _dataChanged.NotifyChanged(forwarded);
                    });
            _Notify(&DataChanged::parts_added);
        });
    Event_ItemsRemoving().AddHandler(
        [this](ItemList const& parts)
        {
            for (Part& part : parts)
            {
                auto const found = _partHandlers.find(part.GetID());
                if (found != _partHandlers.end())
                {
                    part.RemoveDataChangedHandler(found->second);
                    _partHandlers.erase(found);
                }
                part._NotifyRemoving();
            }
            _Notify(&DataChanged::parts_removing);
        });
    Event_ItemsRemoved().AddHandler([this](ItemList const&) { _Notify(&DataChanged::parts_removed); });
}

PartDatabase::~PartDatabase() = default;

void PartDatabase::_Notify(bool DataChanged::*flag)
{
    DataChanged changed;
    changed.*flag = true;
    _dataChanged.NotifyChanged(changed);
}

std::uint64_t PartDatabase::AddPart(std::shared_ptr<Part> const& part)
{
    part->_id = ++_count;
    AddItem(part);
    return _count;
}

Part& PartDatabase::CreatePartCopy(Part const& source)
{
    std::shared_ptr<Part> copy = source.CreateCopy(_count + 1);
    ++_count;
    AddItem(copy);
    return *copy;
}

std::vector<std::shared_ptr<Part>> PartDatabase::_PartsWhere(bool (Part::*flag)() const) const
{
    std::vector<std::shared_ptr<Part>> result;
    for (auto const& part : GetItems())
        if (((*part).*flag)())
            result.push_back(part);
    return result;
}

namespace
{
std::vector<std::reference_wrapper<Part>> References(std::vector<std::shared_ptr<Part>> const& parts)
{
    std::vector<std::reference_wrapper<Part>> result;
    result.reserve(parts.size());
    for (auto const& part : parts)
        result.emplace_back(*part);
    return result;
}
} // namespace

std::vector<std::reference_wrapper<Part>> PartDatabase::GetVisibleParts() const
{
    return References(GetVisibleParts2());
}

std::vector<std::reference_wrapper<Part>> PartDatabase::GetSelectedParts() const
{
    return References(GetSelectedParts2());
}

std::vector<std::shared_ptr<Part>> PartDatabase::GetVisibleParts2() const
{
    return _PartsWhere(&Part::GetIsVisible);
}

std::vector<std::shared_ptr<Part>> PartDatabase::GetSelectedParts2() const
{
    return _PartsWhere(&Part::GetIsSelected);
}

bool PartDatabase::TryGetLockedSTLReferences(std::set<std::uint64_t> const& ids, PartLocks& locks)
{
    if (ids.empty())
        return true;
    for (auto const& part : GetItems())
    {
        if (ids.count(part->GetID()) == 0)
            continue;
        locks.erase(part->GetID()); // a lock this caller already holds is given back before the new attempt
        auto lock = part->TryGetLockedStlBase();
        if (lock == nullptr)
        {
            locks.clear();
            return false;
        }
        locks[part->GetID()] = std::move(lock);
    }
    if (locks.size() == ids.size())
        return true;
    locks.clear();
    return false;
}

void PartDatabase::GetLockedSTLReferences(std::set<std::uint64_t> const& ids, PartLocks& locks)
{
    if (ids.empty())
        return;
    for (auto const& part : GetItems())
        if (ids.count(part->GetID()) != 0)
        {
            locks.erase(part->GetID()); // given back first: waiting on a lock this caller holds never ends
            locks[part->GetID()] = std::make_unique<LockedResource<MStlBase>>(part->GetLockedStlBase());
        }
}

EventHandlerId PartDatabase::AddDataChangedHandler(DataChangedHandler handler)
{
    return _dataChanged.AddHandler(std::move(handler));
}

void PartDatabase::RemoveDataChangedHandler(EventHandlerId id)
{
    _dataChanged.RemoveHandler(id);
}
