// The elements of the build-strategy and support-strategy profiles of the profile file. Many land in
// fields of the generic FDM records under other names.

#include "ProfileFileSax.h"

#include "ProfileItems.h"
#include "../fdm/AdhesionStrategyItem.h"

#include "am/buildparams/fdm/ParametersProcessAndMaterialSax.h"
#include "am/buildparams/fdm/ParametersToolpathPartSax.h"

namespace FabrivoBuildParameters::ProfileFile
{

namespace
{

using GenericBuildParametersFDM::ParametersExtrusion;
using GenericBuildParametersFDM::ParametersSupportAndRaft;
using GenericBuildParametersFDM::ParametersToolpathPart;

// The two extrusion figures that a profile element carries: speed and flow, both per cent.
void Factors(GenericSaxHandler& handler, ParametersExtrusion& extrusion)
{
    Plain(handler, "PrintSpeedFactor", extrusion.Speed);
    Plain(handler, "ExtrusionFactor", extrusion.ExtrusionFactor);
}

class ParametersBuildStrategyContoursSax : public GenericSaxHandler
{
public:
    ParametersBuildStrategyContoursSax(ParametersStrategy* target, Units units)
    {
        Number(*this, "Compensation", target->Perimeter.Compensation);
        Count(*this, "NumBorders", target->Perimeter.NumBorders);
        Number(*this, "Offset", target->Perimeter.Offset);
        Words(*this, "HatchingOrder", target->Order.InnerContourFirst, "InnerContourFirst",
              "OutsideContourFirst");
        Factors(*this, target->Perimeter.Extrusion);
        Group<GenericBuildParametersFDM::ParametersThinWallSax>(*this, "ThinWall",
                                                                &target->Perimeter.ThinWall, units);
        Words(*this, "InfillFirst", target->Order.InfillFirst, "Infill First", "Before Infill");
        Distance(*this, "ContourOverlap", target->ContourOverlap.Value, units);
        Group<GenericBuildParametersFDM::ParametersToolpathContourStartPointRelocationSax>(
            *this, "StartPointRelocation", &target->ContourStartPointRelocation, units);
    }
};

class ParametersToolpathHorizontalSurfaceSax : public GenericSaxHandler
{
public:
    ParametersToolpathHorizontalSurfaceSax(ParametersToolpathPart::HorizontalSurface* target, Units)
    {
        Count(*this, "NumLayers", target->NumLayers);
        Number(*this, "Offset", target->Offset);
        Number(*this, "LineDistance", target->LineDistance);
        Number(*this, "Angle", target->Angle);
        Number(*this, "AngleIncrement", target->AngleIncrement);
        Factors(*this, target->Extrusion);
    }
};

class ParametersInfillSax : public GenericSaxHandler
{
public:
    ParametersInfillSax(struct ParametersStrategy::Infill* target, Units)
    {
        PushHandler(new GenericBuildParametersFDM::SingleItemHandlerVolumeType("Type", target->Type));
        Number(*this, "Offset", target->Offset);
        Number(*this, "LineDistance", target->LineDistance);
        Number(*this, "Density", target->Density);
        Number(*this, "Angle", target->Angle);
        Number(*this, "AngleIncrement", target->AngleIncrement);
        Factors(*this, target->Extrusion);
    }
};

class ParametersFirstLayersSax : public GenericSaxHandler
{
public:
    ParametersFirstLayersSax(struct ParametersStrategy::FirstLayers* target, Units)
    {
        Flag(*this, "Enabled", target->Enabled);
        Integer(*this, "NumLayers", target->NumLayers);
        Plain(*this, "LayerThickness", target->LayerThickness);
        Plain(*this, "PrintSpeedFactor", target->PrintSpeedFactor);
        Plain(*this, "ExtrusionFactor", target->ExtrusionFactor);
    }
};

class ParametersSupportRoofSax : public GenericSaxHandler
{
public:
    ParametersSupportRoofSax(ParametersSupportStrategies* target, Units units)
    {
        auto& roof = target->Roof;
        Flag(*this, "Enabled", roof.Enabled);
        Distance(*this, "Gap", roof.Gap, units);
        Count(*this, "GapInLayers", target->GapInLayers);
        Count(*this, "NumLayers", roof.NumLayers);
        Distance(*this, "LineDistance", roof.LineDistance, units);
        Distance(*this, "ZOffset", roof.Extrusion.ZOffset, units);
        Factors(*this, roof.Extrusion);
    }
};

class ParametersSupportSax : public GenericSaxHandler
{
public:
    ParametersSupportSax(ParametersSupportStrategies* target, Units units)
    {
        auto& s = target->Supports;
        Flag(*this, "Enabled", s.Enabled);
        Number(*this, "AngleTreshold", s.AngleTreshold);
        Number(*this, "SmallAreaThreshold", s.SmallAreaThreshold);
        Distance(*this, "DistanceToPart", s.DistanceToPart, units);
        Distance(*this, "XYExtension", s.XYExtension, units);
        Distance(*this, "LineDistance", s.LineDistance, units);
        Number(*this, "LineAngle", s.LineAngle);
        Flag(*this, "AddBorder", s.AddBorder);
        Distance(*this, "Offset", s.ExtrusionPerimeter.ZOffset, units);
        Factors(*this, s.ExtrusionPerimeter);
        Group<ParametersSupportRoofSax>(*this, "Roof", target, units);
    }
};

class ParametersSkirtSax : public GenericSaxHandler
{
public:
    ParametersSkirtSax(struct ParametersSupportAndRaft::Skirt* target, Units units)
    {
        Flag(*this, "Enabled", target->Enabled);
        Distance(*this, "Extension", target->Extension, units);
        Factors(*this, target->Extrusion);
    }
};

class ParametersRaftInstanceSax : public GenericSaxHandler
{
public:
    ParametersRaftInstanceSax(ParametersSupportAndRaft::Raft::Instance* target, Units units)
    {
        Distance(*this, "Extension", target->Extension, units);
        Distance(*this, "Thickness", target->Thickness, units);
        Distance(*this, "LineDistance", target->LineDistance, units);
        Number(*this, "LineAngle", target->LineAngle);
        Factors(*this, target->Extrusion);
    }
};

class ParametersRaftSax : public GenericSaxHandler
{
public:
    ParametersRaftSax(ParametersSupportStrategies* target, Units units)
    {
        auto& raft = target->Raft;
        Group<ParametersRaftInstanceSax>(*this, "Base", &raft.Base, units);
        Count(*this, "NumFollowing", raft.NumFollowing);
        Group<ParametersRaftInstanceSax>(*this, "Following", &raft.Following, units);
        Number(*this, "FinalRaftLayerTemperature", raft.FinalRaftLayerTemperature);
        Number(*this, "FinalRaftLayerTemperatureInPercent", target->FinalRaftLayerTemperatureInPercent);
        Distance(*this, "ExtraToPart", raft.ExtraToPart, units);
    }
};

class ParametersBrimSax : public GenericSaxHandler
{
public:
    ParametersBrimSax(struct ParametersSupportAndRaft::Brim* target, Units)
    {
        Count(*this, "Contours", target->Contours);
        Factors(*this, target->Extrusion);
    }
};

using GenericBuildParametersFDM::StrategyItems::SingleItemHandlerAdhesionStrategy;

class ParametersAdhesionStrategySax : public GenericSaxHandler
{
public:
    ParametersAdhesionStrategySax(ParametersSupportStrategies* target, Units units)
    {
        PushHandler(new SingleItemHandlerAdhesionStrategy("Strategy", target));
        Group<ParametersRaftSax>(*this, "Raft", target, units);
        Group<ParametersBrimSax>(*this, "Brim", &target->Brim, units);
    }
};

} // namespace

ParametersBuildStrategytSax::ParametersBuildStrategytSax(ParametersStrategy* target, Units units)
{
    Group<ParametersBuildStrategyContoursSax>(*this, "Contours", target, units);
    Group<ParametersToolpathHorizontalSurfaceSax>(*this, "Upskin", &target->Up, units);
    Group<ParametersToolpathHorizontalSurfaceSax>(*this, "Downskin", &target->Down, units);
    Group<ParametersInfillSax>(*this, "Infill", &target->Infill, units);
    Group<ParametersFirstLayersSax>(*this, "FirstLayersOverride", &target->FirstLayers, units);
    Group<GenericBuildParametersFDM::ParametersAuxiliaryStructureSax>(*this, "AuxiliaryStructure",
                                                                      &target->AuxiliaryStructure, units);
}

ParametersSupportStrategySax::ParametersSupportStrategySax(ParametersSupportStrategies* target, Units units)
{
    Group<ParametersSupportSax>(*this, "Supports", target, units);
    Group<ParametersSkirtSax>(*this, "Skirt", &target->Skirt, units);
    Group<ParametersAdhesionStrategySax>(*this, "AdhesionStrategy", target, units);
}

} // namespace FabrivoBuildParameters::ProfileFile
