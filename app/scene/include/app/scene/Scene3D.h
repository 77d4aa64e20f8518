#pragma once

#include "app/core/IScene3D.h"

#include <memory>

namespace TrevSDK::Common::Logging
{
class ILogger;
}

/// The program's 3D scene: no items, a top-view camera and its mouse interaction. `logger` must outlive
/// the scene.
std::unique_ptr<IScene3D> CreateScene3D(TrevSDK::Common::Logging::ILogger& logger);
