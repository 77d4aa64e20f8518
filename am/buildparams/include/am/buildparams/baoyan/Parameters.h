#pragma once
// The Baoyan machine family: one complete strategy per profile, made of slicing, toolpath and platform
// settings; the platform carries the output options, the printer's G-code settings and the supports.
// Distances are in internal units.

#include "am/buildparams/gcode/GCodeParameters.h"
#include "am/buildparams/generic/ParametersHatching.h"
#include "am/buildparams/generic/ParametersSlicing.h"

#include <cstdint>

namespace BaoyanBuildParameters
{

class ParametersSlicing : public GenericBuildParameters::ParametersSlicing
{
public:
    struct FirstLayerHeight
    {
        float FirstLayerPercentage = 100.0f;
        std::int64_t FirstNumLayers = 0;
    };
    virtual ~ParametersSlicing() = default;

    /// The generic slicing equality; the first-layer settings take no part.
    bool operator==(ParametersSlicing const& other) const
    {
        return GenericBuildParameters::ParametersSlicing::operator==(other);
    }

    FirstLayerHeight firstLayerHeight;
};

class ParametersToolpath : public GenericBuildParameters::ParametersHatching
{
public:
    struct SortingOrder
    {
        bool InfillsFirst = false;
    };
    struct VectorFilter
    {
        bool Enabled = false;
        std::int64_t FilterLength = 0;
    };
    virtual ~ParametersToolpath() = default;

    /// The generic toolpath equality; sorting order and vector filter take no part.
    bool operator==(ParametersToolpath const& other) const
    {
        return GenericBuildParameters::ParametersHatching::operator==(other);
    }

    SortingOrder sortingOrder;
    VectorFilter vectorFilter;
};

class ParametersPlatform
{
public:
    struct OutputParameters
    {
        OutputParameters() { GCode.init(); }
        /// The three flags; the G-code settings take no part.
        bool operator==(OutputParameters const& other) const;

        bool EnableFileCompression = false;
        bool EnableTrevQRX = false;
        bool TrevQRXPerPart = false;
        GCodeParameters GCode;
    };
    struct SupportParameters
    {
        struct RoofParameters
        {
            RoofParameters();
            bool Enabled = false;
            std::int64_t Gap = 0;
            std::uint64_t NumLayers = 3;
            std::int64_t Distance = 0; ///< 0.25 mm
        };
        /// Enabled, platform height, draft and threshold angles, line distance and offset; a NaN
        /// equals nothing.
        bool operator==(SupportParameters const& other) const;

        bool SupportsEnabled = false;
        double AngleThreshold = 90.0;
        double DraftAngle = 0.0;
        std::int64_t DistanceToPart = 0;
        std::int64_t XYExtension = 0;
        std::int64_t PlatformHeight = 0; ///< a plain number, not a distance
        bool DrawBorder = false;
        double SupportLineDistance = 5.0;
        double LineAngle = 0.0;
        double Offset = 0.0;
        RoofParameters Roof;
    };
    virtual ~ParametersPlatform() = default;

    bool operator==(ParametersPlatform const& other) const
    {
        return outputParameters == other.outputParameters && supportParameters == other.supportParameters;
    }

    OutputParameters outputParameters;
    SupportParameters supportParameters;
};

class TotalStrategy
{
public:
    virtual ~TotalStrategy() = default;

    bool operator==(TotalStrategy const& other) const
    {
        return Platform == other.Platform && Slicing == other.Slicing && ToolPath == other.ToolPath;
    }
    bool operator!=(TotalStrategy const& other) const { return !(*this == other); }

    ParametersSlicing Slicing;
    ParametersToolpath ToolPath;
    ParametersPlatform Platform;
};

} // namespace BaoyanBuildParameters
