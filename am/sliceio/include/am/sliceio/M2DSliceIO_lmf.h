#pragma once

#include "am/sliceio/I2DSliceIO.h"

#include "slices/slicedata/M2DSliceBlocks.h"
#include "slices/slicedata/M2DSliceContour.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class I2DSliceOperatorSort;
class M2DSliceVectorBlock;

// The lmf layer file of metal build processors: an XML header (bounds, parts, attribute declarations)
// followed by binary layer sections in which every contour and every hatch block carries its laser
// attributes (power, speed, focus, part id and further ones). All binary values are little-endian; every
// record is a 2-byte id, a 4-byte payload length and the payload.
//
// Writing: origin and material are XML-escaped. A value a field cannot hold (a record over the 4-byte
// length, a z outside 32 bits, a file step below one internal unit) fails the file with a reason.
// Contours are written as rings without their closing point, so open contours read back closed.
//
// Reading: the header is searched within its first MiB; a "Zunit" missing or 0 fails it. Layers missing
// between two z values are reported as empty filler layers (none when "LayerThickness" is 0 or less; at
// most MaxFillers per file). Every record length is checked against its section and the file. Each layer
// starts from the laser attributes in force where it begins in the file, so layers can be loaded in any
// order; the distinct attribute combinations become the target's "ScanParametersGeneric" list in file
// order, and a contour's blocks carry the part id as IndexModel and the combination's position as
// IndexPostProcessParameters.
//
// A scan that builds its layers parses runs of them on worker threads, each worker with a reader of its
// own on the file, and takes them in file order: the attribute state, the numbering of the combinations and
// the fillers are settled while taking, so the slices, lists and failures are those of one thread.
class M2DSliceIO_lmf : public I2DSliceIO
{
public:
    static constexpr std::int64_t MaxFillers = 100000;
    static constexpr long long MaxHeaderBytes = 1 << 20;
    static constexpr std::size_t MaxParameterSets = 32767;

    // Attribute id to value; a value is a float or (integer) a long.
    class LmfVectorAttributes
    {
    public:
        struct Value
        {
            bool integer = false;
            float f = 0;
            long l = 0;
        };

        // The four attributes every set starts with: power, speed, focus (floats) and the part id.
        LmfVectorAttributes();
        void SetLaserPower(float v) { AddAttribute(6, v); }
        void SetLaserSpeed(float v) { AddAttribute(7, v); }
        void SetLaserFocus(float v) { AddAttribute(8, v); }
        void SetPartID(long v) { AddAttribute(11, v); }
        void AddAttribute(unsigned short id, float v) { m_values[id] = Value{false, v, 0}; }
        void AddAttribute(unsigned short id, long v) { m_values[id] = Value{true, 0, v}; }
        std::map<unsigned short, Value>& GetAttributes() { return m_values; }
        std::map<unsigned short, Value> const& GetAttributes() const { return m_values; }
        long GetAttributeSizeInFile() const { return 10 * long(m_values.size()); }

    private:
        std::map<unsigned short, Value> m_values;
    };
    using LmfVectorAttributeSet = std::map<unsigned short, LmfVectorAttributes>;

    class LmfMetaData
    {
    public:
        long GetLayerThickness() const { return m_layerThickness; }
        void SetLayerThickness(long v) { m_layerThickness = v; }
        std::string GetOrigin() const { return m_origin; }
        void SetOrigin(std::string const& v) { m_origin = v; }
        std::string GetMaterial() const { return m_material; }
        void SetMaterial(std::string const& v) { m_material = v; }
        void AddAdditionalHeaderAttribute(std::string const& name, unsigned short id)
        {
            m_additional[id] = name;
        }
        std::map<unsigned short, std::string> GetAdditionalHeaderAttributes() const { return m_additional; }
        // Missing sets are created with the default attributes.
        LmfVectorAttributes GetAttributes(unsigned long part, short index);
        void SetAttributes(unsigned long part, short index, LmfVectorAttributes const& attributes);
        LmfVectorAttributeSet GetAttributeSet(unsigned long part);
        void SetAttributeSet(unsigned long part, LmfVectorAttributeSet const& set) { m_sets[part] = set; }
        long GetAttributeSizeInFile(unsigned long part, short index);

    private:
        long m_layerThickness = 0;
        std::string m_origin = "Trevalis Build Processor";
        std::string m_material = "Unknown";
        std::map<unsigned short, std::string> m_additional;
        std::map<unsigned long, LmfVectorAttributeSet> m_sets;
    };

    M2DSliceIO_lmf();
    ~M2DSliceIO_lmf() override;

    LmfMetaData& GetMetaData() { return m_meta; }
    // The operator orders the vector blocks of every following layer; an empty pointer writes them in
    // slice order.
    void SetSorting(boost::shared_ptr<I2DSliceOperatorSort> const& sorting) { m_sorting = sorting; }

    // The header values read (by element or bounds attribute name) and the parts (id, name).
    std::map<std::string, std::string> const& GetHeaderValues() const { return m_headerValues; }
    std::vector<std::pair<std::string, std::string>> const& GetHeaderParts() const { return m_headerParts; }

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
    long long _TellFilePos() override;
    bool _SeekFilePos(long long position) override;

public:
    // The laser values in force while reading.
    struct ReaderState
    {
        float speed = 0, focus = 0, power = 0;
        long pointDistance = 0, exposureTime = 0;
        long partId = 0;
        long setIndex = 0;
    };

private:
    struct PrefetchLayer;
    struct PrefetchPiece;
    struct LayerPrefetch;

