#pragma once

#include "common/threads/Manager.h"

namespace TrevTest
{
/// Sets the process-wide thread settings for a scope and puts the initial ones back (several threads, no
/// limit): at most `maximum` threads, several of them only while `several` holds.
class ThreadSettings
{
public:
    ThreadSettings(bool several, unsigned long maximum)
    {
        using TrevSDK::Common::Threads::Manager;
        Manager::SetThreadMode(true);
        Manager::SetMaximumNumberOfThreads(maximum);
        Manager::SetThreadMode(several);
    }
    /// Several threads exactly when `maximum` allows more than one.
    explicit ThreadSettings(unsigned long maximum) : ThreadSettings(maximum > 1, maximum) {}
    ~ThreadSettings()
    {
        using TrevSDK::Common::Threads::Manager;
        Manager::SetThreadMode(true);
        Manager::SetMaximumNumberOfThreads(static_cast<unsigned long>(-1));
    }
    ThreadSettings(ThreadSettings const&) = delete;
    ThreadSettings& operator=(ThreadSettings const&) = delete;
};
} // namespace TrevTest
