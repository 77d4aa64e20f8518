#pragma once
// The hatching processing operator: every part instance of one platform sliced (split per assembly
// component), hatched layer by layer, with centre lines or as volume support, and handed to an exporter.

#include "am/buildprocessing/IOperatorProcessingEventsHandler.h"
#include "am/buildprocessing/OperatorProcessingEvents.h"
#include "am/buildprocessing/sylvaro/SylvaroBuildInstance.h"

#include "slices/processingvroni/M2DSliceCenterLineCalculator.h"

#include <boost/filesystem/path.hpp>
#include <boost/shared_ptr.hpp>

#include <memory>
#include <utility>
#include <vector>

class I2DHatchLayerOperatorPostProcess;

namespace TrevAM
{
class Platform;
}

namespace SylvaroProcessing
{

/// Configured through its setters and run with `Operate`. Every failure goes through the event
/// handler's `HandleError`, which ends the run by throwing; invalid parts are warnings; progress and
/// cancellation go through `ReportProgress` (slicing 0.15 to 0.40, post-processing 0.5 to 0.9, export
/// 0.9 to 0.99). The providers, exporter and processors stay installed across runs. One thread at a time.
class OperatorProcessing : public GenericProcessing::OperatorProcessingEvents
{
public:
    /// The default event handler, part-name and parameter providers; no exporter, no processors.
    OperatorProcessing();
    virtual ~OperatorProcessing();
    OperatorProcessing(OperatorProcessing const&) = delete;
    OperatorProcessing& operator=(OperatorProcessing const&) = delete;

    void SetPlatform(std::shared_ptr<TrevAM::Platform> platform) { m_platform = std::move(platform); }
    void SetOutputDirectory(boost::filesystem::path directory) { m_outputDirectory = std::move(directory); }
    /// Each takes ownership and destroys the previous object; an empty pointer leaves the slot empty.
    void SetPartNameProvider(std::unique_ptr<IPartNameProvider> provider) { m_nameProvider = std::move(provider); }
    void SetParameterProvider(std::unique_ptr<IParameterProvider> provider)
    {
        m_parameterProvider = std::move(provider);
    }
    void SetExporter(std::unique_ptr<IExporter> exporter) { m_exporter = std::move(exporter); }
    void SetSlicedBuildInstanceProcessor(std::unique_ptr<ISlicedBuildInstanceProcessor> processor)
    {
        m_slicedProcessor = std::move(processor);
    }
    void SetHatchLayerProcessor(boost::shared_ptr<I2DHatchLayerOperatorPostProcess> processor)
    {
        m_hatchLayerProcessor = std::move(processor);
    }

    /// Checks, build instances, slicing, post-processing, export. A failure reaches the caller as the
    /// exception the handler's HandleError throws.
    void Operate();

    std::vector<std::shared_ptr<BuildInstance>> const& GetBuildInstances() const { return m_buildInstances; }
    void _Cleanup() { m_buildInstances.clear(); }

    // ---- steps, public for their own tests ----

    void _CheckInputParameters();
    void _CreateBuildInstances();
    void _SliceBuildInstances();
    void _SliceBuildInstance(std::shared_ptr<BuildInstance> const& instance,
                             std::shared_ptr<TrevSDK::Common::IProgressDelegate> delegate);
    void _PostProcessInstances();
    void _PostProcessInstance(std::shared_ptr<BuildInstance> const& instance,
                              std::shared_ptr<TrevSDK::Common::IProgressDelegate> delegate);
    void _Export();
    /// The progress ranges of part `index` (from 0) of `count`: its share of 0.15 .. 0.40 while
    /// slicing, of 0.5 .. 0.9 while post-processing.
    static std::pair<float, float> _SlicingRange(std::size_t index, std::size_t count);
    static std::pair<float, float> _PostProcessingRange(std::size_t index, std::size_t count);
    /// The two centre-line parameter sets for a border beam compensation `b` (internal units).
    static std::vector<M2DSliceUtilities::CenterLineCalculator::Parameters> _SetupCenterLineParameters(long b);
    using OperatorProcessingEvents::_ProgressDelegate;

protected:
    /// Called for every new build instance before it is listed. Does nothing.
    virtual void OnInitBuildInstance(std::shared_ptr<BuildInstance>& instance) const;
    /// Called for every sliced (and split) build instance before it is listed: runs the
    /// sliced-build-instance processor when one is set.
    virtual void OnSlicedBuildInstance(BuildInstance& instance) const;

private:
    /// Splits a sliced instance of several stacks into one instance per stack and lists them.
    void _SplitSlicedInstance(std::shared_ptr<BuildInstance> const& instance);

    std::shared_ptr<TrevAM::Platform> m_platform;
    std::unique_ptr<IPartNameProvider> m_nameProvider;
    std::unique_ptr<IParameterProvider> m_parameterProvider;
    std::unique_ptr<IExporter> m_exporter;
    std::unique_ptr<ISlicedBuildInstanceProcessor> m_slicedProcessor;
    boost::shared_ptr<I2DHatchLayerOperatorPostProcess> m_hatchLayerProcessor;
    std::vector<std::shared_ptr<BuildInstance>> m_buildInstances;
    boost::filesystem::path m_outputDirectory;
};

} // namespace SylvaroProcessing
