#pragma once
// The Objet family: the generic parameter database with no profile kind in use, stored as
// "ObjetBuildParameterFile" (the general block and the names and flags of the total build profiles).

#include "am/buildparams/generic/ParameterDatabase.h"
#include "am/buildparams/generic/ParameterDatabaseSax.h"
#include "am/buildparams/generic/ParametersUnits.h"
#include "am/buildparams/generic/TotalBuildProfile.h"

namespace ObjetBuildParameters
{

class TotalBuildProfile : public GenericBuildParameters::TotalBuildProfile
{
public:
    ~TotalBuildProfile() override = default;
};

/// A selection with every kind off: it stores no profile name.
class TotalBuildProfileNamed : public GenericBuildParameters::TotalBuildProfileNamed
{
public:
    TotalBuildProfileNamed()
        : GenericBuildParameters::TotalBuildProfileNamed(
              GenericBuildParameters::Options(false, false, false, false))
    {
    }
    virtual ~TotalBuildProfileNamed() = default;
};

using DatabaseBase = GenericBuildParameters::ParameterDatabase<GenericBuildParameters::ParametersGeneral,
                                                               TotalBuildProfileNamed, TotalBuildProfile>;

class ObjetParameterDatabase : public DatabaseBase
{
public:
    ObjetParameterDatabase();

protected:
    ISAXPersist* _CreateSaxHandler(bool forLoading) override;
    bool _RestoreOnFailure(std::function<bool()> const& load) override;
};

class TotalBuildProfileNamedSax : public GenericBuildParameters::TotalBuildProfileNamedSax
{
public:
    TotalBuildProfileNamedSax(TotalBuildProfileNamed* target, GenericBuildParameters::Units units)
        : GenericBuildParameters::TotalBuildProfileNamedSax(target, units)
    {
    }
};

using DatabaseSaxBase =
    GenericBuildParameters::ParameterDatabaseSax<GenericBuildParameters::ParametersGeneral,
                                                 TotalBuildProfileNamed, TotalBuildProfile>;

class ObjetParameterDatabaseSax : public DatabaseSaxBase
{
public:
    ObjetParameterDatabaseSax(ObjetParameterDatabase* database, GenericBuildParameters::Units units)
        : DatabaseSaxBase(database, units)
    {
    }

protected:
    ISAXPersistHelper* _CreateSaxHelperForTotalProfiles() const override;
    ISAXPersistHelper* _CreateSaxHelperForGeneralParameters() const override;
};

} // namespace ObjetBuildParameters
