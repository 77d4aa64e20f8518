#pragma once
// The printers of this edition take their bed temperature from the materials' first-layer bed points:
// a helper that prepares a job's nozzle settings accordingly, and a converter whose start- and
// end-code filter treats the bed as heated only then.

#include "am/buildparams/fabrivo/ParametersConverter.h"

namespace FabrivoDuzedIzirovora
{

class NordaxParametersConverter : public ParametersConverter
{
public:
    NordaxParametersConverter(FabrivoBuildParameters::ParameterDatabase const& database,
                              NozzleSettings const& settings);

protected:
    /// As the base filter, but "{IF_BED}" is set only when `settings.UseBed` is set and a material in
    /// use has a bed point at 0 % of the layers.
    void _FilterCustomCodes(std::vector<std::string>& lines, NozzleSettings const& settings) override;

private:
    bool _HasFirstLayerBedTemperature(NozzleSettings const& settings) const;
};

/// Static helpers; no instances.
class NordaxPrinterSettingsHelper
{
public:
    NordaxPrinterSettingsHelper() = delete;

    /// A copy of `settings` whose BedTemperature is GetFirstLayerBedTemperature; all else unchanged.
    static NozzleSettings AdjustNozzleSettings(FabrivoBuildParameters::ParameterDatabase const& database,
                                               NozzleSettings const& settings);
    /// The hottest bed point at exactly 0 % of the layers among the materials in use; 0 when none.
    static double GetFirstLayerBedTemperature(FabrivoBuildParameters::ParameterDatabase const& database,
                                              NozzleSettings const& settings);
    /// The material profiles of the nozzles in use, by name; a material not found (or of a nozzle not
    /// in use) is left as given.
    static void GetMaterialProfiles(FabrivoBuildParameters::ParameterDatabase const& database,
                                    NozzleSettings const& settings,
                                    FabrivoBuildParameters::ParametersMaterial& material1,
                                    FabrivoBuildParameters::ParametersMaterial& material2);
};

} // namespace FabrivoDuzedIzirovora
