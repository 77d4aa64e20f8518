/*
 * Supplies the Michelin variants that the shared build job code works with: the factory overrides
 * hand it this format's parts, parameter sets, general info, readers and writers. The SAX classes
 * add a MichelinID to parts and parameter sets, and the slice writer decides which parts get a
 * binary file, what references a data block carries and which file it goes into. In the readers a
 * true result says that the tag was taken; in the writers a false one says that some write failed.
 */
#include "am/jobfile/michelin/Job.h"

#include "am/jobfile/buildjob/PartBinaryFiles.h"
#include "am/jobfile/michelin/JobSax.h"
#include "am/jobfile/michelin/JobSlices.h"

#include "../buildjob/FamilyJob.h"
#include "../buildjob/SaxValues.h"

#include "slices/slicedata/M2DSliceVectorTypeInfo.h"

namespace TrevAM
{
namespace Michelin
{

using namespace TrevAM::BuildJob::SaxValues;
using TrevAM::BuildJob::DataBlock;

std::unique_ptr<ISAXPersistHelper> ParameterSet::_CreateSaxPersistRead()
{
    return std::make_unique<ParameterSetSaxRead>(this);
}

std::unique_ptr<ISAXPersistHelper> ParameterSet::_CreateSaxPersistWrite(std::int64_t number) const
{
    return std::make_unique<ParameterSetSaxWrite>(this, number);
}

int ParameterSet::_Compare(TrevAM::BuildJob::IParameterSet const& otherSet) const
{
    auto const* other = dynamic_cast<ParameterSet const*>(&otherSet);
    // A set of another class has no MichelinID to compare, so the shared comparison decides.
    if (other == nullptr)
        return IParameterSet::_Compare(otherSet);
    return MichelinID < other->MichelinID ? -1 : 0;
}

std::unique_ptr<ISAXPersistHelper> Part::_CreateSaxPersistRead()
{
    return std::make_unique<PartSaxRead>(this);
}

std::unique_ptr<ISAXPersistHelper> Part::_CreateSaxPersistWrite(std::int64_t number) const
{
    return std::make_unique<PartSaxWrite>(this, number);
}

boost::shared_ptr<Job::GeneralInfo> Job::GetGeneralInfo()
{
    return TrevAM::BuildJob::Job::GetGeneralInfo<GeneralInfo>();
}

boost::shared_ptr<Job::GeneralInfo const> Job::GetGeneralInfo() const
{
    // Gives null when the info is missing or of another class, so const callers must test the
    // result.
    return boost::dynamic_pointer_cast<GeneralInfo const>(GetGeneralInfoIfAny());
}

boost::shared_ptr<Part> Job::GetPart(unsigned long index)
{
    return TrevAM::BuildJob::FamilyJob::ItemAt<Part>(GetParts(), index);
}

boost::shared_ptr<Part const> Job::GetPart(unsigned long index) const
{
    return TrevAM::BuildJob::FamilyJob::ItemAt<Part const>(GetParts(), index);
}

boost::shared_ptr<TrevAM::BuildJob::IGeneralInfo> Job::_CreateGeneralInfo()
{
    return boost::shared_ptr<TrevAM::BuildJob::IGeneralInfo>(new GeneralInfo());
}

boost::shared_ptr<TrevAM::BuildJob::IPart> Job::_CreateDefaultPart() const
{
    return boost::shared_ptr<TrevAM::BuildJob::IPart>(new Part());
}

boost::shared_ptr<TrevAM::BuildJob::IParameterSet> Job::_CreateDefaultParameterSet() const
{
    return boost::shared_ptr<TrevAM::BuildJob::IParameterSet>(new ParameterSet());
}

std::unique_ptr<TrevAM::BuildJob::JobSaxRead> Job::_CreateSaxPersistRead()
{
    return std::make_unique<JobSaxRead>(this);
}

std::unique_ptr<TrevAM::BuildJob::JobSaxWrite> Job::_CreateSaxPersistWrite() const
{
    return std::make_unique<JobSaxWrite>(this);
}

std::unique_ptr<TrevAM::BuildJob::JobSlicesRead> Job::_CreateBinariesRead()
{
    return std::make_unique<JobSlicesRead>(this);
}

std::unique_ptr<TrevAM::BuildJob::JobSlicesWrite> Job::_CreateBinariesWrite(ISource2DSlices const& source,
                                                                            std::string const& folder)
{
    return std::make_unique<JobSlicesWrite>(this, source, folder);
}

bool ParameterSetSaxRead::HandleTag(std::string const& tag, MSAXReader& reader)
{
    // The comma operator drops whatever the read returns: a known tag counts as taken even when
    // its value could not be read.
    if (tag == "Name"sv)
        return reader.ReadValue(m_set->Name), true;
    if (tag == "MichelinID"sv)
        return ReadUInt64(reader, tag, m_set->MichelinID), true;
    return false;
}

bool ParameterSetSaxWrite::Write(MSAXWriter& writer) const
{
    bool ok = WriteNumber(writer, "ID", static_cast<std::uint64_t>(m_number));
    // The write stands left of && so that it runs even after an earlier failure; ok just remembers
    // that one occurred.
    ok = writer.WriteValue("Name", m_set->Name) && ok;
    return WriteNumber(writer, "MichelinID", m_set->MichelinID) && ok;
}

bool PartSaxRead::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "MichelinID"sv)
        return ReadInt64(reader, tag, m_michelin->MichelinID), true;
    return TrevAM::BuildJob::PartSaxRead::HandleTag(tag, reader);
}

