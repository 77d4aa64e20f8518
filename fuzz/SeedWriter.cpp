// Writes files of the readers that have a writer of their own, through those writers, as the starting
// inputs of the fuzz targets: TrevFuzz.SeedWriter <folder> <stl file> <plain layer file>. make-seeds.py
// calls it and turns the files into seeds (a reader byte in front, the XML of archives beside them).
//
//   <folder>/layers/    one small layer file per format, named after its file-type code (0.layers ...),
//                       and the compressed container of <plain layer file>, a plain sectioned layer
//                       file (container.layers)
//   <folder>/params/    the FDM parameter database and the printer profile file, plain and archive
//   <folder>/families/  a database of each machine family (EOS, metal, SLM, Michelin, Objet, Baoyan, managed),
//                       plain and archive, named after the family byte of TrevFuzz.ParamFamilies
//   <folder>/machines/  the Concept Laser parameter file and the MTT parameter file (an archive)
//   <folder>/project/   project files of the mesh in <stl file>, plain and archive, each mesh storage
#include "am/buildparams/Documents.h"
#include "am/buildparams/eos/ParameterDatabase.h"
#include "am/buildparams/fabrivo/ParameterDatabase.h"
#include "am/buildparams/fdm/ParameterDatabase.h"
#include "am/buildparams/metal/ParameterDatabase.h"
#include "am/buildparams/michelin/ParameterDatabase.h"
#include "am/buildparams/baoyan/ParameterDatabase.h"
#include "am/buildparams/managed/ParameterFiles.h"
#include "am/buildparams/managed/sample/SampleParameters.h"
#include "am/buildparams/objet/ObjetBuildParameters.h"
#include "am/buildparams/slm/ParameterDatabase.h"
#include "am/common/properties/IndexedProperties.h"
#include "am/common/properties/PersistentProperties.h"
#include "am/machines/cl/MCLParameters.h"
#include "am/machines/mtt/MTTParameterFile.h"
#include "am/sliceio/M2DSliceContainerIO.h"
#include "am/sliceio/M2DSliceIOCompressor.h"
#include "am/sliceio/M2DSliceIOFactory.h"
#include "am/sliceio/M2DSliceIO_bltlc.h"
#include "am/sliceio/M2DSliceIO_mtt.h"
#include "common/filesystem/MFile.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/io/MStlBaseFileUtilities.h"
#include "triangles/io/project/TrevSaxProject.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Counts the files that could not be written; each one is named on stderr.
class Failures
{
public:
    void Check(bool ok, std::string const& what)
    {
        if (!ok)
        {
            std::fprintf(stderr, "TrevFuzz.SeedWriter: could not write %s\n", what.c_str());
            ++_count;
        }
    }
    bool Any() const { return _count > 0; }

private:
    int _count = 0;
};

std::string In(std::string const& folder, std::string const& name)
{
    std::filesystem::create_directories(folder);
    return (std::filesystem::path(folder) / name).string();
}

