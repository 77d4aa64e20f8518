// The trace file of the Concept Laser slice file: parts, parameter sets, which part uses which set,
// and optionally every written layer with its blocks.
#include "am/buildprocessing/cl/MCLFileIO.h"

#include "common/filesystem/MFile.h"

#include <filesystem>

namespace
{
// Builds one ruled line of n copies of c with the line break included, so a heading can stream it
// as it is; n = 93 gives 94 characters.
std::string Rule(char c, std::size_t n)
{
    return std::string(n, c) + "\n";
}
// R93 frames the lists of known items, R108 the two part mappings, R114 the slice list and D60 the
// title of one slice.
std::string const R93 = Rule('=', 93);
std::string const R108 = Rule('=', 108);
std::string const R114 = Rule('=', 114);
std::string const D60 = Rule('-', 60);
} // namespace

// The pointer test stands before the dereference and short-circuits, so missing parameters simply
// mean no tracing. File versions other than 5 are not traced even when tracing is enabled.
bool MCLFileIO::_TracingOn() const
{
    return m_fileVersion == 5 && m_parameters != nullptr && m_parameters->GetTracingParameters().GetEnabled();
}

// Collects what the _SaveTraceFile methods print later. The block goes to the last entry of
// m_traceSlices, so a slice must be entered there before its blocks are traced. With tracing off,
// or no slice entered yet, nothing is recorded.
void MCLFileIO::_TraceBlock(M2DSliceVectorTypeInfo const& info, std::int32_t kind, std::int64_t count, std::int64_t index)
{
    if (!_TracingOn() || m_traceSlices.empty())
        return;
    TraceInfoSlice::DataBlock block;
    block.kind = kind;
    block.count = count;
    block.model = static_cast<std::int32_t>(info.GetIndex(e2DSliceVectorTypeIndexModel));
    block.component = static_cast<std::int32_t>(info.GetIndex(e2DSliceVectorTypeIndexAssemblyItem));
    block.scanningIndex = static_cast<std::int32_t>(index);
    m_traceSlices.back().blocks.push_back(block);
    // Uses are gathered per part rather than per vector type, so blocks of one part that differ in
    // other type details add to the same entry.
    M2DSliceVectorTypeInfo const key = M2DSliceUtilities::ReduceToPartIdentity(info);
    m_scanningUse[key].insert(index);
    if (m_postMap != nullptr)
    {
        // NoPosition marks a block without a post-processing set; storing it would print a
        // meaningless number in the part mapping.
        std::uint64_t const position = m_postMap->GetIndexParameters(info);
        if (position != MCLVectorTypeToPostprocessParameterMap::NoPosition)
            m_postProcessUse[key].insert(std::int64_t(position));
    }
}

// Needs m_parameters and m_mainFile to be set, as both are dereferenced untested. Taking just the
// last path component means a folder in the configured name has no effect: beside a main file
// jobs/a.bin, a name that reaches filename() as sub/trace.txt opens jobs/trace.txt.
void MCLFileIO::_OpenTraceFile()
{
    // The trace lies beside the slice file; the parameter file only names it.
    std::string const name =
        std::filesystem::path(MCLTracingParameters::SafeTraceFileName(m_parameters->GetTracingParameters().GetTraceFileName()))
            .filename()
            .string();
    // Without a file name the folder is empty, and the trace opens relative to the working
    // directory.
    char const* main = m_mainFile->GET_FILENAME();
    std::filesystem::path const folder = std::filesystem::path(main != nullptr ? main : "").parent_path();
    m_trace.open((folder / name).string(), std::ios::out | std::ios::trunc);
}

std::string MCLFileIO::_TraceName(M2DSliceVectorTypeInfo const& key) const
{
    std::string const* name = m_nameMap != nullptr ? m_nameMap->GetParameters(key) : nullptr;
    return "\"" + (name != nullptr ? *name : std::string("<unknown>")) + "\"";
}

void MCLFileIO::_SaveTraceFilePartIndices()
{
    m_trace << R93 << "Known assembly components: \n"
            << "Format: \n(model index, component index): \"assembly component's name\"\n"
            << R93;
    if (m_nameMap != nullptr)
        for (auto const& [key, position] : m_nameMap->GetIndex())
            m_trace << "(" << key.GetIndex(e2DSliceVectorTypeIndexModel) << ", "
                    << key.GetIndex(e2DSliceVectorTypeIndexAssemblyItem) << "): \""
                    << m_nameMap->GetEntries()[position]->value << "\"\n";
    m_trace << "\"\n";
}

void MCLFileIO::_SaveTraceFileProcessingParameters()
{
    m_trace << R93 << "Known post processing parameter sets: \n"
            << "Format:\n"
            << "Parameter set index (\"parameter set name\"): <values>\n"
            << R93;
    // Tested after the heading, so the section still appears with an empty list; the scanning
    // sets, by contrast, drop their heading too when their map is missing.
    if (m_postMap == nullptr)
        return;
    auto const& entries = m_postMap->GetEntries();
    for (std::size_t i = 0; i < entries.size(); ++i)
        m_trace << i << " (\"" << (entries[i]->name.empty() ? "<unknown>" : entries[i]->name) << "\")\n"
                << entries[i]->value << "\n";
}

