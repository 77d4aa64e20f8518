// Constructors of the printer family's profiles: the defaults that differ from the generic records,
// with lengths computed from millimetres at the internal unit in force.

#include "../fdm/DefaultDistance.h"

#include "am/buildparams/fabrivo/TotalBuildProfile.h"

namespace FabrivoBuildParameters
{

using GenericBuildParametersFDM::DefaultDistance;

namespace
{

// Every extrusion group of a profile: speed and flow factors of 100 %, no Z offset, nozzle 0 (the
// converter assigns the nozzles).
void SetProfileExtrusion(GenericBuildParametersFDM::ParametersExtrusion& extrusion)
{
    extrusion.Speed = 100.0;
    extrusion.ExtrusionFactor = 100.0;
    extrusion.ZOffset = 0;
    extrusion.NozzleIndex = 0;
}

// LineDistance and Offset are bare numbers here and do not pass through DefaultDistance, so they
// do not depend on the internal unit, unlike the raft's LineDistance below.
void SetSurface(GenericBuildParametersFDM::ParametersToolpathPart::HorizontalSurface& surface, double angle)
{
    surface.NumLayers = 2;
    surface.Offset = 0.0;
    surface.LineDistance = 100.0;
    surface.Angle = angle;
    surface.AngleIncrement = 90.0;
    SetProfileExtrusion(surface.Extrusion);
}

// The line distance arrives in millimetres and is converted here, so callers must not convert it
// themselves.
void SetRaftInstance(GenericBuildParametersFDM::ParametersSupportAndRaft::Raft::Instance& layer,
                     double lineDistanceMm, double angle)
{
    layer.Extension = DefaultDistance(5.0);
    layer.Thickness = DefaultDistance(0.2);
    layer.LineDistance = DefaultDistance(lineDistanceMm);
    layer.LineAngle = angle;
    SetProfileExtrusion(layer.Extrusion);
}

} // namespace

// SingleItemHandlerParity uses these strings as the words of the profile file, so they are a
// storage format as well as a display text. The default branch covers None and any value outside
// the enumeration.
std::string ParametersMachineSettings::CommunicationConfiguration::ToString(EParity parity)
{
    switch (parity)
    {
    case Odd:
        return "Odd";
    case Even:
        return "Even";
    case Mark:
        return "Mark";
    case Space:
        return "Space";
    default:
        return "None";
    }
}

std::string ParametersMachineSettings::CommunicationConfiguration::ToString(EEmergencyStopHandshake handshake)
{
    switch (handshake)
    {
    case DTRHighLow:
        return "DTR high->low";
    case DTRLowHighLow:
        return "DTR low->high->low";
    case DTRToggle:
        return "DTR toggle";
    default:
        // Reached for Disabled and for values outside the enumeration.
        return "Disabled";
    }
}

// DefaultDistance is evaluated while the object is being built, so the internal unit must be set
// beforehand; changing it later does not rescale an existing record.
ParametersSlicing::ParametersSlicing() : BorderAccuracy(DefaultDistance(0.1))
{
    Thickness = DefaultDistance(0.2);
}

bool ParametersSlicing::operator==(ParametersSlicing const& other) const
{
    // The inherited part is compared by the base operator, the two fields added by this class
    // here. A further field has to be added to this expression, or records differing in it would
    // compare equal.
    return GenericBuildParameters::ParametersSlicing::operator==(other) &&
           BorderAccuracy == other.BorderAccuracy && ExportTrevQRXSlices == other.ExportTrevQRXSlices;
}

ParametersMaterial::CoolingStrategy::CoolingStrategy()
{
    LayerPrintingTime.MinimalLayerPrintingTime = 0.0;
    LayerPrintingTime.MinimalSpeed = 0.0;
    LayerPrintingTime.MinimalLayerPrintingTimeWait = false;
}

// Depends on the internal unit in force, so it is computed for each new object.
ParametersMaterial::IdleOverride::IdleOverride() : RetractionDistance(DefaultDistance(2.0)) {}

ParametersMaterial::ParametersMaterial()
{
    // Hopping and retraction both start switched off but with their values filled in, so setting
    // Enabled alone puts these values to use.
    Hopping.Enabled = false;
    Hopping.Treshold = DefaultDistance(10.0);
    Hopping.Value = DefaultDistance(0.2);
    Hopping.Speed = 40.0;
    Retraction.Enabled = false;
    Retraction.Treshold = DefaultDistance(2.0);
    Retraction.Value = DefaultDistance(2.0);
    Retraction.PrimeValue = DefaultDistance(2.0);
    Retraction.Speed = 100.0;
    Retraction.PrimeSpeed = 100.0;
}

ParametersStrategy::ParametersStrategy()
{
    Perimeter.Compensation = 50.0;
    Perimeter.NumBorders = 3;
    Perimeter.Offset = 100.0;
    SetProfileExtrusion(Perimeter.Extrusion);
    // The two surfaces differ in nothing but their starting angle, 90 for Down and 45 for Up.
    SetSurface(Down, 90.0);
    SetSurface(Up, 45.0);
    Order.InfillFirst = false;
    Order.InnerContourFirst = false;
    ContourOverlap.Value = 0;
    ContourStartPointRelocation.Mode =
        GenericBuildParametersFDM::ParametersToolpathPart::ContourStartPointRelocation::RepeatAfter;
    // Angle, increment, line distance and offset repeat the values SetSurface gives the Up
    // surface, but they are set separately: a change in one place does not carry over to the
    // other.
    Infill.Angle = 45.0;
    Infill.AngleIncrement = 90.0;
    SetProfileExtrusion(Infill.Extrusion);
    Infill.LineDistance = 100.0;
    Infill.Offset = 0.0;
    Infill.Type = GenericBuildParametersFDM::ParametersToolpathPart::Volume::Infill;
    Infill.Density = 100.0;
    AuxiliaryStructure.ReduceMoves = true;
}

ParametersSupportStrategies::ParametersSupportStrategies()
{
    // The strategy None agrees with the brim, skirt and raft all being disabled below; a different
    // default should keep the strategy and these flags consistent.
    AdhesionStrategy = EAdhesionStrategy::None;
    Brim.Enabled = false;
    Brim.Contours = 4;
    SetProfileExtrusion(Brim.Extrusion);
    Skirt.Enabled = false;
    Skirt.Extension = DefaultDistance(7.0);
    SetProfileExtrusion(Skirt.Extrusion);

    Supports.Enabled = true;
    Supports.AngleTreshold = 45.0;
    Supports.DistanceToPart = DefaultDistance(1.0);
    Supports.XYExtension = DefaultDistance(1.0);
    Supports.LineDistance = DefaultDistance(4.0);
    Supports.LineAngle = 0.0;
    Supports.Offset = 100.0;
    Supports.AddBorder = true;
    Supports.DraftAngle = 0.0;
    Supports.SmallAreaThreshold = 0.0;
    SetProfileExtrusion(Supports.ExtrusionVolume);
    SetProfileExtrusion(Supports.ExtrusionPerimeter);

    Roof.Enabled = true;
    Roof.Gap = 0;
    Roof.NumLayers = 2;
    // At 0.4 mm the roof lines lie ten times closer together than the 4 mm support lines set
    // above.
    Roof.LineDistance = DefaultDistance(0.4);
    SetProfileExtrusion(Roof.Extrusion);

    SetRaftInstance(Raft.Base, 4.0, 45.0);
    SetRaftInstance(Raft.Following, 0.4, -45.0);
    Raft.Enabled = false;
    Raft.ExtraToPart = 0;
    Raft.FinalRaftLayerTemperature = 190.0;
    Raft.NumFollowing = 2;
}

bool TotalBuildProfile::operator==(TotalBuildProfile const& other) const
{
    // All ten pointers are tested before any is dereferenced. A profile with a missing part equals
    // nothing, not even itself: with Support null, p == p is false.
    if (!MachineSettings || !Slicing || !Material || !Strategy || !Support || !other.MachineSettings ||
        !other.Slicing || !other.Material || !other.Strategy || !other.Support)
        return false;
    // Compares the records, not the pointers, so two profiles holding separate copies of the same
    // settings are equal.
    return *MachineSettings == *other.MachineSettings && *Slicing == *other.Slicing &&
           *Material == *other.Material && *Strategy == *other.Strategy && *Support == *other.Support;
}

} // namespace FabrivoBuildParameters
