/*
 * Keeps the scene and the visualization mode model in step with the part database. An added part
 * gets a default mode, a mesh item in the scene and a change handler; a part being removed loses
 * its item and its handler. Two maps remember what was registered for each part, so that it can be
 * undone. The object must not outlive the database, the scene or the mode model, as it holds
 * references to them.
 */
#include "app/scene/PartDatabaseListeners.h"

#include "app/core/IScene3D.h"
#include "app/core/Part.h"
#include "app/core/PartDatabase.h"
#include "app/scene/PartMeshItem.h"
#include "app/scene/VisualizationModeModel.h"

#include "common/logging/ILogger.h"

#include <map>
#include <string>

namespace
{

std::string DescribeMode(VisualizationMode const& m)
{
    auto const flag = [](bool on) { return on ? "1" : "0"; };
    // The leading std::string turns the additions into appends; two plain literals could not be
    // added.
    return std::string(" VisualizationMode (") + "new VisualizationMode" + ") : {" + " PreviewModeEnabled: " +
           flag(m.PreviewModeEnabled()) + "; BadEdgesEnabled: " + flag(m.BadEdgesEnabled()) +
           "; FlippedTrianglesEnabled: " + flag(m.FlippedTrianglesEnabled()) +
           "; ShadingEnabled: " + flag(m.ShadingEnabled()) + "; WireframeEnabled: " + flag(m.WireframeEnabled()) +
           "; ShadingAndWireframeEnabled: " + flag(m.ShadingAndWireframeEnabled()) +
           "; TrianglesEnabled: " + flag(m.TrianglesEnabled()) +
           "; SmoothShadingEnabled: " + flag(m.SmoothShadingEnabled()) + "; };";
}

// Subscribes in the constructor and unsubscribes in the destructor; the handlers capture `this`
// and must not run after it is gone.
class Listeners final : public PartDatabaseListeners
{
public:
    Listeners(PartDatabase& parts, IScene3D& scene, IVisualizationModeModel& modes,
              TrevSDK::Common::Logging::ILogger& logger)
        : _parts(parts), _scene(scene), _modes(modes), _logger(logger)
    {
        _added = _parts.Event_ItemsAdded().AddHandler([this](auto const& items) { _OnAdded(items); });
        _removing = _parts.Event_ItemsRemoving().AddHandler([this](auto const& items) { _OnRemoving(items); });
        // The mode is recomputed after the removal, not in the removing step, so the parts that
        // left no longer count.
        _removed = _parts.Event_ItemsRemoved().AddHandler([this](auto const&) { _modes.UpdateFromVisibleParts(); });
    }

    ~Listeners() override
    {
        _parts.Event_ItemsAdded().RemoveHandler(_added);
        _parts.Event_ItemsRemoving().RemoveHandler(_removing);
        _parts.Event_ItemsRemoved().RemoveHandler(_removed);
        // Parts can outlive this object, so the handlers still registered on them are taken off
        // here.
        for (auto const& [part, handler] : _changeHandlers)
            part->RemoveDataChangedHandler(handler);
    }

private:
    template <class Items> void _OnAdded(Items const& items)
    {
        for (Part& entry : items)
        {
            Part* const part = &entry;
            // Remembered because SetVisualizationMode below replaces the part's whole mode.
            // Without it, a part added for a print preview would lose that flag.
            bool const preview = part->IsVisualizationModeEnabled(VisualizationMode::VM_PrintPreview);
            VisualizationMode mode = _modes.GetVisualizationMode();
            mode.ResetToDefault();
            part->SetVisualizationMode(mode);
            part->SetVisualizationModeEnabled(VisualizationMode::VM_PrintPreview, preview);
            _logger.Trace(DescribeMode(part->GetVisualizationMode()));
            // The event passes plain references, but the mesh item needs shared ownership. The
            // part is therefore looked up in the database by address, which works because it is
            // already stored there when this event arrives.
            std::shared_ptr<Part> const shared =
                _parts.GetItems()[_parts.GetFirstIndexOfItem([part](Part const& candidate) { return &candidate == part; })];
            _items[part->GetID()] = _scene.AddItem(std::make_unique<Mesh>(shared), false);
            // Registered after the mode has been set, so the set-up above does not run this
            // handler. Any change asks for a redraw; a visibility change also updates the modes,
            // and a geometry change also refits the camera.
            EventHandlerId const handler = part->AddDataChangedHandler([this](Part::DataChanged const& change) {
                if (change.visibility_changed)
                    _modes.UpdateFromVisibleParts();
                if (change.geometry_changed)
                    _scene.FitCamera(false, false);
                _scene.RequestRedraw();
            });
            // Keyed by address, as the destructor needs the part itself to remove the handler. The
            // entry must go when the part does, or the pointer would dangle.
            _changeHandlers[part] = handler;
            _scene.FitCamera(true, false);
            _modes.UpdateFromVisibleParts();
        }
    }

    template <class Items> void _OnRemoving(Items const& items)
    {
        for (Part& part : items)
        {
            // The part leaves: its change handler goes with it, so none is left on a part freed later.
            if (auto const handler = _changeHandlers.find(&part); handler != _changeHandlers.end())
            {
                part.RemoveDataChangedHandler(handler->second);
                _changeHandlers.erase(handler);
            }
            auto const found = _items.find(part.GetID());
            // A part without a scene item is skipped here, but its change handler has already been
            // removed above.
            if (found == _items.end())
                continue;
            _scene.RemoveItem(found->second);
            _items.erase(found);
        }
        // Done once after the loop, when the items of all leaving parts are out of the scene.
        _scene.FitCamera(true, true);
    }

    PartDatabase& _parts;
    IScene3D& _scene;
    IVisualizationModeModel& _modes;
    TrevSDK::Common::Logging::ILogger& _logger;
    // Needed because the scene removes an item only by the identifier that AddItem returned.
    std::map<std::uint64_t, unsigned long> _items; // part identifier -> scene item identifier
    std::map<Part*, EventHandlerId> _changeHandlers; // of the parts in the database
    EventHandlerId _added, _removing, _removed;
};

} // namespace

std::unique_ptr<PartDatabaseListeners> AddDatabaseListeners(PartDatabase& parts, IScene3D& scene,
                                                            IVisualizationModeModel& modes,
                                                            TrevSDK::Common::Logging::ILogger& logger)
{
    return std::make_unique<Listeners>(parts, scene, modes, logger);
}
