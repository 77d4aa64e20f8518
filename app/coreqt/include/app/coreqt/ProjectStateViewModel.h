/*
 * Ties one ProjectState to one QML flag through a listener it owns. It keeps the state and the
 * logger by reference, so both must outlive it.
 */
#pragma once

#include "app/core/ProjectState.h"
#include "app/frameworkqt/IPropertySet.h"

#include <memory>

namespace TrevSDK::Common::Logging
{
class ILogger;
}

/// Publishes the project's unsaved-changes flag as "m_is_dirty" of the QML map "m_project_model".
class ProjectStateViewModel
{
public:
    ProjectStateViewModel(ProjectState& state, IPropertySet& set, TrevSDK::Common::Logging::ILogger& logger);
    ProjectStateViewModel(ProjectStateViewModel const&) = delete;
    ProjectStateViewModel& operator=(ProjectStateViewModel const&) = delete;

private:
    ProjectState& _state;
    IPropertyMap* _map;
    IPropertyBool* _isDirty;
    TrevSDK::Common::Logging::ILogger& _logger;
    // Being the last member, it is destroyed first.
    std::unique_ptr<Listener> _listener;
};
