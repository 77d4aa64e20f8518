#pragma once
// The slice-stack post-processing: walks the input stack through a window of neighbouring layers and
// turns each layer's contours into scan data (borders, separate skin borders, area hatching, additional
// volume, skins, polyline split, sorting), written as one slice per layer into every output stack. With
// more than one thread in its threading parameters the layers of a batch run on that many threads; the
// output does not depend on the count.

#include "slices/processing/M2DSliceAreaInfo.h"
#include "slices/processing/M2DSliceMedialAxis.h"
#include "slices/processing/M2DSliceStackPostProcessBorders.h"
#include "slices/processing/M2DSliceStackPostProcessHatching.h"
#include "slices/processing/M2DSliceStackPostProcessParameters.h"
#include "slices/processing/M2DSliceStackPostProcessSorter.h"
#include "slices/processing/M2DSliceStackPostProcessStartingPoints.h"
#include "slices/slicedata/ISource2DSlices.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "slices/slicedata/M2DSliceTransformation.h"

#include "common/progress/IProgressDelegate.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class M2DSliceOperatorHatching;
class MHatchLayer;
namespace TrevSDK::Common
{
class IncrementalProgressReporter;
}

namespace M2DSliceStackPostProcess
{
class LayerTasks;

class Operator
{
public:
    // One piece of a layer's area to hatch; lists of them pass between the hatching steps of one layer.
    using HatchArea = ::M2DSliceStackPostProcess::HatchArea;

    using AreaInfoCalculatorCreator = std::function<I2DSliceAreaInfoCalculator*(unsigned long)>;

    Operator();
    ~Operator();
    Operator(Operator const&) = delete;
    Operator& operator=(Operator const&) = delete;

    // Keeps the address (the record must outlive Operate) and makes the starting-point factory, the
    // contour-reordering factory and the sorter from its vector sorting where they are still absent.
    void SetParameters(Parameters const& parameters);
    void SetStartingPointCalculatorFactory(boost::shared_ptr<IStartingPointCalculatorFactory> factory);
    void SetThreadingParameters(ThreadingParameters const& parameters) { m_threading_parameters = parameters; }
    // The record later constructed operators copy (process-wide, locked).
    static void SetDefaultThreadingParameters(ThreadingParameters const& parameters);
    static ThreadingParameters GetDefaultThreadingParameters();
    void SetMedialAxisCalculator(boost::shared_ptr<M2DSliceMedialAxis::ICalculator> calculator)
    {
        m_medial_axis_calculator = std::move(calculator);
    }
    // The outside processor of hatch layers (may be empty: none).
    void SetHatchLayerProcessor(boost::shared_ptr<I2DHatchLayerOperatorPostProcess> processor)
    {
        m_hatch_layer_processor = std::move(processor);
    }
    // The split of every finished layer into scan areas; Operate refuses fewer output stacks than areas.
    void SetScanAreaParameters(ParametersScanAreas const& parameters) { m_scan_area_parameters = parameters; }
    // Replaces the built-in layer window; an empty function is ignored.
    void SetSliceAreaInfoCalculatorCreator(AreaInfoCalculatorCreator creator);

    // The caller's objects, none owned: the stack to process, a source whose slice at a layer's z trims
    // the second border (may be null), one contour source per core set (made from the input when left
    // empty), the output stacks and the support stacks of the down-skin calculation.
    void SetInput(ISource2DSlices const* input) { m_input = input; }
    void SetExtraBorderSource(ISource2DSlices const* source) { m_extra_border_source = source; }
    void SetCoreSources(std::vector<boost::shared_ptr<ISource2DSlices>> sources) { m_core_sources = std::move(sources); }
    void SetOutputs(std::vector<M2DSliceStack*> outputs) { m_outputs = std::move(outputs); }
    void SetSupportSources(std::vector<ISource2DSlices const*> sources) { m_support_sources = std::move(sources); }

    // Processes every layer of the input. True when all layers are done (or the input has none); false
    // when cancelled through the delegate (processed layers stay in the outputs) or refused: then
    // GetLastError names the reason (no parameters, no input, no output stack, or the first setting
    // that cannot run, by field name) and nothing is written.
    bool Operate(std::shared_ptr<TrevSDK::Common::IProgressDelegate> delegate);
    std::string const& GetLastError() const { return m_last_error; }
    // What SetParameters and SetInput were given (null when not set).
    Parameters const* GetParameters() const { return m_parameters; }
    ISource2DSlices const* GetInput() const { return m_input; }

    // Distance between the input's first two z levels (0.1 mm for a single layer); -1 before Operate.
    std::int64_t GetLayerThickness() const { return m_layer_thickness; }
    // The hatch and pattern angles (degrees) of hatch set s (0: the main hatching, k: core set k - 1)
    // for layer t, as the last Operate computed them. Throws std::out_of_range outside the tables.
    double GetHatchAngle(std::size_t set, std::size_t layer) const;
    double GetPatternAngle(std::size_t set, std::size_t layer) const;

