/*
 * Parses a job description into the job model while the SAX reader reports its tags. JobSaxRead
 * handles the outer structure and pushes a helper for a nested object such as a part, a data block
 * or a summary, which then takes the tags inside it. A handler returns true for a tag it accepts
 * and false for one it does not know. Objects are added to their list at the start tag and the
 * values that follow go to the newest one, so the order of the document matters. Broken rules end
 * in Fail.
 */
#include "am/jobfile/buildjob/JobSax.h"

#include "SaxValues.h"

#include <limits>

namespace TrevAM
{
namespace BuildJob
{

using namespace SaxValues;

namespace
{
// A binary file's name from a description must stay inside the description's folder.
bool IsPlainFileName(std::string const& name)
{
    // "." and ".." contain no separator, so the loop below would let them through.
    if (name.empty() || name == "."sv || name == ".."sv)
        return false;
    // With a signed char, bytes from 0x80 up, as in UTF-8 names, would be negative and count as
    // control characters. Both kinds of slash are refused on whatever platform this runs.
    for (unsigned char const c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f)
            return false;
    return true;
}

// Adds a slash only where one is needed: "jobs" and "a.bin" give "jobs/a.bin", "/" and "a.bin"
// give "/a.bin". An empty folder leaves the name relative to the working directory.
std::string JoinPath(std::string const& folder, std::string const& name)
{
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}
} // namespace

JobSaxRead::JobSaxRead(Job* job, QRXFileContextRead const& context) : QRXFileObjectRead(context), m_job(job)
{
}

// Gets the tags below Layers that HandleTag does not know itself; this version accepts none.
bool JobSaxRead::_ReadAdditionalLayersData(std::string const&, MSAXReader&)
{
    return false;
}

DataLayer& JobSaxRead::_LastLayer(std::string const& tag)
{
    auto& layers = m_job->GetLayers().Layers;
    // The code relies on Fail not returning, since back() on an empty list is undefined.
    if (layers.empty())
        Fail("\"" + tag + "\" outside a layer");
    return *layers.back();
}

// The returned reference holds only until the next block is added to the same layer, because a
// growing list moves its blocks. The helper that gets its address must be finished by then.
DataBlock& JobSaxRead::_AddDataBlock(DataLayer& layer)
{
    // A layer mostly holds about as many blocks as the one before: its list takes that many at once,
    // instead of growing (and moving every block) a dozen times.
    auto const& layers = m_job->GetLayers().Layers;
    // Just the first block of a layer reserves, and only from the second layer on. If the layer
    // before held 500 blocks, the 501st here makes the list grow in the usual way.
    if (layer.DataBlocks.empty() && layers.size() >= 2 && layers.back().get() == &layer)
        layer.DataBlocks.reserve(layers[layers.size() - 2]->DataBlocks.size());
    layer.DataBlocks.emplace_back();
    return layer.DataBlocks.back();
}

// Several tests look at the tag alone and so match under whatever parent the tests above have let
// through, while others look at the parent. Their order is therefore part of the grammar, and a
// new tag has to be placed with that in mind. LayerThickness, for example, passes the tests above
// and is read in the branch for the parent Layers.
bool JobSaxRead::HandleTag(std::string const& tag, MSAXReader& reader)
{
    std::string_view const parent = reader._ParentTagView(1);
    // The root element, whatever its name: the job object decides the grammar.
    if (parent.empty())
        return true;
    if (tag == "FileInfo"sv)
        return true;
    if (parent == "FileInfo"sv)
        return tag == "Version"sv;
    if (tag == "GeneralInfo"sv)
    {
        // release() gives up ownership here: from now on the helper belongs to the reader.
        reader.PushTagHandlerHelper(m_job->GetGeneralInfo<IGeneralInfo>()->CreateSaxPersistRead().release());
        return true;
    }
    if (parent == "Version"sv)
    {
        // The comma drops the result of the read, so a known tag counts as handled whether or not
        // its value could be read. The same form recurs in the handlers below.
        if (tag == "Major"sv)
            return ReadInt64(reader, tag, m_version.Major), true;
        if (tag == "Minor"sv)
            return ReadInt64(reader, tag, m_version.Minor), true;
        return false;
    }
    if (tag == "Parts"sv)
        return true;
    if (parent == "Parts"sv)
    {
        if (tag != "Part"sv)
            return false;
        // The part enters the job before its content is read, and the helper then fills the object
        // in the list.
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
        // Guards the index used below: with three sets registered the valid numbers are 0 to 2.
        if (number < 0 || number >= static_cast<std::int64_t>(m_job->GetNumParameterSets()))
            Fail("parameter set index out of range");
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
        // The file cannot be opened yet, because its name arrives later through the helper. It is
        // kept as pending until HandleEndTag sees the end of the element; the shared pointers keep
        // the object alive for the helper's raw pointer.
        boost::shared_ptr<BinaryFile> file(new BinaryFile());
        reader.PushTagHandlerHelper(new BinaryFileSaxRead(file.get()));
        // Taken before the file is added, so the first one gets 0. Data blocks name their file by
        // a FileID.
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
        if (tag == "Layer"sv)
        {
            // No helper is pushed for a layer: its child tags come back to this method with the
            // parent Layer and go to the last layer in the list.
            m_job->GetLayers().Layers.push_back(boost::shared_ptr<DataLayer>(new DataLayer()));
            return true;
        }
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
            reader.PushTagHandlerHelper(new SummarySaxRead(&layer.LayerSummary, eSummaryLayer));
            return true;
        }
        return false;
    }
    return false;
}

// Completes a binary file once its name is known: checks the name, builds the path, opens the file
// and reads its header. A missing or wrong file thus stops the reading at its own element.
void JobSaxRead::HandleEndTag(std::string const& tag)
{
    if (tag != "BinaryFile"sv || !m_pendingBinary)
        return;
    boost::shared_ptr<BinaryFile> const file = m_pendingBinary;
    // Cleared before the checks, so that nothing stays pending when one of them fails.
    m_pendingBinary.reset();
    // Must come before the path is joined and opened. The message quotes at most 80 bytes of the
    // name, to stay short for an overlong one.
    if (!IsPlainFileName(file->Name))
        Fail("the binary file name \"" + file->Name.substr(0, 80) + "\" is not a plain file name");
    file->Path = JoinPath(folder, file->Name);
    if (!file->OpenRead())
        Fail("Unable to open binary file");
    if (!file->ReadHeader())
        Fail("Root tag of the file isn't the header tag");
}

bool DimensionsSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    // Without a target to read into no tag is accepted; Write works on m_write instead.
    if (m_read == nullptr)
        return false;
    // Choosing the field first leaves one place for the conversion; an unknown tag ends as null
    // and is reported as not handled.
    std::int64_t* const target = tag == "Xmin"sv   ? &m_read->Xmin
                                 : tag == "Ymin"sv ? &m_read->Ymin
                                 : tag == "Zmin"sv ? &m_read->Zmin
                                 : tag == "Xmax"sv ? &m_read->Xmax
                                 : tag == "Ymax"sv ? &m_read->Ymax
                                 : tag == "Zmax"sv ? &m_read->Zmax
                                                   : nullptr;
    if (target == nullptr)
        return false;
    ReadLength32(reader, tag, *target);
    return true;
}

