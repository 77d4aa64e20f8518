#include "am/buildparams/objet/ObjetBuildParameters.h"

#include "../RestoreOnFailure.h"

namespace ObjetBuildParameters
{

using namespace GenericBuildParameters;

ObjetParameterDatabase::ObjetParameterDatabase() : DatabaseBase(Options(false, false, false, false))
{
    m_rootTag = "ObjetBuildParameterFile";
}

ISAXPersist* ObjetParameterDatabase::_CreateSaxHandler(bool forLoading)
{
    (void)forLoading;
    return new ObjetParameterDatabaseSax(this, Units::Millimeter);
}

bool ObjetParameterDatabase::_RestoreOnFailure(std::function<bool()> const& load)
{
    return RestoreOnFailure(*this, load);
}

ISAXPersistHelper* ObjetParameterDatabaseSax::_CreateSaxHelperForTotalProfiles() const
{
    return new NamedProfilesSax<TotalBuildProfileNamed, TotalBuildProfileNamedSax>(&m_database->GetProfiles(),
                                                                                   m_units);
}

ISAXPersistHelper* ObjetParameterDatabaseSax::_CreateSaxHelperForGeneralParameters() const
{
    return new ParametersGeneralSax(&m_database->GetParametersGeneral(), m_units);
}

} // namespace ObjetBuildParameters
