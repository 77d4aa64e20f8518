#include "am/buildparams/fdm/ParametersProcessAndMaterialSax.h"

#include "StrategyItems.h"

namespace GenericBuildParametersFDM
{

using namespace StrategyItems;

ParametersProcessAndMaterialSax::ParametersProcessAndMaterialSax(ParametersProcessAndMaterial* target,
                                                                 Units units)
    : m_target(target)
{
    Group<ParametersMaterialSax>(*this, "Material", &target->Material, units);
    Group<ParametersProcessSax>(*this, "Process", &target->Process, units);
}

ParametersMaterialSax::ParametersMaterialSax(ParametersMaterial* target, Units units) : m_target(target)
{
    Number(*this, "TemperatureBed", target->TemperatureBed);
    Group<ParametersMaterialNozzleSax>(*this, "Nozzle1", &target->Nozzle.at(0), units);
    Group<ParametersMaterialNozzleSax>(*this, "Nozzle2", &target->Nozzle.at(1), units);
    Group<ParametersMaterialNozzleSax>(*this, "Nozzle3", &target->Nozzle.at(2), units);
}

ParametersMaterialNozzleSax::ParametersMaterialNozzleSax(struct ParametersMaterial::Nozzle* target,
                                                         Units units)
    : m_target(target)
{
    Number(*this, "DiameterFilament", target->DiameterFilament);
    Number(*this, "DiameterNozzle", target->DiameterNozzle);
    Number(*this, "Temperature", target->Temperature);
    Group<ParametersHoppingSax>(*this, "Hopping", &target->Hopping, units);
    Group<ParametersRetractionSax>(*this, "Retraction", &target->Retraction, units);
}

ParametersHoppingSax::ParametersHoppingSax(struct ParametersMaterial::Hopping* target, Units units)
    : m_target(target)
{
    Flag(*this, "Enabled", target->Enabled);
    Distance(*this, "Treshold", target->Treshold, units);
    Distance(*this, "Value", target->Value, units);
    Number(*this, "Speed", target->Speed);
}

ParametersRetractionSax::ParametersRetractionSax(struct ParametersMaterial::Retraction* target, Units units)
    : m_target(target)
{
    Flag(*this, "Enabled", target->Enabled);
    Distance(*this, "Value", target->Value, units);
    Number(*this, "Speed", target->Speed);
    Distance(*this, "Treshold", target->Treshold, units);
}

void ParametersRetractionSax::InitAfterLoading()
{
    m_target->PrimeValue = m_target->Value;
    m_target->PrimeSpeed = m_target->Speed;
}

ParametersExtrusionSax::ParametersExtrusionSax(ParametersExtrusion* target, Units units) : m_target(target)
{
    Number(*this, "Speed", target->Speed);
    Number(*this, "ExtrusionFactor", target->ExtrusionFactor);
    Distance(*this, "ZOffset", target->ZOffset, units);
    Integer(*this, "NozzleIndex", target->NozzleIndex);
}

ParametersProcessSax::ParametersProcessSax(ParametersProcess* target, Units units) : m_target(target)
{
    Flag(*this, "WaitForBedTemperature", target->WaitForBedTemperature);
    Flag(*this, "WaitForNozzleTemperature", target->WaitForNozzleTemperature);
    Number(*this, "SpeedJump", target->SpeedJump);
    Flag(*this, "ReduceNozzleSwitches", target->ReduceNozzleSwitches);
    Group<ParametersAuxiliaryStructureSax>(*this, "AuxiliaryStructure", &target->AuxiliaryStructure, units);
    Group<ParametersFirstLayersSax>(*this, "FirstLayers", &target->FirstLayers, units);
    Group<ParametersLayerPrintingTimeSax>(*this, "LayerPrintingTime", &target->LayerPrintingTime, units);
    Group<ParametersMoveInsideContourSax>(*this, "MoveInsideContour", &target->MoveInsideContour, units);
}

ParametersAuxiliaryStructureSax::ParametersAuxiliaryStructureSax(
    struct ParametersProcess::AuxiliaryStructure* target, Units units)
    : m_target(target)
{
    Flag(*this, "Enabled", target->Enabled);
    Distance(*this, "Size", target->Size, units);
    Count(*this, "NumContours", target->NumContours);
    Flag(*this, "ReduceMoves", target->ReduceMoves);
}

ParametersFirstLayersSax::ParametersFirstLayersSax(struct ParametersProcess::FirstLayers* target, Units units)
    : m_target(target)
{
    Count(*this, "NumLayers", target->NumLayers);
    Number(*this, "Percentage", target->Percentage);
    Group<ParametersExtrusionSax>(*this, "Extrusion", &target->Extrusion, units);
}

ParametersLayerPrintingTimeSax::ParametersLayerPrintingTimeSax(
    struct ParametersProcess::LayerPrintingTime* target, Units units)
    : m_target(target)
{
    (void)units;
    Number(*this, "MinimalLayerPrintingTime", target->MinimalLayerPrintingTime);
    Number(*this, "MinimalSpeed", target->MinimalSpeed);
    Flag(*this, "MinimalLayerPrintingTimeWait", target->MinimalLayerPrintingTimeWait);
}

ParametersMoveInsideContourSax::ParametersMoveInsideContourSax(
    struct ParametersProcess::MoveInsideContour* target, Units units)
    : m_target(target)
{
    (void)units;
    Flag(*this, "Enabled", target->Enabled);
}

} // namespace GenericBuildParametersFDM
