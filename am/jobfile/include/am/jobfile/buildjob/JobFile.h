#pragma once

// The entry points of the job-file library: write a job's binary files and description from a slice
// source, write or read a description, and serve a stored job as a slice source. A job lies in one
// folder: the description at the given path, the binary files beside it.

#include "am/jobfile/buildjob/Job.h"
#include "am/jobfile/buildjob/JobSlices.h"

#include "slices/slicedata/ISource2DSlices.h"
#include "slices/slicedata/M2DSliceStack.h"

#include <boost/shared_ptr.hpp>

#include <memory>
#include <string>

namespace TrevAM
{
namespace BuildJob
{

/// Writes the binary files into the folder of `path` and fills the job's layers. False with a reason in
/// `*error` (when given) when a file cannot be written.
bool CreateJobBinaries(Job& job, ISource2DSlices const& source, std::string const& path,
                       std::string* error = nullptr);

/// The binary files, then (only when they succeeded) the description at `path`: a zip container, or
/// plain XML with `xmlOnly`. False with a reason when anything failed.
bool CreateJobFileAndBinaries(Job& job, ISource2DSlices const& source, std::string const& path, bool xmlOnly,
                              std::string* error = nullptr);

/// Writes the description atomically: a failed write or close keeps an earlier file and answers false.
bool WriteBuildJob(Job& job, std::string const& path, bool xmlOnly);

/// Reads a description (either container) into `job` with the grammar of the job's reader, and opens
/// its binary files beside it. False with a reason for every damaged description; the job then keeps
/// what was read before the failure.
bool ReadBuildJob(Job& job, std::string const& path, std::string* error = nullptr);

/// A random-access slice source over a stored job.
class JobFromFile : public ISource2DSlices
{
public:
    /// Without a job: 0 layers, thickness 0, no slices.
    JobFromFile();
    /// Over the description at `path`, read into `job` (an empty job of its family) by Initialize.
    JobFromFile(std::string path, std::unique_ptr<Job> job);
    ~JobFromFile() override;

    /// Reads the description and makes the binaries reader. False with GetError when the read failed;
    /// the source then serves the layers that were read.
    bool _Initialize();
    std::string const& GetError() const { return m_error; }
    /// All layers into `stack`; false with GetError on a damaged block.
    bool ConvertToSliceStack(M2DSliceStack& stack);
    Job const* GetJob() const { return m_job.get(); }

protected:
    long _OnGetSliceThickness() const override;
    PersistentProperties const* _OnGetProperties() const override;
    MSliceFileParameters const* _OnGetSliceParameters() const override;
    M2DSliceIOParameters const* _OnGetSliceIOParameters() const override;
    M2DSliceXYArea _OnGetXYArea() const override;
    bool _AllowsRandomAccess() const override { return true; }
    void _OnStartGettingSlices() const override {}
    unsigned long _OnGetNumSlices() const override;
    M2DSliceZArea _OnGetSliceZArea(unsigned long i) const override;
    /// Layer i appended to `slice`; nothing for an index past the layers or without a job. A damaged
    /// block leaves the slice with what was read and is kept in GetError.
    void _OnGetSlice(M2DSlice& slice, unsigned long i) const override;
    boost::shared_ptr<M2DSlice const> _OnGetSlice(unsigned long i) const override;

private:
    std::string m_path;
    std::unique_ptr<M2DSliceStack> m_stack;
    std::unique_ptr<JobSlicesRead> m_reader;
    std::unique_ptr<Job> m_job;
    mutable std::string m_error;
};

} // namespace BuildJob
} // namespace TrevAM
