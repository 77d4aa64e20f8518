/*
 * Reads and writes the BLT additions to the job's XML: the recoating time next to the layers, and
 * the build style and material in the general info. Tags that the general info reader does not
 * know go on to the shared base reader.
 */
#include "am/jobfile/blt/JobSax.h"

#include "../buildjob/SaxValues.h"

#include <cmath>

namespace TrevAM
{
namespace BLT
{

using namespace TrevAM::BuildJob::SaxValues;

std::unique_ptr<ISAXPersistHelper> Job::GeneralInfo::_CreateSaxPersistRead()
{
    return std::make_unique<GeneralInfoSaxRead>(this);
}

std::unique_ptr<ISAXPersistHelper> Job::GeneralInfo::_CreateSaxPersistWrite() const
{
    return std::make_unique<GeneralInfoSaxWrite>(this);
}

bool JobSaxWrite::_WriteAdditionalLayersData(MSAXWriter& writer) const
{
    return writer.WriteValue("LayerRecoatingTime", m_blt->GetRecoatingTime(), 4, true);
}

bool JobSaxRead::_ReadAdditionalLayersData(std::string const& tag, MSAXReader& reader)
{
    if (tag != "LayerRecoatingTime"sv)
        return false;
    // Starts from the job's current value, so a read that leaves it untouched stores the same time
    // again.
    double time = m_blt->GetRecoatingTime();
    if (ReadDouble(reader, tag, time) && !std::isfinite(time))
        Fail("\"LayerRecoatingTime\" is not a finite number");
    m_blt->SetRecoatingTime(time);
    return true;
}

// Carries the type of the block's parameter set over to its vector type info. Refs.Process must be
// filled in before this runs, and without info or a matching set the type stays as it is.
void JobSaxRead::_UpdateDataBlock(TrevAM::BuildJob::DataBlock& block)
{
    M2DSliceVectorTypeInfo const* info = block.GetVectorTypeInfo();
    boost::shared_ptr<ParameterSet> const set =
        m_blt->GetParameterSet(static_cast<unsigned long>(block.Refs.Process));
    if (info == nullptr || !set)
        return;
    // The geometry belongs to the slice being read into.
    TrevAM::BuildJob::InternalVectorTypeConversion::SetSliceType(const_cast<M2DSliceVectorTypeInfo&>(*info),
                                                                 set->Type);
}

bool GeneralInfoSaxRead::HandleTag(std::string const& tag, MSAXReader& reader)
{
    // The comma drops the result of ReadValue: the tag counts as handled even if its value could
    // not be read.
    if (tag == "BuildStyle"sv)
        return reader.ReadValue(m_blt->BuildStyle), true;
    if (tag == "Material"sv)
        return reader.ReadValue(m_blt->Material), true;
    return TrevAM::BuildJob::GeneralInfoSaxRead::HandleTag(tag, reader);
}

bool GeneralInfoSaxWrite::Write(MSAXWriter& writer) const
{
    bool ok = writer.WriteValue("BuildStyle", m_blt->BuildStyle);
    // The call stands before "&& ok" so that an earlier failure does not skip it; the result still
    // reports that failure.
    ok = writer.WriteValue("Material", m_blt->Material) && ok;
    return _WriteGeneral(writer) && ok;
}

} // namespace BLT
} // namespace TrevAM
