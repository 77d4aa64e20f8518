/*
 * Reads a RUVO job description element by element into the job. JobSaxRead handles the outer
 * levels: it accepts a list element such as Parts, adds a default entry for an item found under it
 * and pushes a helper that fills that entry from the nested tags. A handler returns true for a tag
 * it takes and false for one it does not know. Parts, parameter sets and binary files are numbered
 * by position and data blocks refer to them by number, so entries must be added in document order.
 */
#include "am/jobfile/ruvo/JobSax.h"

#include "../buildjob/SaxValues.h"

#include <charconv>
#include <cstring>
#include <stdexcept>

namespace TrevAM
{
namespace RUVO
{

using namespace TrevAM::BuildJob::SaxValues;
using TrevAM::BuildJob::DataBlock;
using TrevAM::BuildJob::DataBlockTiming;
using TrevAM::BuildJob::DataLayer;

namespace
{
// An element name against a literal: the sizes, then the bytes, compared inline (the blocks' elements
// make up nearly all of a description).
[[gnu::always_inline]] inline bool Is(std::string_view name, std::string_view literal)
{
    return name.size() == literal.size() && std::memcmp(name.data(), literal.data(), literal.size()) == 0;
}

// The whole text as an integer; false when it is none.
bool ParseInteger(MSAXReader& reader, std::int64_t& value)
{
    std::string text;
    reader.ReadValue(text);
    // from_chars skips no white space, so the text is trimmed by hand first.
    std::size_t const first = text.find_first_not_of(" \t\r\n");
    std::size_t const last = text.find_last_not_of(" \t\r\n");
    if (first == std::string::npos)
        return false;
    char const* begin = text.c_str() + first;
    char const* end = text.c_str() + last + 1;
    auto const [stop, error] = std::from_chars(begin, end, value);
    // Both tests are needed: a number too large for 64 bits gives an error, while "1.1" parses as
    // 1 and stops at the point, before the end.
    return error == std::errc() && stop == end;
}

// Fills the dependency list of a block's timing. A DataBlock tag under DependsOn opens an entry,
// and the Reference and StartMode tags under that DataBlock fill the last entry.
class DataBlockTimingDependenciesReader : public ISAXPersistHelper
{
public:
    explicit DataBlockTimingDependenciesReader(DataBlockTiming* timing) : m_timing(timing) {}
    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        if (reader._ParentTagView(1) == "DataBlock"sv)
        {
            // back() on an empty list is undefined, so a child tag with no open entry is refused.
            if (m_timing->Dependencies.empty())
                return false;
            DataBlockTiming::Dependency& dep = m_timing->Dependencies.back();
            if (tag == "Reference"sv)
                return ReadInt64(reader, tag, dep.ID), true;
            if (tag == "StartMode"sv)
                return TrevAM::BuildJob::DataBlockTimingSaxRead::HandleStartMode(reader, dep.StartMode), true;
            return false;
        }
        if (tag == "DataBlock"sv)
        {
            // An entry whose child elements are missing keeps the ID -1 and the mode eWait.
            m_timing->Dependencies.emplace_back(-1, DataBlockTiming::eWait);
            return true;
        }
        return false;
    }

private:
    DataBlockTiming* m_timing;
};

class DataBlockTimingReader : public ISAXPersistHelper
{
public:
    explicit DataBlockTimingReader(DataBlockTiming* timing) : m_timing(timing) {}
    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        if (tag == "StartDelay"sv)
            return ReadDouble(reader, tag, m_timing->StartDelay), true;
        if (tag == "EndDelay"sv)
            return ReadDouble(reader, tag, m_timing->EndDelay), true;
        if (tag == "DependsOn"sv)
        {
            reader.PushTagHandlerHelper(new DataBlockTimingDependenciesReader(m_timing));
            return true;
        }
        return false;
    }

private:
    DataBlockTiming* m_timing;
};

class GeneralParameterSaxRead : public ISAXPersistHelper
{
public:
    explicit GeneralParameterSaxRead(Job::GeneralInfo::GeneralParameters* p) : m_p(p) {}
    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        double* const target = tag == "PowderBedSurfaceTemperature"sv ? &m_p->PowderBedSurfaceTemperature
                               : tag == "BuildPlatformTemperature"sv  ? &m_p->BuildPlatformTemperature
                               : tag == "RecoatingSpeed"sv            ? &m_p->RecoatingSpeed
                               : tag == "OxygenConcentration"sv       ? &m_p->OxygenConcentration
                                                                      : nullptr;
        if (target != nullptr)
            return ReadDouble(reader, tag, *target), true;
        if (tag == "RecoatingSweeps"sv)
            return ReadUInt64(reader, tag, m_p->RecoatingSweeps), true;
        return false;
    }

private:
    Job::GeneralInfo::GeneralParameters* m_p;
};

