#pragma once
// The four kinds of named profile of the printer family: slicing, material, build strategy and
// support strategy. Plain values; distances are internal units, computed from millimetres with the
// process-wide internal unit when a set is constructed. Temperatures, speeds, factors and
// percentages are held in the units the profile file carries (the converter turns them into the
// strategy's units).

#include "am/buildparams/fdm/ParametersMaterial.h"
#include "am/buildparams/fdm/ParametersProcess.h"
#include "am/buildparams/fdm/ParametersSupportAndRaft.h"
#include "am/buildparams/fdm/ParametersToolpathPart.h"
#include "am/buildparams/generic/ParametersSlicing.h"

#include <cstdint>
#include <vector>

namespace FabrivoBuildParameters
{

/// A slicing profile: the generic slicing settings (slice thickness 0.2 mm) and two additions.
class ParametersSlicing : public GenericBuildParameters::ParametersSlicing
{
public:
    ParametersSlicing();

    /// The generic comparison and both additions equal.
    bool operator==(ParametersSlicing const& other) const;

    /// Tolerance of the contour point reduction, internal units (0.1 mm); 0 or less: none.
    std::int64_t BorderAccuracy = 0;
    /// Also write the slices of a processed build.
    bool ExportTrevQRXSlices = false;
};

/// The bed temperature from a layer on.
class BedTemperatureControl
{
public:
    struct DataPoint
    {
        DataPoint() = default;
        DataPoint(double bedTemperature, double partLayer, bool waitForTemperature)
            : BedTemperature(bedTemperature), PartLayer(partLayer), WaitForTemperature(waitForTemperature)
        {
        }

        double BedTemperature = 0.0; ///< degrees Celsius
        double PartLayer = 0.0;      ///< per cent of the part's layers
        bool WaitForTemperature = true;

        bool operator==(DataPoint const&) const = default;
    };

    std::vector<DataPoint> DataPoints;

    bool operator==(BedTemperatureControl const&) const = default;
};

/// The fan speed from a layer on.
class FanControl
{
public:
    struct DataPoint
    {
        double FanSpeed = 100.0; ///< per cent
        double FanLayer = 0.0;   ///< per cent of the part's layers

        bool operator==(DataPoint const&) const = default;
    };

    std::vector<DataPoint> DataPoints;

    bool operator==(FanControl const&) const = default;
};

/// A material profile.
class ParametersMaterial
{
public:
    /// Cooling: minimal layer time and fan curve.
    struct CoolingStrategy
    {
        CoolingStrategy();

        /// Seconds and millimetres per second, as the file holds them.
        struct GenericBuildParametersFDM::ParametersProcess::LayerPrintingTime LayerPrintingTime;
        class FanControl FanControl;

        bool operator==(CoolingStrategy const&) const = default;
    };

    /// Keeping an idle nozzle cooler.
    struct IdleOverride
    {
        IdleOverride();

        bool Enabled = false;
        double RetractionSpeed = 100.0;      ///< millimetres per second
        std::int64_t RetractionDistance = 0; ///< internal units (2 mm)
        double IdleTemperature = 150.0;      ///< degrees Celsius

        bool operator==(IdleOverride const&) const = default;
    };

    ParametersMaterial();
    virtual ~ParametersMaterial() = default;

    bool operator==(ParametersMaterial const&) const = default;

    double ExtrusionTemperature = 190.0;  ///< degrees Celsius
    double MasterExtrusionFactor = 100.0; ///< per cent
    double BedTemperature = 0.0;          ///< degrees Celsius
    class BedTemperatureControl BedTemperatureControl;
    double DiameterFilament = 1.75; ///< millimetres
    double PrintSpeed = 30.0;       ///< millimetres per second
    struct CoolingStrategy CoolingStrategy;
    /// Speed in millimetres per second.
    struct GenericBuildParametersFDM::ParametersMaterial::Hopping Hopping;
    /// Speeds in millimetres per second.
    struct GenericBuildParametersFDM::ParametersMaterial::Retraction Retraction;
    struct IdleOverride IdleOverride;
    double Density = 1.25;
};

/// A build-strategy profile: the generic toolpath settings (whose own Volume and VectorFilter are
/// not used) with the infill, first-layer and auxiliary-structure settings of the family. Line
/// distances, offsets and compensation are per cent of the nozzle's wire width; speed fields of the
/// extrusion groups are per cent of the material's print speed.
class ParametersStrategy : public GenericBuildParametersFDM::ParametersToolpathPart
{
public:
    struct Infill : GenericBuildParametersFDM::ParametersToolpathPart::Volume
    {
        /// Per cent of a solid infill; 0 prints no infill.
        double Density = 100.0;

        bool operator==(Infill const&) const = default;
    };

    struct FirstLayers
    {
        bool Enabled = false;
        std::int64_t NumLayers = 1;
        double LayerThickness = 100.0;   ///< per cent of the slice thickness
        double PrintSpeedFactor = 100.0; ///< per cent
        double ExtrusionFactor = 100.0;  ///< per cent

        bool operator==(FirstLayers const&) const = default;
    };

    ParametersStrategy();
    virtual ~ParametersStrategy() = default;

    bool operator==(ParametersStrategy const&) const = default;

    struct Infill Infill;
    struct FirstLayers FirstLayers;
    struct GenericBuildParametersFDM::ParametersProcess::AuxiliaryStructure AuxiliaryStructure;
};

/// A support-strategy profile: adhesion strategy, brim and skirt of the generic record (whose own
/// Support and Raft are not used), with the family's supports, roof and raft.
class ParametersSupportStrategies : public GenericBuildParametersFDM::ParametersSupportAndRaft
{
public:
    ParametersSupportStrategies();
    virtual ~ParametersSupportStrategies() = default;

    bool operator==(ParametersSupportStrategies const&) const = default;

    struct GenericBuildParametersFDM::ParametersSupportAndRaft::Support Supports;
    struct GenericBuildParametersFDM::ParametersSupportAndRaft::Support::Roof Roof;
    /// Roof gap in layers, used when the roof's own gap is 0.
    std::uint64_t GapInLayers = 0;
    struct GenericBuildParametersFDM::ParametersSupportAndRaft::Raft Raft;
    /// Final raft layer temperature in per cent of the extrusion temperature; -1: not used.
    double FinalRaftLayerTemperatureInPercent = -1.0;
};

} // namespace FabrivoBuildParameters
