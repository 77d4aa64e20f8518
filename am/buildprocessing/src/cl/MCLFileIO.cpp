// The container of the Concept Laser slice file: tags, header, parameter sets, layer framing, layer
// files and footer. The layer records are in MCLFileIOLayers.cpp, the trace file in MCLFileIOTrace.cpp.
#include "am/buildprocessing/cl/MCLFileIO.h"

#include "MCLFileBytes.h"

#include "am/common/properties/PersistentProperties.h"
#include "am/machines/cl/MCLProperties.h"
#include "common/progress/ProgressReporters.h"
#include "common/shared/MUnit.h"
#include "common/string/StringConversion.h"
#include "slices/slicedata/ISource2DSlices.h"
#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceStack.h"

#include <filesystem>

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace MCLFileBytes;

namespace
{
// Tag texts by kind: version 5 begin, versions 1-4 begin, version 5 end.
struct TagTexts
{
    char const* begin5;
    char const* begin4;
    char const* end5;
};
// Indexed directly by the tag kind, so the rows must stay in the order of eMCLTagType.
TagTexts const kTags[] = {
    {"CLS", "", "EO_CLS"},
    {"HEADER", "", "EO_HEADER"},
    {"PARSETS", "", "EO_PARSETS"},
    {"PARSET", "", "EO_PARSET"},
    {"LAYERS", "", "EO_LAYERS"},
    {"LAYER", "NEW_LAYER", "EO_LAYER"},
    {"BORDER", "NEW_BORDER", "EO_BORDER"},
    {"CONTOUR", "", "EO_CONTOUR"},
    {"INC_OFFSETS", "INC_OFFSETS", "EO_INC_OFFSETS"},
    {"", "NEW_QUADRANT", ""},
    {"NEW_SKIN", "NEW_SKIN", "EO_SKIN"},
    {"NEW_CORE", "NEW_CORE", "EO_CORE"},
    {"ISLANDS", "", "EO_ISLANDS"},
    {"ISLAND", "NEW_ISLAND", "EO_ISLAND"},
    {"DATA_BLOCKS", "", "EO_DATA_BLOCKS"},
    {"DATA_BLOCK", "", "EO_DATA_BLOCK"},
    {"SUPPORT", "SUPPORT", "EO_SUPPORT"},
    {"FOOTER", "", "EO_FOOTER"},
    {"FILE_EXTENSION_TABLE", "", "EO_FILE_EXTENSION_TABLE"},
    {"FILE_INFO", "", "EO_FILE_INFO"},
    {"LAYER_TABLE", "", "EO_LAYER_TABLE"},
};
constexpr int kNumTags = sizeof(kTags) / sizeof(kTags[0]);

constexpr unsigned long kLayerFileBuffer = 262144;

// Counterpart of ParameterField for writing. An id added to one switch must be added to the other,
// or files written here cannot be read back. An id without a field gives -1 and clears `known`.
long ParameterValue(MCLBuildParameters const& set, MCLFileIO::eMCLParameterID id, bool& known)
{
    known = true;
    switch (id)
    {
    case MCLFileIO::eLaserPower: return set.m_laserPower;
    case MCLFileIO::eLaserSpeed: return set.m_laserSpeed;
    case MCLFileIO::eLaserExposureTime: return set.m_exposureTime;
    case MCLFileIO::eLaserOnDelay: return set.m_laserOnDelay;
    case MCLFileIO::eLaserOffDelay: return set.m_laserOffDelay;
    case MCLFileIO::eLaserJumpDelay: return set.m_jumpDelay;
    case MCLFileIO::eLaserMarkDelay: return set.m_markDelay;
    case MCLFileIO::eLaserPolygonDelay: return set.m_polygonDelay;
    case MCLFileIO::eLaserJumpDelayMin: return set.m_jumpDelayMin;
    case MCLFileIO::eLaserFocus: return set.m_laserFocus;
    case MCLFileIO::eLaserSaturationTime: return set.m_saturationTime;
    case MCLFileIO::eLaserJumpDelayMax: return set.m_jumpDelayMax;
    }
    known = false;
    return -1;
}

// Takes the number as it stands in the file. An id without a field gives null, which makes
// _ReadBuildParam fail.
long* ParameterField(MCLBuildParameters& set, std::int64_t id)
{
    switch (id)
    {
    case MCLFileIO::eLaserPower: return &set.m_laserPower;
    case MCLFileIO::eLaserSpeed: return &set.m_laserSpeed;
    case MCLFileIO::eLaserExposureTime: return &set.m_exposureTime;
    case MCLFileIO::eLaserOnDelay: return &set.m_laserOnDelay;
    case MCLFileIO::eLaserOffDelay: return &set.m_laserOffDelay;
    case MCLFileIO::eLaserJumpDelay: return &set.m_jumpDelay;
    case MCLFileIO::eLaserMarkDelay: return &set.m_markDelay;
    case MCLFileIO::eLaserPolygonDelay: return &set.m_polygonDelay;
    case MCLFileIO::eLaserJumpDelayMin: return &set.m_jumpDelayMin;
    case MCLFileIO::eLaserFocus: return &set.m_laserFocus;
    case MCLFileIO::eLaserSaturationTime: return &set.m_saturationTime;
    case MCLFileIO::eLaserJumpDelayMax: return &set.m_jumpDelayMax;
    default: return nullptr;
    }
}

// A name of the extension table that stays in the main file's folder: no separators, no "..", no drive.
bool IsBareFileName(std::string const& name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string::npos;
}
} // namespace

