#pragma once
// The root element handler of a family's parameter database file: "General", "Shortcuts" and the
// pre-slicing, slicing, hatching and scanning groups of the kinds the family uses.

#include "am/buildparams/NamedProfiles.h"
#include "am/buildparams/SaxUnitHelper.h"
#include "am/buildparams/generic/ParameterDatabase.h"
#include "am/buildparams/generic/ParametersHatching.h"
#include "am/buildparams/generic/ParametersScanning.h"
#include "am/buildparams/generic/ParametersSlicing.h"

#include "fileio/sax/ISAXPersist.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXTagWriter.h"
#include "fileio/sax/MSAXWriter.h"

#include <memory>
#include <string>

namespace GenericBuildParameters
{

/// Writing: "General"; "Shortcuts" (the total build profiles); then "PreSlicing", "Slicing",
/// "Hatching" and "Scanning" for each kind whose option is on. Every group is a "Default" element
/// followed by one "Profile" per named profile, and is written also when it holds no named profile,
/// so a changed default survives a save and a load.
///
/// Reading: "General"; "Profiles", "Shortcuts" or "BuildStrategies"; "PreSlicingProfiles" or
/// "PreSlicing"; "SlicingProfiles" or "Slicing"; "HatchingProfiles" or "Hatching"; "ScanningProfiles"
/// or "Scanning", whatever the options say. A group empties its named profiles before it is read.
/// With a reference database, profiles read start from the reference's profile of the same name.
template <class General, class TotalBuildProfileNamedT, class TotalBuildProfileT>
class ParameterDatabaseSax : public ISAXPersistHelper, public SaxUnitHelper
{
public:
    using Database = ParameterDatabase<General, TotalBuildProfileNamedT, TotalBuildProfileT>;

    /// Neither database is owned; both must outlive the handler.
    ParameterDatabaseSax(Database* database, Units units, Database const* reference = nullptr)
        : SaxUnitHelper(units), m_database(database), m_reference(reference)
    {
    }

    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        Database& db = *m_database;
        if (tag == "General")
            return _Push(reader, _CreateSaxHelperForGeneralParameters());
        if (tag == "Profiles" || tag == "Shortcuts" || tag == "BuildStrategies")
        {
            ISAXPersistHelper* helper = _CreateSaxHelperForTotalProfiles();
            if (helper == nullptr)
                return false;
            db.GetProfiles().GetProfiles().clear();
            return _Push(reader, helper);
        }
        if (tag == "PreSlicingProfiles" || tag == "PreSlicing")
            return _Group<ParametersPreSlicing, ParametersPreSlicingSax>(
                reader, db.GetPreSlicing(), m_reference ? &m_reference->GetPreSlicing() : nullptr);
        if (tag == "SlicingProfiles" || tag == "Slicing")
            return _Group<ParametersSlicing, ParametersSlicingSax>(
                reader, db.GetSlicing(), m_reference ? &m_reference->GetSlicing() : nullptr);
        if (tag == "HatchingProfiles" || tag == "Hatching")
            return _Group<ParametersHatching, ParametersHatchingSax>(
                reader, db.GetHatching(), m_reference ? &m_reference->GetHatching() : nullptr);
        if (tag == "ScanningProfiles" || tag == "Scanning")
            return _Group<ParametersScanning, ParametersScanningSax>(
                reader, db.GetScanning(), m_reference ? &m_reference->GetScanning() : nullptr);
        return false;
    }

    bool Write(MSAXWriter& writer) const override
    {
        Database& db = *m_database;
        bool ok = true;
        if (std::unique_ptr<ISAXPersistHelper> general{_CreateSaxHelperForGeneralParameters()})
        {
            MSAXTagWriter element(writer, "General");
            ok = general->Write(writer) && ok;
        }
        if (std::unique_ptr<ISAXPersistHelper> profiles{_CreateSaxHelperForTotalProfiles()})
        {
            MSAXTagWriter element(writer, "Shortcuts");
            ok = profiles->Write(writer) && ok;
        }
        Options const& options = db.GetOptions();
        if (options.preSlicing)
            ok = _WriteGroup<ParametersPreSlicing, ParametersPreSlicingSax>(writer, "PreSlicing",
                                                                            db.GetPreSlicing()) &&
                 ok;
        if (options.slicing)
            ok = _WriteGroup<ParametersSlicing, ParametersSlicingSax>(writer, "Slicing", db.GetSlicing()) &&
                 ok;
        if (options.hatching)
            ok = _WriteGroup<ParametersHatching, ParametersHatchingSax>(writer, "Hatching",
                                                                        db.GetHatching()) &&
                 ok;
        if (options.scanning)
            ok = _WriteGroup<ParametersScanning, ParametersScanningSax>(writer, "Scanning",
                                                                        db.GetScanning()) &&
                 ok;
        return ok;
    }

protected:
    /// A new handler of the total-build-profile set, or null (the caller owns it).
    virtual ISAXPersistHelper* _CreateSaxHelperForTotalProfiles() const = 0;
    /// A new handler of the general block, or null (the caller owns it).
    virtual ISAXPersistHelper* _CreateSaxHelperForGeneralParameters() const = 0;

    /// Hands a helper to the reader for the current element (false for null).
    static bool _Push(MSAXReader& reader, ISAXPersistHelper* helper)
    {
        if (helper == nullptr)
            return false;
        reader.PushTagHandlerHelper(helper);
        return true;
    }

    /// Empties `set`'s named profiles and reads the group into it.
    template <class T, class TSax>
    bool _Group(MSAXReader& reader, NamedProfiles<T>& set, NamedProfiles<T> const* reference) const
    {
        set.GetProfiles().clear();
        reader.PushTagHandlerHelper(new NamedProfilesSax<T, TSax>(&set, m_units, "Profile", reference));
        return true;
    }

    /// One named-profile group as element `tag`.
    template <class T, class TSax>
    bool _WriteGroup(MSAXWriter& writer, char const* tag, NamedProfiles<T>& set) const
    {
        MSAXTagWriter element(writer, tag);
        return NamedProfilesSax<T, TSax>(&set, m_units).Write(writer);
    }

    Database* m_database;
    Database const* m_reference;
};

} // namespace GenericBuildParameters
