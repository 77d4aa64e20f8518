#pragma once

#include "common/filesystem/MFile.h"
#include "common/filesystem/WriteBack.h"
#include "slices/slicedata/ISource2DSlices.h"
#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceDataItems.h"
#include "slices/slicedata/M2DSliceVectorTypeInfo.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

// The reader and writer of one layer-file format. The public operations are template methods: each checks
// the file state, does the bookkeeping every format shares (units, extent, layer count, layer thickness) and
// then calls one protected hook of the format. Failures are false results; nothing is thrown by this class
// itself (exceptions of the file layer and the slice model pass through, except while a layer is read or
// scanned: there they fail the read).
//
// Files opened for writing are saved atomically: the bytes go to a temporary file beside the target, which
// CloseFile renames over the target only when every write, the flush, the close and the format's closing
// hook succeeded. A failed or abandoned file leaves no partial file and keeps an earlier one.
class I2DSliceIO
{
public:
    enum MOpenMode : std::int32_t
    {
        Read = 0,
        Write = 1
    };

    struct ReadOptions
    {
        bool contoursAsVectors = false;     // hand every polyline read to the layer input as single vectors
        bool openContoursToVectors = false; // move a layer holding an open contour into the vector layer
    };

    struct WriteOptions
    {
        bool writeEmptyLayers = false; // empty slices also take part in the extent and z checks
    };

    // The length units, layer bookkeeping and extent of a file; copied as one block by SetIoProperties.
    struct M2DSliceContainerIOProperties
    {
        std::int64_t units = 0;          // internal units per file length unit (millimetre or inch)
        std::int64_t resolution = 1;     // file coordinate steps per file length unit
        std::int64_t layerThickness = 0; // greatest common divisor of the z steps written so far
        std::int64_t layerCount = 0;     // layers written or announced
        std::int64_t xMin = std::numeric_limits<std::int64_t>::max(); // XY extent, internal units
        std::int64_t xMax = std::numeric_limits<std::int64_t>::min();
        std::int64_t yMin = std::numeric_limits<std::int64_t>::max();
        std::int64_t yMax = std::numeric_limits<std::int64_t>::min();
        std::int64_t zFirst = std::numeric_limits<std::int64_t>::max(); // z of the first layer
        std::int64_t zLast = std::numeric_limits<std::int64_t>::min();  // z of the last layer
        std::int64_t hatchDistanceX = 0; // hatch distances some headers carry, internal units
        std::int64_t hatchDistanceY = 0;
    };

    // A layer that holds nothing but its height: its z (internal units) and the file position of its start
    // (as _TellFilePos gives it).
    struct HeightOnlyLayer
    {
        std::int64_t z = 0;
        long long position = 0;
    };

    // The measures of one layer, gathered without building it.
    struct M2DSliceContainerScanInfo
    {
        std::int64_t xMin = std::numeric_limits<std::int64_t>::max(); // extent, internal units
        std::int64_t xMax = std::numeric_limits<std::int64_t>::min();
        std::int64_t yMin = std::numeric_limits<std::int64_t>::max();
        std::int64_t yMax = std::numeric_limits<std::int64_t>::min();
        std::int64_t z = std::numeric_limits<std::int64_t>::min(); // set by the format
        double length = 0;          // total length of the layer's contours, internal units
        double area = 0;            // net area: outer contours add, inner ones subtract
        std::int64_t position = -1; // file position of the layer; -1 when the format gives none
        bool positionGiven = false; // the format reported the position itself
    };

    class MLayerInput;
    class MLayerScanner;
    class MLayerReader;

    I2DSliceIO();
    virtual ~I2DSliceIO();
    I2DSliceIO(I2DSliceIO const&) = delete;
    I2DSliceIO& operator=(I2DSliceIO const&) = delete;

    // --- Configuration (no checks, no hook) ---
    void SetReadOptions(ReadOptions const& options) { m_readOptions = options; }
    void SetWriteOptions(WriteOptions const& options) { m_writeOptions = options; }
    ReadOptions const& GetReadOptions() const { return m_readOptions; }
    WriteOptions const& GetWriteOptions() const { return m_writeOptions; }
    void SetIoProperties(M2DSliceContainerIOProperties const& properties) { m_properties = properties; }
    M2DSliceContainerIOProperties const& GetIoProperties() const { return m_properties; }
    void SetFileType(unsigned short type) { m_fileType = type; }
    unsigned short GetFileType() const { return m_fileType; }
    // The file object (the container changes its buffer size through it).
    MFile& GetFile() { return m_file; }

    // --- Template methods ---