MCLFileIO::MCLFileIO() = default;

MCLFileIO::~MCLFileIO()
{
    // Only a layer file opened by this object is closed; the main file and a file passed to
    // SetLayerFile are left alone.
    _CloseLayerFile();
}

void MCLFileIO::SetLayerFile(MFile* file)
{
    // Passing the file this object already owns must not close it, since it stays in use.
    if (file != m_ownLayerFile.get())
        _CloseLayerFile();
    m_layerFile = file;
}

void MCLFileIO::_CloseLayerFile()
{
    if (m_ownLayerFile)
    {
        // Buffered data may reach the disk only on closing, so a failed close counts as a failed
        // write.
        if (m_ownLayerFile->IS_OPEN() && !m_ownLayerFile->CLOSE())
            m_writeFailed = true;
        // The pointer has to leave the own file before that is destroyed. A layer file set from
        // outside is not touched.
        if (m_layerFile == m_ownLayerFile.get())
            m_layerFile = m_mainFile;
        m_ownLayerFile.reset();
    }
}

std::string MCLFileIO::_GetBeginTag(eMCLTagType kind) const
{
    // An unknown kind gives an empty text, which writes nothing when saved and matches without
    // reading when loaded.
    if (kind < 0 || kind >= kNumTags)
        return std::string();
    return m_fileVersion >= 5 ? kTags[kind].begin5 : kTags[kind].begin4;
}

std::string MCLFileIO::_GetEndTag(eMCLTagType kind) const
{
    // Versions below 5 have no end tags, so their callers can save and load them without asking
    // for the version.
    if (kind < 0 || kind >= kNumTags || m_fileVersion < 5)
        return std::string();
    return kTags[kind].end5;
}

bool MCLFileIO::_Put(std::int64_t value, bool toMainFile)
{
    // The failure flag sticks: after the first failed write no later one touches the file. Callers
    // can therefore chain calls and look at the flag once at the end.
    if (m_writeFailed || !WriteInt64(_File(toMainFile), value))
        m_writeFailed = true;
    return !m_writeFailed;
}

bool MCLFileIO::_PutByte(unsigned char value)
{
    if (m_writeFailed || m_layerFile->WRITE(&value, 1) != 1)
        m_writeFailed = true;
    return !m_writeFailed;
}

bool MCLFileIO::_Get(std::int64_t& value, bool fromMainFile)
{
    // Reading does not set a lasting flag, so every caller has to check the result itself.
    return ReadInt64(_File(fromMainFile), value);
}

bool MCLFileIO::_SaveTag(std::string const& tag, bool toMainFile)
{
    if (m_writeFailed || !WriteText(_File(toMainFile), tag))
        m_writeFailed = true;
    return !m_writeFailed;
}

bool MCLFileIO::_LoadTag(std::string const& tag, bool fromMainFile)
{
    return ReadAndCompare(_File(fromMainFile), tag);
}