    struct BuildProperties
    {
        float speed, focus, power;
        long pointDistance, exposureTime;
        bool operator<(BuildProperties const& o) const;
    };

    // Writing.
    bool _WriteRecordHeader(unsigned short id, std::uint64_t length);
    bool _WriteAttributes(LmfVectorAttributes const& attributes);
    // The attribute set of a contour or block of a slice whose part id is `part`.
    LmfVectorAttributes _AttributesOf(long part, M2DSliceVectorTypeInfo const& info, e2DSliceVectorType type);

    // Reading.
    bool _GetHeaderText(std::string& text);
    void _SetHeaderProperties(ITarget2DSlices* target);
    bool _FetchLayer(MLayerInput* input, M2DSliceContainerScanInfo& info, ITarget2DSlices* target);
    bool _ReadBlock(MLayerInput* input, long long end, long long layerEnd, ITarget2DSlices* target);
    // The vectors that the coordinate records after the read position (in the block record ending at
    // blockEnd, then in the rest of the layer section) add to the block of the record of `id` just read:
    // those up to the first record that starts another block, or that is damaged. Reads ahead and returns
    // to the read position; the records counted are noted in m_countedUntil.
    std::size_t _VectorsFollowing(unsigned short id, long long blockEnd, long long layerEnd);
    // The most vectors a coordinate record of `id` with n entries adds: a hatch record (5) its n vectors, a
    // contour (3) of n points n - 1 and, from 3 points on, the closing one.
    static std::size_t _VectorsOfRecord(unsigned short id, std::uint64_t n)
    {
        return id == 5 ? std::size_t(n) : (n >= 2 ? std::size_t(n - 1) : 0) + (n >= 3 ? 1 : 0);
    }
    bool _FindCurrentSet(ITarget2DSlices* target);
    // The number of a combination: the one it has, or the next, when it is new, which also joins the
    // target's "ScanParametersGeneric" list. False past MaxParameterSets.
    bool _NumberSet(BuildProperties const& key, ITarget2DSlices* target, long& index);

    // Reading ahead (M2DSliceIO_lmfPrefetch.cpp). Each worker's reader numbers the combinations of its
    // run itself, from a run start that knows no attribute, and notes which attributes a layer used unset.
    void _StartPrefetch();
    // Ends reading ahead; the file is placed at the next layer to scan.
    void _StopPrefetch();
    // Gives the next layer (or a filler before it) from the workers into the scan slice; false when the
    // scan reads it here instead (no read-ahead, or the layer needs this thread), reading ahead then ended.
    bool _TakePrefetched(M2DSliceContainerScanInfo& info, ITarget2DSlices* target);
    // On a worker: parses the layer at the read position into `layer`.
    void _PrefetchLayer(PrefetchLayer& layer);

    LmfMetaData m_meta;
    boost::shared_ptr<I2DSliceOperatorSort> m_sorting;

    std::map<std::string, std::string> m_headerValues;
    std::vector<std::pair<std::string, std::string>> m_headerParts;
    double m_zScale = 0;          // internal units per z step of the file
    std::int64_t m_thickness = 0; // internal units; 0 or less: no fillers
    std::int64_t m_nextZ = 0;     // next z expected by the scan
    std::int64_t m_fillers = 0;   // fillers reported so far
    long long m_nextLayer = 0;    // file position of the next layer section for the scan
    long long m_fileEnd = 0;
    ReaderState m_state;
    // The state in force at each layer section's start, recorded by the scan.
    std::map<long long, ReaderState> m_layerStates;
    std::map<BuildProperties, long> m_setIndex; // distinct combinations, numbered in file order
    bool m_scanned = false;                     // a scan ran: layers are then read at the positions it gave
    bool m_scanning = false; // the fetch under way is the scan's (fillers, attribute states)
    bool m_building = false; // ... and builds the layer too, instead of measuring only
    // Marks a fetch as the scan's for its lifetime.
    struct ScanningPass
    {
        ScanningPass(M2DSliceIO_lmf& io, bool building) : m_io(io)
        {
            m_io.m_scanning = true;
            m_io.m_building = building;
        }
        ~ScanningPass()
        {
            m_io.m_scanning = false;
            m_io.m_building = false;
        }
        ScanningPass(ScanningPass const&) = delete;
        ScanningPass& operator=(ScanningPass const&) = delete;
        M2DSliceIO_lmf& m_io;
    };
    bool m_filler = false;                 // the last fetch reported a filler
    long long m_countedUntil = 0; // the end of the records whose vectors a block has room for already
    std::vector<float> m_floats;           // the coordinates of the record being read (at its start)
    std::vector<M2DSliceVector> m_vectors; // the vectors of the record being read

    // Of the last layer fetched: its z record's value, and whether records came before that record.
    std::int32_t m_rawZ = 0;
    bool m_recordsBeforeZ = false;
    // A worker's reader: combinations numbered per run, the target left alone.
    bool m_localSets = false;
    unsigned m_assigned = 0;  // the attributes set since the run began (AttributeBit)
    unsigned m_usedUnset = 0; // those a combination of the layer under way took unset
    std::vector<std::pair<long, BuildProperties>> m_layerSets; // the run's numbers first met in the layer
    std::vector<std::uint32_t> m_setSeenInLayer;               // per run number: the layer that last met it
    std::uint32_t m_layerSerial = 0;
    static unsigned AttributeBit(unsigned short id) { return 1u << (id - 6); }

    std::unique_ptr<LayerPrefetch> m_prefetch;
    bool m_prefetchTried = false; // since the header was read
};