void MCLFileIO::_SaveTraceFilePartsAndComponentsProcessingParameters()
{
    m_trace << R108 << "Assembly component to process parameters mapping: \n"
            << "Format:\n"
            << "(assembly index, component index): \"component name\"  <list of referenced processing parameters "
               "(index/type)>\n"
            << R108;
    // The parts come from the traced blocks, so a part whose blocks had no post-processing set is
    // not listed.
    for (auto const& [key, positions] : m_postProcessUse)
    {
        m_trace << "(" << key.GetIndex(e2DSliceVectorTypeIndexModel) << ", "
                << key.GetIndex(e2DSliceVectorTypeIndexAssemblyItem) << "): " << _TraceName(key) << "\t\t";
        bool first = true;
        for (std::int64_t p : positions)
        {
            m_trace << (first ? "" : ", ") << p;
            first = false;
        }
        m_trace << "\n";
    }
}

void MCLFileIO::_SaveTraceFileScanningParameters()
{
    if (m_scanMap == nullptr)
        return;
    m_trace << R93 << "Known scanning parameter sets: \n"
            << "Format:\n"
            << "Parameter set index (\"parameter set name\"): <values>\n"
            << R93;
    auto const& entries = m_scanMap->GetEntries();
    for (std::size_t s = 0; s < entries.size(); ++s)
    {
        // One set holds values for several vector types, so they are fetched one type at a time;
        // the Porous block is the one for points.
        MCLScanningParameters const& set = entries[s]->value;
        m_trace << s << " (\"" << (entries[s]->name.empty() ? "<unknown>" : entries[s]->name) << "\")\n";
        m_trace << "Border:Contours \n---------------\n" << set.GetBuildParametersOfType(eCLVectorTypeBorder) << "\n";
        m_trace << "Border:InsideContours \n---------------------\n"
                << set.GetBuildParametersOfType(eCLVectorTypeInnerContours) << "\n";
        m_trace << "Hatches: \n--------\n" << set.GetBuildParametersOfType(eCLVectorTypeHatching) << "\n";
        m_trace << "Support: \n--------\n" << set.GetBuildParametersOfType(eCLVectorTypeSupport) << "\n";
        m_trace << "Porous: \n-------\n" << set.GetBuildParametersOfType(eCLVectorTypePoints) << "\n";
        m_trace << "------------------------------------------------------\n";
    }
}

void MCLFileIO::_SaveTraceFilePartsAndComponentsScanningParameters()
{
    m_trace << R108 << "Assembly component to scanning parameters mapping: \n"
            << "Format:\n"
            << "(assembly index, component index): \"component name\"  <list of referenced scanning parameters "
               "(index/type)>\n"
            << R108;
    for (auto const& [key, indices] : m_scanningUse)
    {
        m_trace << "(" << key.GetIndex(e2DSliceVectorTypeIndexModel) << ", "
                << key.GetIndex(e2DSliceVectorTypeIndexAssemblyItem) << "): " << _TraceName(key) << "\t\t";
        bool first = true;
        for (std::int64_t k : indices)
        {
            // Unlike the post-processing positions, these were stored as file indices and are
            // converted here to the index the data model uses.
            m_trace << (first ? "" : ", ") << _ConvertFileScanningParameterIndexToDataModelParameterIndex(k);
            first = false;
        }
        m_trace << "\n";
    }
}

void MCLFileIO::_SaveTraceFileSlices()
{
    // Blocks are collected whenever tracing is on; this setting decides just whether they are
    // printed, and the part mappings do not depend on it.
    if (!m_parameters->GetTracingParameters().GetAddAllSlices())
        return;
    m_trace << R114 << "All Slices \n"
            << "Format:\n"
            << "Type (Vectors or Points: (assembly index, component index): parameter-set index/type  (<number of "
               "vectors/points>)\n"
            << R114;
    for (std::size_t i = 0; i < m_traceSlices.size(); ++i)
        _SaveTraceFileSliceInfo(i, m_traceSlices[i]);
}

void MCLFileIO::_SaveTraceFileSliceInfo(std::uint64_t index, TraceInfoSlice const& slice)
{
    m_trace << D60 << "Slice " << index << " : " << slice.z << " mm\n" << D60;
    for (TraceInfoSlice::DataBlock const& block : slice.blocks)
        _SaveTraceFileSliceInfoBlock(block);
}

// Kind 0 prints as V, any other kind as P. A vector block of model 2, component 1 with converted
// index 5 and count 120 gives V: (2, 1): 5 (120).
void MCLFileIO::_SaveTraceFileSliceInfoBlock(TraceInfoSlice::DataBlock const& block)
{
    m_trace << (block.kind == 0 ? "V" : "P") << ": (" << block.model << ", " << block.component
            << "): " << _ConvertFileScanningParameterIndexToDataModelParameterIndex(block.scanningIndex) << " ("
            << block.count << ")\n";
}

// Calling it again, or with no trace opened, does nothing.
void MCLFileIO::_CloseTraceFile()
{
    if (m_trace.is_open())
    {
        m_trace.flush();
        m_trace.close();
    }
}
