#pragma once
// The records of the EOS family beside the generic ones: post-processing profiles (the file-name
// extension of an output), the export options and the details of a parameter set.

#include <string>
#include <vector>

namespace EOSBuildParameters
{

class ParametersPostProcessEOS
{
public:
    virtual ~ParametersPostProcessEOS() = default;
    bool operator==(ParametersPostProcessEOS const& other) const
    {
        return filenameExtension == other.filenameExtension;
    }
    bool operator!=(ParametersPostProcessEOS const& other) const { return !(*this == other); }

    std::string filenameExtension; ///< "FilenameExtension"
};

class ParametersExport
{
public:
    struct SLIOptions
    {
        bool operator==(SLIOptions const&) const = default;
        bool convertPartnamesToAnsi = true;
        bool enableSupportsCutting = true;
    };
    struct OptionsTrevQRX
    {
        struct Slices
        {
            bool operator==(Slices const&) const = default;
            bool enabled = false;
            bool merged = false;
        };
        struct Platform
        {
            bool operator==(Platform const&) const = default;
            bool enabled = true;
            bool cacheProcessInfo = false;
        };
        struct CLIOptions
        {
            bool operator==(CLIOptions const&) const = default;
            bool enabled = false;
            bool merged = false;
        };
        bool operator==(OptionsTrevQRX const&) const = default;
        Slices slices;
        Platform platform;
        CLIOptions cliOptions;
    };
    struct DataValidationCheck
    {
        /// The enable and out-of-bounds flags; the bad-parts check takes no part.
        bool operator==(DataValidationCheck const& other) const
        {
            return enable == other.enable && enableOutOfBounds == other.enableOutOfBounds;
        }
        bool enable = true;
        bool enableOutOfBounds = true;
        bool enableBadParts = false;
    };

    virtual ~ParametersExport() = default;

    /// Every flag but the bad-parts check.
    bool operator==(ParametersExport const& other) const
    {
        return optionsTrevQRX == other.optionsTrevQRX && sliOptions == other.sliOptions &&
               dataValidation == other.dataValidation && writeBuildSummary == other.writeBuildSummary &&
               scanningOrderEnabled == other.scanningOrderEnabled;
    }
    bool operator!=(ParametersExport const& other) const { return !(*this == other); }

    SLIOptions sliOptions;
    OptionsTrevQRX optionsTrevQRX;
    DataValidationCheck dataValidation;
    bool writeBuildSummary = true;
    bool scanningOrderEnabled = false;
};

class ParameterSetDetails
{
public:
    virtual ~ParameterSetDetails() = default;

    /// The texts, the thicknesses (a NaN never equal) and the exposure types in order.
    bool operator==(ParameterSetDetails const& other) const
    {
        return version == other.version && originalName == other.originalName &&
               materialName == other.materialName && materialThickness == other.materialThickness &&
               layerThickness == other.layerThickness && exposureTypes == other.exposureTypes;
    }
    bool operator!=(ParameterSetDetails const& other) const { return !(*this == other); }

    std::string version;
    std::string originalName;
    std::string materialName;
    double materialThickness = 0.05; ///< millimetres, never converted
    double layerThickness = 0.05;    ///< millimetres, never converted
    std::vector<std::string> exposureTypes;
};

} // namespace EOSBuildParameters
