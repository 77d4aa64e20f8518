/*
 * Holds the EOS additions to the common parameter database: post-processing profiles, parameter
 * set details and export settings. The base class does the shared work, and each override here
 * calls it or extends its result. A total build profile stores names; composing it resolves those
 * names into the parts it refers to, and comparing two composed profiles looks at the content of
 * the parts, not at their addresses.
 */
#include "am/buildparams/eos/ParameterDatabase.h"

#include "../CheckDocument.h"
#include "../RestoreOnFailure.h"
#include "../generic/SaxValues.h"

#include "am/buildparams/eos/ParameterDatabaseSax.h"

namespace EOSBuildParameters
{

using namespace GenericBuildParameters;

namespace
{
// Two missing parts are equal, and a missing part differs from a present one. Only when both exist
// are the objects themselves compared.
template <class T> bool SameContent(std::shared_ptr<T> const& a, std::shared_ptr<T> const& b)
{
    return a && b ? *a == *b : !a && !b;
}
} // namespace

bool TotalBuildProfile::operator==(TotalBuildProfile const& other) const
{
    return GenericBuildParameters::TotalBuildProfile::operator==(other) &&
           SameContent(postProcessParts, other.postProcessParts) &&
           SameContent(postProcessSupportsVolume, other.postProcessSupportsVolume) &&
           SameContent(postProcessSupportsWall, other.postProcessSupportsWall) &&
           SameContent(parameterSetDetails, other.parameterSetDetails);
}

ParameterDatabase::ParameterDatabase() : DatabaseBase(Options(true, true, false, false))
{
    // Must stay equal to the tag that IsValidFile passes to ParseWithCheck, or files that this
    // class writes would not be recognised.
    m_rootTag = "EOSBuildParameterFile";
    // The settings below go to the default slicing profile alone; named profiles are not touched.
    // The length defaults pass through DefaultLength, while the disabled filters get a plain 0.
    ParametersSlicing& slicing = m_slicing.GetDefaultProfile();
    slicing.fixing.gapFill.enabled = true;
    slicing.fixing.gapFill.distance = SaxValues::DefaultLength(0.2);
    slicing.fixing.unify.enabled = false;
    slicing.fixing.unify.distance = 0;
    slicing.filtering.contourFilter.enabled = false;
    slicing.filtering.contourFilter.minLengthOuterClosed = 0;
    slicing.filtering.contourFilter.minLengthInnerClosed = 0;
    slicing.filtering.contourFilter.minLengthOpen = 0;
    slicing.filtering.pointReduction.enabled = true;
    slicing.filtering.pointReduction.tolerance = SaxValues::DefaultLength(0.005);
}

bool ParameterDatabase::operator==(ParameterDatabase const& other) const
{
    return DatabaseBase::operator==(other) && PostProcessEOS == other.PostProcessEOS &&
           Export == other.Export && ParameterSetDetailsProfiles == other.ParameterSetDetailsProfiles;
}

bool ParameterDatabase::IsValidFile(std::string const& path)
{
    ParameterDatabaseSaxTypeCheck check;
    return ParseWithCheck(path, "EOSBuildParameterFile", check) && check.IsValid();
}

ISAXPersist* ParameterDatabase::_CreateSaxHandler(bool forLoading)
{
    (void)forLoading;
    return new ParameterDatabaseSax(this, Units::Millimeter);
}

bool ParameterDatabase::_ComposeTotalBuildProfile(TotalBuildProfileNamed const& named,
                                                  TotalBuildProfile& out) const
{
    // The base fills the common parts of the same output object first; the EOS parts are then
    // added from the groups that this class owns.
    DatabaseBase::_ComposeTotalBuildProfile(named, out);
    out.postProcessParts = CopyOf(PostProcessEOS, named.postProcessProfileParts);
    out.postProcessSupportsVolume = CopyOf(PostProcessEOS, named.postProcessProfileSupportsVolume);
    out.postProcessSupportsWall = CopyOf(PostProcessEOS, named.postProcessProfileSupportsWall);
    out.parameterSetDetails = CopyOf(ParameterSetDetailsProfiles, named.parameterSetDetailsProfile);
    return true;
}

void ParameterDatabase::_Reset()
{
    DatabaseBase::_Reset();
    PostProcessEOS.GetProfiles().clear();
    ParameterSetDetailsProfiles.GetProfiles().clear();
}

bool ParameterDatabase::_RestoreOnFailure(std::function<bool()> const& load)
{
    // Passing *this from here hands over the object as the EOS type, so its own members are within
    // reach and not just those of the base.
    return RestoreOnFailure(*this, load);
}

} // namespace EOSBuildParameters
