// Reads the input as a stored build job. The first byte picks the family: odd for a RUVO job, even for
// the generic one. The next 4 bytes (little-endian) give the length of the job description that
// follows; the rest of the input is its one binary vector file, "SomeBinary_0.bin" (generic) or
// "part0.bin" (RUVO). The description is read through ReadBuildJob, then served layer by layer through
// JobFromFile.
#include "FuzzSupport.h"

#include "am/jobfile/buildjob/JobFile.h"
#include "am/jobfile/ruvo/Job.h"

#include <cstring>

namespace
{
FuzzScratch const gScratch;

std::unique_ptr<TrevAM::BuildJob::Job> MakeJob(bool ruvo)
{
    if (ruvo)
        return std::make_unique<TrevAM::RUVO::Job>();
    return std::make_unique<TrevAM::BuildJob::Job>();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size < 5)
        return 0;
    bool const ruvo = (data[0] & 1) != 0;
    std::uint32_t length = 0;
    std::memcpy(&length, data + 1, 4);
    std::size_t const described = std::min<std::size_t>(length, size - 5);
    std::string const path = gScratch.WriteInput(data + 5, described, "job.xml");
    gScratch.WriteInput(data + 5 + described, size - 5 - described, ruvo ? "part0.bin" : "SomeBinary_0.bin");

    {
        std::unique_ptr<TrevAM::BuildJob::Job> job = MakeJob(ruvo);
        std::string error;
        TrevAM::BuildJob::ReadBuildJob(*job, path, &error);
    }
    TrevAM::BuildJob::JobFromFile source(path, MakeJob(ruvo));
    source._Initialize();
    for (unsigned long i = source.GetNumSlices(); i-- > 0;)
    {
        M2DSlice slice;
        source.GetSlice(slice, i);
    }
    return 0;
}
