// Reads the input as a Pelorin project or part file into a fresh build database, with meshes whole and
// as skeletons; a failed read must leave the database empty.
#include "FuzzSupport.h"

#include "am/qrxdatabase/Database.h"
#include "am/qrxfileio/PelorinFileReader.h"

#include <cstdlib>

namespace
{

FuzzScratch const gScratch;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string const path = gScratch.WriteInput(data, size, "project.pelorin");
    for (bool const structureOnly : {false, true})
    {
        TrevAM::Database database;
        if (!TrevAM::PelorinFileReader(database, structureOnly).ReadFile(path) &&
            (!database.m_uniqueParts.empty() || !database.m_platforms.empty()))
            std::abort();
    }
    return 0;
}
