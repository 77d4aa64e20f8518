/*
 * Keeps the project's dirty flag. Adding or removing parts sets it, and so does a part change with
 * one of the flags in MakesDirty. These routes all end in SetProjectState, which stores the flag
 * and then tells the listeners.
 */
#include "app/core/ProjectState.h"

namespace
{
bool MakesDirty(Part::DataChanged const& changed)
{
    return changed.geometry_changed || changed.transform_changed || changed.visibility_changed ||
           changed.color_changed || changed.name_changed || changed.info_changed;
}
} // namespace

ProjectState::ProjectState(PartDatabase& parts, TrevSDK::Common::Logging::ILogger& logger)
    : _parts(parts), _logger(logger)
{
    _parts.Event_ItemsAdded().AddHandler(
        [this](PartDatabase::ItemList const& added)
        {
            for (Part& part : added)
                part.AddDataChangedHandler(
                    [this](Part::DataChanged const& changed)
                    {
                        // A part change with none of the six flags set leaves the project state
                        // alone.
                        if (MakesDirty(changed))
                            SetProjectState(true);
                    });
            SetProjectState(true);
        });
    _parts.Event_ItemsRemoved().AddHandler([this](PartDatabase::ItemList const&) { SetProjectState(true); });
}

void ProjectState::SetProjectState(bool dirty)
{
    // Stored before the notification, which goes out even when the value stays the same.
    _dirty = dirty;
    _changed.NotifyChanged(dirty);
}
