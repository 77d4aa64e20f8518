#pragma once

#include "am/sliceio/GCodeProfile.h"

#include "slices/slicedata/M2DSliceBlocks.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace TrevSDK::FileIO::Crypto
{
class AES128ECB;
}
class M2DSliceVectorBlock;

// The BLT layer program (code 53): one G-code-like text program for a laser machine. Per layer a ";Layer n"
// block with the layer's z, then per run of connected vectors a ";Jump" to its start, a comment naming its
// kind and part ("Border of Part 2", "Support", ...) and the code lines the G-code profile's additional
// codes define for that kind and skin (UP_SKIN_CONTOUR_LASER_ON_CODE, ...). Numbers are millimetres with
// three decimals; lines end with a line feed.
//
// The text passes to and from the file in chunks of 256 bytes. The encrypted form (the default) is the
// marker line followed by chunks enciphered with AES-128 in ECB form under a key the machines know, the last
// chunk padded with blanks. That key is built in and ECB hides no structure: this is a file form the
// machines read, not protection. SetKey changes the key; a program reads back only under the key it was
// written with. Reading tells the two forms apart by the marker.
//
// Writing fails the file (and keeps an earlier one) when a write falls short or a code line holds a line
// break. Reading takes the numbers as decimals of a millimetre, fails a layer on a malformed number, a
// line over MaxLineBytes or a cut encrypted chunk, and only a ";Layer" line ends a layer: a layer without
// a jump is an empty layer at its z.
class M2DSliceIO_bltlc : public I2DSliceIO_gcode
{
public:
    enum eVectorType : std::uint32_t
    {
        UpSkin = 1,
        DownSkin = 2,
        InSkin = 4,
        Support = 8,
        BlockedPath = 16,
        Contour = 32,
        AdditionalBorder = 64,
        Hatch = 128,
        Hull = 256,
        Core = 512
    };

    using Key = std::array<unsigned char, 16>;

    static constexpr std::size_t ChunkBytes = 256;
    static constexpr std::size_t MaxLineBytes = 64 * 1024;

    static std::string const LASER_OFF_CODE;
    static std::string const LASER_ON_CODE;
    static std::string const LASER_CUSTOM_CODE;
    static std::string const CUSTOM_HEADER_CODE;
    static std::string const CUSTOM_FOOTER_CODE;
    static std::string const LASER_SPEED;
    static std::string const DOWN_SKIN_PREFIX;
    static std::string const UP_SKIN_PREFIX;
    static std::string const IN_SKIN_PREFIX;
    static std::string const CONTOUR_PREFIX;
    static std::string const HATCH_PREFIX;
    static std::string const BLOCKED_PATH_PREFIX;
    static std::string const ADDITIONAL_BORDER_PREFIX;
    static std::string const SUPPORT_PREFIX;
    static std::string const LAYER_NAME;
    static std::string const JUMP_VECTOR_NAME;
    static std::string const VECTOR_G01;
    static std::string const ENCRYPTED_GUID; // the marker line, with its line feed
    // The comment names by kind.
    static std::map<eVectorType, char const*> const m_vector_type_map;

    M2DSliceIO_bltlc();
    ~M2DSliceIO_bltlc() override;

    // Whether the next program is written encrypted (the default); reading sets it from the file.
    void SetMakeEncryption(bool encrypt) { m_make_encryption = encrypt; }
    bool GetMakeEncryption() const { return m_make_encryption; }
    // The chunk key, "71HWQKNVr8%m(TD$" by default.
    void SetKey(Key const& key);
    Key const& GetKey() const { return m_key; }

    // The logical position of the next unread text byte (a file offset), and the move to one.
    long long _TellFilePos() override;
    bool _SeekFilePos(long long position) override;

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
    // The code lines of one kind and skin; null where the profile defines none.
    struct ChainCodes
    {
        std::vector<std::string> const* on = nullptr;
        std::vector<std::string> const* off = nullptr;
        std::vector<std::string> const* custom = nullptr;
        std::vector<std::string> const* speed = nullptr;
        std::string onName, offName, customName, speedName;
    };

    static constexpr std::size_t PieceBytes = 1024 * ChunkBytes; // what one read takes from the file
    static constexpr std::size_t PlacedChainVectors = 4096;      // the moves of a chain placed at once

    // Writing: the chunk store.
    bool _WriteCryptedData(std::string const& text);
    bool _EncryptWriteData();
    // Writes `size` bytes, a multiple of ChunkBytes, as whole chunks.
    bool _WriteChunks(char const* data, std::size_t size);
    // Writing: the lines.
    ChainCodes const& _CodesOf(eVectorType kind, eVectorType skin);
    bool _AppendCodeLines(std::string& text, std::string const& name, std::vector<std::string> const* lines);
    // Where a line writer puts its text: the layer under way, or a text of its own that _Emit hands to the
    // chunk store.
    std::string& _Out();
    bool _Emit();
    bool _WritePredefinedCode(std::string const& name);
    bool _WriteLayerNumber(unsigned long n);
    bool _WriteZValue(float z);
    bool _WriteJumpLine(float x, float y);
    bool _WritePreContour(eVectorType kind, eVectorType skin, unsigned long part);
    bool _WriteMoveToFirst(float x, float y, eVectorType kind, eVectorType skin);
    bool _WriteMoveTo(float x, float y);
    bool _WritePostContour(eVectorType kind, eVectorType skin);
    bool _WriteAllVectorBlocks(std::vector<M2DSliceVectorBlock const*> const& blocks, unsigned long part);
    float _ConvertUnits(long long value) const;

