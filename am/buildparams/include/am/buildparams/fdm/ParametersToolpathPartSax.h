#pragma once
// Element handlers of the toolpath branch of the FDM strategy format, with the handlers that store the
// infill pattern and the start-point relocation mode by name.

#include "am/buildparams/GenericSaxHandler.h"
#include "am/buildparams/SaxUnitHelper.h"
#include "am/buildparams/SingleItemHandlers.h"
#include "am/buildparams/fdm/ParametersToolpathPart.h"

#include <string>

namespace GenericBuildParametersFDM
{

/// "Perimeter", "Down", "Volume", "Up", "Order", "VectorFilter", "ContourOverlap",
/// "ContourStartPointRelocation".
class ParametersToolpathPartSax : public GenericBuildParameters::GenericSaxHandler
{
public:
    /// The record is not owned and must outlive the handler.
    ParametersToolpathPartSax(ParametersToolpathPart* target, GenericBuildParameters::Units units);

private:
    ParametersToolpathPart* m_target;
};

/// "Compensation", "NumBorders", "Offset", "ThinWall", "Extrusion".
class ParametersToolpathPerimeterSax : public GenericBuildParameters::GenericSaxHandler
{
public:
    ParametersToolpathPerimeterSax(struct ParametersToolpathPart::Perimeter* target,
                                   GenericBuildParameters::Units units);

private:
    struct ParametersToolpathPart::Perimeter* m_target;
};

/// "Enabled", "FactorF", "DoubleThinWalls".
class ParametersThinWallSax : public GenericBuildParameters::GenericSaxHandler
{
public:
    ParametersThinWallSax(struct ParametersToolpathPart::Perimeter::ThinWall* target,
                          GenericBuildParameters::Units units);

private:
    struct ParametersToolpathPart::Perimeter::ThinWall* m_target;
};

/// "NumLayers", "Offset", "LineDistance", "Angle", "AngleIncrement", "Extrusion" (the line distance
/// is a wire-width percentage, stored as it is).
class ParametersToolpathHorizontalSurfaceSax : public GenericBuildParameters::GenericSaxHandler
{
public:
    ParametersToolpathHorizontalSurfaceSax(ParametersToolpathPart::HorizontalSurface* target,
                                           GenericBuildParameters::Units units);

private:
    ParametersToolpathPart::HorizontalSurface* m_target;
};

/// "Type", "Offset", "LineDistance", "Angle", "AngleIncrement", "Extrusion".
class ParametersToolpathVolumeSax : public GenericBuildParameters::GenericSaxHandler
{
public:
    ParametersToolpathVolumeSax(struct ParametersToolpathPart::Volume* target,
                                GenericBuildParameters::Units units);

private:
    struct ParametersToolpathPart::Volume* m_target;
};

/// "InfillFirst", "InnerContourFirst".
class ParametersToolpathOrderSax : public GenericBuildParameters::GenericSaxHandler
{
public:
    ParametersToolpathOrderSax(struct ParametersToolpathPart::Order* target,
                               GenericBuildParameters::Units units);

private:
    struct ParametersToolpathPart::Order* m_target;
};

/// "Treshold".
class ParametersToolpathVectorFilterSax : public GenericBuildParameters::GenericSaxHandler
{
public:
    ParametersToolpathVectorFilterSax(struct ParametersToolpathPart::VectorFilter* target,
                                      GenericBuildParameters::Units units);

private:
    struct ParametersToolpathPart::VectorFilter* m_target;
};

/// "Value".
class ParametersToolpathContourOverlapSax : public GenericBuildParameters::GenericSaxHandler
{
public:
    ParametersToolpathContourOverlapSax(struct ParametersToolpathPart::ContourOverlap* target,
                                        GenericBuildParameters::Units units);

private:
    struct ParametersToolpathPart::ContourOverlap* m_target;
};

/// "Mode".
class ParametersToolpathContourStartPointRelocationSax : public GenericBuildParameters::GenericSaxHandler
{
public:
    ParametersToolpathContourStartPointRelocationSax(
        struct ParametersToolpathPart::ContourStartPointRelocation* target,
        GenericBuildParameters::Units units);

private:
    struct ParametersToolpathPart::ContourStartPointRelocation* m_target;
};

/// The infill pattern by name: "Infill", "Stripe", "StripeHexagons", "StripeSquares", "StripeBricks".
/// An element is always taken: a text that names no pattern (an empty one too) sets "Infill". A value
/// without a name writes an empty element.
class SingleItemHandlerVolumeType : public GenericBuildParameters::SingleItemHandlerEnum
{
public:
    /// The field is not owned and must outlive the handler.
    SingleItemHandlerVolumeType(std::string const& tag, enum ParametersToolpathPart::Volume::Type& field);

    bool _ReadValue(MSAXReader& reader) override;
    bool _WriteValue(MSAXWriter& writer) override;

private:
    enum ParametersToolpathPart::Volume::Type* m_field;
    long m_value = 0;
};

/// The start-point relocation mode by name: "None", "SharpestAngle", "RepeatAfter", "Metal",
/// "Random". An element is always taken: a text that names no mode sets "None".
class ParametersToolpathContourStartPointRelocationModeSax
    : public GenericBuildParameters::SingleItemHandlerEnum
{
public:
    ParametersToolpathContourStartPointRelocationModeSax(
        std::string const& tag, enum ParametersToolpathPart::ContourStartPointRelocation::Mode& field);

    bool _ReadValue(MSAXReader& reader) override;
    bool _WriteValue(MSAXWriter& writer) override;

private:
    enum ParametersToolpathPart::ContourStartPointRelocation::Mode* m_field;
    long m_value = 0;
};

} // namespace GenericBuildParametersFDM
