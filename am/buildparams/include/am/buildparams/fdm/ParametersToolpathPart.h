#pragma once

#include "am/buildparams/fdm/ParametersExtrusion.h"

#include <cstdint>

namespace GenericBuildParametersFDM
{

/// How a part is filled with toolpaths. Percentages are in per cent of
/// ParametersResolution::WireWidthDefault; angles in degrees. A nested record
/// or enumeration that shares its name with a field is named with `struct` or
/// `enum` where a type is meant (`struct ParametersToolpathPart::Perimeter`,
/// `enum ParametersToolpathPart::Volume::Type`).
struct ParametersToolpathPart
{
    /// The contour lines of a part.
    struct Perimeter
    {
        /// Walls too thin for two lines.
        struct ThinWall
        {
            bool Enabled = false;
            /// Factor of the thin-wall detection.
            double FactorF = 1.5;
            /// Print thin walls twice.
            bool DoubleThinWalls = false;

            bool operator==(ThinWall const&) const = default;
        };

        /// Offset of the outermost contour line, wire-width per cent.
        double Compensation = 50.0;
        /// Number of contour lines.
        std::uint64_t NumBorders = 2;
        /// Distance between contour lines, wire-width per cent.
        double Offset = 100.0;
        /// Thin walls.
        struct ThinWall ThinWall;
        /// How the contour lines are extruded.
        ParametersExtrusion Extrusion;

        bool operator==(Perimeter const&) const = default;
    };

    /// Downward- or upward-facing skins.
    struct HorizontalSurface
    {
        /// Skin layers.
        std::uint64_t NumLayers = 2;
        /// Wire-width per cent.
        double Offset = 100.0;
        /// Wire-width per cent.
        double LineDistance = 100.0;
        /// Degrees.
        double Angle = 0.0;
        /// Degrees added per layer.
        double AngleIncrement = 0.0;
        ParametersExtrusion Extrusion;

        bool operator==(HorizontalSurface const&) const = default;
    };

    /// The infill.
    struct Volume
    {
        /// The infill pattern (stored by these names).
        enum Type : std::int32_t
        {
            Infill = 0,
            Stripe = 1,
            StripeHexagons = 2,
            StripeSquares = 3,
            StripeBricks = 4
        };

        /// Degrees.
        double Angle = 0.0;
        /// Degrees added per layer.
        double AngleIncrement = 0.0;
        ParametersExtrusion Extrusion;
        /// Wire-width per cent.
        double LineDistance = 100.0;
        /// Wire-width per cent.
        double Offset = 100.0;
        /// The pattern.
        enum Type Type = Infill;

        bool operator==(Volume const&) const = default;
    };

    /// The order of infill and contours.
    struct Order
    {
        bool InfillFirst = false;
        bool InnerContourFirst = false;

        bool operator==(Order const&) const = default;
    };

    /// Dropping short vectors.
    struct VectorFilter
    {
        /// Shortest vector kept, internal units.
        std::int64_t Treshold = 0;

        bool operator==(VectorFilter const&) const = default;
    };

    /// Overlap of a closed contour's end over its start.
    struct ContourOverlap
    {
        /// Internal units.
        std::int64_t Value = 0;

        bool operator==(ContourOverlap const&) const = default;
    };

    /// Where contours start.
    struct ContourStartPointRelocation
    {
        /// The relocation mode (stored by these names).
        enum Mode : std::int32_t
        {
            None = 0,
            SharpestAngle = 1,
            RepeatAfter = 2,
            Metal = 3,
            Random = 4
        };

        enum Mode Mode = RepeatAfter;

        bool operator==(ContourStartPointRelocation const&) const = default;
    };

    struct Perimeter Perimeter;
    /// Downward-facing skins.
    HorizontalSurface Down;
    struct Volume Volume;
    /// Upward-facing skins.
    HorizontalSurface Up;
    struct Order Order;
    struct VectorFilter VectorFilter;
    struct ContourOverlap ContourOverlap;
    struct ContourStartPointRelocation ContourStartPointRelocation;

    bool operator==(ParametersToolpathPart const&) const = default;
};

} // namespace GenericBuildParametersFDM
