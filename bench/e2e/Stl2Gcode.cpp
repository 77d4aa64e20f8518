// stl2gcode: one STL file to one G-code file through the SDK, the way the build processor's G-code job
// runs it, without server, channel or project file.
//
//   stl2gcode INPUT.stl OUTPUT.gcode [--bed X Y Z] [--threads N] [--no-repair] [--repaired-stl FILE]
//             [--retract] [--speed KIND=MM_S ...]
//
// --threads sets the process-wide thread settings (at most N threads; 1 turns several threads off);
// without it every core the process may run on is used. The G-code does not depend on the count.
// Before it becomes a part the mesh is analysed as TrevBuilder's import does, and repaired when the
// analysis finds open edges, wrongly oriented or collapsed triangles (not with --no-repair); what the
// repair changed is printed; --repaired-stl writes the mesh as it is handed to the slicer. The part is
// named after the file. The mesh becomes the unique part of a build database with one part instance on
// one platform, its box centred on the bed (default 200 x 200 x 200 mm) and resting on z = 0. The
// strategy is the profile database's built-in defaults, named, with 20 % infill, a skirt and no
// supports; --retract and --speed change them (DriverOptions.h). Exit status 0 when the G-code file is
// written; 1 when the operator fails or logs an error; 2 for a bad command line or an STL that cannot be
// read (or is empty).

