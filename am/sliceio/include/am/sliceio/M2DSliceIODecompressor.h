#pragma once

#include "am/sliceio/M2DSliceIOCodec.h"
#include "am/sliceio/ModelOrder2.h"

#include <cstdint>
#include <string>
#include <vector>

// Turns a compressed layer-file container back into the plain sectioned file it was made from: every section
// header is rewritten with its ID and the size form of the plain file, raw, text and float bytes exactly,
// coordinates as the quantised values times the tolerance (4-byte floats).
//
// A damaged or hostile container fails (false) instead of growing without bound: the coder reads no further
// than the coded stream's length and running out before the end symbol is a format error; sections nest at
// most MaxDepth levels; no model may pass the coder's total; and the restored size may not pass
// GetMaxRestoredSize() (checked before each piece is produced). What was written before a failure stays
// in the output file. One decompressor restores one file.
class M2DSliceIODecompressor : public M2DSliceIOCodec
{
public:
    // Nesting levels of the coded stream that are accepted (the layer files need 4).
    static constexpr int MaxDepth = 16;
    // The default cap of the restored file, 4 GiB.
    static constexpr unsigned long long DefaultMaxRestoredSize = 4ull << 30;

    M2DSliceIODecompressor();
    ~M2DSliceIODecompressor() override;

    // The container, open for reading, read from its current position, which must be its first byte.
    void SetInputFile(MFile* file) { _SetInputFile(file); }
    // The plain file, open for writing (the pointer it holds is stored; not owned).
    void SetOutputFile(MFile*& file) { _SetOutputFile(file); }
    // The largest restored file accepted, in bytes.
    void SetMaxRestoredSize(unsigned long long bytes) { m_maxRestoredSize = bytes; }
    unsigned long long GetMaxRestoredSize() const { return m_maxRestoredSize; }

    // Restores the whole file and closes the output file once the header was valid. True when the container
    // was valid and every item up to the end symbol was decoded and written.
    bool StartDecompress();

    double GetPolygonCompressionTolerance() const { return m_polygonCompressionTolerance; }
    double GetHatchCompressionTolerance() const { return m_hatchCompressionTolerance; }
    std::uint32_t GetVersionMajor() const { return m_versionMajor; }
    std::uint32_t GetVersionMinor() const { return m_versionMinor; }

private:
    bool _ReadHeader();
    bool _DecodeSymbol(ModelOrder2& model, unsigned& symbol);
    bool _DecodeNextSection(bool& finished, int depth);
    bool _DecodeSectionHeader(std::uint64_t& id, long long& size);
    bool _DecodeBytes(ModelOrder2& model, long long size);
    bool _DecodePolygonData();
    bool _DecodeHatchDataAlternate();
    bool _DecodeCoordinate(long long& value, int group);
    // Counts `bytes` more of restored output against the cap.
    bool _Reserve(unsigned long long bytes);
    bool _Write(void const* data, unsigned long bytes);

    double m_polygonCompressionTolerance = 0;
    double m_hatchCompressionTolerance = 0;
    std::uint32_t m_versionMajor = 0;
    std::uint32_t m_versionMinor = 0;
    std::vector<unsigned char> m_dataBuffer;
    std::vector<float> m_pointBuffer;
    unsigned long long m_maxRestoredSize = DefaultMaxRestoredSize;
    unsigned long long m_restored = 0;
};

// A plain layer file restored from a container into a new unique file in the process's temporary folder.
// The file is removed when this object goes, and at once when restoring fails.
class M2DRestoredLayerFile
{
public:
    M2DRestoredLayerFile() = default;
    ~M2DRestoredLayerFile();
    M2DRestoredLayerFile(M2DRestoredLayerFile const&) = delete;
    M2DRestoredLayerFile& operator=(M2DRestoredLayerFile const&) = delete;

    // Restores the container (read from position 0) with the given cap. False, with no file left, when the
    // temporary file cannot be made or the container is not valid.
    bool Restore(MFile& container,
                 unsigned long long maxRestoredSize = M2DSliceIODecompressor::DefaultMaxRestoredSize);
    // The restored file's path; empty before a successful Restore.
    std::string const& GetPath() const { return m_path; }
    // Removes the file now.
    void Remove();

private:
    std::string m_path;
};
