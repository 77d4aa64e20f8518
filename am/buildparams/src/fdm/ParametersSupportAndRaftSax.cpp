#include "am/buildparams/fdm/ParametersSupportAndRaftSax.h"

#include "AdhesionStrategyItem.h"
#include "StrategyItems.h"

#include "am/buildparams/fdm/ParametersProcessAndMaterialSax.h"

namespace GenericBuildParametersFDM
{

using namespace StrategyItems;

ParametersSupportAndRaftSax::ParametersSupportAndRaftSax(ParametersSupportAndRaft* target, Units units)
    : m_target(target)
{
    Group<ParametersSupportSax>(*this, "Support", &target->Support, units);
    PushHandler(new SingleItemHandlerAdhesionStrategy("AdhesionStrategy", target));
    Group<ParametersBrimSax>(*this, "Brim", &target->Brim, units);
    Group<ParametersRaftSax>(*this, "Raft", &target->Raft, units);
    Group<ParametersSkirtSax>(*this, "Skirt", &target->Skirt, units);
}

ParametersSupportSax::ParametersSupportSax(struct ParametersSupportAndRaft::Support* target, Units units)
    : m_target(target)
{
    Flag(*this, "Enabled", target->Enabled);
    Number(*this, "AngleTreshold", target->AngleTreshold);
    Distance(*this, "DistanceToPart", target->DistanceToPart, units);
    Distance(*this, "XYExtension", target->XYExtension, units);
    Distance(*this, "LineDistance", target->LineDistance, units);
    Number(*this, "Offset", target->Offset);
    Number(*this, "LineAngle", target->LineAngle);
    Flag(*this, "AddBorder", target->AddBorder);
    Number(*this, "DraftAngle", target->DraftAngle);
    Number(*this, "SmallAreaThreshold", target->SmallAreaThreshold);
    Group<ParametersExtrusionSax>(*this, "ExtrusionVolume", &target->ExtrusionVolume, units);
    Group<ParametersExtrusionSax>(*this, "ExtrusionPerimeter", &target->ExtrusionPerimeter, units);
    Group<ParametersSupportRoofSax>(*this, "Roof", &target->Roof, units);
}

ParametersSupportRoofSax::ParametersSupportRoofSax(struct ParametersSupportAndRaft::Support::Roof* target,
                                                   Units units)
    : m_target(target)
{
    Flag(*this, "Enabled", target->Enabled);
    Distance(*this, "Gap", target->Gap, units);
    Count(*this, "NumLayers", target->NumLayers);
    Distance(*this, "LineDistance", target->LineDistance, units);
    Group<ParametersExtrusionSax>(*this, "Extrusion", &target->Extrusion, units);
}

ParametersRaftSax::ParametersRaftSax(struct ParametersSupportAndRaft::Raft* target, Units units)
    : m_target(target)
{
    Group<ParametersRaftInstanceSax>(*this, "Base", &target->Base, units);
    Count(*this, "NumFollowing", target->NumFollowing);
    Group<ParametersRaftInstanceSax>(*this, "Following", &target->Following, units);
    Number(*this, "FinalRaftLayerTemperature", target->FinalRaftLayerTemperature);
    Distance(*this, "ExtraToPart", target->ExtraToPart, units);
}

ParametersRaftInstanceSax::ParametersRaftInstanceSax(ParametersSupportAndRaft::Raft::Instance* target,
                                                     Units units)
    : m_target(target)
{
    Distance(*this, "Extension", target->Extension, units);
    Distance(*this, "Thickness", target->Thickness, units);
    Distance(*this, "LineDistance", target->LineDistance, units);
    Number(*this, "LineAngle", target->LineAngle);
    Group<ParametersExtrusionSax>(*this, "Extrusion", &target->Extrusion, units);
}

ParametersBrimSax::ParametersBrimSax(struct ParametersSupportAndRaft::Brim* target, Units units)
    : m_target(target)
{
    Count(*this, "Contours", target->Contours);
    Group<ParametersExtrusionSax>(*this, "Extrusion", &target->Extrusion, units);
}

ParametersSkirtSax::ParametersSkirtSax(struct ParametersSupportAndRaft::Skirt* target, Units units)
    : m_target(target)
{
    Flag(*this, "Enabled", target->Enabled);
    Distance(*this, "Extension", target->Extension, units);
    Group<ParametersExtrusionSax>(*this, "Extrusion", &target->Extrusion, units);
}

} // namespace GenericBuildParametersFDM