// Writes value at position `at` of the layer file and comes back to the end.
bool MCLFileIO::_Patch(std::int64_t at, std::int64_t value)
{
    if (m_writeFailed)
        return false;
    long long const end = m_layerFile->TELL();
    // The position must return to `end`, because later output continues from wherever the file
    // stands.
    if (!m_layerFile->SEEK(at, 0) || !WriteInt64(m_layerFile, value) || !m_layerFile->SEEK(end, 0))
        m_writeFailed = true;
    return !m_writeFailed;
}

std::string MCLFileIO::_MainFolder() const
{
    char const* name = m_mainFile != nullptr ? m_mainFile->GET_FILENAME() : nullptr;
    if (name == nullptr)
        return std::string();
    // A name without a folder gives an empty path, and layer files are then looked up relative to
    // the current directory.
    return std::filesystem::path(name).parent_path().string();
}

std::string MCLFileIO::_ConvertFileScanningParameterIndexToDataModelParameterIndex(std::int64_t index) const
{
    static char const* const kKinds[] = {"Border", "Hatches", "Support", "Porous", "Inner Contour"};
    // Reverses the numbering of _SaveParameterSets, where index is set times 5 plus kind: 7
    // becomes "1/Support". The second modulo keeps the array index within 0 to 4 for negative
    // input as well.
    std::int64_t const kind = ((index % 5) + 5) % 5;
    return std::to_string(index / 5) + "/" + kKinds[kind];
}

void MCLFileIO::_InitExremes()
{
    // Both m_parameters and m_source are used without a check, so Write tests them before calling
    // this.
    MCLPostProcessParameters const& post = m_parameters->m_platform.GetPostProcessParameters();
    bool any = false;
    for (int i = 0; i < 3; ++i)
        any = any || post.m_dataMin[i] != 0 || post.m_dataMax[i] != 0;
    // Recorded data limits win over the source's own. All six being zero counts as not recorded.
    // The array holds the three minima first, then the three maxima.
    if (any)
    {
        for (int i = 0; i < 3; ++i)
        {
            m_extremes[i] = post.m_dataMin[i];
            m_extremes[3 + i] = post.m_dataMax[i];
        }
        return;
    }
    M2DSliceXYArea const area = m_source->GetXYArea();
    unsigned long const n = m_source->GetSize();
    m_extremes[0] = area.minX;
    m_extremes[1] = area.minY;
    // The z limits are those of the first and last slice, which relies on ascending slices. An
    // empty source gives 0 for both.
    m_extremes[2] = n > 0 ? m_source->GetSliceZPosition(0) : 0;
    m_extremes[3] = area.maxX;
    m_extremes[4] = area.maxY;
    m_extremes[5] = n > 0 ? m_source->GetSliceZPosition(n - 1) : 0;
}

void MCLFileIO::_AddScanningParametersToHeader(std::string& text, std::uint64_t& remaining) const
{
    char buffer[160];
    long const thickness = m_source != nullptr ? m_source->GetSliceThickness() : 0;
    int const n = std::snprintf(buffer, sizeof buffer, " SliceThickness %ld; SizeLimit %d MB;%s", thickness,
                                m_parameters->GetCLFileSizeLimit(), m_support ? " Support;" : "");
    // The text is cut to what is left of the header block, and `remaining` is lowered by the same
    // amount, so it cannot wrap below zero.
    std::uint64_t const length = n > 0 ? std::min<std::uint64_t>(std::uint64_t(n), remaining) : 0;
    text.append(buffer, length);
    remaining -= length;
}

void MCLFileIO::_AddUpdateID(std::string& text, std::uint64_t& remaining) const
{
    // Only version 5 carries this entry; unlike the framing, it is not repeated for later
    // versions.
    if (m_fileVersion != 5)
        return;
    std::string const id = " UpdateID 1;";
    std::uint64_t const length = std::min<std::uint64_t>(id.size(), remaining);
    text.append(id, 0, length);
    remaining -= length;
}

