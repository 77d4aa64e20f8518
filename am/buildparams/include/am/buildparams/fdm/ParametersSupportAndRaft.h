#pragma once

#include "am/buildparams/fdm/ParametersExtrusion.h"

#include <cstdint>
#include <string>

namespace GenericBuildParametersFDM
{

/// Support, raft, brim and skirt. Distances are in internal units; the
/// constructors compute their defaults from millimetres with the process-wide
/// internal unit at the time they run. A nested record that shares its name
/// with a field is named with `struct` where a type is meant
/// (`struct ParametersSupportAndRaft::Support`).
struct ParametersSupportAndRaft
{
    /// How the build sticks to the bed.
    enum class EAdhesionStrategy : std::int32_t
    {
        None = 0,
        Raft = 1,
        Brim = 2
    };

    /// "Raft" for Raft, "Brim" for Brim, "None" for every other value.
    static std::string ToString(EAdhesionStrategy strategy);

    /// Support below overhangs.
    struct Support
    {
        /// Denser support layers just below the part.
        struct Roof
        {
            Roof();

            bool Enabled = false;
            /// Vertical gap between roof and part, internal units (0.2 mm).
            std::int64_t Gap = 0;
            std::uint64_t NumLayers = 2;
            /// Internal units (0.5 mm).
            std::int64_t LineDistance = 0;
            ParametersExtrusion Extrusion;

            bool operator==(Roof const&) const = default;
        };

        Support();

        bool Enabled = false;
        /// Overhang angle from which support is built, degrees.
        double AngleTreshold = 45.0;
        /// Vertical gap, internal units (1 mm).
        std::int64_t DistanceToPart = 0;
        /// Horizontal growth of the support area, internal units (1 mm).
        std::int64_t XYExtension = 0;
        /// Internal units (4 mm).
        std::int64_t LineDistance = 0;
        /// Degrees.
        double LineAngle = 45.0;
        /// Wire-width per cent.
        double Offset = 100.0;
        bool AddBorder = true;
        /// Degrees.
        double DraftAngle = 0.0;
        /// Square millimetres; smaller support areas are dropped.
        double SmallAreaThreshold = 0.0;
        /// Support infill.
        ParametersExtrusion ExtrusionVolume;
        /// Support contour.
        ParametersExtrusion ExtrusionPerimeter;
        struct Roof Roof;

        bool operator==(Support const&) const = default;
    };

    /// Raft layers below the parts.
    struct Raft
    {
        /// One kind of raft layer.
        struct Instance
        {
            Instance();

            /// Growth beyond the part footprint, internal units (1 mm).
            std::int64_t Extension = 0;
            /// Internal units (0.2 mm).
            std::int64_t Thickness = 0;
            /// Internal units (4 mm).
            std::int64_t LineDistance = 0;
            /// Degrees.
            double LineAngle = -45.0;
            ParametersExtrusion Extrusion;

            bool operator==(Instance const&) const = default;
        };

        Instance Base;
        /// Follows the adhesion strategy; not stored in files.
        bool Enabled = false;
        /// Extra gap between raft and part, internal units.
        std::int64_t ExtraToPart = 0;
        /// Nozzle temperature after the last raft layer, degrees Celsius.
        double FinalRaftLayerTemperature = 0.0;
        Instance Following;
        /// Layers of the Following kind on top of the base.
        std::uint64_t NumFollowing = 0;

        bool operator==(Raft const&) const = default;
    };

    /// Lines around the first layer of the parts.
    struct Brim
    {
        /// Follows the adhesion strategy; not stored in files.
        bool Enabled = false;
        std::uint64_t Contours = 4;
        ParametersExtrusion Extrusion;

        bool operator==(Brim const&) const = default;
    };

    /// A line around the parts at a distance.
    struct Skirt
    {
        Skirt();

        bool Enabled = false;
        /// Distance of the skirt from the parts, internal units (3 mm).
        std::int64_t Extension = 0;
        ParametersExtrusion Extrusion;

        bool operator==(Skirt const&) const = default;
    };

    /// How the build sticks to the bed. Reading it from a file also sets
    /// Raft.Enabled and Brim.Enabled to match.
    EAdhesionStrategy AdhesionStrategy = EAdhesionStrategy::None;
    struct Support Support;
    struct Raft Raft;
    struct Brim Brim;
    struct Skirt Skirt;

    bool operator==(ParametersSupportAndRaft const&) const = default;
};

} // namespace GenericBuildParametersFDM
