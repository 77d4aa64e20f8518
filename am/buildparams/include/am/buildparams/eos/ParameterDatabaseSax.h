#pragma once
// The element handlers of the EOS build-parameter file.

#include "am/buildparams/generic/TargetSax.h"
#include "am/buildparams/GenericSaxHandler.h"
#include "am/buildparams/eos/ParameterDatabase.h"
#include "am/buildparams/generic/ParameterDatabaseSax.h"

namespace EOSBuildParameters
{

/// "PreSlicingProfile", "SlicingProfile", the three post-processing names, the three exposure names
/// and "ParameterSetDetailsProfile", each holding a profile name.
class TotalBuildProfileNamedSax : public GenericBuildParameters::ExtendedNamedSax<TotalBuildProfileNamed>
{
public:
    using ExtendedNamedSax::ExtendedNamedSax;
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
};

/// "FilenameExtension".
class ParametersPostProcessEOSSax : public GenericBuildParameters::TargetSax<ParametersPostProcessEOS>
{
public:
    using TargetSax::TargetSax;
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
};

/// "OptionsTrevQRX" ("Platform", "Slices", "CLIOptions"), "SLIOptions", "DataValidation" ("Enable",
/// "BadParts", "OutOfBounds"), "ScanningOrder" and "WriteBuildSummary". A flag is recognised by its
/// name and those of its parent and grandparent; flags the file does not hold keep their values.
class ParametersExportSax : public GenericBuildParameters::TargetSax<ParametersExport>
{
public:
    using TargetSax::TargetSax;
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
};

/// "Version", "OriginalName", "MaterialName", "MaterialThickness", "LayerThickness" (four digits
/// after the point) and "ExposureTypes" with one "Name" per exposure type.
class ParameterSetDetailsSax : public GenericBuildParameters::GenericSaxHandler
{
public:
    ParameterSetDetailsSax(ParameterSetDetails* target, GenericBuildParameters::Units units);
};

using DatabaseSaxBase =
    GenericBuildParameters::ParameterDatabaseSax<GenericBuildParameters::ParametersGeneral,
                                                 TotalBuildProfileNamed, TotalBuildProfile>;

/// "DefaultProfiles", the generic groups, then "PostProcessEOS", "Export" and "ParameterSetDetails".
class ParameterDatabaseSax : public DatabaseSaxBase
{
public:
    ParameterDatabaseSax(ParameterDatabase* database, GenericBuildParameters::Units units)
        : DatabaseSaxBase(database, units), m_eos(database)
    {
    }
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

protected:
    ISAXPersistHelper* _CreateSaxHelperForTotalProfiles() const override;
    ISAXPersistHelper* _CreateSaxHelperForGeneralParameters() const override;

private:
    ParameterDatabase* m_eos;
};

/// Notes a post-processing group and a slicing group among the root's children.
class ParameterDatabaseSaxTypeCheck : public ISAXPersistHelper
{
public:
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool IsValid() const { return m_postProcess && m_slicing; }

private:
    bool m_postProcess = false;
    bool m_slicing = false;
};

} // namespace EOSBuildParameters
