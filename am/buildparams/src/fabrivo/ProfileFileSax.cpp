// The profile file's root, default names, machine settings, slicing and material elements.

#include "ProfileFileSax.h"

#include "ProfileItems.h"

#include "am/buildparams/NamedProfiles.h"
#include "am/buildparams/SAXPersistVectors.h"
#include "am/buildparams/fabrivo/ParameterDatabase.h"
#include "am/buildparams/fdm/ParametersGCodeSax.h"
#include "am/buildparams/fdm/ParametersProcessAndMaterialSax.h"

namespace FabrivoBuildParameters::ProfileFile
{

namespace
{

using MachineSettings = ParametersMachineSettings;
using Communication = struct ParametersMachineSettings::CommunicationConfiguration;

// A named-profile group; a second element of the group is skipped, since its handler would empty the
// group while the profile handlers of the first one still wait for the end of parsing.
template <class TSax, class T>
void Profiles(GenericSaxHandler& handler, char const* name,
              GenericBuildParameters::NamedProfiles<T>& profiles, Units units)
{
    // The group is registered as one element whose content goes to NamedProfilesSax, with TSax as
    // the handler type for a profile of type T. It works on the address of the caller's
    // collection, so that collection must stay in place for as long as the handler is in use.
    handler.PushHandler(new GenericBuildParameters::SingleItemHandlerFromSaxPersist(
        name, new GenericBuildParameters::NamedProfilesSax<T, TSax>(&profiles, units), nullptr));
}

// A list of data points, one "DataPoint" element each; reading replaces the list.
template <class TSax, class T>
void DataPoints(GenericSaxHandler& handler, char const* name, std::vector<T>& points, Units units)
{
    // The bed temperature list and the fan list share the element name "DataPoint", so changing it
    // here changes the format of both. The units are handed on to the list reader together with
    // TSax, the handler type for the content of one point.
    handler.PushHandler(new GenericBuildParameters::SingleItemHandlerFromSaxPersist(
        name, new GenericBuildParameters::SAXPersistVectorOfAnyTypes<T, TSax>(units, "DataPoint", &points),
        nullptr));
}

void Lines(GenericSaxHandler& handler, char const* name, std::vector<std::string>& lines)
{
    handler.PushHandler(new GenericBuildParametersFDM::CustomGCodeHandler(name, lines));
}

// The words stored in the file are those of CommunicationConfiguration::ToString, so editing a
// string there also changes what is read and written here. A new enumerator needs both a case in
// ToString and an entry in this table; without the entry its value is not written.
class SingleItemHandlerParity : public EnumByName<Communication::EParity>
{
public:
    SingleItemHandlerParity(std::string const& name, Communication::EParity& field) : EnumByName(name, field)
    {
        // None has to stay first, because EnumByName falls back to the first entry for a text it
        // does not know: a "Parity" element containing "Triple" sets None.
        for (auto p : {Communication::None, Communication::Odd, Communication::Even, Communication::Mark,
                       Communication::Space})
            AddValuePair(p, Communication::ToString(p));
    }
};

class SingleItemHandlerEmergencyStopHandshake : public EnumByName<Communication::EEmergencyStopHandshake>
{
public:
    SingleItemHandlerEmergencyStopHandshake(std::string const& name,
                                            Communication::EEmergencyStopHandshake& field)
        : EnumByName(name, field)
    {
        // Disabled leads the table so that an unknown handshake text turns the handshake off
        // instead of selecting one of the DTR sequences.
        for (auto h : {Communication::Disabled, Communication::DTRHighLow, Communication::DTRLowHighLow,
                       Communication::DTRToggle})
            AddValuePair(h, Communication::ToString(h));
    }
};

class ExtruderConfigurationSax : public GenericSaxHandler
{
public:
    // The units parameter is unnamed because Plain takes no units: both diameters are kept as the
    // numbers in the file, whatever units the document uses. It stays in the signature because the
    // handlers used with Group share the form (target, units).
    ExtruderConfigurationSax(struct MachineSettings::ExtruderConfiguration* target, Units)
    {
        Plain(*this, "Nozzle1Diameter", target->Nozzle1Diameter);
        Plain(*this, "Nozzle2Diameter", target->Nozzle2Diameter);
    }
};

class CommunicationConfigurationSax : public GenericSaxHandler
{
public:
    CommunicationConfigurationSax(Communication* target, Units)
    {
        Int32(*this, "BaudRate", target->BaudRate);
        PushHandler(new SingleItemHandlerParity("Parity", target->Parity));
        PushHandler(new SingleItemHandlerEmergencyStopHandshake("EmergencyStopHandshake",
                                                                target->EmergencyStopHandshake));
    }
};

class ToolChangeCodeSax : public GenericSaxHandler
{
public:
    // Takes the whole CustomCodes record, since the four tool-switch lists are direct members of
    // it and have no structure of their own.
    ToolChangeCodeSax(struct MachineSettings::CustomCodes* target, Units)
    {
        Lines(*this, "CustomToolSwitchFromNozzle1", target->CustomToolSwitchFromNozzle1);
        Lines(*this, "CustomToolSwitchToNozzle1", target->CustomToolSwitchToNozzle1);
        Lines(*this, "CustomToolSwitchFromNozzle2", target->CustomToolSwitchFromNozzle2);
        Lines(*this, "CustomToolSwitchToNozzle2", target->CustomToolSwitchToNozzle2);
    }
};

class CustomCodesSax : public GenericSaxHandler
{
public:
    CustomCodesSax(struct MachineSettings::CustomCodes* target, Units units)
    {
        Lines(*this, "StartCode", target->StartCode);
        Lines(*this, "StopCode", target->StopCode);
        Group<GenericBuildParametersFDM::PreLayerCommandsGroupSax>(*this, "PreLayerCommandsGroup",
                                                                   &target->PreLayerCommandsGroup, units);
        // The file nests the tool-switch lists one level deeper than the record does, so the same
        // target is passed on again. The two handlers fill different members and do not overwrite
        // each other.
        Group<ToolChangeCodeSax>(*this, "ToolChangeCode", target, units);
    }
};

class BuildTimeEstimationSax : public GenericSaxHandler
{
public:
    BuildTimeEstimationSax(struct MachineSettings::BuildTimeEstimation* target, Units)
    {
        Integer(*this, "HomingMoveTime", target->HomingMoveTime);
        Integer(*this, "BedHeatingTime", target->BedHeatingTime);
        Integer(*this, "Nozzle1HeatingTime", target->Nozzle1HeatingTime);
        Integer(*this, "Nozzle2HeatingTime", target->Nozzle2HeatingTime);
        Plain(*this, "RapidMoveSpeed", target->RapidMoveSpeed);
    }
};

class MinimumPrintVolumeSax : public GenericSaxHandler
{
public:
    // PlatformSettingSax binds this handler to MaximumPrintVolume, under the element of that name.
    // The three sizes go through Number, which is given no units, so they are not converted the
    // way Distance fields are.
    MinimumPrintVolumeSax(struct MachineSettings::PlatformSetting::MaximumPrintVolume* target, Units)
    {
        Number(*this, "Width", target->Width);
        Number(*this, "Depth", target->Depth);
        Number(*this, "Height", target->Height);
    }
};

class PlatformPositionSax : public GenericSaxHandler
{
public:
    PlatformPositionSax(struct MachineSettings::PlatformSetting::PlatformPosition* target, Units)
    {
        Number(*this, "MinimumX", target->MinimumX);
        Number(*this, "MinimumY", target->MinimumY);
    }
};

class PlatformSettingSax : public GenericSaxHandler
{
public:
    PlatformSettingSax(struct MachineSettings::PlatformSetting* target, Units units)
    {
        Group<MinimumPrintVolumeSax>(*this, "MaximumPrintVolume", &target->MaximumPrintVolume, units);
        Group<PlatformPositionSax>(*this, "PlatformPosition", &target->PlatformPosition, units);
    }
};

class BedTemperatureDataPointSax : public GenericSaxHandler
{
public:
    // PartLayer is bound through Plain and is therefore a double, although it refers to a layer;
    // the same holds for FanLayer in the fan points. Neither depends on the units.
    BedTemperatureDataPointSax(BedTemperatureControl::DataPoint* target, Units)
    {
        Plain(*this, "BedTemperature", target->BedTemperature);
        Plain(*this, "PartLayer", target->PartLayer);
        Flag(*this, "WaitForTemperature", target->WaitForTemperature);
    }
};

class FanControlDataPointSax : public GenericSaxHandler
{
public:
    FanControlDataPointSax(FanControl::DataPoint* target, Units)
    {
        Plain(*this, "FanSpeed", target->FanSpeed);
        Plain(*this, "FanLayer", target->FanLayer);
    }
};

class CoolingStrategySax : public GenericSaxHandler
{
public:
    CoolingStrategySax(struct ParametersMaterial::CoolingStrategy* target, Units units)
    {
        Group<GenericBuildParametersFDM::ParametersLayerPrintingTimeSax>(*this, "LayerPrintingTime",
                                                                         &target->LayerPrintingTime, units);
        // ParametersMaterialSax binds this same vector a second time, under a "FanControl" element
        // placed directly in the material.
        DataPoints<FanControlDataPointSax>(*this, "FanControl", target->FanControl.DataPoints, units);
    }
};

class ParametersRetractionSax : public GenericSaxHandler
{
public:
    // The lengths Value, PrimeValue and Treshold use Distance and follow the document's units,
    // while the two speeds use Number and do not. A new length added with Number would be wrong as
    // soon as the file's units differ from the internal one. The element names, "Treshold"
    // included, are part of the file format and must keep their spelling for existing files to be
    // read.
    ParametersRetractionSax(struct GenericBuildParametersFDM::ParametersMaterial::Retraction* target,
                            Units units)
    {
        Flag(*this, "Enabled", target->Enabled);
        Distance(*this, "Value", target->Value, units);
        Number(*this, "Speed", target->Speed);
        Distance(*this, "PrimeValue", target->PrimeValue, units);
        Number(*this, "PrimeSpeed", target->PrimeSpeed);
        Distance(*this, "Treshold", target->Treshold, units);
    }
};

class ParametersIdleOverrideSax : public GenericSaxHandler
{
public:
    // RetractionDistance is the one field here that depends on the units; the speed and the
    // temperature are taken as they stand.
    ParametersIdleOverrideSax(struct ParametersMaterial::IdleOverride* target, Units units)
    {
        Flag(*this, "Enabled", target->Enabled);
        Number(*this, "RetractionSpeed", target->RetractionSpeed);
        Distance(*this, "RetractionDistance", target->RetractionDistance, units);
        Number(*this, "IdleTemperature", target->IdleTemperature);
    }
};

} // namespace

// The handlers are bound to parts of the database itself, and no step here copies results over
// once parsing ends. A read that stops halfway can therefore leave the database partly filled.
// Group is used for the two single records, Profiles for the four collections of named profiles.
ParameterDatabaseSax::ParameterDatabaseSax(ParameterDatabase* database, Units units)
{
    Group<ParametersDefaultProfilesSax>(*this, "DefaultProfiles", &database->GetDefaultProfiles(), units);
    Group<ParametersMachineSettingsSax>(*this, "MachineSettings", &database->GetMachineSettings(), units);
    Profiles<ParametersSlicingAndResolutionSax>(*this, "Slicing", database->GetSlicing(), units);
    Profiles<ParametersMaterialSax>(*this, "Material", database->GetMaterial(), units);
    Profiles<ParametersBuildStrategytSax>(*this, "BuildStrategy", database->GetStrategy(), units);
    Profiles<ParametersSupportStrategySax>(*this, "Support", database->GetSupport(), units);
}

// Returns false even for the two names it recognises, because false leaves the element unread and
// lets its subtree be skipped; the check thus costs no parsing of settings. The flags are set and
// never reset, so order and repetition do not matter, but a new document needs a new object. The
// two names must match those registered by ParameterDatabaseSax.
bool ParameterDatabaseSaxTypeCheck::HandleTag(std::string const& tag, MSAXReader& reader)
{
    (void)reader;
    if (tag == "MachineSettings")
        m_machineSettings = true;
    else if (tag == "Slicing")
        m_slicing = true;
    return false;
}

bool ParameterDatabaseSaxTypeCheck::Write(MSAXWriter& writer) const
{
    (void)writer;
    // The check has no data to store, so it leaves the writer untouched.
    return false;
}

// The names are stored as plain text. Nothing here checks that a profile of that name exists, and
// the groups holding the profiles may come later in the document.
ParametersDefaultProfilesSax::ParametersDefaultProfilesSax(TotalBuildProfileNamed* target, Units)
{
    Text(*this, "SlicingProfile", target->SlicingProfile);
    Text(*this, "MaterialProfile", target->MaterialProfile);
    Text(*this, "BuildStrategyProfile", target->BuildStrategyProfile);
    Text(*this, "SupportStrategyProfile", target->SupportStrategyProfile);
}

ParametersMachineSettingsSax::ParametersMachineSettingsSax(ParametersMachineSettings* target, Units units)
{
    Group<ExtruderConfigurationSax>(*this, "ExtruderConfiguration", &target->ExtruderConfiguration, units);
    Group<CommunicationConfigurationSax>(*this, "CommunicationConfiguration",
                                         &target->CommunicationConfiguration, units);
    Group<CustomCodesSax>(*this, "CustomCodes", &target->CustomCodes, units);
    Group<BuildTimeEstimationSax>(*this, "BuildTimeEstimation", &target->BuildTimeEstimation, units);
    Plain(*this, "JumpSpeed", target->JumpSpeed);
    Group<PlatformSettingSax>(*this, "PlatformSetting", &target->PlatformSetting, units);
}

// Both this class and m_generic work on the same record, m_generic on the generic part of it. The
// units are passed twice for that reason: SaxUnitHelper needs them for BorderAccuracy, m_generic
// for its own elements.
ParametersSlicingAndResolutionSax::ParametersSlicingAndResolutionSax(ParametersSlicing* target, Units units)
    : SaxUnitHelper(units), m_target(target), m_generic(target, units)
{
}

bool ParametersSlicingAndResolutionSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    // The two elements specific to this format are tested first, and any other name goes to
    // m_generic, whose answer is returned unchanged. A name handled here therefore never reaches
    // the generic handler.
    if (tag == "BorderAccuracy")
        return ReadDistanceValue(reader, m_target->BorderAccuracy);
    if (tag == "ExportTrevQRXSlices")
        return reader.ReadValue(m_target->ExportTrevQRXSlices);
    return m_generic.HandleTag(tag, reader);
}

