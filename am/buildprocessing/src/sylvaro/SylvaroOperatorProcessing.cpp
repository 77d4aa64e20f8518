/*
 * Drives a build run from a platform to exported files: check the inputs, create one build
 * instance per usable part, slice, post-process, export. The steps share m_buildInstances, which
 * creation fills, slicing rebuilds, post-processing changes and export reads, so their order is
 * fixed. A failing step calls _Fail, and the run does not go on to the next one.
 */
#include "am/buildprocessing/sylvaro/SylvaroOperatorProcessing.h"

#include "../RangedProgress.h"
#include "../RunEnded.h"

#include "am/common/properties/PersistentProperties.h"
#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/Platform.h"
#include "common/progress/IProgressInfo.h"
#include "common/progress/ProgressDelegateLego.h"
#include "slices/processing/I2DHatchLayerOperatorPostProcess.h"
#include "triangles/data/mesh/MStlBase.h"

#include <boost/filesystem/operations.hpp>

namespace SylvaroProcessing
{

using Handler = GenericProcessing::IOperatorProcessingEventsHandler;
using FabrivoProcessing::RunEnded;

OperatorProcessing::OperatorProcessing()
    : m_nameProvider(std::make_unique<DefaultPartNameProvider>()),
      m_parameterProvider(std::make_unique<DefaultParameterProvider>())
{
}

OperatorProcessing::~OperatorProcessing() = default;

void OperatorProcessing::OnInitBuildInstance(std::shared_ptr<BuildInstance>&) const {}

void OperatorProcessing::OnSlicedBuildInstance(BuildInstance& instance) const
{
    if (m_slicedProcessor)
        m_slicedProcessor->Operate(instance);
}

void OperatorProcessing::Operate()
{
    try
    {
        // Instances of the previous run stay available until this point and are dropped even if
        // the checks then fail.
        m_buildInstances.clear();
        _CheckInputParameters();
        _CreateBuildInstances();
        _SliceBuildInstances();
        _PostProcessInstances();
        _Export();
    }
    catch (RunEnded const&)
    {
        // The handler returned from HandleError; the run ends at the failed step all the same.
    }
}

void OperatorProcessing::_CheckInputParameters()
{
    // The later steps use the platform and the providers without testing them again, so they rely
    // on these checks ending the run.
    if (!m_platform)
        _Fail("No platform provided to OperatorProcessing.");
    if (!m_nameProvider)
        _Fail("No part name provider available.");
    if (!m_parameterProvider)
        _Fail("No parameters provided to OperatorProcessing.");
    if (!m_exporter)
        _Fail("No exporter provided to OperatorProcessing.");
    if (m_outputDirectory.empty())
        _Fail("Incorrect output directory path provided to OperatorProcessing.");
    boost::system::error_code error;
    // With the error_code overload, a path that is missing or cannot be read gives a status that
    // is no directory, so it ends in the same failure message instead of a filesystem exception.
    if (!boost::filesystem::is_directory(boost::filesystem::status(m_outputDirectory, error)))
        _Fail("Incorrect or non-existing output directory path provided to OperatorProcessing.");
}

void OperatorProcessing::_CreateBuildInstances()
{
    auto const& instances = m_platform->GetPartInstanceList();
    std::size_t const count = instances.size();
    for (std::size_t i = 0; i < count; ++i)
    {
        TrevAM::PartInstance const* part = instances[i].get();
        // An invalid part costs a warning, not the run, so there can be fewer instances than
        // parts. If none is left, slicing and post-processing return at once and the exporter is
        // called with an empty list.
        if (part == nullptr || part->GetStl() == nullptr)
        {
            _Log(Handler::Warning, "Found an invalid part on the given platform.");
            continue;
        }
        auto instance = std::make_shared<BuildInstance>();
        instance->m_partInstance = part;
        instance->m_properties = part->GetQRXProperties();
        instance->m_isSupport = part->GetStl()->GetProperties().GetIsSupport();
        // The name comes after the part, properties and support flag because the provider reads
        // the instance; DefaultPartNameProvider needs m_partInstance.
        instance->m_name = m_nameProvider->GetPartName(instance);
        // The hook receives the pointer by reference, so an override may change the instance or
        // put another in its place before it is stored.
        OnInitBuildInstance(instance);
        m_buildInstances.push_back(std::move(instance));
    }
}

void OperatorProcessing::_Export()
{
    if (!m_exporter)
        return;
    _Log(Handler::Info, "Started exporting.");
    // Continues where post-processing ends, at 0.9.
    auto delegate = _ProgressDelegate("Exporting", 0.9f, 0.99f);
    if (!m_exporter->Export(m_buildInstances, m_outputDirectory, delegate))
        _Fail("Failed to export.");
    _Log(Handler::Info, "Finished exporting.");
}

} // namespace SylvaroProcessing