bool MCLFileIO::_SaveHeader()
{
    // Versions above 5 keep the frame of version 5.
    bool const v5 = m_fileVersion >= 5;
    if (v5)
        _SaveTag(_GetBeginTag(eFile), true) && _SaveTag(_GetBeginTag(eHeader), true);
    // LoadHeader relies on these sizes: it reads 256 bytes and, from version 4 on, another 256.
    std::uint64_t const blockSize = m_fileVersion >= 4 ? 512 : 256;
    char line[64];
    std::snprintf(line, sizeof line, _GetHeaderTemplate().c_str(), static_cast<int>(m_fileVersion));
    std::string text(line);
    // One byte stays reserved so that the block ends in a zero. A template text of 20 characters
    // in a block of 512 leaves 491. The line buffer limits the text to 63 characters, so the
    // subtraction cannot go negative.
    std::uint64_t remaining = blockSize - 1 - text.size();
    _AddScanningParametersToHeader(text, remaining);
    _AddUpdateID(text, remaining);
    // Zero padding gives the block its full size whatever the texts added up to.
    text.resize(blockSize, '\0');
    _SaveTag(text, true);
    if (!v5)
        return !m_writeFailed;
    // Remembers where the two zeros below are written. The footer's position is known only after
    // the layers, and _SaveFooter then overwrites them.
    m_footerSlotPosition = static_cast<std::uint64_t>(m_mainFile->TELL());
    _Put(0, true) && _Put(0, true) && _SaveTag(_GetEndTag(eHeader), true);
    return _SaveParameterSets();
}

bool MCLFileIO::_SaveBuildParam(eMCLParameterID id, MCLBuildParameters const& set)
{
    bool known = false;
    long const value = ParameterValue(set, id, known);
    // The pair is written even for an unknown id, so that the record keeps its size; the result
    // still reports the failure.
    _Put(id, true) && _Put(value, true);
    return known && !m_writeFailed;
}

bool MCLFileIO::_SaveParameterSet(std::int64_t index, MCLBuildParameters const& set)
{
    // Version 5 writes ids 0 to 10, later versions 0 to 11. The ids are cast from a running
    // number, so the enum values have to be consecutive from 0.
    std::int64_t const count = m_fileVersion > 5 ? 12 : 11;
    bool ok = _SaveTag(_GetBeginTag(eParameterSet), true) && _Put(index, true) && _Put(count, true);
    for (std::int64_t id = 0; id < count && ok; ++id)
        ok = _SaveBuildParam(static_cast<eMCLParameterID>(id), set);
    return ok && _SaveTag(_GetEndTag(eParameterSet), true);
}

bool MCLFileIO::_SaveParameterSets()
{
    // Every record names a set the file holds: the map's sets, then the default set for parts the map
    // does not know (or for all parts when there is no map).
    std::vector<MCLScanningParameters const*> sets;
    if (m_scanMap != nullptr)
        for (auto const& entry : m_scanMap->GetEntries())
            sets.push_back(&entry->value);
    sets.push_back(&m_parameters->m_defaultScanning);

    // The count is that of the single build sets, five to each scanning set. Two map entries plus
    // the default give 15, with the default at indices 10 to 14.
    bool ok = _SaveTag(_GetBeginTag(eParameterSets), true) && _Put(std::int64_t(sets.size()) * 5, true);
    for (std::size_t s = 0; s < sets.size() && ok; ++s)
        for (std::int32_t k = 0; k < 5 && ok; ++k)
        {
            MCLBuildParameters const& set = sets[s]->GetBuildParametersOfType(static_cast<eCLVectorType>(k));
            // Kept in the order of the indices written to the file.
            m_writtenSets.push_back(set);
            ok = _SaveParameterSet(std::int64_t(s) * 5 + k, set);
        }
    return ok && _SaveTag(_GetEndTag(eParameterSets), true);
}