    // Angle helpers (degrees).
    double _AdjustAngleToGasFlow(double angle, double gasFlow, MPattern const* pattern, bool perpendicular) const;
    double _AdjustAngleToGasFlowStripe(double angle, double gasFlow, bool perpendicular) const;
    double _AdjustAngleToGasFlowChess(double angle, double gasFlow, bool ignored) const;
    // Turns the direction back by the window size (and a quarter turn with LimitPerpendicular) until it
    // lies in the window of the main hatching about the gas-flow direction; the search is bounded and
    // ends at the gas-flow direction itself when no step lands in the window. Unchanged before
    // SetParameters.
    double _LimitAngleDirection(double angle) const;

private:
    struct tCoreSlices
    {
        std::vector<boost::shared_ptr<ISource2DSlices>> m_sources;
        std::size_t m_count = 0;
        unsigned long m_buffer_size = 1;
        std::int64_t m_first_layer = 0;
        std::vector<std::vector<boost::shared_ptr<M2DSlice const>>> m_slices;
        void UpdateBuffer(std::int64_t first);
    };
    struct tHatchAndPatternAngles
    {
        std::vector<std::vector<double>> m_hatch_angles;
        std::vector<std::vector<double>> m_pattern_angles;
    };

    // ---- the window walk and its set-up ----
    std::string _Refusal() const;
    void _MakeCoreSources(unsigned long batch);
    I2DSliceAreaInfoCalculator* _CreateSliceAreaInfoCalculator(unsigned long batch);
    void _CalculateAllHatchAndPatternAngles();
    // Gives a layer its output slices (one per output stack), once its toolpaths are made and sorted.
    using OutputSlices = std::function<std::vector<M2DSlice*>()>;
    // One layer, in the order of its steps, into the output slices `outputs` gives it after the sort:
    // an input given as its own output keeps its slice until then, for the sort and the core splits.
    void _ProcessParallelFor(M2DSliceAreaInfo const* info, std::int64_t layerIndex,
                             OutputSlices const& outputs) const;
    // Operate's walk through the layers when they run on several threads (after the set-up).
    bool _OperateOnWorkers(I2DSliceAreaInfoCalculator& window,
                           TrevSDK::Common::IncrementalProgressReporter& progress, unsigned long batch,
                           long lookAhead, std::size_t layerThreads);
    // The sub-areas and then the toolpaths of the valid layers among the window's first `count`, layer
    // `first` at window position 0, on the tasks' threads.
    void _ProcessBatch(I2DSliceAreaInfoCalculator& window, long count, std::int64_t first,
                       LayerTasks& tasks) const;
    // The threads the layers run on: the threading parameters' count, or 1 while an input stack's caching
    // or the extra border source serve a single thread.
    std::size_t _LayerThreads() const;
    // Whether the window's per-layer steps may run on the workers.
    bool _WindowRunsOnWorkers() const;
    // Every output stack's slice at the area, made empty.
    std::vector<M2DSlice*> _AddOutputSlices(M2DSliceZArea const& area) const;
    // Adds the output slices at the z area of the layer's input slice when called.
    OutputSlices _OutputSlicesOf(M2DSliceAreaInfo const& info) const;

    // ---- border members with the operator's objects ----
    void _CreateBorders(M2DSlice& slice, M2DSliceAreaInfo const* info, MBorders const& borders,
                        std::int64_t layerIndex, std::int64_t z) const;

    // ---- the hatching steps of a layer (M2DSliceStackPostProcessOperatorHatchSteps.cpp) ----
    // The context of the hatching steps for this run (after the core sources and the angles are made).
    void _MakeHatchingSteps();
    // The area hatching of the layer's area to hatch (with cores, patterns and offset rings).
    void _FillAreaToHatch(M2DSlice const* input, M2DSliceAreaInfo const* info, std::int64_t layerIndex,
                          M2DSlice& slice, M2DSliceContourLayer const& area) const;
    // The additional volume on the 3D cores.
    void _CalculateAdditionalVolumeOnCore(std::int64_t layerIndex, M2DSlice& slice) const;
    // The down (down = true) or up skin of the layer.
    void _CalculateSkin(M2DSliceAreaInfo const* info, M2DSlice& slice, std::int64_t layerIndex,
                        MSkinfills::MSingle const& skin, bool down) const;
    // Distributes the finished layer over the output slices (one per output stack), leaving it empty.
    void _SplitScanAreas(std::vector<M2DSlice*>& outputs, M2DSlice& slice, std::int64_t layerIndex) const;
    // Orders the output slice's vector blocks with the sorter (regions from the input slice's contours).
    void _Sort(M2DSlice const* input, M2DSlice& output) const;

    ThreadingParameters m_threading_parameters;
    ISource2DSlices const* m_input = nullptr;
    ISource2DSlices const* m_extra_border_source = nullptr;
    std::vector<boost::shared_ptr<ISource2DSlices>> m_core_sources;
    std::vector<M2DSliceStack*> m_outputs;
    Parameters const* m_parameters = nullptr;
    std::vector<std::unique_ptr<M2DSliceOperatorHatching>> m_hatchers;
    boost::shared_ptr<M2DSliceMedialAxis::ICalculator> m_medial_axis_calculator;
    AreaInfoCalculatorCreator m_slice_area_info_calculator_creator;
    std::int64_t m_layer_thickness = -1;
    std::unique_ptr<tCoreSlices> m_core_slices;
    std::unique_ptr<tHatchAndPatternAngles> m_angles;
    std::vector<ISource2DSlices const*> m_support_sources;
    boost::shared_ptr<IStartingPointCalculatorFactory> m_starting_point_calculator_factory;
    boost::shared_ptr<IContourReorderingFactory> m_contour_reordering_factory;
    std::unique_ptr<ISorter> m_sorter;
    std::unique_ptr<IBorderCreator> m_border_creator;
    boost::shared_ptr<I2DHatchLayerOperatorPostProcess> m_hatch_layer_processor;
    ParametersScanAreas m_scan_area_parameters;
    std::unique_ptr<HatchingSteps> m_hatching; // the hatching steps with this run's context
    std::string m_last_error;
};
} // namespace M2DSliceStackPostProcess