bool GeneralInfoSaxRead::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "JobName"sv)
        return reader.ReadValue(m_info->JobName), true;
    if (tag == "JobDimensions"sv)
    {
        reader.PushTagHandlerHelper(new DimensionsSax(&m_info->JobDimensions));
        return true;
    }
    return false;
}

bool PartSaxRead::HandleTag(std::string const& tag, MSAXReader& reader)
{
    // Accepted but not read: a part's number is its position in the job's list.
    if (tag == "ID"sv)
        return true;
    if (tag == "Name"sv)
        return reader.ReadValue(m_part->Name), true;
    if (tag == "Dimensions"sv)
    {
        reader.PushTagHandlerHelper(new DimensionsSax(&m_part->Dimensions));
        return true;
    }
    return false;
}

bool ParameterSetSaxRead::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "Name"sv)
        return reader.ReadValue(m_set->Name), true;
    return false;
}

bool BinaryFileSaxRead::HandleTag(std::string const& tag, MSAXReader& reader)
{
    // Accepted but not read, since JobSaxRead has numbered the file by its position.
    if (tag == "ID"sv)
        return true;
    if (tag == "Name"sv)
        return reader.ReadValue(m_file->Name), true;
    return false;
}

// Serves several kinds of summary, and the type decides which names are accepted. The same field
// can have two names: TotalMarkDistance in a layer and MarkDistance in a data block both end in
// MarkDistance.
bool SummarySaxRead::HandleTag(std::string const& tag, MSAXReader& reader)
{
    Summary& s = *m_summary;
    // Has to come before the layer's own tags: XMin occurs both in the summary and in a cross
    // section, and the parent alone tells them apart.
    if (m_type == eSummaryLayer && reader._ParentTagView(1) == "BoundingSurfaceCrossSection"sv)
    {
        if (s.BoundingSurfaceCrossSection.empty())
            return false;
        BoundingSurface& b = s.BoundingSurfaceCrossSection.back();
        if (tag == "PartID"sv)
            return ReadUInt64(reader, tag, b.PartID), true;
        std::int64_t* const target = tag == "XMin"sv   ? &b.XMin
                                     : tag == "XMax"sv ? &b.XMax
                                     : tag == "YMin"sv ? &b.YMin
                                     : tag == "YMax"sv ? &b.YMax
                                                       : nullptr;
        if (target == nullptr)
            return false;
        ReadSummaryLength(reader, tag, *target, true);
        return true;
    }
    if (m_type == eSummaryLayer)
    {
        if (tag == "TotalMarkDistance"sv)
            return ReadDistance(reader, tag, s.MarkDistance), true;
        if (tag == "TotalJumpDistance"sv)
            return ReadDistance(reader, tag, s.JumpDistance), true;
        if (tag == "BoundingSurfaceCrossSection"sv)
        {
            // Adds an empty entry at the start tag; the branch above fills it from the child tags.
            s.BoundingSurfaceCrossSection.emplace_back();
            return true;
        }
        std::int64_t* const target = tag == "XMin"sv   ? &s.XMin
                                     : tag == "XMax"sv ? &s.XMax
                                     : tag == "YMin"sv ? &s.YMin
                                     : tag == "YMax"sv ? &s.YMax
                                                       : nullptr;
        if (target == nullptr)
            return false;
        ReadSummaryLength(reader, tag, *target);
        return true;
    }
    if (tag == "MarkDistance"sv)
        return ReadDistance(reader, tag, s.MarkDistance), true;
    if (tag == "JumpDistance"sv)
        return ReadDistance(reader, tag, s.JumpDistance), true;
    if (m_type == eSummaryDataBlock && tag == "NumMarkSegments"sv)
        return ReadUInt64(reader, tag, s.NumMarkSegments), true;
    if (m_type == eSummaryDataBlock && tag == "NumJumpSegments"sv)
        return ReadUInt64(reader, tag, s.NumJumpSegments), true;
    return false;
}

