#pragma once
// The element handlers of the Baoyan file: one per parameter set, the whole database, and the check
// that recognises the file.

#include "am/buildparams/generic/TargetSax.h"
#include "am/buildparams/SaxUnitHelper.h"
#include "am/buildparams/baoyan/ParameterDatabase.h"
#include "am/buildparams/generic/ParametersHatching.h"
#include "am/buildparams/generic/ParametersSlicing.h"

#include "fileio/sax/ISAXPersist.h"

namespace BaoyanBuildParameters
{

using GenericBuildParameters::Units;

/// The generic slicing elements, then "FirstLayerHeight" with "FirstLayerPercentage" and
/// "FirstNumLayers" (read only inside it).
class ParametersSlicingSax : public ISAXPersistHelper, public GenericBuildParameters::SaxUnitHelper
{
public:
    ParametersSlicingSax(ParametersSlicing* target, Units units)
        : SaxUnitHelper(units), m_target(target), m_generic(target, units)
    {
    }
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

private:
    ParametersSlicing* m_target;
    GenericBuildParameters::ParametersSlicingSax m_generic;
};

/// "SortingOrder" with "InfillsFirst", "VectorFilter" with "Enabled" and "FilterLength", then the
/// generic toolpath elements.
class ParametersToolpathSax : public ISAXPersistHelper, public GenericBuildParameters::SaxUnitHelper
{
public:
    ParametersToolpathSax(ParametersToolpath* target, Units units)
        : SaxUnitHelper(units), m_target(target), m_generic(target, units)
    {
    }
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    /// The generic toolpath writer's answer.
    bool Write(MSAXWriter& writer) const override;

private:
    ParametersToolpath* m_target;
    GenericBuildParameters::ParametersHatchingSax m_generic;
};

/// "Supports" (with "Roof"), the output flags and the G-code groups; a value element is read only
/// inside its own group. Feed rates, nozzle size and filament width must be positive.
class ParametersPlatformSax : public GenericBuildParameters::TargetSax<ParametersPlatform>
{
public:
    using TargetSax::TargetSax;
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    /// Whether the custom codes survive their one-text form (no line holds ';').
    static bool CanWrite(ParametersPlatform const& platform);

private:
    bool _HandleSupports(std::string const& tag, std::string const& parent, MSAXReader& reader);
};

/// "Platform", "Slicing" and "ToolPath"; other elements go to the platform handler.
class TotalStrategySax : public ISAXPersistHelper, public GenericBuildParameters::SaxUnitHelper
{
public:
    TotalStrategySax(TotalStrategy* target, Units units)
        : SaxUnitHelper(units), m_target(target), m_platform(&target->Platform, units)
    {
    }
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

private:
    TotalStrategy* m_target;
    ParametersPlatformSax m_platform;
};

/// The root's children: "Shortcuts" (the default and named strategies) and the older layout's
/// "Slicing", "Hatching" and "Platform" groups.
class ParameterDatabaseSax : public ISAXPersistHelper, public GenericBuildParameters::SaxUnitHelper
{
public:
    ParameterDatabaseSax(ParameterDatabase* target, Units units, ParameterDatabase const* reference = nullptr)
        : SaxUnitHelper(units), m_target(target), m_reference(reference)
    {
    }
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    /// Always "Shortcuts" with the default strategy, so that it survives a save and a load.
    bool Write(MSAXWriter& writer) const override;

private:
    ParameterDatabase* m_target;
    ParameterDatabase const* m_reference;
};

/// Notes the root's children that mark a file of this family.
class ParameterDatabaseSaxTypeCheck : public ISAXPersistHelper
{
public:
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool IsValid() const { return m_shortcuts || (m_slicing && m_hatching && m_platform); }

private:
    bool m_shortcuts = false;
    bool m_slicing = false;
    bool m_hatching = false;
    bool m_platform = false;
};

} // namespace BaoyanBuildParameters
