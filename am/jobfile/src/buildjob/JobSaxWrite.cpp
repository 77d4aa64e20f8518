/*
 * Writes a job as an XML description: file info, general info, parts, parameter sets, binary files
 * and layers, in that order. JobSaxWrite lays out the frame and uses a small writer for each kind
 * of nested object. Results are combined so that one failure makes the whole write return false,
 * while elements already begun still get their end tag. Parts, parameter sets and binary files are
 * numbered by their position in the list, which is also how the reader numbers them. Tag names and
 * units have to stay in step with the handlers that read them.
 */
#include "am/jobfile/buildjob/JobSax.h"

#include "ElementsInPieces.h"
#include "SaxValues.h"

namespace TrevAM
{
namespace BuildJob
{

using namespace SaxValues;

namespace
{
// Layers laid out together on a worker thread.
constexpr std::size_t kGenericLayersPerPiece = 4;

// An element holding what `body` writes; false when any step failed.
template <class F> bool WriteElement(MSAXWriter& writer, char const* tag, F&& body)
{
    bool ok = writer.WriteStartTag(tag);
    // The order of the operands matters: body() runs even after a failed start tag, and the end
    // tag below is written even after a failed body. With ok in front, && would skip them.
    ok = body() && ok;
    return writer.WriteEndTag(tag) && ok;
}

bool WriteHelper(MSAXWriter& writer, char const* tag, std::unique_ptr<ISAXPersistHelper> const& helper)
{
    // A null helper counts as a failure and leaves an empty element behind.
    return WriteElement(writer, tag, [&] { return helper && helper->Write(writer); });
}
} // namespace

JobSaxWrite::JobSaxWrite(Job const* job, QRXFileContextWrite const& context)
    : QRXFileObjectWrite(context), m_job(job), m_binaries(job->GetBinaries())
{
}

bool JobSaxWrite::_WriteFileInfo(MSAXWriter& writer) const
{
    return WriteElement(writer, "FileInfo", [&] {
        return WriteElement(writer, "Version", [&] {
            return WriteNumber(writer, "Major", std::int32_t(1)) &&
                   WriteNumber(writer, "Minor", std::int32_t(0));
        });
    });
}

bool JobSaxWrite::_WriteGeneralInfo(MSAXWriter& writer) const
{
    boost::shared_ptr<IGeneralInfo> const info = m_job->GetGeneralInfoIfAny();
    // Without general info nothing is written and the whole description counts as failed, so the
    // job needs one before it is saved.
    if (!info)
        return false;
    return WriteHelper(writer, "GeneralInfo", info->CreateSaxPersistWrite());
}

// The binary files come before the layers, so a reader has opened them by the time the first data
// block names its FileID.
bool JobSaxWrite::Write(MSAXWriter& writer) const
{
    bool ok = _WriteFileInfo(writer);
    ok = _WriteGeneralInfo(writer) && ok;
    ok = WriteElement(writer, "Parts",
                      [&] {
                          bool parts = _WriteAdditionalPartsInfo(writer);
                          auto const& list = m_job->GetParts();
                          // Each part is written before the earlier result is looked at, so one
                          // that fails does not keep the next ones from being written. The loops
                          // below work the same way.
                          for (std::size_t i = 0; i < list.size(); ++i)
                              parts =
                                  WriteHelper(writer, "Part",
                                              list[i]->CreateSaxPersistWrite(static_cast<std::int64_t>(i))) &&
                                  parts;
                          return parts;
                      }) &&
         ok;
    ok = WriteElement(writer, "ProcessParameterSets",
                      [&] {
                          bool sets = true;
                          auto const& list = m_job->GetParameterSets();
                          for (std::size_t i = 0; i < list.size(); ++i)
                              sets =
                                  WriteHelper(writer, "ParameterSet",
                                              list[i]->CreateSaxPersistWrite(static_cast<std::int64_t>(i))) &&
                                  sets;
                          return sets;
                      }) &&
         ok;
    ok = WriteElement(writer, "BinaryFiles",
                      [&] {
                          bool files = true;
                          for (std::size_t i = 0; i < m_binaries.size(); ++i)
                              files = WriteElement(writer, "BinaryFile",
                                                   [&] {
                                                       return BinaryFileSaxWrite(m_binaries[i].get(),
                                                                                 static_cast<std::int64_t>(i),
                                                                                 *this)
                                                           .Write(writer);
                                                   }) &&
                                      files;
                          return files;
                      }) &&
         ok;
    ok =
        WriteElement(
            writer, "Layers",
            [&] {
                DataLayers const& layers = m_job->GetLayers();
                bool written = true;
                // A thickness of 0 or less is left out, and the reader then leaves its field as it
                // was.
                if (layers.LayerThickness > 0)
                    written = WriteLengthFloat(writer, "LayerThickness", layers.LayerThickness, 4);
                written = _WriteAdditionalLayersData(writer) && written;
                // The layers are laid out on worker threads where the writer takes markup; each one reads
                // only its own layer and the job.
                written =
                    WriteElementsInPieces(
                        writer, layers.Layers.size(), kGenericLayersPerPiece,
                        [&](MSAXWriter& out, std::size_t index) {
                            // The reader appends layers in the order of the document, so they have
                            // to come out by index, whichever thread finishes first.
                            DataLayer const& layer = *layers.Layers[index];
                            return WriteElement(out, "Layer", [&] {
                                // Use out and not writer in here: out is the writer for this piece
                                // and may be a different one.
                                bool one = WriteLengthFloat(out, "Z", layer.Z, 4);
                                // A negative scan time is left out, while 0 is written.
                                if (layer.LayerScanTime >= 0)
                                    one =
                                        out.WriteValue("LayerScanTime", layer.LayerScanTime, 4, true) && one;
                                one = WriteElement(out, "Summary",
                                                   [&] {
                                                       return SummarySaxWrite(&layer.LayerSummary,
                                                                              eSummaryLayer)
                                                           .Write(out);
                                                   }) &&
                                      one;
                                // A failed block makes the layer count as failed but does not stop
                                // the blocks after it.
                                for (DataBlock const& block : layer.DataBlocks)
                                    one = WriteElement(
                                              out, "DataBlock",
                                              [&] { return DataBlockSaxWrite(&block, *this).Write(out); }) &&
                                          one;
                                return one;
                            });
                        }) &&
                    written;
                return written;
            }) &&
        ok;
    return ok;
}

// m_write is used unchecked, so the object must have been made from dimensions to write. The chain
// stops at the first failure and leaves out the values after it.
bool DimensionsSax::Write(MSAXWriter& writer) const
{
    Dimensions const& d = *m_write;
    return WriteLengthFloat(writer, "Xmin", d.Xmin, 3) && WriteLengthFloat(writer, "Ymin", d.Ymin, 3) &&
           WriteLengthFloat(writer, "Zmin", d.Zmin, 3) && WriteLengthFloat(writer, "Xmax", d.Xmax, 3) &&
           WriteLengthFloat(writer, "Ymax", d.Ymax, 3) && WriteLengthFloat(writer, "Zmax", d.Zmax, 3);
}

bool GeneralInfoSaxWrite::_WriteGeneral(MSAXWriter& writer) const
{
    bool ok = true;
    // The name and the dimensions are both optional: an empty name or unset dimensions give no
    // element at all, rather than an empty one.
    if (!m_info->JobName.empty())
        ok = writer.WriteValue("JobName", m_info->JobName);
    if (m_info->JobDimensions.IsSet())
        ok = WriteElement(writer, "JobDimensions",
                          [&] { return DimensionsSax(&m_info->JobDimensions).Write(writer); }) &&
             ok;
    return ok;
}

bool PartSaxWrite::_WriteGeneral(MSAXWriter& writer) const
{
    // The number must not be negative, because the cast would turn -1 into 18446744073709551615.
    // Positions in a list meet this. Unlike the job's name, the part's name is written even when
    // it is empty.
    bool ok = WriteNumber(writer, "ID", static_cast<std::uint64_t>(m_number));
    ok = writer.WriteValue("Name", m_part->Name) && ok;
    if (m_part->Dimensions.IsSet())
        ok = WriteElement(writer, "Dimensions",
                          [&] { return DimensionsSax(&m_part->Dimensions).Write(writer); }) &&
             ok;
    return ok;
}

bool PartSaxWrite::_WriteComponents(MSAXWriter& writer) const
{
    bool ok = true;
    // Components are numbered within their part, so the count starts again at 0 for the next part.
    for (std::size_t k = 0; k < m_part->Components.size(); ++k)
        ok = WriteHelper(writer, "Component",
                         m_part->Components[k]->CreateSaxPersistWrite(static_cast<std::int64_t>(k))) &&
             ok;
    return ok;
}

bool ParameterSetSaxWrite::Write(MSAXWriter& writer) const
{
    // The same rule as for a part holds here: the number is a list position and so 0 or more.
    bool const ok = WriteNumber(writer, "ID", static_cast<std::uint64_t>(m_number));
    return writer.WriteValue("Name", m_set->Name) && ok;
}

bool BinaryFileSaxWrite::Write(MSAXWriter& writer) const
{
    bool ok = WriteNumber(writer, "ID", m_number);
    // Only the name is written, not the path. The reader joins it with the folder of the
    // description, so the description and its binaries can be moved together.
    ok = writer.WriteValue("Name", m_file->Name) && ok;
    return WriteElement(writer, "CRC",
                        [&] {
                            // A size of -1 means that none is known; this counts as success and
                            // leaves the CRC element empty.
                            return m_file->FileCRC.FileSize == -1 ||
                                   WriteNumber(writer, "Filesize", m_file->FileCRC.FileSize);
                        }) &&
           ok;
}

bool SummarySaxWrite::Write(MSAXWriter& writer) const
{
    // The type selects the names and the extent: a layer gets the Total names and its bounds, a
    // data block the distances and segment counts, and eSummaryDistances the distances alone.
    // SummarySaxRead makes the same choice by type, so a name changed here has to change there
    // too.
    Summary const& s = *m_summary;
    if (m_type == eSummaryLayer)
        return WriteDistance(writer, "TotalMarkDistance", s.MarkDistance) &&
               WriteDistance(writer, "TotalJumpDistance", s.JumpDistance) &&
               WriteLengthDouble(writer, "XMin", s.XMin) && WriteLengthDouble(writer, "XMax", s.XMax) &&
               WriteLengthDouble(writer, "YMin", s.YMin) && WriteLengthDouble(writer, "YMax", s.YMax);
    bool const ok = WriteDistance(writer, "MarkDistance", s.MarkDistance) &&
                    WriteDistance(writer, "JumpDistance", s.JumpDistance);
    if (m_type == eSummaryDistances)
        return ok;
    return ok && WriteNumber(writer, "NumMarkSegments", s.NumMarkSegments) &&
           WriteNumber(writer, "NumJumpSegments", s.NumJumpSegments);
}

bool DataBlockTimingSaxWrite::Write(MSAXWriter& writer) const
{
    bool ok = true;
    // A delay of exactly 0 is left out, while a negative one is written. On reading, a missing
    // delay leaves its field as it was.
    if (!(m_timing->StartDelay == 0))
        ok = writer.WriteValue("StartDelay", m_timing->StartDelay, 3, false);
    if (!(m_timing->EndDelay == 0))
        ok = writer.WriteValue("EndDelay", m_timing->EndDelay, 3, false) && ok;
    // A dependency goes out in full, even with an ID of -1. A mode other than eWait is written as
    // "start".
    for (DataBlockTiming::Dependency const& dep : m_timing->Dependencies)
        ok = WriteElement(writer, "Dep",
                          [&] {
                              return WriteInteger(writer, "ID", dep.ID) &&
                                     writer.WriteTextElement(
                                         "StartMode",
                                         dep.StartMode == DataBlockTiming::eWait ? "wait"sv : "start"sv);
                          }) &&
             ok;
    return ok;
}

std::string DataBlockSaxWrite::_GetSaxType() const
{
    // These words must match the ones DataBlockSaxRead compares with when it sets the kind of a
    // block. Vectors and chains need separate words because the reader derives the vector mode
    // from them.
    switch (m_block->GetBinaryType())
    {
    case eBinaryPolygon:
        return "Polygon";
    case eBinaryChains:
        return "Chains";
    case eBinaryVectors:
        return "Vectors";
    case eBinaryPoints:
        return "Points";
    default:
        return std::string();
    }
}

bool DataBlockSaxWrite::Write(MSAXWriter& writer) const
{
    bool ok = true;
    // A negative ID means that the block has none; 0 is a valid one and is written.
    if (m_block->ID >= 0)
        ok = WriteInteger(writer, "ID", m_block->ID);
    ok =
        WriteElement(writer, "References",
                     [&] {
                         DataBlock::References const& r = m_block->Refs;
                         bool refs = true;
                         std::pair<char const*, std::int64_t> const entries[] = {{"Part", r.Part},
                                                                                 {"Component", r.Component},
                                                                                 {"Process", r.Process},
                                                                                 {"LaserIndex", r.LaserIndex},
                                                                                 {"Field", r.Field}};
                         // A value of -1 marks a reference that is not set. With Part 0, Process 2
                         // and the others at -1, the element holds just Part and Process; with all
                         // five at -1 it is written empty.
                         for (auto const& [tag, value] : entries)
                             if (value != -1)
                                 refs = WriteNumber(writer, tag, value) && refs;
                         return refs;
                     }) &&
        ok;
    ok = WriteElement(
             writer, "Summary",
             [&] { return SummarySaxWrite(&m_block->BlockSummary, eSummaryDataBlock).Write(writer); }) &&
         ok;
    // The element is optional: without it the reader pushes no timing helper and the block's
    // timing stays as it was made.
    if (m_block->Timing.HasEffect())
        ok = WriteElement(writer, "Timing",
                          [&] { return DataBlockTimingSaxWrite(&m_block->Timing).Write(writer); }) &&
             ok;
    // Written step by step instead of through WriteElement, because the attribute has to follow
    // the start tag before any content does.
    bool bin = writer.WriteStartTag("Bin");
    bin = writer.WriteAttribute("type", _GetSaxType()) && bin;
    bin = WriteNumber(writer, "FileID", m_block->BinaryRef.FileID) && bin;
    // Written even when it is -1, a value the reader accepts as a position.
    bin = WriteNumber(writer, "Pos", m_block->BinaryRef.Pos) && bin;
    bin = writer.WriteEndTag("Bin") && bin;
    return bin && ok;
}

} // namespace BuildJob
} // namespace TrevAM
