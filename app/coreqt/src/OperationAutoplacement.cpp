#include "app/coreqt/OperationAutoplacement.h"

#include "app/core/Part.h"
#include "app/core/PartDatabase.h"
#include "app/frameworkqt/IProperty.h"
#include "app/frameworkqt/UINotificationService.h"
#include "common/logging/ILogger.h"

#include <algorithm>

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
    // The locks are taken in identity order, as every holder of several mesh locks does.
    std::vector<std::shared_ptr<Part>> ordered = _parts;
    std::sort(ordered.begin(), ordered.end(), [](auto const& a, auto const& b) { return a->GetID() < b->GetID(); });
    std::vector<LockedResource<MStlBase>> locks;
    locks.reserve(ordered.size());
    for (auto const& part : ordered)
        locks.push_back(part->GetLockedStlBase());
    std::vector<MStlBase const*> meshes;
    for (auto const& part : _parts)
    {
        auto const at = std::find(ordered.begin(), ordered.end(), part) - ordered.begin();
        meshes.push_back(locks[static_cast<std::size_t>(at)].Get());
    }
    try
    {
        _result = ComputeAutoplacement(_parts, meshes, _platform, _options, context.GetLogger());
    }
    catch (std::exception const& e)
    {
        _result = {{}, std::string("The parts could not be placed: ") + e.what()};
    }
    if (!_result.Ok())
        context.GetLogger().Warning(_result.error);
}

void OperationAutoplacement::ExecuteComplete(TrevSDK::Common::Logging::ILogger&)
{
    if (_result.Ok())
        ApplyAutoplacement(_result);
    else if (_notifications != nullptr)
        _notifications->ShowWarning(EWarningCode::PartsOutsidePlatform);
    _busyFlag.SetValue(false);
}