// The order matters: the header leaves room for the footer position, the layers fill the layer
// table and trace data, and the footer then stores the tables. A false result can leave a partly
// written main file behind.
bool MCLFileIO::Write(std::shared_ptr<TrevSDK::Common::IProgressDelegate> const& progress)
{
    if (m_source != nullptr)
        if (PersistentProperties const* properties = m_source->GetProperties())
            if (MCLParameters const* own = properties->GetProperty<MCLParameters>("CLParameters"))
            {
                // Parameters carried by the source replace those set by the caller. They are
                // copied into a member so that m_parameters stays valid independently of the
                // property. This runs before the null check, so such a source needs no parameters
                // set from outside.
                m_sourceParameters = *own;
                m_parameters = &m_sourceParameters;
            }
    if (m_source == nullptr || m_parameters == nullptr || m_mainFile == nullptr)
        return false;
    if (m_layerFile == nullptr)
        m_layerFile = m_mainFile;
    _InitExremes();
    if (!_SaveHeader())
        return false;

    unsigned long const numSlices = m_source->GetNumSlices();
    bool result = true;
    {
        TrevSDK::Common::IncrementalProgressReporter reporter(progress, ProgressInfo::GetNotificationID(), numSlices, true);
        unsigned long const n = m_source->GetSize();
        m_source->StartGettingSlices();
        if (_TracingOn())
            m_traceSlices.reserve(n);
        // Empty layers wait here until a filled one follows. Leading and trailing empty layers are
        // thus dropped while gaps in between are kept: empty, A, empty, B, empty is saved as A,
        // empty, B.
        std::vector<M2DSliceConstDataItems> pending;
        bool written = false;
        for (unsigned long i = 0; i < n; ++i)
        {
            if (reporter.IsCancelled())
            {
                // Cancelling only ends the loop. The trace file and footer are still written, and
                // the return value tells the caller.
                result = false;
                break;
            }
            M2DSliceConstDataItems items;
            m_source->GetSliceItems(items, i);
            m_currentLayerIndex = i;
            // The first slice of the items alone decides whether the layer counts as empty.
            if (!items.m_slices.empty() && items.m_slices.front() && !items.m_slices.front()->IsEmpty())
            {
                bool ok = true;
                // Once a layer fails, `ok` stops the remaining calls.
                for (auto const& p : pending)
                    ok = ok && _SaveLayer(p);
                pending.clear();
                ok = ok && _SaveLayer(items);
                written = true;
                if (!ok)
                {
                    result = false;
                    break;
                }
            }
            else if (written)
                pending.push_back(std::move(items));
            ++reporter;
            reporter.SendNotification(ProgressInfo::GetNotificationID(), ProgressInfo{i, n});
        }
        m_source->StopGettingSlices();
    }
    if (m_writeFailed)
        return false;
    if (_TracingOn())
    {
        _OpenTraceFile();
        _SaveTraceFilePartIndices();
        _SaveTraceFileProcessingParameters();
        _SaveTraceFilePartsAndComponentsProcessingParameters();
        _SaveTraceFileScanningParameters();
        _SaveTraceFilePartsAndComponentsScanningParameters();
        _SaveTraceFileSlices();
        _CloseTraceFile();
    }
    // Must come before the footer: a failing close sets the write flag, and _SaveFooter then
    // refuses to go on.
    _CloseLayerFile();
    if (!_SaveFooter())
        return false;
    // Flushing brings out write errors that were still hidden by buffering.
    if (!m_mainFile->FLUSH())
        return false;
    return result && !m_writeFailed;
}

bool MCLFileIO::_SaveLayer(M2DSliceConstDataItems const& items)
{
    if (m_writeFailed)
        return false;
    bool const v5 = m_fileVersion >= 5;
    if (_TracingOn())
    {
        TraceInfoSlice trace;
        trace.z = MUnit::_ConvertStlUnitsToMm(double(items.m_slices.front()->GetZArea().z));
        m_traceSlices.push_back(trace);
    }
    // The opening of the layer section is put off until the first layer is really saved.
    if (m_firstLayerPending)
    {
        if (v5)
        {
            // Has to be set before CreateNewLayerOutputFileIfNeeded, which uses the count to
            // estimate the size of the layer table.
            m_layerCount = static_cast<std::int64_t>(m_source->GetNumSlices());
            _SaveTag(_GetBeginTag(eLayers), true) && _Put(m_layerCount, true);
        }
        m_firstLayerPending = false;
    }
    if (v5)
    {
        // Choosing the file can change both the file id and m_layerFile, so it must precede the
        // table entry that records them.
        if (!CreateNewLayerOutputFileIfNeeded())
            return false;
        m_layerTable.AddLayerDataEntry(MCLLayerTable::LayerDataEntry(m_currentLayerFileId, m_layerFile->TELL()));
    }
    long long const start = m_layerFile->TELL();
    if (!_SaveLayerRecord(items))
        return false;
    // Serves as the size estimate for the next layer.
    m_lastLayerSize = m_layerFile->TELL() - start;
    return !m_writeFailed;
}

