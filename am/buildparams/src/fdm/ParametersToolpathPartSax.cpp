/*
 * Maps the toolpath settings of a part to and from XML elements. Each constructor ties element
 * names to fields of the record it receives, and Group nests a further handler on a sub-record, so
 * the tree of handlers follows the tree of records. The handlers write straight into those records
 * through stored pointers and references, so the target has to outlive them. Two enum adapters at
 * the end translate between element text and typed enumerators through an intermediate value.
 */
#include "am/buildparams/fdm/ParametersToolpathPartSax.h"

#include "StrategyItems.h"

#include "am/buildparams/fdm/ParametersProcessAndMaterialSax.h"

namespace GenericBuildParametersFDM
{

using namespace StrategyItems;

// The units value is only handed down here; it takes effect where a nested handler registers a
// Distance. Group also keeps the sub-record pointer for building a fresh handler when an element
// is read again, so these addresses must stay valid through reading, not just construction.
ParametersToolpathPartSax::ParametersToolpathPartSax(ParametersToolpathPart* target, Units units)
    : m_target(target)
{
    Group<ParametersToolpathPerimeterSax>(*this, "Perimeter", &target->Perimeter, units);
    // Down and Up share one handler class on two separate records, so an item added to that class
    // appears under both elements.
    Group<ParametersToolpathHorizontalSurfaceSax>(*this, "Down", &target->Down, units);
    Group<ParametersToolpathVolumeSax>(*this, "Volume", &target->Volume, units);
    Group<ParametersToolpathHorizontalSurfaceSax>(*this, "Up", &target->Up, units);
    Group<ParametersToolpathOrderSax>(*this, "Order", &target->Order, units);
    Group<ParametersToolpathVectorFilterSax>(*this, "VectorFilter", &target->VectorFilter, units);
    Group<ParametersToolpathContourOverlapSax>(*this, "ContourOverlap", &target->ContourOverlap, units);
    Group<ParametersToolpathContourStartPointRelocationSax>(*this, "ContourStartPointRelocation",
                                                            &target->ContourStartPointRelocation, units);
}

ParametersToolpathPerimeterSax::ParametersToolpathPerimeterSax(
    struct ParametersToolpathPart::Perimeter* target, Units units)
    : m_target(target)
{
    // Compensation and Offset are percentages of the wire width, not lengths, so they go through
    // Number and ignore the units. CreateHatchParametersForPart turns them into distances.
    Number(*this, "Compensation", target->Compensation);
    Count(*this, "NumBorders", target->NumBorders);
    Number(*this, "Offset", target->Offset);
    Group<ParametersThinWallSax>(*this, "ThinWall", &target->ThinWall, units);
    Group<ParametersExtrusionSax>(*this, "Extrusion", &target->Extrusion, units);
}

ParametersThinWallSax::ParametersThinWallSax(struct ParametersToolpathPart::Perimeter::ThinWall* target,
                                             Units units)
    : m_target(target)
{
    (void)units;
    Flag(*this, "Enabled", target->Enabled);
    // This factor scales half of the border offset when the thin wall correction is computed, and
    // has no effect while Enabled is false.
    Number(*this, "FactorF", target->FactorF);
    Flag(*this, "DoubleThinWalls", target->DoubleThinWalls);
}

ParametersToolpathHorizontalSurfaceSax::ParametersToolpathHorizontalSurfaceSax(
    ParametersToolpathPart::HorizontalSurface* target, Units units)
    : m_target(target)
{
    // A count of 0 in both the Down and the Up record switches skin fills off for the part.
    Count(*this, "NumLayers", target->NumLayers);
    Number(*this, "Offset", target->Offset);
    Number(*this, "LineDistance", target->LineDistance);
    Number(*this, "Angle", target->Angle);
    Number(*this, "AngleIncrement", target->AngleIncrement);
    Group<ParametersExtrusionSax>(*this, "Extrusion", &target->Extrusion, units);
}

ParametersToolpathVolumeSax::ParametersToolpathVolumeSax(struct ParametersToolpathPart::Volume* target,
                                                         Units units)
    : m_target(target)
{
    // The enum needs its own handler, since the simple item helpers bind only bool, integer,
    // floating and distance fields.
    PushHandler(new SingleItemHandlerVolumeType("Type", target->Type));
    Number(*this, "Offset", target->Offset);
    Number(*this, "LineDistance", target->LineDistance);
    Number(*this, "Angle", target->Angle);
    Number(*this, "AngleIncrement", target->AngleIncrement);
    Group<ParametersExtrusionSax>(*this, "Extrusion", &target->Extrusion, units);
}

ParametersToolpathOrderSax::ParametersToolpathOrderSax(struct ParametersToolpathPart::Order* target,
                                                       Units units)
    : m_target(target)
{
    (void)units;
    // Both flags steer the vector order built in CreateVectorSortingParametersPart, which support
    // hatching uses as well.
    Flag(*this, "InfillFirst", target->InfillFirst);
    Flag(*this, "InnerContourFirst", target->InnerContourFirst);
}

ParametersToolpathVectorFilterSax::ParametersToolpathVectorFilterSax(
    struct ParametersToolpathPart::VectorFilter* target, Units units)
    : m_target(target)
{
    // Unlike the percentages above, this is a real length, so the item converts between the
    // group's units and the stored integer. The string is the element name itself, so changing its
    // spelling changes the format.
    Distance(*this, "Treshold", target->Treshold, units);
}

ParametersToolpathContourOverlapSax::ParametersToolpathContourOverlapSax(
    struct ParametersToolpathPart::ContourOverlap* target, Units units)
    : m_target(target)
{
    Distance(*this, "Value", target->Value, units);
}

ParametersToolpathContourStartPointRelocationSax::ParametersToolpathContourStartPointRelocationSax(
    struct ParametersToolpathPart::ContourStartPointRelocation* target, Units units)
    : m_target(target)
{
    (void)units;
    PushHandler(new ParametersToolpathContourStartPointRelocationModeSax("Mode", target->Mode));
}

// The base class works on m_value, while m_field points at the typed enum in the record. The two
// are synchronised only inside _ReadValue and _WriteValue, so m_value means nothing between those
// calls.
SingleItemHandlerVolumeType::SingleItemHandlerVolumeType(std::string const& tag,
                                                         enum ParametersToolpathPart::Volume::Type& field)
    : SingleItemHandlerEnum(tag, m_value), m_field(&field)
{
    // Each pair links an enumerator to its element text. A new volume type needs a pair here and
    // also a matching pattern shape, because CreateHatchParametersForPart derives the shape from
    // the enumerator's number.
    AddValuePair(ParametersToolpathPart::Volume::Infill, "Infill");
    AddValuePair(ParametersToolpathPart::Volume::Stripe, "Stripe");
    AddValuePair(ParametersToolpathPart::Volume::StripeHexagons, "StripeHexagons");
    AddValuePair(ParametersToolpathPart::Volume::StripeSquares, "StripeSquares");
    AddValuePair(ParametersToolpathPart::Volume::StripeBricks, "StripeBricks");
}

bool SingleItemHandlerVolumeType::_ReadValue(MSAXReader& reader)
{
    // The base call has to come first, as it puts the parsed value into m_value, which is then
    // cast into the record.
    SingleItemHandlerEnum::_ReadValue(reader);
    *m_field = static_cast<enum ParametersToolpathPart::Volume::Type>(m_value);
    return true;
}

bool SingleItemHandlerVolumeType::_WriteValue(MSAXWriter& writer)
{
    // The record may have changed since it was read, so the current enumerator is fetched before
    // the base class looks up its text.
    m_value = *m_field;
    return SingleItemHandlerEnum::_WriteValue(writer);
}

ParametersToolpathContourStartPointRelocationModeSax::ParametersToolpathContourStartPointRelocationModeSax(
    std::string const& tag, enum ParametersToolpathPart::ContourStartPointRelocation::Mode& field)
    : SingleItemHandlerEnum(tag, m_value), m_field(&field)
{
    using Mode = enum ParametersToolpathPart::ContourStartPointRelocation::Mode;
    // The enumerators correspond to the cases of the switch in CreateVectorSortingParametersPart;
    // a new mode needs an entry in both places.
    AddValuePair(Mode::None, "None");
    AddValuePair(Mode::SharpestAngle, "SharpestAngle");
    AddValuePair(Mode::RepeatAfter, "RepeatAfter");
    AddValuePair(Mode::Metal, "Metal");
    AddValuePair(Mode::Random, "Random");
}

bool ParametersToolpathContourStartPointRelocationModeSax::_ReadValue(MSAXReader& reader)
{
    SingleItemHandlerEnum::_ReadValue(reader);
    *m_field = static_cast<enum ParametersToolpathPart::ContourStartPointRelocation::Mode>(m_value);
    return true;
}

bool ParametersToolpathContourStartPointRelocationModeSax::_WriteValue(MSAXWriter& writer)
{
    // Without this copy the base class would write a stale or unset value rather than the mode in
    // the record.
    m_value = *m_field;
    return SingleItemHandlerEnum::_WriteValue(writer);
}

} // namespace GenericBuildParametersFDM