// Three layers of an outer square with a hole, an open polyline and two hatch vectors, internal units.
// With `borderChain` each layer also holds the outer square as a chain of border vectors.
std::unique_ptr<M2DSliceStack> SmallStack(bool borderChain = false)
{
    auto stack = std::make_unique<M2DSliceStack>(e2DSliceStackCachingNoTempFiles);
    stack->GetProperties()->SetProperty<long>("PartID", 3);
    stack->GetProperties()->SetProperty<std::string>("PartName", "seed");
    std::vector<std::pair<std::vector<std::pair<long, long>>, bool>> const contours{
        {{{10000, 10000}, {30000, 10000}, {30000, 30000}, {10000, 30000}}, true},
        {{{12000, 12000}, {12000, 18000}, {18000, 18000}, {18000, 12000}}, true},
        {{{40000, 1000}, {45000, 3000}, {50000, 1000}}, false}};
    for (long i = 0; i < 3; ++i)
    {
        M2DSlice& slice = *stack->AddSlicePosition(1000 * (i + 1));
        auto border = slice.GetBorderUpdate();
        for (std::size_t k = 0; k < contours.size(); ++k)
        {
            M2DSliceContour* c = border->AddNewContour();
            for (auto const& [x, y] : contours[k].first)
                c->AppendPoint(x, y);
            c->SetClosed(contours[k].second);
            c->SetOuter(k == 0);
        }
        auto vectors = slice.GetVectorsUpdate();
        M2DSliceVectorBlock* block = vectors->AddNewBlock();
        M2DSliceVectorTypeInfo hatching(e2DSliceVectorTypeHatching);
        if (borderChain)
        {
            // Layer files that carry each block's part and build style need both set.
            hatching.SetIndex(e2DSliceVectorTypeIndexModel, 3);
            hatching.SetIndex(e2DSliceVectorTypeIndexProcessParameters, 3);
        }
        block->SetTypeInfo(hatching);
        block->emplace_back(11000, 11000, 29000, 11000);
        block->emplace_back(11000, 13000, 29000, 13000);
        if (borderChain)
        {
            M2DSliceVectorBlock* border = vectors->AddNewBlock();
            M2DSliceVectorTypeInfo info(e2DSliceVectorTypeBorder);
            info.SetIndex(e2DSliceVectorTypeIndexModel, 3);
            info.SetIndex(e2DSliceVectorTypeIndexProcessParameters, 3);
            border->SetTypeInfo(info);
            border->emplace_back(10000, 10000, 30000, 10000);
            border->emplace_back(30000, 10000, 30000, 30000);
            border->emplace_back(30000, 30000, 10000, 10000);
        }
    }
    return stack;
}

// The MTT files of the small stack's hatches and its outer square as a border chain: plain (51.layers) and
// compressed (51c.layers).
void WriteMttFiles(std::string const& folder, Failures& failures)
{
    auto stack = SmallStack(true);
    PersistentProperties& p = *stack->GetProperties();
    p.SetProperty<bool>("IsSupport", false);
    p.SetProperty<bool>("IsVolumeSupport", false);
    PersistentProperties& style = *p._AddProperty<IndexedProperties<PersistentProperties>>("SLMBuildStyles", false)
                                       .AddProperty();
    for (char const* name : {"SLMBuildStyleID", "PointDistance", "ExposureTime", "LaserIndex"})
        style.SetProperty<long>(name, 3);
    for (char const* name : {"LaserFocus", "LaserPower", "LaserSpeed", "LaserPowerFactor", "LaserSpeedFactor"})
        style.SetProperty<float>(name, 1.0f);
    for (bool compressed : {false, true})
    {
        auto format = boost::shared_ptr<I2DSliceIO>(new M2DSliceIO_mtt(compressed));
        M2DSliceContainerIO io(format);
        std::string const path = In(folder, compressed ? "51c.layers" : "51.layers");
        failures.Check(io.WriteContainer(*stack, path, 10000, 1, nullptr), path);
    }
    // The same stack as SLM files, plain (47.layers) and compressed (48.layers).
    stack->SetSliceThickness(1000);
    for (unsigned short code : {47, 48})
    {
        M2DSliceContainerIO io(code);
        std::string const path = In(folder, std::to_string(code) + ".layers");
        failures.Check(io.WriteContainer(*stack, path, 10000, 1, nullptr), path);
    }
}

