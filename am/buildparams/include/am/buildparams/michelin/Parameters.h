#pragma once
// The records of the Michelin family: hatching strategies, build profiles that place strategies over
// height ranges and list skin instances, and the strategy groups. Lengths are signed 64-bit internal
// units; angles are never converted.

#include "fileio/sax/ISAXPersist.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace MichelinBuildParameters
{

class ParametersHatchingStrategy : public ISAXReference
{
public:
    struct StartPointDislocation
    {
        enum eMode : std::int32_t
        {
            Random = 0,
            Specific = 1,
            Closest = 2,
            None = 3
        };
        StartPointDislocation(eMode mode = None, std::int64_t distance = 0, double angle = 45.0)
            : Mode(mode), DislocationDistance(distance), DislocationAngle(angle)
        {
        }
        bool operator==(StartPointDislocation const&) const = default;
        eMode Mode;
        std::int64_t DislocationDistance;
        double DislocationAngle;
    };
    struct General
    {
        bool operator==(General const&) const = default;
        bool DrawBorder = true;
        bool DrawHatching = true;
        bool BorderFirst = false;
        std::int64_t Offset = 0;
    };
    struct Hatching
    {
        enum eDirection : std::int32_t
        {
            OneWay = 0,
            RoundTrip = 1,
            Segmented = 2,
            LineByLine = 3
        };
        struct Variation
        {
            bool operator==(Variation const&) const = default;
            std::int64_t Shift = 0;
            bool Invert = false;
        };
        struct Compensation
        {
            bool operator==(Compensation const&) const = default;
            std::int64_t Begin = 0;
            std::int64_t End = 0;
        };
        struct InterLeaving
        {
            bool operator==(InterLeaving const&) const = default;
            bool Enabled = false;
            std::int64_t NumPasses = 1;
        };
        /// Distance 0.1 mm in the internal units in force (halves away from zero).
        Hatching();
        bool operator==(Hatching const&) const = default;
        std::int64_t Distance;
        float Angle = 45.0f;
        std::int32_t Direction = OneWay;
        struct Variation Variation;
        struct Compensation Compensation;
        struct InterLeaving InterLeaving;
    };
    struct Contour
    {
        enum eDirection : std::int32_t
        {
            Clockwise = 0,
            CounterClockwise = 1
        };
        bool operator==(Contour const&) const = default;
        eDirection ContourDirection = Clockwise;
        StartPointDislocation Dislocation;
        bool ContourSorting = false;       ///< true: inside to outside
        std::int64_t ContourSpacing = 100; ///< a fixed count of internal units
        std::int64_t ContourCount = 1;
        bool ContourTotalFill = false;
    };

    ~ParametersHatchingStrategy() override = default;

    /// Field by field (a NaN angle never equal).
    bool operator==(ParametersHatchingStrategy const& other) const
    {
        return general == other.general && hatching == other.hatching && contour == other.contour;
    }
    bool operator!=(ParametersHatchingStrategy const& other) const { return !(*this == other); }

    struct General general;
    struct Hatching hatching;
    struct Contour contour;
};

class ParametersBuild
{
public:
    struct ScanningStrategyInstance
    {
        /// Every field; the composed strategies by content (an empty pointer equals only an empty one).
        bool operator==(ScanningStrategyInstance const& other) const;
        std::string Strategy; ///< the name of a hatching strategy
        std::int64_t InstanceNumber = 0;
        std::int64_t ReferenceArea = 0;
        std::int64_t HeightBegin = 0;
        std::int64_t HeightEnd = 1000000; ///< a fixed count of internal units
        std::int64_t Occurence = 1;
        std::int64_t MichelinIDProcessParameterSet = 0;
        /// Filled by composition; copying an instance shares it.
        std::shared_ptr<ParametersHatchingStrategy> StrategyParameters;
    };
    struct ShellInstance
    {
        bool operator==(ShellInstance const&) const = default;
        std::int64_t InstanceNumber = 0;
        std::int64_t Distance = 0;
        std::int64_t Thickness = 0;
    };

    virtual ~ParametersBuild() = default;

    /// Field by field, the lists in order.
    bool operator==(ParametersBuild const& other) const
    {
        return MichelinID == other.MichelinID && BrowsingAngle == other.BrowsingAngle &&
               ScanningStrategyInstances == other.ScanningStrategyInstances &&
               SkinInstances == other.SkinInstances;
    }
    bool operator!=(ParametersBuild const& other) const { return !(*this == other); }

    std::int64_t MichelinID = 0;
    double BrowsingAngle = 45.0;
    std::vector<ScanningStrategyInstance> ScanningStrategyInstances;
    std::vector<ShellInstance> SkinInstances;
};

class ParametersGroups
{
public:
    struct ScanningGroup
    {
        bool operator==(ScanningGroup const&) const = default;
        std::string StrategyGroupString;
        std::string StrategyGroupDefault;
        bool UseProfileFromDefaultProfiles = false;
    };

    virtual ~ParametersGroups() = default;
    bool operator==(ParametersGroups const& other) const { return Groups == other.Groups; }
    bool operator!=(ParametersGroups const& other) const { return !(*this == other); }

    std::vector<ScanningGroup> Groups;
};

} // namespace MichelinBuildParameters