    // Reading: the chunk store. Chunks come from a read-ahead piece of whole chunks, deciphered at once.
    // fromFile: read the chunk from the file even where the piece holds it.
    bool _LoadChunk(long long start, bool fromFile = false);
    bool _FillPiece(long long start);
    void _DropPiece();
    // The next line, a view into the piece or into m_line_copy, valid until the next read or seek.
    bool _ReadLine(std::string_view& line);
    bool _ReadLineByChunks(std::string_view& line);
    // A move that leaves the current chunk reads the file again when it comes from outside (fromFile), and
    // is served by the piece when the reader steps back to the line it has just read.
    bool _SeekTo(long long position, bool fromFile);
    bool _StepBack() { return _SeekTo(m_line_start, false); }
    // Reading: the layer parser. False with m_fault empty: the end of the layers, or (m_pastLimit) a layer
    // that starts at m_layerLimit or later, or a line at m_searchLimit or later before any layer's, with
    // the reader back at that line.
    bool _LoadLayer(MLayerInput& input, std::int64_t& z);

    // Reading ahead: a scan that builds its layers parses a long program in byte ranges on worker threads,
    // each through a reader of its own, and takes the layers in order. False, leaving the layer to be read
    // here, when no worker has the next layer whole (it is damaged, the ranges do not join, or nothing is
    // read ahead).
    struct PrefetchRange;
    struct LayerPrefetch;
    bool _TakePrefetched(M2DSliceContainerScanInfo& info);
    void _StartPrefetch();
    // Parses the layers that start in [from, to) into `range`; `first`: `from` is a layer's line.
    void _PrefetchRange(long long from, long long to, bool first, PrefetchRange& range);
    // Ends the reading ahead, placing the reader after the last layer taken.
    void _StopPrefetch();
    // While layers are taken from the workers: the position after the last one taken, else -1.
    long long _PrefetchedUntil() const;
    bool _ReadLayerZValue(std::int64_t& z, bool& found);
    bool _ReadJumpVector(std::int64_t& x, std::int64_t& y, bool& found);
    eVectorType _SeekNextVector();
    bool _LoadVectorBlock(MLayerInput& input, std::int64_t x, std::int64_t y);
    // 1: a point read; 0: the line is no move with X and Y; -1: a malformed number (m_fault says which).
    int _ReadVectorPoint(std::string_view line, std::int64_t& x, std::int64_t& y);
    bool _ParseNumber(std::string_view line, std::size_t at, std::int64_t& value);
    bool _ParseNumberInGeneral(std::string_view line, std::size_t at, std::int64_t& value);
    bool _Fault(std::string const& reason);

    std::uint64_t m_layer_count = 0;
    std::map<eVectorType, std::string> m_skin_prefix_map;
    std::map<eVectorType, std::string> m_kind_prefix_map;
    bool m_make_encryption = true;
    Key m_key;
    std::unique_ptr<TrevSDK::FileIO::Crypto::AES128ECB> m_cipher;
    std::map<std::uint32_t, ChainCodes> m_codes; // by kind | skin, rebuilt for every layer
    std::string m_text;                          // the lines under way
    std::string m_layer_text;                    // the lines of the layer under way
    bool m_collect = false;                      // line writers add to m_layer_text

    std::string m_out_chunk;
    std::vector<char> m_cipher_buffer;
    std::uint64_t m_chunk_pos = 0;
    std::vector<unsigned char> m_piece; // read-ahead bytes, plain or deciphered
    long long m_piece_start = 0;        // logical position of m_piece's first byte
    long long m_piece_end = 0;          // end of its whole chunks (of its bytes in a plain program)
    long long m_piece_cut = -1;         // where a cut encrypted chunk starts, -1 for none
    long long m_piece_cut_bytes = 0;    // the bytes of that chunk
    bool m_piece_last = false;          // the file ends within or right after the piece
    bool m_piece_held = false;
    long long m_chunk_start = 0;       // logical position of the current chunk's first byte
    long long m_text_start = 0;  // 37 in an encrypted program, 0 in a plain one
    long long m_line_start = 0;
    long long m_chunk_fill = 0;
    bool m_first_read_pending = true;
    std::string m_fault; // why the layer under way cannot be read
    std::string_view m_line;               // the line under way
    std::string m_line_copy;               // a line that crossed the piece's end or held carriage returns
    std::vector<M2DSliceVector> m_vectors; // the moves of the chain under way
    std::map<eVectorType, M2DSliceVectorTypeInfo> m_type_infos; // the block type of each kind read so far
    long long m_layerLimit = -1;  // _LoadLayer stops at a layer starting here or later; -1: none
    long long m_searchLimit = -1; // and at any line here or later while it looks for a layer's line
    bool m_pastLimit = false;
    std::shared_ptr<LayerPrefetch> m_prefetch;
    bool m_prefetchTried = false;   // since the header was read
    std::int64_t m_readUnits = 1;   // internal units per millimetre while reading
    float m_writeUnits = 1;         // the same as a float while writing
};