bool MCLFileIO::CreateNewLayerOutputFileIfNeeded()
{
    // Megabytes to bytes; widening first keeps limits of 2048 and more from overflowing a 32-bit
    // int.
    std::int64_t const limit = std::int64_t(m_parameters->GetCLFileSizeLimit()) * 1048576;
    // The size the operating system reports misses what still sits in the buffer; the position of a file
    // written front to back does not.
    std::int64_t const size = std::max<std::int64_t>(m_layerFile->SIZE(), m_layerFile->TELL());
    std::int64_t remaining = limit - size;
    // The main file still has to take the footer, so room for it is set aside. With 2 extension
    // entries and 1000 layers that is 76 + 98 + 12000 = 12174 bytes.
    if (m_layerFile == m_mainFile)
        remaining -= 76 + 49 * std::int64_t(m_extensionTable.GetNumberOfEntries()) + 12 * m_layerCount;
    // Half as much again as the last layer is demanded, since the next may be larger: after 1000
    // bytes, 1500 must be free.
    std::int64_t const needed = m_lastLayerSize * 150 / 100;
    if (needed <= remaining)
        return true;

    _CloseLayerFile();
    if (m_writeFailed)
        return false;
    char const* mainName = m_mainFile->GET_FILENAME();
    // A stem set explicitly takes precedence over the name of the main file. With the stem "job"
    // and an empty table the first file is "job0.clsi" and has id 1.
    std::string const stem =
        m_ownLayerStem ? m_layerStem : std::filesystem::path(mainName != nullptr ? mainName : "").stem().string();
    std::uint64_t const number = m_extensionTable.GetNumberOfEntries();
    std::string const name = stem + std::to_string(number) + ".clsi";
    auto file = std::make_unique<MFile>(kLayerFileBuffer);
    // The suffix belongs to the path on disk only. The extension table gets the bare name, and
    // that is what DetermineCurrentLayerFile opens.
    std::string const path = (std::filesystem::path(_MainFolder()) / name).string() + m_layerSuffix;
    // Noted before opening, so the list also holds a path whose opening failed.
    m_layerPaths.push_back(path);
    if (!file->OPEN_WRITE(path.c_str()))
    {
        m_writeFailed = true;
        return false;
    }
    m_ownLayerFile = std::move(file);
    m_layerFile = m_ownLayerFile.get();
    m_currentLayerFileId = std::int64_t(number) + 1;
    m_extensionTable.AddFileName(m_currentLayerFileId, StringConversion::ConvertNativeToUTF8(name));
    return true;
}

bool MCLFileIO::_SaveFooter()
{
    if (m_fileVersion < 5)
        return !m_writeFailed;
    _SaveTag(_GetEndTag(eLayers), true);
    // Taken after the end tag of the layers, because LoadLayer jumps here and expects the footer's
    // begin tag at once.
    m_footerPosition = m_mainFile->TELL();
    bool ok = _SaveTag(_GetBeginTag(eFooter), true) && _SaveTag(_GetBeginTag(eFileExtensionTable), true);
    if (ok && !m_extensionTable.WriteToFile(m_mainFile))
        m_writeFailed = true;
    ok = !m_writeFailed && _SaveTag(_GetEndTag(eFileExtensionTable), true) && _SaveTag(_GetBeginTag(eLayerTable), true);
    if (ok && !m_layerTable.WriteToFile(m_mainFile))
        m_writeFailed = true;
    ok = !m_writeFailed && _SaveTag(_GetEndTag(eLayerTable), true) && _SaveTag(_GetEndTag(eFooter), true) &&
         _SaveTag(_GetEndTag(eFile), true);
    if (!ok)
        return false;
    long long const end = m_mainFile->TELL();
    // Fills the two slots left by _SaveHeader: the upper 32 bits first, then the whole position,
    // of which LoadHeader uses the lower 32 bits. Position 4294967312 gives 1 and 4294967312, read
    // back as 1 shifted by 32 plus 16.
    if (!m_mainFile->SEEK(static_cast<long long>(m_footerSlotPosition), 0) || !WriteInt64(m_mainFile, m_footerPosition >> 32) ||
        !WriteInt64(m_mainFile, m_footerPosition) || !m_mainFile->SEEK(end, 0))
        m_writeFailed = true;
    return !m_writeFailed;
}

