#pragma once
// Turns the printer family's chosen profiles and a job's nozzle settings into the generic FDM
// strategy of one part or of the whole build.

#include "am/buildparams/fabrivo/NozzleSettings.h"
#include "am/buildparams/fabrivo/ParameterDatabase.h"
#include "am/buildparams/fdm/TotalStrategy.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace FabrivoDuzedIzirovora
{

/// Decides start- and end-code lines by leading tags such as "{IF_BED}".
class CustomCodesFilter
{
public:
    /// The table is not owned and must outlive the filter; it is searched in ascending tag order.
    explicit CustomCodesFilter(std::map<std::string const, bool const> const& tags) : m_tags(tags) {}
    virtual ~CustomCodesFilter() = default;

    /// Some tag of the table occurs anywhere in the line.
    bool HasLeadingTag(std::string const& line) const;
    /// The flag of the first tag, in table order, that occurs in the line; false when none does.
    bool HasLeadingTagEnabled(std::string const& line) const;
    /// Erases the first occurrence of each tag that occurs, each time stripping leading white space.
    void RemoveTag(std::string& line) const;

private:
    std::map<std::string const, bool const> const& m_tags;
};

/// The converter of one job: it reads the profile database and the job's nozzle settings, both held
/// by reference (the caller keeps them alive), and keeps no other state.
class ParametersConverter
{
public:
    struct ProcessingParameters
    {
        /// Nozzle of the part (1 or 2), used by the print mode PartPart.
        std::int64_t NozzleIndex = 1;
        /// Part layers of the build; 0 writes no per-layer fan or bed codes.
        std::int64_t NumLayers = 0;
        /// Park position of the idle-temperature override, millimetres.
        double ParkPositionX = 0.0;
        double ParkPositionY = 0.0;
    };

    ParametersConverter(FabrivoBuildParameters::ParameterDatabase const& database,
                        NozzleSettings const& settings);
    virtual ~ParametersConverter() = default;

    /// A new strategy from the profile's machine settings, slicing, strategy and support profiles and
    /// the materials the nozzle settings name (looked up in the database; the profile's own material
    /// is not read). All five sets of `profile` must be present. Throws std::invalid_argument, naming
    /// the profile and the field, for a value that would divide by zero or bound a loop badly: a nozzle
    /// diameter that is not positive and finite or rounds to 0 internal units ("Nozzle wirewidth cannot
    /// be zero" for exactly 0), a filament diameter of a material in use, a slice thickness or a line
    /// distance of a used skin, support, roof or raft that is not positive, a negative infill density
    /// or first-layer count, or a missing set.
    std::shared_ptr<GenericBuildParametersFDM::TotalStrategy> CreateGenericFDMParams(
        FabrivoBuildParameters::TotalBuildProfile const& profile, ProcessingParameters const& parameters);

protected:
    using TotalStrategy = GenericBuildParametersFDM::TotalStrategy;
    using ParametersGCode = GenericBuildParametersFDM::ParametersGCode;
    using Material = FabrivoBuildParameters::ParametersMaterial;
    using DataPoint = FabrivoBuildParameters::BedTemperatureControl::DataPoint;

    /// Filters start- or end-code lines by "{IF_BED}", "{IF_NOZZLE1}" and "{IF_NOZZLE2}": a tagged line
    /// loses its tags when the deciding flag is set and becomes empty otherwise.
    virtual void _FilterCustomCodes(std::vector<std::string>& lines, NozzleSettings const& settings);

    /// The materials of the nozzles in use, by name from the database; defaults otherwise.
    void _GetMaterialProfiles(Material& m1, Material& m2) const;
    void _SetupIdleOverrideAction(ParametersGCode& code, Material const& m1, Material const& m2, double parkX,
                                  double parkY, double travelFeed) const;
    void _SetupPerLayerAction(ParametersGCode& code, Material const& m1, Material const& m2,
                              std::int64_t layers) const;
    /// A curve that follows, at every layer, the hotter of the two.
    static void _MergeDataPoints(std::vector<DataPoint>& out, std::vector<DataPoint> const& curve1,
                                 std::vector<DataPoint> const& curve2);
    static void _InitializeTemperature(double& out, bool flag, double value);
    static void _SetupFirstLayers(TotalStrategy& strategy,
                                  FabrivoBuildParameters::ParametersStrategy const& profile);
    void _SetLayerPrintingTime(struct GenericBuildParametersFDM::ParametersProcess::LayerPrintingTime& time,
                               Material const& m1, Material const& m2) const;
    void _AdjustNozzlesIndices(TotalStrategy& strategy, std::int64_t partNozzle) const;
    static void _SetupRaftFinalLayerTemperature(
        struct GenericBuildParametersFDM::ParametersSupportAndRaft::Raft& raft, double percent,
        Material const& m1, Material const& m2);
    static void _TransformSpeeds(TotalStrategy& strategy, double speed1, double speed2);
    static void _TransformExtrussion(TotalStrategy& strategy, double& factor1, double& factor2);
    static void _ApplyMasterExtrusionFactor(TotalStrategy& strategy, double factor1, double factor2);

    FabrivoBuildParameters::ParameterDatabase const& m_database;
    NozzleSettings const& m_settings;
};

} // namespace FabrivoDuzedIzirovora
