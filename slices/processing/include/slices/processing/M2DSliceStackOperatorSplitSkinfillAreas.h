#pragma once
// Splitting every layer of a stack into its volume, its down-skin area and its up-skin area.

#include "slices/slicedata/ISource2DSlices.h"
#include "slices/slicedata/M2DSliceStack.h"

#include "common/progress/IProgressDelegate.h"

#include <cstdint>
#include <memory>

// Runs the layer buffer over the input and writes, per input layer and at its z area, the area left after
// the skins ("Border" contours), the down-skin area ("BorderDown") and the up-skin area ("BorderUp") into
// three stacks; a slice already at that z is replaced. Lengths in internal units.
class M2DSliceStackOperatorSplitSkinfillAreas
{
public:
    struct Parameters
    {
        Parameters();
        std::uint64_t downskinLayers = 1;   // layers below that a down-skin area lacks (at most 1000)
        std::uint64_t upskinLayers = 1;     // layers above that an up-skin area lacks (at most 1000)
        std::int64_t volumeOffset = 0;      // offset of the volume result (positive shrinks)
        std::int64_t downskinOffset = 0;    // offset of the down-skin result
        std::int64_t upskinOffset = 0;      // offset of the up-skin result
        std::int64_t downskinTolerance = 0; // 0.25 mm
        std::int64_t upskinTolerance = 0;   // 0.25 mm
        std::int64_t downskinPenetration = 0;
        std::int64_t upskinPenetration = 0;
        bool downskinOverlap = false; // the down-skin stays in the volume
        bool upskinOverlap = false;   // the up-skin stays in the volume
    };

    M2DSliceStackOperatorSplitSkinfillAreas() = default;

    void SetInput(ISource2DSlices* input) { m_input = input; }
    void SetOutputVolume(M2DSliceStack* stack) { m_outputVolume = stack; }
    void SetOutputDownskin(M2DSliceStack* stack) { m_outputDownskin = stack; }
    void SetOutputUpskin(M2DSliceStack* stack) { m_outputUpskin = stack; }
    void SetAreaParameters(Parameters parameters) { m_parameters = parameters; }

    // True when every layer was written, false when cancelled (the layers written before stay). Progress
    // under "Trev2DSlices.M2DSliceStackOperatorSplitSkinfillAreas.Operate", one step per input layer.
    // Throws std::invalid_argument without the input or an output, or for a layer count above 1000.
    bool Operate(std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress);

private:
    ISource2DSlices* m_input = nullptr;
    M2DSliceStack* m_outputVolume = nullptr;
    M2DSliceStack* m_outputDownskin = nullptr;
    M2DSliceStack* m_outputUpskin = nullptr;
    Parameters m_parameters;
};
