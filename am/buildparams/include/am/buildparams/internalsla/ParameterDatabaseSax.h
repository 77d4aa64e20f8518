#pragma once
// The element handlers of the internal SLA build-parameter file.

#include "am/buildparams/generic/TargetSax.h"
#include "am/buildparams/NamedProfiles.h"
#include "am/buildparams/SaxUnitHelper.h"
#include "am/buildparams/generic/ParameterDatabaseSax.h"
#include "am/buildparams/internalsla/ParameterDatabase.h"

#include "fileio/sax/ISAXPersist.h"

#include <memory>
#include <string>

namespace TrevInternalSLABuildParameters
{

using GenericBuildParameters::Units;

/// "UseMasterVersion", "Version", "ParameterFile" ("no_pylora" reads as none), "ExportStl".
class ParametersPyloraSax : public GenericBuildParameters::TargetSax<ParametersPylora>
{
public:
    using TargetSax::TargetSax;
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
};

} // namespace TrevInternalSLABuildParameters

/// "Master", "DefaultVersion" and "DefaultParameterFile" (both into the master), then the named sets.
class MapPyloraParametersSax
    : public GenericBuildParameters::NamedProfilesSax<TrevInternalSLABuildParameters::ParametersPylora,
                                                      TrevInternalSLABuildParameters::ParametersPyloraSax>
{
public:
    MapPyloraParametersSax(TrevInternalSLABuildParameters::MapPyloraParameters* target,
                           GenericBuildParameters::Units units,
                           TrevInternalSLABuildParameters::MapPyloraParameters const* base = nullptr)
        : NamedProfilesSax(&target->Profiles, units, "Profile", base ? &base->Profiles : nullptr), m_map(target)
    {
    }
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

private:
    TrevInternalSLABuildParameters::MapPyloraParameters* m_map;
};

namespace TrevInternalSLABuildParameters
{

/// "EndHeight", "PreDipDelay", "DipDelay", "PostDipDelay", "NumberOfSweeps".
class RecoatingRangeSax : public GenericBuildParameters::TargetSax<RecoatingRange>
{
public:
    using TargetSax::TargetSax;
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
};

/// "RecoatingRanges" holding one "Range" per range; reading replaces the list and drops a range equal
/// to the one before it.
class ParametersRecoatingSax : public GenericBuildParameters::TargetSax<ParametersRecoating>
{
public:
    using TargetSax::TargetSax;
    void SetDefaults() override { m_target->Ranges.clear(); }
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    void HandleEndTag(std::string const& tag) override;
    bool Write(MSAXWriter& writer) const override;
};

namespace BuildStrategies
{
namespace Tags
{
inline std::string const g_hatching = "Hatching";
inline std::string const g_scanning = "Scanning";
namespace Area
{
inline std::string const g_over_cure = "OverCure";
inline std::string const g_width = "Width";
inline std::string const g_laser_power = "LaserPower";
inline std::string const g_laser_focus = "LaserFocus";
} // namespace Area
} // namespace Tags

/// The four values of one area.
class AreaSax : public ISAXPersistHelper
{
public:
    explicit AreaSax(Scanning::Area* target) : m_target(target) {}
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

private:
    Scanning::Area* m_target;
};

/// One element per area, named by the area; reading knows the eight area names only.
class ScanningSax : public ISAXPersistHelper
{
public:
    explicit ScanningSax(Scanning* target) : m_target(target) {}
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

private:
    Scanning* m_target;
};

} // namespace BuildStrategies

/// "Hatching", then "Scanning".
class ParametersBuildStrategiesSax : public GenericBuildParameters::TargetSax<ParametersBuildStrategies>
{
public:
    using TargetSax::TargetSax;
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
};

/// "GuiUnits", "Options" and "OptionsTrevQRX".
class ParametersGeneralSax : public GenericBuildParameters::ParametersGeneralSax
{
public:
    ParametersGeneralSax(ParametersGeneral* target, Units units)
        : GenericBuildParameters::ParametersGeneralSax(target, units), m_target(target)
    {
    }
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

private:
    ParametersGeneral* m_target;
};

/// The generic names, then "BuildStrategiesProfile", "RecoatingProfile", "PyloraProfile",
/// "StlPlusProfile".
class TotalBuildProfileNamedSax : public GenericBuildParameters::ExtendedNamedSax<TotalBuildProfileNamed>
{
public:
    using ExtendedNamedSax::ExtendedNamedSax;
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
};

namespace detail
{
// Keeps the reference category alive for as long as the handler that reads against it.
struct ReferenceCategory
{
    std::unique_ptr<Category> reference;
};
} // namespace detail

using CategorySaxBase =
    GenericBuildParameters::ParameterDatabaseSax<ParametersCategoryGeneral, TotalBuildProfileNamed, TotalBuildProfile>;

/// The content of a category: the generic groups (no "General"), "BuildStrategies", "Recoating",
/// "Pylora", "StlPlus" (and their longer names when reading). Handed over as an element's handler it
/// clears the category first.
class CategorySax : private detail::ReferenceCategory, public CategorySaxBase
{
public:
    CategorySax(Category* category, Units units) : CategorySax(category, units, nullptr) {}
    /// `reference`, when given, is owned: the profiles read start from its profiles.
    CategorySax(Category* category, Units units, std::unique_ptr<Category> reference);

    void SetDefaults() override { m_category->Clear(); }
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

protected:
    ISAXPersistHelper* _CreateSaxHelperForTotalProfiles() const override;
    ISAXPersistHelper* _CreateSaxHelperForGeneralParameters() const override { return nullptr; }

private:
    Category* m_category;
};

/// The root content: "FileVersion", "MachineConfiguration", "General" (optionally inside
/// "GenericParameters"), "Categories". A reading handler sends other elements that come before
/// "Categories" to the category named "Default".
class ParameterDatabaseSax : public ISAXPersistHelper, public GenericBuildParameters::SaxUnitHelper
{
public:
    /// For writing; `encloseGeneral` writes "General" inside "GenericParameters".
    ParameterDatabaseSax(ParameterDatabase* database, Units units, bool encloseGeneral);
    /// For reading against `reference` (not owned, outlives the handler); `sawCategories`, when given,
    /// is set once a "Categories" element is read.
    ParameterDatabaseSax(ParameterDatabase* database, Units units, ParameterDatabase const* reference,
                         bool* sawCategories = nullptr);
    ~ParameterDatabaseSax() override;

    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

private:
    ParameterDatabase* m_database;
    ParameterDatabase const* m_reference = nullptr;
    bool m_encloseGeneral = false;
    bool m_sawCategories = false;
    bool* m_sawCategoriesOut = nullptr;
    std::unique_ptr<CategorySax> m_rootCategory;
};

/// Reads nothing; notes an element "Categories" at any depth.
class ParameterDatabaseSaxTypeCheck : public ISAXPersistHelper
{
public:
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool IsValid() const { return m_valid; }

private:
    bool m_valid = false;
};

} // namespace TrevInternalSLABuildParameters
