#pragma once

// Recording stand-ins for the list model and the logger, shared by the adapter and view-model tests.

#include "app/framework/IGenericListModel.h"

#include "common/logging/ILogger.h"

#include <string>
#include <vector>

namespace FrameworkTest
{

/// Every call of the model and the logger, in order, as text ("add 3", "remove 0", "changed 7", "trace: ...").
class Journal
{
public:
    std::vector<std::string> calls;
    void Clear() { calls.clear(); }
};

class RecordingLogger final : public TrevSDK::Common::Logging::ILogger
{
public:
    explicit RecordingLogger(Journal& journal) : _journal(journal) {}
    void Trace(TrevSDK::Common::Logging::LogMessage const& message) override
    {
        _journal.calls.push_back("trace: " + message.ToString());
    }
    void Info(TrevSDK::Common::Logging::LogMessage const& message) override
    {
        _journal.calls.push_back("info: " + message.ToString());
    }
    void Warning(TrevSDK::Common::Logging::LogMessage const& message) override
    {
        _journal.calls.push_back("warning: " + message.ToString());
    }
    void Error(TrevSDK::Common::Logging::LogMessage const& message) override
    {
        _journal.calls.push_back("error: " + message.ToString());
    }
    void Flush() override {}

private:
    Journal& _journal;
};

/// A list model that records its calls and, like the Qt list model, finds the row of a changed item
/// through the adapter (so a changed id that is not listed throws out of EmitDataChanged).
class RecordingListModel final : public IGenericListModel
{
public:
    explicit RecordingListModel(Journal& journal) : _journal(journal) {}
    void AddItem(int row) override { _journal.calls.push_back("add " + std::to_string(row)); }
    void RemoveItem(int row) override { _journal.calls.push_back("remove " + std::to_string(row)); }
    void EmitDataChanged(std::uint64_t id) override
    {
        int const row = adapter->GetIndexOfItemWithId(id);
        _journal.calls.push_back("changed " + std::to_string(id) + " row " + std::to_string(row));
    }
    void SetVMAdapter(IVMAdapter* vmAdapter) override { adapter = vmAdapter; }

    IVMAdapter* adapter = nullptr;

private:
    Journal& _journal;
};

} // namespace FrameworkTest
