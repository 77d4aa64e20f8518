#pragma once
// The Concept Laser slice file, versions 1 to 5: writing a slice source into it (with layer files and a
// trace file beside it) and reading it back into a slice stack.

#include "am/buildprocessing/cl/MCLFileTables.h"
#include "am/buildprocessing/cl/MCLParameterMaps.h"
#include "am/machines/cl/MCLParameters.h"
#include "slices/slicedata/M2DSliceDataItems.h"

#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class ISource2DSlices;
class M2DSlice;
class M2DSliceStack;
class MFile;

namespace TrevSDK::Common
{
class IProgressDelegate;
}

// One object serves one file in one direction. Writing: set the main file (open for writing), the
// layer file (the same file), the parameters, the maps (optional), the slice source and the version,
// then call Write once. Reading: set the main and layer file (open for reading) and the destination,
// then call Read. The caller owns and closes the main file; a layer file the object opened itself is
// closed by it. Not thread-safe.
class MCLFileIO
{
public:
    enum eMCLTagType : std::int32_t
    {
        eFile = 0,
        eHeader,
        eParameterSets,
        eParameterSet,
        eLayers,
        eLayer,
        eBorder,
        eContour,
        eIncrementalOffsets,
        eQuadrant,
        eSkin,
        eCore,
        eIslands,
        eIsland,
        eDataBlocks,
        eDataBlock,
        eSupport,
        eFooter,
        eFileExtensionTable,
        eFileInfo,
        eLayerTable
    };

    enum eMCLParameterID : std::int32_t
    {
        eLaserPower = 0,
        eLaserSpeed,
        eLaserExposureTime,
        eLaserOnDelay,
        eLaserOffDelay,
        eLaserJumpDelay,
        eLaserMarkDelay,
        eLaserPolygonDelay,
        eLaserJumpDelayMin,
        eLaserFocus,
        eLaserSaturationTime,
        eLaserJumpDelayMax
    };

    enum eMCLEntityTypeCode : std::int32_t
    {
        eEntitySliceBorder = 0,
        eEntityBeamCompensatedBorder = 1,
        eEntityOffsetInside = 2,
        eEntityOffsetOutside = 3,
        eEntitySupport = 4,
        eEntityHatch = 5,
        eEntityDownSkinHatch = 6,
        eEntityUpSkinHatch = 7,
        eEntityPoints = 8
    };

    enum eMCLAreaCode : std::int32_t
    {
        eAreaNone = 0,
        eAreaCore = 1,
        eAreaSkin = 2
    };

    // The payload of the writer's progress notification.
    struct ProgressInfo
    {
        std::uint64_t slice = 0;     // the slice just handled
        std::uint64_t numSlices = 0; // slices of the source
        static std::string GetNotificationID() { return "TrevStlSlicer.MCLFileIO.Write"; }
    };

    // What the trace file lists of one written layer.
    struct TraceInfoSlice
    {
        struct DataBlock
        {
            std::int32_t kind = 0;          // 0 vector block, 1 point block
            std::int64_t count = 0;         // vectors or points
            std::int32_t model = -1;        // IndexModel
            std::int32_t component = -1;    // IndexAssemblyItem
            std::int32_t scanningIndex = -1; // file parameter-set index
        };
        double z = 0.0; // mm
        std::vector<DataBlock> blocks;
    };

    // The largest quadrant count and offset count a layer record can hold (signed 16-bit loops).
    static constexpr std::int64_t kMaxRecordCount = 32767;

    MCLFileIO();
    ~MCLFileIO();
    MCLFileIO(MCLFileIO const&) = delete;
    MCLFileIO& operator=(MCLFileIO const&) = delete;

    // No check of the value; 5 unless set.
    void SetFileVersion(std::uint64_t version) { m_fileVersion = version; }
    std::uint64_t GetFileVersion() const { return m_fileVersion; }
    void SetSliceSource(ISource2DSlices const* source) { m_source = source; }
    void SetSliceDestination(M2DSliceStack* destination) { m_destination = destination; }
    // The main file, opened by the caller and owned by it.
    void SetMainFile(MFile* file) { m_mainFile = file; }
    // The layer file; the caller sets it to the main file.
    void SetLayerFile(MFile* file);
    void SetParameters(MCLParameters const* parameters) { m_parameters = parameters; }
    // Whether any part of the build is support (it adds an entry to the header's summary).
    void SetSupport(bool support) { m_support = support; }
    // The maps are not owned and must outlive Write.
    void SetMapParametersPostprocessing(MCLVectorTypeToPostprocessParameterMap const* map) { m_postMap = map; }
    void SetMapParametersScanning(MCLVectorTypeToScanningParameterMap const* map) { m_scanMap = map; }
    void SetMapNames(MCLVectorTypeToNameMap const* map) { m_nameMap = map; }
    // Layer files take their names (as the extension table records them) from this stem instead of the
    // main file's, and each is written at its name followed by the suffix until the caller renames it.
    void SetLayerFileNaming(std::string stem, std::string temporarySuffix)
    {
        m_layerStem = std::move(stem);
        m_layerSuffix = std::move(temporarySuffix);
        m_ownLayerStem = true;
    }
    // The paths at which Write opened (or tried to open) layer files, in order.
    std::vector<std::string> const& GetLayerFilePaths() const { return m_layerPaths; }

