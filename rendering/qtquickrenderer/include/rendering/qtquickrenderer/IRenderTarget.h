#pragma once

// Qt Quick render targets implement the scene primitives' render-target interface.
#include "rendering/primitivesimplementation/IRenderTarget.h"
