#pragma once
// The exporters of the hatching operator (a collection of exporters, the slice stacks as one QRX file,
// the meshes as a QRX platform) and the thinning of support layers after slicing.

#include "am/buildprocessing/sylvaro/SylvaroBuildInstance.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace SylvaroProcessing
{

/// Runs its exporters in order, each on its share of the progress; every exporter runs whatever the
/// earlier ones returned, and the result is true only when all succeeded (an empty collection: true).
class ExporterCollection : public IExporter
{
public:
    ExporterCollection() = default;
    ExporterCollection(std::initializer_list<std::shared_ptr<IExporter>> exporters) : m_exporters(exporters) {}
    explicit ExporterCollection(std::shared_ptr<IExporter> const& exporter) : m_exporters{exporter} {}
    explicit ExporterCollection(std::vector<std::shared_ptr<IExporter>> const& exporters) : m_exporters(exporters) {}

    void AddExporter(std::shared_ptr<IExporter> const& exporter) { m_exporters.push_back(exporter); }

    bool Export(std::vector<std::shared_ptr<BuildInstance>>& instances, boost::filesystem::path folder,
                std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress) override;

private:
    std::vector<std::shared_ptr<IExporter>> m_exporters;
};

/// "SliceStacks.TrevQRX" in the folder: one part without mesh per build instance with a non-empty
/// first stack, named "SliceStack_Part_" and the instance's name. False for an empty folder path or a
/// failed write.
class TrevQRXSliceStackExporter : public IExporter
{
public:
    static constexpr char const* FileName = "SliceStacks.TrevQRX";
    bool Export(std::vector<std::shared_ptr<BuildInstance>>& instances, boost::filesystem::path folder,
                std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress) override;
};

/// "Platform.TrevQRX" in the folder: one part per build instance, holding a copy of its mesh (none
/// without one), named with the instance's name. False for an empty folder path or a failed write.
class PlatformExporter : public IExporter
{
public:
    static constexpr char const* FileName = "Platform.TrevQRX";
    bool Export(std::vector<std::shared_ptr<BuildInstance>>& instances, boost::filesystem::path folder,
                std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress) override;
};

/// Clears the layers of a support instance's first stack between every (count + 1)-th one: a layer at
/// z > 0 that is not a multiple of thickness x (count + 1) is emptied (it stays in the stack). Other
/// instances, a count of 0 and a stack without thickness are left alone.
class SkipSupportLayers : public ISlicedBuildInstanceProcessor
{
public:
    explicit SkipSupportLayers(std::uint64_t count) : m_count(count) {}
    void Operate(BuildInstance& instance) override;

private:
    std::uint64_t m_count;
};

} // namespace SylvaroProcessing
