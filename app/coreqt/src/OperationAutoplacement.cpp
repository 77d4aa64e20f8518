/*
 * Computes new places for the visible or the selected parts in one step and moves the parts in a
 * second. _Execute only fills _result while the meshes are locked; ExecuteComplete, which must run
 * after it, applies the moves and reports to the user. The choice between visible and selected
 * parts is made once, at construction.
 */
#include "app/coreqt/OperationAutoplacement.h"

#include "app/operations/AutoplacementData.h"

#include "app/core/Part.h"
#include "app/core/PartDatabase.h"
#include "app/frameworkqt/IProperty.h"
#include "app/frameworkqt/UINotificationService.h"
#include "common/logging/ILogger.h"

OperationAutoplacement::OperationAutoplacement(IPropertyBool& busyFlag, PlatformInfo const& platform,
                                               PartDatabase& parts, bool allParts, double partDistance,
                                               double platformMargin, IUINotificationService* notifications)
    : OperationBaseSync("Autoplace parts."), _platform(platform),
      _parts(allParts ? parts.GetVisibleParts2() : parts.GetSelectedParts2()), _busyFlag(busyFlag),
      _options(partDistance, platformMargin), _notifications(notifications)
{
}

void OperationAutoplacement::_Execute(IExecuteContext& context)
{
    // The locks last until this method returns, so they cover the whole computation and are
    // released before ExecuteComplete moves a part.
    PartDatabase::PartLocks locks;
    LockPartMeshes(_parts, locks);
    _result = ComputeLockedAutoplacement(_parts, locks, _platform, _options, context.GetLogger());
    if (!_result.Ok())
    {
        context.GetLogger().Warning(_result.error);
        _SetWorkError(_result.error);
    }
}

void OperationAutoplacement::ExecuteComplete(TrevSDK::Common::Logging::ILogger&)
{
    if (_result.Ok())
    {
        ApplyAutoplacement(_result);
        // The user learns which parts did not find their place, and why.
        if (std::string const detail = DescribeUnplaced(_result);
            !detail.empty() && _notifications != nullptr)
            _notifications->ShowWarningDetail(EWarningCode::PartsOutsidePlatform, detail);
    }
    else if (_notifications != nullptr)
        _notifications->ShowWarning(EWarningCode::PartsOutsidePlatform);
    // Cleared on success and on failure alike, after the moves are applied.
    _busyFlag.SetValue(false);
    // The operation stays listed after it ended; parts deleted later must not live on in it. The error stays
    // for the list.
    _parts.clear();
    _result.moves.clear();
}
