#pragma once
// The scaling before slicing and the slicing settings, with their element handlers.

#include "am/buildparams/SaxUnitHelper.h"

#include "fileio/sax/ISAXPersist.h"
#include "slices/processing/M2DSliceOperatorFix.h"
#include "slices/slicedata/M2DSliceZArea.h"

#include <cstdint>

namespace GenericBuildParameters
{

/// The scaling of a part before it is sliced.
class ParametersPreSlicing
{
public:
    struct ScalingZ
    {
        double factorSquare = 0.0; ///< the quadratic term of the Z scaling
    };
    struct Scaling
    {
        std::int32_t scaleCenter = 0; ///< 0 the origin, 1 the centre of the part
        double x = 1.0;
        double y = 1.0;
        double z = 1.0;
        ScalingZ scalingZ;
    };
    struct ScalingLinear
    {
        std::int32_t scaleCenter = 0;
        double x = 1.0;
        double y = 1.0;
        double z = 1.0;
    };

    virtual ~ParametersPreSlicing() = default;

    /// Equal scale factors; the centre and the quadratic term take no part.
    bool operator==(ParametersPreSlicing const& other) const;

    Scaling scaling;
};

/// The slicing settings: the z-area type, type effective and slice thickness of the base, then the
/// options, contour fixing, filtering and the advanced settings. Distances in internal units.
class ParametersSlicing : public M2DSliceZAreaTypeInfo
{
public:
    struct Options
    {
        Options();
        bool edgesToVectors = false;
        bool trianglesToContours = false;
        std::int64_t trianglesToContoursMinimalWidth = 0; ///< 0.01 mm
    };
    struct ContourFilter
    {
        bool enabled = false;
        std::int64_t minLengthOuterClosed = 0;
        std::int64_t minLengthInnerClosed = 0;
        std::int64_t minLengthOpen = 0;
    };
    struct PointReduction
    {
        PointReduction();
        bool enabled = false;
        std::int64_t tolerance = 0; ///< 0.001 mm
    };
    struct Filtering
    {
        ContourFilter contourFilter;
        PointReduction pointReduction;
    };
    struct Advanced
    {
        bool abortOnOutOfBounds = true;
        bool enableZRangeMin = false;
        std::int64_t zRangeMin = 0;
        bool enableZRangeMax = false;
        std::int64_t zRangeMax = 200000; ///< a fixed count of internal units
    };

    ParametersSlicing() = default;
    virtual ~ParametersSlicing() = default;
    ParametersSlicing(ParametersSlicing const&) = default;
    ParametersSlicing& operator=(ParametersSlicing const&) = default;

    /// Equal type, type effective and thickness; no other field takes part.
    bool operator==(ParametersSlicing const& other) const;

    std::int64_t beamCompensation = 0;
    Options options;
    M2DSliceOperatorFix::Parameters fixing; ///< gap filling (on, 0.2 mm) and unifying (off, 0)
    Filtering filtering;
    Advanced advanced;
};

/// "Scaling" holding "ScaleCenter" ("Origin", "CenterOfPart"), "X", "Y", "Z" and "ScalingZ" with
/// "FactorSquare".
class ParametersPreSlicingSax : public ISAXPersistHelper, public SaxUnitHelper
{
public:
    ParametersPreSlicingSax(ParametersPreSlicing* parameters, Units units) : SaxUnitHelper(units), m_parameters(parameters) {}
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

private:
    ParametersPreSlicing* m_parameters;
};

/// "SliceThickness", "ZRange", "Type", "TypeEffective", "BeamCompensation", "Options", "Fixing",
/// "Filtering", "Advanced"; distances in the handler's unit.
class ParametersSlicingSax : public ISAXPersistHelper, public SaxUnitHelper
{
public:
    ParametersSlicingSax(ParametersSlicing* parameters, Units units) : SaxUnitHelper(units), m_parameters(parameters) {}
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

private:
    bool _ReadDistance(MSAXReader& reader, std::int64_t& value) const { return ReadDistanceValue(reader, value); }

    ParametersSlicing* m_parameters;
};

} // namespace GenericBuildParameters
