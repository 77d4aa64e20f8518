#pragma once

// A process parameter set of a RUVO job: the vector type it serves, the laser speed, laser settings of
// power and spot diameter, over-cure and width; with the RUVO table from slice vector types.

#include "am/jobfile/buildjob/InternalVectorType.h"
#include "am/jobfile/buildjob/JobSax.h"

#include <map>
#include <vector>

namespace TrevAM
{
namespace RUVO
{

/// Orders doubles totally: numbers as usual, NaN after every number and equal to itself.
int CompareDoubles(double a, double b);

class ParameterSet : public TrevAM::BuildJob::IParameterSet
{
public:
    struct LaserSet
    {
        std::int64_t ID = -1;
        double LaserPower = 100.0;
        double LaserDiameter = 0.1;
        /// By diameter, then power, then ID (doubles in the total order of CompareDoubles).
        bool operator<(LaserSet const& other) const;
    };
    struct CheckData
    {
        CheckData(e2DSliceVectorType type, std::vector<e2DSliceVectorTypeFlag>&& flags, bool ignoreCore3D)
            : Type(type), Flags(std::move(flags)), IgnoreCore3D(ignoreCore3D)
        {
        }
        e2DSliceVectorType Type;
        std::vector<e2DSliceVectorTypeFlag> Flags;
        bool IgnoreCore3D;
    };
    using ConversionMap = std::multimap<TrevAM::BuildJob::InternalVectorType::eVectorType, CheckData>;
    /// The most laser sets a set read from a description may hold.
    static constexpr std::size_t MaxLaserSets = 1024;

    std::string Name;
    TrevAM::BuildJob::InternalVectorType::eVectorType Type = TrevAM::BuildJob::InternalVectorType::NoType;
    double LaserSpeed = 250.0;
    LaserSet DefaultLaserSet;
    std::vector<LaserSet> LaserSets;
    double OverCure = 0;
    double Width = 0;

    static ConversionMap _GetConversionMap();
    /// The first entry whose type and flags match and whose core rule passes; NoType when none does.
    static TrevAM::BuildJob::InternalVectorType::eVectorType GetTypeFromSliceTypeInfo(
        M2DSliceVectorTypeInfo const& info);

protected:
    std::unique_ptr<ISAXPersistHelper> _CreateSaxPersistRead() override;
    std::unique_ptr<ISAXPersistHelper> _CreateSaxPersistWrite(std::int64_t number) const override;
    int _Compare(TrevAM::BuildJob::IParameterSet const& other) const override;
};

class ParameterSetSaxRead : public TrevAM::BuildJob::OwnParameterSetSaxRead<ParameterSet>
{
public:
    using OwnParameterSetSaxRead::OwnParameterSetSaxRead;
    /// Laser values must be finite numbers, and a set holds at most MaxLaserSets laser sets.
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
};

class ParameterSetSaxWrite : public TrevAM::BuildJob::OwnParameterSetSaxWrite<ParameterSet>
{
public:
    using OwnParameterSetSaxWrite::OwnParameterSetSaxWrite;
    bool Write(MSAXWriter& writer) const override;

protected:
    bool _WriteLaserSet(MSAXWriter& writer, ParameterSet::LaserSet const* set) const;
};

} // namespace RUVO
} // namespace TrevAM
