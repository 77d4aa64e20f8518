#pragma once

// The in-memory build job: general info, parts, parameter sets, binary files and layers. A machine
// family derives its own job and returns its own objects from the virtual factories.

#include "am/jobfile/buildjob/BinaryFile.h"
#include "am/jobfile/buildjob/DataBlock.h"
#include "am/jobfile/buildjob/JobModel.h"

#include <boost/shared_ptr.hpp>

#include <memory>
#include <string>
#include <vector>

class ISource2DSlices;

namespace TrevAM
{
namespace BuildJob
{

class JobSaxRead;
class JobSaxWrite;
class JobSlicesRead;
class JobSlicesWrite;

class Job
{
public:
    Job();
    virtual ~Job();
    Job(Job const&) = delete;
    Job& operator=(Job const&) = delete;

    std::size_t GetNumParts() const { return m_parts.size(); }
    std::size_t GetNumParameterSets() const { return m_parameterSets.size(); }
    std::vector<boost::shared_ptr<IPart>> const& GetParts() const { return m_parts; }
    std::vector<boost::shared_ptr<IPart>>& GetParts() { return m_parts; }
    std::vector<IndexedParameterSets::Pointer> const& GetParameterSets() const
    {
        return m_parameterSets.GetList();
    }
    std::vector<IndexedParameterSets::Pointer>& GetParameterSets() { return m_parameterSets.GetList(); }
    IndexedParameterSets& GetIndexedParameterSets() { return m_parameterSets; }
    std::vector<boost::shared_ptr<BinaryFile>> const& GetBinaries() const { return m_binaries; }
    std::vector<boost::shared_ptr<BinaryFile>>& GetBinaries() { return m_binaries; }
    DataLayers const& GetLayers() const { return m_layers; }
    DataLayers& GetLayers() { return m_layers; }

    /// Appends a part from _CreateDefaultPart; answers its number.
    std::int64_t AddDefaultPart();
    /// Registers a set from _CreateDefaultParameterSet (reuse-equal off); answers its number.
    std::int64_t AddDefaultParameterSet();
    /// Completes the job before its description is written (creates the general info).
    void Validate() { _OnValidate(); }

    /// The general info (created when missing) as T; null when it is not a T.
    template <class T> boost::shared_ptr<T> GetGeneralInfo()
    {
        if (!m_generalInfo)
            m_generalInfo = _CreateGeneralInfo();
        return boost::dynamic_pointer_cast<T>(m_generalInfo);
    }
    boost::shared_ptr<IGeneralInfo> GetGeneralInfoIfAny() const { return m_generalInfo; }

    // The factories a family replaces; every object returned is owned by the caller.
    virtual boost::shared_ptr<IGeneralInfo> _CreateGeneralInfo();
    virtual boost::shared_ptr<IPart> _CreateDefaultPart() const;
    virtual boost::shared_ptr<IParameterSet> _CreateDefaultParameterSet() const;
    virtual std::unique_ptr<JobSaxRead> _CreateSaxPersistRead();
    virtual std::unique_ptr<JobSaxWrite> _CreateSaxPersistWrite() const;
    virtual std::unique_ptr<JobSlicesRead> _CreateBinariesRead();
    /// A writer of the binary files into `folder` from `source` (both must outlive it).
    virtual std::unique_ptr<JobSlicesWrite> _CreateBinariesWrite(ISource2DSlices const& source,
                                                                 std::string const& folder);

protected:
    virtual void _OnValidate();

private:
    boost::shared_ptr<IGeneralInfo> m_generalInfo;
    std::vector<boost::shared_ptr<IPart>> m_parts;
    std::vector<boost::shared_ptr<BinaryFile>> m_binaries;
    IndexedParameterSets m_parameterSets;
    DataLayers m_layers;
};

} // namespace BuildJob
} // namespace TrevAM
