#pragma once

// A build job for Michelin machines: the generic job with Michelin IDs on parts and parameter sets,
// binary files only for the parts the caller chooses, and the caller's map from model indices to files.

#include "am/jobfile/buildjob/Job.h"

#include <cstdint>
#include <map>
#include <string>

namespace TrevAM
{
namespace Michelin
{

/// The binary vector file of a Michelin job ("MichelinBinaryFile").
class BinaryFile : public TrevAM::BuildJob::BinaryFile
{
protected:
    std::string _GetFixedHeader() const override { return "MichelinBinaryFile"; }
};

class ParameterSet : public TrevAM::BuildJob::IParameterSet
{
public:
    std::string Name;
    std::uint64_t MichelinID = 0;

protected:
    std::unique_ptr<ISAXPersistHelper> _CreateSaxPersistRead() override;
    std::unique_ptr<ISAXPersistHelper> _CreateSaxPersistWrite(std::int64_t number) const override;
    /// By Michelin ID alone: sets with the same ID are the same set.
    int _Compare(TrevAM::BuildJob::IParameterSet const& other) const override;
};

class Part : public TrevAM::BuildJob::Part
{
public:
    /// -1: none, and not written.
    std::int64_t MichelinID = -1;
    /// A part that keeps it set gets no binary file.
    bool SkipBinary = true;

protected:
    std::unique_ptr<ISAXPersistHelper> _CreateSaxPersistRead() override;
    std::unique_ptr<ISAXPersistHelper> _CreateSaxPersistWrite(std::int64_t number) const override;
};

class Job : public TrevAM::BuildJob::Job
{
public:
    class GeneralInfo : public TrevAM::BuildJob::GeneralInfo
    {
    };

    Job() = default;

    /// Model index to the position of its binary file in the job's list; blocks of other models, or
    /// without one, go to the first file. Not stored in the description.
    void SetIdToIndexMap(std::map<unsigned long, unsigned long> map) { m_idToIndex = std::move(map); }
    std::map<unsigned long, unsigned long> const& _GetIdToIndexMap() const { return m_idToIndex; }

    /// Made on first use.
    boost::shared_ptr<GeneralInfo> GetGeneralInfo();
    boost::shared_ptr<GeneralInfo const> GetGeneralInfo() const;
    /// Null when the index is past the parts or the part is of another family.
    boost::shared_ptr<Part> GetPart(unsigned long index);
    boost::shared_ptr<Part const> GetPart(unsigned long index) const;

    boost::shared_ptr<TrevAM::BuildJob::IGeneralInfo> _CreateGeneralInfo() override;
    boost::shared_ptr<TrevAM::BuildJob::IPart> _CreateDefaultPart() const override;
    boost::shared_ptr<TrevAM::BuildJob::IParameterSet> _CreateDefaultParameterSet() const override;
    std::unique_ptr<TrevAM::BuildJob::JobSaxRead> _CreateSaxPersistRead() override;
    std::unique_ptr<TrevAM::BuildJob::JobSaxWrite> _CreateSaxPersistWrite() const override;
    std::unique_ptr<TrevAM::BuildJob::JobSlicesRead> _CreateBinariesRead() override;
    std::unique_ptr<TrevAM::BuildJob::JobSlicesWrite> _CreateBinariesWrite(
        ISource2DSlices const& source, std::string const& folder) override;

private:
    std::map<unsigned long, unsigned long> m_idToIndex;
};

} // namespace Michelin
} // namespace TrevAM
