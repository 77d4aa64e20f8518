#pragma once

#include "app/core/OperationBase.h"
#include "app/operations/Autoplacement.h"

#include <memory>
#include <vector>

class IPropertyBool;
class IUINotificationService;
class PartDatabase;

/// Arranges the visible parts (or the selected ones) on the platform on the worker thread, holding their
/// mesh locks; the new placements are applied on the UI thread at completion, which also clears the busy
/// flag. When nothing can be placed (no printer, no room, bad options) nothing moves and the user is warned;
/// parts larger than the build volume are placed beside the platform and the warning says by how much.
class OperationAutoplacement final : public OperationBaseSync
{
public:
    /// Chooses the parts now (UI thread): the visible ones with `allParts`, else the selected ones.
    OperationAutoplacement(IPropertyBool& busyFlag, PlatformInfo const& platform, PartDatabase& parts, bool allParts,
                           double partDistance, double platformMargin,
                           IUINotificationService* notifications = nullptr);

    std::string GetOutputFilePath() const override { return {}; }

protected:
    void _Execute(IExecuteContext& context) override;
    void ExecuteComplete(TrevSDK::Common::Logging::ILogger& logger) override;

private:
    PlatformInfo _platform;
    std::vector<std::shared_ptr<Part>> _parts;
    IPropertyBool& _busyFlag;
    AutoplacementOptions _options;
    IUINotificationService* _notifications;
    AutoplacementResult _result;
};