// Reads one scan field or laser, which share the same two child elements, straight into the entry
// it was given. The entry must stay at its address while the helper is in use.
template <class Entry> class IdReferenceSaxRead : public ISAXPersistHelper
{
public:
    explicit IdReferenceSaxRead(Entry* entry) : m_entry(entry) {}
    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        if (tag == "ID"sv)
        {
            // The value is read at 64 bits so that an ID too large for the field is noticed:
            // 3000000000 is above INT32_MAX and is reported before the cast below narrows it.
            std::int64_t id = m_entry->ID;
            if (ReadInt64(reader, tag, id) && (id < INT32_MIN || id > INT32_MAX))
                Fail("\"ID\" " + std::to_string(id) + " does not fit the 32-bit form");
            m_entry->ID = static_cast<std::int32_t>(id);
            return true;
        }
        if (tag == "Reference"sv)
            return reader.ReadValue(m_entry->Reference), true;
        return false;
    }

private:
    Entry* m_entry;
};
} // namespace

// Works from the tag and its parent, as this handler covers several levels of the document. List
// elements are just accepted; their items come in later calls with the list as parent. The tests
// run in order, so a test by name alone also catches the tag under a parent that is tested further
// down.
bool JobSaxRead::HandleTag(std::string const& tag, MSAXReader& reader)
{
    std::string_view const parent = reader._ParentTagView(1);
    if (parent.empty())
        return true; // the root element
    // A layer's data block, the element met most, before the names of the other levels (none of which
    // is "DataBlock" or "Layer").
    if (Is(parent, "Layer"sv) && Is(tag, "DataBlock"sv))
    {
        DataLayer& layer = _LastLayer(tag);
        reader.PushTagHandlerHelper(new DataBlockSaxRead(&_AddDataBlock(layer)));
        return true;
    }
    if (tag == "JobID"sv)
        return reader.ReadValue(m_ruvo->GetJobId()), true;
    if (tag == "FileInfo"sv)
        return true;
    if (parent == "FileInfo"sv)
        return tag == "Version"sv;
    if (tag == "GeneralInfo"sv)
    {
        // release() hands the raw pointer on; from here this code no longer owns the helper.
        reader.PushTagHandlerHelper(
            m_job->GetGeneralInfo<TrevAM::BuildJob::IGeneralInfo>()->CreateSaxPersistRead().release());
        return true;
    }
    if (parent == "Version"sv)
    {
        if (tag != "Major"sv && tag != "Minor"sv)
            return false;
        std::int64_t value = 0;
        // Text that is not an integer makes the tag count as unknown, while a proper integer other
        // than 1 throws: 2 for Major and 0 for Minor are both refused.
        if (!ParseInteger(reader, value))
            return false;
        (tag == "Major"sv ? m_version.Major : m_version.Minor) = value;
        if (value != 1)
            throw std::logic_error("only version 1.1 is supported for the RUVO Job file format");
        return true;
    }
    if (tag == "ScanFields"sv || tag == "Lasers"sv)
        return true;
    if (parent == "ScanFields"sv)
    {
        if (tag != "ScanField"sv)
            return false;
        m_ruvo->GetScanFields().emplace_back();
        reader.PushTagHandlerHelper(new IdReferenceSaxRead<ScanField>(&m_ruvo->GetScanFields().back()));
        return true;
    }
    if (parent == "Lasers"sv)
    {
        if (tag != "Laser"sv)
            return false;
        m_ruvo->GetLasers().emplace_back();
        reader.PushTagHandlerHelper(new IdReferenceSaxRead<Laser>(&m_ruvo->GetLasers().back()));
        return true;
    }
    if (tag == "Parts"sv)
        return true;
    if (parent == "Parts"sv)
    {
        if (tag != "Part"sv)
            return false;
        std::int64_t const number = m_job->AddDefaultPart();
        reader.PushTagHandlerHelper(
            m_job->GetParts()[static_cast<std::size_t>(number)]->CreateSaxPersistRead().release());
        return true;
    }
    if (tag == "ProcessParameterSets"sv)
        return true;
    if (parent == "ProcessParameterSets"sv)
    {
        if (tag != "ParameterSet"sv)
            return false;
        std::int64_t const number = m_job->AddDefaultParameterSet();
        // Checked before use as an index: a negative number would turn into a huge size_t in the
        // cast below.
        if (number < 0 || number >= static_cast<std::int64_t>(m_job->GetNumParameterSets()))
            throw std::logic_error("parameter set index out of range");
        reader.PushTagHandlerHelper(
            m_job->GetParameterSets()[static_cast<std::size_t>(number)]->CreateSaxPersistRead().release());
        return true;
    }
    if (tag == "BinaryFiles"sv)
        return true;
    if (parent == "BinaryFiles"sv)
    {
        if (tag != "BinaryFile"sv)
            return false;
        boost::shared_ptr<TrevAM::BuildJob::BinaryFile> file(new BinaryFile());
        // The helper gets a raw pointer; the job's list, with m_pendingBinary beside it, keeps the
        // file alive after the local pointer is gone.
        reader.PushTagHandlerHelper(new BinaryFileSaxRead(file.get()));
        // The size before the push is the position of the new entry, so the first file gets ID 0
        // and the second 1.
        file->ID = static_cast<std::int64_t>(m_job->GetBinaries().size());
        m_job->GetBinaries().push_back(file);
        m_pendingBinary = file;
        return true;
    }
    if (tag == "Layers"sv)
        return true;
    if (parent == "Layers"sv)
    {
        if (tag == "LayerThickness"sv)
            return ReadLength32(reader, tag, m_job->GetLayers().LayerThickness), true;
        if (tag == "LayerRecoatingTime"sv)
        {
            // ReadDouble needs a variable to fill, so the time goes through a local that starts
            // with the current value and is then set.
            double time = m_ruvo->GetRecoatingTime();
            ReadDouble(reader, tag, time);
            m_ruvo->SetRecoatingTime(time);
            return true;
        }
        if (tag == "Layer"sv)
        {
            m_job->GetLayers().Layers.push_back(boost::shared_ptr<DataLayer>(new DataLayer()));
            return true;
        }
        // Tags under Layers that are not handled above go to the shared hook, and its answer is
        // returned.
        return _ReadAdditionalLayersData(tag, reader);
    }
    if (parent == "Layer"sv)
    {
        DataLayer& layer = _LastLayer(tag);
        if (tag == "Z"sv)
            return ReadLength32(reader, tag, layer.Z), true;
        if (tag == "LayerScanTime"sv)
            return ReadDouble(reader, tag, layer.LayerScanTime), true;
        if (tag == "DataBlock"sv)
        {
            reader.PushTagHandlerHelper(new DataBlockSaxRead(&_AddDataBlock(layer)));
            return true;
        }
        if (tag == "Summary"sv)
        {
            reader.PushTagHandlerHelper(
                new TrevAM::BuildJob::SummarySaxRead(&layer.LayerSummary, TrevAM::BuildJob::eSummaryLayer));
            return true;
        }
    }
    if (tag == "Recoating"sv)
        return true;
    // Default has one fixed place, while a Range element appends an entry, so the ranges keep the
    // order of the document. Any other tag falls through to the refusal at the end.
    if (parent == "Recoating"sv)
    {
        RecoatingRanges& ranges = m_ruvo->GetRecoatingRanges();
        if (tag == "Default"sv)
        {
            reader.PushTagHandlerHelper(new RecoatingRangeSaxRead(&ranges.Default));
            return true;
        }
        if (tag == "Range"sv)
        {
            ranges.Ranges.emplace_back();
            reader.PushTagHandlerHelper(new RecoatingRangeSaxRead(&ranges.Ranges.back()));
            return true;
        }
    }
    return false;
}

