#pragma once
// Element handlers of the profile file: the root, the default names, the machine settings, the four
// kinds of profile, and the check that tells whether a file is a profile file. Private to the library.

#include "am/buildparams/GenericSaxHandler.h"
#include "am/buildparams/SaxUnitHelper.h"
#include "am/buildparams/fabrivo/TotalBuildProfile.h"
#include "am/buildparams/generic/ParametersSlicing.h"

namespace FabrivoBuildParameters
{
class ParameterDatabase;
}

namespace FabrivoBuildParameters::ProfileFile
{

using GenericBuildParameters::GenericSaxHandler;
using GenericBuildParameters::Units;

/// "DefaultProfiles", "MachineSettings", "Slicing", "Material", "BuildStrategy", "Support". A group
/// repeated within the document is skipped.
class ParameterDatabaseSax : public GenericSaxHandler
{
public:
    /// The database is not owned and must outlive the handler.
    ParameterDatabaseSax(ParameterDatabase* database, Units units);
};

/// Looks at the root's children only: remembers "MachineSettings" and "Slicing" and skips every
/// child's subtree.
class ParameterDatabaseSaxTypeCheck : public ISAXPersistHelper
{
public:
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
    /// Both children were seen.
    bool IsValid() const { return m_machineSettings && m_slicing; }

private:
    bool m_machineSettings = false;
    bool m_slicing = false;
};

/// "SlicingProfile", "MaterialProfile", "BuildStrategyProfile", "SupportStrategyProfile".
class ParametersDefaultProfilesSax : public GenericSaxHandler
{
public:
    ParametersDefaultProfilesSax(TotalBuildProfileNamed* target, Units units);
};

/// "ExtruderConfiguration", "CommunicationConfiguration", "CustomCodes", "BuildTimeEstimation",
/// "JumpSpeed", "PlatformSetting".
class ParametersMachineSettingsSax : public GenericSaxHandler
{
public:
    ParametersMachineSettingsSax(ParametersMachineSettings* target, Units units);
};

/// "BorderAccuracy", "ExportTrevQRXSlices", then the generic slicing elements.
class ParametersSlicingAndResolutionSax : public ISAXPersistHelper,
                                          public GenericBuildParameters::SaxUnitHelper
{
public:
    ParametersSlicingAndResolutionSax(ParametersSlicing* target, Units units);

    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    /// False, and nothing more written, when the border accuracy cannot be written.
    bool Write(MSAXWriter& writer) const override;

private:
    ParametersSlicing* m_target;
    GenericBuildParameters::ParametersSlicingSax m_generic;
};

/// The elements of a material profile.
class ParametersMaterialSax : public GenericSaxHandler
{
public:
    ParametersMaterialSax(ParametersMaterial* target, Units units);
};

/// The elements of a build-strategy profile: "Contours", "Upskin", "Downskin", "Infill",
/// "FirstLayersOverride", "AuxiliaryStructure".
class ParametersBuildStrategytSax : public GenericSaxHandler
{
public:
    ParametersBuildStrategytSax(ParametersStrategy* target, Units units);
};

/// The elements of a support-strategy profile: "Supports", "Skirt", "AdhesionStrategy".
class ParametersSupportStrategySax : public GenericSaxHandler
{
public:
    ParametersSupportStrategySax(ParametersSupportStrategies* target, Units units);
};

} // namespace FabrivoBuildParameters::ProfileFile
