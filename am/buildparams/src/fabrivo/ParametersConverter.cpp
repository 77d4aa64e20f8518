// The steps of the profile-to-strategy conversion, in the order in which they run.

#include "am/buildparams/fabrivo/ParametersConverter.h"

#include "common/shared/MInternalUnits.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace FabrivoDuzedIzirovora
{

using GenericBuildParametersFDM::ParametersExtrusion;
using GenericBuildParametersFDM::ParametersToolpathPart;
using GenericBuildParametersFDM::TotalStrategy;

// The order must match the values of EPrintMode, because GetEPrintMode casts the index:
// "SupportPart" at index 3 becomes the enumerator with value 3.
std::string const EPrintModeString[6] = {"SingleNozzle", "PartPart",      "PartSupport",
                                         "SupportPart",  "ContourInfill", "InfillContour"};

// The match is exact, including case; a name outside the table throws.
EPrintMode GetEPrintMode(std::string const& name)
{
    for (int i = 0; i < 6; ++i)
        if (EPrintModeString[i] == name)
            return static_cast<EPrintMode>(i);
    throw std::runtime_error("Unknown value for print mode");
}

namespace
{

double UnitsPerMm()
{
    return TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
}

[[noreturn]] void Refuse(std::string const& profile, std::string const& field, std::string const& why)
{
    throw std::invalid_argument("The " + profile + " profile's " + field + " " + why + ".");
}

void RequirePositive(double value, std::string const& profile, std::string const& field)
{
    // Written as a negated condition so that NaN is refused along with infinity, zero and negative
    // values.
    if (!(std::isfinite(value) && value > 0.0))
        Refuse(profile, field, "must be a positive number (it is " + std::to_string(value) + ")");
}

// Half away from zero, as a 32-bit integer.
std::int32_t Round32(double value)
{
    // Adds or subtracts a half and truncates: 2.5 gives 3 and -2.5 gives -3. The value must fit 32
    // bits, which the caller checks.
    return static_cast<std::int32_t>(value >= 0.0 ? value + 0.5 : value - 0.5);
}

// A nozzle diameter in millimetres as internal units; refused where it would make a wire width of 0.
double NozzleDiameterUnits(double millimetres, char const* field)
{
    // Zero would fail the general check too; testing it first gives it its own message.
    if (millimetres == 0.0)
        throw std::invalid_argument("Nozzle wirewidth cannot be zero");
    RequirePositive(millimetres, "machine settings", field);
    double const units = millimetres * UnitsPerMm();
    // Must precede Round32, where casting an oversized double would be undefined.
    if (units >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        Refuse("machine settings", field, "is too large");
    // At 1000 units per mm, for example, 0.4 mm gives 400, while 0.0004 mm gives 0.4 units, rounds
    // to 0 and is refused.
    std::int32_t const rounded = Round32(units);
    if (rounded <= 0)
        Refuse("machine settings", field, "rounds to 0 internal units");
    return static_cast<double>(rounded);
}

// The twelve extrusion records of a strategy, in a fixed order.
template <class F> void ForEachExtrusion(TotalStrategy& t, F&& f)
{
    // The speed and flow steps both go through this list, so a new extrusion record has to be
    // added here to be converted at all.
    auto& tp = t.ToolpathPart;
    auto& sr = t.SupportAndRaft;
    f(t.ProcessAndMaterial.Process.FirstLayers.Extrusion);
    f(tp.Perimeter.Extrusion);
    f(tp.Volume.Extrusion);
    f(tp.Down.Extrusion);
    f(tp.Up.Extrusion);
    f(sr.Support.ExtrusionVolume);
    f(sr.Support.ExtrusionPerimeter);
    f(sr.Support.Roof.Extrusion);
    f(sr.Raft.Base.Extrusion);
    f(sr.Raft.Following.Extrusion);
    f(sr.Brim.Extrusion);
    f(sr.Skirt.Extrusion);
}

// Nozzle n's diameter (internal units); a nozzle outside 1 to 3 is refused.
double Diameter(TotalStrategy const& t, std::int64_t n)
{
    // Nozzle numbers count from 1 and the array from 0. The range is checked before the unsigned
    // cast, where 0 - 1 would wrap around to a huge index.
    if (n < 1 || n > 3)
        throw std::invalid_argument("The strategy names nozzle " + std::to_string(n) +
                                    ", which the printer does not have.");
    return t.ProcessAndMaterial.Material.Nozzle.at(static_cast<std::size_t>(n - 1)).DiameterNozzle;
}

// The line distances that the toolpath stages divide by, where they are used.
void CheckLineDistances(TotalStrategy const& t)
{
    // The infill distance is left out on purpose of this list, since 0 there means a part without
    // infill.
    auto const& tp = t.ToolpathPart;
    auto const& sr = t.SupportAndRaft;
    // A skin of zero layers is not printed, so its distance may hold any value.
    if (tp.Down.NumLayers != 0)
        RequirePositive(tp.Down.LineDistance, "build strategy", "Downskin LineDistance");
    if (tp.Up.NumLayers != 0)
        RequirePositive(tp.Up.LineDistance, "build strategy", "Upskin LineDistance");
    if (sr.Support.Enabled)
    {
        RequirePositive(static_cast<double>(sr.Support.LineDistance), "support strategy",
                        "Supports LineDistance");
        // The roof counts only as part of an enabled support, hence the nesting.
        if (sr.Support.Roof.Enabled && sr.Support.Roof.NumLayers != 0)
            RequirePositive(static_cast<double>(sr.Support.Roof.LineDistance), "support strategy",
                            "Roof LineDistance");
    }
    if (sr.Raft.Enabled)
    {
        RequirePositive(static_cast<double>(sr.Raft.Base.LineDistance), "support strategy",
                        "Raft Base LineDistance");
        if (sr.Raft.NumFollowing != 0)
            RequirePositive(static_cast<double>(sr.Raft.Following.LineDistance), "support strategy",
                            "Raft Following LineDistance");
    }
}

} // namespace

ParametersConverter::ParametersConverter(FabrivoBuildParameters::ParameterDatabase const& database,
                                         NozzleSettings const& settings)
    : m_database(database), m_settings(settings)
{
}

// Fills only the materials of nozzles in use. If the nozzle is unused or the name is unknown, the
// argument keeps what the caller put in, which is a default-constructed material in this
// conversion.
void ParametersConverter::_GetMaterialProfiles(Material& m1, Material& m2) const
{
    auto const& materials = m_database.GetMaterial();
    if (m_settings.UseNozzle1)
        if (auto const* profile = materials.GetProfile(m_settings.Nozzle1Material))
            m1 = static_cast<Material const&>(*profile);
    if (m_settings.UseNozzle2)
        if (auto const* profile = materials.GetProfile(m_settings.Nozzle2Material))
            m2 = static_cast<Material const&>(*profile);
}

// An unused nozzle or bed is marked by -1, since 0 could be a real setting.
void ParametersConverter::_InitializeTemperature(double& out, bool flag, double value)
{
    out = flag ? value : -1.0;
}

void ParametersConverter::_SetupFirstLayers(TotalStrategy& t,
                                            FabrivoBuildParameters::ParametersStrategy const& g)
{
    if (!g.FirstLayers.Enabled)
        return;
    // Checked before the unsigned conversion, which would turn -1 into the largest 64-bit count.
    if (g.FirstLayers.NumLayers < 0)
        Refuse("build strategy", "FirstLayersOverride NumLayers", "must not be negative");
    auto& first = t.ProcessAndMaterial.Process.FirstLayers;
    first.NumLayers = static_cast<std::uint64_t>(g.FirstLayers.NumLayers);
    first.Percentage = g.FirstLayers.LayerThickness;
    // Still a percentage at this point; _TransformSpeeds later turns it into a feed rate.
    first.Extrusion.Speed = g.FirstLayers.PrintSpeedFactor;
    first.Extrusion.ExtrusionFactor = g.FirstLayers.ExtrusionFactor;
}

// With two nozzles the material with the longer minimal time wins, and nozzle 1 on a tie. For
// times of 10 s and 15 s, nozzle 2's record is taken and 15 becomes 0.25 minutes; a minimal speed
// of 10 mm/s becomes 600 mm per minute.
void ParametersConverter::_SetLayerPrintingTime(
    struct GenericBuildParametersFDM::ParametersProcess::LayerPrintingTime& time, Material const& m1,
    Material const& m2) const
{
    auto const& t1 = m1.CoolingStrategy.LayerPrintingTime;
    auto const& t2 = m2.CoolingStrategy.LayerPrintingTime;
    // The record is taken whole, not field by field, so that time and speed come from one
    // material.
    if (m_settings.UseNozzle1 && m_settings.UseNozzle2)
        time = t2.MinimalLayerPrintingTime < t1.MinimalLayerPrintingTime ? t2 : t1;
    else if (m_settings.UseNozzle1)
        time = t1;
    else if (m_settings.UseNozzle2)
        time = t2;
    time.MinimalLayerPrintingTime /= 60.0;
    time.MinimalSpeed *= 60.0;
}

// Assigns a nozzle to each kind of toolpath from the print mode. Raft temperature, speeds, widths
// and flow all depend on these indices, so this has to run before those steps and after the
// toolpath and support records were copied, or the copies would overwrite it.
void ParametersConverter::_AdjustNozzlesIndices(TotalStrategy& t, std::int64_t partNozzle) const
{
    std::int64_t perimeter = 0, volume = 0, skins = 0, rest = 0;
    switch (m_settings.PrintMode)
    {
    case SingleNozzle:
        // Nozzle 2 prints everything whenever nozzle 1 is off.
        perimeter = volume = skins = rest = m_settings.UseNozzle1 ? 1 : 2;
        break;
    case PartPart:
        // The caller picks the nozzle, and its number is not checked here; Diameter refuses it
        // later if it is outside 1 to 3.
        perimeter = volume = skins = rest = partNozzle;
        break;
    case PartSupport:
        // Part on nozzle 1; support, roof, raft, brim and skirt on nozzle 2.
        perimeter = volume = skins = 1;
        rest = 2;
        break;
    case SupportPart:
        perimeter = volume = skins = 2;
        rest = 1;
        break;
    case ContourInfill:
        // Skins stay with the visible contour, while support and raft share the infill's nozzle.
        perimeter = skins = 1;
        volume = rest = 2;
        break;
    case InfillContour:
        perimeter = skins = 2;
        volume = rest = 1;
        break;
    // Leaves the indices as they came from the profiles.
    default:
        return;
    }
    auto& tp = t.ToolpathPart;
    auto& sr = t.SupportAndRaft;
    tp.Perimeter.Extrusion.NozzleIndex = perimeter;
    tp.Volume.Extrusion.NozzleIndex = volume;
    tp.Down.Extrusion.NozzleIndex = skins;
    tp.Up.Extrusion.NozzleIndex = skins;
    for (ParametersExtrusion* e :
         {&sr.Support.ExtrusionVolume, &sr.Support.ExtrusionPerimeter, &sr.Support.Roof.Extrusion,
          &sr.Raft.Base.Extrusion, &sr.Raft.Following.Extrusion, &sr.Brim.Extrusion, &sr.Skirt.Extrusion})
        e->NozzleIndex = rest;
}

void ParametersConverter::_SetupRaftFinalLayerTemperature(
    struct GenericBuildParametersFDM::ParametersSupportAndRaft::Raft& raft, double percent,
    Material const& m1, Material const& m2)
{
    // -1 means that no percentage was given, so the strategy keeps the temperature it has.
    if (percent == -1.0)
        return;
    // The raft base's nozzle decides, so the indices must be set already. With 90 % and a material
    // at 200, the result is 180.
    double const temperature =
        raft.Base.Extrusion.NozzleIndex == 1 ? m1.ExtrusionTemperature : m2.ExtrusionTemperature;
    raft.FinalRaftLayerTemperature = percent * temperature / 100.0;
}

// Converts speeds from per second to per minute in place, so it may run only once per strategy. An
// extrusion's Speed enters as a percentage of its material's print speed: 50 % of 60 mm/s gives 60
// * 60 / 100 * 50 = 1800 mm per minute.
void ParametersConverter::_TransformSpeeds(TotalStrategy& t, double speed1, double speed2)
{
    auto& process = t.ProcessAndMaterial.Process;
    process.SpeedJump *= 60.0;
    for (auto& nozzle : t.ProcessAndMaterial.Material.Nozzle)
    {
        nozzle.Hopping.Speed *= 60.0;
        nozzle.Retraction.Speed *= 60.0;
        nozzle.Retraction.PrimeSpeed *= 60.0;
    }
    ForEachExtrusion(t, [&](ParametersExtrusion& e) {
        // An index other than 2 takes the speed of nozzle 1.
        e.Speed = (e.NozzleIndex == 2 ? speed2 : speed1) * 60.0 / 100.0 * e.Speed;
    });
}

// Percentages are given relative to the wire width of the nozzle that prints the toolpath, but the
// strategy has one default width, that of the infill nozzle. Each value is rescaled to it: with
// infill at 400 units and the contour at 800, a perimeter offset of 50 becomes 50 * 800 / 400 =
// 100, the same distance as before.
void ParametersConverter::_TransformExtrussion(TotalStrategy& t, double& factor1, double& factor2)
{
    double const d1 = Diameter(t, 1);
    double const d2 = Diameter(t, 2);
    if (d1 == 0.0 || d2 == 0.0)
        throw std::invalid_argument("Nozzle wirewidth cannot be zero");
    auto& tp = t.ToolpathPart;
    auto& sr = t.SupportAndRaft;
    // The cast loses nothing, because NozzleDiameterUnits has already rounded the diameter to a
    // whole number.
    std::int64_t const w = static_cast<std::int64_t>(Diameter(t, tp.Volume.Extrusion.NozzleIndex));
    if (w <= 0)
        throw std::invalid_argument("Nozzle wirewidth cannot be zero");
    t.Resolution.WireWidthDefault = w;
    double const width = static_cast<double>(w);
    auto scale = [&](double& value, std::int64_t nozzle) { value *= Diameter(t, nozzle) / width; };
    scale(tp.Perimeter.Compensation, tp.Perimeter.Extrusion.NozzleIndex);
    scale(tp.Perimeter.Offset, tp.Perimeter.Extrusion.NozzleIndex);
    // The ratio is 1 here, since the infill nozzle defines the width; the values stay as they are.
    scale(tp.Volume.LineDistance, tp.Volume.Extrusion.NozzleIndex);
    scale(tp.Volume.Offset, tp.Volume.Extrusion.NozzleIndex);
    scale(tp.Down.LineDistance, tp.Down.Extrusion.NozzleIndex);
    scale(tp.Down.Offset, tp.Down.Extrusion.NozzleIndex);
    scale(tp.Up.LineDistance, tp.Up.Extrusion.NozzleIndex);
    scale(tp.Up.Offset, tp.Up.Extrusion.NozzleIndex);
    scale(sr.Support.Offset, sr.Support.ExtrusionPerimeter.NozzleIndex);
    // The factors go back to the caller for _ApplyMasterExtrusionFactor. A nozzle twice as wide as
    // the default turns 100 into 200, since flow is reckoned against the default width.
    factor1 *= d1 / width;
    factor2 *= d2 / width;
}

void ParametersConverter::_ApplyMasterExtrusionFactor(TotalStrategy& t, double factor1, double factor2)
{
    ForEachExtrusion(t, [&](ParametersExtrusion& e) {
        // An index other than 1 or 2 gets factor 0 and thus no flow. Otherwise the factor acts as
        // a percentage: 100 with a factor of 95 gives 95.
        double const f = e.NozzleIndex == 1 ? factor1 : e.NozzleIndex == 2 ? factor2 : 0.0;
        e.ExtrusionFactor *= f / 100.0;
    });
}

// Builds a new strategy and returns it only when complete; unusable input throws. Later steps
// overwrite or rescale what earlier ones wrote, so their order matters. The materials come from
// the database by the names in the nozzle settings, which is why profile.Material is neither
// required nor read.
std::shared_ptr<TotalStrategy> ParametersConverter::CreateGenericFDMParams(
    FabrivoBuildParameters::TotalBuildProfile const& profile, ProcessingParameters const& parameters)
{
    if (!profile.MachineSettings || !profile.Slicing || !profile.Strategy || !profile.Support)
        throw std::invalid_argument(
            "The build profile lacks one of its machine, slicing, strategy or support sets.");
    auto const& M = *profile.MachineSettings;
    auto const& S = *profile.Slicing;
    auto const& G = *profile.Strategy;
    auto const& P = *profile.Support;

    // 1. Materials and a strategy with every default.
    Material m1, m2;
    _GetMaterialProfiles(m1, m2);
    // Only nozzles in use are checked, so an idle one cannot block the conversion.
    if (m_settings.UseNozzle1)
        RequirePositive(m1.DiameterFilament, "material \"" + m_settings.Nozzle1Material + "\"",
                        "DiameterFilament");
    if (m_settings.UseNozzle2)
        RequirePositive(m2.DiameterFilament, "material \"" + m_settings.Nozzle2Material + "\"",
                        "DiameterFilament");
    RequirePositive(static_cast<double>(S.Thickness), "slicing", "SliceThickness");
    // Zero is allowed and means no infill. NaN needs its own test because it compares false with
    // everything.
    if (G.Infill.Density < 0.0 || std::isnan(G.Infill.Density))
        Refuse("build strategy", "Infill Density", "must not be negative");
    auto result = std::make_shared<TotalStrategy>();
    TotalStrategy& T = *result;

    // 2. G-code texts of the machine.
    auto& code = T.General.GCode;
    auto const& cc = M.CustomCodes;
    // The first line alone decides: a list that begins with an empty line counts as unset. The
    // tags are still in place here, so a first line that the filter empties later does not switch
    // the flag off.
    auto startsWithLine = [](std::vector<std::string> const& lines) {
        return !lines.empty() && !lines.front().empty();
    };
    code.UseCustomHeader = startsWithLine(cc.StartCode);
    code.CustomHeader = cc.StartCode;
    code.UseCustomFooter = startsWithLine(cc.StopCode);
    code.CustomFooter = cc.StopCode;
    code.UsePreLayerCommands = !cc.PreLayerCommandsGroup.empty();
    code.PreLayerCommandsGroup = cc.PreLayerCommandsGroup;
    code.UseCustomToolSwitchFrom.at(0) = startsWithLine(cc.CustomToolSwitchFromNozzle1);
    code.CustomToolSwitchFrom.at(0) = cc.CustomToolSwitchFromNozzle1;
    code.UseCustomToolSwitchTo.at(0) = startsWithLine(cc.CustomToolSwitchToNozzle1);
    code.CustomToolSwitchTo.at(0) = cc.CustomToolSwitchToNozzle1;
    code.UseCustomToolSwitchFrom.at(1) = startsWithLine(cc.CustomToolSwitchFromNozzle2);
    code.CustomToolSwitchFrom.at(1) = cc.CustomToolSwitchFromNozzle2;
    code.UseCustomToolSwitchTo.at(1) = startsWithLine(cc.CustomToolSwitchToNozzle2);
    code.CustomToolSwitchTo.at(1) = cc.CustomToolSwitchToNozzle2;
    // Copied before the idle-override codes are appended, so the third slot holds the machine's
    // own lines for nozzle 1 and nothing more.
    code.UseCustomToolSwitchFrom.at(2) = code.UseCustomToolSwitchFrom.at(0);
    code.CustomToolSwitchFrom.at(2) = code.CustomToolSwitchFrom.at(0);
    code.UseCustomToolSwitchTo.at(2) = code.UseCustomToolSwitchTo.at(0);
    code.CustomToolSwitchTo.at(2) = code.CustomToolSwitchTo.at(0);

    // 3. Idle-temperature override codes.
    _SetupIdleOverrideAction(code, m1, m2, parameters.ParkPositionX, parameters.ParkPositionY,
                             M.JumpSpeed * 60.0);

    // 4. Per-layer fan and bed codes over the part layers and the raft layers below them.
    std::int64_t layers = parameters.NumLayers;
    // The extra 1 is the raft base. A part of 100 layers on a raft with 3 following layers counts
    // 104, and the fan and bed percentages refer to that total.
    if (P.AdhesionStrategy == GenericBuildParametersFDM::ParametersSupportAndRaft::EAdhesionStrategy::Raft)
        layers += static_cast<std::int64_t>(P.Raft.NumFollowing) + 1;
    _SetupPerLayerAction(code, m1, m2, layers);

    // 5. Start and end code by their tags.
    _FilterCustomCodes(code.CustomHeader, m_settings);
    _FilterCustomCodes(code.CustomFooter, m_settings);

    // 6. Nozzles and their filaments.
    auto& nozzles = T.ProcessAndMaterial.Material.Nozzle;
    // Both diameters must be valid even if one nozzle is unused, since _TransformExtrussion
    // computes a width ratio for each.
    nozzles.at(0).DiameterNozzle =
        NozzleDiameterUnits(M.ExtruderConfiguration.Nozzle1Diameter, "Nozzle1Diameter");
    nozzles.at(1).DiameterNozzle =
        NozzleDiameterUnits(M.ExtruderConfiguration.Nozzle2Diameter, "Nozzle2Diameter");
    for (int i = 0; i < 2; ++i)
    {
        Material const& m = i == 0 ? m1 : m2;
        nozzles.at(i).DiameterFilament = m.DiameterFilament;
        nozzles.at(i).Hopping = m.Hopping;
        nozzles.at(i).Retraction = m.Retraction;
    }

    // 7. Temperatures.
    _InitializeTemperature(nozzles.at(0).Temperature, m_settings.UseNozzle1, m_settings.Nozzle1Temperature);
    _InitializeTemperature(nozzles.at(1).Temperature, m_settings.UseNozzle2, m_settings.Nozzle2Temperature);
    _InitializeTemperature(T.ProcessAndMaterial.Material.TemperatureBed, m_settings.UseBed,
                           m_settings.BedTemperature);
    // The settings have no temperature for the third nozzle, so it is marked as unused.
    nozzles.at(2).Temperature = -1.0;

    // 8. Process.
    auto& process = T.ProcessAndMaterial.Process;
    // Still per second; _TransformSpeeds multiplies it by 60, so it must not be converted here.
    process.SpeedJump = M.JumpSpeed;
    process.WaitForBedTemperature = true;
    process.WaitForNozzleTemperature = true;
    process.ReduceNozzleSwitches = true;
    process.MoveInsideContour.Enabled = true;
    // The whole record is copied first; in the opposite order the copy would undo ReduceMoves.
    process.AuxiliaryStructure = G.AuxiliaryStructure;
    process.AuxiliaryStructure.ReduceMoves = true;

    // 9. Resolution (the wire width follows from the nozzles in step 15).
    T.Resolution.ResolutionZ = S.Thickness;
    // An accuracy of 0 switches the border reduction off.
    T.Resolution.BorderAccuracy.BorderReductionEnabled = S.BorderAccuracy > 0;
    T.Resolution.BorderAccuracy.BorderReductionAccuracy = S.BorderAccuracy;

    // 10. Toolpaths. The profile stores overlaps where the strategy holds offsets, and an infill
    // density where the strategy holds a line distance; a density of 0 is a part without infill.
    auto& tp = T.ToolpathPart;
    // Copies the toolpath part of the build strategy. The infill has to follow, because this
    // assignment also overwrites Volume.
    tp = static_cast<ParametersToolpathPart const&>(G);
    tp.Volume = static_cast<struct ParametersToolpathPart::Volume const&>(G.Infill);
    // Zero is handled first so that the division below never sees it. A line distance other than
    // 100 takes precedence over the density; at 100 the density decides, so 20 gives 100 / 20 *
    // 100 = 500, or lines five widths apart.
    if (G.Infill.Density == 0.0)
        tp.Volume.LineDistance = 0.0;
    else if (G.Infill.LineDistance == 100.0 && G.Infill.Density != 100.0)
        tp.Volume.LineDistance = 100.0 / G.Infill.Density * 100.0;
    // An overlap of 15 becomes an offset of 85.
    tp.Volume.Offset = 100.0 - tp.Volume.Offset;
    tp.Down.Offset = 100.0 - tp.Down.Offset;
    tp.Up.Offset = 100.0 - tp.Up.Offset;
    _SetupFirstLayers(T, G);

    // 11. Minimal layer time, in minutes and mm per minute.
    _SetLayerPrintingTime(process.LayerPrintingTime, m1, m2);

    // 12. Support, raft, brim and skirt.
    auto& sr = T.SupportAndRaft;
    sr = static_cast<GenericBuildParametersFDM::ParametersSupportAndRaft const&>(P);
    // Kept aside because the assignment of P.Raft below replaces the whole record, including this
    // flag.
    bool const raftEnabled = sr.Raft.Enabled;
    sr.Support = P.Supports;
    sr.Support.Roof = P.Roof;
    // Support infill is printed with the settings of the support contour. The copy precedes the
    // speed and flow steps, which then convert each record once.
    sr.Support.ExtrusionVolume = sr.Support.ExtrusionPerimeter;
    // A gap given as a distance takes precedence over one given in layers. Without it, 2 layers of
    // thickness 200 give a roof gap of 400.
    if (P.Roof.Gap == 0 && P.GapInLayers != 0)
        sr.Support.Roof.Gap = static_cast<std::int64_t>(P.GapInLayers) * S.Thickness;
    sr.Raft = P.Raft;
    sr.Raft.Enabled = raftEnabled;

    // 13. Nozzles of every kind of toolpath.
    _AdjustNozzlesIndices(T, parameters.NozzleIndex);

    // 14. The temperature after the last raft layer.
    _SetupRaftFinalLayerTemperature(sr.Raft, P.FinalRaftLayerTemperatureInPercent, m1, m2);

    // 15. Feed rates, wire-width percentages and flow.
    _TransformSpeeds(T, m1.PrintSpeed, m2.PrintSpeed);
    // Local copies, because _TransformExtrussion rescales them by reference before they are
    // applied; the reverse order would ignore the nozzle widths.
    double factor1 = m1.MasterExtrusionFactor;
    double factor2 = m2.MasterExtrusionFactor;
    _TransformExtrussion(T, factor1, factor2);
    _ApplyMasterExtrusionFactor(T, factor1, factor2);
    // Runs after the scaling so that it tests the final distances.
    CheckLineDistances(T);

    // 16. The auxiliary structure only serves a switch between two nozzles.
    if (m_settings.UseNozzle1 != m_settings.UseNozzle2)
        process.AuxiliaryStructure.Enabled = false;
    return result;
}

} // namespace FabrivoDuzedIzirovora
