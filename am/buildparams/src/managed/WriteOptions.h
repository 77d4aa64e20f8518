#pragma once

#include "am/common/objects/SaxUtilities.h"

#include <string>

namespace ManagedBPParameters
{

/// Plain UTF-8 XML under a root element of that name, without a namespace.
TrevAM::SaxUtilities::WriteOptions _ManagedWriteOptions(std::string const& rootName);

} // namespace ManagedBPParameters