// Takes the slice type from the parameter set that the block refers to, so the block's process
// reference must be filled in before this runs. Without type info or a matching set the type stays
// as it is.
void JobSaxRead::_UpdateDataBlock(DataBlock& block)
{
    M2DSliceVectorTypeInfo const* info = block.GetVectorTypeInfo();
    boost::shared_ptr<ParameterSet> const set =
        m_ruvo->GetParameterSet(static_cast<unsigned long>(block.Refs.Process));
    if (info == nullptr || !set)
        return;
    // The geometry belongs to the slice being read into.
    TrevAM::BuildJob::InternalVectorTypeConversion::SetSliceType(const_cast<M2DSliceVectorTypeInfo&>(*info),
                                                                 set->Type);
}

bool GeneralInfoSaxRead::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "BuildStyle"sv)
        return reader.ReadValue(m_ruvo->BuildStyle), true;
    if (tag == "Material"sv)
        return reader.ReadValue(m_ruvo->Material), true;
    if (tag == "Parameters"sv)
    {
        reader.PushTagHandlerHelper(new GeneralParameterSaxRead(&m_ruvo->GetGeneralParameters()));
        return true;
    }
    // Own tags are tested first here, so they win over shared ones of the same name; PartSaxRead
    // below asks the shared reader first.
    return TrevAM::BuildJob::GeneralInfoSaxRead::HandleTag(tag, reader);
}

