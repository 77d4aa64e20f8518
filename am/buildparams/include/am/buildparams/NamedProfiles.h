#pragma once
// Named profiles: one default parameter set plus any number of sets under unique names, and the
// element handler that stores them as a "Default" element followed by one element per named set.

#include "am/buildparams/SaxUnitHelper.h"

#include "fileio/sax/ISAXPersist.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXTagWriter.h"
#include "fileio/sax/MSAXWriter.h"

#include <map>
#include <string>

namespace GenericBuildParameters
{

/// A parameter set with the flags that a user sees on a named profile.
template <class T> class NamedProfile : public T
{
public:
    NamedProfile() = default;
    explicit NamedProfile(T const& values) : T(values) {}

    bool readOnly = false;    ///< shown but not editable ("ReadOnly")
    bool canBeDeleted = true; ///< the user may delete it ("CanBeDeleted")
};

/// A default parameter set and the named sets, ordered by the byte-wise comparison of their names.
template <class T> class NamedProfiles
{
public:
    using Profiles = std::map<std::string, NamedProfile<T>>;

    NamedProfiles() = default;

    /// The profile named exactly `name`. When there is none: with `create` a copy of the default
    /// profile (not read-only, deletable) is inserted under the name and returned, else null. The
    /// pointer stays valid until that profile is removed or the collection is destroyed.
    NamedProfile<T>* GetProfile(std::string const& name, bool create)
    {
        auto const found = m_profiles.find(name);
        if (found != m_profiles.end())
            return &found->second;
        if (!create)
            return nullptr;
        return &m_profiles.emplace(name, NamedProfile<T>(m_default)).first->second;
    }
    NamedProfile<T> const* GetProfile(std::string const& name) const
    {
        auto const found = m_profiles.find(name);
        return found != m_profiles.end() ? &found->second : nullptr;
    }

    /// The named profiles, for the owning database to add, rename and remove them.
    Profiles& GetProfiles() { return m_profiles; }
    Profiles const& GetProfiles() const { return m_profiles; }
    /// The values from which new profiles start.
    T& GetDefaultProfile() { return m_default; }
    T const& GetDefaultProfile() const { return m_default; }

    /// Same names with equal parameter sets (by T's equality), in name order; the flags and the
    /// default profiles take no part.
    bool operator==(NamedProfiles const& other) const
    {
        if (m_profiles.size() != other.m_profiles.size())
            return false;
        for (auto a = m_profiles.begin(), b = other.m_profiles.begin(); a != m_profiles.end(); ++a, ++b)
            if (a->first != b->first || !(static_cast<T const&>(a->second) == static_cast<T const&>(b->second)))
                return false;
        return true;
    }
    bool operator!=(NamedProfiles const& other) const { return !(*this == other); }

private:
    Profiles m_profiles;
    T m_default;
};

/// The element handler of one collection, for the children of the owner's group element. `TSax` is
/// the handler of one `T`, an ISAXPersistHelper constructed as `TSax(T*, Units)`.
///
/// Reading: SetDefaults (called when the handler is handed to the reader) removes the named profiles
/// and keeps the default one; "Default" reads over the default profile; each named-profile element
/// with a non-empty "Name" reads over the profile of that name, which starts as the existing profile,
/// else as a copy of the default one, or, with a base collection, from the base's profile of that name
/// (else the base's default). An element without a name is skipped whole.
template <class T, class TSax> class NamedProfilesSax : public ISAXPersistHelper, public SaxUnitHelper
{
public:
    static inline std::string const DEFAULT_ELEMENT_ROOT_TAG = "Profile";

    /// Neither collection is owned; both must outlive the handler.
    NamedProfilesSax(NamedProfiles<T>* target, Units units, std::string element = DEFAULT_ELEMENT_ROOT_TAG,
                     NamedProfiles<T> const* base = nullptr)
        : SaxUnitHelper(units), m_element(std::move(element)), m_target(target), m_base(base)
    {
    }

    void SetDefaults() override { m_target->GetProfiles().clear(); }

    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        if (tag == "Default")
        {
            reader.PushTagHandlerHelper(_CreateProfileSax(&m_target->GetDefaultProfile()));
            return true;
        }
        if (tag != m_element)
            return false;
        bool readOnly = false;
        bool canBeDeleted = true;
        reader.ReadAttribute(readOnly, "ReadOnly");
        reader.ReadAttribute(canBeDeleted, "CanBeDeleted");
        std::string const name = reader._GetAttribute("Name");
        if (name.empty())
            return false;
        NamedProfile<T>* profile = _CreateNewProfile(name);
        profile->readOnly = readOnly;
        profile->canBeDeleted = canBeDeleted;
        reader.PushTagHandlerHelper(_CreateProfileSax(static_cast<T*>(profile)));
        return true;
    }