#include "DriverOptions.h"
#include "am/buildparams/fabrivo/NordaxParametersConverter.h"
#include "am/buildparams/fabrivo/NozzleSettings.h"
#include "am/buildparams/fabrivo/ParameterDatabase.h"
#include "am/buildparams/fabrivo/TotalBuildProfile.h"
#include "am/buildprocessing/FabrivoOperatorProcessing.h"
#include "am/buildprocessing/IOperatorProcessingEventsHandler.h"
#include "am/common/properties/PersistentProperties.h"
#include "am/qrxdatabase/Database.h"
#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/Platform.h"
#include "app/import/StlRepair.h"
#include "common/shared/MInternalUnits.h"
#include "common/threads/Manager.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/io/MStlBaseFileUtilities.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace
{

char const* const kProfile = "Default";

/// Logs to standard error; an error-level message marks the run failed; HandleError throws.
class Handler : public GenericProcessing::IOperatorProcessingEventsHandler
{
public:
    explicit Handler(bool& failed) : m_failed(failed) {}

    void LogMessage(ELogLevel level, std::string const& text) override
    {
        static char const* const names[] = {"fatal", "error", "warning", "info", "debug", "trace"};
        if (level < Fatal || level > Trace)
            return;
        if (level <= Error)
            m_failed = true;
        if (level <= Info)
            std::fprintf(stderr, "stl2gcode: %s: %s\n", names[level], text.c_str());
    }
    void HandleError(std::string const& text) override
    {
        m_failed = true;
        throw std::runtime_error(text);
    }
    bool ReportProgress(std::string const&, float) override { return true; }

private:
    bool& m_failed;
};

long ToInternal(double mm)
{
    return static_cast<long>(mm * TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm());
}

/// The built-in defaults under the name every profile type of the platform refers to, with the three
/// changes of this driver.
void AddProfiles(FabrivoBuildParameters::ParameterDatabase& database)
{
    database.GetSlicing().GetProfile(kProfile, true);
    database.GetStrategy().GetProfile(kProfile, true)->Infill.Density = 20.0;
    auto* support = database.GetSupport().GetProfile(kProfile, true);
    support->Skirt.Enabled = true;
    support->Supports.Enabled = false;
    database.GetMaterial().GetProfile(kProfile, true);
}

/// The nozzle settings of a single-nozzle job on nozzle 1 with the named material.
FabrivoDuzedIzirovora::NozzleSettings NozzleSettingsFor(FabrivoBuildParameters::ParameterDatabase const& database)
{
    FabrivoDuzedIzirovora::NozzleSettings settings;
    settings.UseNozzle1 = true;
    settings.UseNozzle2 = false;
    settings.PrintMode = FabrivoDuzedIzirovora::SingleNozzle;
    settings.UseBed = false;
    settings.Nozzle1Material = kProfile;
    settings.Nozzle2Material = kProfile;
    settings.Nozzle2Temperature = 0.0;
    auto const* material = database.GetMaterial().GetProfile(kProfile);
    settings.Nozzle1Temperature = material->ExtrusionTemperature;
    for (auto const& point : material->BedTemperatureControl.DataPoints)
        if (point.BedTemperature > 0.0)
            settings.UseBed = true;
    return FabrivoDuzedIzirovora::NordaxPrinterSettingsHelper::AdjustNozzleSettings(database, settings);
}

void PrintQuality(char const* when, MStlBase const& mesh, PartInfo::Quality const& quality, std::uint64_t collapsed)
{
    std::fprintf(stderr,
                 "stl2gcode: %s: %lu facets, %llu open edges, %llu facets facing the wrong way, %llu collapsed "
                 "facets, %llu shells\n",
                 when, mesh.GetNumTriangles(), (unsigned long long)quality.badEdges,
                 (unsigned long long)quality.invertedNormals, (unsigned long long)collapsed,
                 (unsigned long long)quality.shells);
}

/// Analyses the mesh and, when it is not clean, repairs it as the import's automatic repair does.
/// False (with the message printed) when the analysis or the repair failed.
bool AnalyseAndRepair(MStlBase& mesh, std::string const& part)
{
    namespace Import = TrevBuilder::Import;
    PartInfo::Quality quality;
    Import::RepairResult result = Import::AnalyzeStl(mesh, quality);
    std::uint64_t collapsed = Import::CountCollapsedTriangles(mesh);
    if (!result.Ok())
    {
        std::fprintf(stderr, "stl2gcode: %s: %s\n", part.c_str(), result.error.c_str());
        return false;
    }
    PrintQuality("analysis", mesh, quality, collapsed);
    if (quality.IsBuildable() && collapsed == 0)
        return true;

    Import::FixParameters parameters = Import::AutofixParameters();
    Import::FixReport report;
    result = Import::FixStl(mesh, parameters, report);
    if (!result.Ok())
    {
        std::fprintf(stderr, "stl2gcode: %s: %s\n", part.c_str(), result.error.c_str());
        return false;
    }
    std::fprintf(stderr,
                 "stl2gcode: repair: %llu facets flipped, %llu collapsed facets removed, %llu open edges "
                 "stitched (tolerance %.4f mm), 0 holes filled; %llu facets before, %llu after\n",
                 (unsigned long long)report.flipped, (unsigned long long)report.collapsed,
                 (unsigned long long)report.EdgesStitched(),
                 double(report.stitchTolerance) /
                     TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm(),
                 (unsigned long long)report.trianglesBefore, (unsigned long long)report.trianglesAfter);
    result = Import::AnalyzeStl(mesh, quality);
    collapsed = Import::CountCollapsedTriangles(mesh);
    if (!result.Ok())
    {
        std::fprintf(stderr, "stl2gcode: %s: %s\n", part.c_str(), result.error.c_str());
        return false;
    }
    PrintQuality("after repair", mesh, quality, collapsed);
    if (quality.badEdges > 0)
        std::fprintf(stderr, "stl2gcode: warning: %s stays open after repair: %llu open edges\n", part.c_str(),
                     (unsigned long long)quality.badEdges);
    return true;
}

int Run(std::string const& input, std::string const& output, double const bed[3], bool repair,
        std::string const& repaired, Stl2Gcode::DriverOptions const& options)
{
    std::string const name = std::filesystem::path(input).stem().string();
    std::string const part = "Part \"" + name + "\"";
    std::error_code error;
    if (std::filesystem::is_regular_file(input, error) && std::filesystem::file_size(input, error) == 0 && !error)
    {
        std::fprintf(stderr, "stl2gcode: %s: the file %s is empty\n", part.c_str(), input.c_str());
        return 2;
    }
    TrevAM::Database build;
    MStlBase* mesh = build.AddStl();
    if (!TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(mesh, input))
    {
        std::fprintf(stderr, "stl2gcode: %s: cannot read the STL file %s\n", part.c_str(), input.c_str());
        return 2;
    }
    if (mesh->GetNumTriangles() == 0)
    {
        std::fprintf(stderr, "stl2gcode: %s: the file %s holds no facets\n", part.c_str(), input.c_str());
        return 2;
    }
    if (repair && !AnalyseAndRepair(*mesh, part))
        return 1;
    if (!repaired.empty() && !TrevSDK::Triangles::IO::MStlBaseFileUtilities::WriteStlMM(mesh, repaired))
    {
        std::fprintf(stderr, "stl2gcode: cannot write the repaired mesh to %s\n", repaired.c_str());
        return 1;
    }
    mesh->GetProperties().SetIsSupposedSolid(true);

    std::shared_ptr<TrevAM::Platform> platform = build.AddPlatform();
    TrevAM::PartInstance* instance = platform->AddPartInstance(mesh);
    instance->SetName(name);
    instance->GetQRXProperties()->SetProperty<std::string>(FabrivoBuildParameters::Properties::SelectedNozzle,
                                                           "Nozzle 1");
    long box[6];
    instance->CalculateBoundingBoxInWorld(box[0], box[1], box[2], box[3], box[4], box[5], true, false);
    instance->Translate(ToInternal(bed[0] / 2) - (box[0] + box[3]) / 2, ToInternal(bed[1] / 2) - (box[1] + box[4]) / 2,
                        -box[2]);

    FabrivoBuildParameters::ParameterDatabase profiles;
    AddProfiles(profiles);
    Stl2Gcode::ApplyDriverOptions(options, profiles, kProfile);
    auto& platformSetting = profiles.GetMachineSettings().PlatformSetting;
    platformSetting.MaximumPrintVolume.Width = bed[0];
    platformSetting.MaximumPrintVolume.Depth = bed[1];
    platformSetting.MaximumPrintVolume.Height = bed[2];
    platformSetting.PlatformPosition.MinimumX = 0.0;
    platformSetting.PlatformPosition.MinimumY = 0.0;
    for (char const* key : {FabrivoBuildParameters::Properties::ProfileSlice,
                            FabrivoBuildParameters::Properties::ProfileSupport,
                            FabrivoBuildParameters::Properties::ProfileStrategy})
        platform->GetQRXProperties()->SetProperty<std::string>(key, kProfile);

    FabrivoDuzedIzirovora::NozzleSettings const nozzles = NozzleSettingsFor(profiles);
    FabrivoProcessing::OperatorProcessing processing(profiles, nozzles);
    processing.SetParametersConverter(
        std::make_shared<FabrivoDuzedIzirovora::NordaxParametersConverter>(profiles, nozzles));
    processing.SetPlatform(platform);
    processing.SetOutputFilePath(output);
    processing.SetOutputTrevQRXSlicesFilePath(std::string());
    processing.SetPlatformBoundingBox(
        M3DBoundingBox<long>(0, ToInternal(bed[0]), 0, ToInternal(bed[1]), 0, ToInternal(bed[2])));
    // The mesh is not used after slicing: the toolpaths are made without it in memory.
    processing.SetReleaseMeshesAfterSlicing(true);
    bool failed = false;
    processing.SetEventHandler(new Handler(failed));
    try
    {
        processing.Operate();
    }
    catch (std::exception const& e)
    {
        std::fprintf(stderr, "stl2gcode: %s\n", e.what());
        return 1;
    }
    return failed ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    double bed[3] = {200.0, 200.0, 200.0};
    bool repair = true;
    std::string repaired;
    std::string paths[2];
    int numPaths = 0;
    Stl2Gcode::DriverOptions options;
    std::string optionError;
    for (int i = 1; i < argc; ++i)
    {
        std::string const arg = argv[i];
        if (arg == "--bed" && i + 3 < argc)
        {
            for (int k = 0; k < 3; ++k)
            {
                char* end = nullptr;
                bed[k] = std::strtod(argv[++i], &end);
                if (*end != '\0' || !(bed[k] > 0.0) || bed[k] > 1e5)
                {
                    std::fprintf(stderr, "stl2gcode: bad bed size %s\n", argv[i]);
                    return 2;
                }
            }
        }
        else if (arg == "--threads" && i + 1 < argc)
        {
            char* end = nullptr;
            long const threads = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || threads < 1 || threads > 4096)
            {
                std::fprintf(stderr, "stl2gcode: bad thread count %s (1 to 4096)\n", argv[i]);
                return 2;
            }
            // One thread turns the several-thread mode off; more set the maximum.
            TrevSDK::Common::Threads::Manager::SetThreadMode(threads > 1);
            TrevSDK::Common::Threads::Manager::SetMaximumNumberOfThreads(static_cast<unsigned long>(threads));
        }
        else if (arg == "--no-repair")
            repair = false;
        else if (arg == "--repaired-stl" && i + 1 < argc)
            repaired = argv[++i];
        else if (Stl2Gcode::ReadDriverOption(argc, argv, i, options, optionError))
        {
            if (!optionError.empty())
            {
                std::fprintf(stderr, "stl2gcode: %s\n", optionError.c_str());
                return 2;
            }
        }
        else if (numPaths < 2 && !arg.empty() && arg[0] != '-')
            paths[numPaths++] = arg;
        else
            numPaths = 3;
    }
    if (numPaths != 2)
    {
        std::fprintf(stderr,
                     "usage: stl2gcode INPUT.stl OUTPUT.gcode [--bed X Y Z] [--threads N] [--no-repair] "
                     "[--repaired-stl FILE] %s\n",
                     Stl2Gcode::DriverOptionsUsage());
        return 2;
    }
    try
    {
        return Run(paths[0], paths[1], bed, repair, repaired, options);
    }
    catch (std::exception const& e)
    {
        std::fprintf(stderr, "stl2gcode: %s\n", e.what());
        return 1;
    }
}