bool PartSaxRead::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (TrevAM::BuildJob::PartSaxRead::HandleTag(tag, reader))
        return true;
    // Just accepted, so that the BinaryID inside it arrives as a call with BinaryInfo as parent;
    // the same scheme serves CRC and FileSize in a binary file.
    if (tag == "BinaryInfo"sv)
        return true;
    if (reader._ParentTagView(1) == "BinaryInfo"sv)
    {
        if (tag == "BinaryID"sv)
            return ReadInt64(reader, tag, m_ruvo->BinaryID), true;
        return false;
    }
    return false;
}

bool BinaryFileSaxRead::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "CRC"sv)
        return true;
    if (reader._ParentTagView(1) == "CRC"sv)
    {
        if (tag == "FileSize"sv)
            return ReadInt64(reader, tag, m_file->FileCRC.FileSize), true;
        return false;
    }
    return TrevAM::BuildJob::BinaryFileSaxRead::HandleTag(tag, reader);
}

bool DataBlockSaxRead::HandleTag(std::string const& tag, MSAXReader& reader)
{
    std::string_view const name = tag;
    // The element names of a block first: they need no look at the parent.
    if (Is(name, "ID"sv))
        return ReadInt64(reader, tag, m_block->ID), true;
    if (Is(name, "References"sv))
        return true;
    if (Is(name, "Summary"sv))
    {
        reader.PushTagHandlerHelper(new TrevAM::BuildJob::SummarySaxRead(
            &m_block->BlockSummary, TrevAM::BuildJob::eSummaryDataBlock));
        return true;
    }
    if (Is(name, "Binary"sv))
    {
        // The type attribute fixes the kind of the block while there is no geometry to hand over
        // yet, hence the null pointers. Vectors and Chains share the vector block and differ in
        // VectorMode: 0 for Vectors, 1 for Chains. An unknown type sets nothing, yet the tag still
        // counts as taken.
        std::string_view const type = reader._AttributeView("type");
        if (Is(type, "Polygon"sv))
            m_block->SetContour(nullptr);
        else if (Is(type, "Vectors"sv) || Is(type, "Chains"sv))
        {
            m_block->SetVectorBlock(nullptr);
            m_block->VectorMode = Is(type, "Chains"sv) ? 1 : 0;
        }
        else if (Is(type, "Points"sv))
            m_block->SetPointBlock(nullptr);
        return true;
    }
    if (Is(name, "Timing"sv))
    {
        reader.PushTagHandlerHelper(new DataBlockTimingReader(&m_block->Timing));
        return true;
    }
    // From here on the parent decides. A tag named ID, References, Summary, Binary or Timing has
    // already been taken above whatever its parent, so these names cannot get a second meaning
    // inside Binary or References without changing the order of the tests.
    std::string_view const parent = reader._ParentTagView(1);
    if (Is(parent, "Binary"sv))
    {
        if (Is(name, "FileID"sv))
            return ReadInt64(reader, tag, m_block->BinaryRef.FileID), true;
        if (Is(name, "Pos"sv))
        {
            // -1 is both the start value and the lowest position accepted; -2 would be reported.
            std::int64_t pos = -1;
            if (ReadInt64(reader, tag, pos) && pos < -1)
                Fail("the block position " + std::to_string(pos) + " is out of range");
            m_block->BinaryRef.Pos = pos;
            return true;
        }
        return false;
    }
    if (Is(parent, "References"sv))
    {
        DataBlock::References& r = m_block->Refs;
        // References that the document does not list keep their earlier value, which suits the
        // writer, as it leaves out those that are -1.
        std::int64_t* const target = Is(name, "Part"sv)           ? &r.Part
                                     : Is(name, "ParameterSet"sv) ? &r.Process
                                     : Is(name, "Laser"sv)        ? &r.LaserIndex
                                     : Is(name, "ScanField"sv)    ? &r.Field
                                                                  : nullptr;
        if (target == nullptr)
            return false;
        ReadInt64(reader, tag, *target);
        return true;
    }
    return TrevAM::BuildJob::DataBlockSaxRead::HandleTag(tag, reader);
}

