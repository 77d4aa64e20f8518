/*
 * Writes finished build instances to files and thins out support layers. ExporterCollection passes
 * the same instances and folder to its exporters in turn, while the two file exporters each fill a
 * local database with one platform and let a QRXFileWriter store it under the folder.
 * SkipSupportLayers is a separate step that edits the slice stack of an instance in place, so it
 * has to run before an export that should show its effect.
 */
#include "am/buildprocessing/sylvaro/SylvaroExporters.h"

#include "am/qrxdatabase/Database.h"
#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/Platform.h"
#include "am/qrxdatabase/UniquePart.h"
#include "am/qrxfileio/QRXFileWriter.h"
#include "common/progress/ProgressReporters.h"
#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "triangles/data/mesh/MStlBase.h"

namespace SylvaroProcessing
{

namespace
{

/// A unique part named `name` with one instance of the same name on `platform`.
std::shared_ptr<TrevAM::UniquePart> AddPart(TrevAM::Database& database, TrevAM::Platform& platform,
                                            std::string const& name)
{
    std::shared_ptr<TrevAM::UniquePart> part = database.AddUniquePart();
    // The part starts without a mesh; PlatformExporter sets one afterwards where the instance has
    // it.
    part->SetStl(nullptr, false);
    part->SetName(name);
    platform.AddPartInstance(part)->SetName(name);
    return part;
}

} // namespace

bool ExporterCollection::Export(std::vector<std::shared_ptr<BuildInstance>>& instances, boost::filesystem::path folder,
                                std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress)
{
    // Having no exporters counts as success, and returning here also keeps the share below from
    // dividing by zero.
    if (m_exporters.empty())
        return true;
    TrevSDK::Common::BranchingProgressReporter reporter(progress, "SylvaroProcessing::ExporterCollection::Export",
                                                        true);
    double const share = 1.0 / double(m_exporters.size());
    bool all = true;
    for (auto const& exporter : m_exporters)
    {
        // The result is stored before it is combined, so a failing exporter does not keep later
        // ones from running. A null exporter counts as a failure. With four exporters, each gets a
        // quarter of the progress.
        bool const done = exporter && exporter->Export(instances, folder, reporter.CreateNestedDelegate(share));
        all = all && done;
    }
    return all;
}

bool TrevQRXSliceStackExporter::Export(std::vector<std::shared_ptr<BuildInstance>>& instances,
                                       boost::filesystem::path folder,
                                       std::shared_ptr<TrevSDK::Common::IProgressDelegate>)
{
    if (folder.empty())
        return false;
    boost::filesystem::path const target = folder / FileName;
    TrevAM::Database database;
    std::shared_ptr<TrevAM::Platform> platform = database.AddPlatform();
    for (auto const& instance : instances)
    {
        // An instance without a filled first stack is left out but does not fail the export: three
        // instances, one of them unsliced, give a file with two parts.
        if (!instance || instance->m_sliceStacks.empty() || !instance->m_sliceStacks.front() ||
            instance->m_sliceStacks.front()->GetNumSlices() == 0)
            continue;
        auto part = AddPart(database, *platform, "SliceStack_Part_" + instance->m_name);
        // The stack is passed as a raw pointer while the instance goes on owning it, so the
        // instances must stay alive until the file is written.
        part->SetSliceStack(instance->m_sliceStacks.front().get(), false);
    }
    TrevAM::QRXFileWriter writer;
    writer.IdentifyAs(TrevAM::QRXFileProductNames::TrevQRX, 2, 0);
    writer.m_database = &database;
    return writer.WriteFile(target.string());
}

bool PlatformExporter::Export(std::vector<std::shared_ptr<BuildInstance>>& instances, boost::filesystem::path folder,
                              std::shared_ptr<TrevSDK::Common::IProgressDelegate>)
{
    if (folder.empty())
        return false;
    boost::filesystem::path const target = folder / FileName;
    TrevAM::Database database;
    std::shared_ptr<TrevAM::Platform> platform = database.AddPlatform();
    for (auto const& instance : instances)
    {
        if (!instance)
            continue;
        auto part = AddPart(database, *platform, instance->m_name);
        MStlBase const* mesh = instance->m_partInstance != nullptr ? instance->m_partInstance->GetStl() : nullptr;
        // An instance without a mesh still appears in the file as a named part. Where there is a
        // mesh, a copy is handed over, which leaves the mesh of the build platform out of this
        // database.
        if (mesh != nullptr)
            part->SetStl(new MStlBase(*mesh), true);
    }
    TrevAM::QRXFileWriter writer;
    writer.m_database = &database;
    return writer.WriteFile(target.string());
}

void SkipSupportLayers::Operate(BuildInstance& instance)
{
    if (!instance.m_isSupport || m_count == 0 || instance.m_sliceStacks.empty() || !instance.m_sliceStacks.front())
        return;
    M2DSliceStack& stack = *instance.m_sliceStacks.front();
    long const thickness = stack.GetSliceThickness();
    // A thickness of zero would make the period zero and the remainder below a division by zero.
    if (thickness <= 0)
        return;
    // One layer is kept after every m_count skipped ones. With thickness 1000 and m_count 2 the
    // period is 3000: the slices at 1000 and 2000 are emptied and the one at 3000 stays.
    std::uint64_t const period = std::uint64_t(thickness) * (m_count + 1);
    for (unsigned long i = 0; i < stack.GetNumSlices(); ++i)
    {
        long const z = stack.GetSliceZPosition(i);
        // Slices at or below zero are kept. Testing the sign first also stops a negative height
        // from turning into a huge unsigned number. Slices are emptied rather than removed, so the
        // indices of the loop stay valid.
        if (z > 0 && std::uint64_t(z) % period != 0)
            if (M2DSlice* slice = stack.GetSlice(i))
                slice->Clear();
    }
}

} // namespace SylvaroProcessing