void WriteLayerFiles(std::string const& folder, std::string const& sectioned, Failures& failures)
{
    auto const stack = SmallStack();
    // CLI long and short form, SLC, SLI, CLF, lmf; SLC keeps one internal unit per file unit.
    for (auto const& [code, resolution] :
         std::vector<std::pair<unsigned short, long>>{{0, 1000}, {35, 1000}, {4, 1}, {3, 1000}, {49, 1}, {44, 1}})
    {
        M2DSliceContainerIO io(code);
        std::string const path = In(folder, std::to_string(code) + ".layers");
        failures.Check(io.WriteContainer(*stack, path, 10000, resolution, nullptr), path);
    }
    MFile plain, container;
    std::string const path = In(folder, "container.layers");
    bool ok = plain.OPEN_READ(sectioned.c_str()) && container.OPEN_UPDATE(path.c_str());
    if (ok)
    {
        M2DSliceIOCompressor compressor;
        compressor.SetMTTInputFile(&plain);
        compressor.SetMTTOutputFile(&container);
        ok = compressor.StartCompression();
    }
    failures.Check(container.CLOSE() && ok, path);
    WriteMttFiles(folder, failures);
    // The BLT program plain (the fuzz target enciphers it itself) and the wza file.
    auto blt = boost::shared_ptr<I2DSliceIO>(new M2DSliceIO_bltlc());
    static_cast<M2DSliceIO_bltlc&>(*blt).SetMakeEncryption(false);
    for (auto [code, format] : std::vector<std::pair<unsigned short, boost::shared_ptr<I2DSliceIO>>>{
             {53, blt}, {54, M2DSliceIOFactory::GetSliceIO(54)}})
    {
        M2DSliceContainerIO io(format);
        std::string const layers = In(folder, std::to_string(code) + ".layers");
        failures.Check(io.WriteContainer(*stack, layers, 10000, 1, nullptr), layers);
    }
}

void WriteParameterFiles(std::string const& folder, Failures& failures)
{
    GenericBuildParametersFDM::ParameterDatabase fdm;
    fdm.GetProcessAndMaterial().GetProfile("PLA", true);
    fdm.GetResolution().GetProfile("Fine", true);
    fdm.GetToolpathPart().GetProfile("Strong", true);
    fdm.GetSupportAndRaft().GetProfile("Raft", true);
    FabrivoBuildParameters::ParameterDatabase printer;
    printer.GetSlicing().GetProfile("fine", true);
    printer.GetMaterial().GetProfile("PLA", true);
    printer.GetStrategy().GetProfile("Strong", true);
    printer.GetSupport().GetProfile("Raft", true);
    printer.GetProfiles().GetProfile("all", true);
    for (bool archive : {false, true})
    {
        std::string const form = archive ? "-archive" : "-plain";
        std::string const strategy = In(folder, "fdm" + form + ".xml");
        failures.Check(fdm.Save(strategy, archive), strategy);
        std::string const profiles = In(folder, "printer" + form + ".bpprof");
        failures.Check(printer.Save(profiles, archive), profiles);
    }
}

void WriteFamilyFiles(std::string const& folder, Failures& failures)
{
    EOSBuildParameters::ParameterDatabase eos;
    eos.GetSlicing().GetProfile("fine", true);
    eos.PostProcessEOS.GetProfile("parts", true)->filenameExtension = ".sli";
    eos.ParameterSetDetailsProfiles.GetProfile("steel", true)->exposureTypes = {"A", "B"};
    eos.GetProfiles().GetProfile("all", true)->postProcessProfileParts = "parts";
    MetalBuildParameters::ParameterDatabase metal;
    metal.GetSlicing().GetProfile("fine", true);
    metal.AddHatchingProfile("dense");
    metal.AddScanningProfile("fast", 2);
    metal.PlatformProfiles.GetProfile("flow", true)->buildOrder.buildOrder = 1;
    metal.GetProfiles().GetProfile("all", true)->platformProfileName = "flow";
    SLMBuildParameters::ParameterDatabase slm;
    SLMBuildParameters::ConvertMetalToSLMDatabase(metal, slm);
    MichelinBuildParameters::ParameterDatabase michelin;
    michelin.HatchingStrategies.GetProfile("cross", true)->hatching.Angle = 90;
    michelin.Build.GetProfile("part", true)->ScanningStrategyInstances.resize(2);
    michelin.ProfilesGroups.Groups.push_back({"group", "cross", true});
    michelin.GetProfiles().GetProfile("all", true)->BuildProfile = "part";
    ObjetBuildParameters::ObjetParameterDatabase objet;
    objet.GetProfiles().GetProfile("all", true);
    BaoyanBuildParameters::ParameterDatabase baoyan;
    baoyan.Strategies.GetProfile("fast", true)->Platform.outputParameters.GCode.raftEnabled = true;
    for (bool archive : {false, true})
    {
        std::string const form = archive ? "-archive.xml" : "-plain.xml";
        std::string path = In(folder, "0-eos" + form);
        failures.Check(eos.Save(path, archive), path);
        path = In(folder, "1-metal" + form);
        failures.Check(metal.Save(path, archive), path);
        path = In(folder, "2-slm" + form);
        failures.Check(GenericBuildParameters::SaveDocument(
                           path, archive, slm.RootTag,
                           [&slm] {
                               return new SLMBuildParameters::ParameterDatabaseSax(
                                   &slm, GenericBuildParameters::Units::Millimeter, nullptr);
                           }),
                       path);
        path = In(folder, "3-michelin" + form);
        failures.Check(michelin.Save(path, archive), path);
        path = In(folder, "4-objet" + form);
        failures.Check(objet.Save(path, archive), path);
        path = In(folder, "5-baoyan" + form);
        failures.Check(baoyan.Save(path, archive), path);
    }
    ManagedBPParameters::Sample::ParameterLayout const managedLayout(1);
    ManagedBPParameters::Sample::ParameterDatabase managed(&managedLayout);
    managed.PopulateDefault();
    std::string const managedPath = In(folder, "6-managed-plain.xml");
    failures.Check(ManagedBPParameters::WriteFile(managed, managedPath), managedPath);
}

