#pragma once

// BLT jobs for the BLT tests, beside the RUVO description helpers they share.

#include "RuvoTestSupport.h"

#include "am/jobfile/blt/Job.h"
#include "am/jobfile/blt/JobSax.h"
#include "am/jobfile/blt/JobSlices.h"

namespace BltTest
{

using namespace RuvoTest;
namespace BL = TrevAM::BLT;

/// A BLT job of `parts` parts named "part<i>", two parameter sets (0 Hatching, 1 Border), each part
/// using set 0 for hatching (132) and set 1 for borders (36).
inline std::unique_ptr<BL::Job> MakeBltJob(std::size_t parts)
{
    auto job = std::make_unique<BL::Job>();
    for (std::size_t i = 0; i < parts; ++i)
    {
        BL::Part& part = *job->GetPart(std::size_t(job->AddDefaultPart()));
        part.Name = "part" + std::to_string(i);
        part.ParameterSetIndices[IVT::Hatching] = 0;
        part.ParameterSetIndices[IVT::Border] = 1;
    }
    for (IVT::eVectorType type : {IVT::Hatching, IVT::Border})
    {
        BL::ParameterSet& set = *job->GetParameterSet(std::size_t(job->AddDefaultParameterSet()));
        set.Type = type;
        set.Name = TrevAM::BuildJob::InternalVectorTypeConversion::TypeToString(type);
        set.Laser_Speed = type == IVT::Hatching ? 900.0 : 300.0;
    }
    job->GetGeneralInfo()->JobName = "blt";
    job->GetGeneralInfo()->BuildStyle = "Fine";
    job->GetGeneralInfo()->Material = "Ti64";
    return job;
}

} // namespace BltTest
