#pragma once
// The optional outside processor of hatch layers: it may regroup the lines of all pattern cells of one
// area set before they become vector blocks.

#include "slices/processing/MHatchLayer.h"

#include <boost/any.hpp>
#include <boost/shared_ptr.hpp>

#include <map>
#include <string>
#include <vector>

class I2DHatchLayerOperatorPostProcess
{
public:
    using ParameterMap = std::map<std::string, boost::any>;

    static constexpr char const* S_PATTERN_OVERLAP = "pattern_overlap";
    static constexpr char const* S_PATTERN_CELL_MERGE_ENABLED = "pattern_cell_merge_enabled";
    static constexpr char const* S_PATTERN_ENABLE_PROXIMITY_FILTER = "pattern_enable_proximity_filter";
    static constexpr char const* S_PATTERN_MERGE_LENGTH = "pattern_merge_length";
    static constexpr char const* S_PATTERN_MERGE_VECTORS = "pattern_merge_vectors";
    static constexpr char const* S_PATTERN_OPTIMIZE_JUMPS = "pattern_optimize_jumps";
    static constexpr char const* S_PATTERN_PROXIMITY_FILTER_FACTOR = "pattern_proximity_filter_factor";
    static constexpr char const* S_PATTERN_SHAPE = "pattern_shape";
    static constexpr char const* S_PATTERN_SIZE_X = "pattern_size_x";
    static constexpr char const* S_PATTERN_SIZE_Y = "pattern_size_y";
    static constexpr char const* S_PATTERN_SHIFT_X = "pattern_shift_x";
    static constexpr char const* S_PATTERN_SHIFT_Y = "pattern_shift_y";
    static constexpr char const* S_HATCHING_GASFLOW_ENABLED = "hatching_gasflow_enabled";
    static constexpr char const* S_HATCHING_X_DISTANCE = "hatching_x_distance";

    virtual ~I2DHatchLayerOperatorPostProcess() = default;

    // Processes the layers, which it may replace by another list. A layer it puts in the list that was
    // not handed to it is taken over by the caller (deleted with the caller's areas); a handed layer that
    // it drops stays the caller's. The third argument is reserved and passed empty.
    virtual void Operate(ParameterMap& parameters, std::vector<MHatchLayer*>& layers,
                         boost::shared_ptr<void> reserved) = 0;
};
