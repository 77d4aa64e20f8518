// Reads the input as a stored build job. The first byte modulo 6 picks the family: 0 generic, 1 RUVO,
// 2 BLT, 3 AdditiveIndustries, 4 InternalSLA, 5 Michelin. The next 4 bytes (little-endian) give the
// length of the job description that follows; the rest of the input is its one binary vector file,
// "SomeBinary_0.bin" (generic) or "part0.bin" (the families, which name their files after the parts). The
// description is read through ReadBuildJob, then served layer by layer through JobFromFile.
#include "FuzzSupport.h"

#include "am/jobfile/additiveindustries/Job.h"
#include "am/jobfile/blt/Job.h"
#include "am/jobfile/buildjob/JobFile.h"
#include "am/jobfile/internalsla/Job.h"
#include "am/jobfile/michelin/Job.h"
#include "am/jobfile/ruvo/Job.h"

#include <cstring>

namespace
{
FuzzScratch const gScratch;

std::unique_ptr<TrevAM::BuildJob::Job> MakeJob(int family)
{
    switch (family)
    {
    case 1:
        return std::make_unique<TrevAM::RUVO::Job>();
    case 2:
        return std::make_unique<TrevAM::BLT::Job>();
    case 3:
        return std::make_unique<TrevAM::AdditiveIndustries::Job>();
    case 4:
        return std::make_unique<TrevAM::InternalSLA::Job>();
    case 5:
        return std::make_unique<TrevAM::Michelin::Job>();
    default:
        return std::make_unique<TrevAM::BuildJob::Job>();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size < 5)
        return 0;
    int const family = data[0] % 6;
    std::uint32_t length = 0;
    std::memcpy(&length, data + 1, 4);
    std::size_t const described = std::min<std::size_t>(length, size - 5);
    std::string const path = gScratch.WriteInput(data + 5, described, "job.xml");
    gScratch.WriteInput(data + 5 + described, size - 5 - described,
                        family != 0 ? "part0.bin" : "SomeBinary_0.bin");

    {
        std::unique_ptr<TrevAM::BuildJob::Job> job = MakeJob(family);
        std::string error;
        TrevAM::BuildJob::ReadBuildJob(*job, path, &error);
    }
    TrevAM::BuildJob::JobFromFile source(path, MakeJob(family));
    source._Initialize();
    for (unsigned long i = source.GetNumSlices(); i-- > 0;)
    {
        M2DSlice slice;
        source.GetSlice(slice, i);
    }
    return 0;
}