bool PartSaxWrite::Write(MSAXWriter& writer) const
{
    bool ok = _WriteGeneral(writer);
    // -1 means that the part has no MichelinID, and the element is then left out; 0 is an ordinary
    // value and is written.
    if (m_michelin->MichelinID != -1)
        ok = WriteNumber(writer, "MichelinID", m_michelin->MichelinID) && ok;
    return _WriteComponents(writer) && ok;
}

void JobSlicesWrite::_MakeBinaryFiles(
    std::vector<boost::shared_ptr<TrevAM::BuildJob::BinaryFile>>& files) const
{
    // Says whether the part at index i gets no binary file. The part's own SkipBinary flag is
    // enough; otherwise a part flagged SkipWhenNoComponents is skipped while its component list is
    // empty, so adding one component brings its file back.
    auto skip = [this](std::size_t i) {
        auto const* part = dynamic_cast<TrevAM::BuildJob::Part const*>(m_michelin->GetParts()[i].get());
        auto const* own = dynamic_cast<Part const*>(part);
        if (own != nullptr && own->SkipBinary)
            return true;
        return part != nullptr && part->SkipWhenNoComponents && part->Components.empty();
    };
    TrevAM::BuildJob::MakePartNamedBinaryFiles(
        *m_michelin, m_folder,
        [] { return boost::shared_ptr<TrevAM::BuildJob::BinaryFile>(new BinaryFile()); }, files, skip);
}

void JobSlicesWrite::_UpdateDataBlock(DataBlock& block) const
{
    DataBlock::References& r = block.Refs;
    r.Part = r.Process = r.Component = r.LaserIndex = r.Field = -1;
    block.VectorMode = 0;
    M2DSliceVectorTypeInfo const* info = block.GetVectorTypeInfo();
    if (info == nullptr)
        return;
    // These indices are copied as they stand, so the part reference holds the model index itself
    // and not the position that _GetTargetFile looks up.
    r.Process = info->GetIndex(e2DSliceVectorTypeIndexPostProcessParameters);
    r.Part = info->GetIndex(e2DSliceVectorTypeIndexModel);
    r.Component = info->GetIndex(e2DSliceVectorTypeIndexAssemblyItem);
    // Border types get mode 1; other types, hatching among them, keep the 0 set above. A new
    // border type has to be added here to get mode 1.
    switch (info->GetTypeID())
    {
    case e2DSliceVectorTypeBorder:
    case e2DSliceVectorTypeBorderDown:
    case e2DSliceVectorTypeBorderUp:
    case e2DSliceVectorTypeBorderAdditional:
    case e2DSliceVectorTypeBorderAdditionalOutside:
        block.VectorMode = 1;
        break;
    default:
        break;
    }
}

// Finds the file through the job's map from ID to index. A block with no type info, with a
// negative model or with an ID missing from the map goes to file 0.
std::int64_t JobSlicesWrite::_GetTargetFile(DataBlock const& block) const
{
    M2DSliceVectorTypeInfo const* info = block.GetVectorTypeInfo();
    if (info == nullptr)
        return 0;
    std::int64_t const model = info->GetIndex(e2DSliceVectorTypeIndexModel);
    // Tested before the cast below, which would turn a negative index into a large unsigned key.
    if (model < 0)
        return 0;
    auto const& map = m_michelin->_GetIdToIndexMap();
    auto const found = map.find(static_cast<unsigned long>(model));
    return found != map.end() ? static_cast<std::int64_t>(found->second) : 0;
}

} // namespace Michelin
} // namespace TrevAM
