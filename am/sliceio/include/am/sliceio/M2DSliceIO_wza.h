#pragma once

#include "am/sliceio/I2DSliceIO.h"

#include "slices/slicedata/M2DSliceBlocks.h"

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

class M2DSliceVectorBlock;

// The wza layer file (code 54): the magic "SiAMODeL", a header with the date, the layer thickness and the
// parts, one "SLC" record per layer thickness step (empty records fill gaps), in each record groups
// ("WRZ") of vector blocks per part with the part's scan values, and at the end the MD5 digest of all
// bytes before it as 32 upper-case hexadecimal characters. Little-endian; coordinates are millimetres as
// 32-bit floats.
//
// Writing goes through the framework's file and atomic save; the layer thickness is the sources' slice
// thickness (0: no filler records), record k lies at z (k + 1) * thickness, and the parts come from the
// sources' "PartId" and "PartName" unless SetParts gave them. A failed write, a coordinate outside 32 bits
// or a text holding a NUL fails the file. Reading checks the digest, the data length and every count and
// length against what remains of its group, record and file, and refuses non-finite floats.
class M2DSliceIO_wza : public I2DSliceIO
{
public:
    struct ScanValues
    {
        float focus = 0;
        float speed = 0;
        float power = 0;
        std::int32_t geometryType = 0;
    };

    struct WZAPartStructure
    {
        std::int32_t id = 0;
        std::string name;
        std::map<long, ScanValues> scanValues; // by the blocks' IndexProcessParameters
    };

    static std::string const PART_ID; // "PartId"
    static constexpr char PREAMBLE[] = "SiAMODeL";
    static constexpr char SLICE_MARKER[] = "SLC";
    static constexpr char PART_MARKER[] = "WRZ";
    static constexpr char SPEED_CODE = 'S';
    static constexpr char POWER_CODE = 'P';
    static constexpr char FOCUS_CODE = 'F';
    static constexpr char GEOMETRY_CODE = 'G';
    static constexpr char CONTINOUSE_LINE_CODE = 'M';
    static constexpr char DISJOINED_LINE_CODE = 'H';
    static constexpr std::uint32_t Version = 1000;
    static constexpr std::size_t DigestBytes = 32;

    M2DSliceIO_wza();
    ~M2DSliceIO_wza() override;

    // The parts of the next file written; empty: taken from the sources.
    void SetParts(std::list<WZAPartStructure> const& parts) { m_parts = parts; }
    std::list<WZAPartStructure> const& GetParts() const { return m_parts; }
    // The scan values of part `id` (made when missing) under a parameter index.
    void SetScanValues(std::int32_t id, long index, ScanValues const& values);
    void SetFirstText(std::string const& text) { m_firstText = text; }
    void SetSecondText(std::string const& text) { m_secondText = text; }
    std::string const& GetFirstText() const { return m_firstText; }
    std::string const& GetSecondText() const { return m_secondText; }
    // The layer thickness, internal units: of the sources while writing, of the file after reading.
    long GetLayerThickness() const { return m_layerThickness; }

    static bool _IsJoinedPath(M2DSliceVectorBlock const* block);
    static e2DSliceVectorType _WZAGeometryTypeToInternalVectorType(unsigned int code);
    // Days, with fraction, from 1 January 2000 00:00 local time to `seconds` since the epoch.
    static double _DateToDouble(long seconds);

protected:
    bool _OpenFile(std::string const& name, MOpenMode mode) override;
    bool _CloseFile() override;
    bool _WriteHeader(std::vector<ISource2DSlices const*> const& sources) override;
    bool _WriteLayer(std::vector<ISource2DSlices const*> const& sources, long z,
                     M2DSliceConstDataItems const& items) override;
    bool _WriteFooter(std::vector<ISource2DSlices const*> const& sources) override;
    bool _ReadHeader(ITarget2DSlices* target) override;
    bool _ReadLayer(M2DSlice& slice, ITarget2DSlices* target, bool flag) override;
    bool _ScanLayer(M2DSliceContainerScanInfo& info, ITarget2DSlices* target, bool flag) override;
    bool _ReadFooter(ITarget2DSlices* target) override;

private:
    // Writing.
    bool _WriteText(std::string const& text);
    bool _WriteBlock(M2DSliceVectorBlock const& block, std::int64_t part);
    bool _Patch(long long at, std::uint32_t value);
    bool _WriteDigest();

    // Reading.
    bool _CheckDigest(long long size);
    struct RecordCursor;
    bool _FetchRecord(MLayerInput& input, std::int64_t& z);
    bool _LoadRecord(MLayerInput& input, RecordCursor& cursor);
    bool _LoadEntries(MLayerInput& input, RecordCursor& cursor, std::int32_t part, bool grouped);

    std::list<WZAPartStructure> m_parts;
    std::list<WZAPartStructure> m_fileParts; // those of the file under way
    float m_writeUnits = 1;                  // internal units per millimetre while writing
    std::string m_recordOut;                 // the record being written
    std::vector<float> m_points;             // the points of the block being written
    std::string m_firstText, m_secondText;
    long m_layerThickness = 0;
    long m_currentZ = 0;
    long m_layerCount = 0;
    long long m_layerCountPosition = 0;
    long long m_dataLengthPosition = 0;
    long long m_dataStart = 0;
    long long m_dataEnd = 0;                  // reading: where the digest begins
    std::int64_t m_nextRecord = 0;            // reading: the index of the record at the read position
    std::map<long long, std::int64_t> m_recordAt; // reading: record index by file position, from the scan
    std::vector<char> m_record;                   // reading: the content of the record under way
    std::vector<float> m_coordinates;             // reading: the points of the entry under way
};
