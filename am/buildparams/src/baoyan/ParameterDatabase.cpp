/*
 * Saves, loads and recognises a Baoyan parameter document through one root tag and one SAX
 * handler. Save first asks ParametersPlatformSax::CanWrite about the default profile and then the
 * named ones, and gives up before writing starts if one is refused. Load runs both the reset and
 * the parse inside RestoreOnFailure, so the clearing is part of the guarded work. IsValidFile
 * parses with a type check in place of the real handler, so no profile is filled.
 */
#include "am/buildparams/baoyan/ParameterDatabase.h"

#include "../CheckDocument.h"
#include "../RestoreOnFailure.h"

#include "am/buildparams/Documents.h"
#include "am/buildparams/baoyan/ParameterDatabaseSax.h"

namespace BaoyanBuildParameters
{

namespace
{
char const* const kRootTag = "BaoyanBuildParameterFile";
}

ISAXPersist* ParameterDatabase::_CreateSaxHandler(bool forLoading)
{
    (void)forLoading;
    return new ParameterDatabaseSax(this, Units::Millimeter);
}

bool ParameterDatabase::Save(std::string const& path, bool archive)
{
    if (!ParametersPlatformSax::CanWrite(Strategies.GetDefaultProfile().Platform))
        return false;
    for (auto const& [name, profile] : Strategies.GetProfiles())
        if (!ParametersPlatformSax::CanWrite(profile.Platform))
            return false;
    return GenericBuildParameters::SaveDocument(path, archive, kRootTag,
                                                [this] { return _CreateSaxHandler(false); });
}

bool ParameterDatabase::Load(std::string const& path)
{
    return GenericBuildParameters::RestoreOnFailure(*this, [this, &path] {
        _Reset();
        return GenericBuildParameters::LoadDocument(path, kRootTag,
                                                    [this] { return _CreateSaxHandler(true); });
    });
}

bool ParameterDatabase::IsValidFile(std::string const& path)
{
    ParameterDatabaseSaxTypeCheck check;
    return GenericBuildParameters::ParseWithCheck(path, kRootTag, check) && check.IsValid();
}

} // namespace BaoyanBuildParameters
