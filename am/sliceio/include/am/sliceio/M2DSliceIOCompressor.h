#pragma once

#include "am/sliceio/M2DSliceIOCodec.h"
#include "am/sliceio/ModelOrder2.h"

#include <cstdint>
#include <vector>

// Re-codes a plain sectioned layer file into the compressed container identified by
// "[Compressed SLM Buildfile]": a plain header section, the arithmetic-coded stream of the section tree and
// a 4-byte trailer (FF FF FF FF, which the layer-file writer replaces with its CRC-32). Structure, IDs, sizes
// and ordinary bytes are coded losslessly through adaptive models; polygon and hatch coordinates are
// quantised to their tolerance and coded as prediction residuals.
//
// One compressor codes one file (its models learn and are never reset): create a new one per file.
class M2DSliceIOCompressor : public M2DSliceIOCodec
{
public:
    M2DSliceIOCompressor();
    ~M2DSliceIOCompressor() override;

    // The plain layer file, open for reading, read from its current position (not owned).
    void SetMTTInputFile(MFile* file) { _SetInputFile(file); }
    // The container, open for writing or update at position 0 (the header patch seeks there; not owned).
    void SetMTTOutputFile(MFile* file) { _SetOutputFile(file); }
    // The quantisation steps in the length unit of the file's float coordinates (default 0.005 each).
    void SetPolygonCompressionTolerance(double tolerance) { m_polygonCompressionTolerance = tolerance; }
    void SetHatchCompressionTolerance(double tolerance) { m_hatchCompressionTolerance = tolerance; }
    double GetPolygonCompressionTolerance() const { return m_polygonCompressionTolerance; }
    double GetHatchCompressionTolerance() const { return m_hatchCompressionTolerance; }

    // Writes the whole container. False, with nothing written, when a file is missing or a tolerance is not
    // a positive finite number. Otherwise the stream is always finished and the trailer written; the result
    // is true only when every section up to and including the CRC section (ID 21 at the top level) was read
    // and coded. Bytes after the CRC section are ignored.
    bool StartCompression();

    // Quantises a float coordinate to the nearest multiple of t (halves towards zero): trunc(v / t), moved
    // one step away from 0 when the fraction's magnitude is above 0.5. False for a quotient that no 60-bit
    // integer holds (or NaN).
    static bool _Quantise(double v, double t, long long& q);
    // Turns v into its magnitude and its length symbol 2L + sign.
    static void _PrepareEncodeCoordinate(long long& v, unsigned& symbol);

private:
    enum class Rows : int;

    bool _WriteHeader();
    bool _Encode(ModelOrder2& model, unsigned symbol);
    bool _EncodeSectionHeader(std::int64_t id, long long size, bool forced);
    // Reads the next child header (forced: its size was in forced form); false on a short read.
    bool _ReadChild(SectionHeader& header, bool& forced, long long& remaining);
    bool _EncodeChild(Rows rows, SectionHeader const& header, bool forced);
    bool _EncodeContainer(Rows rows, SectionHeader const& header, bool forced);
    // `forced` keeps an 8-byte size form (a placeholder patched after writing) through the container.
    bool _EncodeRawSection(unsigned symbol, ModelOrder2& model, SectionHeader const& header, bool forced = false);
    bool _EncodeFloatSection(SectionHeader const& header);
    bool _EncodeCRCSection();
    bool _EncodePolygonCoordinatesData(SectionHeader const& header);
    bool _EncodeHatchCoordinateSection(SectionHeader const& header);
    bool _EncodeCoordinate(long long r, int group);

    double m_hatchCompressionTolerance = 0.005;
    double m_polygonCompressionTolerance = 0.005;
    std::vector<float> m_hatchBuffer;
};