void WriteMachineFiles(std::string const& folder, Failures& failures)
{
    MCLParameters cl;
    cl.m_name = "seed";
    cl.m_platform.m_buildReference = "job 1";
    cl.m_platform.m_quadrants.m_enabled = true;
    cl.GetComponentScanningParameters("A", true)->m_border.m_laserSpeed = 1200;
    MCLPostProcessParameters* post = cl.GetComponentPostProcessParameters("B", true);
    post->m_islands.Set(0, 12000, 21000);
    post->m_hatching.SetDistance(1234);
    std::string const clPath = In(folder, "cl.xml");
    failures.Check(cl.Save(clPath), clPath);

    MTTParameters mtt;
    mtt.m_name = "steel";
    mtt.m_id = "7";
    mtt.m_volume.m_contour.m_numPasses = 2;
    mtt.m_downfacing.m_enabled = false;
    std::string const mttPath = In(folder, "parameters.mtt");
    failures.Check(SaveMMTParameterFile(mttPath.c_str(), mtt), mttPath);
}

void WriteProjectFiles(std::string const& folder, std::string const& stl, Failures& failures)
{
    MStlBase mesh;
    if (!TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(&mesh, stl))
    {
        failures.Check(false, "project files: " + stl + " cannot be read");
        return;
    }
    mesh.SetName("seed");
    MMTransformMatrix shifted;
    shifted.MakeTransformation(MMPoint3d<double>(10.5, -2.0, 3.25), MMPoint3d<double>(0, 1, 0),
                               MMPoint3d<double>(-1, 0, 0), MMPoint3d<double>(0, 0, 1));
    for (auto mode : {MSaxStlOptions::eCompressionNone, MSaxStlOptions::eCompressionStructure})
        for (bool xml : {true, false})
        {
            TrevSaxProjectWriter writer;
            writer.SetStlCompression(mode);
            writer.AddStl(MStlBaseHandle(&mesh), shifted);
            std::string const path =
                In(folder, "project-" + std::to_string(int(mode)) + (xml ? ".xml" : ".qrx"));
            failures.Check(writer.Write(path, xml), path);
        }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: TrevFuzz.SeedWriter <folder> <stl file> <plain layer file>\n");
        return 2;
    }
    std::string const root = argv[1];
    Failures failures;
    WriteLayerFiles(root + "/layers", argv[3], failures);
    WriteParameterFiles(root + "/params", failures);
    WriteFamilyFiles(root + "/families", failures);
    WriteMachineFiles(root + "/machines", failures);
    WriteProjectFiles(root + "/project", argv[2], failures);
    return failures.Any() ? 1 : 0;
}
