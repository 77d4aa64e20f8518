/*
 * Writes a RUVO job as nested elements, with JobSaxWrite::Write fixing the order of the sections.
 * The Element helper brackets what a callback writes, and the writers for parts, parameter sets,
 * files, ranges and blocks fill these brackets. Success is a running bool: between sections and
 * list entries a step is joined as step && ok, so later output is still written after a failure
 * and the final result tells that something went wrong. Several values that mean unset are left
 * out, and the reader then keeps its defaults.
 */
#include "am/jobfile/ruvo/JobSax.h"

#include "../buildjob/ElementsInPieces.h"
#include "../buildjob/SaxValues.h"

namespace TrevAM
{
namespace RUVO
{

using namespace TrevAM::BuildJob::SaxValues;
using TrevAM::BuildJob::DataBlock;
using TrevAM::BuildJob::DataBlockTiming;

namespace
{
// Layers laid out together on a worker thread.
constexpr std::size_t kRuvoLayersPerPiece = 4;

// An element holding what `body` writes; false when any step failed.
template <class F> bool Element(MSAXWriter& writer, char const* tag, F&& body)
{
    // The body runs and the end tag is written even after a failure, so start and end tags stay
    // paired; the failure shows in the result.
    bool ok = writer.WriteStartTag(tag);
    ok = body() && ok;
    return writer.WriteEndTag(tag) && ok;
}

bool Helper(MSAXWriter& writer, char const* tag, std::unique_ptr<ISAXPersistHelper> const& helper)
{
    // A missing helper leaves the element empty and counts as a failure.
    return Element(writer, tag, [&] { return helper && helper->Write(writer); });
}

// Serves scan fields and lasers, whose entries both have an ID and a Reference. A failed ID skips
// the Reference of that entry, but the remaining entries are still written.
template <class Items>
bool IdAndReferences(MSAXWriter& writer, char const* list, char const* item, Items const& items)
{
    return Element(writer, list, [&] {
        bool ok = true;
        for (auto const& entry : items)
            ok = Element(writer, item,
                         [&] {
                             return WriteNumber(writer, "ID", entry.ID) &&
                                    writer.WriteValue("Reference", entry.Reference);
                         }) &&
                 ok;
        return ok;
    });
}
} // namespace

bool JobSaxWrite::_WriteFileInfo(MSAXWriter& writer) const
{
    return Element(writer, "FileInfo", [&] {
        return Element(writer, "Version", [&] {
            // Fixed at 1.1, the version that JobSaxRead accepts; it throws on any other number.
            return WriteNumber(writer, "Major", std::int32_t(1)) &&
                   WriteNumber(writer, "Minor", std::int32_t(1));
        });
    });
}

bool JobSaxWrite::_WriteJobId(MSAXWriter& writer) const
{
    return writer.WriteValue("JobID", m_ruvo->GetJobId());
}

bool JobSaxWrite::_WriteScanFields(MSAXWriter& writer) const
{
    return IdAndReferences(writer, "ScanFields", "ScanField", m_ruvo->GetScanFields());
}

bool JobSaxWrite::_WriteLasers(MSAXWriter& writer) const
{
    return IdAndReferences(writer, "Lasers", "Laser", m_ruvo->GetLasers());
}

bool JobSaxWrite::_WriteRecoatingRanges(MSAXWriter& writer) const
{
    RecoatingRanges const& ranges = m_ruvo->GetRecoatingRanges();
    return Element(writer, "Recoating", [&] {
        // Default is written even when the list of ranges is empty.
        bool ok =
            Element(writer, "Default", [&] { return RecoatingRangeSaxWrite(&ranges.Default).Write(writer); });
        for (RecoatingRange const& range : ranges.Ranges)
            ok = Element(writer, "Range", [&] { return RecoatingRangeSaxWrite(&range).Write(writer); }) && ok;
        return ok;
    });
}

bool JobSaxWrite::_WriteParts(MSAXWriter& writer) const
{
    return Element(writer, "Parts", [&] {
        bool ok = _WriteAdditionalPartsInfo(writer);
        auto const& parts = m_job->GetParts();
        // The position in the list is passed on as the part's number; parameter sets and binary
        // files are numbered the same way. Reordering a list therefore changes the numbers in the
        // file, and the references in the blocks have to match them.
        for (std::size_t i = 0; i < parts.size(); ++i)
            ok = Helper(writer, "Part", parts[i]->CreateSaxPersistWrite(static_cast<std::int64_t>(i))) && ok;
        return ok;
    });
}

bool JobSaxWrite::_WriteParameterSets(MSAXWriter& writer) const
{
    return Element(writer, "ProcessParameterSets", [&] {
        bool ok = true;
        auto const& sets = m_job->GetParameterSets();
        for (std::size_t i = 0; i < sets.size(); ++i)
            ok = Helper(writer, "ParameterSet",
                        sets[i]->CreateSaxPersistWrite(static_cast<std::int64_t>(i))) &&
                 ok;
        return ok;
    });
}

bool JobSaxWrite::_WriteBinaries(MSAXWriter& writer) const
{
    return Element(writer, "BinaryFiles", [&] {
        bool ok = true;
        // The list comes from this writer's own m_binaries, not from the job.
        for (std::size_t i = 0; i < m_binaries.size(); ++i)
            ok = Element(writer, "BinaryFile",
                         [&] {
                             return BinaryFileSaxWrite(m_binaries[i].get(), static_cast<std::int64_t>(i),
                                                       *this)
                                 .Write(writer);
                         }) &&
                 ok;
        return ok;
    });
}

bool JobSaxWrite::_WriteLayers(MSAXWriter& writer) const
{
    TrevAM::BuildJob::DataLayers const& layers = m_job->GetLayers();
    return Element(writer, "Layers", [&] {
        bool ok = true;
        // A thickness or recoating time of zero or less is left out, while the scan time of a
        // layer below is written from 0 up.
        if (layers.LayerThickness > 0)
            ok = WriteLengthFloat(writer, "LayerThickness", layers.LayerThickness, 4);
        if (m_ruvo->GetRecoatingTime() > 0)
            ok = writer.WriteValue("LayerRecoatingTime", m_ruvo->GetRecoatingTime(), 4, true) && ok;
        ok = _WriteAdditionalLayersData(writer) && ok;
        // The layers are laid out on worker threads where the writer takes markup; each one reads only
        // its own layer and the job.
        ok = TrevAM::BuildJob::WriteElementsInPieces(
                 writer, layers.Layers.size(), kRuvoLayersPerPiece,
                 [&](MSAXWriter& out, std::size_t index) {
                     // Write through out here, not through the outer writer: a layer laid out on a
                     // worker thread belongs in the writer passed to this call.
                     TrevAM::BuildJob::DataLayer const& layer = *layers.Layers[index];
                     return Element(out, "Layer", [&] {
                         bool one = WriteLengthFloat(out, "Z", layer.Z, 4);
                         if (layer.LayerScanTime >= 0)
                             one = out.WriteValue("LayerScanTime", layer.LayerScanTime, 4, true) && one;
                         one = Element(out, "Summary",
                                       [&] {
                                           return TrevAM::BuildJob::SummarySaxWrite(
                                                      &layer.LayerSummary, TrevAM::BuildJob::eSummaryLayer)
                                               .Write(out);
                                       }) &&
                               one;
                         // An empty layer adds no DataBlock here but still has its Z and Summary,
                         // so the number of layers is kept.
                         for (DataBlock const& block : layer.DataBlocks)
                             one = Element(out, "DataBlock",
                                           [&] { return DataBlockSaxWrite(&block, *this).Write(out); }) &&
                                   one;
                         return one;
                     });
                 }) &&
             ok;
        return ok;
    });
}

// The order of the calls is the order of the file. Parts, parameter sets and binary files come
// before the layers, whose blocks refer to them by number. The calls stand left of && ok so that a
// failed section does not suppress the ones after it.
bool JobSaxWrite::Write(MSAXWriter& writer) const
{
    bool ok = _WriteJobId(writer);
    ok = _WriteFileInfo(writer) && ok;
    ok = _WriteGeneralInfo(writer) && ok;
    ok = _WriteScanFields(writer) && ok;
    ok = _WriteLasers(writer) && ok;
    // The ranges follow the lasers so that they survive a round trip; readers take them anywhere.
    ok = _WriteRecoatingRanges(writer) && ok;
    ok = _WriteParts(writer) && ok;
    ok = _WriteParameterSets(writer) && ok;
    ok = _WriteBinaries(writer) && ok;
    return _WriteLayers(writer) && ok;
}

bool GeneralInfoSaxWrite::Write(MSAXWriter& writer) const
{
    bool ok = writer.WriteValue("BuildStyle", m_ruvo->BuildStyle);
    ok = _WriteGeneral(writer) && ok;
    ok = writer.WriteValue("Material", m_ruvo->Material) && ok;
    Job::GeneralInfo::GeneralParameters const& p = m_ruvo->GetGeneralParameters();
    // Joined with && alone, the parameters stop at the first failure, but Element still closes the
    // tag.
    return Element(writer, "Parameters",
                   [&] {
                       return writer.WriteValue("PowderBedSurfaceTemperature", p.PowderBedSurfaceTemperature,
                                                4, true) &&
                              writer.WriteValue("BuildPlatformTemperature", p.BuildPlatformTemperature, 4,
                                                true) &&
                              writer.WriteValue("RecoatingSpeed", p.RecoatingSpeed, 4, true) &&
                              WriteNumber(writer, "RecoatingSweeps", p.RecoatingSweeps) &&
                              writer.WriteValue("OxygenConcentration", p.OxygenConcentration, 4, true);
                   }) &&
           ok;
}

bool PartSaxWrite::_WriteBinaryInfo(MSAXWriter& writer) const
{
    return Element(writer, "BinaryInfo", [&] { return WriteNumber(writer, "BinaryID", m_ruvo->BinaryID); });
}

bool PartSaxWrite::_WriteProcessInfo(MSAXWriter& writer) const
{
    return Element(writer, "ProcessInfo", [&] { return writer.WriteValue("Name", m_ruvo->ProcessName); });
}

bool PartSaxWrite::Write(MSAXWriter& writer) const
{
    // The shared writer goes first and BinaryInfo follows its output; a failure in the first does
    // not suppress the second.
    bool const ok = TrevAM::BuildJob::PartSaxWrite::Write(writer);
    return _WriteBinaryInfo(writer) && ok;
}

bool BinaryFileSaxWrite::Write(MSAXWriter& writer) const
{
    // The number passed in is written as the ID, not the ID field of the file object.
    bool ok = WriteNumber(writer, "ID", static_cast<std::uint64_t>(m_number));
    ok = writer.WriteValue("Name", m_file->Name) && ok;
    // -1 means that the size is not known, and the CRC element is then left out altogether; a size
    // of 0 is still written.
    if (m_file->FileCRC.FileSize != -1)
        ok = Element(writer, "CRC",
                     [&] { return WriteNumber(writer, "FileSize", m_file->FileCRC.FileSize); }) &&
             ok;
    return ok;
}

bool RecoatingRangeSaxWrite::Write(MSAXWriter& writer) const
{
    // The chain ends at the first failed write, so the fields after it are missing; the caller
    // learns of it from the result.
    return writer.WriteValue("Start", m_range->Start, 8, false) &&
           writer.WriteValue("End", m_range->End, 8, false) &&
           WriteNumber(writer, "NumSweeps", m_range->NumSweeps) &&
           WriteNumber(writer, "PreDipDelay", m_range->PreDipDelay) &&
           WriteNumber(writer, "DipDelay", m_range->DipDelay) &&
           WriteNumber(writer, "PostDipDelay", m_range->PostDipDelay);
}

bool DataBlockSaxWrite::Write(MSAXWriter& writer) const
{
    bool ok = true;
    // A negative ID means none and is left out; 0 is written.
    if (m_block->ID >= 0)
        ok = WriteNumber(writer, "ID", m_block->ID);
    ok = Element(writer, "References",
                 [&] {
                     DataBlock::References const& r = m_block->Refs;
                     std::pair<char const*, std::int64_t> const entries[] = {{"Part", r.Part},
                                                                             {"ParameterSet", r.Process},
                                                                             {"Laser", r.LaserIndex},
                                                                             {"ScanField", r.Field}};
                     // With no reference set, the References element is still written, but empty.
                     // A block with part 2, process 5 and the others at -1 gets Part and
                     // ParameterSet alone.
                     bool refs = true;
                     for (auto const& [tag, value] : entries)
                         if (value != -1)
                             refs = WriteNumber(writer, tag, value) && refs;
                     return refs;
                 }) &&
         ok;
    ok = Element(writer, "Summary",
                 [&] {
                     return TrevAM::BuildJob::SummarySaxWrite(&m_block->BlockSummary,
                                                              TrevAM::BuildJob::eSummaryDataBlock)
                         .Write(writer);
                 }) &&
         ok;
    DataBlockTiming const& timing = m_block->Timing;
    // HasEffect decides on the element as a whole; inside it, a delay of 0 and an empty dependency
    // list are left out one by one. A NaN delay does not equal 0 and would be written.
    if (timing.HasEffect())
        ok = Element(writer, "Timing",
                     [&] {
                         bool t = true;
                         if (!(timing.StartDelay == 0))
                             t = writer.WriteValue("StartDelay", timing.StartDelay, 3, false);
                         if (!(timing.EndDelay == 0))
                             t = writer.WriteValue("EndDelay", timing.EndDelay, 3, false) && t;
                         if (!timing.Dependencies.empty())
                             t = Element(
                                     writer, "DependsOn",
                                     [&] {
                                         bool d = true;
                                         for (DataBlockTiming::Dependency const& dep : timing.Dependencies)
                                             d = Element(
                                                     writer, "DataBlock",
                                                     [&] {
                                                         // eWait becomes "wait" and any other mode "start",
                                                         // so a third mode would need its own word here.
                                                         return WriteNumber(writer, "Reference", dep.ID) &&
                                                                writer.WriteValue(
                                                                    "StartMode",
                                                                    std::string(dep.StartMode ==
                                                                                        DataBlockTiming::eWait
                                                                                    ? "wait"
                                                                                    : "start"));
                                                     }) &&
                                                 d;
                                         return d;
                                     }) &&
                                 t;
                         return t;
                     }) &&
             ok;
    // Written without Element because the type attribute has to follow the start tag directly,
    // before any content. The reader picks the block's kind from that attribute. FileID and Pos
    // are written even when they are -1, which the reader accepts as a position.
    bool bin = writer.WriteStartTag("Binary");
    bin = writer.WriteAttribute("type", _GetSaxType()) && bin;
    bin = WriteNumber(writer, "FileID", m_block->BinaryRef.FileID) && bin;
    bin = WriteNumber(writer, "Pos", m_block->BinaryRef.Pos) && bin;
    bin = writer.WriteEndTag("Binary") && bin;
    return bin && ok;
}

} // namespace RUVO
} // namespace TrevAM
