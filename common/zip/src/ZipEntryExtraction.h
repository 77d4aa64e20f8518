#pragma once

#include "ExtractPlan.h"
#include "ExtractStaging.h"

#include <unzip.h>

namespace ZipEntryExtraction
{

// Makes minizip's current entry of `file` the planned one and stages its data (or its folder) in
// `staging`, decoding with the declared sizes and CRC-32 kept to and at most `budget` bytes written
// (lowered by what is written). Answers false when a folder cannot be made. Throws
// MZipArchiveError::MFileNotFound when the entry cannot be opened, MDeflate when its data is damaged
// or cannot be written, MRefused when it does not keep to its declared size or passes the budget.
bool Stage(unzFile file, ExtractPlan::Entry const& entry, ExtractStaging& staging, std::uint64_t& budget);

} // namespace ZipEntryExtraction
