/*
 * Numbers the parameter sets of a job, merges summary bounds and creates the helpers that read and
 * write the model objects. A set's number is its position in the list, while the index leads from
 * a set to its number so that an equal one can be reused. Helpers hold a raw pointer to their
 * object, which has to outlive them.
 */
#include "am/jobfile/buildjob/JobModel.h"

#include "am/jobfile/buildjob/JobSax.h"

#include <algorithm>
#include <functional>

namespace TrevAM
{
namespace BuildJob
{

// Merges the bounds only; distances and counts stay. X from 2 to 5 widened by 1 to 4 becomes 1 to
// 5.
void Summary::WidenBy(Summary const& other)
{
    XMin = std::min(XMin, other.XMin);
    XMax = std::max(XMax, other.XMax);
    YMin = std::min(YMin, other.YMin);
    YMax = std::max(YMax, other.YMax);
}

std::unique_ptr<ISAXPersistHelper> GeneralInfo::_CreateSaxPersistRead()
{
    return std::make_unique<GeneralInfoSaxRead>(this);
}

std::unique_ptr<ISAXPersistHelper> GeneralInfo::_CreateSaxPersistWrite() const
{
    return std::make_unique<GeneralInfoSaxWrite>(this);
}

int IParameterSet::_Compare(IParameterSet const& other) const
{
    // Orders by address: 1 if this set comes before the other, else 0, also for the set itself.
    // std::less orders unrelated pointers reliably, which a plain < does not promise.
    return std::less<IParameterSet const*>()(this, &other) ? 1 : 0;
}

std::unique_ptr<ISAXPersistHelper> ParameterSet::_CreateSaxPersistRead()
{
    return std::make_unique<ParameterSetSaxRead>(this);
}

std::unique_ptr<ISAXPersistHelper> ParameterSet::_CreateSaxPersistWrite(std::int64_t number) const
{
    return std::make_unique<ParameterSetSaxWrite>(this, number);
}

std::int64_t IndexedParameterSets::RegisterParameterSet(Pointer const& set, bool reuseEqual)
{
    auto const found = m_index.find(set);
    // Without reuse, two equal sets get the numbers 0 and 1; a later lookup with reuse still finds
    // 0.
    if (reuseEqual && found != m_index.end())
        return found->second;
    auto const number = static_cast<std::int64_t>(m_list.size());
    m_index.emplace(set, number); // an equal set already there keeps its entry
    m_list.push_back(set);
    return number;
}

std::unique_ptr<ISAXPersistHelper> Part::_CreateSaxPersistRead()
{
    return std::make_unique<PartSaxRead>(this);
}

std::unique_ptr<ISAXPersistHelper> Part::_CreateSaxPersistWrite(std::int64_t number) const
{
    return std::make_unique<PartSaxWrite>(this, number);
}

} // namespace BuildJob
} // namespace TrevAM
