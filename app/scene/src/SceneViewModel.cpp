/*
 * Shows the visualization modes as boolean switches and registers the camera commands. An edited
 * switch goes through _UpdateSelector to the mode model; a change in the model comes back through
 * its event and rewrites the four base switches. During that write _updating is set, so the
 * switches do not report the model's own state back to it. At least one base switch (shading,
 * wireframe, both together, or triangles) has to stay on.
 */
#include "app/scene/SceneViewModel.h"

#include "app/core/ICommandManager.h"
#include "app/core/IScene3D.h"
#include "app/core/Part.h"
#include "app/core/PartDatabase.h"
#include "app/frameworkqt/IProperty.h"
#include "app/frameworkqt/IPropertyMap.h"
#include "app/frameworkqt/IPropertySet.h"
#include "app/scene/CameraHelpers.h"
#include "app/scene/VisualizationModeModel.h"

#include "common/logging/ILogger.h"

#include <string>

using Mode = VisualizationMode::EVisualizationMode;

namespace
{

struct SwitchRow
{
    char const* name;
    Mode mode;
};

constexpr SwitchRow kSwitches[] = {
    {"m_selected_shading", VisualizationMode::VM_Shading},
    {"m_selected_wireframe", VisualizationMode::VM_Wireframe},
    {"m_selected_shading_and_wireframe", VisualizationMode::VM_ShadingAndWireframe},
    {"m_selected_triangles", VisualizationMode::VM_Triangles},
    {"m_selected_smooth_shading", VisualizationMode::VM_SmoothShading},
    {"m_selected_bad_edges", VisualizationMode::VM_BadEdges},
    {"m_selected_flipped_triangles", VisualizationMode::VM_FlippedTriangles},
};

} // namespace

SceneViewModel::SceneViewModel(IPropertySet& properties, IVisualizationModeModel& modes,
                               TrevSDK::Common::Logging::ILogger& logger)
    : _map(properties.AddMap("m_scene_view_model")), _modes(modes), _logger(logger)
{
    VisualizationMode const& current = _modes.GetVisualizationMode();
    // Mode values are used as indexes after subtracting 1, so mode 1 fills slot 0, and a mode
    // added to the table needs a slot in _switches. The handlers are attached in a second loop
    // because each may read several switches, which must all exist by then.
    for (SwitchRow const& row : kSwitches)
        _switches[row.mode - 1] = _map->AddBoolean(row.name, current.GetVisualizationModeEnabled(row.mode));
    _updating = false;
    for (SwitchRow const& row : kSwitches)
        _Switch(row.mode).RegisterValueChangedHandler([this, mode = row.mode](bool& value) { _UpdateSelector(value, mode); });
    _modes.GetChangedEvent().AddHandler([this] {
        _updating = true;
        _UpdateInvalidatableViewModel();
        _updating = false;
    });
}

// Modes outside the range are ignored. _updating is left alone, so a change handler run by this
// write is not skipped.
void SceneViewModel::_SetVisualizationModeSelectorEnabled(Mode mode, bool enabled)
{
    if (mode >= VisualizationMode::VM_Shading && mode <= VisualizationMode::VM_FlippedTriangles)
        _Switch(mode).SetValue(enabled);
}

// Refuses to switch off the last base mode: if only wireframe is on and gets switched off, no base
// switch is left, so it is set again and the switch-off never reaches the model.
void SceneViewModel::_UpdateSelector(bool value, Mode mode)
{
    if (_updating)
        return;
    if (!_IsValidViewModel() && !value)
    {
        _Switch(mode).SetValue(true);
        return;
    }
    _modes.SetVisualizationModeEnabled(mode, value);
    // The base switches are read back after a mode is switched on, so they show whatever
    // combination the model has settled on.
    if (value)
        _UpdateInvalidatableViewModel();
    _logger.Trace("Visualization mode selector for mode " + std::to_string(static_cast<int>(mode)) + " was set to " +
                  (value ? "1" : "0") + ".");
}

// Smooth shading, bad edges and flipped triangles are not refreshed here; their switches keep
// their own values.
void SceneViewModel::_UpdateInvalidatableViewModel()
{
    VisualizationMode const& m = _modes.GetVisualizationMode();
    _Switch(VisualizationMode::VM_Shading).SetValue(m.ShadingEnabled());
    _Switch(VisualizationMode::VM_Wireframe).SetValue(m.WireframeEnabled());
    _Switch(VisualizationMode::VM_Triangles).SetValue(m.TrianglesEnabled());
    _Switch(VisualizationMode::VM_ShadingAndWireframe).SetValue(m.ShadingAndWireframeEnabled());
}

// The other three modes do not count: smooth shading alone is not a valid state.
bool SceneViewModel::_IsValidViewModel() const
{
    return _Switch(VisualizationMode::VM_Shading).GetValue() || _Switch(VisualizationMode::VM_Wireframe).GetValue() ||
           _Switch(VisualizationMode::VM_ShadingAndWireframe).GetValue() ||
           _Switch(VisualizationMode::VM_Triangles).GetValue();
}

// The commands keep references to the scene and the part database, so both must live as long as
// the commands can be run. The preset position is captured by value because the table is local to
// this function.
void AddCameraHandlers(IScene3D& scene, ICommandManager& commands, PartDatabase& parts)
{
    struct Preset
    {
        char const* name;
        ECameraPosition position;
    };
    constexpr Preset presets[] = {{"View.Isometric", Isometric}, {"View.Top", Top},     {"View.Bottom", Bottom},
                                  {"View.Left", Left},           {"View.Right", Right}, {"View.Front", Front},
                                  {"View.Back", Back}};
    for (Preset const& preset : presets)
        commands.RegisterCommand(preset.name, [&scene, position = preset.position](ApplicationContext&, auto const&) {
            scene.SetCameraPosition(position);
        });
    commands.RegisterCommand("View.ZoomSelection", [&scene, &parts](ApplicationContext&, auto const&) {
        BoundingBox box;
        std::vector<std::reference_wrapper<Part>> const selected = parts.GetSelectedParts();
        // Each part must deliver at least six values, the three minima before the three maxima.
        // With nothing selected the box is not used and the camera stays where it is.
        for (Part const& part : selected)
        {
            std::vector<double> const b = part.GetBoundingBox();
            box.Unite(BoundingBox{b[0], b[1], b[2], b[3], b[4], b[5]});
        }
        // The selection keeps some room around it, so that its outline and its neighbourhood stay in view.
        if (!selected.empty())
            scene.ZoomToBox(CameraHelpers::Framed(box, CameraHelpers::SelectionFill));
    });
}
