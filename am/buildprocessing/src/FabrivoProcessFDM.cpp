#include "am/buildprocessing/BoundingBoxUtilities.h"
#include "am/buildprocessing/FabrivoOperatorProcessing.h"

#include "RunEnded.h"

#include "am/build/BuildProject.h"
#include "am/build/OperatorExportGcode.h"
#include "am/build/OperatorProcessing.h"
#include "am/common/properties/PersistentProperties.h"
#include "am/qrxdatabase/PartInstance.h"

#include "common/memory/MSharedMemoryBlockPool.h"
#include "common/shared/MInternalUnits.h"
#include "common/shared/MUnit.h"
#include "common/string/StringConversion.h"
#include "slices/processing/M2DSliceOperatorOffsetCorrector.h"
#include "slices/processingvroni/M2DSliceCenterLineCalculator.h"
#include "slices/slicedata/M2DSliceStack.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdint>
#include <stdexcept>

namespace FabrivoProcessing
{

using Handler = GenericProcessing::IOperatorProcessingEventsHandler;

namespace
{

/// The nozzle a part instance asks for ("Nozzle 1", "Nozzle 2"), empty when it names none.
std::string SelectedNozzle(TrevAM::PartInstance const& instance)
{
    PersistentProperties const* properties = instance.GetQRXProperties();
    std::string const* name = properties != nullptr
                                  ? properties->GetProperty<std::string>(FabrivoBuildParameters::Properties::SelectedNozzle)
                                  : nullptr;
    return name != nullptr ? *name : std::string();
}

/// The number of build layers between the lowest and the highest slice of all parts.
long LayerCount(std::vector<FDMProcessing::DataInstance> const& instances, std::int64_t thickness)
{
    if (thickness <= 0)
        throw std::invalid_argument("The slice thickness of the slicing profile must be positive.");
    std::int64_t zMax = std::numeric_limits<std::int64_t>::min();
    std::int64_t zMin = std::numeric_limits<std::int64_t>::max();
    for (auto const& instance : instances)
    {
        if (!FDMProcessing::HasLayers(instance.m_slices))
            continue;
        zMax = std::max<std::int64_t>(zMax, instance.m_slices->GetZMax());
        zMin = std::min<std::int64_t>(zMin, instance.m_slices->GetZMin());
    }
    if (zMin > zMax)
        return 0;
    return long((zMax - zMin) / thickness + 1);
}

bool IdleOverrideEnabled(FabrivoBuildParameters::ParameterDatabase const& database, std::string const& material)
{
    // A material the database does not know counts as one without idle override.
    auto const* profile = database.GetMaterial().GetProfile(material);
    return profile != nullptr && profile->IdleOverride.Enabled;
}

/// The x and y of the platform box in millimetres; an axis the box leaves open stays open.
GCodeProfile::MoveArea MoveArea(M3DBoundingBox<long> const& box)
{
    double const unitsPerMm = TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
    GCodeProfile::MoveArea area;
    area.minX = double(box[0]) / unitsPerMm;
    area.maxX = double(box[1]) / unitsPerMm;
    area.minY = double(box[2]) / unitsPerMm;
    area.maxY = double(box[3]) / unitsPerMm;
    return area;
}

bool InsideBox(M3DBoundingBox<long> const& box, long x, long y)
{
    return box[0] <= x && x <= box[1] && box[2] <= y && y <= box[3] && box[4] <= 0 && 0 <= box[5];
}

} // namespace

void OperatorProcessing::_CalculateParkPositionForIdleOverride(double& x, double& y)
{
    if (!m_nozzleSettings.UseNozzle1 || !m_nozzleSettings.UseNozzle2)
        return;
    if (!IdleOverrideEnabled(m_database, m_nozzleSettings.Nozzle1Material) &&
        !IdleOverrideEnabled(m_database, m_nozzleSettings.Nozzle2Material))
        return;

    std::vector<boost::shared_ptr<M2DSliceStack>> stacks;
    for (auto const& instance : m_buildInstances)
        stacks.insert(stacks.end(), instance->m_sliceStacks.begin(), instance->m_sliceStacks.end());
    M2DSliceXYArea area = M2DSiceUtilities::BoundingBox::GetCombinedBoundingRectangle(stacks);
    M2DSiceUtilities::BoundingBox::Extend(area, long(std::lround(MUnit::_ConvertMmToStlUnits(10))));

    for (bool const opposite : {false, true})
    {
        long px = 0, py = 0;
        M2DSiceUtilities::BoundingBox::GetMiddleOfTheLongestSidePoint(px, py, area, opposite);
        if (InsideBox(m_platformBox, px, py))
        {
            x = MUnit::_ConvertStlUnitsToMm(double(px));
            y = MUnit::_ConvertStlUnitsToMm(double(py));
            return;
        }
    }
    _Fail("Please try turn off idle override. Can't find park position for this platform.");
}

void OperatorProcessing::_ReleasePartSlices(FDMProcessing::BuildProject& project)
{
    // The toolpaths, the lowest slice, the raft, the brim and the skirt are made from the part slices;
    // the G-code file and the preview are made from those, so the slices go before the writing starts.
    for (auto& data : project.m_instances)
    {
        data.m_slicesSupport.reset();
        data.m_slices.reset();
    }
    for (auto const& instance : m_buildInstances)
        instance->m_sliceStacks.clear();
    // Their contour points and the graphs of the offsets sit idle in the shared block pool; the
    // writer needs other memory.
    MMemoryPool::GetGlobalSharedMemoryBlockPool().ReleaseUnused();
}

void OperatorProcessing::_ProcessFDM()
{
    _Log(Handler::Info, "Exporting gcode files...");

    // Not set by the park-position step when none is needed; the converter only uses them in
    // idle-override moves.
    double parkX = 0.0;
    double parkY = 0.0;
    _CalculateParkPositionForIdleOverride(parkX, parkY);

    try
    {
        std::vector<FDMProcessing::DataInstance> dataInstances;
        for (auto const& instance : m_buildInstances)
            for (auto const& stack : instance->m_sliceStacks)
            {
                FDMProcessing::DataInstance data;
                data.m_slices = stack;
                std::string const nozzle = SelectedNozzle(*instance->m_partInstance);
                if (nozzle != "Nozzle 1" && nozzle != "Nozzle 2")
                    _Log(Handler::Warning, "Nozzle index is not specified for one of the parts.");
                FabrivoDuzedIzirovora::ParametersConverter::ProcessingParameters parameters;
                parameters.NozzleIndex = nozzle == "Nozzle 2" ? 2 : 1;
                parameters.NumLayers = 0;
                parameters.ParkPositionX = parkX;
                parameters.ParkPositionY = parkY;
                data.m_strategy = *m_converter->CreateGenericFDMParams(m_profile, parameters);
                dataInstances.push_back(std::move(data));
            }
        // Every part was left out or failed to slice: there is nothing to measure or print.
        if (dataInstances.empty())
            throw std::runtime_error("No printable part on the platform.");

        FabrivoDuzedIzirovora::ParametersConverter::ProcessingParameters global;
        global.NozzleIndex = 1;
        global.NumLayers = LayerCount(dataInstances, m_profile.Slicing->Thickness);
        global.ParkPositionX = parkX;
        global.ParkPositionY = parkY;
        GenericBuildParametersFDM::TotalStrategy const strategy = *m_converter->CreateGenericFDMParams(m_profile, global);

        FDMProcessing::BuildProject project;
        project.m_strategy = strategy;
        project.m_instances = std::move(dataInstances);

        FDMProcessing::OperatorProcessing::Options options;
        options.m_globalSupport = strategy.SupportAndRaft.Support.Enabled;

        auto const& process = strategy.ProcessAndMaterial.Process;
        if (process.ReduceNozzleSwitches && process.AuxiliaryStructure.Enabled)
        {
            project.AddAuxiliaryStructure(m_platformBox, process.AuxiliaryStructure);
            if (m_profile.Support)
                m_profile.Support->Skirt.Enabled = false;
        }

        auto factory = boost::make_shared<M2DSliceUtilities::MedialAxisCalculatorFactoryFDM>();
        M2DSliceOperatorOffsetCorrector::SetDefaultMedialAxisCalculatorFactory(factory);
        boost::shared_ptr<M2DSliceMedialAxis::ICalculator> calculator = factory->CreateMedialAxisCalculator();

        auto delegate = _ProgressDelegate("Exporting gcode file", 0.6f, 0.9f);
        FDMProcessing::OperatorProcessing toolpaths;
        toolpaths.SetProject(&project);
        toolpaths.SetOptions(options);
        toolpaths.SetMedialAxisCalculator(calculator);
        if (!toolpaths.Operate(delegate))
            return;
        _ReleasePartSlices(project);

        FDMProcessing::OperatorExportGcode exporter;
        exporter.SetProject(&project);
        // The parts were checked against the platform before slicing; what the toolpaths add around
        // them (skirt, brim, raft) is checked move by move as it is written.
        if (m_profile.Slicing->advanced.abortOnOutOfBounds)
            exporter.SetMoveArea(MoveArea(m_platformBox));
        if (!exporter.WriteFile(m_outputPath))
            throw std::runtime_error(exporter.GetError());

        if (m_profile.Slicing->ExportTrevQRXSlices)
            _ExportTrevQRXSlices(project);

        _Log(Handler::Info, "Gcode file generated successfully...");
    }
    catch (std::exception const& error)
    {
        std::string const message =
            "Failed to generate gcode file: " + StringConversion::ConvertMultiByteStringToTrevString(error.what());
        _Log(Handler::Error, message);
        // A failed conversion, toolpath step or write must not pass for a finished job.
        _Fail(message);
    }
}

} // namespace FabrivoProcessing
