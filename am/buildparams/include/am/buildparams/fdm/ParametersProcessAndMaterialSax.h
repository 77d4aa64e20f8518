#pragma once
// Element handlers of the material, process and extrusion branches of the FDM strategy format. Each
// reads and writes one record in place; a group element's handler is made inside its parent's
// constructor with the parent's units. Speeds, temperatures, percentages, factors and diameters are
// stored as they are (four decimals); only lengths held in internal units follow the units.

#include "am/buildparams/GenericSaxHandler.h"
#include "am/buildparams/SaxUnitHelper.h"
#include "am/buildparams/fdm/ParametersExtrusion.h"
#include "am/buildparams/fdm/ParametersMaterial.h"
#include "am/buildparams/fdm/ParametersProcess.h"

namespace GenericBuildParametersFDM
{

/// "Material", "Process".
class ParametersProcessAndMaterialSax : public GenericBuildParameters::GenericSaxHandler
{
public:
    /// The record is not owned and must outlive the handler.
    ParametersProcessAndMaterialSax(ParametersProcessAndMaterial* target,
                                    GenericBuildParameters::Units units);

private:
    ParametersProcessAndMaterial* m_target;
};

/// "TemperatureBed", "Nozzle1" to "Nozzle3".
class ParametersMaterialSax : public GenericBuildParameters::GenericSaxHandler
{
public:
    ParametersMaterialSax(ParametersMaterial* target, GenericBuildParameters::Units units);

private:
    ParametersMaterial* m_target;
};

/// "DiameterFilament", "DiameterNozzle", "Temperature", "Hopping", "Retraction".
class ParametersMaterialNozzleSax : public GenericBuildParameters::GenericSaxHandler
{
public:
    ParametersMaterialNozzleSax(struct ParametersMaterial::Nozzle* target,
                                GenericBuildParameters::Units units);

private:
    struct ParametersMaterial::Nozzle* m_target;
};

/// "Enabled", "Treshold", "Value", "Speed".
class ParametersHoppingSax : public GenericBuildParameters::GenericSaxHandler
{
public:
    ParametersHoppingSax(struct ParametersMaterial::Hopping* target, GenericBuildParameters::Units units);

private:
    struct ParametersMaterial::Hopping* m_target;
};

/// "Enabled", "Value", "Speed", "Treshold". The prime length and speed have no element: once the
/// document has been read (InitAfterLoading), a retraction whose element was present primes with
/// its own length and speed.
class ParametersRetractionSax : public GenericBuildParameters::GenericSaxHandler
{
public:
    ParametersRetractionSax(struct ParametersMaterial::Retraction* target,
                            GenericBuildParameters::Units units);

    void InitAfterLoading() override;

private:
    struct ParametersMaterial::Retraction* m_target;
};

/// "Speed", "ExtrusionFactor", "ZOffset", "NozzleIndex"; every "Extrusion", "ExtrusionVolume" and
/// "ExtrusionPerimeter" group of the format.
class ParametersExtrusionSax : public GenericBuildParameters::GenericSaxHandler
{
public:
    ParametersExtrusionSax(ParametersExtrusion* target, GenericBuildParameters::Units units);

private:
    ParametersExtrusion* m_target;
};

/// "WaitForBedTemperature", "WaitForNozzleTemperature", "SpeedJump", "ReduceNozzleSwitches",
/// "AuxiliaryStructure", "FirstLayers", "LayerPrintingTime", "MoveInsideContour".
class ParametersProcessSax : public GenericBuildParameters::GenericSaxHandler
{
public:
    ParametersProcessSax(ParametersProcess* target, GenericBuildParameters::Units units);

private:
    ParametersProcess* m_target;
};

/// "Enabled", "Size", "NumContours", "ReduceMoves".
class ParametersAuxiliaryStructureSax : public GenericBuildParameters::GenericSaxHandler
{
public:
    ParametersAuxiliaryStructureSax(struct ParametersProcess::AuxiliaryStructure* target,
                                    GenericBuildParameters::Units units);

private:
    struct ParametersProcess::AuxiliaryStructure* m_target;
};

/// "NumLayers", "Percentage", "Extrusion".
class ParametersFirstLayersSax : public GenericBuildParameters::GenericSaxHandler
{
public:
    ParametersFirstLayersSax(struct ParametersProcess::FirstLayers* target,
                             GenericBuildParameters::Units units);

private:
    struct ParametersProcess::FirstLayers* m_target;
};

/// "MinimalLayerPrintingTime", "MinimalSpeed", "MinimalLayerPrintingTimeWait".
class ParametersLayerPrintingTimeSax : public GenericBuildParameters::GenericSaxHandler
{
public:
    ParametersLayerPrintingTimeSax(struct ParametersProcess::LayerPrintingTime* target,
                                   GenericBuildParameters::Units units);

private:
    struct ParametersProcess::LayerPrintingTime* m_target;
};

/// "Enabled".
class ParametersMoveInsideContourSax : public GenericBuildParameters::GenericSaxHandler
{
public:
    ParametersMoveInsideContourSax(struct ParametersProcess::MoveInsideContour* target,
                                   GenericBuildParameters::Units units);

private:
    struct ParametersProcess::MoveInsideContour* m_target;
};

} // namespace GenericBuildParametersFDM