bool MCLFileIO::Read()
{
    if (m_destination == nullptr || !LoadHeader())
        return false;
    M2DSlice slice;
    // The loop has no layer count; it runs until LoadLayer fails, which for version 5 includes an
    // index past the end of the layer table.
    while (LoadLayer(slice, true))
    {
        M2DSlice* target = m_destination->AddSlicePosition(slice.GetZArea().z);
        if (target == nullptr)
            break;
        target->CopyFrom(slice, true);
    }
    return LoadFooter();
}

bool MCLFileIO::LoadHeader()
{
    if (m_mainFile == nullptr)
        return false;
    if (m_layerFile == nullptr)
        m_layerFile = m_mainFile;
    long long const start = m_mainFile->TELL();
    // Assumed for now so that _GetBeginTag yields the version 5 texts. If the file tag is not
    // found, the file is rewound, because older headers start directly with the text block.
    m_fileVersion = 5;
    if (_LoadTag(_GetBeginTag(eFile), true))
    {
        if (!_LoadTag(_GetBeginTag(eHeader), true))
            return false;
    }
    else if (!m_mainFile->SEEK(start, 0))
        return false;

    // The extra byte stays zero and ends the text for sscanf even when all 256 bytes are filled.
    char block[257];
    std::memset(block, 0, sizeof block);
    if (m_mainFile->READ(block, 256) != 256)
        return false;
    int version = 0;
    // Without a match the version stays 5. A negative number becomes 6 and is refused just below.
    if (std::sscanf(block, _GetHeaderTemplate().c_str(), &version) == 1)
        m_fileVersion = static_cast<std::uint64_t>(version < 0 ? 6 : version);
    if (m_fileVersion >= 6)
        return false;
    if (m_fileVersion <= 3)
        return true;
    // From version 4 on the header block is 512 bytes long, and this is its second half.
    if (m_mainFile->READ(block, 256) != 256)
        return false;
    if (m_fileVersion == 4)
        return true;
    std::int64_t high = 0, low = 0;
    if (!_Get(high, true) || !_Get(low, true))
        return false;
    // The mask is needed because the second number may carry the upper bits as well. The unsigned
    // types keep the shift well defined.
    m_footerPosition = static_cast<std::int64_t>((static_cast<std::uint64_t>(high) << 32) |
                                                 (static_cast<std::uint64_t>(low) & 0xffffffffu));
    if (!_LoadTag(_GetEndTag(eHeader), true))
        return false;
    return _ReadParameterSets();
}

bool MCLFileIO::_ReadBuildParam(MCLBuildParameters& set)
{
    std::int64_t id = 0, value = 0;
    if (!_Get(id, true) || !_Get(value, true))
        return false;
    long* field = ParameterField(set, id);
    if (field == nullptr)
        return false;
    *field = static_cast<long>(value);
    return true;
}

bool MCLFileIO::_ReadParameterSet(std::int64_t& index, MCLBuildParameters& set)
{
    std::int64_t count = 0;
    // Each parameter takes 16 bytes, an id and a value. Checking the count against the rest of the
    // file stops an absurd number before the loop starts.
    if (!_LoadTag(_GetBeginTag(eParameterSet), true) || !_Get(index, true) || !_Get(count, true) ||
        !CountFits(m_mainFile, count, 16))
        return false;
    for (std::int64_t i = 0; i < count; ++i)
        if (!_ReadBuildParam(set))
            return false;
    return _LoadTag(_GetEndTag(eParameterSet), true);
}

bool MCLFileIO::_ReadParameterSets()
{
    std::int64_t count = 0;
    if (!_LoadTag(_GetBeginTag(eParameterSets), true) || !_Get(count, true))
        return false;
    // "PARSET", index, count, "EO_PARSET": 31 bytes at least per set.
    if (count > 0 && !CountFits(m_mainFile, count, 31))
        return false;
    // Parsing the sets moves the main file on to the tag where LoadLayer starts.
    for (std::int64_t i = 0; i < count; ++i)
    {
        std::int64_t index = 0;
        MCLBuildParameters set;
        if (!_ReadParameterSet(index, set))
            return false;
    }
    return _LoadTag(_GetEndTag(eParameterSets), true);
}

