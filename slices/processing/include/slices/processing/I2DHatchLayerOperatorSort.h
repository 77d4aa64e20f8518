#pragma once
// Reorders the hatch layers of the pattern cells of one area set, steered by the hatch-layer options.

#include "slices/processing/I2DHatchLayerOperatorPostProcess.h"

#include <vector>

class I2DHatchLayerOperatorSort
{
public:
    using ParameterMap = I2DHatchLayerOperatorPostProcess::ParameterMap;

    // Reorders `layers` in place (no layer is added or dropped). Reading an option inserts it into the map
    // when it is missing.
    virtual void Operate(ParameterMap& options, std::vector<MHatchLayer*>& layers) = 0;
    virtual ~I2DHatchLayerOperatorSort() = default;
};
