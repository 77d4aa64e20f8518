// Reads the input as a project summary file into a fresh summary record.
#include "FuzzSupport.h"

#include "am/qrxfileio/ProjectSummary.h"

namespace
{

FuzzScratch const gScratch;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string const path = gScratch.WriteInput(data, size, "input.xml");
    TrevAM::Summary::Database summary;
    // Damaged input is refused with false; an exception leaving the reader is a finding.
    TrevAM::Summary::Read(path, summary);
    return 0;
}
