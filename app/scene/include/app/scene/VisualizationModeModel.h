#pragma once

#include "app/core/VisualizationMode.h"
#include "common/shared/Event.h"

#include <memory>

class IScene3D;
class PartDatabase;

namespace TrevSDK::Common::Logging
{
class ILogger;
}

/// The display mode the user chose with the display switches: pushed onto the visible parts, and taken
/// back from them when they change. Used on the UI thread.
class IVisualizationModeModel
{
public:
    /// Changes one flag (with the group rule) and gives every visible part the model's mode, each part
    /// keeping its own print-preview flag; hidden parts keep theirs. Redraws.
    virtual void SetVisualizationModeEnabled(VisualizationMode::EVisualizationMode mode, bool enabled) = 0;
    virtual VisualizationMode const& GetVisualizationMode() const = 0;
    /// True when at least two visible parts disagree in their exclusive group.
    virtual bool IsSelectionMixed() const = 0;
    /// Takes the exclusive group from the visible parts (all off when they disagree), raises the change
    /// event and redraws; without a visible part does nothing.
    virtual void UpdateFromVisibleParts() = 0;
    virtual Event<>& GetChangedEvent() = 0;
    virtual ~IVisualizationModeModel() = default;
};

/// The model over the scene and the part database (both must outlive it), starting with the default mode.
std::unique_ptr<IVisualizationModeModel> CreateVisualisationModeModel(IScene3D& scene, PartDatabase& parts,
                                                                      TrevSDK::Common::Logging::ILogger& logger);
