#pragma once

// The render queue the Qt Quick renderer makes is the scene primitives' queue.
#include "rendering/primitivesimplementation/IRenderQueue.h"
