#pragma once

#include "app/core/VisualizationMode.h"

#include <array>

class ICommandManager;
class IPropertyBool;
class IPropertyMap;
class IPropertySet;
class IScene3D;
class IVisualizationModeModel;
class PartDatabase;

namespace TrevSDK::Common::Logging
{
class ILogger;
}

/// The display switches of the user interface, published as the map "m_scene_view_model" with one
/// boolean per display mode, kept in step with the display-mode model both ways. One of shading,
/// wireframe, both and triangles always stays chosen: switching off the only one switches it back on.
class SceneViewModel
{
public:
    /// Publishes the map in `properties`; `modes` and `logger` must outlive the view model.
    SceneViewModel(IPropertySet& properties, IVisualizationModeModel& modes, TrevSDK::Common::Logging::ILogger& logger);

    IPropertyMap& GetMap() const { return *_map; }

    /// Sets the switch of a mode 1 to 7; other values are ignored.
    void _SetVisualizationModeSelectorEnabled(VisualizationMode::EVisualizationMode mode, bool enabled);

private:
    void _UpdateSelector(bool value, VisualizationMode::EVisualizationMode mode);
    void _UpdateInvalidatableViewModel();
    bool _IsValidViewModel() const;
    IPropertyBool& _Switch(VisualizationMode::EVisualizationMode mode) const { return *_switches[mode - 1]; }

    IPropertyMap* _map;
    IVisualizationModeModel& _modes;
    TrevSDK::Common::Logging::ILogger& _logger;
    std::array<IPropertyBool*, 7> _switches{}; // modes 1 to 7
    bool _updating = false;
};

/// Registers the view commands "View.Isometric", "View.Top", "View.Bottom", "View.Left", "View.Right",
/// "View.Front", "View.Back" (camera presets fitted to the scene) and "View.ZoomSelection" (fit to the
/// selected parts; nothing without a selection). The scene and the parts must outlive the commands.
void AddCameraHandlers(IScene3D& scene, ICommandManager& commands, PartDatabase& parts);
