#pragma once

#include "am/buildparams/fdm/ParametersExtrusion.h"
#include "am/buildparams/fdm/ParametersMaterial.h"

#include <cstdint>

namespace GenericBuildParametersFDM
{

/// Process switches of a build. A nested record that shares its name with a
/// field is named `struct ParametersProcess::FirstLayers` (and so on) where a
/// type is meant.
struct ParametersProcess
{
    /// An extra structure printed beside the parts.
    struct AuxiliaryStructure
    {
        AuxiliaryStructure();

        /// Print the structure.
        bool Enabled = false;
        /// Its size, internal units (20 mm).
        std::int64_t Size = 0;
        /// Number of contours.
        std::uint64_t NumContours = 1;
        /// Reduce travel moves to it.
        bool ReduceMoves = false;

        bool operator==(AuxiliaryStructure const&) const = default;
    };

    /// The first layers of a build.
    struct FirstLayers
    {
        /// Number of special first layers (0 = none).
        std::uint64_t NumLayers = 0;
        /// Z step of each first layer in per cent of the normal layer thickness.
        double Percentage = 100.0;
        /// How the first layers are extruded.
        ParametersExtrusion Extrusion;

        bool operator==(FirstLayers const&) const = default;
    };

    /// A minimal printing time per layer.
    struct LayerPrintingTime
    {
        /// Minutes (0 = no minimum).
        double MinimalLayerPrintingTime = 0.0;
        /// The slowest feed rate used to stretch a layer, mm/min.
        double MinimalSpeed = 100.0;
        /// Wait instead of slowing down.
        bool MinimalLayerPrintingTimeWait = false;

        bool operator==(LayerPrintingTime const&) const = default;
    };

    /// Keeping travel moves inside the contours.
    struct MoveInsideContour
    {
        /// Keep travel moves inside the contours.
        bool Enabled = false;

        bool operator==(MoveInsideContour const&) const = default;
    };

    /// Wait for the bed temperature before printing.
    bool WaitForBedTemperature = false;
    /// Wait for the nozzle temperature before printing.
    bool WaitForNozzleTemperature = false;
    /// Feed rate of travel moves, mm/min.
    double SpeedJump = 100.0;
    /// Avoid nozzle switches where possible.
    bool ReduceNozzleSwitches = false;
    /// The auxiliary structure.
    struct AuxiliaryStructure AuxiliaryStructure;
    /// The first layers.
    struct FirstLayers FirstLayers;
    /// The minimal layer printing time.
    struct LayerPrintingTime LayerPrintingTime;
    /// Travel inside contours.
    struct MoveInsideContour MoveInsideContour;

    bool operator==(ParametersProcess const&) const = default;
};

/// Material and process settings, the profile group "ProcessAndMaterial".
struct ParametersProcessAndMaterial
{
    /// Bed and nozzles.
    ParametersMaterial Material;
    /// Process switches.
    ParametersProcess Process;

    bool operator==(ParametersProcessAndMaterial const&) const = default;
};

} // namespace GenericBuildParametersFDM