// A text other than "wait" or "start" leaves the mode as it was, which is eWait for a new
// dependency. False means that the value could not be read.
bool DataBlockTimingSaxRead::HandleStartMode(MSAXReader& reader, DataBlockTiming::EDataBlockStartMode& mode)
{
    std::string text;
    if (!reader.ReadValue(text))
        return false;
    if (text == "wait"sv)
        mode = DataBlockTiming::eWait;
    else if (text == "start"sv)
        mode = DataBlockTiming::eStart;
    return true;
}

bool DataBlockTimingSaxRead::HandleTag(std::string const& tag, MSAXReader& reader)
{
    // Children of a Dep go to the newest dependency, so this test precedes those for the timing's
    // own tags.
    if (reader._ParentTagView(1) == "Dep"sv && !m_timing->Dependencies.empty())
    {
        DataBlockTiming::Dependency& dep = m_timing->Dependencies.back();
        if (tag == "ID"sv)
            return ReadInt64(reader, tag, dep.ID), true;
        if (tag == "StartMode"sv)
            return HandleStartMode(reader, dep.StartMode), true;
        // Unlike in the other handlers, an unknown tag counts as handled here, and so does one
        // directly in the timing.
        return true;
    }
    if (tag == "StartDelay"sv)
        return ReadDouble(reader, tag, m_timing->StartDelay), true;
    if (tag == "EndDelay"sv)
        return ReadDouble(reader, tag, m_timing->EndDelay), true;
    // The ID stays -1 and the mode eWait until the child tags say otherwise.
    if (tag == "Dep"sv)
        m_timing->Dependencies.emplace_back(-1, DataBlockTiming::eWait);
    return true;
}

