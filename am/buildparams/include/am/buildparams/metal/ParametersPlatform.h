#pragma once
// The platform-wide settings of a metal build: gas flow, build order, output files, support sorting and
// build-time estimation, with their element handler.

#include "am/buildparams/SaxUnitHelper.h"

#include "fileio/sax/ISAXPersist.h"

#include <cstdint>

namespace MetalBuildParameters
{

class ParametersPlatform
{
public:
    struct GasflowParameters
    {
        bool operator==(GasflowParameters const&) const = default;
        bool gasflowEnabled = false;
        double gasflowAngle = 0.0;
    };
    struct BuildOrderParameters
    {
        enum eBuildOrder : std::int64_t
        {
            Platform = 0,
            Model = 1
        };
        bool operator==(BuildOrderParameters const&) const = default;
        bool supportsFirst = true;
        bool alternated = false;
        std::int64_t buildOrder = Platform;
    };
    struct OutputParameters
    {
        bool operator==(OutputParameters const&) const = default;
        bool enableFileCompression = false;
        bool enableTrevQRX = false;
        bool trevQRXPerPart = false;
        bool groupPartsSupportsOnly = false;
        bool keepGroups = true;
    };
    struct SupportSortingParameters
    {
        bool operator==(SupportSortingParameters const&) const = default;
        bool enableSupportSorting = false;
        bool sortSupportsGasflowBased = true;
        bool sortSupportsJumpOptimized = false;
        std::uint64_t supportJumpThreshold = 0;
    };
    struct BuildEstimationParameters
    {
        bool operator==(BuildEstimationParameters const&) const = default;
        bool enableEstimations = false;
        double jumpSpeed = 1.0;
        double recoatingTime = 0.0;
    };

    virtual ~ParametersPlatform() = default;

    /// Gas flow, build order, output and support sorting equal; the estimation takes no part.
    bool operator==(ParametersPlatform const& other) const
    {
        return gasflow == other.gasflow && buildOrder == other.buildOrder && output == other.output &&
               supportSorting == other.supportSorting;
    }
    bool operator!=(ParametersPlatform const& other) const { return !(*this == other); }

    GasflowParameters gasflow;
    BuildOrderParameters buildOrder;
    OutputParameters output;
    SupportSortingParameters supportSorting;
    BuildEstimationParameters buildEstimation;
};

/// The platform content: "GasflowEnabled", "GasflowAngle" (one digit after the point), "BuildOrder"
/// ("Platform" or "Model"), the support-order, sorting and output flags, "SupportJumpThreshold",
/// "EnableEstimations", "JumpSpeed" and "RecoatingTime" (17 significant digits). Each element is read
/// by its name wherever it stands in the profile; an empty text keeps the field.
class ParametersPlatformSax : public ISAXPersistHelper, public GenericBuildParameters::SaxUnitHelper
{
public:
    ParametersPlatformSax(ParametersPlatform* platform, GenericBuildParameters::Units units)
        : SaxUnitHelper(units), m_platform(platform)
    {
    }
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

private:
    ParametersPlatform* m_platform;
};

} // namespace MetalBuildParameters
