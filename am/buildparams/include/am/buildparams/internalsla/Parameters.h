#pragma once
// The leaf parameter sets of the internal SLA family: the file's general options, the empty general
// block of a category, recoating ranges, build strategies with their per-area exposure values and the
// pylora stage sets. Plain values; no unit conversion is applied to any of them.

#include "am/buildparams/NamedProfiles.h"
#include "am/buildparams/generic/ParametersHatching.h"
#include "am/buildparams/generic/ParametersUnits.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace TrevInternalSLABuildParameters
{

class ParametersGeneral : public GenericBuildParameters::ParametersGeneral
{
public:
    struct Options
    {
        bool CreateBuildFile = true;
        bool CreateSluJobFile = false;
        std::uint16_t ResolutionSli = 80;
        std::string LocalJobFolder;
    };
    struct OptionsTrevQRX
    {
        struct Slices
        {
            bool Enabled = false;
            bool Merged = false;
        };
        struct Platform
        {
            bool Enabled = false;
        };
        Slices slices;
        Platform platform;
    };

    virtual ~ParametersGeneral() = default;

    /// The display units only; the options take no part.
    bool operator==(ParametersGeneral const& other) const
    {
        return GenericBuildParameters::ParametersGeneral::operator==(other);
    }

    Options options;
    OptionsTrevQRX optionsTrevQRX;
};

/// A category carries no general parameters of its own.
class ParametersCategoryGeneral
{
public:
    virtual ~ParametersCategoryGeneral() = default;
    bool operator==(ParametersCategoryGeneral const&) const { return true; }
};

class RecoatingRange
{
public:
    virtual ~RecoatingRange() = default;
    /// All five fields, the end height compared exactly (a NaN is never equal).
    bool operator==(RecoatingRange const& other) const
    {
        return EndHeight == other.EndHeight && PreDipDelay == other.PreDipDelay && DipDelay == other.DipDelay &&
               PostDipDelay == other.PostDipDelay && NumberOfSweeps == other.NumberOfSweeps;
    }

    float EndHeight = 0.0f;
    std::int32_t PreDipDelay = 1;
    std::int32_t DipDelay = 1;
    std::int32_t PostDipDelay = 0;
    std::int16_t NumberOfSweeps = 1;
};

/// The recoating schedule: ranges in insertion order.
class ParametersRecoating
{
public:
    virtual ~ParametersRecoating() = default;
    virtual void AddRange(RecoatingRange const& range) { Ranges.push_back(range); }
    /// Appends a default range and returns it.
    virtual RecoatingRange& AddRange()
    {
        Ranges.emplace_back();
        return Ranges.back();
    }
    bool operator==(ParametersRecoating const& other) const { return Ranges == other.Ranges; }

    std::vector<RecoatingRange> Ranges;
};

/// The exposure values of the scan areas of a build strategy, by area name.
class Scanning
{
public:
    struct Area
    {
        bool operator==(Area const&) const = default;
        double OverCure = 0.1;
        double Width = 0.1;
        double LaserPower = 100.0;
        double LaserFocus = 0.1;
    };

    static inline std::string const g_area_border = "Border";
    static inline std::string const g_area_border_down = "BorderDown";
    static inline std::string const g_area_border_up = "BorderUp";
    static inline std::string const g_area_border_additional = "BorderAdditional";
    static inline std::string const g_area_hatching = "Hatching";
    static inline std::string const g_area_hatching_down = "HatchingDown";
    static inline std::string const g_area_hatching_up = "HatchingUp";
    static inline std::string const g_area_support = "Support";

    /// The eight known areas with their defaults.
    Scanning()
    {
        for (std::string const* name : {&g_area_border, &g_area_border_down, &g_area_border_up,
                                        &g_area_border_additional, &g_area_hatching, &g_area_hatching_down,
                                        &g_area_hatching_up, &g_area_support})
            Areas.emplace(*name, Area());
    }

    Area& GetBorder() { return Areas[g_area_border]; }
    Area& GetBorderDown() { return Areas[g_area_border_down]; }
    Area& GetBorderUp() { return Areas[g_area_border_up]; }
    Area& GetBorderAdditional() { return Areas[g_area_border_additional]; }
    Area& GetHatching() { return Areas[g_area_hatching]; }
    Area& GetHatchingDown() { return Areas[g_area_hatching_down]; }
    Area& GetHatchingUp() { return Areas[g_area_hatching_up]; }
    Area& GetSupport() { return Areas[g_area_support]; }
    /// Removes every area; an accessor inserts its area again.
    void Clear() { Areas.clear(); }

    bool operator==(Scanning const& other) const { return Areas == other.Areas; }

    std::map<std::string, Area> Areas; ///< ordered by name, which is the order of writing
};

class ParametersBuildStrategies
{
public:
    virtual ~ParametersBuildStrategies() = default;
    bool operator==(ParametersBuildStrategies const& other) const
    {
        return scanning == other.scanning && hatching == other.hatching;
    }

    GenericBuildParameters::ParametersHatching hatching;
    Scanning scanning;
};

/// Which stage parameter file the pylora stage uses and whether STL data is exported for it.
class ParametersPylora
{
public:
    virtual ~ParametersPylora() = default;
    /// The parameter file and the export flag only.
    bool operator==(ParametersPylora const& other) const
    {
        return ParameterFile == other.ParameterFile && ExportStl == other.ExportStl;
    }

    std::string Version;
    std::string ParameterFile; ///< empty: none
    bool ExportStl = true;
    bool UseMasterVersion = true;
};

/// The named pylora sets with their default set, and the master set.
class MapPyloraParameters
{
public:
    MapPyloraParameters() : Master(Profiles.GetDefaultProfile()) { Master.UseMasterVersion = false; }
    /// The named sets only.
    bool operator==(MapPyloraParameters const& other) const { return Profiles == other.Profiles; }

    GenericBuildParameters::NamedProfiles<ParametersPylora> Profiles;
    ParametersPylora Master;
};

} // namespace TrevInternalSLABuildParameters
