/*
 * Ties the bed-dependent start and end codes to whether a material in use defines a bed
 * temperature at layer 0. The converter narrows the bed flag in a copy of the settings and then
 * runs the base class's tag filter with it. The helper works from a database and settings alone:
 * it looks up the materials, takes their hottest layer-0 temperature and returns settings that
 * carry it.
 */
#include "am/buildparams/fabrivo/NordaxParametersConverter.h"

#include <algorithm>

namespace FabrivoDuzedIzirovora
{

namespace
{

using FabrivoBuildParameters::ParametersMaterial;

bool HasFirstLayerPoint(ParametersMaterial const& material)
{
    auto const& points = material.BedTemperatureControl.DataPoints;
    // An exact comparison: a point at 0.5 does not count, and an empty curve gives false.
    return std::any_of(points.begin(), points.end(), [](auto const& p) { return p.PartLayer == 0.0; });
}

} // namespace

NordaxParametersConverter::NordaxParametersConverter(
    FabrivoBuildParameters::ParameterDatabase const& database, NozzleSettings const& settings)
    : ParametersConverter(database, settings)
{
}

bool NordaxParametersConverter::_HasFirstLayerBedTemperature(NozzleSettings const& settings) const
{
    // An unused nozzle or an unknown material name leaves a default-constructed material here.
    ParametersMaterial m1, m2;
    _GetMaterialProfiles(m1, m2);
    return (settings.UseNozzle1 && HasFirstLayerPoint(m1)) || (settings.UseNozzle2 && HasFirstLayerPoint(m2));
}

void NordaxParametersConverter::_FilterCustomCodes(std::vector<std::string>& lines,
                                                   NozzleSettings const& settings)
{
    NozzleSettings adjusted = settings;
    // The curves are looked up only if the bed is on. Without a layer-0 point, {IF_BED} lines are
    // emptied.
    adjusted.UseBed = settings.UseBed && _HasFirstLayerBedTemperature(settings);
    ParametersConverter::_FilterCustomCodes(lines, adjusted);
}

void NordaxPrinterSettingsHelper::GetMaterialProfiles(
    FabrivoBuildParameters::ParameterDatabase const& database, NozzleSettings const& settings,
    ParametersMaterial& material1, ParametersMaterial& material2)
{
    auto const& materials = database.GetMaterial();
    // If the name is not found, the caller's object keeps its values.
    if (settings.UseNozzle1)
        if (auto const* profile = materials.GetProfile(settings.Nozzle1Material))
            material1 = static_cast<ParametersMaterial const&>(*profile);
    if (settings.UseNozzle2)
        if (auto const* profile = materials.GetProfile(settings.Nozzle2Material))
            material2 = static_cast<ParametersMaterial const&>(*profile);
}

double NordaxPrinterSettingsHelper::GetFirstLayerBedTemperature(
    FabrivoBuildParameters::ParameterDatabase const& database, NozzleSettings const& settings)
{
    ParametersMaterial m1, m2;
    GetMaterialProfiles(database, settings, m1, m2);
    // Stays 0 if no used material has a layer-0 point; with 60 and 70 the result is 70.
    double hottest = 0.0;
    auto take = [&hottest](ParametersMaterial const& m) {
        for (auto const& p : m.BedTemperatureControl.DataPoints)
            if (p.PartLayer == 0.0)
                hottest = std::max(hottest, p.BedTemperature);
    };
    if (settings.UseNozzle1)
        take(m1);
    if (settings.UseNozzle2)
        take(m2);
    return hottest;
}

NozzleSettings NordaxPrinterSettingsHelper::AdjustNozzleSettings(
    FabrivoBuildParameters::ParameterDatabase const& database, NozzleSettings const& settings)
{
    // Works on a copy, so the caller's settings keep their own bed temperature.
    NozzleSettings adjusted = settings;
    adjusted.BedTemperature = GetFirstLayerBedTemperature(database, settings);
    return adjusted;
}

} // namespace FabrivoDuzedIzirovora
