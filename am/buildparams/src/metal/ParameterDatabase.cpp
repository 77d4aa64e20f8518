/*
 * Extends the generic build-parameter database with platform profiles, covering comparison,
 * composition, file checks and loading. Files are handled by ParameterDatabaseSax in millimetres,
 * and the hook that follows loading uses the same class to add missing vector types to the
 * hatching sort orders.
 */
#include "am/buildparams/metal/ParameterDatabase.h"

#include "../CheckDocument.h"
#include "../RestoreOnFailure.h"

#include "am/buildparams/Documents.h"
#include "am/buildparams/metal/ParameterDatabaseSax.h"

namespace MetalBuildParameters
{

using namespace GenericBuildParameters;

// Platforms are compared by content, not by pointer, so separate copies with equal values match.
// Two unset platforms are equal; a set and an unset one are not.
bool TotalBuildProfile::operator==(TotalBuildProfile const& other) const
{
    if (!GenericBuildParameters::TotalBuildProfile::operator==(other))
        return false;
    if (!platform || !other.platform)
        return !platform && !other.platform;
    return *platform == *other.platform;
}

ParameterDatabase::ParameterDatabase() : DatabaseBase(Options(true, true, true, true))
{
    m_rootTag = "MetalBuildParameterFile";
}

bool ParameterDatabase::IsValidFile(std::string const& path)
{
    ParameterDatabaseSaxTypeCheck check;
    bool const parsed = ParseWithCheck(path, "MetalBuildParameterFile", check);
    return parsed && check.IsValid();
}

void ParameterDatabase::CompleteVectorTypes()
{
    ParameterDatabaseSax(this, Units::Millimeter)._CompleteParameterDatabase();
}

ISAXPersist* ParameterDatabase::_CreateSaxHandler(bool forLoading)
{
    (void)forLoading;
    return new ParameterDatabaseSax(this, Units::Millimeter);
}

bool ParameterDatabase::_ComposeTotalBuildProfile(TotalBuildProfileNamed const& named,
                                                  TotalBuildProfile& out) const
{
    // Set before the base call, whose result alone is returned, so the platform may be filled in
    // even when the result is false.
    out.platform = CopyOf(PlatformProfiles, named.platformProfileName);
    return DatabaseBase::_ComposeTotalBuildProfile(named, out);
}

bool ParameterDatabase::_RestoreOnFailure(std::function<bool()> const& load)
{
    return RestoreOnFailure(*this, load);
}

void ParameterDatabase::_AfterLoading()
{
    CompleteVectorTypes();
}

} // namespace MetalBuildParameters
