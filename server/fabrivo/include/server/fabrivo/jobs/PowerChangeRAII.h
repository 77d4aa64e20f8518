#pragma once

#include "common/logging/ILogger.h"

#include <memory>

namespace Fabrivo::Server
{

/// Keeps the machine from sleeping or idling for the guard's lifetime: on Linux a logind
/// "sleep:idle" block inhibitor taken over the system D-Bus ("Fabrivo Job Execution."), whose
/// descriptor is closed when the guard goes. When no inhibitor can be had (no bus, no logind) the
/// failure is logged at trace level and the guard does nothing.
class PowerChangeRAII
{
public:
    explicit PowerChangeRAII(TrevSDK::Common::Logging::ILogger& logger);
    ~PowerChangeRAII();
    PowerChangeRAII(PowerChangeRAII const&) = delete;
    PowerChangeRAII& operator=(PowerChangeRAII const&) = delete;

    /// True while the inhibitor is held.
    bool IsHeld() const;

    class PowerChangeRAIIImp;

private:
    std::unique_ptr<PowerChangeRAIIImp> _imp;
};

} // namespace Fabrivo::Server