    // Stores name and mode and opens the file (Write: a temporary file beside `name`; Read: `name`), then
    // _OpenFile. False for another mode or a failed open.
    bool OpenFile(std::string const& name, MOpenMode mode);
    // Closes the file, then _CloseFile. A file written is renamed over its target only when nothing failed;
    // otherwise it is removed. False when the close, the hook, a write or the rename failed.
    bool CloseFile();
    // Closes and removes a file being written without touching the target (also done by the destructor).
    void AbandonFile();
    // Gate: open for writing, sources not empty, units the millimetre or inch count of internal units,
    // resolution above 0. Stores units and resolution, then _WriteHeader.
    bool WriteHeader(std::vector<ISource2DSlices const*> const& sources, long units, long resolution);
    bool WriteHeaderPerSliceContainer(unsigned long index) { return _WriteHeaderPerSliceContainer(index); }
    // One layer of the merged sources: checks, extent, layer count and thickness, then _WriteLayer.
    bool WriteLayer(std::vector<ISource2DSlices const*> const& sources, M2DSliceConstDataItems const& items);
    bool WriteFooter(std::vector<ISource2DSlices const*> const& sources);
    // False when the header cannot be read (HasReadError() is then true and GetLastError() says why).
    bool ReadHeader(ITarget2DSlices* target);
    // Clears the slice, reads the next layer and cleans it up. False at the end of the layer data and for a
    // layer that cannot be read; HasReadError() tells the two apart. A layer whose z does not rise above
    // that of the layer read or scanned before it fails too (the targets keep one layer per z). Once a read
    // failed, every later ReadLayer and ScanLayer fails until the file is opened again.
    bool ReadLayer(M2DSlice& slice, ITarget2DSlices* target, bool flag);
    // For a reader that keeps an empty layer as its height alone: takes the layers from the read position
    // on that the format can tell at once hold nothing but their height, at most `max`, as if each had
    // been read (counted, its z checked to rise), and replaces `layers` by them. False when it took none:
    // the next layer is then read with ReadLayer or ScanLayer, which also tell the end of the layers and
    // a damaged layer; and false, with HasReadError(), when a layer taken does not rise (`layers` then
    // holds the ones before it).
    bool TakeHeightOnlyLayers(std::vector<HeightOnlyLayer>& layers, std::size_t max, ITarget2DSlices* target,
                              bool flag);
    // The measures of the next layer without building it; the file is left behind that layer. Ends and
    // fails as ReadLayer does.
    bool ScanLayer(M2DSliceContainerScanInfo& info, ITarget2DSlices* target, bool flag);
    // The same scan, for a caller that will read the layer afterwards: a format that parses its layers
    // once builds the layer into `built` while it measures it (cleared first, then filled and cleaned up
    // as ReadLayer(built, target, readFlag) would; the formats that build while scanning read a layer alike
    // whatever the flag), and `isBuilt` tells whether it did. Formats that do not leave `built` empty and
    // `isBuilt` false, and the caller reads the layer later.
    bool ScanLayer(M2DSliceContainerScanInfo& info, ITarget2DSlices* target, bool flag, M2DSlice& built,
                   bool& isBuilt);
    bool ReadFooter(ITarget2DSlices* target);
    // For a reader that seeks to layers out of order: the next layer read is counted as layer `index`
    // (from 0) in messages, and its z is not compared with the layer read before.
    void SetNextLayerIndex(std::int64_t index);

    // True once a write failed for a reason the format reported (a bad value of the job); such a file is
    // not kept. GetLastError() names the reason (empty when none).
    bool HasWriteError() const { return !m_writeError.empty(); }
    // True once the file being read turned out to be damaged (its header, a layer or its footer); the
    // reason, naming the layer and its file position, is GetLastError().
    bool HasReadError() const { return !m_readError.empty(); }
    std::string const& GetLastError() const { return m_writeError.empty() ? m_readError : m_writeError; }
    // HasWriteError, or the file layer recorded a failed transfer since the file was opened.
    bool HasWriteFailure() { return HasWriteError() || (m_file.IS_OPEN() && m_file.GET_RESULT() != 0); }

