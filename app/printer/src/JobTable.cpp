/*
 * Maps operation IDs to print jobs without keeping the jobs alive, with each method working under
 * one lock.
 */
#include "app/printer/JobTable.h"

#include "app/printer/OperationPrintJob.h"

namespace Printer
{

// The ID exists only once `queue` has run, so both steps share the lock and no lookup can fall
// between them. If `queue` throws, nothing is recorded.
OperationID JobTable::Add(std::shared_ptr<OperationPrintJob> const& job, std::function<OperationID()> const& queue)
{
    std::lock_guard const lock(_lock);
    OperationID const id = queue();
    _jobs[id] = job;
    return id;
}

bool JobTable::Use(OperationID id, std::function<bool(OperationPrintJob&)> const& use)
{
    std::lock_guard const lock(_lock);
    auto const found = _jobs.find(id);
    if (found == _jobs.end())
        return false;
    std::shared_ptr<OperationPrintJob> const job = found->second.lock();
    // The job was destroyed elsewhere; its stale entry is removed on this first lookup.
    if (!job)
    {
        _jobs.erase(found);
        return false;
    }
    // `use` runs under the lock and must leave the table alone, as `found` is needed afterwards.
    if (use(*job))
        _jobs.erase(found);
    return true;
}

std::vector<std::shared_ptr<OperationPrintJob>> JobTable::TakeAll()
{
    std::lock_guard const lock(_lock);
    std::vector<std::shared_ptr<OperationPrintJob>> jobs;
    for (auto const& [id, job] : _jobs)
        if (auto live = job.lock())
            jobs.push_back(std::move(live));
    _jobs.clear();
    return jobs;
}

// True also for an entry whose job is already gone.
bool JobTable::Contains(OperationID id) const
{
    std::lock_guard const lock(_lock);
    return _jobs.count(id) != 0;
}

std::size_t JobTable::Size() const
{
    std::lock_guard const lock(_lock);
    return _jobs.size();
}

} // namespace Printer
