#pragma once
// The open build-processor jobs by operation id. The operation database owns the jobs; the table only
// finds them while they live.

#include "app/core/IOperation.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace Printer
{

class OperationPrintJob;

/// Any thread; one lock guards every access.
class JobTable
{
public:
    /// Calls `queue` (which hands `job` to the operation database and returns its id) and enters the job
    /// under that id, all under the lock, so no status can look the job up before it is entered.
    OperationID Add(std::shared_ptr<OperationPrintJob> const& job, std::function<OperationID()> const& queue);
    /// Runs `use` on the job of `id` under the lock; the entry goes when `use` returns true. False when
    /// there is no such job (or it is gone).
    bool Use(OperationID id, std::function<bool(OperationPrintJob&)> const& use);
    /// Empties the table and returns the jobs that still live.
    std::vector<std::shared_ptr<OperationPrintJob>> TakeAll();
    bool Contains(OperationID id) const;
    std::size_t Size() const;

private:
    mutable std::mutex _lock;
    std::map<OperationID, std::weak_ptr<OperationPrintJob>> _jobs;
};

} // namespace Printer
