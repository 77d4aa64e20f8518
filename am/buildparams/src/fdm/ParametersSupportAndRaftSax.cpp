#include "am/buildparams/fdm/ParametersSupportAndRaftSax.h"

#include "StrategyItems.h"

#include "am/buildparams/fdm/ParametersProcessAndMaterialSax.h"

namespace GenericBuildParametersFDM
{

using namespace StrategyItems;

namespace
{

// The adhesion strategy by name. It works on the whole record, since reading it switches the raft
// and the brim as well: on for the strategy that names them, off otherwise.
class SingleItemHandlerAdhesionStrategy : public GenericBuildParameters::SingleItemHandlerEnum
{
public:
    SingleItemHandlerAdhesionStrategy(std::string const& tag, ParametersSupportAndRaft* target)
        : SingleItemHandlerEnum(tag, m_value), m_target(target)
    {
        using E = ParametersSupportAndRaft::EAdhesionStrategy;
        for (E strategy : {E::None, E::Brim, E::Raft})
            AddValuePair(static_cast<long>(strategy), ParametersSupportAndRaft::ToString(strategy));
    }

    bool _ReadValue(MSAXReader& reader) override
    {
        using E = ParametersSupportAndRaft::EAdhesionStrategy;
        SingleItemHandlerEnum::_ReadValue(reader);
        E const strategy = static_cast<E>(m_value);
        m_target->AdhesionStrategy = strategy;
        m_target->Raft.Enabled = strategy == E::Raft;
        m_target->Brim.Enabled = strategy == E::Brim;
        return true;
    }

    bool _WriteValue(MSAXWriter& writer) override
    {
        m_value = static_cast<long>(m_target->AdhesionStrategy);
        return SingleItemHandlerEnum::_WriteValue(writer);
    }

private:
    ParametersSupportAndRaft* m_target;
    long m_value = 0;
};

} // namespace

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