    bool Write(MSAXWriter& writer) const override
    {
        {
            MSAXTagWriter element(writer, "Default");
            TSax(&m_target->GetDefaultProfile(), m_units).Write(writer);
        }
        for (auto& [name, profile] : m_target->GetProfiles())
        {
            MSAXTagWriter element(writer, m_element.c_str());
            writer.WriteAttribute("Name", std::string(name));
            writer.WriteAttribute("ReadOnly", profile.readOnly);
            writer.WriteAttribute("CanBeDeleted", profile.canBeDeleted);
            TSax(static_cast<T*>(&profile), m_units).Write(writer);
        }
        return true;
    }

protected:
    /// The handler that reads one profile.
    virtual ISAXPersistHelper* _CreateProfileSax(T* profile) const { return new TSax(profile, m_units); }

    /// The profile into which the values of the element for `name` are read.
    virtual NamedProfile<T>* _CreateNewProfile(std::string const& name)
    {
        NamedProfile<T>* profile = m_target->GetProfile(name, true);
        if (m_base != nullptr)
        {
            NamedProfile<T> const* seed = m_base->GetProfile(name);
            static_cast<T&>(*profile) = seed != nullptr ? static_cast<T const&>(*seed) : m_base->GetDefaultProfile();
            profile->readOnly = false;
            profile->canBeDeleted = true;
        }
        return profile;
    }

private:
    std::string m_element;
    NamedProfiles<T>* m_target;
    NamedProfiles<T> const* m_base;
};

/// Which kinds of profile a machine family uses (the scanning flag also covers supports).
struct Options
{
    Options(bool preSlicing, bool slicing, bool hatching, bool scanning)
        : preSlicing(preSlicing), slicing(slicing), hatching(hatching), scanning(scanning)
    {
    }

    bool preSlicing;
    bool slicing;
    bool hatching;
    bool scanning;
};

/// A named combination of profile choices of a machine family.
class TotalBuildProfileNamed
{
public:
    explicit TotalBuildProfileNamed(Options const& options) : options(options) {}

    /// All five names equal, byte for byte; the options take no part.
    bool operator==(TotalBuildProfileNamed const& other) const;
    bool operator!=(TotalBuildProfileNamed const& other) const { return !(*this == other); }

    Options options;
    std::string hatchingProfileName;
    std::string preSlicingProfileName;
    std::string scanningProfileName;
    std::string scanningProfileSupportName;
    std::string slicingProfileName;
};

/// Reads and writes the profile names of the kinds that the options enable: "PreSlicingProfile",
/// "SlicingProfile", "HatchingProfile", "ScanningProfile", "ScanningProfileSupport", in this order.
class TotalBuildProfileNamedSax : public ISAXPersistHelper, public SaxUnitHelper
{
public:
    TotalBuildProfileNamedSax(TotalBuildProfileNamed* target, Units units) : SaxUnitHelper(units), m_target(target) {}

    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

private:
    TotalBuildProfileNamed* m_target;
};

/// The generic names of a family's own selection `TNamed`, for the family handler that adds its names.
template <class TNamed> class ExtendedNamedSax : public TotalBuildProfileNamedSax
{
public:
    ExtendedNamedSax(TNamed* target, Units units) : TotalBuildProfileNamedSax(target, units), m_named(target) {}

protected:
    TNamed* m_named;
};

} // namespace GenericBuildParameters
