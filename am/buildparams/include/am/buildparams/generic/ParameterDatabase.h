#pragma once
// The parameter database on which most machine families rest: a general block, named pre-slicing,
// slicing, hatching and scanning profiles, named total build profiles (one profile name per kind
// plus the family's own names), the kinds the family uses and the root element of its file.

#include "am/buildparams/Documents.h"
#include "am/buildparams/NamedProfiles.h"
#include "am/buildparams/generic/ParametersHatching.h"
#include "am/buildparams/generic/ParametersScanning.h"
#include "am/buildparams/generic/ParametersSlicing.h"

#include "fileio/sax/ISAXPersist.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace GenericBuildParameters
{

/// `TotalBuildProfileNamed` derives from GenericBuildParameters::TotalBuildProfileNamed and is default
/// constructible with the family's options; `TotalBuildProfile` from
/// GenericBuildParameters::TotalBuildProfile. Used by one thread at a time; composing only reads.
template <class General, class TotalBuildProfileNamedT, class TotalBuildProfileT> class ParameterDatabase
{
public:
    using GeneralType = General;
    using NamedProfileType = TotalBuildProfileNamedT;
    using ProfileType = TotalBuildProfileT;

    explicit ParameterDatabase(Options const& options) : m_options(options) {}
    ParameterDatabase(ParameterDatabase const&) = default;
    ParameterDatabase& operator=(ParameterDatabase const&) = default;
    virtual ~ParameterDatabase() = default;

    /// The slicing, hatching, scanning and total-build-profile sets, tested in that order; the
    /// general block, the options, the pre-slicing set and the root tag take no part.
    bool operator==(ParameterDatabase const& other) const
    {
        return m_slicing == other.m_slicing && m_hatching == other.m_hatching &&
               m_scanning == other.m_scanning && m_profiles == other.m_profiles;
    }
    bool operator!=(ParameterDatabase const& other) const { return !(*this == other); }

    /// Composes the named total build profile `name` into `out`; false, `out` unchanged, when there is
    /// no such profile, else the composition's result.
    bool GetTotalBuildProfile(std::string const& name, TotalBuildProfileT& out) const
    {
        NamedProfile<TotalBuildProfileNamedT> const* named = m_profiles.GetProfile(name);
        if (named == nullptr)
            return false;
        return _ComposeTotalBuildProfile(*named, out);
    }
    /// Composes a selection of the caller's own.
    bool GetTotalBuildProfile(TotalBuildProfileNamedT const& named, TotalBuildProfileT& out) const
    {
        return _ComposeTotalBuildProfile(named, out);
    }

    Options const& GetOptions() const { return m_options; }
    General& GetParametersGeneral() { return m_general; }
    General const& GetParametersGeneral() const { return m_general; }
    NamedProfiles<TotalBuildProfileNamedT>& GetProfiles() { return m_profiles; }
    NamedProfiles<TotalBuildProfileNamedT> const& GetProfiles() const { return m_profiles; }
    NamedProfiles<ParametersPreSlicing>& GetPreSlicing() { return m_preSlicing; }
    NamedProfiles<ParametersPreSlicing> const& GetPreSlicing() const { return m_preSlicing; }
    NamedProfiles<ParametersSlicing>& GetSlicing() { return m_slicing; }
    NamedProfiles<ParametersSlicing> const& GetSlicing() const { return m_slicing; }
    NamedProfiles<ParametersHatching>& GetHatching() { return m_hatching; }
    NamedProfiles<ParametersHatching> const& GetHatching() const { return m_hatching; }
    NamedProfiles<ParametersScanning>& GetScanning() { return m_scanning; }
    NamedProfiles<ParametersScanning> const& GetScanning() const { return m_scanning; }
    /// The root element name of the family's file.
    std::string const& GetRootTag() const { return m_rootTag; }

    /// The hatching profile `name`, created as a copy of the default one when absent.
    ParametersHatching* AddHatchingProfile(std::string const& name)
    {
        return m_hatching.GetProfile(name, true);
    }
    /// The scanning profile `name` (created when absent) with `count` scan areas.
    ParametersScanning* AddScanningProfile(std::string const& name, std::uint64_t count)
    {
        ParametersScanning* profile = m_scanning.GetProfile(name, true);
        profile->SetNrOfScanAreas(static_cast<unsigned long>(count));
        return profile;
    }

    /// Writes the database at `path`: a zip container with `archive`, else plain XML; lengths in
    /// millimetres. True when the whole document was written; an existing file is replaced only then.
    bool Save(std::string const& path, bool archive)
    {
        return SaveDocument(path, archive, m_rootTag, [this] { return _CreateSaxHandler(false); });
    }
    /// Replaces the named profiles by those of the document at `path` (the family's own records as its
    /// reader says). False for a missing, malformed or refused file, another root element or a value
    /// that is not one; the database then holds what it held before.
    bool Load(std::string const& path)
    {
        return _RestoreOnFailure([this, &path] {
            bool const loaded = LoadDocument(path, m_rootTag, [this] {
                ISAXPersist* handler = _CreateSaxHandler(true);
                _Reset();
                return handler;
            });
            if (loaded)
                _AfterLoading();
            return loaded;
        });
    }

protected:
    /// A new root handler over this database (the caller owns it); `forLoading` when it will read.
    virtual ISAXPersist* _CreateSaxHandler(bool forLoading) = 0;

    /// Resolves each name of the selection by exact match in its set into a fresh copy, or empties
    /// the pointer (a missing name never falls back to the default profile); the options play no
    /// part. True.
    virtual bool _ComposeTotalBuildProfile(TotalBuildProfileNamedT const& named,
                                           TotalBuildProfileT& out) const
    {
        out.preSlicing = CopyOf(m_preSlicing, named.preSlicingProfileName);
        out.slicing = CopyOf(m_slicing, named.slicingProfileName);
        out.hatching = CopyOf(m_hatching, named.hatchingProfileName);
        out.scanning = CopyOf(m_scanning, named.scanningProfileName);
        out.scanningSupport = CopyOf(m_scanning, named.scanningProfileSupportName);
        return true;
    }

    /// Removes the named pre-slicing, slicing, hatching, scanning and total build profiles; defaults,
    /// general block, options and root tag stay.
    virtual void _Reset()
    {
        m_preSlicing.GetProfiles().clear();
        m_slicing.GetProfiles().clear();
        m_hatching.GetProfiles().clear();
        m_scanning.GetProfiles().clear();
        m_profiles.GetProfiles().clear();
    }

    /// Runs `load`; when it fails (false or an exception) the whole database, the family's own
    /// members included, gets its former values again.
    virtual bool _RestoreOnFailure(std::function<bool()> const& load) = 0;

    /// After a document was read whole, before the result is reported.
    virtual void _AfterLoading() {}

    /// A fresh copy of the profile `name` of `set`, or null.
    template <class T> static std::shared_ptr<T> CopyOf(NamedProfiles<T> const& set, std::string const& name)
    {
        NamedProfile<T> const* found = set.GetProfile(name);
        return found != nullptr ? std::make_shared<T>(static_cast<T const&>(*found)) : nullptr;
    }

    General m_general;
    NamedProfiles<ParametersHatching> m_hatching;
    Options m_options;
    NamedProfiles<ParametersPreSlicing> m_preSlicing;
    NamedProfiles<TotalBuildProfileNamedT> m_profiles;
    NamedProfiles<ParametersScanning> m_scanning;
    NamedProfiles<ParametersSlicing> m_slicing;
    std::string m_rootTag = "GenericBuildParameterFile";
};

} // namespace GenericBuildParameters
