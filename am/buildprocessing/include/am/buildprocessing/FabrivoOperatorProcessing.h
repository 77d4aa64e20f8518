#pragma once
// The printer family's FDM processing operator: one platform of a build database, the profile
// database and a job's nozzle settings in; one G-code file (and on request a print-preview file) out.

#include "am/buildprocessing/IOperatorProcessingEventsHandler.h"
#include "am/buildprocessing/OperatorProcessingEvents.h"

#include "am/buildparams/fabrivo/NozzleSettings.h"
#include "am/buildparams/fabrivo/ParameterDatabase.h"
#include "am/buildparams/fabrivo/ParametersConverter.h"
#include "am/buildparams/fabrivo/TotalBuildProfile.h"
#include "math/mathcore/M3DBoundingBox.h"

#include <boost/shared_ptr.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class M2DSliceStack;

namespace FDMProcessing
{
class BuildProject;
}

namespace TrevAM
{
class PartInstance;
class Platform;
} // namespace TrevAM

namespace TrevSDK::Common
{
class IProgressDelegate;
}

namespace FabrivoProcessing
{

/// Configured through its setters and run with `Operate`. Every failure goes through the event
/// handler's `HandleError`, which ends the run by throwing; warnings go to `LogMessage`; progress and
/// cancellation go through `ReportProgress` (slicing 0.15 to 0.60, toolpaths 0.6 to 0.9). One thread
/// at a time.
class OperatorProcessing : public GenericProcessing::OperatorProcessingEvents
{
public:
    /// One part of the run: a part instance of the platform and, once sliced, its slice stack (one
    /// after splitting, unless slicing produced none).
    struct BuildInstance
    {
        TrevAM::PartInstance const* m_partInstance = nullptr; ///< not owned
        std::vector<boost::shared_ptr<M2DSliceStack>> m_sliceStacks;
    };

    /// Holds the database and the nozzle settings by reference (both must outlive the operator);
    /// starts with the default event handler and a converter over both.
    OperatorProcessing(FabrivoBuildParameters::ParameterDatabase const& database,
                       FabrivoDuzedIzirovora::NozzleSettings const& nozzleSettings);
    ~OperatorProcessing();
    OperatorProcessing(OperatorProcessing const&) = delete;
    OperatorProcessing& operator=(OperatorProcessing const&) = delete;

    void SetPlatform(std::shared_ptr<TrevAM::Platform> platform) { m_platform = std::move(platform); }
    /// The printable volume of the printer, internal units.
    void SetPlatformBoundingBox(M3DBoundingBox<long> const& box) { m_platformBox = box; }
    /// The G-code file to write.
    void SetOutputFilePath(std::string const& path) { m_outputPath = path; }
    /// Where the print-preview file goes when the slicing profile asks for it.
    void SetOutputTrevQRXSlicesFilePath(std::string const& path) { m_slicesPath = path; }
    void SetParametersConverter(std::shared_ptr<FabrivoDuzedIzirovora::ParametersConverter> converter)
    {
        m_converter = std::move(converter);
    }
    /// With true, `Operate` empties the meshes of the platform's part instances (`ClearStl(true)`) once
    /// every part is sliced, so that the toolpaths and the G-code file are made without them in memory:
    /// for a caller that processes the platform once and needs its meshes no more. The part instances,
    /// their placement and the meshes' properties stay. Off by default.
    void SetReleaseMeshesAfterSlicing(bool release) { m_releaseMeshes = release; }

    /// Runs the pipeline: input checks, profile composition, build instances, the part-on-platform
    /// check, slicing, then parameter conversion, toolpaths, the G-code file and the preview. A failure
    /// reaches the caller as the exception the handler's HandleError throws (after a level-1
    /// "Failed to generate gcode file: ..." message for the steps after slicing); a cancellation as
    /// the handler's own answer false.
    void Operate();

    /// The build instances of the last run, one per slice stack; after the toolpaths of a run are
    /// made they no longer hold the stacks.
    std::vector<std::shared_ptr<BuildInstance>> const& GetBuildInstances() const { return m_buildInstances; }
    /// Empties the build instances.
    void _Cleanup() { m_buildInstances.clear(); }

    // ---- steps, public for their own tests ----

    void _CheckInputParameters();
    void _FillPlatformBuildProfile(FabrivoBuildParameters::TotalBuildProfile& profile);
    void _CreateBuildInstances();
    /// With the slicing profile's AbortOnOutOfbounds set: fails naming the first part whose world box
    /// does not fit the platform box, and which limit it breaks: larger than the build volume (by how
    /// much, in which sizes), outside the platform in x or y, or with its top above the box; a part that
    /// also stands above the platform's level is said to. An axis of the box whose minimum exceeds its
    /// maximum is not checked.
    void _CheckPartsInsidePlatform();
    void _SliceBuildInstances();
    /// Empties the meshes of the platform's part instances (each mesh once).
    void _ReleaseMeshes();
    /// The progress range of part `index` (from 0) of `count` while slicing: its share of 0.15 .. 0.60.
    static std::pair<float, float> _SlicingRange(std::size_t index, std::size_t count);
    void _SliceBuildInstance(BuildInstance& instance, std::shared_ptr<TrevSDK::Common::IProgressDelegate> delegate);
    using OperatorProcessingEvents::_ProgressDelegate;
    void _ProcessFDM();
    /// Drops the part slices of the project and of the build instances once the toolpaths are made
    /// (the build instances stay, with their part instances).
    void _ReleasePartSlices(FDMProcessing::BuildProject& project);
    /// The park position of idle override in millimetres when both nozzles are used and a nozzle
    /// material asks for it; otherwise x and y stay.
    void _CalculateParkPositionForIdleOverride(double& x, double& y);
    void _ExportTrevQRXSlices(FDMProcessing::BuildProject const& project);
    /// A new stack with every slice of `stack` moved by `dz`.
    static boost::shared_ptr<M2DSliceStack> _ShiftSliceStack(boost::shared_ptr<M2DSliceStack> const& stack, long dz);

    /// The profile composed by the last run (or by `_FillPlatformBuildProfile` of it).
    FabrivoBuildParameters::TotalBuildProfile& _GetTotalBuildProfile() { return m_profile; }

private:
    std::string const* _PlatformProperty(char const* key) const;

    FabrivoBuildParameters::ParameterDatabase const& m_database;
    FabrivoDuzedIzirovora::NozzleSettings const& m_nozzleSettings;
    std::shared_ptr<TrevAM::Platform> m_platform;
    M3DBoundingBox<long> m_platformBox;
    std::string m_outputPath;
    std::string m_slicesPath;
    std::shared_ptr<FabrivoDuzedIzirovora::ParametersConverter> m_converter;
    std::vector<std::shared_ptr<BuildInstance>> m_buildInstances;
    FabrivoBuildParameters::TotalBuildProfile m_profile;
    bool m_releaseMeshes = false;
};

} // namespace FabrivoProcessing
