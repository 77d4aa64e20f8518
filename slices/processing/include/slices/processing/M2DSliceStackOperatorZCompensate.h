#pragma once
// Moving the down-facing surfaces of a sliced part upward: every layer loses the area that has nothing
// below it within a number of layers, and optionally that area reappears in later layers.

#include "slices/slicedata/ISource2DSlices.h"
#include "slices/slicedata/M2DSliceStack.h"

#include "common/progress/IProgressDelegate.h"

#include <cstdint>
#include <memory>

// The output receives, per input layer and at its z area, the layer without its down-skin area over
// `compensationLayers` layers ("Border" contours; a slice already at that z is replaced). With
// `preserveLayers` above 0, the area removed from a layer, less what the layer above loses too and grown
// by the tolerance within it, is united into the `preserveLayers` output layers that begin
// `compensationLayers` layers higher, so the part keeps its footprint. Lengths in internal units.
class M2DSliceStackOperatorZCompensate
{
public:
    struct Parameters
    {
        Parameters();
        std::int64_t compensationLayers = 1; // 0 to 1000
        std::int64_t preserveLayers = 0;     // 0 to 1000; 0 switches the preserving off
        std::int64_t tolerance = 0;          // 0.02 mm: the skin tolerance and the growth of the footprint
    };
    // The areas removed per layer, at the input layers' z areas; made by Operate when preserving.
    struct ParametersAux
    {
        std::unique_ptr<M2DSliceStack> removedAreas;
    };
    struct Debugging
    {
        bool enabled = true; // intermediate layers to the slice debug facility, one layer per batch
    };

    M2DSliceStackOperatorZCompensate() = default;

    void SetInput(ISource2DSlices* input) { m_input = input; }
    void SetOutput(M2DSliceStack* output) { m_output = output; }
    void SetParameters(Parameters parameters) { m_parameters = parameters; }
    Debugging* GetDebugging() { return &m_debugging; }
    // The removed areas of the last run (null before a run or without preserving).
    M2DSliceStack const* GetRemovedAreas() const { return m_parametersAux.removedAreas.get(); }

    // True when every layer was written, false when cancelled (the layers written before stay and still
    // receive their footprint). Progress under "Trev2DSlices.M2DSliceStackOperatorZCompensate.Operate".
    // Throws std::invalid_argument without input or output, or for a layer count below 0 or above 1000.
    bool Operate(std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress);

protected:
    bool _InitialCompensate(std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress);
    bool _PreserveXY(std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress);

private:
    ISource2DSlices* m_input = nullptr;
    M2DSliceStack* m_output = nullptr;
    Parameters m_parameters;
    ParametersAux m_parametersAux;
    Debugging m_debugging;
};
