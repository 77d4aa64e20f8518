#pragma once

#include "app/core/OperationBase.h"

#include <functional>
#include <memory>
#include <string>

class Part;

/// Writes a part's mesh as a binary STL file in millimetres on the worker thread, then hands the outcome
/// to the completion function on the UI thread. The operation shares ownership of the part, so the part
/// may leave the platform meanwhile. The file is replaced only by a complete new one.
class OperationStlExport final : public OperationBaseSync
{
public:
    OperationStlExport(std::string path, std::shared_ptr<Part> part);

    std::string GetOutputFilePath() const override { return _path; }
    /// "An error occurred. The STL file was not exported." after a failure, else empty.
    bool GetExported() const { return _exported; }
    /// Replaces the function called with the outcome once the operation completes (UI thread).
    void SetCompletehandler(std::function<void(bool)> handler) { _completeHandler = std::move(handler); }

protected:
    void _Execute(IExecuteContext& context) override;
    void ExecuteComplete(TrevSDK::Common::Logging::ILogger& logger) override;

private:
    std::string _path;
    std::shared_ptr<Part> _part;
    bool _exported = false;
    std::function<void(bool)> _completeHandler;
};
