/*
 * Lets a RUVO general info and part create their own SAX helpers; a helper gets a pointer to the
 * object, which must outlive it, and the caller owns the helper returned.
 */
#include "am/jobfile/ruvo/JobSax.h"

namespace TrevAM
{
namespace RUVO
{

std::unique_ptr<ISAXPersistHelper> Job::GeneralInfo::_CreateSaxPersistRead()
{
    return std::make_unique<GeneralInfoSaxRead>(this);
}

std::unique_ptr<ISAXPersistHelper> Job::GeneralInfo::_CreateSaxPersistWrite() const
{
    return std::make_unique<GeneralInfoSaxWrite>(this);
}

std::unique_ptr<ISAXPersistHelper> Part::_CreateSaxPersistRead()
{
    return std::make_unique<PartSaxRead>(this);
}

std::unique_ptr<ISAXPersistHelper> Part::_CreateSaxPersistWrite(std::int64_t number) const
{
    return std::make_unique<PartSaxWrite>(this, number);
}

} // namespace RUVO
} // namespace TrevAM
