/*
 * Keeps one set of display flags, _mode, in step with the visible parts, in both directions.
 * SetVisualizationModeEnabled pushes a changed flag set out to the parts; UpdateFromVisibleParts
 * reads the parts' flags back into _mode and notifies the changed event. Both ask the scene to
 * redraw. The scene and the part database are held by reference and must outlive the model.
 */
#include "app/scene/VisualizationModeModel.h"

#include "app/core/IScene3D.h"
#include "app/core/Part.h"
#include "app/core/PartDatabase.h"

namespace
{

class VisualizationModeModelImp final : public IVisualizationModeModel
{
public:
    VisualizationModeModelImp(IScene3D& scene, PartDatabase& parts, TrevSDK::Common::Logging::ILogger& logger)
        : _scene(scene), _parts(parts), _logger(logger)
    {
    }

    void SetVisualizationModeEnabled(VisualizationMode::EVisualizationMode mode, bool enabled) override
    {
        _mode.SetVisualizationModeEnabled(mode, enabled);
        // Every visible part takes the display flags and keeps its own print-preview flag, which the
        // nozzle choice and the project import set.
        for (Part& part : _parts.GetVisibleParts())
        {
            // Read before the next call, which hands the part the whole of _mode, its
            // print-preview flag included.
            bool const preview = part.IsVisualizationModeEnabled(VisualizationMode::VM_PrintPreview);
            part.SetVisualizationMode(_mode);
            part.SetVisualizationModeEnabled(VisualizationMode::VM_PrintPreview, preview);
        }
        _scene.RequestRedraw();
    }

    VisualizationMode const& GetVisualizationMode() const override { return _mode; }

    bool IsSelectionMixed() const override
    {
        std::vector<std::reference_wrapper<Part>> const visible = _parts.GetVisibleParts();
        // A mix needs at least two parts, and the early return also keeps front() off an empty
        // list.
        if (visible.size() < 2)
            return false;
        VisualizationMode const first = visible.front().get().GetVisualizationMode();
        for (Part const& part : visible)
            if (!part.GetVisualizationMode().HasSameInvalidatableSelection(first))
                return true;
        return false;
    }

    void UpdateFromVisibleParts() override
    {
        std::vector<std::reference_wrapper<Part>> const visible = _parts.GetVisibleParts();
        // With nothing visible, _mode keeps its last flags and no change is notified.
        if (visible.empty())
            return;
        // With one part shaded and another in wireframe there is no common choice, so all four
        // flags go off. The parts themselves keep their own modes until
        // SetVisualizationModeEnabled is called.
        if (IsSelectionMixed())
        {
            _mode.SetShading(false);
            _mode.SetWireframe(false);
            _mode.SetShadingAndWireframe(false);
            _mode.SetTriangles(false);
        }
        else
        {
            VisualizationMode const first = visible.front().get().GetVisualizationMode();
            _mode.SetShading(first.ShadingEnabled());
            _mode.SetWireframe(first.WireframeEnabled());
            _mode.SetShadingAndWireframe(first.ShadingAndWireframeEnabled());
            _mode.SetTriangles(first.TrianglesEnabled());
        }
        _changed.NotifyChanged();
        _scene.RequestRedraw();
    }

    Event<>& GetChangedEvent() override { return _changed; }

private:
    IScene3D& _scene;
    PartDatabase& _parts;
    [[maybe_unused]] TrevSDK::Common::Logging::ILogger& _logger;
    VisualizationMode _mode;
    Event<> _changed;
};

} // namespace

std::unique_ptr<IVisualizationModeModel> CreateVisualisationModeModel(IScene3D& scene, PartDatabase& parts,
                                                                      TrevSDK::Common::Logging::ILogger& logger)
{
    return std::make_unique<VisualizationModeModelImp>(scene, parts, logger);
}
