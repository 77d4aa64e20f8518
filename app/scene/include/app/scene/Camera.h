#pragma once

#include "app/core/ICamera.h"
#include "app/core/ICameraInteraction.h"

#include <memory>
#include <mutex>

/// A new orthographic camera: top view (identity view matrix), rotation centre at the origin, window
/// -500..500 square with near 0 and far 100, no viewport yet.
std::unique_ptr<ICamera> CreateCamera();

/// The mouse interaction over `camera`; every camera access takes `cameraLock`. Both must outlive it.
std::unique_ptr<ICameraInteraction> CreateCameraInteraction(ICamera& camera, std::mutex& cameraLock);