bool ParametersSlicingAndResolutionSax::Write(MSAXWriter& writer) const
{
    if (!WriteDistanceValue(writer, "BorderAccuracy", m_target->BorderAccuracy))
        return false;
    bool ok = writer.WriteStartTag("ExportTrevQRXSlices");
    // The call stands before "&& ok" so that it runs even after an earlier failure. If WriteValue
    // fails, for example, the end tag and the generic elements are still attempted, and the method
    // returns false at the end.
    ok = writer.WriteValue(m_target->ExportTrevQRXSlices) && ok;
    ok = writer.WriteEndTag("ExportTrevQRXSlices") && ok;
    return m_generic.Write(writer) && ok;
}

ParametersMaterialSax::ParametersMaterialSax(ParametersMaterial* target, Units units)
{
    Plain(*this, "ExtrusionTemperature", target->ExtrusionTemperature);
    Plain(*this, "MasterExtrusionFactor", target->MasterExtrusionFactor);
    Plain(*this, "BedTemperature", target->BedTemperature);
    // Temperatures, factors and speeds in this handler are bound without units; the units are
    // passed on to the lists and groups, where some fields are lengths.
    DataPoints<BedTemperatureDataPointSax>(*this, "BedTemperatureControl",
                                           target->BedTemperatureControl.DataPoints, units);
    Plain(*this, "DiameterFilament", target->DiameterFilament);
    Plain(*this, "PrintSpeed", target->PrintSpeed);
    // This is the same vector that CoolingStrategySax fills from the "FanControl" element inside
    // "CoolingStrategy". Since reading a list replaces it, a material containing both elements
    // ends up with the points of whichever comes last, not with the two lists joined.
    DataPoints<FanControlDataPointSax>(*this, "FanControl", target->CoolingStrategy.FanControl.DataPoints,
                                       units);
    Group<CoolingStrategySax>(*this, "CoolingStrategy", &target->CoolingStrategy, units);
    Group<GenericBuildParametersFDM::ParametersHoppingSax>(*this, "Hopping", &target->Hopping, units);
    Group<ParametersRetractionSax>(*this, "Retraction", &target->Retraction, units);
    Group<ParametersIdleOverrideSax>(*this, "IdleOverride", &target->IdleOverride, units);
    Plain(*this, "Density", target->Density);
}

} // namespace FabrivoBuildParameters::ProfileFile
