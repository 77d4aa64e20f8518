#pragma once

#include "am/sliceio/I2DSliceIO.h"
#include "am/sliceio/M2DLFSectionIO.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

class M2DSliceContour;
class M2DSliceVectorBlock;
struct M2DSlicePoint;

// The CLF layer file of electron-beam machines ("Arcam Layer File", file-type code 49): a tree of LF-number
// sections (see M2DLFSectionIO) with a header describing the parts of the build, one layer section per
// layer in which each part's geometry is grouped into polygon clusters followed by one block of float
// coordinates, a seek table of every layer's file position, and an end marker. Lengths are millimetre floats
// (`units` internal units each) whatever resolution the writer is given, so that they read back as written.
//
// Writing needs the long property "PartID" and the string property "PartName" on every source. Reading
// hands "NumLayers", the extent ("MinX" ... "MaxZ", internal units) and "User Comment" to the target's
// properties and finds each layer through the seek table; the layer's polygons come back as contours
// (closed rings), vector blocks (polylines and hatch pairs) and points. Every size read is checked against
// what remains of its enclosing section and of the file before anything is read or allocated; a violation,
// a layer without z and a z or coordinate that is not finite or lies outside the internal coordinates fail
// that header or layer (HasReadError, GetLastError names it). The layers end where the seek table names
// no more of them.
class M2DSliceIO_clf : public I2DSliceIO, public M2DLFSectionIO
{
public:
    // One polygon of a layer: its type, form (0 closed ring, 1 open polyline, 2 pairs of hatch end points),
    // point count and the geometry it comes from (exactly one pointer set; none owns).
    struct PolygonData
    {
        std::int32_t type = 1;
        std::int32_t form = 0;
        std::int64_t pointCount = 0;
        M2DSliceContour const* contour = nullptr;
        M2DSliceVectorBlock const* vectorBlock = nullptr;
        M2DSlicePoint const* point = nullptr;
    };
    struct PolygonClusterType
    {
        enum Value : std::int32_t
        {
            Part = 0,
            Unused = 1,
            Support = 2
        };
    };
    // The clusters of one part in one layer, by cluster type.
    struct ModelPolygons
    {
        std::int64_t modelIndex = 0; // the part ID
        std::vector<std::vector<PolygonData>> clusters[3];
    };
    struct SeekTableEntry
    {
        float z = 0;               // file units
        std::int64_t position = 0; // file position of the layer section
    };
    // A part as the header describes it; the box in internal units.
    struct ModelInfo
    {
        std::int64_t id = 0;
        std::string name;
        std::int64_t xMin = std::numeric_limits<std::int64_t>::max();
        std::int64_t yMin = std::numeric_limits<std::int64_t>::max();
        std::int64_t zMin = std::numeric_limits<std::int64_t>::max();
        std::int64_t xMax = std::numeric_limits<std::int64_t>::min();
        std::int64_t yMax = std::numeric_limits<std::int64_t>::min();
        std::int64_t zMax = std::numeric_limits<std::int64_t>::min();
    };

    M2DSliceIO_clf();
    ~M2DSliceIO_clf() override;

    // The parts read from the header, by part ID.
    std::map<std::int64_t, ModelInfo> const& GetModelInfos() const { return m_modelInfos; }
    // The seek table: written entries while writing, loaded ones while reading.
    std::vector<boost::shared_ptr<SeekTableEntry>> const& GetSeekTable() const { return m_seekTable; }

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
    struct LoadedPolygon;

    // --- writing ---
    double _FileStep() const;
    bool _WriteSectionIdAndSize(long long id, long long size, long long& count, bool forced);
    bool _WriteLong(long value, long long expectedLength, long long& count, bool forced);
    bool _WriteFloat(float value, long long& count);
    bool _WriteData(void const* data, unsigned long bytes, long long& count);
    bool _WriteLongSub(long long id, long long value, long long& count);
    bool _WriteModelInfoSection(ISource2DSlices const* source, long long& count);
    // A sub-section of six floats: xMin, yMin, zMin, xMax, yMax, zMax.
    bool _WriteBoxFloats(long long id, float const values[6], long long& count);
    bool _GetModelIndex(ISource2DSlices const& source, long& index) const;
    bool _WriteLayerSection(float z, std::vector<ISource2DSlices const*> const& sources,
                            std::vector<M2DSlice const*> const& slices);
    bool _WritePolygonClusterSection(long modelIndex, PolygonClusterType::Value const& type,
                                     std::vector<PolygonData> const& cluster, long long& count);
    bool _WritePolygonData(PolygonData const& polygon, long long& count);
    bool _WriteCoordinates(std::vector<ModelPolygons> const& models, long long& count);
    bool _WritePolygonCoordinates(PolygonData const& polygon, long long& count);
    bool _WritePointCoordinate(long x, long y, long long& count);
    bool _WriteSeekTable();

    // --- reading ---
    bool _LoadSectionIdAndSize(SectionHeader& header, long long& remaining);
    bool _LoadFloat(float& value, long long& remaining);
    bool _LoadModelInfo(long long size);
    bool _LoadBoundingBox(std::int64_t box[6], long long& remaining);
    bool _LoadSeekTable(long long size);
    bool _ReadSeekTableEntry(long long size, SeekTableEntry& entry);
    bool _LoadLayer(long long size, MLayerInput& input);
    bool _LoadPolygonCluster(std::vector<LoadedPolygon>& polygons, long long size);
    bool _LoadPolygonData(LoadedPolygon& polygon, long long size);
    // Reads the polygon's points and hands them to the input as a contour, vector block or point.
    bool _LoadPolygonGeometry(LoadedPolygon const& polygon, double s, MLayerInput& input);
    bool _FetchLayer(MLayerInput& input);
    bool _HasMoreLayers();
    bool _ReadEofSection();
    // Reads one number field of `size` bytes and skips what the number leaves of it.
    bool _LoadNumberField(long long size, long long& value);

    std::map<std::int64_t, ModelInfo> m_modelInfos;
    std::int64_t m_seekTablePosition = 0;
    std::int64_t m_seekTablePointerPosition = 0;
    std::vector<boost::shared_ptr<SeekTableEntry>> m_seekTable;
    std::set<std::int64_t> m_layerPositions; // the positions of m_seekTable, for the lookup per layer
};