    // Writes the whole file. False without a source or parameters (nothing written), when cancelled (the
    // file is completed with the layers written so far), when a count is beyond the format, and when a
    // write, seek or close fails or a layer file cannot be made (writing stops there).
    bool Write(std::shared_ptr<TrevSDK::Common::IProgressDelegate> const& progress);
    // Reads the whole file into the destination; false when the header or the footer fails.
    bool Read();
    bool LoadHeader();
    // Reads the next layer into slice (emptied first); false at the end or on a format error.
    bool LoadLayer(M2DSlice& slice, bool useLayerTable);
    bool LoadFooter();

    bool CreateNewLayerOutputFileIfNeeded();
    bool DetermineCurrentLayerFile();

    // The file's type codes of a type info (entity code left as passed for General and the types after
    // HatchingUp), and the type info the reader makes of them.
    static void ConvertVectorTypeInfoToMCLTypeInfo(M2DSliceVectorTypeInfo const& info, std::int32_t& entity,
                                                   std::int32_t& area);
    static void ConvertMCLTypeInfoToVectorTypeInfo(std::int32_t entity, std::int32_t area, M2DSliceVectorTypeInfo& info);
    static bool _IsVectorCode(std::int32_t entity) { return entity != eEntityPoints; }
    static bool _IsPointType(std::int32_t entity) { return entity == eEntityPoints; }
    static std::int64_t _DetermineScanningParameterIndex(M2DSliceVectorTypeInfo const& info, std::int64_t set, bool points);
    // A file parameter-set index as text: set number, "/", kind name.
    std::string _ConvertFileScanningParameterIndexToDataModelParameterIndex(std::int64_t index) const;
    static std::string _GetHeaderTemplate() { return "CONCEPT Laser Slice File version %04d;"; }
    std::string _GetBeginTag(eMCLTagType kind) const;
    std::string _GetEndTag(eMCLTagType kind) const;

    MCLFileExtensionTable const& GetFileExtensionTable() const { return m_extensionTable; }
    MCLLayerTable const& GetLayerTable() const { return m_layerTable; }
    std::int64_t GetFooterPosition() const { return m_footerPosition; }
    // For the split rule: the layer count and the size of the last layer record written.
    void _SetSplitState(std::int64_t layerCount, std::int64_t lastLayerSize)
    {
        m_layerCount = layerCount;
        m_lastLayerSize = lastLayerSize;
    }

private:
    using Contours = std::vector<M2DSliceContour const*>;

    // Primitives; writes record the first failure and stop the run.
    bool _Put(std::int64_t value, bool toMainFile = false);
    bool _PutByte(unsigned char value);
    bool _Get(std::int64_t& value, bool fromMainFile = false);
    bool _SaveTag(std::string const& tag, bool toMainFile);
    bool _LoadTag(std::string const& tag, bool fromMainFile);
    bool _Patch(std::int64_t at, std::int64_t value);
    MFile* _File(bool main) const { return main ? m_mainFile : m_layerFile; }

    // Container.
    void _InitExremes();
    bool _SaveHeader();
    void _AddScanningParametersToHeader(std::string& text, std::uint64_t& remaining) const;
    void _AddUpdateID(std::string& text, std::uint64_t& remaining) const;
    bool _SaveParameterSets();
    bool _SaveParameterSet(std::int64_t index, MCLBuildParameters const& set);
    bool _SaveBuildParam(eMCLParameterID id, MCLBuildParameters const& set);
    bool _ReadParameterSets();
    bool _ReadParameterSet(std::int64_t& index, MCLBuildParameters& set);
    bool _ReadBuildParam(MCLBuildParameters& set);
    bool _SaveLayer(M2DSliceConstDataItems const& items);
    bool _SaveFooter();
    bool _LoadFooter();
    void _CloseLayerFile();
    std::string _MainFolder() const;

