// Reads the input as a stored build job. The first 4 bytes (little-endian) give the length of the job
// description that follows; the rest of the input is its one binary vector file, "SomeBinary_0.bin".
// The description is read through ReadBuildJob, then served layer by layer through JobFromFile.
#include "FuzzSupport.h"

#include "am/jobfile/buildjob/JobFile.h"

#include <cstring>

namespace
{
FuzzScratch const gScratch;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size < 4)
        return 0;
    std::uint32_t length = 0;
    std::memcpy(&length, data, 4);
    std::size_t const described = std::min<std::size_t>(length, size - 4);
    std::string const path = gScratch.WriteInput(data + 4, described, "job.xml");
    gScratch.WriteInput(data + 4 + described, size - 4 - described, "SomeBinary_0.bin");

    {
        TrevAM::BuildJob::Job job;
        std::string error;
        TrevAM::BuildJob::ReadBuildJob(job, path, &error);
    }
    TrevAM::BuildJob::JobFromFile source(path, std::make_unique<TrevAM::BuildJob::Job>());
    source._Initialize();
    for (unsigned long i = source.GetNumSlices(); i-- > 0;)
    {
        M2DSlice slice;
        source.GetSlice(slice, i);
    }
    return 0;
}
