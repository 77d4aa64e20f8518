#pragma once
// Helpers of the hatching-operator tests: a platform with parts, a parameter provider that slices
// assemblies per component, an exporter that records its calls.

#include "../BuildProcessingTestSupport.h"

#include "am/buildprocessing/sylvaro/SylvaroExporters.h"
#include "am/buildprocessing/sylvaro/SylvaroOperatorProcessing.h"

#include <boost/filesystem/operations.hpp>

#include <functional>

namespace SylvaroTest
{

using namespace BuildProcessingTest;
using SylvaroProcessing::BuildInstance;

/// The default parameters, with per-component slicing on and an optional change of the post-processing
/// parameters of support instances.
class PerComponentProvider : public SylvaroProcessing::DefaultParameterProvider
{
public:
    std::function<void(M2DSliceStackPostProcess::Parameters&)> supportChange;

    void ProvideSliceableOptions(std::shared_ptr<BuildInstance> const&, TrevAM::ITrevAMSliceable::Options& options) override
    {
        options.composedParts.perComponent = true;
    }
    void ProvidePostProcessParameters(std::shared_ptr<BuildInstance> const& instance,
                                      M2DSliceStackPostProcess::Parameters& parameters) override
    {
        DefaultParameterProvider::ProvidePostProcessParameters(instance, parameters);
        if (instance->m_isSupport && supportChange)
            supportChange(parameters);
    }
};

/// Records what it was asked to export and answers `result`.
class RecordingExporter : public SylvaroProcessing::IExporter
{
public:
    explicit RecordingExporter(bool result = true) : m_result(result) {}
    bool Export(std::vector<std::shared_ptr<BuildInstance>>& instances, boost::filesystem::path folder,
                std::shared_ptr<TrevSDK::Common::IProgressDelegate>) override
    {
        ++calls;
        names.clear();
        for (auto const& instance : instances)
            names.push_back(instance->m_name);
        lastFolder = folder;
        return m_result;
    }
    int calls = 0;
    std::vector<std::string> names;
    boost::filesystem::path lastFolder;

private:
    bool m_result;
};

/// A database with one platform and an output folder in the scratch space.
struct Scene
{
    Scene()
    {
        platform = database.AddPlatform();
        folder = TrevTest::ScratchPath("sylvaro");
        boost::filesystem::create_directories(folder);
    }

    /// A part instance over a new solid box mesh, millimetres.
    TrevAM::PartInstance* AddBoxPart(std::string const& name, double x0, double y0, double z0, double x1, double y1,
                                     double z1)
    {
        return BuildProcessingTest::AddBoxPart(database, *platform, name, x0, y0, z0, x1, y1, z1);
    }

    /// An operator over the platform and folder with a recording handler and the given exporter.
    std::unique_ptr<SylvaroProcessing::OperatorProcessing> Operator(std::shared_ptr<Record> record,
                                                                    std::unique_ptr<SylvaroProcessing::IExporter> exporter)
    {
        auto op = std::make_unique<SylvaroProcessing::OperatorProcessing>();
        op->SetPlatform(platform);
        op->SetOutputDirectory(folder);
        op->SetEventHandler(new RecordingHandler(std::move(record)));
        op->SetExporter(std::move(exporter));
        return op;
    }

    TrevAM::Database database;
    std::shared_ptr<TrevAM::Platform> platform;
    std::string folder;
};

} // namespace SylvaroTest
