/*
 * Supplies the behaviour of the Michelin database that depends on its own record types:
 * recognising a file, creating the handler that loads and saves it, and composing a total build
 * profile. Composing looks up the build profile by name, copies it and attaches to each scanning
 * instance a copy of the strategy it names, so the result does not share strategies with the
 * stored profile.
 */
#include "am/buildparams/michelin/ParameterDatabase.h"

#include "../CheckDocument.h"
#include "../RestoreOnFailure.h"
#include "../generic/SaxValues.h"

#include "am/buildparams/michelin/ParameterDatabaseSax.h"

namespace MichelinBuildParameters
{

using namespace GenericBuildParameters;

// Distance is a whole number of internal units, so the default of 0.1 is converted at construction
// and not written as a constant.
ParametersHatchingStrategy::Hatching::Hatching() : Distance(SaxValues::DefaultLength(0.1)) {}

bool ParametersBuild::ScanningStrategyInstance::operator==(ScanningStrategyInstance const& other) const
{
    // Compares the strategies by content, not by pointer: two separate copies with equal values
    // match, two empty pointers match, and one empty pointer against a set one does not.
    bool const sameStrategy = StrategyParameters && other.StrategyParameters
                                  ? *StrategyParameters == *other.StrategyParameters
                                  : !StrategyParameters && !other.StrategyParameters;
    return Strategy == other.Strategy && InstanceNumber == other.InstanceNumber &&
           ReferenceArea == other.ReferenceArea && HeightBegin == other.HeightBegin &&
           HeightEnd == other.HeightEnd && Occurence == other.Occurence &&
           MichelinIDProcessParameterSet == other.MichelinIDProcessParameterSet && sameStrategy;
}

ParameterDatabase::ParameterDatabase() : DatabaseBase(Options(true, true, false, false))
{
    // Must stay the same string as the one IsValidFile passes to ParseWithCheck.
    m_rootTag = "MichelinBuildParameterFile";
}

bool ParameterDatabase::IsValidFile(std::string const& path)
{
    ParameterDatabaseSaxTypeCheck check;
    // The parse fills the flags of check, so IsValid has a meaning only after it; the order of the
    // operands matters.
    return ParseWithCheck(path, "MichelinBuildParameterFile", check) && check.IsValid();
}

ISAXPersist* ParameterDatabase::_CreateSaxHandler(bool forLoading)
{
    (void)forLoading;
    return new ParameterDatabaseSax(this, Units::Millimeter);
}

bool ParameterDatabase::_ComposeTotalBuildProfile(TotalBuildProfileNamed const& named,
                                                  TotalBuildProfile& out) const
{
    DatabaseBase::_ComposeTotalBuildProfile(named, out);
    NamedProfile<ParametersBuild> const* build = Build.GetProfile(named.BuildProfile);
    if (build == nullptr)
    {
        out.BuildParameters.reset();
        return false;
    }
    // The cast drops the named wrapper and copies just the parameters.
    auto copy = std::make_shared<ParametersBuild>(static_cast<ParametersBuild const&>(*build));
    // The stored instances may hold strategies a caller put there: the copy must share none of them.
    for (ParametersBuild::ScanningStrategyInstance& instance : copy->ScanningStrategyInstances)
        instance.StrategyParameters.reset();
    // Assigned before the strategies are resolved, so a failure below still leaves the build in
    // out, with instances from the unresolved one onward holding no strategy. Clearing all of them
    // in a loop of its own makes that hold.
    out.BuildParameters = copy;
    for (ParametersBuild::ScanningStrategyInstance& instance : copy->ScanningStrategyInstances)
    {
        instance.StrategyParameters = CopyOf(HatchingStrategies, instance.Strategy);
        if (!instance.StrategyParameters)
            return false;
    }
    return true;
}

bool ParameterDatabase::_RestoreOnFailure(std::function<bool()> const& load)
{
    // Passes the object under its concrete type, so the helper works on the full Michelin database
    // and not just on its base.
    return RestoreOnFailure(*this, load);
}

} // namespace MichelinBuildParameters
