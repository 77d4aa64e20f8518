#pragma once
// Shared fixtures of the converter tests: a database with named materials and a composed profile.

#include "am/buildparams/fabrivo/NordaxParametersConverter.h"
#include "am/buildparams/fabrivo/ParameterDatabase.h"

#include <gtest/gtest.h>

namespace ConverterTest
{

using namespace FabrivoBuildParameters;
using namespace FabrivoDuzedIzirovora;

/// A database with the materials "PLA" (nozzle 1 in the tests) and "PETG", and a profile composed
/// from its defaults, ready to be changed by a test.
class ConverterFixture : public ::testing::Test
{
public:
    ConverterFixture()
    {
        auto& pla = Material("PLA");
        pla.PrintSpeed = 40.0;
        pla.ExtrusionTemperature = 205.0;
        auto& petg = Material("PETG");
        petg.PrintSpeed = 25.0;
        petg.ExtrusionTemperature = 235.0;
        petg.MasterExtrusionFactor = 90.0;
        settings.Nozzle1Material = "PLA";
        settings.Nozzle2Material = "PETG";
        settings.Nozzle1Temperature = 205.0;
        settings.Nozzle2Temperature = 235.0;
        database.ComposeTotalBuildProfile(TotalBuildProfileNamed(), profile);
    }

    ParametersMaterial& Material(std::string const& name)
    {
        return static_cast<ParametersMaterial&>(*database.GetMaterial().GetProfile(name, true));
    }

    /// The strategy of the profile as a part on `nozzle` of a build of `layers` layers.
    std::shared_ptr<GenericBuildParametersFDM::TotalStrategy> Convert(std::int64_t nozzle = 1,
                                                                      std::int64_t layers = 0)
    {
        ParametersConverter converter(database, settings);
        ParametersConverter::ProcessingParameters p;
        p.NozzleIndex = nozzle;
        p.NumLayers = layers;
        p.ParkPositionX = 10.0;
        p.ParkPositionY = 20.5;
        return converter.CreateGenericFDMParams(profile, p);
    }

    ParameterDatabase database;
    NozzleSettings settings;
    TotalBuildProfile profile;
};

} // namespace ConverterTest
