// Imports the input as a platform description (plain XML) into a fresh build database; the STL files it
// names are looked for in the fuzzer's scratch folder.
#include "FuzzSupport.h"

#include "am/qrxdatabase/Database.h"
#include "am/qrxfileio/StlPlatformXML.h"

namespace
{

FuzzScratch const gScratch;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string const path = gScratch.WriteInput(data, size, "platform.xml");
    TrevAM::Database database;
    // Damaged input is refused with false; an exception leaving the import is a finding.
    TrevAM::StlPlatformXML::ImportPlatform(database, path, {});
    return 0;
}