    // Layer records.
    bool _SaveLayerRecord(M2DSliceConstDataItems const& items);
    bool _SaveBorder(Contours const& contours, std::int32_t entity);
    bool _SaveContour(M2DSliceContour const& contour, std::int32_t entity);
    bool _SaveIncrementalOffsets(M2DSlice const& slice);
    bool _SaveSupport(M2DSlice const& slice);
    bool _SaveQuadrants(M2DSlice const& slice, std::int64_t nx, std::int64_t ny);
    bool _SaveSkinCore(Contours const& contours, eMCLTagType kind);
    bool _SaveIsland(Contours const& contours);
    bool _SaveIslandGroups(Contours const& contours, std::int64_t& count);
    bool _SaveIslands(Contours const& skin, Contours const& core);
    bool _SaveDataBlocks(M2DSliceConstDataItems const& items);
    bool _SaveVectorBlock(M2DSliceVectorBlock const& block, bool& skipped);
    bool _SavePointBlock(M2DSlicePointBlock const& block, bool& skipped);
    std::int64_t _ScanningSetOf(M2DSliceVectorTypeInfo const& info) const;
    void _TraceBlock(M2DSliceVectorTypeInfo const& info, std::int32_t kind, std::int64_t count, std::int64_t index);

    bool _LoadLayerRecord(M2DSlice& slice);
    bool _LoadBorder(M2DSliceContourLayer& layer, bool markOuter);
    bool _LoadContour(M2DSliceContour& contour);
    bool _LoadIncrementalOffsets(M2DSliceContourLayer& areas);
    bool _LoadSupport(M2DSliceContourLayer& areas);
    bool _LoadQuadrants(M2DSliceContourLayer& areas, std::uint64_t count);
    bool _LoadSkinCore(M2DSliceContourLayer& layer, eMCLTagType kind);
    bool _LoadIsland(M2DSliceContourLayer& layer);
    bool _LoadIslands(M2DSliceContourLayer& areas);
    bool _LoadDataBlocks(M2DSliceVectorLayer& vectors, M2DSlicePointLayer& points);

    // Trace file.
    bool _TracingOn() const;
    void _OpenTraceFile();
    void _SaveTraceFilePartIndices();
    void _SaveTraceFileProcessingParameters();
    void _SaveTraceFilePartsAndComponentsProcessingParameters();
    void _SaveTraceFileScanningParameters();
    void _SaveTraceFilePartsAndComponentsScanningParameters();
    void _SaveTraceFileSlices();
    void _SaveTraceFileSliceInfo(std::uint64_t index, TraceInfoSlice const& slice);
    void _SaveTraceFileSliceInfoBlock(TraceInfoSlice::DataBlock const& block);
    void _CloseTraceFile();
    std::string _TraceName(M2DSliceVectorTypeInfo const& key) const;

    ISource2DSlices const* m_source = nullptr;
    M2DSliceStack* m_destination = nullptr;
    MFile* m_mainFile = nullptr;
    MFile* m_layerFile = nullptr;
    std::unique_ptr<MFile> m_ownLayerFile;   // the layer file when it is not the main file
    std::uint64_t m_footerSlotPosition = ~std::uint64_t(0);
    std::int64_t m_footerPosition = -1;
    std::int64_t m_currentLayerFileId = -1;
    std::int64_t m_lastLayerSize = 0;
    std::int64_t m_layerCount = 0;
    MCLParameters const* m_parameters = nullptr;
    MCLParameters m_sourceParameters;        // the source's "CLParameters", when it carries them
    bool m_support = false;
    std::uint64_t m_fileVersion = 5;
    bool m_firstLayerPending = true;
    std::uint64_t m_currentLayerIndex = 0;
    MCLFileExtensionTable m_extensionTable;
    std::string m_layerStem;
    std::string m_layerSuffix;
    bool m_ownLayerStem = false;
    std::vector<std::string> m_layerPaths;
    MCLLayerTable m_layerTable;
    std::int64_t m_extremes[6] = {0, 0, 0, 0, 0, 0}; // min x, y, z, max x, y, z
    MCLVectorTypeToPostprocessParameterMap const* m_postMap = nullptr;
    MCLVectorTypeToScanningParameterMap const* m_scanMap = nullptr;
    MCLVectorTypeToNameMap const* m_nameMap = nullptr;
    std::map<M2DSliceVectorTypeInfo, std::set<std::int64_t>> m_scanningUse;
    std::map<M2DSliceVectorTypeInfo, std::set<std::int64_t>> m_postProcessUse;
    std::vector<MCLBuildParameters> m_writtenSets;
    std::vector<TraceInfoSlice> m_traceSlices;
    std::ofstream m_trace;
    bool m_writeFailed = false;              // a write, seek or layer file failed: stop writing
};
