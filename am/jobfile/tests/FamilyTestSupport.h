#pragma once

// The job families, each with a job of three parts ready to write the fixture stack, for the tests that
// take a stack through every family.

#include "BltTestSupport.h"

#include "am/jobfile/additiveindustries/Job.h"
#include "am/jobfile/internalsla/Job.h"
#include "am/jobfile/michelin/Job.h"

#include <functional>
#include <memory>
#include <vector>

namespace FamilyTest
{
using namespace BltTest;

struct Family
{
    char const* name;
    std::function<std::unique_ptr<TrevAM::BuildJob::Job>()> make;
    std::function<std::unique_ptr<TrevAM::BuildJob::Job>()> fresh;
    /// The binary form of the hatch block (part 1) and of the border-typed chain block (part 2).
    int hatch, border;
    /// Whether reading restores the model index and the vector type.
    bool restores;
    /// The types a restoring family gives back for the hatch and the border block.
    std::int32_t hatchType, borderType;
};

template <class J> std::unique_ptr<J> WithParts()
{
    auto job = std::make_unique<J>();
    for (int i = 0; i < 3; ++i)
        dynamic_cast<TrevAM::BuildJob::Part&>(*job->GetParts()[std::size_t(job->AddDefaultPart())]).Name =
            i == 2 ? "chains and points" : "part" + std::to_string(i);
    return job;
}

using TrevAM::BuildJob::eBinaryChains;
using TrevAM::BuildJob::eBinaryVectors;

inline std::vector<Family> Families()
{
    return {
        {"BLT",
         [] {
             auto job = WithParts<BL::Job>();
             for (IVT::eVectorType type : {IVT::Hatching, IVT::Border})
                 job->GetParameterSet(std::size_t(job->AddDefaultParameterSet()))->Type = type;
             for (int i = 0; i < 3; ++i)
                 job->GetPart(std::size_t(i))->ParameterSetIndices = {{IVT::Hatching, 0}, {IVT::Border, 1}};
             return job;
         },
         [] { return std::make_unique<BL::Job>(); }, eBinaryVectors, eBinaryVectors, true,
         e2DSliceVectorTypeHatchingBorder, e2DSliceVectorTypeBorder},
        {"AdditiveIndustries",
         [] {
             auto job = WithParts<TrevAM::AdditiveIndustries::Job>();
             job->SetIsVectorSequence(1, false, false);
             job->SetDependencySeed(54);
             return job;
         },
         [] { return std::make_unique<TrevAM::AdditiveIndustries::Job>(); }, eBinaryVectors, eBinaryChains,
         false, 0, 0},
        {"InternalSLA",
         [] {
             namespace S = TrevAM::InternalSLA;
             auto job = WithParts<S::Job>();
             for (std::int32_t c : {S::CategoryHatching, S::CategoryBorder})
                 job->GetParameterSet(std::size_t(job->AddDefaultParameterSet()))->Type = c;
             for (int i = 0; i < 3; ++i)
             {
                 job->GetPart(std::size_t(i))->LaserSettingsID[S::CategoryHatching] = 0;
                 job->GetPart(std::size_t(i))->LaserSettingsID[S::CategoryBorder] = 1;
             }
             return job;
         },
         [] { return std::make_unique<TrevAM::InternalSLA::Job>(); }, eBinaryChains, eBinaryChains, true,
         e2DSliceVectorTypeHatching, e2DSliceVectorTypeBorder},
        {"Michelin",
         [] {
             auto job = WithParts<TrevAM::Michelin::Job>();
             for (int i = 0; i < 3; ++i)
                 job->GetPart(std::size_t(i))->SkipBinary = false;
             job->SetIdToIndexMap({{0, 0}, {1, 1}, {2, 2}});
             return job;
         },
         [] { return std::make_unique<TrevAM::Michelin::Job>(); }, eBinaryVectors, eBinaryChains, false, 0,
         0},
    };
}
} // namespace FamilyTest