bool DataBlockSaxRead::HandleTag(std::string const& tag, MSAXReader& reader)
{
    // References and Bin have no helper of their own, so their children arrive here and are told
    // apart by the parent.
    std::string_view const parent = reader._ParentTagView(1);
    if (parent == "References"sv)
    {
        // An absent entry leaves its field as it was; the writer leaves out those that are -1.
        DataBlock::References& r = m_block->Refs;
        std::int64_t* const target = tag == "Part"sv         ? &r.Part
                                     : tag == "Component"sv  ? &r.Component
                                     : tag == "Process"sv    ? &r.Process
                                     : tag == "LaserIndex"sv ? &r.LaserIndex
                                     : tag == "Field"sv      ? &r.Field
                                                             : nullptr;
        if (target == nullptr)
            return false;
        ReadInt64(reader, tag, *target);
        return true;
    }
    if (parent == "Bin"sv)
    {
        if (tag == "FileID"sv)
            return ReadInt64(reader, tag, m_block->BinaryRef.FileID), true;
        if (tag == "Pos"sv)
        {
            // A position of -1 is accepted, while -2 fails the reading. When no number can be read
            // the range is not checked.
            std::int64_t pos = -1;
            if (ReadInt64(reader, tag, pos) && pos < -1)
                Fail("the block position " + std::to_string(pos) + " is out of range");
            m_block->BinaryRef.Pos = pos;
            return true;
        }
        return false;
    }
    if (tag == "ID"sv)
        return ReadInt64(reader, tag, m_block->ID), true;
    if (tag == "References"sv)
        return true;
    if (tag == "Timing"sv)
    {
        reader.PushTagHandlerHelper(new DataBlockTimingSaxRead(&m_block->Timing));
        return true;
    }
    if (tag == "Summary"sv)
    {
        reader.PushTagHandlerHelper(new SummarySaxRead(&m_block->BlockSummary, eSummaryDataBlock));
        return true;
    }
    if (tag == "Bin"sv)
    {
        // The type sets only the kind of the block, with no data attached; FileID and Pos follow
        // as child tags. An unknown type leaves the kind as it was.
        std::string_view const type = reader._AttributeView("type");
        if (type == "Polygon"sv)
            m_block->SetContour(nullptr);
        else if (type == "Vectors"sv || type == "Chains"sv)
        {
            m_block->SetVectorBlock(nullptr);
            // Vectors and chains share one kind of block, and the mode tells them apart: 1 for
            // chains, 0 for single vectors.
            m_block->VectorMode = type == "Chains"sv ? 1 : 0;
        }
        else if (type == "Points"sv)
            m_block->SetPointBlock(nullptr);
        return true;
    }
    return false;
}

} // namespace BuildJob
} // namespace TrevAM
