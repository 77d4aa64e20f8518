#pragma once
// The element handlers of the metal build-parameter file: the root children of the generic database
// and "Platform", the selection content with "PlatformProfile", the completion of vector-sorting
// orders, and the file-type check.

#include "am/buildparams/generic/ParameterDatabaseSax.h"
#include "am/buildparams/metal/ParameterDatabase.h"

#include "slices/processing/M2DSliceStackPostProcessParameters.h"

namespace MetalBuildParameters
{

/// The generic names, then "PlatformProfile".
class TotalBuildProfileNamedSax : public GenericBuildParameters::ExtendedNamedSax<TotalBuildProfileNamed>
{
public:
    using ExtendedNamedSax::ExtendedNamedSax;
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
};

using DatabaseSaxBase =
    GenericBuildParameters::ParameterDatabaseSax<GenericBuildParameters::ParametersGeneral,
                                                 TotalBuildProfileNamed, TotalBuildProfile>;

/// The generic groups, then "Platform" (read also as "PlatformProfiles").
class ParameterDatabaseSax : public DatabaseSaxBase
{
public:
    ParameterDatabaseSax(ParameterDatabase* database, GenericBuildParameters::Units units)
        : DatabaseSaxBase(database, units), m_metal(database)
    {
    }

    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
    /// Completes the vector-type orders of the database's hatching profiles.
    void InitAfterLoading() override { _CompleteParameterDatabase(); }

    void _CompleteParameterDatabase();
    void _CompleteVectorTypes(
        GenericBuildParameters::NamedProfiles<GenericBuildParameters::ParametersHatching>& hatching) const;
    /// The ten vector types a complete order holds, in their order.
    static M2DSliceStackPostProcess::MSortingOrder _CreateVectorTypeList();
    /// Appends to `order`, when it is shorter than `complete`, each type of `complete` it lacks.
    static void _CompleteVectorTypeOrder(M2DSliceStackPostProcess::MSortingOrder& order,
                                         M2DSliceStackPostProcess::MSortingOrder const& complete);

protected:
    ISAXPersistHelper* _CreateSaxHelperForTotalProfiles() const override;
    ISAXPersistHelper* _CreateSaxHelperForGeneralParameters() const override;

private:
    ParameterDatabase* m_metal;
};

/// Notes whether the root holds "General"; reads nothing below the root's children.
class ParameterDatabaseSaxTypeCheck : public ISAXPersistHelper
{
public:
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool IsValid() const { return m_general; }

private:
    bool m_general = false;
};

} // namespace MetalBuildParameters
