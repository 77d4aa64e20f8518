#pragma once

#include <memory>

class IScene3D;
class IVisualizationModeModel;
class PartDatabase;

namespace TrevSDK::Common::Logging
{
class ILogger;
}

/// Ties the part database to the scene: every added part gets a scene item (shaded, with the model's other
/// display flags) and a camera fit from the isometric direction, every removed part loses its item, and a
/// part's visibility, geometry and other changes reach the display-mode model, the camera and the redraw.
class PartDatabaseListeners
{
public:
    virtual ~PartDatabaseListeners() = default;
};

/// Registers the handlers on the database's add and remove events; they stay until the returned object is
/// destroyed. Everything handed in must outlive it.
std::unique_ptr<PartDatabaseListeners> AddDatabaseListeners(PartDatabase& parts, IScene3D& scene,
                                                            IVisualizationModeModel& modes,
                                                            TrevSDK::Common::Logging::ILogger& logger);
