/*
 * Publishes the project's unsaved-changes flag to the user interface: the property starts with the
 * state's current value, and a handler on the state's change event then logs the new value and
 * writes it into the property.
 */
#include "app/coreqt/ProjectStateViewModel.h"

#include "common/logging/ILogger.h"

ProjectStateViewModel::ProjectStateViewModel(ProjectState& state, IPropertySet& set,
                                             TrevSDK::Common::Logging::ILogger& logger)
    : _state(state), _map(set.AddMap("m_project_model")),
      _isDirty(_map->AddBoolean("m_is_dirty", state.GetProjectState())), _logger(logger)
{
    _state.Event_ProjectStateChanged().AddManagedHandler(
        _listener,
        [this](bool dirty)
        {
            _logger.Trace(TrevSDK::Common::Logging::LogMessage("Project state changed to ")
                          << (dirty ? "true." : "false."));
            _isDirty->SetValue(dirty);
        });
}
