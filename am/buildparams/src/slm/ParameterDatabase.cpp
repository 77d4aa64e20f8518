#include "am/buildparams/slm/ParameterDatabase.h"

#include "../CheckDocument.h"

#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXTagWriter.h"

namespace SLMBuildParameters
{

using namespace GenericBuildParameters;

namespace
{

// Gives every named profile of `set` to the shortcut of its name.
template <class T>
void Distribute(NamedProfiles<T> const& set, NamedProfiles<ShortCut>& shortcuts, T ShortCut::*record)
{
    for (auto const& [name, profile] : set.GetProfiles())
        shortcuts.GetProfile(name, true)->*record = static_cast<T const&>(profile);
}

// Sets the profile `name` of `set` (created when absent) to `values`.
template <class T> void Put(NamedProfiles<T>& set, std::string const& name, T const& values)
{
    static_cast<T&>(*set.GetProfile(name, true)) = values;
}

template <class T, class TSax> bool WriteRecord(MSAXWriter& writer, char const* tag, T& record, Units units)
{
    MSAXTagWriter element(writer, tag);
    return TSax(&record, units).Write(writer);
}

} // namespace

bool ParameterDatabase::IsValidFile(std::string const& path)
{
    ParameterDatabaseSaxTypeCheck check;
    return ParseWithCheck(path, "SlmBuildParameterFile", check) && check.IsValid();
}

bool ConvertMetalToSLMDatabase(MetalBuildParameters::ParameterDatabase const& metal, ParameterDatabase& slm)
{
    ShortCut& base = slm.Shortcuts.GetDefaultProfile();
    base.PreSlicing = metal.GetPreSlicing().GetDefaultProfile();
    base.Slicing = metal.GetSlicing().GetDefaultProfile();
    base.Hatching = metal.GetHatching().GetDefaultProfile();
    base.Scanning = metal.GetScanning().GetDefaultProfile();
    base.Platform = metal.PlatformProfiles.GetDefaultProfile();
    Distribute(metal.GetPreSlicing(), slm.Shortcuts, &ShortCut::PreSlicing);
    Distribute(metal.GetSlicing(), slm.Shortcuts, &ShortCut::Slicing);
    Distribute(metal.GetHatching(), slm.Shortcuts, &ShortCut::Hatching);
    Distribute(metal.GetScanning(), slm.Shortcuts, &ShortCut::Scanning);
    Distribute(metal.PlatformProfiles, slm.Shortcuts, &ShortCut::Platform);
    return true;
}

bool ConvertSLMToMetalDatabase(ParameterDatabase const& slm, MetalBuildParameters::ParameterDatabase& metal)
{
    ShortCut const& base = slm.Shortcuts.GetDefaultProfile();
    metal.GetPreSlicing().GetDefaultProfile() = base.PreSlicing;
    metal.GetSlicing().GetDefaultProfile() = base.Slicing;
    metal.GetHatching().GetDefaultProfile() = base.Hatching;
    metal.GetScanning().GetDefaultProfile() = base.Scanning;
    metal.PlatformProfiles.GetDefaultProfile() = base.Platform;
    for (auto const& [name, shortcut] : slm.Shortcuts.GetProfiles())
    {
        MetalBuildParameters::TotalBuildProfileNamed& named = *metal.GetProfiles().GetProfile(name, true);
        named.preSlicingProfileName = name;
        named.slicingProfileName = name;
        named.hatchingProfileName = name;
        named.scanningProfileName = name;
        named.scanningProfileSupportName = name;
        named.platformProfileName = name;
        Put(metal.GetPreSlicing(), name, shortcut.PreSlicing);
        Put(metal.GetSlicing(), name, shortcut.Slicing);
        Put(metal.GetHatching(), name, shortcut.Hatching);
        Put(metal.GetScanning(), name, shortcut.Scanning);
        Put(metal.PlatformProfiles, name, shortcut.Platform);
    }
    return true;
}

bool ShortCutSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    ShortCut& s = *m_shortcut;
    if (tag == "PreSlicing")
        reader.PushTagHandlerHelper(new ParametersPreSlicingSax(&s.PreSlicing, m_units));
    else if (tag == "Slicing")
        reader.PushTagHandlerHelper(new ParametersSlicingSax(&s.Slicing, m_units));
    else if (tag == "Hatching")
        reader.PushTagHandlerHelper(new ParametersHatchingSax(&s.Hatching, m_units));
    else if (tag == "Scanning")
        reader.PushTagHandlerHelper(new ParametersScanningSax(&s.Scanning, m_units));
    else if (tag == "Platform")
        reader.PushTagHandlerHelper(new MetalBuildParameters::ParametersPlatformSax(&s.Platform, m_units));
    else
        return false;
    return true;
}

bool ShortCutSax::Write(MSAXWriter& writer) const
{
    ShortCut& s = *m_shortcut;
    bool ok = WriteRecord<ParametersPreSlicing, ParametersPreSlicingSax>(writer, "PreSlicing", s.PreSlicing,
                                                                         m_units);
    ok = WriteRecord<ParametersSlicing, ParametersSlicingSax>(writer, "Slicing", s.Slicing, m_units) && ok;
    ok =
        WriteRecord<ParametersHatching, ParametersHatchingSax>(writer, "Hatching", s.Hatching, m_units) && ok;
    ok =
        WriteRecord<ParametersScanning, ParametersScanningSax>(writer, "Scanning", s.Scanning, m_units) && ok;
    return WriteRecord<MetalBuildParameters::ParametersPlatform, MetalBuildParameters::ParametersPlatformSax>(
               writer, "Platform", s.Platform, m_units) &&
           ok;
}

ParameterDatabaseSax::ParameterDatabaseSax(ParameterDatabase* database, Units units,
                                           ParameterDatabase const* reference)
    : SaxUnitHelper(units), m_database(database), m_reference(reference)
{
    if (m_reference != nullptr)
        m_database->Shortcuts.GetDefaultProfile() = m_reference->Shortcuts.GetDefaultProfile();
}

bool ParameterDatabaseSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag != "Shortcuts")
        return false;
    reader.PushTagHandlerHelper(new NamedProfilesSax<ShortCut, ShortCutSax>(
        &m_database->Shortcuts, m_units, "Profile",
        m_reference != nullptr ? &m_reference->Shortcuts : nullptr));
    return true;
}

bool ParameterDatabaseSax::Write(MSAXWriter& writer) const
{
    MSAXTagWriter element(writer, "Shortcuts");
    return NamedProfilesSax<ShortCut, ShortCutSax>(&m_database->Shortcuts, m_units).Write(writer);
}

bool ParameterDatabaseSaxTypeCheck::HandleTag(std::string const& tag, MSAXReader& reader)
{
    (void)reader;
    if (tag == "Shortcuts")
        m_shortcuts = true;
    return false;
}

} // namespace SLMBuildParameters