    virtual long long _TellFilePos() { return m_file.TELL(); }
    virtual bool _SeekFilePos(long long position) { return m_file.SEEK(position, 0); }

protected:
    virtual bool _OpenFile(std::string const& name, MOpenMode mode) = 0;
    virtual bool _CloseFile() = 0;
    virtual bool _WriteHeader(std::vector<ISource2DSlices const*> const& sources) = 0;
    virtual bool _WriteHeaderPerSliceContainer(unsigned long index);
    virtual bool _WriteLayer(std::vector<ISource2DSlices const*> const& sources, long z,
                             M2DSliceConstDataItems const& items) = 0;
    virtual bool _WriteFooter(std::vector<ISource2DSlices const*> const& sources) = 0;
    virtual bool _ReadHeader(ITarget2DSlices* target) = 0;
    virtual bool _ReadLayer(M2DSlice& slice, ITarget2DSlices* target, bool flag) = 0;
    virtual bool _ScanLayer(M2DSliceContainerScanInfo& info, ITarget2DSlices* target, bool flag) = 0;
    virtual bool _ReadFooter(ITarget2DSlices* target) = 0;
    // The road of TakeHeightOnlyLayers: a format that can tell cheaply that layers from the read position
    // on hold nothing but their height appends up to `max` of them to `layers` (empty on entry) and leaves
    // the read position behind the last one taken. It stops at the first layer that holds more, cannot be
    // told at once or is damaged, and at the end of the layers; those are left to _ReadLayer and
    // _ScanLayer, with the read position where that layer starts. The default takes none.
    virtual void _TakeHeightOnlyLayers(ITarget2DSlices* target, bool flag,
                                       std::vector<HeightOnlyLayer>& layers, std::size_t max);

    // For a format's _ScanLayer: the slice to build the layer into while scanning, or null when the caller
    // only wants the measures. A format that built the layer into it says so with _SetScanBuilt(true).
    M2DSlice* _GetScanSlice() const { return m_scanSlice; }
    void _SetScanBuilt(bool built) { m_scanBuilt = built && m_scanSlice != nullptr; }
    // Where the layer readers of this format gather the vectors of a block (see MLayerReader): one room for
    // all layers, so that it is allocated once.
    std::vector<M2DSliceVector>& _LayerVectorRoom() { return m_layerVectorRoom; }

    // Records the first reason why the file being written cannot be kept.
    void _SetWriteError(std::string const& message);
    // Records the first reason why the file being read is damaged, named after the layer under way ("layer
    // 3 at byte 1234: ...", or "header: ..." before the first layer); returns false for the caller's
    // convenience.
    bool _FailRead(std::string const& reason);
    // As _FailRead, with `reason` in place of any reason recorded before.
    bool _FailReadInstead(std::string const& reason)
    {
        m_readError.clear();
        return _FailRead(reason);
    }
    // The path the bytes really go to (the temporary file while writing), for formats that reopen the file
    // to patch their header inside _CloseFile.
    std::string const& _GetFilePath() const { return m_filePath; }
    std::string const& _GetFileName() const { return m_fileName; }
    MOpenMode _GetMode() const { return m_mode; }

    // Pointers to the slices that `items` refers to, one per source at this z, in order.
    void _GetSlicesFromItems(M2DSliceConstDataItems const& items, std::vector<M2DSlice const*>& slices) const;
    // Writes value as exactly `width` characters, then suffix and a NUL. out holds width + strlen(suffix)
    // + 1.
    void _ConvertDoubleToTextValue(char* out, double value, unsigned long width, char const* suffix) const;
    // Reads an unsigned decimal number (a ',' or '.' fraction allowed); false when the file ends first.
    bool _ReadTextValue(float& value);

    MFile m_file{MFile::DefaultBufferSize};
    M2DSliceContainerIOProperties m_properties;
    ReadOptions m_readOptions;
    WriteOptions m_writeOptions;

private:
    void _RemoveTemporary();
    // After a layer is written to a save that replaces a file: hands what was written since the last time
    // to the disk when it is due. False when the file's buffer cannot be written out.
    bool _WriteBehind();
    // Before a layer is read or scanned: false when the file is not open for reading or already failed;
    // otherwise notes where the layer starts.
    bool _StartLayer();
    // After it: false when the hook failed (the end of the layers or a damaged layer) or the z does not
    // rise; otherwise counts the layer.
    bool _EndLayer(bool read, std::int64_t z);
    // The clean-up of a layer read: open contours to vectors when asked, point reduction, orientation.
    void _CleanUpLayer(M2DSlice& slice) const;

    MOpenMode m_mode = Read;
    std::string m_fileName;   // the path given to the last OpenFile
    std::string m_filePath;   // the path opened (temporary while writing)
    bool m_temporary = false; // m_filePath is a temporary file that is not yet renamed
    std::string m_writeError;
    std::string m_readError;
    // The layer being read: its index, its file position (-1 while the header is read) and the z of the
    // layer before it (none after an open or a seek).
    std::int64_t m_layerIndex = 0;
    long long m_layerPosition = -1;
    bool m_havePreviousZ = false;
    std::int64_t m_previousZ = 0;
    unsigned short m_fileType = 0;
    // The slice a scan under way may build its layer into (see ScanLayer), and whether it did.
    M2DSlice* m_scanSlice = nullptr;
    bool m_scanBuilt = false;
    std::vector<M2DSliceVector> m_layerVectorRoom;
    TrevSDK::FileIO::FileSystem::WriteBehind m_writeBehind; // of a save over an existing file
};
