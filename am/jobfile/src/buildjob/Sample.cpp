/*
 * Creates the SAX helpers that read and write a sample, each given the sample's pointer.
 */
#include "am/jobfile/buildjob/Sample.h"

namespace TrevAM
{

std::unique_ptr<ISAXPersistHelper> Sample::_CreateSaxPersistRead()
{
    return std::make_unique<SampleSaxRead>(this);
}

std::unique_ptr<ISAXPersistHelper> Sample::_CreateSaxPersistWrite() const
{
    return std::make_unique<SampleSaxWrite>(this);
}

} // namespace TrevAM