bool RecoatingRangeSaxRead::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "Start"sv || tag == "End"sv)
    {
        // ReadDouble fills a double while the range is stored as float, so the value goes through
        // a local and is narrowed afterwards.
        double value = tag == "Start"sv ? m_range->Start : m_range->End;
        ReadDouble(reader, tag, value);
        (tag == "Start"sv ? m_range->Start : m_range->End) = static_cast<float>(value);
        return true;
    }
    if (tag == "NumSweeps"sv)
    {
        // Same 64-bit detour as for the IDs: a count outside 32 bits is noticed before the cast.
        std::int64_t sweeps = m_range->NumSweeps;
        if (ReadInt64(reader, tag, sweeps) && (sweeps < INT32_MIN || sweeps > INT32_MAX))
            Fail("\"NumSweeps\" " + std::to_string(sweeps) + " does not fit the 32-bit form");
        m_range->NumSweeps = static_cast<std::int32_t>(sweeps);
        return true;
    }
    std::int64_t* const target = tag == "PreDipDelay"sv    ? &m_range->PreDipDelay
                                 : tag == "DipDelay"sv     ? &m_range->DipDelay
                                 : tag == "PostDipDelay"sv ? &m_range->PostDipDelay
                                                           : nullptr;
    if (target == nullptr)
        return false;
    ReadInt64(reader, tag, *target);
    return true;
}

} // namespace RUVO
} // namespace TrevAM
