#pragma once
// Splitting every layer of a stack into the transition area near its down- and up-facing surfaces and
// the remaining area.

#include "slices/slicedata/ISource2DSlices.h"
#include "slices/slicedata/M2DSliceStack.h"

#include "common/progress/IProgressDelegate.h"

#include <cstdint>
#include <memory>

// The transition area of a layer is the union of its down- and up-skin areas over `transitionLayers`
// layers (tolerance 100 units); at heights up to layerThickness x transitionLayers down-skins stay in the
// remaining area. Both results are written as "Border" contours at each input layer's z area, replacing a
// slice already at that z.
class M2DSliceStackOperatorSplitTransitionArea
{
public:
    struct Parameters
    {
        std::uint64_t transitionLayers = 0; // layers of the skin computation (at most 1000)
        std::int64_t layerThickness = 1000; // internal units
    };

    M2DSliceStackOperatorSplitTransitionArea() = default;

    void SetInput(ISource2DSlices* input) { m_input = input; }
    void SetOutputRemaining(M2DSliceStack* stack) { m_outputRemaining = stack; }
    void SetOutputTransition(M2DSliceStack* stack) { m_outputTransition = stack; }
    void SetAreaParameters(Parameters const& parameters) { m_parameters = parameters; }

    // True when every layer was written. Progress under
    // "Trev2DSlices.M2DSliceStackOperatorSplitTransitionArea.Operate"; a cancellation throws
    // std::runtime_error "Transition area creation aborted" (the layers written before stay). Throws
    // std::invalid_argument without the input or an output, or for a layer count above 1000.
    bool Operate(std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress);

private:
    ISource2DSlices* m_input = nullptr;
    M2DSliceStack* m_outputRemaining = nullptr;
    M2DSliceStack* m_outputTransition = nullptr;
    Parameters m_parameters;
};
