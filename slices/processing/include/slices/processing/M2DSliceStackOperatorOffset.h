#pragma once
// Offsets a whole slice stack in three dimensions by an ellipsoid with the horizontal semi-axis |xyOffset|
// and the vertical semi-axis |zOffset|: every output layer is the union (growing) or the intersection
// (shrinking) of the input layers within the vertical reach, each first offset in the plane by the
// ellipsoid's half-width at its distance. A z offset above 0 shrinks the stack; 0 or below grows it and
// adds layers below and above. Only contours take part.

#include "common/progress/IProgressDelegate.h"

#include <cstdint>
#include <memory>

class M2DSlice;
class M2DSliceStack;

class M2DSliceStackOperatorOffset
{
public:
    M2DSliceStackOperatorOffset() = default;
    virtual ~M2DSliceStackOperatorOffset() = default;

    // Lays out the output positions and fills every output layer, reporting one step per layer under
    // "Trev2DSlices.M2DSliceStackOperatorOffset.Operate" (not cancellable; the delegate may be empty).
    // Throws std::invalid_argument, changing nothing, when a stack is not set or the output stack is not
    // empty. A stack of fewer than two layers, or a z offset whose magnitude is below the layer spacing
    // (0 included), has reach 0: every layer is only offset in the plane by |xyOffset| (grown for a z
    // offset of 0 or below, shrunk above 0). Failures of the polygon operations pass through.
    void Operate(std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress);

    // Adds the input's positions to the output and computes extraLayers and layerReach.
    void _PrepareOutputSlice();
    // Computes output layer `index`.
    void _OffsetSlice(long index);
    // z of output position 1 minus z of output position 0; 0 with fewer than two positions.
    std::int64_t _GetSliceThickness() const;
    // The input slice of an output index, or a shared empty slice beyond the input.
    M2DSlice const* _GetMappedInputSlice(long index) const;

    M2DSliceStack* outputStack = nullptr; // receives the positions and layers; must be empty; not owned
    M2DSliceStack* inputStack = nullptr;  // the stack to offset; read only; not owned
    std::int64_t xyOffset = 0;            // horizontal semi-axis R (internal units); its sign is not used
    std::int64_t zOffset = 0;             // vertical semi-axis |h| and direction: h > 0 shrinks, h <= 0 grows
    std::int64_t extraLayers = 0;         // layers added below and above the input (computed)
    std::int64_t layerReach = 0;          // neighbours taken on each side (computed)
};
