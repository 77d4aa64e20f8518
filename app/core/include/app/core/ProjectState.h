#pragma once

#include "app/core/PartDatabase.h"
#include "common/shared/Event.h"

namespace TrevSDK::Common::Logging
{
class ILogger;
}

/// Whether the project has changes that are not saved. Adding or removing
/// parts, and part changes that a saved project records (geometry, transform,
/// visibility, colour, name, analysis), make it dirty; callers that saved or
/// replaced the project make it clean.
class ProjectState
{
public:
    /// Watches `parts`, which must outlive the state's use (the handlers stay registered).
    ProjectState(PartDatabase& parts, TrevSDK::Common::Logging::ILogger& logger);
    ProjectState(ProjectState const&) = delete;
    ProjectState& operator=(ProjectState const&) = delete;

    /// Stores `dirty` and notifies it, also when it did not change.
    void SetProjectState(bool dirty);
    bool GetProjectState() const { return _dirty; }
    Event<bool>& Event_ProjectStateChanged() { return _changed; }

private:
    PartDatabase& _parts;
    TrevSDK::Common::Logging::ILogger& _logger;
    bool _dirty = false;
    Event<bool> _changed;
};