bool MCLFileIO::LoadLayer(M2DSlice& slice, bool useLayerTable)
{
    if (m_mainFile == nullptr || m_layerFile == nullptr)
        return false;
    // LoadHeader refuses versions above 5, so an equality test is enough when reading.
    bool const v5 = m_fileVersion == 5;
    if (m_firstLayerPending)
    {
        if (v5)
        {
            if (!_LoadTag(_GetBeginTag(eLayers), true) || !_Get(m_layerCount, true))
                return false;
            // The tables stand behind the layers but are needed to find them. The footer is
            // therefore read ahead, and the file then returns to the first layer.
            long long const at = m_mainFile->TELL();
            if (m_footerPosition < 0 || !m_mainFile->SEEK(m_footerPosition, 0) || !_LoadFooter() ||
                !m_mainFile->SEEK(at, 0))
                return false;
        }
        m_currentLayerIndex = 0;
        m_firstLayerPending = false;
    }
    if (v5)
    {
        if (useLayerTable)
        {
            if (!DetermineCurrentLayerFile())
                return false;
        }
        else
        {
            // Without the table, layers are read one after another from the main file, so those in
            // separate layer files are not reached.
            _CloseLayerFile();
            m_layerFile = m_mainFile;
        }
    }
    if (!_LoadLayerRecord(slice))
        return false;
    // Advances only after a successful read, so the index names the next table entry.
    ++m_currentLayerIndex;
    return true;
}

bool MCLFileIO::DetermineCurrentLayerFile()
{
    MCLLayerTable::LayerDataEntry entry;
    if (!m_layerTable.GetLayerDataEntry(entry, m_currentLayerIndex))
        return false;
    // No seek takes place within the same file: reading goes on where the last layer ended, so the
    // layers of one file must lie in table order.
    if (entry.GetLayerFileId() == m_currentLayerFileId)
        return true;
    _CloseLayerFile();
    // The id -1 stands for the main file; other ids are looked up in the extension table.
    if (entry.GetLayerFileId() == -1)
        m_layerFile = m_mainFile;
    else
    {
        std::string name;
        if (!m_extensionTable.GetFileName(name, entry.GetLayerFileId()))
            return false;
        // Undoes the UTF-8 conversion made when the name was stored. The name check must follow
        // it, because the converted name is the one opened.
        name = StringConversion::ConvertUTF8ToTrevString(name);
        // A layer file lies beside the main file; a name that would lead elsewhere is refused.
        if (!IsBareFileName(name))
            return false;
        auto file = std::make_unique<MFile>(kLayerFileBuffer);
        std::string const path = (std::filesystem::path(_MainFolder()) / name).string();
        if (!file->OPEN_READ(path.c_str()))
            return false;
        m_ownLayerFile = std::move(file);
        m_layerFile = m_ownLayerFile.get();
    }
    // Needed after each change of file, since a newly opened file starts at 0 and the main file
    // may stand elsewhere.
    if (!m_layerFile->SEEK(entry.GetLayerOffsetInFile(), 0))
        return false;
    m_currentLayerFileId = entry.GetLayerFileId();
    return true;
}

bool MCLFileIO::LoadFooter()
{
    if (m_fileVersion <= 4)
        return true;
    // Reads the footer again, this time from where the layers in the main file ended. The tags
    // match only if those layers were read exactly to their end.
    return _LoadTag(_GetEndTag(eLayers), true) && _LoadFooter() && _LoadTag(_GetEndTag(eFile), true);
}

bool MCLFileIO::_LoadFooter()
{
    if (m_fileVersion <= 4)
        return true;
    // The chain follows the file's layout step by step and must mirror the order in _SaveFooter;
    // the first mismatch stops it.
    return _LoadTag(_GetBeginTag(eFooter), true) && _LoadTag(_GetBeginTag(eFileExtensionTable), true) &&
           m_extensionTable.ReadFromFile(m_mainFile) && _LoadTag(_GetEndTag(eFileExtensionTable), true) &&
           _LoadTag(_GetBeginTag(eLayerTable), true) && m_layerTable.ReadFromFile(m_mainFile) &&
           _LoadTag(_GetEndTag(eLayerTable), true) && _LoadTag(_GetEndTag(eFooter), true);
}
